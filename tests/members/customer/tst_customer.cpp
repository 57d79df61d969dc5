// Coupon batches and customer records. The range rules of the batch window (entry and save) as tables;
// the server's own refusals of batches the window's checks did not see, two workstations saving
// overlapping batches at once, what a checked batch makes valid at the till, the uncheck of a spent batch;
// customer numbers, the empty wholesale discount and the department scope; and both windows driven
// through their controls.

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "CashTicketRanges.h"
#include "CustomerRegistration.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "RecordSet.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmCashTicketManage.h"
#include "frmCustomer.h"

#include <QAbstractButton>
#include <QTableView>
#include <QDate>
#include <QRegularExpression>
#include <QTest>

namespace {

// Head office D010101 (seed) and two shops of its group; E1 sees every shop, E4 only its own D010102.
// XJQ9001 is a checked batch of codes K0100-K0199 for the head office and D010102 over this year; SUP1
// is a supplier of no shop, CD2 a customer of shop D010201.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2), ('D010201', '二号店', 'D0101', 'D01', 3);
insert into tbRole (role_no, role_name) values ('L1', '总部'), ('L4', '门店');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_check,
                         allow_uncheck)
select r, m, case r when 'L1' then 1 else 4 end, -1, -1, -1, -1, -1, -1
  from unnest(array['L1', 'L4']) r, unnest(array['frmCashTicketManage', 'frmCustomer', 'frmGoodsSale']) m;
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('E1', '总部员工', crypt('pw', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'L1'),
  ('E4', '门店员工', crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'L4');
insert into tbCashTicketManage (bill_no, dept_no, check_status, check_date) values ('XJQ9001', 'D010101', 1, localtimestamp(0));
insert into tbCashTicketManage_dept (bill_no, seq_no, selected, dept_no) values
  ('XJQ9001', 1, -1, 'D010101'), ('XJQ9001', 2, -1, 'D010102');
insert into tbCashTicketManage_dtl (bill_no, seq_no, cash_id_begin, cash_id_end, cash_value, begin_date, end_date, reused)
values ('XJQ9001', 1, 'K0100', 'K0199', 100, date_trunc('year', current_date), date_trunc('year', current_date) + interval '1 year - 1 day', 0);
insert into tbcustomer (cust_no, cust_name, cust_kind_no, dept_no) values
  ('SUP1', '金辉供应商', '03', ''), ('CD2', '二号店客户', '02', 'D010201');
)SQL";

using Row = QMap<QString, QString>;

cashticket::Range range(const QString& begin, const QString& end, const QString& from = QStringLiteral("2026-01-01"),
                        const QString& to = QStringLiteral("2026-12-31"), const QString& value = QStringLiteral("100"))
{
    cashticket::Range r;
    r.begin = begin;
    r.end = end;
    r.beginDate = QDate::fromString(from, Qt::ISODate);
    r.endDate = QDate::fromString(to, Qt::ISODate);
    r.value = value;
    r.filled = !begin.isEmpty() || !end.isEmpty() || !from.isEmpty() || !to.isEmpty() || !value.isEmpty();
    return r;
}

Row line(const QString& begin, const QString& end, const QString& from = QStringLiteral("2026-01-01"),
         const QString& to = QStringLiteral("2026-12-31"), const QString& value = QStringLiteral("100"))
{
    return {{"seq_no", "0"}, {"cash_id_begin", begin}, {"cash_id_end", end}, {"cash_value", value},
            {"begin_date", from}, {"end_date", to}, {"reused", "0"}, {"remark", ""}};
}

QString cell(const tav::Grid* grid, int row, const char* field)
{
    return grid->model()->text(row, grid->columnIndex(QString::fromLatin1(field))).trimmed();
}

// A window of the test's own, shown as the main window shows it.
void showWindow(QWidget& w)
{
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1400, 800);
    w.show();
}

void press(QWidget& w, const char* button)
{
    QVERIFY(user::click(&w, QString::fromLatin1(button)));
}

} // namespace

class TestCustomer : public QObject
{
    Q_OBJECT
    QString db;
    QString tokenE1;

    void as(const QString& user)
    {
        testdb::logout();
        const QString token = testdb::login(user, QStringLiteral("pw"));
        QVERIFY(!token.isEmpty());
        if (user == u"E1")
            tokenE1 = token;
        SetOperatorNo(user);
        SetOperatorName(user);
    }

    QString value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // "" when the call succeeded, else the server's text.
    QString call(const QString& proc, const QVariantList& params, DataSetPtr* answer = nullptr)
    {
        tav::Err::clear();
        DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(proc, params);
        if (answer)
            *answer = ds;
        return ds ? QString() : tav::Err::current().description;
    }

    // The server's text is the message of that key (every literal piece of it is there).
    bool saysKey(const QString& failure, const QString& key)
    {
        const QString text = value(QStringLiteral("select message from tbSystemMessage where message_id = $1"), {key});
        if (text.isEmpty() || failure.isEmpty())
            return false;
        for (const QString& piece : text.split(QRegularExpression(QStringLiteral("\\{\\d\\}")), Qt::SkipEmptyParts))
            if (!failure.contains(piece))
                return false;
        return true;
    }

    QVariantList batchParams(const QString& mode, const QString& key, const QList<Row>& lines,
                             const QString& depts = QStringLiteral("D010101"))
    {
        QList<Row> deptRows;
        int n = 0;
        for (const QString& d : depts.split(u',', Qt::SkipEmptyParts))
            deptRows << Row{{"seq_no", QString::number(++n)}, {"selected", "-1"}, {"dept_no", d}};
        // the issuing department is always the user's own
        const QString own = OperatorNo() == u"E4" ? QStringLiteral("D010102") : QStringLiteral("D010101");
        const Row header{{"bill_date", "2026-06-01 10:00:00"}, {"dept_no", own}, {"remark", ""}};
        return {"operatemode", mode, "keyvalue", key, "operator", OperatorNo(), "main", testdb::requestDoc({header}),
                "grid", testdb::requestDoc(lines), "dept", testdb::requestDoc(deptRows)};
    }

    // Saves a new batch; its number, or the server's text prefixed "!".
    QString saveBatch(const QList<Row>& lines, const QString& depts = QStringLiteral("D010101"))
    {
        DataSetPtr ds;
        const QString failure = call(QStringLiteral("sp_CashTicketManage_oprt"), batchParams("NEW", "XJQ", lines, depts), &ds);
        if (!failure.isEmpty())
            return QStringLiteral("!") + failure;
        return ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
    }

    QString check(const QString& model, const QString& key, int value)
    {
        return call(QStringLiteral("SP_%1_CHECK").arg(model), {"operator", OperatorNo(), "keyvalue", key, "check_value", value});
    }

    // The coupon look-up of the till: the face value found, or "" when none.
    QString coupon(const QString& code, const QString& dept, const QDate& day)
    {
        tav::Err::clear();
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_GoodsSale_CashNoRs"), {"cash_no", code, "dept_no", dept, "bill_date", day});
        if (!rs)
            return QStringLiteral("error");
        return rs->count() ? QString::number(rs->value(0, QStringLiteral("cash_value")).toDouble()) : QString();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterCustomerWindows();
    }

    void cleanupTestCase() { ReleaseSharedHelper(); }

    // ---- the range rules of the window ----

    // A range typed after others: the later row that shares a code with an earlier range is named with
    // that range, as an overlap.
    void rangeOnEntry_data()
    {
        QTest::addColumn<QList<cashticket::Range>>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("earlier");
        const auto a = range(QStringLiteral("A010"), QStringLiteral("A020"));
        QTest::newRow("begin inside") << QList{a, range("A015", "A030")} << 1 << 0;
        QTest::newRow("end inside") << QList{a, range("A001", "A012")} << 1 << 0;
        QTest::newRow("enclosing") << QList{a, range("A001", "A099")} << 1 << 0;
        QTest::newRow("inside") << QList{a, range("A011", "A012")} << 1 << 0;
        QTest::newRow("touching the end") << QList{a, range("A020", "A030")} << 1 << 0;
        QTest::newRow("next to the end") << QList{a, range("A021", "A030")} << -1 << -1;
        QTest::newRow("single code") << QList{a, range("A021", "A021")} << -1 << -1;
        QTest::newRow("single code inside") << QList{a, range("A013", "A013")} << 1 << 0;
        QTest::newRow("lower case inside") << QList{a, range("a015", "a016")} << 1 << 0;
        QTest::newRow("other length") << QList{a, range("A0150", "A0160")} << -1 << -1;
        QTest::newRow("earlier range changed") << QList{range("A001", "A050"), range("A030", "A040")} << 1 << 0;
        QTest::newRow("third row against the first")
            << QList{a, range("B001", "B002"), range("A019", "A025")} << 2 << 0;
        // a code is judged as soon as it is typed, against ranges whose two codes stand
        QTest::newRow("only a begin typed") << QList{a, range("A012", "")} << 1 << 0;
        QTest::newRow("only an end typed") << QList{a, range("", "A012")} << 1 << 0;
        QTest::newRow("begin typed on the end") << QList{range("A001", "A100"), range("A100", "")} << 1 << 0;
        QTest::newRow("begin typed outside") << QList{a, range("A021", "")} << -1 << -1;
        QTest::newRow("begin inside, end of another length") << QList{a, range("A015", "A01")} << 1 << 0;
        QTest::newRow("earlier row half typed") << QList{range("A010", ""), range("A010", "A020")} << -1 << -1;
        // a pair typed in reverse is a row being changed: judged once both its codes stand right
        QTest::newRow("begin changed first") << QList{range("A000", "A100"), range("A101", "A050")} << -1 << -1;
        QTest::newRow("earlier row half changed") << QList{range("A101", "A050"), range("A000", "A060")} << -1 << -1;
        QTest::newRow("changed row complete again") << QList{range("A000", "A100"), range("A101", "A200")} << -1 << -1;
    }

    void rangeOnEntry()
    {
        QFETCH(QList<cashticket::Range>, rows);
        QFETCH(int, row);
        QFETCH(int, earlier);
        const cashticket::Finding f = cashticket::FindOverlap(rows);
        QCOMPARE(f.row, row);
        QCOMPARE(f.otherRow, earlier);
        if (row >= 0) {
            QCOMPARE(f.messageKey, QStringLiteral("cashTicket.range.overlapInBill"));
            QCOMPARE(f.messageArgs(), (QStringList{QString::number(row + 1), QString::number(earlier + 1)}));
        }
    }

    // Save looks at every row that holds anything.
    void rangesOnSave_data()
    {
        QTest::addColumn<QList<cashticket::Range>>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message"); // a string-table number or a database key
        const auto a = range(QStringLiteral("A010"), QStringLiteral("A020"));
        cashticket::Range blank;
        QTest::newRow("good") << QList{a, range("A021", "A021"), blank} << -1 << QString();
        QTest::newRow("99 to 100") << QList{range("99", "100")} << 0 << "12007";
        QTest::newRow("length differs from the first row") << QList{a, range("A0210", "A0220")} << 1 << "12007";
        QTest::newRow("rows after a blank row") << QList{a, blank, range("A0210", "A0220")} << 2 << "12007";
        QTest::newRow("reversed codes, not the current row") << QList{range("A020", "A010"), range("B001", "B002")}
                                                               << 0 << "12004";
        QTest::newRow("empty begin code") << QList{a, range("", "A030")} << 1 << "cashTicket.code.empty";
        QTest::newRow("empty end date") << QList{range("A010", "A020", "2026-01-01", "")} << 0 << "cashTicket.date.empty";
        QTest::newRow("empty begin date") << QList{range("A010", "A020", "", "2026-01-01")} << 0 << "cashTicket.date.empty";
        QTest::newRow("end date first") << QList{range("A010", "A020", "2026-02-01", "2026-01-31")} << 0 << "12003";
        QTest::newRow("2099 into 2100") << QList{range("A010", "A020", "2099-12-01", "2100-01-31")} << -1 << QString();
        QTest::newRow("face value 0") << QList{range("A010", "A020", "2026-01-01", "2026-12-31", "0")} << 0
                                      << "cashTicket.value.zero";
        QTest::newRow("enclosing") << QList{a, range("A001", "A099")} << 1 << "cashTicket.range.overlapInBill";
    }

    void rangesOnSave()
    {
        QFETCH(QList<cashticket::Range>, rows);
        QFETCH(int, row);
        QFETCH(QString, message);
        const cashticket::Finding f = cashticket::CheckForSave(rows);
        QCOMPARE(f.row, row);
        QCOMPARE(f.localMessage ? QString::number(f.localMessage) : f.messageKey, message);
    }

    // ---- the server ----

    // Whatever the window let through, the server refuses it and stores nothing.
    void serverRefusesBatches_data()
    {
        QTest::addColumn<QList<Row>>("lines");
        QTest::addColumn<QString>("depts");
        QTest::addColumn<QString>("key");
        QTest::newRow("inside a checked batch of another bill") << QList{line("k0150", "k0160")} << "D010101"
                                                               << "cashTicket.range.overlap";
        QTest::newRow("around a checked batch of another bill") << QList{line("K0001", "K0999")} << "D010101"
                                                               << "cashTicket.range.overlap";
        QTest::newRow("enclosing within the bill") << QList{line("M010", "M020"), line("M001", "M099")} << "D010101"
                                                  << "cashTicket.range.overlapInBill";
        QTest::newRow("reversed") << QList{line("M020", "M010")} << "D010101" << "cashTicket.code.order";
        QTest::newRow("lengths") << QList{line("M010", "M020"), line("M0300", "M0400")} << "D010101"
                                 << "cashTicket.code.length";
        QTest::newRow("empty end code") << QList{line("M010", "")} << "D010101" << "cashTicket.code.empty";
        QTest::newRow("empty begin code") << QList{line("", "M010")} << "D010101" << "cashTicket.code.empty";
        QTest::newRow("empty date") << QList{line("M010", "M020", "")} << "D010101" << "cashTicket.date.empty";
        QTest::newRow("dates reversed") << QList{line("M010", "M020", "2026-05-01", "2026-04-30")} << "D010101"
                                        << "cashTicket.date.order";
        QTest::newRow("face value 0") << QList{line("M010", "M020", "2026-01-01", "2026-12-31", "0")} << "D010101"
                                      << "cashTicket.value.zero";
        QTest::newRow("a shop outside the scope") << QList{line("M010", "M020")} << "D010102,D010201"
                                                  << "main.dept.noRight";
    }

    void serverRefusesBatches()
    {
        QFETCH(QList<Row>, lines);
        QFETCH(QString, depts);
        QFETCH(QString, key);
        as(QStringLiteral("E4"));
        const QString before = value("select count(*) from tbCashTicketManage");
        // the shop clerk issues for his own shop; the last row adds a shop outside his scope
        const QString shown = saveBatch(lines, depts == u"D010101" ? QStringLiteral("D010102") : depts);
        QVERIFY2(shown.startsWith(u'!'), qPrintable(shown));
        QVERIFY2(saysKey(shown, key), qPrintable(shown));
        QCOMPARE(value("select count(*) from tbCashTicketManage"), before);
    }

    // A value the server cannot read is refused naming the field as the window captions it.
    void serverNamesTheFieldItRefuses()
    {
        as(QStringLiteral("E4"));
        Row reused = line(QStringLiteral("M010"), QStringLiteral("M020"));
        reused[QStringLiteral("reused")] = QStringLiteral("2026/12/20");
        const QString shown = saveBatch({reused}, QStringLiteral("D010102"));
        QVERIFY2(saysKey(shown, QStringLiteral("main.number.invalid")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("可重复使用“2026/12/20”")), qPrintable(shown));
        QVERIFY2(!shown.contains(QStringLiteral("reused")), qPrintable(shown));
    }

    // An empty batch is refused, and so is one that counts in no shop; neither spends a number: the
    // batch stored after them takes the number after the last one.
    void refusedBatchesSpendNoNumber()
    {
        as(QStringLiteral("E1"));
        const QString first = saveBatch({line(QStringLiteral("N0100"), QStringLiteral("N0199"))});
        QVERIFY2(first.startsWith(u"XJQ"), qPrintable(first));
        QString shown = saveBatch({}, QString());
        QVERIFY2(shown.contains(QStringLiteral("单据没有现金券明细")), qPrintable(shown));
        shown = saveBatch({line(QStringLiteral("N0200"), QStringLiteral("N0299"))}, QString());
        QVERIFY2(shown.contains(QStringLiteral("单据没有勾选的适用部门")), qPrintable(shown));
        const QString next = saveBatch({line(QStringLiteral("N0300"), QStringLiteral("N0399"))});
        QCOMPARE(next, QStringLiteral("XJQ%1").arg(first.mid(3).toLongLong() + 1, 8, 10, QChar(u'0')));
    }

    // Two workstations saving overlapping batches at the same moment: one is stored, the other refused.
    void concurrentOverlappingBatches()
    {
        as(QStringLiteral("E1"));
        const QString sql = QStringLiteral("select * from sp_cashticketmanage_oprt(operatemode => $1, keyvalue => $2, "
                                           "operator => $3, main => $4, grid => $5, dept => $6)");
        const QVariantList first = batchParams("NEW", "XJQ", {line("W0100", "W0200")});
        const QVariantList second = batchParams("NEW", "XJQ", {line("W0150", "W0250")});
        const auto values = [](const QVariantList& p) {
            QVariantList v;
            for (int i = 1; i < p.size(); i += 2)
                v << p[i];
            return v;
        };
        const auto results = testdb::concurrently(db, {{tokenE1, sql, values(first)}, {tokenE1, sql, values(second)}});
        QCOMPARE(results.size(), size_t(2));
        QCOMPARE(int(results[0].ok) + int(results[1].ok), 1);
        const tav::StatementResult& refused = results[0].ok ? results[1] : results[0];
        QVERIFY2(saysKey(refused.error.description, QStringLiteral("cashTicket.range.overlap")),
                 qPrintable(refused.error.description));
        QCOMPARE(value("select count(*) from tbCashTicketManage_dtl where cash_id_begin like 'W%'"), QStringLiteral("1"));
    }

    // A checked batch makes a code valid in its range, in a selected department, on a day of its validity,
    // and nowhere else; unchecked it makes nothing valid; once a coupon of it was spent it stays checked.
    void checkedBatchAtTheTill()
    {
        as(QStringLiteral("E1"));
        const QString bill = saveBatch({line("T0100", "T0199", "2026-03-01", "2026-03-31", "50")}, "D010101,D010201");
        QVERIFY2(!bill.startsWith(u'!'), qPrintable(bill));
        const QDate day(2026, 3, 15);
        QCOMPARE(coupon("T0150", "D010101", day), QString()); // saved is not yet valid
        QCOMPARE(check("CashTicketManage", bill, 1), QString());
        struct Case
        {
            const char* code;
            const char* dept;
            QDate day;
            const char* found;
        };
        const Case cases[] = {
            {"T0150", "D010101", day, "50"},      {"t0100", "D010201", day, "50"},
            {"T0199", "D010101", QDate(2026, 3, 31), "50"}, {"T0199", "D010101", QDate(2026, 3, 1), "50"},
            {"T0200", "D010101", day, ""},        {"T0099", "D010101", day, ""},
            {"T01500", "D010101", day, ""},       {"T0150", "D010102", day, ""},
            {"T0150", "D010101", QDate(2026, 4, 1), ""}, {"T0150", "D010101", QDate(2026, 2, 28), ""},
        };
        for (const Case& c : cases)
            QVERIFY2(coupon(QString::fromLatin1(c.code), QString::fromLatin1(c.dept), c.day) == QLatin1String(c.found),
                     c.code);

        // a coupon spent on a checked sale keeps the batch checked; once the sale is gone it may be unchecked
        QVERIFY(testdb::superScript(db, QStringLiteral("insert into tbCashTicketUse (cash_no, bill_no, seq_no, dept_no) "
                                                       "values ('T0123', 'XS0001', 1, 'D010101');")));
        const QString refused = check("CashTicketManage", bill, 0);
        QVERIFY2(saysKey(refused, QStringLiteral("cashTicket.uncheck.spent")), qPrintable(refused));
        QCOMPARE(value("select check_status from tbCashTicketManage where bill_no = $1", {bill}), QStringLiteral("1"));
        QVERIFY(testdb::superScript(db, QStringLiteral("delete from tbCashTicketUse where bill_no = 'XS0001';")));
        QCOMPARE(check("CashTicketManage", bill, 0), QString());
        QCOMPARE(coupon("T0150", "D010101", day), QString());
    }

    // A saved customer gets a "C" number; an empty wholesale discount is stored 0; the department must lie in
    // the user's scope, before and after the change; a partner of no shop is kept by head office only.
    void customerRecords()
    {
        const auto save = [this](const QString& mode, const QString& key, const Row& header) {
            DataSetPtr ds;
            const QString failure = call(QStringLiteral("sp_Customer_oprt"),
                                         {"operatemode", mode, "keyvalue", key, "operator", OperatorNo(), "main",
                                          testdb::requestDoc({header})},
                                         &ds);
            return failure.isEmpty() ? ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("cust_no")).toString()
                                     : QStringLiteral("!") + failure;
        };
        as(QStringLiteral("E4"));
        const QString no = save("NEW", "C", {{"cust_name", "王批发"}, {"cust_kind_no", "02"}, {"dept_no", "D010102"},
                                             {"wholesale_discount", ""}});
        QVERIFY2(QRegularExpression(QStringLiteral("^C\\d{5}$")).match(no).hasMatch(), qPrintable(no));
        QCOMPARE(value("select wholesale_discount::text from tbcustomer where cust_no = $1", {no}),
                 QStringLiteral("0.000000"));

        struct Case
        {
            const char* name;
            const char* mode;
            QString key;
            const char* dept;
            const char* refusal;
        };
        const Case cases[] = {
            {"new in another shop", "NEW", "C", "D010201", "main.dept.noRight"},
            {"moved to another shop", "UPDATE", no, "D010201", "main.dept.noRight"},
            {"another shop's customer", "UPDATE", QStringLiteral("CD2"), "D010102", "main.dept.noRight"},
            {"a partner of no shop", "UPDATE", QStringLiteral("SUP1"), "", "customer.dept.empty"},
            {"new without a shop", "NEW", "C", "", "customer.dept.empty"},
            // "~" begins the server's provisional keys: as the number sent for a new partner it is refused
            {"number of the server's provisional form", "NEW", QStringLiteral("~ABC"), "D010102", "main.key.provisional"},
        };
        for (const Case& c : cases) {
            const QString shown = save(QString::fromLatin1(c.mode), c.key,
                                       {{"cust_name", "改名"}, {"cust_kind_no", "02"}, {"dept_no", c.dept}});
            QVERIFY2(saysKey(shown, QString::fromLatin1(c.refusal)), qPrintable(QString::fromLatin1(c.name) + u' ' + shown));
        }
        QCOMPARE(value("select count(*) from tbcustomer where cust_name = '改名'"), QStringLiteral("0"));
        // typed into the number's own field: the same, the field named
        const QString typed = save("NEW", "C", {{"cust_no", "~ABC"}, {"cust_name", "改名"}, {"cust_kind_no", "02"}, {"dept_no", "D010102"}});
        QVERIFY2(saysKey(typed, QStringLiteral("main.key.provisional")) && typed.contains(value("select fn_bill_caption('frmCustomer', 'cust_no')")),
                 qPrintable(typed));
        QCOMPARE(value("select count(*) from tbcustomer where cust_name = '改名'"), QStringLiteral("0"));
        QVERIFY2(saysKey(check("Customer", QStringLiteral("CD2"), 1), QStringLiteral("main.dept.noRight")), "scope of check");

        // head office keeps the partners of no shop and approves them
        as(QStringLiteral("E1"));
        QCOMPARE(save("UPDATE", "SUP1", {{"cust_name", "金辉供应商"}, {"cust_kind_no", "03"}, {"dept_no", ""}}),
                 QStringLiteral("SUP1"));
        QCOMPARE(check("Customer", QStringLiteral("SUP1"), 1), QString());
        QCOMPARE(value("select check_status from tbcustomer where cust_no = 'SUP1'"), QStringLiteral("1"));
        QCOMPARE(check("Customer", QStringLiteral("SUP1"), 0), QString());
    }

    // ---- the windows ----

    // New presets the user's shop (locked) and his shops in the department grid; an overlapping range is
    // named as an overlap as it is typed and keeps what was typed; 可重复使用 is a tick; a save with a
    // reversed row is refused with nothing stored; a good batch is numbered and checked; there is no
    // uncheck button.
    void batchWindow()
    {
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        frmCashTicketManage w;
        showWindow(w);
        QVERIFY(w.Button("cmduncheck") == nullptr || !w.Button("cmduncheck")->isVisible());
        press(w, "cmdadd");
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010101"));
        QVERIFY(!w.Combo(0)->isEnabled());
        QCOMPARE(w.ListDept()->model()->findText(w.ListDept()->columnIndex(u"dept_no"), u"D010201") >= 0, true);
        press(w, "cmdAllSelect");
        // the scope grid's code column shows its whole caption
        {
            tav::Grid* scope = w.ListDept();
            const int code = scope->columnIndex(u"dept_no");
            QCOMPARE(scope->column(code)->caption(), QStringLiteral("发行部门编号"));
            QVERIFY(scope->columnWidth(code) >= scope->fontMetrics().horizontalAdvance(QStringLiteral("发行部门编号")) + 12);
        }

        tav::Grid* g = w.listGrid();
        const auto typeRow = [&](int row, const char* begin, const char* end) {
            QVERIFY(user::editCell(g, row, QStringLiteral("cash_id_begin"), QString::fromLatin1(begin)));
            QVERIFY(user::editCell(g, row, QStringLiteral("cash_id_end"), QString::fromLatin1(end)));
            QVERIFY(user::editCell(g, row, QStringLiteral("cash_value"), QStringLiteral("20")));
            QVERIFY(user::editCell(g, row, QStringLiteral("begin_date"), QStringLiteral("2026-07-01")));
            QVERIFY(user::editCell(g, row, QStringLiteral("end_date"), QStringLiteral("2026-07-31")));
        };
        typeRow(0, "V100", "V199");
        QVERIFY(rec->texts().isEmpty());
        // a begin typed into another range is told so at once, before its end is typed; the other cells
        // of the row say nothing
        QVERIFY(user::editCell(g, 1, QStringLiteral("cash_id_begin"), QStringLiteral("V150")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第2行的现金券编码段与第1行重叠！")});
        rec->clear();
        QVERIFY(user::editCell(g, 1, QStringLiteral("cash_id_end"), QStringLiteral("V180")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第2行的现金券编码段与第1行重叠！")});
        rec->clear();
        QVERIFY(user::editCell(g, 1, QStringLiteral("cash_value"), QStringLiteral("20")));
        QVERIFY(user::editCell(g, 1, QStringLiteral("begin_date"), QStringLiteral("2026-07-01")));
        QVERIFY(user::editCell(g, 1, QStringLiteral("end_date"), QStringLiteral("2026-07-31")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(cell(g, 1, "cash_id_begin"), QStringLiteral("V150"));
        QCOMPARE(cell(g, 1, "cash_id_end"), QStringLiteral("V180"));
        // put right by typing the begin first: the half-typed V200-V180 is no overlap, nor is V200-V250
        rec->clear();
        QVERIFY(user::editCell(g, 1, QStringLiteral("cash_id_begin"), QStringLiteral("V200")));
        QVERIFY(user::editCell(g, 1, QStringLiteral("cash_id_end"), QStringLiteral("V250")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        // the first range's coupons may be used again: a click ticks it
        QVERIFY(user::clickCell(g, 0, QStringLiteral("reused")));

        rec->clear();
        QVERIFY(user::editCell(g, 1, QStringLiteral("cash_id_begin"), QStringLiteral("V260"))); // end below begin
        press(w, "cmdsave");
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("现金券结束编码不能小于开始编码")), qPrintable(rec->texts().first()));
        QCOMPARE(value("select count(*) from tbCashTicketManage_dtl where cash_id_begin like 'V%'"), QStringLiteral("0"));

        rec->clear();
        QVERIFY(user::editCell(g, 1, QStringLiteral("cash_id_begin"), QStringLiteral("V200")));
        press(w, "cmdsave");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        const QString bill = w.KeyControl()->text().trimmed();
        QVERIFY2(bill.startsWith(QStringLiteral("XJQ")), qPrintable(bill));
        QCOMPARE(value("select string_agg(cash_id_begin || '-' || cash_id_end || ':' || reused, ',' order by seq_no) "
                       "from tbCashTicketManage_dtl where bill_no = $1", {bill}),
                 QStringLiteral("V100-V199:-1,V200-V250:0"));
        QCOMPARE(value("select count(*) from tbCashTicketManage_dept where bill_no = $1 and selected <> 0", {bill}),
                 QStringLiteral("3"));
        press(w, "cmdcheck");
        QCOMPARE(value("select check_status from tbCashTicketManage where bill_no = $1", {bill}), QStringLiteral("1"));
        w.close();
    }

    // A range's dates typed straight onto their cells are kept, today's too (an empty date cell shows
    // today in its editor); the footers follow each line as it is typed: the lines are counted, a
    // coupon's face value (the price of one coupon) is never added up.
    void batchDatesAndFootersAsTyped()
    {
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        frmCashTicketManage w;
        showWindow(w);
        press(w, "cmdadd");
        press(w, "cmdAllSelect");
        tav::Grid* g = w.listGrid();
        const QDate today = QDate::currentDate();
        const auto typeRow = [&](int row, const char* begin, const char* end, const char* value) {
            QVERIFY(user::typeCell(g, row, QStringLiteral("cash_id_begin"), QString::fromLatin1(begin)));
            QVERIFY(user::typeCell(g, row, QStringLiteral("cash_id_end"), QString::fromLatin1(end)));
            QVERIFY(user::typeCell(g, row, QStringLiteral("cash_value"), QString::fromLatin1(value)));
            QVERIFY(user::typeCell(g, row, QStringLiteral("begin_date"), today.toString(QStringLiteral("yyyy/MM/dd"))));
            QVERIFY(user::typeCell(g, row, QStringLiteral("end_date"), today.addDays(30).toString(QStringLiteral("yyyyMMdd"))));
        };
        typeRow(0, "T100", "T199", "20");
        QCOMPARE(g->column(QStringLiteral("seq_no"))->footerText() + u'|' + g->column(QStringLiteral("cash_value"))->footerText(),
                 QStringLiteral("1行|"));
        typeRow(1, "T200", "T299", "50");
        QCOMPARE(g->column(QStringLiteral("seq_no"))->footerText() + u'|' + g->column(QStringLiteral("cash_value"))->footerText(),
                 QStringLiteral("2行|"));
        press(w, "cmdsave");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(value("select string_agg(begin_date::text || '/' || end_date::text, ',' order by seq_no) "
                       "from tbCashTicketManage_dtl where bill_no = $1", {bill}),
                 QStringList(2, today.toString(Qt::ISODate) + u'/' + today.addDays(30).toString(Qt::ISODate)).join(u','));
        w.close();
    }

    // New presets the user's shop; the saved record shows its "C" number; Edit offers the user's shops.
    void customerWindow()
    {
        as(QStringLiteral("E4"));
        tav::ScopedRecordingDialogs rec;
        frmCustomer w;
        showWindow(w);
        // a record without lines shows no grid buttons
        QVERIFY(!w.findChild<QAbstractButton*>(QStringLiteral("cmdDelRow")));
        QVERIFY(!w.findChild<QAbstractButton*>(QStringLiteral("cmdConfigGrid")));
        // New by its key puts the focus in the first field: what the user types lands there
        QVERIFY(user::focus(&w, QStringLiteral("bill_no")));
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.Text(1)));
        QVERIFY(user::typeHere(QStringLiteral("KH-01")));
        QCOMPARE(w.Text(1)->text(), QStringLiteral("KH-01"));
        // 单位类别's list opens around its rows and columns, not as a fixed square
        QVERIFY(user::focus(w.Combo(0)));
        QVERIFY(user::press(Qt::Key_F4));
        QVERIFY(w.Combo(0)->isDroppedDown());
        {
            auto* view = qobject_cast<QTableView*>(w.Combo(0)->dropDown());
            QWidget* list = view->window();
            int columns = 0;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                columns += view->isColumnHidden(c) ? 0 : view->columnWidth(c);
            QVERIFY2(list->width() <= std::max(w.Combo(0)->width(), columns + 60),
                     qPrintable(QStringLiteral("%1 for columns of %2").arg(list->width()).arg(columns)));
            QVERIFY2(list->height() < 240 && view->model()->rowCount() < 6, qPrintable(QString::number(list->height())));
        }
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(!w.Combo(0)->isDroppedDown());
        QCOMPARE(w.Combo(1)->tag(), QStringLiteral("D010102"));
        QCOMPARE(w.Text(5)->index(), 6); // mobile_phone is txtData(6): there is no txtData(4)
        QVERIFY(user::type(w.Text(2), QStringLiteral("窗口客户")));
        press(w, "cmdsave");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        const QString no = w.KeyControl()->text().trimmed();
        QVERIFY2(no.startsWith(u'C') && no.size() == 6, qPrintable(no));
        QCOMPARE(value("select dept_no || ' ' || wholesale_discount::text from tbcustomer where cust_no = $1", {no}),
                 QStringLiteral("D010102 1.000000"));
        // a shop clerk's one shop is all Edit offers
        press(w, "cmdedit");
        QCOMPARE(w.Combo(1)->rowCount(), 1);
        QCOMPARE(w.Combo(1)->tag(), QStringLiteral("D010102"));
        press(w, "cmdcancel");
        w.close();
    }
};

QTEST_MAIN(TestCustomer)
#include "tst_customer.moc"
