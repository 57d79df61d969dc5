// The generic bill framework, edit locks, bill search, unchecked-bill list and field dictionary,
// called through the client's data layer as the client role, on the test-only model "TestBill"
// (tests/db/test_model.sql).

#include "DataAccessor.h"
#include "Decimal.h"
#include "ServerDataConnection.h"
#include "TestDb.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTest>
#include <thread>

namespace {

using Attrs = QList<QPair<QString, QString>>;

QString esc(QString v)
{
    return v.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

QString attrLines(const Attrs& attrs)
{
    QString s;
    for (const auto& [name, value] : attrs)
        s += name + QStringLiteral("=\"") + esc(value) + QStringLiteral("\"\r\n");
    return s;
}

// The header document as the bill save writes it.
QString header(const Attrs& attrs)
{
    return QStringLiteral("<ROOT><DETAIL\r\n") + attrLines(attrs) + QStringLiteral("></DETAIL></ROOT>");
}

// The detail document as the grid writer makes it, every row of the row array included.
QString detail(const QList<Attrs>& rows)
{
    QString s = QStringLiteral("<ROOT>\r\n");
    for (const Attrs& r : rows)
        s += QStringLiteral("<DETAIL\r\n") + attrLines(r) + QStringLiteral("></DETAIL>");
    return s + QStringLiteral("</ROOT>");
}

Attrs line(const QString& seq, const QString& ser, const QString& qty = QStringLiteral("1"),
           const QString& cost = QStringLiteral("2"))
{
    return {{"seq_no", seq}, {"ser_no", ser}, {"qty", qty}, {"cost", cost}, {"remark", ""}};
}

QString billHeader(const QString& dept = QStringLiteral("D010101"), const QString& remark = QStringLiteral("x"))
{
    return header({{"bill_date", "2024/03/05"}, {"dept_no", dept}, {"amount", " 12.5"}, {"cost", " 7"},
                   {"remark", remark}});
}

// One condition row of the search window.
Attrs cond(const QString& field, const QString& op, const QString& value, const QString& relation = {})
{
    return {{"field", field}, {"operator", op}, {"value", value}, {"relation", relation}};
}

QString conditions(const QList<Attrs>& rows)
{
    QString s = QStringLiteral("<ROOT>\r\n");
    for (const Attrs& r : rows) {
        s += QStringLiteral("<DETAIL ");
        for (const auto& [name, value] : r)
            s += name + QStringLiteral("=\"") + esc(value) + QStringLiteral("\" ");
        s += QStringLiteral("></DETAIL>\r\n");
    }
    return s + QStringLiteral("</ROOT>");
}

QString dec(const QVariant& v)
{
    const auto d = tav::toDecimal(v);
    return d ? d->toString() : QStringLiteral("NULL");
}

} // namespace

class TestDbBillFramework : public QObject
{
    Q_OBJECT
    QString db;
    QString modelDb;  // the seed with the test model, built once and copied by every fresh database
    QString linesDb;  // the seed as it is, for the table of bill models
    QString recordsDb;  // the seed with the automatic check, for the table of numbered records
    QString tokAdmin, tokTb1, tokTb2;

    // A fresh copy of the seed with the test model, logged in as ADMIN (TB1 and TB2 have sessions too).
    void freshDatabase()
    {
        if (modelDb.isEmpty()) {
            const QString model = testdb::createDatabase();
            QString err;
            QVERIFY2(testdb::superFile(model, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
            modelDb = model;
        }
        db = testdb::copyDatabase(modelDb);
        QCOMPARE(testdb::connectShared(db), 1);
        tokTb1 = testdb::login(QStringLiteral("TB1"), QStringLiteral("test1"));
        tokTb2 = testdb::login(QStringLiteral("TB2"), QStringLiteral("test1"));
        tokAdmin = testdb::login(QStringLiteral("ADMIN"));
        QVERIFY(!tokAdmin.isEmpty() && !tokTb1.isEmpty() && !tokTb2.isEmpty());
    }
    void as(const QString& token) { ServerDataConnection::SetSessionToken(token); }

    tav::StatementResult super(const QString& sql, const QVariantList& values = {})
    {
        auto r = testdb::superExec(db, sql, values);
        if (!r.ok)
            qWarning("%s", qPrintable(r.error.description));
        return r;
    }
    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    DataSetPtr show(const QString& mode, const QString& key)
    {
        return SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_TestBill_show"), {"OPERATEMODE", mode, "KEYVALUE", key, "OPERATOR", QString()});
    }
    QString shownKey(const QString& mode, const QString& key)
    {
        auto ds = show(mode, key);
        if (!ds)
            return QStringLiteral("ERR ") + tav::Err::current().hint;
        auto main = ds->GetResult(QStringLiteral("main"));
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }
    DataSetPtr save(const QString& mode, const QString& key, const QVariant& main = QVariant(),
                    const QVariant& grid = QVariant())
    {
        QVariantList p{"OperateMode", mode, "KeyValue", key, "Operator", QString()};
        if (mode != QLatin1String("DELE"))
            p << "main" << main << "Grid" << grid;
        return SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_TestBill_oprt"), p);
    }
    QString newBill(const QString& dept = QStringLiteral("D010101"), const QString& ser = QStringLiteral("S1"),
                    const QString& remark = QStringLiteral("x"))
    {
        auto ds = save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(dept, remark),
                       detail({line(QStringLiteral("1"), ser)}));
        if (!ds)
            return QStringLiteral("ERR ") + tav::Err::current().description;
        return ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
    }
    // The message key of the call's refusal, "" when it went through.
    QString check(const QString& key, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_TestBill_CHECK"), {"operator", QString(), "keyValue", key, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }
    QString refusal(const DataSetPtr& ds) { return ds ? QString() : tav::Err::current().hint; }
    // Holder named by sp_distributed_limit, "" when the caller got the lock.
    QString limit(const QString& key)
    {
        auto rs = SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_distributed_limit"),
            {"model_name", "TestBill", "bill_no", key, "operate_mode", 0, "operator", QString()});
        if (!rs)
            return QStringLiteral("ERR ") + tav::Err::current().description;
        return rs->count() ? rs->value(0, QStringLiteral("empl_name")).toString() : QString();
    }
    void unlock(const QString& key)
    {
        SharedDataAccessor()->ExecuteProcedureNoResult(QStringLiteral("sp_distributed_delete"),
                                                       {"model_name", "TestBill", "bill_no", key, "operator", QString()});
    }
    int count(const QString& sql, const QVariantList& values = {}) { return superValue(sql, values).toInt(); }

    tav::RecordSetPtr search(const QString& consql)
    {
        return SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_search_bill_query"),
            {"modelNo", "frmTestBill", "emplno", QString(), "viewName", "tbTestBill_search", "consql", consql});
    }

private slots:
    void initTestCase()
    {
        freshDatabase();
        // bills for navigation: three of the head office, one of the test shop
        QCOMPARE(newBill(QStringLiteral("D010101"), QStringLiteral("S1")), QStringLiteral("TB00000001"));
        QCOMPARE(newBill(QStringLiteral("D010101"), QStringLiteral("S2")), QStringLiteral("TB00000002"));
        QCOMPARE(newBill(QStringLiteral("D010101"), QStringLiteral("S3")), QStringLiteral("TB00000003"));
        as(tokTb2);
        QCOMPARE(newBill(QStringLiteral("D010102"), QStringLiteral("S1")), QStringLiteral("TB00000004"));
        as(tokAdmin);
    }

    void navigation_data()
    {
        QTest::addColumn<bool>("shop");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << false << "FIRST" << "" << "TB00000001";
        QTest::newRow("last") << false << "LAST" << "" << "TB00000004";
        QTest::newRow("ini is the latest") << false << "INI" << "" << "TB00000004";
        QTest::newRow("previous") << false << "PRE" << "TB00000002" << "TB00000001";
        QTest::newRow("next") << false << "NEXT" << "TB00000002" << "TB00000003";
        QTest::newRow("previous of the first") << false << "PRE" << "TB00000001" << "";
        QTest::newRow("next of the last") << false << "NEXT" << "TB00000004" << "";
        QTest::newRow("by number without case") << false << "BYNO" << "tb00000002 " << "TB00000002";
        QTest::newRow("unknown number") << false << "BYNO" << "TB99" << "";
        QTest::newRow("by serial: latest holding it") << false << "BYSER" << "s1" << "TB00000004";
        QTest::newRow("unknown serial") << false << "BYSER" << "NOPE" << "";
        QTest::newRow("action words without case") << false << "last" << "" << "TB00000004";
        QTest::newRow("unknown action") << false << "JUMP" << "" << "ERR main.operateMode.invalid";
        // the shop clerk sees only his department's bills
        QTest::newRow("shop: first") << true << "FIRST" << "" << "TB00000004";
        QTest::newRow("shop: next skips other departments") << true << "NEXT" << "TB00000001" << "TB00000004";
        QTest::newRow("shop: previous") << true << "PRE" << "TB00000004" << "";
        QTest::newRow("shop: other department by number") << true << "BYNO" << "TB00000002" << "";
        QTest::newRow("shop: by serial only in scope") << true << "BYSER" << "S2" << "";
    }
    void navigation()
    {
        QFETCH(bool, shop);
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        as(shop ? tokTb2 : tokAdmin);
        QCOMPARE(shownKey(mode, key), expected);
        as(tokAdmin);
    }

    void answerShape()
    {
        auto ds = show(QStringLiteral("BYNO"), QStringLiteral("TB00000001"));
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        QCOMPARE(ds->Count(), 2);
        auto main = ds->GetResult(QStringLiteral("main"));
        QCOMPARE(main->count(), 1);
        QCOMPARE(main->value(0, QStringLiteral("create_man_name")).toString(), QStringLiteral("系统管理员"));
        QCOMPARE(dec(main->value(0, QStringLiteral("amount"))), QStringLiteral("12.5000"));
        QCOMPARE(ds->GetResult(QStringLiteral("Grid"))->count(), 1);

        // another operator than the session's is refused
        auto other = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_TestBill_show"), {"OPERATEMODE", "INI", "KEYVALUE", "", "OPERATOR", "TB1"});
        QVERIFY(!other);
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.session.operator"));
    }

    void costsHiddenWithoutTheRight()
    {
        as(tokTb2);
        auto ds = show(QStringLiteral("BYNO"), QStringLiteral("TB00000004"));
        QVERIFY(ds);
        QVERIFY(ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("cost")).isNull());
        QVERIFY(ds->GetResult(QStringLiteral("Grid"))->value(0, QStringLiteral("cost")).isNull());
        // the clerk's cost attributes were not taken either: the stored values are the defaults
        QCOMPARE(dec(superValue(QStringLiteral("select cost from tbTestBill where bill_no = 'TB00000004'"))),
                 QStringLiteral("0.0000"));
        QCOMPARE(dec(superValue(QStringLiteral("select cost from tbTestBill_dtl where bill_no = 'TB00000004'"))),
                 QStringLiteral("0.0000"));
        as(tokAdmin);
        ds = show(QStringLiteral("BYNO"), QStringLiteral("TB00000001"));
        QCOMPARE(dec(ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("cost"))), QStringLiteral("7.0000"));
        QCOMPARE(dec(ds->GetResult(QStringLiteral("Grid"))->value(0, QStringLiteral("cost"))), QStringLiteral("2.0000"));
    }

    // The answer statements written when the database is built give the same answer, costs hidden
    // included; when the cost fields change afterwards, the answer follows them (the written
    // statement steps aside for the dynamic one).
    void writtenAnswersFollowTheCostFields_data()
    {
        QTest::addColumn<bool>("newCostField");
        QTest::newRow("as built") << false;
        QTest::newRow("amount made a cost field since") << true;
    }
    void writtenAnswersFollowTheCostFields()
    {
        QFETCH(bool, newCostField);
        QVERIFY(super(QStringLiteral("select fn_bill_answer_build()")).ok);
        QVERIFY(superValue(QStringLiteral("select fn_answer_testbill_main('TB00000004', false, "
                                          "fn_bill_select_list('tbtestbill_view', false)) is not null"))
                    .toBool());
        if (newCostField)
            QVERIFY(super(QStringLiteral("insert into tbCostField (data_field) values ('amount')")).ok);
        for (const bool clerk : {true, false}) {
            as(clerk ? tokTb2 : tokAdmin);
            auto ds = show(QStringLiteral("BYNO"), QStringLiteral("TB00000004"));
            QVERIFY2(ds, qPrintable(tav::Err::current().description));
            auto main = ds->GetResult(QStringLiteral("main"));
            QCOMPARE(main->count(), 1);
            QCOMPARE(main->value(0, QStringLiteral("cost")).isNull(), clerk);
            QCOMPARE(ds->GetResult(QStringLiteral("Grid"))->value(0, QStringLiteral("cost")).isNull(), clerk);
            QCOMPARE(main->value(0, QStringLiteral("amount")).isNull(), clerk && newCostField);
            QCOMPARE(ds->GetResult(QStringLiteral("Grid"))->value(0, QStringLiteral("ser_no")).toString(),
                     QStringLiteral("S1"));
        }
        as(tokAdmin);
        super(QStringLiteral("delete from tbCostField where data_field = 'amount'"));
        super(QStringLiteral("drop function fn_answer_testbill_main(citext, boolean, text), "
                             "fn_answer_testbill_grid(citext, boolean, text)"));
    }

    // A clerk without the cost right rewrites the lines: the lines that stay keep their stored
    // costs (matched by serial), new ones take the default; what the clerk sends as cost is ignored.
    void clerkSaveKeepsStoredLineCosts()
    {
        as(tokAdmin);
        QVERIFY(save(QStringLiteral("UPDATE"), QStringLiteral("TB00000004"), header({}),
                     detail({line("1", "S1", "1", "5"), line("2", "S2", "1", "6")})));
        unlock(QStringLiteral("TB00000004"));
        as(tokTb2);
        auto ds = save(QStringLiteral("UPDATE"), QStringLiteral("TB00000004"), header({}),
                       detail({line("1", "s2", "3", "9"), line("2", "S3", "1", "9")}));
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        unlock(QStringLiteral("TB00000004"));
        const QString cost = QStringLiteral("select cost from tbTestBill_dtl where bill_no = 'TB00000004' and ser_no = $1");
        QCOMPARE(dec(superValue(cost, {QStringLiteral("S2")})), QStringLiteral("6.0000"));
        QCOMPARE(dec(superValue(cost, {QStringLiteral("S3")})), QStringLiteral("0.0000"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_dtl where bill_no = 'TB00000004'")), 2);
        QCOMPARE(dec(superValue(QStringLiteral("select qty from tbTestBill_dtl where bill_no = 'TB00000004' and ser_no = 'S2'"))),
                 QStringLiteral("3.0000"));
        as(tokAdmin);
    }

    void newBillNumbersFromThePrefix()
    {
        freshDatabase();
        QCOMPARE(newBill(), QStringLiteral("TB00000001"));
        QCOMPARE(newBill(), QStringLiteral("TB00000002"));
        // an empty key takes the model's prefix, and so does another one: no caller starts a series
        auto ds = save(QStringLiteral("NEW"), QString(), billHeader(), detail({line("1", "A")}));
        QVERIFY(ds);
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString(),
                 QStringLiteral("TB00000003"));
        ds = save(QStringLiteral("NEW"), QStringLiteral("TBX"), billHeader(), detail({line("1", "A")}));
        QVERIFY(ds);
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString(),
                 QStringLiteral("TB00000004"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbNumber where pre_char = 'TBX'")), 0);
        // a refused save stores nothing and spends no number: the number is drawn once the save's
        // checks have passed, so the next bill takes the next one
        QVERIFY(!save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(QStringLiteral("NOSUCH"))));
        QVERIFY(!save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(), detail({line("1", "A")}) + QStringLiteral("<")));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill")), 4);
        QCOMPARE(newBill(), QStringLiteral("TB00000005"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill where bill_no like '~%'")), 0);

        // the form of the server's provisional keys cannot be typed: not as a line's serial, not as the
        // bill's own number in its field or as the key sent; refused naming them, and no number spent
        const auto refusal = [&](const QString& key, const QString& hdr, const QString& ser) {
            tav::Err::clear();
            const bool stored = bool(save(QStringLiteral("NEW"), key, hdr, detail({line("1", "A"), line("2", ser)})));
            const QString got = stored ? QStringLiteral("stored") : tav::Err::current().hint + u'|' + tav::Err::current().description;
            tav::Err::clear();
            return got;
        };
        const QString serCaption = superValue(QStringLiteral("select fn_bill_caption('frmTestBill', 'ser_no')")).toString();
        const QString noCaption = superValue(QStringLiteral("select fn_bill_caption('frmTestBill', 'bill_no')")).toString();
        QCOMPARE(refusal(QStringLiteral("TB"), billHeader(), QStringLiteral("~ABC")),
                 QStringLiteral("main.key.provisionalLine|第2行的%1“~ABC”不能以“~”开头，请重新输入！").arg(serCaption));
        QCOMPARE(refusal(QStringLiteral("~ABC"), billHeader(), QStringLiteral("B")),
                 QStringLiteral("main.key.provisional|%1“~ABC”不能以“~”开头，请重新输入！").arg(noCaption));
        QCOMPARE(refusal(QStringLiteral("TB"), header({{"bill_no", "~ABC"}, {"dept_no", "D010101"}}), QStringLiteral("B")),
                 QStringLiteral("main.key.provisional|%1“~ABC”不能以“~”开头，请重新输入！").arg(noCaption));

        // a till that sends its own SQL sets the settings the server once kept its provisional keys in:
        // its bill is stored and numbered as any, and the key it made up shows no other bill
        auto till = testdb::clientConnection(db, tokAdmin);
        QVERIFY(till);
        QVERIFY(till->exec(QStringLiteral("select set_config('tavaro.bill_provisional', 'x', false), "
                                          "set_config('tavaro.bill_numbered', '{\"~Q\": \"TB00000001\"}', false)")).ok);
        const auto own = till->exec(QStringLiteral("select count(*) from sp_testbill_oprt(operatemode => 'NEW', keyvalue => 'TB', "
                                                   "operator => '', main => $1, grid => $2)"),
                                    {billHeader(), detail({line("1", "C")})});
        QVERIFY2(own.ok, qPrintable(own.error.description));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_dtl where bill_no = 'TB00000006' and ser_no = 'C'")), 1);
        QVERIFY(till->exec(QStringLiteral("begin")).ok);
        const auto shown = till->exec(QStringLiteral("select * from sp_testbill_show(operatemode => 'BYNO', keyvalue => '~Q', operator => '')"));
        QVERIFY2(shown.ok, qPrintable(shown.error.description));
        const auto main = till->exec(QStringLiteral("fetch all from \"%1\"").arg(shown.rows->value(1, 0).toString()));
        QVERIFY(main.ok);
        QCOMPARE(main.rows->count(), 0);
        QVERIFY(till->exec(QStringLiteral("rollback")).ok);
        QCOMPARE(newBill(), QStringLiteral("TB00000007"));
    }

    // A row that holds a value but no key is a line whose key was emptied, not a blank row: the save
    // is refused naming the line (its number, else its place) and the key, whichever way the document
    // is read, and stores nothing and spends no number; blank rows beside lines are still passed over.
    void keylessLineRefused_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("said"); // "" = saved with the one keyed line
        QTest::newRow("a priced line emptied of its code")
            << detail({line("1", "A"), line("2", "", "1", "5")}) << "明细第2行没有条码，不能保存！";
        QTest::newRow("its code blanks only")
            << detail({line("1", "A"), line("2", "  ", "1", "5")}) << "明细第2行没有条码，不能保存！";
        QTest::newRow("only a remark, unnumbered: named by its place")
            << detail({line("1", "A"), line("0", "", "0", "0"), {{"seq_no", "0"}, {"ser_no", ""}, {"remark", "金吊坠"}}})
            << "明细第3行没有条码，不能保存！";
        QTest::newRow("read the generic way (a capital attribute)")
            << detail({line("1", "A"), {{"seq_no", "2"}, {"SER_NO", ""}, {"QTY", "1"}, {"cost", "0"}}})
            << "明细第2行没有条码，不能保存！";
        QTest::newRow("blank rows beside a line")
            << detail({line("1", "A"), line("0", "", "0", "0"), {{"seq_no", "0"}, {"ser_no", ""}, {"qty", "0.00"}, {"remark", " "}}})
            << "";
    }
    void keylessLineRefused()
    {
        QFETCH(QString, grid);
        QFETCH(QString, said);
        freshDatabase();
        auto ds = save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(), grid);
        if (said.isEmpty()) {
            QVERIFY2(ds, qPrintable(tav::Err::current().description));
            QCOMPARE(ds->GetResult(QStringLiteral("Grid"))->count(), 1);
            return;
        }
        QVERIFY(!ds);
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.document.lineNoKey"));
        QCOMPARE(tav::Err::current().description, said);
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill")), 0);
        // the next bill takes the first number
        ds = save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(), detail({line("1", "A")}));
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString(),
                 QStringLiteral("TB00000001"));
    }

    void saveTakesOnlyWhatTheClientOwns()
    {
        freshDatabase();
        const QString hdr = header({{"bill_no", "TB99999999"}, {"bill_date", "2024/03/05"}, {"dept_no", "D010101"},
                                    {"amount", " 1234.5"}, {"remark", "A&B \"q\" <x>"}, {"check_status", "1"},
                                    {"create_man", "HACK"}, {"create_date", "2000/01/01"}, {"check_man", "HACK"},
                                    {"check_date", "2000/01/01"}, {"edit_man", "HACK"}, {"create_man_name", "x"}});
        // duplicate and screen-order sequence numbers, and the blank rows the grid always sends
        const QString grid = detail({line("5", "A1", "2"), line("5", "B2", "1"), line("0", "", "0", "0"),
                                     {{"seq_no", "0"}, {"ser_no", ""}, {"qty", "0"}, {"cost", "0"}, {"remark", ""}}});
        auto ds = save(QStringLiteral("NEW"), QStringLiteral("TB"), hdr, grid);
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        auto main = ds->GetResult(QStringLiteral("main"));
        QCOMPARE(main->value(0, QStringLiteral("bill_no")).toString(), QStringLiteral("TB00000001"));
        QCOMPARE(main->value(0, QStringLiteral("check_status")).toInt(), 0);
        QCOMPARE(main->value(0, QStringLiteral("create_man")).toString(), QStringLiteral("ADMIN"));
        QCOMPARE(main->value(0, QStringLiteral("check_man")).toString(), QString());
        QCOMPARE(main->value(0, QStringLiteral("edit_man")).toString(), QString());
        QVERIFY(main->value(0, QStringLiteral("check_date")).isNull());
        QVERIFY(!main->value(0, QStringLiteral("create_date")).isNull());
        QCOMPARE(main->value(0, QStringLiteral("remark")).toString(), QStringLiteral("A&B \"q\" <x>"));
        QCOMPARE(main->value(0, QStringLiteral("bill_date")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 QStringLiteral("2024-03-05 00:00:00"));
        auto lines = ds->GetResult(QStringLiteral("Grid"));
        QCOMPARE(lines->count(), 2);
        QCOMPARE(lines->value(0, QStringLiteral("seq_no")).toInt(), 1);
        QCOMPARE(lines->value(1, QStringLiteral("seq_no")).toInt(), 2);
        QCOMPARE(lines->value(1, QStringLiteral("ser_no")).toString(), QStringLiteral("B2"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_post")), 0); // saving posts nothing

        // an update keeps what the document does not carry; a grid that was not sent keeps its lines
        ds = save(QStringLiteral("UPDATE"), QStringLiteral("TB00000001"),
                  header({{"remark", "changed"}, {"check_status", "1"}}), QVariant());
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        main = ds->GetResult(QStringLiteral("main"));
        QCOMPARE(main->value(0, QStringLiteral("remark")).toString(), QStringLiteral("changed"));
        QCOMPARE(dec(main->value(0, QStringLiteral("amount"))), QStringLiteral("1234.5000"));
        QCOMPARE(main->value(0, QStringLiteral("check_status")).toInt(), 0);
        QCOMPARE(main->value(0, QStringLiteral("edit_man")).toString(), QStringLiteral("ADMIN"));
        QCOMPARE(main->value(0, QStringLiteral("create_man")).toString(), QStringLiteral("ADMIN"));
        QCOMPARE(ds->GetResult(QStringLiteral("Grid"))->count(), 2);
        // a grid sent empty removes the lines
        ds = save(QStringLiteral("UPDATE"), QStringLiteral("TB00000001"), header({}), detail({}));
        QVERIFY(ds);
        QCOMPARE(ds->GetResult(QStringLiteral("Grid"))->count(), 0);
        unlock(QStringLiteral("TB00000001"));
    }

    void malformedDocumentStoresNothing_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("grid");
        const QString goodGrid = detail({line("1", "A")});
        const QString goodHeader = billHeader(QStringLiteral("D010101"), QStringLiteral("changed"));
        QTest::newRow("header not closed") << "<ROOT><DETAIL\r\ndept_no=\"D010101\"\r\n></ROOT>" << goodGrid;
        QTest::newRow("grid with a raw quote") << goodHeader << "<ROOT>\r\n<DETAIL\r\nser_no=\"A\"B\"\r\n></DETAIL></ROOT>";
        QTest::newRow("grid with a document type")
            << goodHeader << "<!DOCTYPE x [<!ENTITY e \"A\">]><ROOT><DETAIL ser_no=\"&e;\"></DETAIL></ROOT>";
        QTest::newRow("not a document") << "dept_no=D010101" << goodGrid;
    }
    void malformedDocumentStoresNothing()
    {
        QFETCH(QString, main);
        QFETCH(QString, grid);
        freshDatabase();
        QCOMPARE(newBill(), QStringLiteral("TB00000001"));
        QCOMPARE(refusal(save(QStringLiteral("NEW"), QStringLiteral("TB"), main, grid)),
                 QStringLiteral("main.document.invalid"));
        // and an update of a stored bill leaves header and lines as they were
        QCOMPARE(refusal(save(QStringLiteral("UPDATE"), QStringLiteral("TB00000001"), main, grid)),
                 QStringLiteral("main.document.invalid"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_dtl where ser_no = 'S1'")), 1);
        QCOMPARE(superValue(QStringLiteral("select remark from tbTestBill")).toString(), QStringLiteral("x"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed")), 0);
        const QString next = newBill();
        QVERIFY2(next > QStringLiteral("TB00000001") && next.size() == 10, qPrintable(next));
    }

    void checkedBillRefusesChanges()
    {
        freshDatabase();
        const QString no = newBill();
        QCOMPARE(check(no, 1), QString());
        QCOMPARE(superValue(QStringLiteral("select check_man from tbTestBill")).toString(), QStringLiteral("ADMIN"));

        QCOMPARE(refusal(save(QStringLiteral("UPDATE"), no, billHeader(), detail({line("1", "Z")}))),
                 QStringLiteral("main.bill.checked"));
        QCOMPARE(refusal(save(QStringLiteral("DELE"), no)), QStringLiteral("main.bill.checked"));
        QCOMPARE(check(no, 1), QStringLiteral("main.bill.checked"));
        QCOMPARE(superValue(QStringLiteral("select ser_no from tbTestBill_dtl")).toString(), QStringLiteral("S1"));

        QCOMPARE(check(no, 0), QString());
        QCOMPARE(check(no, 0), QStringLiteral("main.bill.unchecked"));
        QCOMPARE(superValue(QStringLiteral("select check_man || '|' || coalesce(check_date::text, 'null') from tbTestBill"))
                     .toString(),
                 QStringLiteral("|null"));
        QCOMPARE(superValue(QStringLiteral("select string_agg(sign::text, ',' order by id) from tbTestBill_post")).toString(),
                 QStringLiteral("1,-1"));

        // a failed posting leaves the bill unchecked; unchecked it can be deleted, lines and all
        super(QStringLiteral("update tbTestBill set remark = 'FAIL'"));
        QCOMPARE(check(no, 1), QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(count(QStringLiteral("select check_status from tbTestBill")), 0);
        auto ds = save(QStringLiteral("DELE"), no);
        QVERIFY2(ds, qPrintable(tav::Err::current().description)); // an answer: the window goes on to its first view
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->count(), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_dtl")), 0);
        QCOMPARE(refusal(save(QStringLiteral("DELE"), no)), QStringLiteral("main.moveBillByNo.error"));
    }

    void otherDepartmentRefused()
    {
        freshDatabase();
        const QString office = newBill();
        as(tokTb2);
        QCOMPARE(refusal(save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(QStringLiteral("D010101")),
                              detail({line("1", "A")}))),
                 QStringLiteral("main.dept.noRight"));
        QCOMPARE(refusal(save(QStringLiteral("UPDATE"), office, billHeader(QStringLiteral("D010102")))),
                 QStringLiteral("main.dept.noRight"));
        QCOMPARE(check(office, 1), QStringLiteral("main.dept.noRight"));
        const QString shop = newBill(QStringLiteral("D010102"));
        // moving the own bill to a department out of scope is refused too
        QCOMPARE(refusal(save(QStringLiteral("UPDATE"), shop, billHeader(QStringLiteral("D010101")))),
                 QStringLiteral("main.dept.noRight"));
        as(tokAdmin);
    }

    void locks()
    {
        freshDatabase();
        const QString no = newBill();
        QCOMPARE(limit(no), QString());          // ADMIN takes it
        QCOMPARE(limit(no), QString());          // and renews his own
        as(tokTb1);
        QCOMPARE(limit(no), QStringLiteral("系统管理员"));
        QCOMPARE(refusal(save(QStringLiteral("UPDATE"), no, billHeader())), QStringLiteral("main.lock.held"));
        QCOMPARE(tav::Err::current().description, QStringLiteral("此单正被系统管理员编辑修改，您不能进行操作!"));
        QCOMPARE(refusal(save(QStringLiteral("DELE"), no)), QStringLiteral("main.lock.held"));
        QCOMPARE(check(no, 1), QStringLiteral("main.lock.held"));
        unlock(no);                              // not his: stays
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed where operator = 'ADMIN'")), 1);
        as(tokAdmin);
        unlock(no);
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed")), 0);
        // a save takes the lock itself, whatever the client did before
        QVERIFY(save(QStringLiteral("UPDATE"), no, billHeader()));
        as(tokTb1);
        QCOMPARE(limit(no), QStringLiteral("系统管理员"));
        as(tokAdmin);
    }

    void deadLocksAreTakenOver_data()
    {
        QTest::addColumn<QString>("kill");
        QTest::newRow("older than lockMinutes")
            << "update tbSession set seen_at = seen_at - interval '61 minutes' where empl_no = 'ADMIN';"
               "update tbDistributed set lock_time = lock_time - interval '61 minutes'";
        // silent longer than lockMinutes, where the server lets a program be silent longer than that
        QTest::newRow("shorter lockMinutes")
            << "update tbParam set key_value = '5' where key_id = 'lockMinutes';"
               "update tbParam set key_value = '600' where key_id = 'lockAliveSeconds';"
               "update tbSession set seen_at = seen_at - interval '6 minutes' where empl_no = 'ADMIN';"
               "update tbDistributed set lock_time = lock_time - interval '6 minutes'";
        QTest::newRow("holder's session expired")
            << "update tbSession set expires_at = localtimestamp - interval '1 second' where empl_no = 'ADMIN'";
        QTest::newRow("holder logged out") << "";
        // killed, without power or cut off: no beat since, so the lock is free within a minute
        QTest::newRow("holder's program silent")
            << "update tbSession set seen_at = seen_at - interval '46 seconds' where empl_no = 'ADMIN';"
               "update tbDistributed set lock_time = lock_time - interval '46 seconds'";
    }
    void deadLocksAreTakenOver()
    {
        QFETCH(QString, kill);
        freshDatabase();
        // a bill of the test shop, so that its clerk may hold it too
        const QString no = newBill(QStringLiteral("D010102"));
        QCOMPARE(limit(no), QString());
        if (kill.isEmpty()) {
            SharedDataAccessor()->ExecuteProcedureNoResult(QStringLiteral("sp_user_logout"), {});
            QVERIFY2(!tav::Err::pending(), qPrintable(tav::Err::current().description));
        } else
            QVERIFY(testdb::superScript(db, kill));
        as(tokTb1);
        QCOMPARE(limit(no), QString());
        QCOMPARE(superValue(QStringLiteral("select operator from tbDistributed")).toString(), QStringLiteral("TB1"));
        // a live lock is not taken over by the same rules
        as(tokTb2);
        QCOMPARE(limit(no), QStringLiteral("测试员甲"));
    }

    // A program alive and idle at its window keeps its lock for hours: its heartbeat renews the lock
    // past lockMinutes. The clock moves five minutes at a time (each step a beat, the program silent
    // between beats no longer than the server allows), and at every step another user is refused;
    // once the beats stop, the lock is free after lockAliveSeconds.
    void aLiveHolderKeepsItsLockForHours()
    {
        freshDatabase();
        const QString no = newBill(QStringLiteral("D010102"));
        QVERIFY(super(QStringLiteral("update tbParam set key_value = '600' where key_id = 'lockAliveSeconds'")).ok);
        QCOMPARE(limit(no), QString());
        const QString fiveMinutes = QStringLiteral(
            "update tbSession set created_at = created_at - interval '5 minutes', seen_at = seen_at - interval '5 minutes';"
            "update tbDistributed set lock_time = lock_time - interval '5 minutes'");
        for (int step = 1; step <= 14; ++step) {
            QVERIFY(testdb::superScript(db, fiveMinutes));
            auto beat = SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {});
            QVERIFY2(beat && beat->count() == 1, qPrintable(tav::Err::current().description));
            QCOMPARE(beat->value(0, QStringLiteral("interval_seconds")).toInt(), 200);
            as(tokTb1);
            QCOMPARE(limit(no), QStringLiteral("系统管理员"));
            as(tokAdmin);
        }
        QVERIFY(testdb::superScript(db, QStringLiteral("update tbSession set seen_at = seen_at - interval '601 seconds';"
                                                       "update tbDistributed set lock_time = lock_time - interval '601 seconds'")));
        as(tokTb1);
        QCOMPARE(limit(no), QString());
        as(tokAdmin);
    }

    // A holder whose program was silent long enough for another user to take the bill is told so at
    // his next save or check, and nothing of his is stored, though the other has given the bill back;
    // once he gives it back and takes it anew he saves as before. A holder silent while nobody took
    // the bill keeps it when his beat comes back.
    void aHolderBackAfterLosingTheLockIsTold()
    {
        freshDatabase();
        const QString no = newBill();
        const QString silent = QStringLiteral("update tbSession set seen_at = seen_at - interval '46 seconds' where empl_no = 'ADMIN';"
                                              "update tbDistributed set lock_time = lock_time - interval '46 seconds'");
        QCOMPARE(limit(no), QString());
        QVERIFY(testdb::superScript(db, silent));
        QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        QVERIFY(save(QStringLiteral("UPDATE"), no, billHeader(QStringLiteral("D010101"), QStringLiteral("kept"))));

        QVERIFY(testdb::superScript(db, silent));
        as(tokTb1);
        QCOMPARE(limit(no), QString());
        unlock(no);
        as(tokAdmin);
        QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        QCOMPARE(refusal(save(QStringLiteral("UPDATE"), no, billHeader(QStringLiteral("D010101"), QStringLiteral("late")))),
                 QStringLiteral("main.lock.lost"));
        QCOMPARE(tav::Err::current().description,
                 QStringLiteral("本机与服务器的联系曾中断，此单已被其他用户打开修改，您的修改没有保存。请取消修改，重新打开此单后再操作！"));
        QCOMPARE(check(no, 1), QStringLiteral("main.lock.lost"));
        QCOMPARE(refusal(save(QStringLiteral("DELE"), no)), QStringLiteral("main.lock.lost"));
        QCOMPARE(superValue(QStringLiteral("select remark || check_status from tbTestBill where bill_no = $1"), {no}).toString(),
                 QStringLiteral("kept0"));
        unlock(no);
        QCOMPARE(limit(no), QString());
        QVERIFY(save(QStringLiteral("UPDATE"), no, billHeader(QStringLiteral("D010101"), QStringLiteral("anew"))));
        QCOMPARE(superValue(QStringLiteral("select remark from tbTestBill where bill_no = $1"), {no}).toString(),
                 QStringLiteral("anew"));
    }

    // A clerk of the same shop asks for a bill another holds from inside a transaction he keeps open,
    // and asks again once the lock is older than lockMinutes: the holder, who beats all along, keeps
    // it, and meanwhile saves and checks the bill; the other never holds the holder's lock nor waits
    // for it.
    void askingNeverTakesALiveHoldersLock()
    {
        freshDatabase();
        const QString no = newBill(QStringLiteral("D010102"));
        QVERIFY(super(QStringLiteral("update tbParam set key_value = '1' where key_id = 'lockMinutes'")).ok);
        QCOMPARE(limit(no), QString());
        auto other = testdb::clientConnection(db, tokTb1);
        QVERIFY(other);
        QVERIFY(other->exec(QStringLiteral("set idle_in_transaction_session_timeout = 0")).ok);
        QVERIFY(other->exec(QStringLiteral("begin")).ok);
        const QString ask = QStringLiteral("select empl_name from sp_distributed_limit(model_name => 'TestBill', "
                                           "bill_no => $1, operate_mode => 0, operator => '')");
        auto asked = other->exec(ask, {no});
        QVERIFY2(asked.ok && asked.rows->count() == 1, qPrintable(asked.error.description));
        QCOMPARE(asked.rows->value(0, 0).toString(), QStringLiteral("系统管理员"));
        // two minutes on, the holder's program beating all along
        QVERIFY(testdb::superScript(db, QStringLiteral("update tbDistributed set lock_time = lock_time - interval '2 minutes'")));
        QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        asked = other->exec(ask, {no});
        QVERIFY2(asked.ok && asked.rows->count() == 1, qPrintable(asked.error.description));
        QCOMPARE(asked.rows->value(0, 0).toString(), QStringLiteral("系统管理员"));
        // the holder saves and checks while the other's transaction stays open
        QVERIFY2(save(QStringLiteral("UPDATE"), no, billHeader(QStringLiteral("D010102"), QStringLiteral("mine"))),
                 qPrintable(tav::Err::current().description));
        QCOMPARE(check(no, 1), QString());
        QVERIFY(other->exec(QStringLiteral("commit")).ok);
        QCOMPARE(superValue(QStringLiteral("select remark || check_status from tbTestBill where bill_no = $1"), {no}).toString(),
                 QStringLiteral("mine1"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributedLost")), 0);
    }

    void checkReleasesTheLock()
    {
        freshDatabase();
        const QString no = newBill();
        QCOMPARE(limit(no), QString());
        QCOMPARE(check(no, 1), QString());
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed")), 0);
        as(tokTb1);
        QCOMPARE(limit(no), QString());
        // and the uncheck of a bill someone else holds is refused, leaving his lock
        as(tokAdmin);
        QCOMPARE(check(no, 0), QStringLiteral("main.lock.held"));
        QCOMPARE(superValue(QStringLiteral("select operator from tbDistributed")).toString(), QStringLiteral("TB1"));
    }

    void concurrentChecksSerialise()
    {
        freshDatabase();
        const QString no = newBill(QStringLiteral("D010101"), QStringLiteral("S1"), QStringLiteral("SLOW"));
        int ok = 0;
        QStringList refusals;
        const QString checkSql =
            QStringLiteral("select * from sp_testbill_check(operator => $1, keyvalue => $2, "
                           "check_value => $3)");
        for (const auto& r : testdb::concurrently(
                 db, {{tokAdmin, checkSql, {QString(), no, 1}}, {tokTb1, checkSql, {QString(), no, 1}}})) {
            if (r.ok)
                ++ok;
            else
                refusals << r.error.hint;
        }
        // the other hears that the bill is being worked on, without waiting for the check to end
        QCOMPARE(ok, 1);
        QCOMPARE(refusals, QStringList{QStringLiteral("main.lock.held")});
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_post")), 1);
    }

    void lockInAnOpenTransactionAnswersAtOnce_data()
    {
        QTest::addColumn<bool>("working");
        QTest::newRow("till working on") << true;
        QTest::newRow("till idle in its transaction") << false;
    }

    // A till that takes a bill's edit lock inside a transaction it keeps open holds nobody up. While it
    // works on, the bill's other users hear within about a second (not their statement time-out) that it
    // is being edited, in the window's words, and nothing of theirs goes through; once its transaction
    // ends, its lock is an ordinary one. Idle in its transaction through the other's wait, it is ended
    // and the other takes the bill.
    void lockInAnOpenTransactionAnswersAtOnce()
    {
        QFETCH(bool, working);
        freshDatabase();
        const QString no = newBill();
        auto till = testdb::clientConnection(db, tokTb1);
        QVERIFY(till);
        QVERIFY(till->exec(QStringLiteral("begin")).ok);
        QVERIFY(till->exec(QStringLiteral("select * from sp_distributed_limit(model_name => 'TestBill', bill_no => $1, "
                                          "operate_mode => 0)"),
                           {no})
                    .ok);
        tav::StatementResult worked;
        std::thread busy;
        if (working) {
            busy = std::thread([&] { worked = till->exec(QStringLiteral("select pg_sleep(6)")); });
            QTest::qWait(200);
        }
        auto other = testdb::clientConnection(db, tokAdmin);
        QVERIFY(other->exec(QStringLiteral("set statement_timeout = '30s'")).ok);
        QElapsedTimer clock;
        clock.start();
        const auto held = other->exec(QStringLiteral("select empl_name from sp_distributed_limit(model_name => 'TestBill', "
                                                     "bill_no => $1, operate_mode => 0)"),
                                      {no});
        QVERIFY2(held.ok, qPrintable(held.error.description));
        if (!working) {
            QVERIFY(held.rows && held.rows->count() == 0);
            QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(!till->exec(QStringLiteral("commit")).ok);
            QCOMPARE(superValue(QStringLiteral("select operator from tbDistributed")).toString(), QStringLiteral("ADMIN"));
            return;
        }
        QVERIFY(held.rows && held.rows->count() == 1);
        QCOMPARE(held.rows->value(0, 0).toString(), QStringLiteral("其他用户"));
        const auto checked = other->exec(QStringLiteral("select * from sp_testbill_check(keyvalue => $1, check_value => 1)"),
                                         {no});
        QVERIFY(!checked.ok);
        QCOMPARE(checked.error.hint, QStringLiteral("main.lock.held"));
        QCOMPARE(checked.error.description, QStringLiteral("此单正被其他用户编辑修改，您不能进行操作!"));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        busy.join();
        QVERIFY(worked.ok);
        QVERIFY(till->exec(QStringLiteral("commit")).ok);
        // once the till's transaction ends, its lock is an ordinary one: named, and refused by it
        QCOMPARE(limit(no), QStringLiteral("测试员甲"));
        QCOMPARE(count(QStringLiteral("select check_status from tbTestBill where bill_no = '%1'").arg(no)), 0);
    }

    void automaticCheckOnSave()
    {
        freshDatabase();
        super(QStringLiteral("update tbRoleRight set allow_autocheck = -1 where role_no = 'ADMIN' and model_no = 'frmTestBill'"));
        const QString no = newBill();
        QCOMPARE(count(QStringLiteral("select check_status from tbTestBill where bill_no = $1"), {no}), 1);
        // a check that fails fails the save, and spends no number either
        QCOMPARE(refusal(save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(QStringLiteral("D010101"), "FAIL"),
                              detail({line("1", "A")}))),
                 QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill")), 1);
        const QString next = newBill();
        QCOMPARE(next, QStringLiteral("TB%1").arg(no.mid(2).toLongLong() + 1, 8, 10, QChar(u'0')));
        // what the check posted stands once, under the bill's number
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_post where bill_no = $1 and sign = 1"), {next}), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill_post where bill_no like '~%'")), 0);
    }

    void closedDayFreezesChecks()
    {
        freshDatabase();
        const QString no = newBill();
        super(QStringLiteral("insert into tbDayClose values ('D010101', '2024-03-05', 'AS00000001')"));
        QCOMPARE(check(no, 1), QStringLiteral("main.day.closed"));
        QCOMPARE(tav::Err::current().description, QStringLiteral("部门总部的2024/03/05已日结，不能审核或反审核！"));
        // a save on that day is refused in words that name the save
        QCOMPARE(refusal(save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(), detail({line(QStringLiteral("1"), QStringLiteral("S2"))}))),
                 QStringLiteral("main.day.closedSave"));
        QCOMPARE(tav::Err::current().description, QStringLiteral("部门总部的2024/03/05已日结，此单据不能保存！"));
    }

    void searchConditions_data()
    {
        QTest::addColumn<QString>("consql");
        QTest::addColumn<QString>("expected"); // bill numbers, or "ERR <key>"
        QTest::newRow("empty") << "" << "1,2,3";
        QTest::newRow("1=1 of an empty condition") << "1=1" << "1,2,3";
        QTest::newRow("document without rows") << "<ROOT>\r\n</ROOT>" << "1,2,3";
        QTest::newRow("like") << conditions({cond("bill_no", "like", "0002")}) << "2";
        QTest::newRow("no operator is =, or") << conditions({cond("remark", "", "alpha"), cond("remark", "=", "gamma", "or")})
                                              << "1,3";
        QTest::newRow("no relation is and") << conditions({cond("remark", "", "alpha"), cond("amount", ">=", "20")}) << "";
        QTest::newRow("number") << conditions({cond("amount", ">=", "20")}) << "2,3";
        QTest::newRow("code without case") << conditions({cond("bill_no", "=", "tb00000003")}) << "3";
        QTest::newRow("date against date-time") << conditions({cond("bill_date", "=", "2024-03-05")}) << "1,2,3";
        QTest::newRow("quote or quote") << conditions({cond("remark", "=", "' or '1'='1")}) << "";
        QTest::newRow("quote or quote in like") << conditions({cond("remark", "like", "' or '1'='1")}) << "";
        QTest::newRow("statement after ;") << conditions({cond("remark", "=", "x'; delete from tbTestBill; --")}) << "";
        QTest::newRow("like wildcards are literal") << conditions({cond("remark", "like", "%")}) << "";
        QTest::newRow("unknown field") << conditions({cond("password_hash", "=", "x")}) << "ERR main.condition.invalid";
        QTest::newRow("field with SQL") << conditions({cond("remark = remark or 1", "=", "1")})
                                        << "ERR main.condition.invalid";
        QTest::newRow("operator with SQL") << conditions({cond("remark", "= '' or 1=1 --", "x")})
                                           << "ERR main.condition.invalid";
        QTest::newRow("operator not in the list") << conditions({cond("remark", "in", "x")}) << "ERR main.condition.invalid";
        QTest::newRow("relation with SQL")
            << conditions({cond("remark", "=", "x"), cond("remark", "=", "y", "or 1=1 or")}) << "ERR main.condition.invalid";
        QTest::newRow("number field with SQL") << conditions({cond("amount", "=", "1 or 1=1")})
                                               << "ERR main.condition.invalid";
        QTest::newRow("number field empty") << conditions({cond("amount", "=", "")}) << "ERR main.condition.invalid";
        QTest::newRow("a WHERE fragment") << "bill_no like '%0012%' or check_status = 1" << "ERR main.condition.invalid";
    }
    void searchConditions()
    {
        QFETCH(QString, consql);
        QFETCH(QString, expected);
        if (QTest::currentDataTag() == QLatin1String("empty")) {
            freshDatabase();
            newBill(QStringLiteral("D010101"), QStringLiteral("S1"), QStringLiteral("alpha"));
            newBill(QStringLiteral("D010101"), QStringLiteral("S2"), QStringLiteral("beta"));
            newBill(QStringLiteral("D010101"), QStringLiteral("S3"), QStringLiteral("gamma"));
            super(QStringLiteral("update tbTestBill set amount = 10 * right(bill_no, 1)::int"));
        }
        auto rs = search(consql);
        QString got;
        if (!rs) {
            got = QStringLiteral("ERR ") + tav::Err::current().hint;
        } else {
            QStringList nos;
            for (int r = 0; r < rs->count(); ++r)
                nos.prepend(rs->value(r, QStringLiteral("bill_no")).toString().right(1)); // newest first
            got = nos.join(u',');
        }
        QCOMPARE(got, expected);
        QCOMPARE(count(QStringLiteral("select count(*) from tbTestBill")), 3);
    }

    void searchScopeAndCosts()
    {
        freshDatabase();
        newBill();
        as(tokTb2);
        newBill(QStringLiteral("D010102"));
        auto rs = search(QString());
        QVERIFY(rs);
        QCOMPARE(rs->count(), 1);
        QCOMPARE(rs->value(0, QStringLiteral("dept_no")).toString(), QStringLiteral("D010102"));
        QVERIFY(rs->value(0, QStringLiteral("cost")).isNull());
        // a hidden cost cannot be probed through a condition
        QVERIFY(!search(conditions({cond("cost", ">", "0")})));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.condition.invalid"));

        auto choices = [&] {
            return SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_search_bill_ini"),
                                                          {"modelNo", "frmTestBill", "viewName", "tbTestBill_search"});
        };
        auto ds = choices();
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        auto fields = ds->GetResult(QStringLiteral("Fields"));
        QCOMPARE(fields->find(QStringLiteral("field"), QStringLiteral("cost")), -1);
        const int amount = fields->find(QStringLiteral("field"), QStringLiteral("amount"));
        QVERIFY(amount >= 0);
        QCOMPARE(fields->value(amount, QStringLiteral("controlType")).toString(), QStringLiteral("TDBNumber"));
        QCOMPARE(ds->GetResult(QStringLiteral("Condition"))->count(), 7);
        QCOMPARE(ds->GetResult(QStringLiteral("Relation"))->count(), 2);
        QCOMPARE(ds->GetResult(QStringLiteral("value"))->count(), 0);

        as(tokAdmin);
        rs = search(QString());
        QCOMPARE(rs->count(), 2);
        QCOMPARE(dec(rs->value(rs->find(QStringLiteral("bill_no"), QStringLiteral("TB00000001")), QStringLiteral("cost"))),
                 QStringLiteral("7.0000"));
        QVERIFY(choices()->GetResult(QStringLiteral("Fields"))->find(QStringLiteral("field"), QStringLiteral("cost")) >= 0);

        // only the form's own search view
        QVERIFY(!SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_search_bill_ini"),
                                                        {"modelNo", "frmTestBill", "viewName", "tbEmployee"}));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.searchView.invalid"));
        QVERIFY(!SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_search_bill_query"),
            {"modelNo", "frmGoodsIn", "emplno", "", "viewName", "tbTestBill_search", "consql", ""}));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.searchView.invalid"));
    }

    void uncheckedBillsOfTheHomePage()
    {
        freshDatabase();
        const QString a = newBill(), b = newBill();
        super(QStringLiteral("update tbTestBill set bill_date = bill_date - interval '10 days' where bill_no = $1"), {b});
        const QString c = newBill();
        QCOMPARE(check(c, 1), QString());
        as(tokTb2);
        const QString shop = newBill(QStringLiteral("D010102"));
        auto list = [&](const QVariant& from) {
            auto rs = SharedDataAccessor()->ExecuteProcedureOnly(
                QStringLiteral("sp_noAudit_Get"),
                {"dateBeginDate", from, "dateEndDate", QDate(2024, 3, 5), "OPERATOR", QString()});
            QStringList out;
            for (int r = 0; rs && r < rs->count(); ++r)
                out << rs->value(r, QStringLiteral("model_no")).toString() + u':' + rs->value(r, QStringLiteral("bill_no")).toString();
            out.sort();
            return out;
        };
        QCOMPARE(list(-1900), QStringList{QStringLiteral("frmTestBill:") + shop});
        as(tokAdmin);
        QCOMPARE(list(-1900), (QStringList{"frmTestBill:" + a, "frmTestBill:" + b, "frmTestBill:" + shop}));
        QCOMPARE(list(QDate(2024, 3, 1)), (QStringList{"frmTestBill:" + a, "frmTestBill:" + shop}));
        auto rs = SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_noAudit_Get"), {"dateBeginDate", "-1900", "dateEndDate", "2024-03-05", "OPERATOR", ""});
        QVERIFY(rs);
        const int r = rs->find(QStringLiteral("bill_no"), a);
        QCOMPARE(rs->value(r, QStringLiteral("create_man_name")).toString(), QStringLiteral("系统管理员"));
        QCOMPARE(rs->value(r, QStringLiteral("dept_name")).toString(), QStringLiteral("总部"));
        QCOMPARE(rs->value(r, QStringLiteral("model_name")).toString(), QStringLiteral("测试单"));

        // The same answers once the model's unchecked headers are kept by its trigger (as every seeded
        // model's are), and the kept rows follow checks, unchecks, date changes and deletes.
        super(QStringLiteral("select fn_noaudit_attach('TestBill')"));
        QCOMPARE(count(QStringLiteral("select count(*) from tbNoAudit where model = 'TestBill'")), 3);
        QCOMPARE(list(-1900), (QStringList{"frmTestBill:" + a, "frmTestBill:" + b, "frmTestBill:" + shop}));
        QCOMPARE(list(QDate(2024, 3, 1)), (QStringList{"frmTestBill:" + a, "frmTestBill:" + shop}));
        rs = SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_noAudit_Get"), {"dateBeginDate", "-1900", "dateEndDate", "2024-03-05", "OPERATOR", ""});
        QVERIFY(rs);
        const int k = rs->find(QStringLiteral("bill_no"), a);
        QCOMPARE(rs->value(k, QStringLiteral("create_man_name")).toString(), QStringLiteral("系统管理员"));
        QCOMPARE(rs->value(k, QStringLiteral("dept_name")).toString(), QStringLiteral("总部"));
        QCOMPARE(rs->value(k, QStringLiteral("model_name")).toString(), QStringLiteral("测试单"));
        QCOMPARE(check(a, 1), QString());
        QCOMPARE(list(-1900), (QStringList{"frmTestBill:" + b, "frmTestBill:" + shop}));
        QCOMPARE(check(c, 0), QString());
        super(QStringLiteral("update tbTestBill set bill_date = bill_date + interval '10 days' where bill_no = $1"), {b});
        QCOMPARE(list(QDate(2024, 3, 1)), (QStringList{"frmTestBill:" + b, "frmTestBill:" + c, "frmTestBill:" + shop}));
        super(QStringLiteral("delete from tbTestBill where bill_no = $1"), {shop});
        QCOMPARE(list(-1900), (QStringList{"frmTestBill:" + b, "frmTestBill:" + c}));
        as(tokTb2);
        QCOMPARE(list(-1900), QStringList());
    }

    void fieldDictionary()
    {
        freshDatabase();
        auto fieldRow = [](const QString& seq, const QString& field, const QString& caption) {
            return Attrs{{"seq_no", seq},        {"field_name", field},     {"chinese_name", caption},
                         {"english_name", ""},   {"control_type", "TDBText"}, {"control_type_name", "文本"},
                         {"format_no", ""},      {"format_name", ""},       {"allow_focus", "-1"},
                         {"must_input", "0"},    {"visible", "True"},       {"remark", ""}};
        };
        auto saveRows = [&](const QString& module, const QList<Attrs>& rows) {
            return SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("sp_fieldName_oprt"),
                {"OperateMode", "UPDATE", "KeyValue", module, "Operator", "", "main", header({}), "Grid", detail(rows)});
        };
        super(QStringLiteral("insert into tbFieldName (model_no, field_name, chinese_name, code, field_no) "
                             "values ('frmTestBill', 'remark', '旧', 'keep', 7), ('frmTestBill', 'gone', '删', '', 0)"));
        auto ds = saveRows(QStringLiteral("frmTestBill"),
                           {fieldRow("2", "amount", "金额"), fieldRow("2", "remark", "备注"),
                            Attrs{{"seq_no", "0"}, {"field_name", ""}, {"chinese_name", ""}, {"visible", "0"}}});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("model_name")).toString(),
                 QStringLiteral("测试单"));
        auto grid = ds->GetResult(QStringLiteral("Grid"));
        QCOMPARE(grid->count(), 2);
        QCOMPARE(grid->value(1, QStringLiteral("field_name")).toString(), QStringLiteral("remark"));
        QCOMPARE(grid->value(1, QStringLiteral("seq_no")).toInt(), 2);
        QCOMPARE(grid->value(1, QStringLiteral("visible")).toInt(), -1);
        QCOMPARE(grid->value(1, QStringLiteral("control_type_name")).toString(), QStringLiteral("文本"));
        QCOMPARE(superValue(QStringLiteral("select code || field_no from tbFieldName where model_no = 'frmTestBill' and field_name = 'remark'")).toString(),
                 QStringLiteral("keep7"));
        // the search window now shows the caption
        auto fields = SharedDataAccessor()
                          ->ExecuteProcedure(QStringLiteral("sp_search_bill_ini"),
                                             {"modelNo", "frmTestBill", "viewName", "tbTestBill_search"})
                          ->GetResult(QStringLiteral("Fields"));
        QCOMPARE(fields->value(fields->find(QStringLiteral("field"), QStringLiteral("remark")), QStringLiteral("caption"))
                     .toString(),
                 QStringLiteral("备注"));

        QCOMPARE(refusal(saveRows(QStringLiteral("frmTestBill"), {fieldRow("1", "amount", "a"), fieldRow("2", "AMOUNT", "b")})),
                 QStringLiteral("main.item.duplicate"));
        // a row given a caption but no field is a line without its key: refused, not dropped
        QCOMPARE(refusal(saveRows(QStringLiteral("frmTestBill"), {fieldRow("1", "amount", "a"), fieldRow("2", "", "备注")})),
                 QStringLiteral("main.document.lineNoKey"));
        QCOMPARE(refusal(saveRows(QStringLiteral("frmNoSuch"), {})), QStringLiteral("main.moveBillByNo.error"));
        as(tokTb1);
        QCOMPARE(refusal(saveRows(QStringLiteral("frmTestBill"), {})), QStringLiteral("main.lock.held"));
        as(tokAdmin);

        // an empty key shows the global rows, an unknown module no main row
        ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_fieldName_show"),
                                                    {"OPERATEMODE", "INI", "KEYVALUE", "", "OPERATOR", ""});
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("model_no")).toString(),
                 QStringLiteral("global"));
        ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_fieldName_show"),
                                                    {"OPERATEMODE", "BYNO", "KEYVALUE", "frmNoSuch", "OPERATOR", ""});
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->count(), 0);
    }

    // Every bill model whose lines are what it moves, with the grids that stand in for each other
    // ("Grid|Metal": a sale of old metal only is a sale) and those it needs besides (a coupon batch's
    // ticked departments). A till sends an empty bill of each: refused in words that name the lines,
    // nothing stored, no number spent; an empty bill already stored (the demo has some) is not checked.
    void emptyBillsRefused_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<bool>("plainHeader");  // a date and the user's shop make a header the model takes
        struct M { const char* model; const char* groups; bool plain; };
        const QList<M> models{
            {"AccountMgr", "Grid", false}, {"AccountSettlement", "Grid", true}, {"AdjustGoodsStock", "Grid", true},
            {"CashTicketManage", "Dept;Grid", true}, {"CustomerRepair", "Grid", false}, {"Discount", "Dept;Grid", false},
            {"GoodsCheckIn", "Grid", false}, {"GoodsIn", "Grid", false}, {"GoodsInSettlement", "Amt|Grid", false},
            {"GoodsModify", "Grid", true}, {"GoodsModifyPrice", "Grid", true}, {"GoodsMove", "Grid", false},
            {"GoodsMoveBox", "Grid", false}, {"GoodsOut", "Grid", false}, {"GoodsOutFactory", "Grid", false},
            {"GoodsPrice", "Dept;Grid", true}, {"GoodsReturn", "Grid", false}, {"GoodsReturnFactory", "Grid", false},
            {"GoodsSale", "Grid", false}, {"GoodsSelfSale", "Grid", false}, {"GoodsSplit", "Grid", false},
            {"GoodsWholesale", "Grid", false}, {"IncomeManagement", "Grid", true}, {"MantissaSetting", "Dept;Section", true},
            {"MarketContract", "Grid", true}, {"MaterialToAmt", "Grid", false}, {"MetalMtrIn", "Grid", false},
            {"MetalMtrOut", "Grid", true}, {"OutlayManagement", "Grid", true}, {"Settlement", "Amt|Material", false},
            {"StoneMtrIn", "Grid", false}, {"StoneMtrOut", "Grid", true}, {"TempGoodsPrice", "Dept;Grid", false},
            {"TempMarketContract", "Grid", false}, {"TransferAccount", "Grid", true}, {"VipAjustPoint", "Grid", true},
            {"VipExchangeGift", "Grid", false}, {"VipGrade", "Dept;Mark|Prod", true}, {"VIPPointsRecharge", "Grid", false},
            {"vipPointsTypeManage", "Dept;PointsType", true}};
        for (const M& m : models)
            QTest::newRow(m.model) << QString::fromLatin1(m.model) << QString::fromLatin1(m.groups) << m.plain;
    }
    void emptyBillsRefused()
    {
        QFETCH(QString, model);
        QFETCH(QString, groups);
        QFETCH(bool, plainHeader);
        if (linesDb.isEmpty()) {
            linesDb = testdb::createDatabase();
            // the registry names exactly the models of the table above: none left out, none slipped in
            QCOMPARE(testdb::superValue(linesDb, QStringLiteral("select count(distinct model) from tbBillGrid where lines_group > 0")).toInt(),
                     40);
            // a second shop, where a transfer goes to
            QVERIFY(testdb::superExec(linesDb, QStringLiteral("insert into tbDept (dept_no, dept_name, dept_level, dept_level1) "
                                                              "select 'D019999', '测试店', dept_level, dept_level1 from tbDept "
                                                              "where dept_no = 'D010101'")).ok);
        }
        QCOMPARE(testdb::connectShared(linesDb), 1);
        QVERIFY(!testdb::login(QStringLiteral("ADMIN")).isEmpty());
        const auto value = [&](const QString& sql, const QVariantList& v = {}) { return testdb::superValue(linesDb, sql, v); };
        QCOMPARE(value(QStringLiteral("select string_agg(x, ';' order by x) from (select string_agg(result_name, '|' order by result_name) as x "
                                      "from tbBillGrid where model = $1 and lines_group > 0 group by lines_group) g"),
                       {model}).toString(),
                 groups);
        QVERIFY(testdb::superExec(linesDb, QStringLiteral("update tbRoleRight set allow_autocheck = -1 where role_no = 'ADMIN' "
                                                         "and model_no = (select form_name from tbBillModel where model = $1)"),
                                  {model}).ok);
        const QString table = value(QStringLiteral("select header_table from tbBillModel where model = $1"), {model}).toString();
        const QString prefix = value(QStringLiteral("select pre_char from tbBillModel where model = $1"), {model}).toString();
        const QString headers = QStringLiteral("select count(*) from %1").arg(table);
        // the numbers the series handed out and no refused save gave back
        const QString drawn = QStringLiteral("select coalesce(pg_sequence_last_value(to_regclass(fn_number_seq_name($1, $2))), 0) "
                                             "- (select count(*) from tbNumberSpare where name = $1 and pre_char = $2)");
        const int before = value(headers).toInt();
        const qint64 lastNo = value(drawn, {model, prefix}).toLongLong();

        // the save with every grid the model's save takes, each empty, as the window sends an empty grid
        const QStringList args = value(QStringLiteral("select array_to_string(proargnames, ',') from pg_proc "
                                                      "where proname = lower('sp_' || $1 || '_oprt')"), {model})
                                     .toString().split(u',');
        QVariantList p{"OperateMode", "NEW", "KeyValue", prefix, "Operator", QString()};
        for (const QString& a : args.mid(3))
            p << a << (a.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0
                           ? QVariant(header({{"bill_date", QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))},
                                              {"dept_no", "D010101"}, {"remark", "empty"}}))
                           : QVariant(QStringLiteral("<ROOT>\r\n</ROOT>")));
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_oprt").arg(model), p);
        QVERIFY(!ds);
        // a header the model refuses for its own reasons is refused first, as the window says it first
        if (plainHeader) {
            QCOMPARE(tav::Err::current().hint, QStringLiteral("main.bill.noLines"));
            const QString name = value(QStringLiteral("select min(lines_name) from tbBillGrid where model = $1 and lines_group = 1"),
                                       {model}).toString();
            QVERIFY(!name.isEmpty());
            QCOMPARE(tav::Err::current().description, QStringLiteral("单据没有%1，不能保存！").arg(name));
        }
        QCOMPARE(value(headers).toInt(), before);
        QCOMPARE(value(drawn, {model, prefix}).toLongLong(), lastNo);
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where bill_no like '~%'").arg(table)).toInt(), 0);

        // an empty bill that is stored already is not checked
        const QString key = QStringLiteral("EMPTY") + prefix;
        const auto stored = testdb::superExec(
            linesDb, QStringLiteral("select fn_bill_insert_rows(to_regclass($1), jsonb_build_array(fn_row_defaults(to_regclass($1)) "
                                    "|| jsonb_build_object('bill_no', $2::text, 'dept_no', 'D010101', 'out_dept_no', 'D010101', "
                                    "'in_dept_no', 'D019999', 'bill_date', localtimestamp(0), 'begin_date', localtimestamp(0), "
                                    "'end_date', localtimestamp(0), 'settle_date', localtimestamp(0), 'check_status', 0)))"),
            {table, key});
        QVERIFY2(stored.ok, qPrintable(stored.error.description));
        ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_%1_CHECK").arg(model),
                                                    {"operator", QString(), "keyValue", key, "check_value", 1});
        QVERIFY(!ds);
        // a model whose check refuses such a header for its own reason says that first (a check-in of
        // no transfer, a settlement of nothing open)
        if (plainHeader || !QStringList{"GoodsCheckIn", "Settlement"}.contains(model))
            QCOMPARE(tav::Err::current().hint, QStringLiteral("main.bill.noLinesCheck"));
        QCOMPARE(value(QStringLiteral("select check_status from %1 where bill_no = $1").arg(table), {key}).toInt(), 0);
    }

    // The records numbered by a prefix (a partner, an employee, a member card) take their number as a
    // bill does: two refused saves of a new record spend none, so the record stored after them takes the
    // number after the last one; what the save wrote under the key it stored it by (the automatic check,
    // an employee's role and password log rows) stands under the number. Two tills saving a new record
    // at the same moment take two numbers, the next two.
    void refusedRecordSavesSpendNoNumber_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<Attrs>("good");
        QTest::addColumn<Attrs>("refusedA");
        QTest::addColumn<QString>("refusalA");
        QTest::addColumn<Attrs>("refusedB");
        QTest::addColumn<QString>("refusalB");
        QTest::newRow("Customer") << "Customer" << Attrs{{"cust_name", "金店批发"}, {"dept_no", "D010101"}}
                                  << Attrs{{"cust_name", ""}, {"dept_no", "D010101"}} << "main.mustInput.empty"
                                  << Attrs{{"cust_name", "金店批发"}, {"dept_no", "NOSUCH"}} << "main.dept.noRight";
        QTest::newRow("Employee") << "Employee"
                                  << Attrs{{"empl_name", "新店员"}, {"dept_no", "D010101"}, {"role_no", "ADMIN"}, {"password", "pw1"}}
                                  << Attrs{{"empl_name", ""}, {"dept_no", "D010101"}, {"role_no", "ADMIN"}, {"password", "pw1"}}
                                  << "main.mustInput.empty"
                                  << Attrs{{"empl_name", "新店员"}, {"dept_no", "D010101"}, {"role_no", "R99"}, {"password", "pw1"}}
                                  << "main.mustInput.empty";
        QTest::newRow("VIP") << "VIP" << Attrs{{"vip_name", "王女士"}, {"dept_no", "D010101"}}
                             << Attrs{{"vip_name", ""}, {"dept_no", "D010101"}} << "main.mustInput.empty"
                             << Attrs{{"vip_name", "王女士"}, {"dept_no", "D010101"}, {"vip_level_no", "NOSUCH"}}
                             << "vip.code.unknown";
    }
    void refusedRecordSavesSpendNoNumber()
    {
        QFETCH(QString, model);
        QFETCH(Attrs, good);
        QFETCH(Attrs, refusedA);
        QFETCH(QString, refusalA);
        QFETCH(Attrs, refusedB);
        QFETCH(QString, refusalB);
        if (recordsDb.isEmpty()) {
            recordsDb = testdb::createDatabase();
            // the registry's records numbered by a prefix are exactly those of the table above
            QCOMPARE(testdb::superValue(recordsDb, QStringLiteral("select string_agg(model, ',' order by model) from tbBillModel "
                                                                  "where pre_char <> '' and kind <> 'bill'")).toString(),
                     QStringLiteral("Customer,Employee,VIP"));
            QVERIFY(testdb::superExec(recordsDb, QStringLiteral("update tbRoleRight set allow_autocheck = -1 where role_no = 'ADMIN' "
                                                                "and model_no in ('frmCustomer', 'frmEmployee', 'frmVIP')")).ok);
        }
        QCOMPARE(testdb::connectShared(recordsDb), 1);
        QVERIFY(!testdb::login(QStringLiteral("ADMIN")).isEmpty());
        const auto value = [&](const QString& sql, const QVariantList& v = {}) { return testdb::superValue(recordsDb, sql, v); };
        const QString table = value(QStringLiteral("select header_table from tbBillModel where model = $1"), {model}).toString();
        const QString key = value(QStringLiteral("select lower(key_field) from tbBillModel where model = $1"), {model}).toString();
        const QString prefix = value(QStringLiteral("select pre_char from tbBillModel where model = $1"), {model}).toString();
        const int length = value(QStringLiteral("select no_length from tbBillModel where model = $1"), {model}).toInt();
        const auto numbered = [&](qint64 n) { return prefix + QStringLiteral("%1").arg(n, length, 10, QChar(u'0')); };
        // the save as the window calls it, with every document the model's save takes
        const QStringList args = value(QStringLiteral("select array_to_string(proargnames, ',') from pg_proc "
                                                      "where proname = lower('sp_' || $1 || '_oprt')"), {model})
                                     .toString().split(u',');
        const auto params = [&](const Attrs& main) {
            QVariantList p{"NEW", prefix, QString()};
            for (const QString& a : args.mid(3))
                p << (a.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0 ? header(main) : QStringLiteral("<ROOT>\r\n</ROOT>"));
            return p;
        };
        const auto save = [&](const Attrs& main) {
            const QVariantList v = params(main);
            QVariantList p;
            for (int i = 0; i < args.size(); ++i)
                p << args[i] << v[i];
            auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_%1_oprt").arg(model), p);
            if (!ds)
                return QStringLiteral("ERR ") + tav::Err::current().hint;
            auto shown = ds->GetResult(QStringLiteral("main"));
            return shown && shown->count() == 1 ? shown->value(0, key).toString() : QStringLiteral("no answer");
        };

        const QString first = save(good);
        QVERIFY2(first.startsWith(prefix) && first.size() == prefix.size() + length, qPrintable(first));
        const qint64 n = first.mid(prefix.size()).toLongLong();
        const int stored = value(QStringLiteral("select count(*) from %1").arg(table)).toInt();
        QCOMPARE(save(refusedA), QStringLiteral("ERR ") + refusalA);
        QCOMPARE(save(refusedB), QStringLiteral("ERR ") + refusalB);
        QCOMPARE(value(QStringLiteral("select count(*) from %1").arg(table)).toInt(), stored);
        const QString next = save(good);
        QCOMPARE(next, numbered(n + 1));
        // stored under its number and checked there, nothing left under the key it was stored by
        QCOMPARE(value(QStringLiteral("select check_status from %1 where %2 = $1").arg(table, key), {next}).toInt(), 1);
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where %2 like '~%'").arg(table, key)).toInt(), 0);
        if (model == QLatin1String("Employee")) {
            for (const char* log : {"tbRoleChangeLog", "tbPasswordResetLog"})
                QCOMPARE(value(QStringLiteral("select string_agg(empl_no, ',' order by id) from %1 where empl_no in ($1, $2) "
                                              "or empl_no like '~%'").arg(QLatin1String(log)),
                               {first, next}).toString(),
                         first + u',' + next);
            // checked by the save itself, and the log says so
            QCOMPARE(value(QStringLiteral("select string_agg(object_no || '/' || remark, ',' order by id) from tbAdminChangeLog "
                                          "where kind = '9' and (object_no in ($1, $2) or object_no like '~%')"),
                           {first, next}).toString(),
                     first + QStringLiteral("/保存时自动审核,") + next + QStringLiteral("/保存时自动审核"));
            // his password was set under the number he logs in with
            QVERIFY(!testdb::login(next, QStringLiteral("pw1")).isEmpty());
        }

        // two tills at once: both stored, under the next two numbers
        QString sql = QStringLiteral("select * from sp_%1_oprt(").arg(model.toLower());
        for (int i = 0; i < args.size(); ++i)
            sql += (i ? QStringLiteral(", ") : QString()) + args[i] + QStringLiteral(" => $") + QString::number(i + 1);
        sql += u')';
        const QString token = testdb::login(QStringLiteral("ADMIN"));
        QVERIFY(!token.isEmpty());
        for (const auto& r : testdb::concurrently(recordsDb, {{token, sql, params(good)}, {token, sql, params(good)}}))
            QVERIFY2(r.ok, qPrintable(r.error.description));
        QCOMPARE(value(QStringLiteral("select string_agg(%2, ',' order by %2) from %1 where %2 > $1").arg(table, key), {next})
                     .toString(),
                 numbered(n + 2) + u',' + numbered(n + 3));
    }

    // Every save (sp_…_oprt) reaches the one check of a typed key's provisional form, through the
    // functions it calls as the catalogue holds them, unless it takes no typed key: those are named
    // here with what they take instead. A save added without the check fails here, and so does a
    // save named here that has come to take a typed key.
    void everyTypedKeyAskedOnce()
    {
        // saves that take no key a user types: numbers the server draws, references to rows that
        // exist, or names of the program's own
        const QMap<QString, QString> noTypedKey{
            {"sp_dept_oprt", "department codes are drawn by the server"},
            {"sp_deptlevel_oprt", "department levels are drawn by the server"},
            {"sp_storebox_oprt", "counters and trays are drawn by the server"},
            {"sp_mantissarule_oprt", "rows of number ranges under a rounding setting that exists"},
            {"sp_gridconfig_oprt", "a grid layout names columns of the program"},
            {"sp_onlineorder_oprt", "moves an order that exists"},
            {"sp_stockwarnsetting_oprt", "names codes of the dictionaries that exist"},
        };
        const QString sql = QStringLiteral(R"SQL(
with recursive fns as (
  select lower(p.proname::text) as name, lower(p.prosrc) as src
    from pg_proc p join pg_namespace n on n.oid = p.pronamespace
   where n.nspname = 'public' and p.prokind = 'f'
), calls as (
  select distinct f.name, m[1] as callee
    from fns f cross join lateral regexp_matches(f.src, '\m((?:fn|sp)_[a-z0-9_]+)\s*\(', 'g') m
), reach(root, name) as (
  select f.name, f.name from fns f where f.name like 'sp\_%\_oprt'
  union
  select r.root, c.callee from reach r join calls c on c.name = r.name
)
select coalesce(string_agg(x.root, ',' order by x.root), '')
  from (select distinct r.root from reach r) x
 where not exists (select 1 from reach r where r.root = x.root and r.name = 'fn_key_typed_check')
)SQL");
        const QStringList unchecked = superValue(sql).toString().split(u',', Qt::SkipEmptyParts);
        QStringList missing;
        for (const QString& save : unchecked)
            if (!noTypedKey.contains(save))
                missing << save;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("saves not asking fn_key_typed_check: ") + missing.join(u',')));
        QStringList stale;
        for (auto it = noTypedKey.cbegin(); it != noTypedKey.cend(); ++it)
            if (!unchecked.contains(it.key()))
                stale << it.key();
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("named as taking no typed key, yet asking: ") + stale.join(u',')));
    }

    // Informal timings for the report; nothing is asserted about them.
    void timings()
    {
        freshDatabase();
        QList<Attrs> rows;
        for (int i = 1; i <= 200; ++i)
            rows << line(QString::number(i), QStringLiteral("SER%1").arg(i, 5, 10, QChar(u'0')));
        auto big = save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(), detail(rows));
        QVERIFY(big);
        QElapsedTimer t;
        t.start();
        auto ds = show(QStringLiteral("BYNO"), QStringLiteral("TB00000001"));
        const qint64 showMs = t.elapsed();
        QVERIFY(ds);
        QCOMPARE(ds->GetResult(QStringLiteral("Grid"))->count(), 200);

        rows = rows.mid(0, 50);
        t.restart();
        auto saved = save(QStringLiteral("NEW"), QStringLiteral("TB"), billHeader(), detail(rows));
        const qint64 saveMs = t.elapsed();
        QVERIFY(saved);
        QCOMPARE(saved->GetResult(QStringLiteral("Grid"))->count(), 50);
        qInfo("show of 1 header + 200 lines: %lld ms; save of a 50-line bill: %lld ms", showMs, saveMs);
    }
};

QTEST_GUILESS_MAIN(TestDbBillFramework)
#include "tst_db_bill_framework.moc"
