// Finance catalogues, money bills and the daily account settlement. On the server through the client's data layer: what replacing a
// kind's items stores and refuses, what a checked income, outlay or transfer bill moves in the account
// ledger and what its uncheck gives back, the refusals of a save and of a check in a closed day, and
// two workstations at once; the day's proposal of the settlement and the day its check closes. On the
// windows: a catalogue's numbering, cancel and lost kind; a money
// bill's new-bill header and its line drop-downs. The customer settlement: its calculation from the
// partner ledger, the check that clears the flows (two workstations at once) and its uncheck; its
// window's two tabs, money-line items and numbering. Mall contracts: numbers, rates to the fourth
// decimal, the save's refusals and scope, the window's catalogue-entry list; the finance reports
// against their ledgers and the contracts.

#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "FinanceRegistration.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PgConnection.h"
#include "PrintHands.h"
#include "PrintingRegistration.h"
#include "ReportHelper.h"
#include "UserInput.h"
#include "frmPrint.h"
#include "frmPrintBill.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmAccountMgr.h"
#include "frmAccountSettlement.h"
#include "frmFinanceCatalogue.h"
#include "frmMarketContract.h"
#include "frmMoneyBill.h"
#include "frmSettlement.h"
#include "frmTransferAccount.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <thread>

namespace {

using Row = QMap<QString, QString>;

QString docOfRows(const QList<Row>& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const Row& row : rows) {
        out += QStringLiteral("<DETAIL\r\n");
        for (auto it = row.begin(); it != row.end(); ++it)
            out += it.key() + QStringLiteral("=\"") + testdb::xmlEscape(it.value()) + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

Row incomeLine(const QString& item, const QString& account, const QString& amount)
{
    return {{"income_no", item}, {"faccount_no", account}, {"amount", amount}};
}

Row outlayLine(const QString& item, const QString& account, const QString& amount)
{
    return {{"outlay_no", item}, {"faccount_no", account}, {"amount", amount}};
}

Row transferLine(const QString& out, const QString& in, const QString& amount)
{
    return {{"out_faccount_no", out}, {"in_faccount_no", in}, {"amount", amount}};
}

const QString kDay = QStringLiteral("2026-01-05 10:00:00");

} // namespace

using Balances = QMap<QString, double>;

class TestFinance : public QObject
{
    Q_OBJECT
    QString db;
    QString token;     // E0010, head office: every department, check and uncheck
    QString shopToken; // E0001, manager of D020101 only
    QString adminToken;

    QVariant value(const QString& sql, const QVariantList& values = {}) { return testdb::superValue(db, sql, values); }

    double balance(const QString& account)
    {
        return value("select coalesce(sum(amount * sign), 0)::float8 from tbFAccountFlow where faccount_no = $1",
                     {account})
            .toDouble();
    }

    static QString refusal()
    {
        const auto& e = tav::Err::current();
        return e.hint.isEmpty() ? QStringLiteral("<%1>").arg(e.description) : e.hint;
    }

    static QString prefixOf(const QString& model)
    {
        static const QHash<QString, QString> prefix{
            {"IncomeManagement", "SRGL"}, {"OutlayManagement", "ZCGL"}, {"TransferAccount", "TFA"},
            {"AccountSettlement", "AS"}, {"AccountMgr", "ZD"}, {"Settlement", "JS"},
            {"MarketContract", "SCHT"}, {"TempMarketContract", "LSHT"}};
        return prefix.value(model);
    }

    // A new bill of D020101 dated `day`; its number, or "" with the refusal's key in *key.
    QString save(const QString& model, const QList<Row>& lines, QString* key = nullptr, const QString& day = kDay,
                 const Row& more = {})
    {
        tav::Err::clear();
        Row header{{"dept_no", "D020101"}, {"bill_date", day}, {"remark", "测试"}};
        header.insert(more);
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_oprt").arg(model),
                                                         {"operatemode", "NEW", "keyvalue", prefixOf(model), "operator",
                                                          "E0010", "main", docOfRows({header}), "grid",
                                                          docOfRows(lines)});
        if (key)
            *key = ds ? QString() : refusal();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    QString check(const QString& model, const QString& bill, int v)
    {
        tav::Err::clear();
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_%1_CHECK").arg(model),
                                                         {"operator", "E0010", "keyvalue", bill, "check_value", v});
        return ds ? QString() : refusal();
    }

    // Replaces the items of a kind; "" when stored, else the refusal's key.
    QString saveItems(const QString& model, const QString& kind, const QList<Row>& rows)
    {
        tav::Err::clear();
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_oprt").arg(model),
                                                         {"operatemode", "UPDATE", "keyvalue", kind, "operator", "E0010",
                                                          "main", "<ROOT><DETAIL\r\n></DETAIL></ROOT>", "grid",
                                                          docOfRows(rows)});
        const QString refused = ds ? QString() : refusal();
        SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_distributed_delete"),
                                               {"model_name", model, "bill_no", kind, "operator", "E0010"});
        return refused;
    }

    QStringList items(const QString& kind)
    {
        return value("select string_agg(income_no || ':' || income_name, ',' order by seq_no) from tbIncome "
                     "where income_type_no = $1",
                     {kind})
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    }


    // The customer settlement's calculation as "material|qty|wgt|amt" and "type/item|amt" lines.
    QStringList settlementCal(const QVariant& settleDate, const QString& cust = QStringLiteral("C00001"))
    {
        tav::Err::clear();
        const DataSetPtr ds = SharedHelper().ExecuteQuery(
            QStringLiteral("SP_Settlement_Cal"), {"dept_no", "D020101", "cust_no", cust, "settle_date", settleDate});
        if (!ds)
            return {refusal()};
        QStringList out;
        const auto material = ds->GetResult(QStringLiteral("Material"));
        for (int r = 0; material && r < material->count(); ++r)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(material->value(r, QStringLiteral("material_no")).toString())
                       .arg(material->value(r, QStringLiteral("qty")).toDouble())
                       .arg(material->value(r, QStringLiteral("wgt")).toDouble())
                       .arg(material->value(r, QStringLiteral("settle_amt")).toDouble());
        const auto amt = ds->GetResult(QStringLiteral("Amt"));
        for (int r = 0; amt && r < amt->count(); ++r)
            out << QStringLiteral("%1/%2|%3")
                       .arg(amt->value(r, QStringLiteral("account_type_no")).toString(),
                            amt->value(r, QStringLiteral("account_item_no")).toString())
                       .arg(amt->value(r, QStringLiteral("settle_amt")).toDouble());
        return out;
    }

    // A new settlement of C00001 at D020101 up to settleDate with these lines; its number, or "" with
    // the refusal's key in *key.
    QString saveSettlement(const QList<Row>& material, const QList<Row>& amt, QString* key,
                           const QString& settleDate = QStringLiteral("2026-03-15"), const QString& cust = "C00001")
    {
        tav::Err::clear();
        const Row header{{"dept_no", "D020101"}, {"cust_no", cust}, {"bill_date", "2026-03-16 09:00:00"},
                         {"settle_date", settleDate}, {"balance_type_no", ""}};
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_Settlement_oprt"),
            {"operatemode", "NEW", "keyvalue", "JS", "operator", "E0010", "main", docOfRows({header}), "material",
             docOfRows(material), "amt", docOfRows(amt)});
        *key = ds ? QString() : refusal();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Open flows of C00001 at D020101: a checked account bill of 货款 items and gold taken by weight.
    void openCustomerFlows()
    {
        const Row header{{"cust_no", "C00001"}, {"account_type_no", "01"}};
        QString key;
        const QString bill = save(QStringLiteral("AccountMgr"),
                                  {{{"account_item_no", "01"}, {"original_amt", "500"}, {"amt", "500"}},
                                   {{"account_item_no", "02"}, {"original_amt", "80"}, {"amt", "80"}}},
                                  &key, QStringLiteral("2026-03-10 10:00:00"), header);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("AccountMgr"), bill, 1), QString());
        accountBill = bill;
        QVERIFY(testdb::superExec(db, "insert into tbCustAccountFlow (cust_no, dept_no, material_no, sale_kind_no, "
                                      "stock_manage_no, wgt, amt, model, bill_no, seq_no, bill_date, sign, create_date) "
                                      "values ('C00001', 'D020101', 'AU', 'SK1', 1, 10.5, 0, 'GoodsOut', 'T-1', 1, "
                                      "'2026-03-11 10:00', 1, localtimestamp(0)), ('C00001', 'D020101', 'AU', 'SK1', 1, "
                                      "99, 0, 'GoodsOut', 'T-2', 1, '2026-03-20 10:00', 1, localtimestamp(0))")
                    .ok);
    }
    QString accountBill;

    // The rows of a report called as the user of `session` (its one result, fetched in the call's
    // transaction), each row as the values of `columns` joined by "|"; the refusal's key alone when
    // the call fails.
    QStringList reportRows(const QString& session, const QString& call, const QVariantList& values,
                           const QStringList& columns)
    {
        auto c = testdb::clientConnection(db, session);
        if (!c)
            return {QStringLiteral("cannot connect")};
        c->exec(QStringLiteral("begin"));
        const auto r = c->exec(QStringLiteral("select * from ") + call, values);
        if (!r.ok)
            return {r.error.hint.isEmpty() ? r.error.description : r.error.hint};
        const auto f = c->exec(QStringLiteral("fetch all from \"%1\"").arg(r.rows->value(r.rows->count() - 1, 0).toString()));
        c->exec(QStringLiteral("commit"));
        QStringList out;
        for (int row = 0; f.ok && row < f.rows->count(); ++row) {
            QStringList cells;
            for (const QString& column : columns) {
                const QVariant v = f.rows->value(row, column);
                cells << (v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble()));
            }
            out << cells.join(u'|');
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QVERIFY(testdb::superExec(db, "update tbRoleRight set allow_autocheck = 0").ok);
        QCOMPARE(testdb::connectShared(db), 1);
        adminToken = testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        shopToken = testdb::login(QStringLiteral("E0001"), testdb::env().demoPassword);
        token = testdb::login(QStringLiteral("E0010"), testdb::env().demoPassword);
        QVERIFY(!adminToken.isEmpty() && !shopToken.isEmpty() && !token.isEmpty());
        SetOperatorNo(QStringLiteral("E0010"));
        SetOperatorName(QStringLiteral("E0010"));
        RegisterFinanceWindows();
    }

    void cleanupTestCase() { FormRegistry::instance().Clear(); }

    // Replacing the items of an income kind: what is stored in which order, and what is refused with
    // nothing changed. The demo kind "01" holds 0101 柜台出租 (used by a bill) and 0102 维修收入.
    void catalogueItems_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QStringList>("stored");
        const Row rent{{"income_no", "0101"}, {"income_name", "柜台出租"}};
        const Row repair{{"income_no", "0102"}, {"income_name", "维修收入"}};
        QTest::newRow("moved rows stored in their new order, a new row numbered by the kind's series")
            << QList<Row>{repair, rent, {{"income_name", "押金收入"}}} << QString()
            << QStringList{"0102:维修收入", "0101:柜台出租", "0103:押金收入"};
        QTest::newRow("an item a bill uses is not removed")
            << QList<Row>{repair} << QStringLiteral("main.item.inUse") << QStringList{"0101:柜台出租", "0102:维修收入"};
        QTest::newRow("the number of another kind's item")
            << QList<Row>{rent, repair, {{"income_no", "0201"}, {"income_name", "重号"}}}
            << QStringLiteral("main.item.duplicate") << QStringList{"0101:柜台出租", "0102:维修收入"};
        QTest::newRow("a row without a name")
            << QList<Row>{rent, repair, {{"income_no", "0109"}, {"remark", "无名"}}}
            << QStringLiteral("main.mustInput.empty") << QStringList{"0101:柜台出租", "0102:维修收入"};
    }
    void catalogueItems()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QString, refused);
        QFETCH(QStringList, stored);
        QVERIFY(testdb::superScript(db, "delete from tbIncome where income_type_no = '01';"
                                        "insert into tbIncome (income_no, income_name, income_type_no, seq_no) values "
                                        "('0101', '柜台出租', '01', 1), ('0102', '维修收入', '01', 2);"
                                        "update tbNumber set last_no = 2 where name = 'IncomeNo' and pre_char = '01';"));
        QCOMPARE(saveItems(QStringLiteral("Income"), QStringLiteral("01"), rows), refused);
        QCOMPARE(items(QStringLiteral("01")), stored);
    }

    // A kind another workstation edits is refused to this one, and nothing of it changes.
    void catalogueLockedByAnother()
    {
        const QString sql = QStringLiteral("select * from sp_distributed_limit(model_name => $1, bill_no => $2, "
                                           "operate_mode => $3, operator => $4)");
        const auto locked = testdb::concurrently(db, {{adminToken, sql, {"Outlay", "01", 0, "ADMIN"}}});
        QVERIFY(locked.front().ok);
        QCOMPARE(saveItems(QStringLiteral("Outlay"), QStringLiteral("01"), {{{"outlay_name", "押金"}}}),
                 QStringLiteral("main.lock.held"));
        QCOMPARE(value("select count(*) from tbOutlay where outlay_type_no = '01'").toInt(), 2);
        testdb::concurrently(db, {{adminToken, "select * from sp_distributed_delete(model_name => $1, bill_no => $2, "
                                               "operator => $3)",
                                   {"Outlay", "01", "ADMIN"}}});
    }

    // A checked bill moves each line's account by its sign; the uncheck gives every balance back.
    void ledgerOfCheckedBills_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QList<Row>>("lines");
        QTest::addColumn<Balances>("moved");
        QTest::newRow("income: in") << "IncomeManagement"
                                    << QList<Row>{incomeLine("0101", "0102", "100.50"), incomeLine("0201", "0201", "20")}
                                    << Balances{{"0102", 100.5}, {"0201", 20}};
        QTest::newRow("outlay: out") << "OutlayManagement"
                                     << QList<Row>{outlayLine("0101", "0102", "300"), outlayLine("0202", "0102", "12")}
                                     << Balances{{"0102", -312}};
        QTest::newRow("transfer: out of one, into the other")
            << "TransferAccount" << QList<Row>{transferLine("0102", "0201", "50"), transferLine("0201", "0401", "5")}
            << Balances{{"0102", -50}, {"0201", 45}, {"0401", 5}};
    }
    void ledgerOfCheckedBills()
    {
        QFETCH(QString, model);
        QFETCH(QList<Row>, lines);
        QFETCH(Balances, moved);
        Balances before;
        for (const QString& acc : moved.keys())
            before[acc] = balance(acc);
        QString key;
        const QString bill = save(model, lines, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        for (const QString& acc : moved.keys())
            QCOMPARE(balance(acc), before[acc]); // a save posts nothing
        QCOMPARE(check(model, bill, 1), QString());
        for (const QString& acc : moved.keys())
            QVERIFY2(qAbs(balance(acc) - before[acc] - moved[acc]) < 1e-9, qPrintable(acc));
        QCOMPARE(check(model, bill, 1), QStringLiteral("main.bill.checked"));
        QCOMPARE(check(model, bill, 0), QString());
        for (const QString& acc : moved.keys())
            QVERIFY2(qAbs(balance(acc) - before[acc]) < 1e-9, qPrintable(acc));
    }

    // What a save refuses, with its message; nothing is stored.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QList<Row>>("lines");
        QTest::addColumn<QString>("refused");
        QTest::newRow("same account on both sides")
            << "TransferAccount" << QList<Row>{transferLine("0102", "0201", "1"), transferLine("0201", "0201", "1")}
            << "finance.transfer.sameAccount";
        QTest::newRow("an account of another shop")
            << "IncomeManagement" << QList<Row>{incomeLine("0101", "0104", "1")} << "main.line.notUnder";
        QTest::newRow("an unknown item") << "OutlayManagement" << QList<Row>{outlayLine("0999", "0102", "1")}
                                         << "finance.item.unknown";
        QTest::newRow("an unknown account") << "IncomeManagement" << QList<Row>{incomeLine("0101", "X9", "1")}
                                            << "finance.account.unknown";
        // money booked is above zero, whatever the window let through
        QTest::newRow("an outlay of nothing") << "OutlayManagement" << QList<Row>{outlayLine("0101", "0102", "0")}
                                              << "finance.amount.notPositive";
        QTest::newRow("a negative outlay") << "OutlayManagement"
                                           << QList<Row>{outlayLine("0101", "0102", "5"), outlayLine("0201", "0102", "-5")}
                                           << "finance.amount.notPositive";
        QTest::newRow("a negative income") << "IncomeManagement" << QList<Row>{incomeLine("0101", "0102", "-0.01")}
                                           << "finance.amount.notPositive";
        // a line's account is required: left empty it is told as empty, before its amount is weighed
        QTest::newRow("a line without its account") << "OutlayManagement" << QList<Row>{outlayLine("0101", "", "0")}
                                                    << "main.line.mustInput";
        QTest::newRow("a transfer without the account it goes to")
            << "TransferAccount" << QList<Row>{transferLine("0102", "", "1")} << "main.line.mustInput";
    }
    void saveRefusals()
    {
        QFETCH(QString, model);
        QFETCH(QList<Row>, lines);
        QFETCH(QString, refused);
        const int bills = value(QStringLiteral("select count(*) from tb%1").arg(model)).toInt();
        QString key;
        QCOMPARE(save(model, lines, &key), QString());
        QCOMPARE(key, refused);
        QCOMPARE(value(QStringLiteral("select count(*) from tb%1").arg(model)).toInt(), bills);
    }

    // A line without its item, whatever the window let through, is refused by the server naming the
    // item as its column shows it (the item's name, not its hidden number).
    void lineWithoutItsItem_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("said");
        QTest::newRow("收入单") << "IncomeManagement" << "明细第1行没有收入项目，不能保存！";
        QTest::newRow("支出单") << "OutlayManagement" << "明细第1行没有支出项目，不能保存！";
    }
    void lineWithoutItsItem()
    {
        QFETCH(QString, model);
        QFETCH(QString, said);
        QString key;
        QCOMPARE(save(model, {{{"faccount_no", "0102"}, {"amount", "5"}}}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.document.lineNoKey"));
        QCOMPARE(tav::Err::current().description, said);
    }

    // A shop manager saves only bills of his own department.
    void departmentOutsideScope()
    {
        const QString sql = QStringLiteral("select * from sp_incomemanagement_oprt(operatemode => $1, keyvalue => $2, "
                                           "operator => $3, main => $4, grid => $5)");
        const Row header{{"dept_no", "D020201"}, {"bill_date", kDay}};
        const auto r = testdb::concurrently(
            db, {{shopToken, sql, {"NEW", "SRGL", "E0001", docOfRows({header}), docOfRows({incomeLine("0101", "0401", "1")})}}});
        QVERIFY(!r.front().ok);
        QCOMPARE(r.front().error.hint, QStringLiteral("main.dept.noRight"));
        // the shop named by its name, as the clerk knows it
        const QString name = testdb::superValue(db, QStringLiteral("select dept_name from tbDept where dept_no = 'D020201'")).toString();
        QVERIFY(!name.isEmpty());
        QVERIFY2(r.front().error.description.contains(QStringLiteral("部门%1的").arg(name)), qPrintable(r.front().error.description));
    }

    // A closed day freezes the shop's bills of that day: neither check nor uncheck.
    void closedDay()
    {
        QString key;
        const QString open = save(QStringLiteral("OutlayManagement"), {outlayLine("0101", "0102", "9")}, &key);
        const QString checked = save(QStringLiteral("OutlayManagement"), {outlayLine("0101", "0102", "8")}, &key);
        QVERIFY2(!open.isEmpty() && !checked.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("OutlayManagement"), checked, 1), QString());
        QVERIFY(testdb::superExec(db, "insert into tbDayClose (dept_no, close_date, bill_no) values ('D020101', '2026-01-05', 'AS-T')").ok);
        const double before = balance(QStringLiteral("0102"));
        QCOMPARE(check(QStringLiteral("OutlayManagement"), open, 1), QStringLiteral("main.day.closed"));
        QCOMPARE(check(QStringLiteral("OutlayManagement"), checked, 0), QStringLiteral("main.day.closed"));
        QCOMPARE(balance(QStringLiteral("0102")), before);
        QVERIFY(testdb::superExec(db, "delete from tbDayClose where bill_no = 'AS-T'").ok);
    }

    // Two workstations check one bill at once: one check, its flows once.
    void twoChecksAtOnce()
    {
        QString key;
        const QString bill = save(QStringLiteral("IncomeManagement"), {incomeLine("0102", "0201", "77")}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_incomemanagement_check(operator => $1, keyvalue => $2, "
                                           "check_value => $3)");
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), bill, 1}}, {token, sql, {QString(), bill, 1}}}))
            if (!r.ok)
                refused << r.error.hint;
        QCOMPARE(refused, QStringList{QStringLiteral("main.bill.checked")});
        QCOMPARE(value("select count(*) from tbFAccountFlow where bill_no = $1", {bill}).toInt(), 1);
    }

    // The drop-down of items or accounts lists exactly those of the kind or type given, whatever the
    // code holds.
    void lookUpsByKind_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");
        QTest::newRow("income kind") << "income" << "01" << 2;
        QTest::newRow("outlay kind") << "outlay" << "02" << 2;
        QTest::newRow("account type") << "fAccount" << "02" << 3;
        QTest::newRow("no kind yet") << "income" << "" << 0;
        QTest::newRow("a quote") << "income" << "0'1" << 0;
        QTest::newRow("an always-true condition") << "fAccount" << "' or '1'='1" << 0;
    }
    void lookUpsByKind()
    {
        QFETCH(QString, list);
        QFETCH(QString, code);
        QFETCH(int, rows);
        tav::GridDropDown dd(QStringLiteral("tdd_") + list);
        tav::ScopedRecordingDialogs boxes;
        if (list == u"income")
            SharedHelper().GetIncome(&dd, code);
        else if (list == u"outlay")
            SharedHelper().Getoutlay(&dd, code);
        else
            SharedHelper().GetFAccount(&dd, code);
        QCOMPARE(dd.count(), rows);
    }

    // A day of checked bills: the settlement's proposal is each account's net movement of that day and
    // shop; its check closes the day (no check or uncheck of the shop's bills of that day, no second
    // settlement), its uncheck opens it again. A day after today is refused.
    void dailySettlement()
    {
        const QString day = QStringLiteral("2026-02-10 09:00:00");
        QString key;
        const QString in = save(QStringLiteral("IncomeManagement"), {incomeLine("0101", "0102", "300")}, &key, day);
        const QString out = save(QStringLiteral("OutlayManagement"), {outlayLine("0201", "0102", "40")}, &key, day);
        const QString move = save(QStringLiteral("TransferAccount"), {transferLine("0102", "0201", "100")}, &key, day);
        const QString later = save(QStringLiteral("OutlayManagement"), {outlayLine("0201", "0102", "1")}, &key, day);
        QVERIFY2(!in.isEmpty() && !out.isEmpty() && !move.isEmpty() && !later.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("IncomeManagement"), in, 1), QString());
        QCOMPARE(check(QStringLiteral("OutlayManagement"), out, 1), QString());
        QCOMPARE(check(QStringLiteral("TransferAccount"), move, 1), QString());

        const tav::RecordSetPtr proposal = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_AccountSettlement_Query"), {"dept_no", "D020101", "bill_date", QDate(2026, 2, 10)});
        QVERIFY(proposal);
        QStringList lines;
        for (int r = 0; r < proposal->count(); ++r)
            lines << proposal->value(r, QStringLiteral("faccount_no")).toString() + QStringLiteral(" ")
                         + QString::number(proposal->value(r, QStringLiteral("amount")).toDouble());
        QCOMPARE(lines, (QStringList{"0102 160", "0201 100"}));

        const QString as = save(QStringLiteral("AccountSettlement"),
                                {{{"faccount_no", "0102"}, {"amount", "160"}}, {{"faccount_no", "0201"}, {"amount", "100"}}},
                                &key, day);
        const QString second = save(QStringLiteral("AccountSettlement"), {{{"faccount_no", "0102"}, {"amount", "1"}}},
                                    &key, day);
        QVERIFY2(!as.isEmpty() && !second.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("AccountSettlement"), as, 1), QString());
        QCOMPARE(value("select bill_no from tbDayClose where dept_no = 'D020101' and close_date = '2026-02-10'").toString(), as);
        QCOMPARE(check(QStringLiteral("OutlayManagement"), later, 1), QStringLiteral("main.day.closed"));
        QCOMPARE(check(QStringLiteral("IncomeManagement"), in, 0), QStringLiteral("main.day.closed"));
        QCOMPARE(check(QStringLiteral("AccountSettlement"), second, 1), QStringLiteral("main.day.closed"));

        QCOMPARE(check(QStringLiteral("AccountSettlement"), as, 0), QString());
        QCOMPARE(check(QStringLiteral("OutlayManagement"), later, 1), QString());
        QCOMPARE(value("select count(*) from tbDayClose where dept_no = 'D020101'").toInt(), 0);

        const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd 09:00:00"));
        QCOMPARE(save(QStringLiteral("AccountSettlement"), {{{"faccount_no", "0102"}, {"amount", "1"}}}, &key, tomorrow),
                 QString());
        QCOMPARE(key, QStringLiteral("main.billDate.NoMatch"));
    }

    // Two settlements of one shop and day checked at once: one closes the day, the other is refused.
    void twoSettlementsAtOnce()
    {
        const QString day = QStringLiteral("2026-02-11 09:00:00");
        QString key;
        const QString a = save(QStringLiteral("AccountSettlement"), {{{"faccount_no", "0102"}, {"amount", "1"}}}, &key, day);
        const QString b = save(QStringLiteral("AccountSettlement"), {{{"faccount_no", "0102"}, {"amount", "2"}}}, &key, day);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_accountsettlement_check(operator => $1, keyvalue => $2, "
                                           "check_value => $3)");
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}}))
            if (!r.ok)
                refused << r.error.hint;
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.front() == u"AccountSettlement.day.settled" || refused.front() == u"main.day.closed",
                 qPrintable(refused.front()));
        QCOMPARE(value("select count(*) from tbAccountSettlement where settle_day = '2026-02-11' and check_status = 1").toInt(), 1);
    }

    // The settlement window's query: refused outside editing and without a date, then the day's lines.
    void settlementWindow()
    {
        tav::ScopedRecordingDialogs boxes;
        frmAccountSettlement w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        // not while a bill is only shown: the button is closed, or says so
        if (QAbstractButton* query = w.findChild<QAbstractButton*>(QStringLiteral("cmdSettlement")); query->isEnabled()) {
            QVERIFY(user::click(query));
            QVERIFY(boxes->texts().join(u'|').contains(QStringLiteral("不允许此操作")));
        }
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QVERIFY(user::pick(w.Combo(0), QStringLiteral("D020101")));
        QVERIFY(user::type(w.Date(0), QString()));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::click(&w, QStringLiteral("cmdSettlement")));
        QVERIFY(boxes->texts().last().contains(QStringLiteral("日期")));
        QVERIFY(user::type(w.Date(0), QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::click(&w, QStringLiteral("cmdSettlement")));
        tav::Grid* grid = w.listGrid();
        QVERIFY(grid->rowCount() >= 2);
        QCOMPARE(grid->model()->text(0, grid->columnIndex(u"faccount_no")), QStringLiteral("0102"));
        QVERIFY(user::type(w.Date(0), QDate::currentDate().addDays(-400).toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::click(&w, QStringLiteral("cmdSettlement")));
        QVERIFY(boxes->texts().last().contains(QStringLiteral("没有")));
        QVERIFY(grid->model()->text(0, grid->columnIndex(u"faccount_no")).isEmpty());
        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdCancel")));
        QVERIFY(w.Handler().isView());
    }

    // The customer account bill: the server stores the totals of the lines, refuses an item of another
    // type, books each line on the customer's account once, and refuses the uncheck once a settlement
    // cleared the flows.
    void customerAccountBill()
    {
        const Row header{{"cust_no", "C00003"}, {"account_type_no", "01"}, {"sum_amt", "999"}};
        // a day after those the settlement tests closed
        const QString day = QStringLiteral("2026-03-02 10:00:00");
        QString key;
        QCOMPARE(save(QStringLiteral("AccountMgr"), {{{"account_item_no", "03"}, {"amt", "1"}}}, &key, day, header),
                 QString());
        QCOMPARE(key, QStringLiteral("finance.item.unknown"));
        // a line's account is one the bill's shop books on, refused as the money bills refuse it
        QCOMPARE(save(QStringLiteral("AccountMgr"),
                      {{{"account_item_no", "01"}, {"account_id_no", "0102"}, {"amt", "1"}},
                       {{"account_item_no", "01"}, {"account_id_no", "0101"}, {"amt", "1"}}},
                      &key, day, header),
                 QString());
        QCOMPARE(key, QStringLiteral("main.line.notUnder"));
        QCOMPARE(tav::Err::current().description, QStringLiteral("第2行账户“总部现金”不属于部门“天河店”！"));
        QCOMPARE(tav::Err::current().place, QStringLiteral("grid=Grid;row=2;field=account_id_no"));
        const QString bill = save(
            QStringLiteral("AccountMgr"),
            {{{"account_item_no", "01"},
              {"account_id_no", "0102"},
              {"original_amt", "100"},
              {"diff_amt", "30"},
              {"amt", "70"}},
             {{"account_item_no", "02"}, {"account_id_no", "0401"}, {"original_amt", "50"}, {"amt", "50"}}},
            &key, day, header);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(value("select sum_original_amt || '/' || sum_diff_amt || '/' || sum_amt from tbAccountMgr where bill_no = $1",
                       {bill}).toString(),
                 QStringLiteral("150.0000/30.0000/120.0000"));
        // one stored with another shop's account (as before the rule) is not checked by it
        const QString moveAccount = QStringLiteral(
            "update tbAccountMgr_dtl set account_id_no = $2 where bill_no = $1 and seq_no = 1");
        QVERIFY(testdb::superExec(db, moveAccount, {bill, "0103"}).ok);
        QCOMPARE(check(QStringLiteral("AccountMgr"), bill, 1), QStringLiteral("main.line.notUnder"));
        QCOMPARE(tav::Err::current().description,
                 QStringLiteral("第1行账户“北京路店现金”不属于部门“天河店”！"));
        QVERIFY(testdb::superExec(db, moveAccount, {bill, "0102"}).ok);
        QCOMPARE(check(QStringLiteral("AccountMgr"), bill, 1), QString());
        QCOMPARE(check(QStringLiteral("AccountMgr"), bill, 1), QStringLiteral("main.bill.checked"));
        const QString owed = QStringLiteral("select coalesce(sum(amt * sign), 0)::float8 from tbCustAccountFlow "
                                            "where cust_no = 'C00003' and bill_no = $1");
        QCOMPARE(value(owed, {bill}).toDouble(), 120.0);
        QVERIFY(testdb::superExec(db, "update tbCustAccountFlow set settled_by = 'JS-T' where bill_no = $1", {bill}).ok);
        QCOMPARE(check(QStringLiteral("AccountMgr"), bill, 0), QStringLiteral("main.bill.settled"));
        QVERIFY(testdb::superExec(db, "update tbCustAccountFlow set settled_by = '' where bill_no = $1", {bill}).ok);
        QCOMPARE(check(QStringLiteral("AccountMgr"), bill, 0), QString());
        QCOMPARE(value(owed, {bill}).toDouble(), 0.0);
    }

    // The account bill window: lines wait for the account type (51001); an edit of the original amount
    // or of the amount recomputes the other, an edit of the difference nothing; the totals come from
    // the footers, an empty one counting 0.
    void customerAccountWindow()
    {
        tav::ScopedRecordingDialogs boxes;
        frmAccountMgr w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        // the customer is the clerk's to choose
        QVERIFY(w.Combo(1)->rowCount() > 0);
        QCOMPARE(w.Combo(1)->tag() + w.Combo(1)->text(), QString());
        tav::Grid* grid = w.listGrid();
        if (grid->rowCount() < 1)
            grid->model()->setRowCount(1);
        const auto cell = [&](const char* field) { return grid->columnIndex(QString::fromLatin1(field)); };
        QVERIFY(user::type(w.Combo(2), QString()));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("original_amt")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(!grid->isEditing());
        QVERIFY(boxes->texts().join(u'|').contains(QStringLiteral("往来类型")));

        QVERIFY(user::pick(w.Combo(2), QStringLiteral("01")));
        QVERIFY(user::press(Qt::Key_Tab));
        const auto edit = [&](const char* field, const QString& typed) {
            QVERIFY(user::editCell(grid, 0, QString::fromLatin1(field), typed));
        };
        const auto amount = [&](const char* field) { return grid->model()->text(0, cell(field)).remove(u',').toDouble(); };
        edit("diff_amt", QStringLiteral("30"));
        QCOMPARE(amount("amt"), 0.0);
        edit("original_amt", QStringLiteral("100"));
        QCOMPARE(amount("amt"), 70.0);
        edit("amt", QStringLiteral("60"));
        QCOMPARE(amount("diff_amt"), 40.0);
        QVERIFY(w.Combo(2)->isLocked());

        w.CalcGridSum();
        QCOMPARE(w.Number(0)->value()->toDouble(), 100.0);
        QCOMPARE(w.Number(1)->value()->toDouble(), 40.0);
        QCOMPARE(w.Number(2)->value()->toDouble(), 60.0);
        grid->column(cell("diff_amt"))->setFooterText(QString());
        grid->column(cell("diff_amt"))->setNumeric(false);
        w.CalcGridSum();
        QCOMPARE(w.Number(1)->value()->toDouble(), 0.0);

        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdCancel")));
        QVERIFY(w.Handler().isView());
    }

    // 客户往来账单 of the head office: a line's account list holds the head office's accounts and
    // those of every shop, none of a shop's own; another shop's cash typed there is refused in its
    // cell naming the line, the account and the shop by their names; an account of the list is taken.
    void customerAccountListsTheShopsAccounts()
    {
        tav::ScopedRecordingDialogs boxes;
        frmAccountMgr w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010101"));
        const QString head = w.Combo(0)->text();
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("01")));
        QVERIFY(user::press(Qt::Key_Tab));
        tav::Grid* grid = w.listGrid();
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("account_id_name")));
        QVERIFY(user::press(Qt::Key_F2));
        QStringList names;
        const tav::GridDropDown* list = grid->dropDown(QStringLiteral("tdd_account_id"));
        for (int r = 0; list && r < list->count(); ++r)
            names << list->name(r);
        QCOMPARE(names, (QStringList{QStringLiteral("总部现金"), QStringLiteral("总部银行存款"),
                                     QStringLiteral("积分抵现")}));
        QVERIFY(user::press(Qt::Key_Escape));

        boxes->clear();
        QVERIFY(
            user::typeCell(grid, 0, QStringLiteral("account_id_name"), QStringLiteral("0102"), Qt::Key_Tab));
        QCOMPARE(boxes->texts(),
                 QStringList{QStringLiteral("第1行账户“天河店现金”不属于部门“%1”！").arg(head)});
        QCOMPARE(grid->currentColumn(), grid->columnIndex(QStringLiteral("account_id_name")));
        QVERIFY(grid->model()->text(0, grid->columnIndex(QStringLiteral("account_id_no"))).isEmpty());
        QVERIFY(user::press(Qt::Key_Escape));

        QVERIFY(user::pickCell(grid, 0, QStringLiteral("account_id_name"), QStringLiteral("总部银行存款")));
        QCOMPARE(grid->model()->text(0, grid->columnIndex(QStringLiteral("account_id_no"))),
                 QStringLiteral("0301"));
        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdCancel")));
        QVERIFY(w.Handler().isView());
    }

    // The customer settlement on the partner ledger: the calculation proposes the customer's open
    // flows up to the date (given as a date or as display text); the check clears them and keeps what
    // the lines leave unsettled open as flows of its own; an account bill it cleared cannot be
    // unchecked; its uncheck opens everything again.
    void customerSettlement()
    {
        openCustomerFlows();
        const QStringList open{"AU|0|10.5|0", "01/01|500", "01/02|80"};
        QCOMPARE(settlementCal(QDate(2026, 3, 15)), open);
        QCOMPARE(settlementCal(QStringLiteral("2026/3/15")), open);
        QCOMPARE(settlementCal(QStringLiteral("15.03.2026")), QStringList{QStringLiteral("main.date.invalid")});
        QCOMPARE(settlementCal(QDate(2026, 3, 15), QString()), QStringList());

        QString key;
        QCOMPARE(saveSettlement({}, {}, &key, QStringLiteral("2026-03-15"), QString()), QString());
        QCOMPARE(key, QStringLiteral("main.mustInput.empty"));
        QCOMPARE(saveSettlement({}, {}, &key, QString()), QString());
        QCOMPARE(key, QStringLiteral("main.mustInput.empty"));
        // gold settled whole, 货款 01 settled at 450 of 500, 货款 02 not at all
        const QString bill = saveSettlement(
            {{{"seq_no", "7"}, {"material_no", "AU"}, {"sale_kind_no", "SK1"}, {"stock_manage_no", "1"}, {"wgt", "10.5"}}},
            {{{"seq_no", "1"}, {"account_type_no", "01"}, {"account_item_no", "01"}, {"settle_amt", "450"}}}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(value("select string_agg(seq_no::text, ',') from tbSettlement_dtl_Material where bill_no = $1", {bill})
                     .toString(),
                 QStringLiteral("1"));
        QCOMPARE(settlementCal(QDate(2026, 3, 15)), open); // a save clears nothing
        QCOMPARE(check(QStringLiteral("Settlement"), bill, 1), QString());
        QCOMPARE(value("select count(*) from tbCustAccountFlow where settled_by = $1", {bill}).toInt(), 3);
        QCOMPARE(settlementCal(QDate(2026, 3, 15)), (QStringList{"01/01|50", "01/02|80"}));
        QCOMPARE(settlementCal(QDate(2026, 3, 31)), (QStringList{"AU|0|99|0", "01/01|50", "01/02|80"}));
        QCOMPARE(check(QStringLiteral("AccountMgr"), accountBill, 0), QStringLiteral("main.bill.settled"));

        QCOMPARE(check(QStringLiteral("Settlement"), bill, 0), QString());
        QCOMPARE(settlementCal(QDate(2026, 3, 15)), open);
        QCOMPARE(value("select count(*) from tbCustAccountFlow where settled_by <> ''").toInt(), 0);
        QCOMPARE(check(QStringLiteral("Settlement"), bill, 1), QString());
        QCOMPARE(check(QStringLiteral("Settlement"), bill, 0), QString());
    }

    // Two workstations check settlements of one customer at once: one clears the flows, the other
    // finds nothing left; no flow is cleared twice.
    void twoCustomerSettlementsAtOnce()
    {
        QString key;
        // both settle the whole open balance, so the first leaves nothing open whenever the second looks
        const QList<Row> gold{{{"material_no", "AU"}, {"sale_kind_no", "SK1"}, {"stock_manage_no", "1"}, {"wgt", "10.5"}}};
        const QList<Row> money{{{"account_type_no", "01"}, {"account_item_no", "01"}, {"settle_amt", "500"}},
                               {{"account_type_no", "01"}, {"account_item_no", "02"}, {"settle_amt", "80"}}};
        const QString a = saveSettlement(gold, money, &key);
        const QString b = saveSettlement(gold, money, &key);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_settlement_check(operator => $1, keyvalue => $2, "
                                           "check_value => $3)");
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}}))
            if (!r.ok)
                refused << r.error.hint;
        QCOMPARE(refused, QStringList{QStringLiteral("Settlement.nothing.open")});
        QCOMPARE(value("select count(distinct settled_by) from tbCustAccountFlow where settled_by in ($1, $2)", {a, b})
                     .toInt(),
                 1);
        QCOMPARE(value("select count(*) from tbSettlement where bill_no in ($1, $2) and check_status = 1", {a, b}).toInt(), 1);
        const QString won = value("select bill_no from tbSettlement where bill_no in ($1, $2) and check_status = 1", {a, b})
                                .toString();
        QCOMPARE(check(QStringLiteral("Settlement"), won, 0), QString());
    }

    // A bill is unchecked on one workstation while a settlement of its customer is checked on
    // another: the settlement waits for the uncheck and clears none of the flows it undid.
    void settlementWaitsForUncheck()
    {
        QString key;
        const QString s = saveSettlement(
            {}, {{{"account_type_no", "01"}, {"account_item_no", "01"}, {"settle_amt", "500"}}}, &key);
        QVERIFY2(!s.isEmpty(), qPrintable(key));
        // the uncheck runs and keeps its transaction open for a while before committing
        QString unchecked = QStringLiteral("not run");
        std::thread other([&] {
            const QString script = QStringLiteral("set tavaro.session = '%1'; begin; "
                                                  "select * from sp_accountmgr_check(operator => 'E0010', "
                                                  "keyvalue => '%2', check_value => 0); "
                                                  "select pg_sleep(1); commit;")
                                       .arg(token, accountBill);
            if (testdb::superScript(db, script, &unchecked))
                unchecked.clear();
        });
        QElapsedTimer waited;
        waited.start();
        while (value("select count(*) from pg_stat_activity where wait_event = 'PgSleep' and datname = $1", {db}).toInt()
                   == 0
               && waited.elapsed() < 10000)
            QThread::msleep(10);
        const QString settled = check(QStringLiteral("Settlement"), s, 1);
        other.join();
        QCOMPARE(unchecked, QString());
        QVERIFY2(settled.isEmpty() || settled == QStringLiteral("Settlement.nothing.open"), qPrintable(settled));
        QCOMPARE(value("select count(*) from tbCustAccountFlow f where f.settled_by <> '' and exists "
                       "(select 1 from tbCustAccountFlow r where r.reverses = f.flow_id)")
                     .toInt(),
                 0);
        if (settled.isEmpty())
            QCOMPARE(check(QStringLiteral("Settlement"), s, 0), QString());
        QCOMPARE(check(QStringLiteral("AccountMgr"), accountBill, 1), QString());
    }

    // The settlement window: the calculation fills both tabs, a refused one says why and leaves them
    // empty; a money line's type change empties its item and binds the items of the new type, the
    // footers follow; the material lines are saved numbered in their order.
    void settlementWindow_customer()
    {
        tav::ScopedRecordingDialogs boxes;
        frmSettlement w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(w.Date(1)->value()->date(), QDate::currentDate());
        QVERIFY(user::pick(w.Combo(0), QStringLiteral("D020101")));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("C00001")));
        QCOMPARE(w.Combo(1)->text(), QStringLiteral("张女士"));
        const auto settleDate = [&](const QString& typed) {
            QVERIFY(user::type(w.Date(1), typed));
            QVERIFY(user::press(Qt::Key_Tab));
        };
        settleDate(QStringLiteral("2026-03-15"));
        QVERIFY(user::click(&w, QStringLiteral("cmdSettle")));
        tav::Grid* material = w.MaterialGrid();
        tav::Grid* amt = w.AmtGrid();
        const auto text = [](tav::Grid* g, int row, const char* field) {
            return g->model()->text(row, g->columnIndex(QString::fromLatin1(field)));
        };
        QCOMPARE(text(material, 0, "material_no"), QStringLiteral("AU"));
        QCOMPARE(text(amt, 1, "account_item_no"), QStringLiteral("02"));
        QCOMPARE(text(amt, 1, "seq_no").toInt(), 2);

        settleDate(QString());
        const int shown = boxes->texts().size();
        QVERIFY(user::click(&w, QStringLiteral("cmdSettle")));
        QCOMPARE(boxes->texts().size(), shown + 1);
        QVERIFY(boxes->texts().last().contains(QStringLiteral("结算日期")));
        QVERIFY(text(material, 0, "material_no").isEmpty());
        QVERIFY(text(amt, 0, "account_item_no").isEmpty());
        settleDate(QStringLiteral("2026-03-15"));
        QVERIFY(user::click(&w, QStringLiteral("cmdSettle")));

        // another type on the second money line
        QVERIFY(user::clickTab(&w, QStringLiteral("C1Tab"), QStringLiteral("金额")));
        QVERIFY(user::editCell(amt, 1, QStringLiteral("account_type_name"), QStringLiteral("03")));
        QCOMPARE(text(amt, 1, "account_type_no"), QStringLiteral("03"));
        QVERIFY(text(amt, 1, "account_item_no").isEmpty());
        QCOMPARE(amt->dropDown(QStringLiteral("tdd_account_item"))->count(), 3);
        const int settle = amt->columnIndex(u"settle_amt");
        QVERIFY(user::editCell(amt, 0, QStringLiteral("settle_amt"), QStringLiteral("100")));
        QCOMPARE(QString(amt->column(settle)->footerText()).remove(u',').toDouble(), 180.0);

        // material lines typed out of order are saved 1, 2
        QVERIFY(user::editCell(amt, 1, QStringLiteral("account_item_name"), QStringLiteral("01")));
        QVERIFY(user::clickTab(&w, QStringLiteral("C1Tab"), QStringLiteral("材料")));
        // a line number out of order, as an answer can bring it (the user cannot type a line number)
        material->model()->setText(0, material->columnIndex(u"seq_no"), QStringLiteral("5"));
        if (material->rowCount() < 2)
            material->model()->setRowCount(2);
        QVERIFY(user::editCell(material, 1, QStringLiteral("material_no"), QStringLiteral("AU750")));
        QVERIFY(user::editCell(material, 1, QStringLiteral("wgt"), QStringLiteral("1")));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(boxes->texts().join(u'|')));
        const QString bill = w.KeyControl()->text();
        QCOMPARE(value("select string_agg(seq_no || ':' || material_no, ',' order by seq_no) from tbSettlement_dtl_Material "
                       "where bill_no = $1",
                       {bill})
                     .toString(),
                 QStringLiteral("1:AU,2:AU750"));
        QCOMPARE(value("select string_agg(account_type_no || '/' || account_item_no || '=' || settle_amt::float8, ',' "
                       "order by seq_no) from tbSettlement_Amt where bill_no = $1",
                       {bill})
                     .toString(),
                 QStringLiteral("01/01=100,03/01=80"));
    }

    // The partner windows reach every partner that keeps a ledger, the selling windows their
    // customers only.
    void partnerListsByWindow_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("reachesSuppliersAndFactories");
        QTest::newRow("客户往来账单") << "frmAccountMgr" << "cust_no" << true;
        QTest::newRow("客户结算单") << "frmSettlement" << "cust_no" << true;
        QTest::newRow("料转款单") << "frmMaterialToAmt" << "cust_no" << true;
        QTest::newRow("往来余额") << "R09" << "cust_no" << true;
        QTest::newRow("批发单") << "frmGoodsWholesale" << "cust_no" << false;
        QTest::newRow("转账单") << "frmTransferAccount" << "cust_no" << false;
    }
    void partnerListsByWindow()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(bool, reachesSuppliersAndFactories);
        const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_query_ini"), {"data_field", field, "empl_no", "E0010", "model_no", form});
        QVERIFY(rows);
        QStringList codes;
        for (int r = 0; r < rows->count(); ++r)
            codes << rows->value(r, 0).toString();
        QVERIFY(codes.contains(QStringLiteral("C00001")));
        for (const char* partner : {"C00004", "C00005", "C00006"})
            QCOMPARE(codes.contains(QString::fromLatin1(partner)), reachesSuppliersAndFactories);
    }

    // A factory's metal settled and a supplier paid through the windows a clerk uses for customers:
    // 客户结算单 offers the factory and proposes its gold and money; its check clears them; 客户往来账单
    // books a payment on the supplier's account. The material tab's weight adds one metal only.
    void factoryAndSupplierSettledInTheWindows()
    {
        QVERIFY(testdb::superScript(db, R"SQL(
insert into tbCustAccountFlow (cust_no, dept_no, account_type_no, account_item_no, material_no, sale_kind_no,
                               stock_manage_no, wgt, amt, model, bill_no, seq_no, bill_date, sign, create_date) values
  ('C00006', 'D020101', '', '', 'AU', '', 1, 29.9, 16144, 'GoodsOutFactory', 'T-F1', 1, '2026-03-11 10:00', 1, localtimestamp(0)),
  ('C00006', 'D020101', '', '', 'AU750', '', 1, -0.05, -30, 'GoodsReturnFactory', 'T-F2', 1, '2026-03-12 10:00', 1, localtimestamp(0)),
  ('C00006', 'D020101', '01', '01', '', '', 0, 0, -80, 'GoodsReturnFactory', 'T-F2', 2, '2026-03-12 10:00', 1, localtimestamp(0)),
  ('C00004', 'D020101', '01', '01', '', '', 0, 0, -4299.87, 'GoodsIn', 'T-S1', 1, '2026-03-12 10:00', 1, localtimestamp(0));
)SQL"));
        tav::ScopedRecordingDialogs boxes;
        {
            frmSettlement w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            w.resize(1200, 600);
            w.show();
            QApplication::setActiveWindow(&w);
            QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
            QVERIFY(user::pick(w.Combo(0), QStringLiteral("D020101")));
            QVERIFY(user::pick(w.Combo(1), QStringLiteral("C00006")));
            QVERIFY2(boxes->texts().isEmpty(), qPrintable(boxes->texts().join(u'|')));
            QVERIFY(user::type(w.Date(1), QStringLiteral("2026-03-15")));
            QVERIFY(user::press(Qt::Key_Tab));
            QVERIFY(user::click(&w, QStringLiteral("cmdSettle")));
            tav::Grid* material = w.MaterialGrid();
            const auto text = [](tav::Grid* g, int row, const char* field) {
                return g->model()->text(row, g->columnIndex(QString::fromLatin1(field)));
            };
            QCOMPARE(text(material, 0, "material_no") + u',' + text(material, 1, "material_no"),
                     QStringLiteral("AU,AU750"));
            QCOMPARE(text(w.AmtGrid(), 0, "settle_amt").toDouble(), -80.0);
            // gold and 18K gold are not one weight; their amounts are one money
            const auto footer = [&](const char* field) {
                return QString(material->column(material->columnIndex(QString::fromLatin1(field)))->footerText());
            };
            QCOMPARE(footer("wgt"), QString());
            QCOMPARE(footer("settle_amt"), QStringLiteral("16,114.00"));
            // the 18K gold left open: the gold alone is one weight again
            QVERIFY(user::clickTab(&w, QStringLiteral("C1Tab"), QStringLiteral("材料")));
            QVERIFY(user::editCell(material, 1, QStringLiteral("wgt"), QStringLiteral("0")));
            QCOMPARE(footer("wgt"), QStringLiteral("29.900"));
            QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
            QVERIFY2(w.Handler().isView(), qPrintable(boxes->texts().join(u'|')));
            const QString bill = w.KeyControl()->text().trimmed();
            QCOMPARE(value("select cust_no from tbSettlement where bill_no = $1", {bill}).toString(),
                     QStringLiteral("C00006"));
            QCOMPARE(check(QStringLiteral("Settlement"), bill, 1), QString());
            QCOMPARE(value("select string_agg(material_no || ':' || bill_no, ',' order by flow_id) from tbCustAccountFlow "
                           "where cust_no = 'C00006' and settled_by = $1",
                           {bill})
                         .toString(),
                     QStringLiteral("AU:T-F1,AU750:T-F2,:T-F2"));
            QCOMPARE(check(QStringLiteral("Settlement"), bill, 0), QString());
        }
        {
            frmAccountMgr w;
            w.setAttribute(Qt::WA_DeleteOnClose, false);
            w.resize(1200, 600);
            w.show();
            QApplication::setActiveWindow(&w);
            QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
            QVERIFY(user::pick(w.Combo(2), QStringLiteral("01")));
            QVERIFY(user::pick(w.Combo(1), QStringLiteral("C00004")));
            QVERIFY2(boxes->texts().isEmpty(), qPrintable(boxes->texts().join(u'|')));
            tav::Grid* grid = w.listGrid();
            if (grid->rowCount() < 1)
                grid->model()->setRowCount(1);
            QVERIFY(user::editCell(grid, 0, QStringLiteral("account_item_name"), QStringLiteral("01")));
            QVERIFY(user::editCell(grid, 0, QStringLiteral("original_amt"), QStringLiteral("4299.87")));
            QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
            QVERIFY2(w.Handler().isView(), qPrintable(boxes->texts().join(u'|')));
            const QString bill = w.KeyControl()->text().trimmed();
            QCOMPARE(check(QStringLiteral("AccountMgr"), bill, 1), QString());
            // the supplier is paid: what we owed him is balanced
            QCOMPARE(value("select sum(amt)::float8 from tbCustAccountFlow where cust_no = 'C00004' and sign = 1 "
                           "and not exists (select 1 from tbCustAccountFlow r where r.reverses = tbCustAccountFlow.flow_id)")
                         .toDouble(),
                     0.0);
            QCOMPARE(check(QStringLiteral("AccountMgr"), bill, 0), QString());
        }
        QVERIFY(testdb::superExec(db, "delete from tbCustAccountFlow where cust_no in ('C00004', 'C00006')").ok);
    }

    // A customer settlement dated on a day whose daily settlement is checked is refused at its save, in
    // the words its check would use: nothing is stored and the bill stays in hand to be dated otherwise.
    void settlementOnAClosedDay()
    {
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbDayClose (dept_no, close_date, bill_no) "
                                                     "values ('D020101', current_date, 'AS-CLOSED')")).ok);
        const auto reopen = qScopeGuard(
            [this] { testdb::superExec(db, QStringLiteral("delete from tbDayClose where bill_no = 'AS-CLOSED'")); });
        tav::ScopedRecordingDialogs boxes;
        frmSettlement w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::pick(w.Combo(0), QStringLiteral("D020101")));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("C00001")));
        // a line, so that what the server answers is about the day
        QVERIFY(user::clickTab(&w, QStringLiteral("C1Tab"), QStringLiteral("金额")));
        QVERIFY(user::editCell(w.GridNamed(QStringLiteral("listAmt")), 0, QStringLiteral("remark"), QStringLiteral("结算")));
        const qlonglong before = value("select count(*) from tbSettlement").toLongLong();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY(w.Handler().IsNew());
        const QString closed = SharedHelper().BuildMessage(
            QStringLiteral("main.day.closedSave"),
            {QStringLiteral("天河店"), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))});
        QCOMPARE(boxes->texts().size(), 1);
        QVERIFY2(boxes->texts().first().contains(closed), qPrintable(boxes->texts().first()));
        QCOMPARE(value("select count(*) from tbSettlement").toLongLong(), before);
        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdCancel")));
    }

    // A contract of either kind: the next number of its series; its rates stored and shown to the
    // fourth decimal, also after the check and in the bill search; a checked one is neither edited
    // nor deleted.
    void marketContract_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<Row>("more");
        QTest::newRow("standing") << "MarketContract" << Row{};
        QTest::newRow("temporary") << "TempMarketContract"
                                   << Row{{"begin_date", "2026-04-01"}, {"end_date", "2026-04-30"}};
    }
    void marketContract()
    {
        QFETCH(QString, model);
        QFETCH(Row, more);
        const QString prefix = prefixOf(model);
        const qlonglong last = value("select coalesce(max(last_no), 0) from tbNumber where name = $1 and pre_char = $2",
                                     {model, prefix})
                                   .toLongLong();
        QString key;
        const QString bill = save(model,
                                  {{{"goods_type_no", "07"}, {"metal_no", "AU"}, {"wgt_dis", "2.1234"}, {"amt_dis", "0.0815"}},
                                   {{"goods_id", ""}, {"amt_dis", "0.1500"}, {"remark", "全场"}}},
                                  &key, QStringLiteral("2026-04-05 10:00:00"), more);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(bill, prefix + QStringLiteral("%1").arg(last + 1, 8, 10, QLatin1Char('0')));
        QCOMPARE(check(model, bill, 1), QString());
        // the rates as the window reads them back
        const auto rates = [&] {
            const DataSetPtr shown = SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("sp_%1_show").arg(model), {"operatemode", "BYNO", "keyvalue", bill, "operator", "E0010"});
            QStringList out;
            const auto grid = shown ? shown->GetResult(QStringLiteral("Grid")) : nullptr;
            for (int r = 0; grid && r < grid->count(); ++r)
                out << grid->value(r, QStringLiteral("wgt_dis")).toString() + u'/'
                           + grid->value(r, QStringLiteral("amt_dis")).toString();
            return out.join(u',');
        };
        QCOMPARE(rates(), QStringLiteral("2.1234/0.0815,0.0000/0.1500"));

        const tav::RecordSetPtr found = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_search_bill_query"),
            {"modelno", "frm" + model, "emplno", "E0010", "viewname", "tb" + model + "_search", "consql", ""});
        QVERIFY(found);
        QStringList numbers;
        for (int r = 0; r < found->count(); ++r)
            numbers << found->value(r, QStringLiteral("bill_no")).toString();
        QVERIFY(numbers.contains(bill));

        tav::Err::clear();
        Row header{{"dept_no", "D020101"}, {"bill_date", kDay}};
        header.insert(more);
        for (const QString& mode : {QStringLiteral("UPDATE"), QStringLiteral("DELE")}) {
            tav::Err::clear();
            QVERIFY(!SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_oprt").arg(model),
                                                            {"operatemode", mode, "keyvalue", bill, "operator", "E0010",
                                                             "main", docOfRows({header}), "grid", docOfRows({})}));
            QCOMPARE(refusal(), QStringLiteral("main.bill.checked"));
        }
        QCOMPARE(rates(), QStringLiteral("2.1234/0.0815,0.0000/0.1500"));
    }

    // What a contract's save refuses, with nothing stored.
    void marketContractRefusals_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<Row>("more");
        QTest::addColumn<QList<Row>>("lines");
        QTest::addColumn<QString>("refused");
        QTest::newRow("a period that ends before it begins")
            << "TempMarketContract" << Row{{"begin_date", "2026-04-30"}, {"end_date", "2026-04-01"}}
            << QList<Row>{{{"amt_dis", "0.1"}}} << "MarketContract.period.reversed";
        QTest::newRow("no end of the period")
            << "TempMarketContract" << Row{{"begin_date", "2026-04-30"}, {"end_date", ""}} << QList<Row>{{{"amt_dis", "0.1"}}}
            << "main.mustInput.empty";
        QTest::newRow("an unknown metal") << "MarketContract" << Row{}
                                          << QList<Row>{{{"amt_dis", "0.1"}}, {{"metal_no", "XX"}, {"amt_dis", "0.1"}}}
                                          << "MarketContract.code.unknown";
        QTest::newRow("an unknown catalogue entry")
            << "MarketContract" << Row{} << QList<Row>{{{"goods_id", "NOPE"}, {"amt_dis", "0.1"}}} << "MarketContract.code.unknown";
    }
    void marketContractRefusals()
    {
        QFETCH(QString, model);
        QFETCH(Row, more);
        QFETCH(QList<Row>, lines);
        QFETCH(QString, refused);
        const int bills = value(QStringLiteral("select count(*) from tb%1").arg(model)).toInt();
        QString key;
        QCOMPARE(save(model, lines, &key, kDay, more), QString());
        QCOMPARE(key, refused);
        QCOMPARE(value(QStringLiteral("select count(*) from tb%1").arg(model)).toInt(), bills);
    }

    // A shop manager allowed the contracts keeps them for his own shop only.
    void marketContractOutsideScope()
    {
        QVERIFY(testdb::superExec(db, "update tbRoleRight set allow_run = -1, allow_add = -1 "
                                      "where role_no = 'R01' and model_no = 'frmMarketContract'").ok);
        const QString sql = QStringLiteral("select * from sp_marketcontract_oprt(operatemode => $1, keyvalue => $2, "
                                           "operator => $3, main => $4, grid => $5)");
        const int bills = value("select count(*) from tbMarketContract").toInt();
        const Row header{{"dept_no", "D020201"}, {"bill_date", kDay}};
        const auto r = testdb::concurrently(
            db, {{shopToken, sql, {"NEW", "SCHT", "E0001", docOfRows({header}), docOfRows({{{"amt_dis", "0.1"}}})}}});
        QVERIFY(!r.front().ok);
        QCOMPARE(r.front().error.hint, QStringLiteral("main.dept.noRight"));
        QCOMPARE(value("select count(*) from tbMarketContract").toInt(), bills);
    }

    // The account flow report agrees with the ledger: the running balance of an account starts from
    // its balance before the period and ends at its balance.
    void accountFlowReport()
    {
        const QString call = QStringLiteral("rpt_faccountflow(begin_date => $1, end_date => $2, dept_no => $3, "
                                            "\"fAccount_type_no\" => $4, \"fAccount_no\" => $5)");
        const QStringList rows = reportRows(token, call, {"2026-02-10", QVariant(), "D020101", "", "0102"},
                                            {"faccount_no", "amount", "balance"});
        QVERIFY(rows.size() >= 3);
        const auto field = [&](int row, int i) { return rows[row].split(u'|')[i].toDouble(); };
        const QString sum = QStringLiteral("select coalesce(sum(amount * sign), 0)::float8 from tbFAccountFlow "
                                           "where faccount_no = '0102' and dept_no = 'D020101' %1");
        QCOMPARE(field(0, 2) - field(0, 1), value(sum.arg("and bill_date < '2026-02-10'")).toDouble());
        QCOMPARE(field(rows.size() - 1, 2), value(sum.arg(QString())).toDouble());
        for (const QString& row : rows)
            QVERIFY2(row.startsWith(QStringLiteral("0102|")), qPrintable(row));
        // the report window builds its conditions from the parameters as declared
        for (const auto& [report, expected] :
             {std::pair{"rpt_FAccountFlow", "begin_date,end_date,dept_no,fAccount_type_no,fAccount_no"},
              std::pair{"rpt_CustAccount", "dept_no,cust_no,end_date"},
              std::pair{"rpt_MarketContract", "begin_date,end_date,dept_no"}}) {
            const tav::RecordSetPtr params = SharedHelper().ExecuteQueryWithParamArray(
                QStringLiteral("sp_procParams_analyse"), {"proc_name", QString::fromLatin1(report)});
            QVERIFY(params);
            QStringList names;
            for (int r = 0; r < params->count(); ++r)
                names << params->value(r, 0).toString();
            QCOMPARE(names.join(u','), QString::fromLatin1(expected));
        }
    }

    // The partner balance report shows what is open up to the day and drops what a settlement cleared.
    void partnerBalanceReport()
    {
        const QString call = QStringLiteral("rpt_custaccount(dept_no => $1, cust_no => $2, end_date => $3)");
        const QStringList columns{"cust_no", "material_no", "wgt", "amt"};
        const QVariantList args{"D020101", "C00001", "2026-03-15"};
        QCOMPARE(reportRows(token, call, args, columns), (QStringList{"C00001||0|580", "C00001|AU|10.5|0"}));
        QString key;
        const QString bill = saveSettlement({}, {{{"account_type_no", "01"}, {"account_item_no", "01"}, {"settle_amt", "500"}}}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("Settlement"), bill, 1), QString());
        QCOMPARE(reportRows(token, call, args, columns), (QStringList{"C00001||0|80", "C00001|AU|10.5|0"}));
        QCOMPARE(check(QStringLiteral("Settlement"), bill, 0), QString());
        // another shop's manager sees nothing of this shop, whatever department he sends
        QCOMPARE(reportRows(shopToken, call, {"D020201", "C00001", "2026-03-15"}, columns), QStringList());
    }

    // The mall commission report: each checked sale line against the rates in effect on its day.
    void mallCommissionReport()
    {
        QVERIFY(testdb::superScript(db, R"SQL(
insert into tbMarketContract (bill_no, bill_date, dept_no, check_status) values
  ('SCHT-T1', '2025-05-01', 'D020102', 1), ('SCHT-T2', '2025-06-20', 'D020102', 1), ('SCHT-T3', '2025-06-01', 'D020102', 0);
insert into tbMarketContract_dtl (bill_no, seq_no, goods_type_no, metal_no, wgt_dis, amt_dis) values
  ('SCHT-T1', 1, '', '', 0, 0.1), ('SCHT-T1', 2, '07', 'AU', 2, 0.05), ('SCHT-T2', 1, '', '', 0, 0.2),
  ('SCHT-T3', 1, '', '', 0, 0.9);
insert into tbTempMarketContract (bill_no, bill_date, dept_no, begin_date, end_date, check_status) values
  ('LSHT-T1', '2025-06-01', 'D020102', '2025-06-10', '2025-06-12', 1),
  ('LSHT-T2', '2025-06-01', 'D020102', '2025-06-01', '2025-06-30', 0);
insert into tbTempMarketContract_dtl (bill_no, seq_no, goods_type_no, amt_dis) values
  ('LSHT-T1', 1, '07', 0.3), ('LSHT-T2', 1, '', 0.9);
insert into tbGoodsSale (bill_no, bill_date, dept_no, check_status) values
  ('XS-T1', '2025-06-05 10:00', 'D020102', 1), ('XS-T2', '2025-06-11 10:00', 'D020102', 1),
  ('XS-T3', '2025-06-25 10:00', 'D020102', 1), ('XS-T4', '2025-06-11 11:00', 'D020102', 0);
insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_type_no, metal_no, qty, wgt, amt) values
  ('XS-T1', 1, 'P1', '07', 'AU', 1, 10, 5000), ('XS-T1', 2, 'P2', '04', 'AU750', 1, 2, 8000),
  ('XS-T2', 1, 'P3', '07', 'AU', 1, 10, 5000), ('XS-T2', 2, 'P4', '04', 'AU750', 1, 2, 8000),
  ('XS-T3', 1, 'P5', '07', 'AU', 1, 10, 5000), ('XS-T4', 1, 'P6', '07', 'AU', 1, 10, 5000);
)SQL"));
        const QString call = QStringLiteral("rpt_marketcontract(begin_date => $1, end_date => $2, dept_no => $3)");
        const QStringList columns{"bill_no", "contract_no", "dis_amt"};
        QCOMPARE(reportRows(token, call, {"2025-06-01", "2025-06-30", "D020102"}, columns),
                 (QStringList{"XS-T1|SCHT-T1|270", "XS-T1|SCHT-T1|800", "XS-T2|LSHT-T1|1500", "XS-T2|SCHT-T1|800",
                              "XS-T3|SCHT-T2|1000"}));
        QCOMPARE(reportRows(token, call, {"2025-06-11", "2025-06-11", "D020102"}, columns).size(), 2);
        // the bill kind the report shows is the module's name; the form name that opens the bill is
        // in the answer but hidden by the report's dictionary
        QCOMPARE(reportRows(token, call, {"2025-06-11", "2025-06-11", "D020102"}, {"model_no", "model_name"}).value(0),
                 value("select 'frmGoodsSale|' || model_name from tbModel where model_no = 'frmGoodsSale'").toString());
        QCOMPARE(value("select string_agg(field_name || ':' || visible, ',' order by field_name) from tbFieldName "
                       "where model_no = 'R10' and field_name in ('model_no', 'model_name')").toString(),
                 QStringLiteral("model_name:-1,model_no:0"));
        // a one-shop manager gets only his shop, whatever department he sends
        QCOMPARE(reportRows(shopToken, call, {"2025-06-01", "2025-06-30", "D020102"}, columns), QStringList());
        QCOMPARE(reportRows(shopToken, call, {"2025-06-01", "2025-06-30", ""}, columns), QStringList());
    }

    // The contract window: a new contract shows its prefix and the user's shop; the catalogue-entry
    // list of a line offers the entries of its codes and follows them when they change.
    void marketContractWindow()
    {
        tav::ScopedRecordingDialogs boxes;
        frmMarketContract w(true);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(w.KeyControl()->text(), QStringLiteral("LSHT"));
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010101"));
        QVERIFY(w.Combo(0)->isEnabled());
        tav::Grid* grid = w.listGrid();
        if (grid->rowCount() < 1)
            grid->model()->setRowCount(1);
        const auto cell = [&](const char* field) { return grid->columnIndex(QString::fromLatin1(field)); };
        const auto offered = [&] {
            QVERIFY(user::clickCell(grid, 0, QStringLiteral("remark")));
            QVERIFY(user::clickCell(grid, 0, QStringLiteral("goods_id_name")));
        };
        const QString fits = QStringLiteral("select count(*) from tbGoodsKind where ($1 = '' or goods_type_no = $1) "
                                            "and ($2 = '' or metal_no = $2)");
        offered();
        QCOMPARE(grid->dropDown(QStringLiteral("tdd_goods_id"))->count(), value(fits, {"", ""}).toInt());
        QVERIFY(user::editCell(grid, 0, QStringLiteral("goods_type_name"), QStringLiteral("01")));
        QCOMPARE(grid->model()->text(0, cell("goods_type_no")), QStringLiteral("01"));
        offered();
        const int ofType = value(fits, {"01", ""}).toInt();
        QVERIFY(ofType > 0);
        QCOMPARE(grid->dropDown(QStringLiteral("tdd_goods_id"))->count(), ofType);
        QVERIFY(user::editCell(grid, 0, QStringLiteral("metal_name"), QStringLiteral("PT950")));
        QCOMPARE(grid->model()->text(0, cell("metal_no")), QStringLiteral("PT950"));
        offered();
        QCOMPARE(grid->dropDown(QStringLiteral("tdd_goods_id"))->count(), value(fits, {"01", "PT950"}).toInt());
        QCOMPARE(grid->model()->text(0, cell("seq_no")).toInt(), 1);

        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
        QVERIFY(w.Handler().isView());
    }

    // By keys alone: Enter walks the header, goes from 备注 into the first line (never onto 删除行),
    // and walks the line's cells that take typing; what is typed lands in the line.
    void moneyBillByKeys()
    {
        tav::ScopedRecordingDialogs boxes;
        frmMoneyBill w(MoneyBillKind::Outlay());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::type(w.Text(1), QStringLiteral("房租")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        tav::Grid* grid = w.listGrid();
        for (const char* typed : {"01", "0101", "01", "0101", "850"}) {
            QVERIFY(user::typeHere(QString::fromLatin1(typed)));
            QVERIFY(user::press(Qt::Key_Return));
        }
        QVERIFY2(boxes->texts().isEmpty(), qPrintable(boxes->texts().join(u'|')));
        QCOMPARE(grid->model()->dataRowCount(), 1);
        for (const auto& [field, value] : {std::pair{"outlay_type_no", "01"}, std::pair{"outlay_no", "0101"},
                                           std::pair{"fAccount_type_no", "01"}, std::pair{"fAccount_no", "0101"}})
            QCOMPARE(user::cellText(grid, 0, QString::fromLatin1(field)), QString::fromLatin1(value));
        QCOMPARE(tav::Decimal::parse(user::cellText(grid, 0, QStringLiteral("amount"))), tav::Decimal::parse(QStringLiteral("850")));
        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // The catalogue window: the first kind shown, a new row numbered at its first committed edit and
    // saved, a cancel that shows the kind as stored, and a kind that vanished leaving nothing to save.
    void catalogueWindow()
    {
        QVERIFY(testdb::superScript(db, "delete from tbOutlay where outlay_type_no = '02' and outlay_no not in "
                                        "(select outlay_no from tbOutlayManagement_dtl);"));
        tav::ScopedRecordingDialogs boxes;
        frmFinanceCatalogue w(FinanceCatalogue::Outlay());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QApplication::setActiveWindow(&w);
        QCOMPARE(w.Tree()->topLevelItemCount(), 2);
        QCOMPARE(w.KindNo(), QStringLiteral("01"));
        tav::Grid* grid = w.ListGrid();
        const int name = grid->columnIndex(u"outlay_name");
        const int no = grid->columnIndex(u"outlay_no");
        QCOMPARE(grid->model()->text(0, no), QStringLiteral("0101"));

        QVERIFY(user::click(&w, QStringLiteral("cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
        const int row = 2;
        if (grid->rowCount() <= row)
            grid->model()->setRowCount(row + 1);
        QVERIFY(user::editCell(grid, row, QStringLiteral("outlay_name"), QStringLiteral("押金")));
        const QString drawn = grid->model()->text(row, no);
        QVERIFY2(drawn.startsWith(QStringLiteral("01")) && drawn.size() == 4, qPrintable(drawn));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY(w.Handler().isView());
        QCOMPARE(value("select outlay_name from tbOutlay where outlay_no = $1", {drawn}).toString(), QStringLiteral("押金"));

        // a cancel shows the kind as stored, not the rows typed since
        QVERIFY(user::click(&w, QStringLiteral("cmdedit")));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("outlay_name"), QStringLiteral("改了未存")));
        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
        QVERIFY(w.Handler().isView());
        QCOMPARE(grid->model()->text(0, name), QStringLiteral("房租"));

        // a kind removed meanwhile: the grid is emptied, the kind shown before stays chosen, and nothing can
        // be edited or saved until a kind is shown again
        QVERIFY(testdb::superExec(db, "delete from tbKind_dtl where type_no = 'Outlay_type' and kind_no = '02'").ok);
        QVERIFY(user::clickItem(w.Tree(), w.Tree()->indexFromItem(w.Tree()->topLevelItem(1))));
        QCOMPARE(w.KindNo(), QString());
        QVERIFY(grid->model()->text(0, name).isEmpty());
        QCOMPARE(w.Tree()->currentItem(), w.Tree()->topLevelItem(0));
        QVERIFY(!w.findChild<QAbstractButton*>(QStringLiteral("cmdedit"))->isEnabled());
        QVERIFY(w.findChild<QAbstractButton*>(QStringLiteral("cmdsave"))->isHidden()
                || !w.findChild<QAbstractButton*>(QStringLiteral("cmdsave"))->isEnabled());
    }

    // The income bill window: a new bill's header, then a line whose kind chooses the items offered,
    // and a kind change that empties the item but not the account.
    void moneyBillWindow()
    {
        tav::ScopedRecordingDialogs boxes;
        frmMoneyBill w(MoneyBillKind::Income());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010101"));
        QVERIFY(w.Combo(1)->tag().isEmpty());
        QVERIFY(w.Date(0)->value());
        QCOMPARE(w.Date(0)->value()->date(), QDate::currentDate());

        tav::Grid* grid = w.listGrid();
        if (grid->rowCount() < 1)
            grid->model()->setRowCount(1);
        const auto cell = [&](const char* field) { return grid->columnIndex(QString::fromLatin1(field)); };
        QVERIFY(user::editCell(grid, 0, QStringLiteral("income_type_name"), QStringLiteral("02")));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("fAccount_type_name"), QStringLiteral("01")));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("income_name"), QStringLiteral("0201")));
        QCOMPARE(grid->model()->text(0, cell("income_no")), QStringLiteral("0201"));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("fAccount_name"), QStringLiteral("0101")));
        QCOMPARE(grid->model()->text(0, cell("fAccount_no")), QStringLiteral("0101"));
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("income_name")));
        QCOMPARE(grid->dropDown(QStringLiteral("tdd_income"))->count(), 1);
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("fAccount_name")));
        QCOMPARE(grid->dropDown(QStringLiteral("tdd_fAccount"))->count(), 1); // the head office's own cash

        // another kind: the item goes, the account stays
        QVERIFY(user::editCell(grid, 0, QStringLiteral("income_type_name"), QStringLiteral("01")));
        QCOMPARE(grid->model()->text(0, cell("income_type_no")), QStringLiteral("01"));
        QVERIFY(grid->model()->text(0, cell("income_no")).isEmpty());
        QVERIFY(grid->model()->text(0, cell("income_name")).isEmpty());
        QCOMPARE(grid->model()->text(0, cell("fAccount_no")), QStringLiteral("0101"));
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("income_name")));
        QCOMPARE(grid->dropDown(QStringLiteral("tdd_income"))->count(), 2);

        // a line of nothing, or below nothing, is refused at once in words, at its amount
        QVERIFY(user::editCell(grid, 0, QStringLiteral("income_name"), QStringLiteral("0101")));
        const int bills = value("select count(*) from tbIncomeManagement").toInt();
        for (const QString amount : {QStringLiteral("0"), QStringLiteral("-5")}) {
            QVERIFY(user::editCell(grid, 0, QStringLiteral("amount"), amount));
            const qsizetype shown = boxes->texts().size();
            QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
            QCOMPARE(boxes->texts().size(), shown + 1);
            QCOMPARE(boxes->texts().last(), QStringLiteral("第1行的金额必须大于0！"));
            QVERIFY(w.Handler().IsNew());
            QCOMPARE(grid->currentColumn(), cell("amount"));
        }
        QCOMPARE(value("select count(*) from tbIncomeManagement").toInt(), bills);

        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
        QVERIFY(w.Handler().isView());
    }

    // 支出单 of 天河店: an account list holds only the accounts the shop books on (its own, and those of
    // every shop); another shop's cash typed into the account cell is refused there, naming the line,
    // the account and the shop by their names, the keyboard kept in the cell; the server's save, sent
    // the same account, says the same words and puts the keyboard on that cell; an account left empty
    // is told as empty.
    void outlayAccountsOfTheShop()
    {
        tav::ScopedRecordingDialogs boxes;
        frmMoneyBill w(MoneyBillKind::Outlay());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::pick(w.Combo(0), QStringLiteral("天河店")));
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D020101"));
        tav::Grid* grid = w.listGrid();
        const auto listed = [grid] {
            QStringList names;
            const tav::GridDropDown* list = grid->dropDown(QStringLiteral("tdd_fAccount"));
            for (int r = 0; list && r < list->count(); ++r)
                names << list->name(r);
            return names;
        };
        QVERIFY(user::editCell(grid, 0, QStringLiteral("outlay_type_name"), QStringLiteral("01")));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("outlay_name"), QStringLiteral("0101")));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("fAccount_type_name"), QStringLiteral("01")));
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("fAccount_name")));
        QCOMPARE(listed(), QStringList{QStringLiteral("天河店现金")});
        QVERIFY(user::editCell(grid, 0, QStringLiteral("fAccount_type_name"), QStringLiteral("04")));
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("fAccount_name")));
        QCOMPARE(listed(), QStringList{QStringLiteral("积分抵现")});
        QVERIFY(user::editCell(grid, 0, QStringLiteral("fAccount_type_name"), QStringLiteral("01")));

        boxes->clear();
        QVERIFY(user::typeCell(grid, 0, QStringLiteral("fAccount_name"), QStringLiteral("总部现金"), Qt::Key_Tab));
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("第1行账户“总部现金”不属于部门“天河店”！")});
        QCOMPARE(grid->currentColumn(), grid->columnIndex(QStringLiteral("fAccount_name")));
        QVERIFY(grid->model()->text(0, grid->columnIndex(QStringLiteral("fAccount_no"))).isEmpty());
        QVERIFY(user::press(Qt::Key_Escape));

        // left empty, the account is told as empty and the keyboard goes there
        QVERIFY(user::editCell(grid, 0, QStringLiteral("amount"), QStringLiteral("12")));
        boxes->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(boxes->texts(), QStringList{QStringLiteral("第1行账户不能为空！")});
        QCOMPARE(grid->currentColumn(), grid->columnIndex(QStringLiteral("fAccount_name")));

        // what a till sends past the window meets the same words at the save
        QString key;
        QCOMPARE(save(QStringLiteral("OutlayManagement"), {outlayLine("0101", "0101", "5")}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.line.notUnder"));
        QCOMPARE(tav::Err::current().description, QStringLiteral("第1行账户“总部现金”不属于部门“天河店”！"));
        QCOMPARE(tav::Err::current().place, QStringLiteral("grid=Grid;row=1;field=faccount_no"));

        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // The transfer window: each side's account list follows its own type, and a type change empties
    // only its own side.
    void transferWindow()
    {
        tav::ScopedRecordingDialogs boxes;
        frmTransferAccount w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1200, 600);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        tav::Grid* grid = w.listGrid();
        if (grid->rowCount() < 1)
            grid->model()->setRowCount(1);
        const auto cell = [&](const QString& field) { return grid->columnIndex(field); };
        QVERIFY(user::editCell(grid, 0, QStringLiteral("out_fAccount_type_name"), QStringLiteral("01")));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("out_fAccount_name"), QStringLiteral("0101")));
        QCOMPARE(grid->model()->text(0, cell("out_fAccount_no")), QStringLiteral("0101"));
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("out_fAccount_name")));
        QCOMPARE(grid->dropDown(QStringLiteral("tdd_out_fAccount"))->count(), 1);
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("in_fAccount_name")));
        QCOMPARE(grid->dropDown(QStringLiteral("tdd_in_fAccount"))->count(), 0);

        QVERIFY(user::editCell(grid, 0, QStringLiteral("in_fAccount_type_name"), QStringLiteral("03")));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("in_fAccount_name"), QStringLiteral("0301")));
        QCOMPARE(grid->model()->text(0, cell("in_fAccount_no")), QStringLiteral("0301"));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("in_fAccount_type_name"), QStringLiteral("01")));
        QVERIFY(grid->model()->text(0, cell("in_fAccount_no")).isEmpty());
        QCOMPARE(grid->model()->text(0, cell("out_fAccount_no")), QStringLiteral("0101"));

        boxes->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
    }

    // Every finance bill prints from its window: the bill shown, its print button, the chooser's
    // print, and the PDF holds each line's amount and the bill's total (the contracts' rates, which
    // have no total). The bills are the latest of each kind the tests above left.
    void financeBillsPrint()
    {
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("bill.pdf"));
        ReportHelper::SetReportFolder(testdb::sourcePath(QStringLiteral("resources/rp")) + u'/');
        frmPrint::SetPrinterSetup([pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });
        RegisterPrintingWindows();
        const auto money = [](double v, int places) {
            QString t = QString::number(v, 'f', places);
            for (int at = t.indexOf(u'.') - 3; at > (t.startsWith(u'-') ? 1 : 0); at -= 3)
                t.insert(at, u',');
            return t;
        };
        struct Kind
        {
            const char* model;
            std::function<BillWindow*()> make;
            const char* lineTable;                  // the first grid's lines on the server
            QStringList amountQueries;              // the working tables' amounts, as printed
            bool totalled;
        };
        const QList<Kind> kinds = {
            {"IncomeManagement", [] { return new frmMoneyBill(MoneyBillKind::Income()); }, "tbIncomeManagement_dtl",
             {"select amount from frmIncomeManagement_Grid_view"}, true},
            {"OutlayManagement", [] { return new frmMoneyBill(MoneyBillKind::Outlay()); }, "tbOutlayManagement_dtl",
             {"select amount from frmOutlayManagement_Grid_view"}, true},
            {"TransferAccount", [] { return new frmTransferAccount; }, "tbTransferAccount_dtl",
             {"select amount from frmTransferAccount_Grid_view"}, true},
            {"AccountMgr", [] { return new frmAccountMgr; }, "tbAccountMgr_dtl",
             {"select amt from frmAccountMgr_Grid_view"}, true},
            {"AccountSettlement", [] { return new frmAccountSettlement; }, "tbAccountSettlement_dtl",
             {"select amount from frmAccountSettlement_Grid_view"}, true},
            {"Settlement", [] { return new frmSettlement; }, "tbSettlement_dtl_Material",
             {"select settle_amt from frmSettlement_Material_view", "select settle_amt from frmSettlement_Amt_view"}, true},
            {"MarketContract", [] { return new frmMarketContract(false); }, "tbMarketContract_dtl",
             {"select amt_dis from frmMarketContract_Grid_view"}, false},
            {"TempMarketContract", [] { return new frmMarketContract(true); }, "tbTempMarketContract_dtl",
             {"select amt_dis from frmTempMarketContract_Grid_view"}, false},
        };
        tav::ScopedRecordingDialogs boxes;
        for (const Kind& k : kinds) {
            const QString model = QString::fromLatin1(k.model);
            const QString bill =
                value(QStringLiteral("select h.bill_no from tb%1 h where exists (select 1 from %2 l where l.bill_no = h.bill_no) "
                                     "order by h.bill_no desc limit 1")
                          .arg(model, QString::fromLatin1(k.lineTable)))
                    .toString();
            QVERIFY2(!bill.isEmpty(), k.model);
            std::unique_ptr<BillWindow> w(k.make());
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(1200, 600);
            w->show();
            w->ShowBill(bill);
            QStringList amounts;
            double total = 0;
            for (const QString& sql : k.amountQueries) {
                const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(sql, true);
                QVERIFY2(rs, qPrintable(sql));
                for (int r = 0; r < rs->count(); ++r) {
                    const double v = rs->value(r, 0).toDouble();
                    total += v;
                    amounts << (k.totalled ? money(v, 2) : QString::number(v, 'g', 6));
                }
            }
            QVERIFY2(!amounts.isEmpty(), k.model);
            QFile::remove(pdf);
            boxes->clear();
            QVERIFY(user::click(w.get(), "cmdprint"));
            QVERIFY(user::click(frmPrintBill::Instance(), "PusPrint"));
            QVERIFY2(boxes->texts().isEmpty(), qPrintable(boxes->texts().join(u'|')));
            const QString text = printhands::pdfText(pdf);
            QVERIFY2(text.contains(bill), qPrintable(model + QStringLiteral(": ") + text));
            for (const QString& a : amounts)
                QVERIFY2(text.contains(a), qPrintable(model + QStringLiteral(" line ") + a + u'\n' + text));
            if (k.totalled)
                QVERIFY2(text.contains(money(total, 2)), qPrintable(model + QStringLiteral(" total ") + money(total, 2) + u'\n' + text));
            if (model == u"Settlement") {
                // its headings in Chinese and whole; its lines numbered on, the money lines after the materials
                QVERIFY2(!text.contains(QStringLiteral("item_name")) && text.contains(QString::fromUtf8("结算项目"))
                             && text.contains(QString::fromUtf8("结算截止日")),
                         qPrintable(text));
                QStringList numbers, expected;
                for (const QString& line : text.split(u'\n')) {
                    const QString first = line.trimmed().section(u' ', 0, 0);
                    bool isNumber = false;
                    first.toInt(&isNumber);
                    if (isNumber && std::any_of(amounts.cbegin(), amounts.cend(), [&](const QString& a) { return line.contains(a); }))
                        numbers << first;
                }
                for (int i = 1; i <= amounts.size(); ++i)
                    expected << QString::number(i);
                QCOMPARE(numbers, expected);
            }
            w->close();
        }
        frmPrint::SetPrinterSetup({});
    }
};

QTEST_MAIN(TestFinance)
#include "tst_finance.moc"
