// Repair orders on the server, through the client's data layer: the step flags a save cannot set, the
// steps in their order with their history, refusals that change nothing, two workstations pressing one
// step at once, the department scope of the handling window's query and detail, and its rights.

#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "RepairFixture.h"
#include "TestDb.h"

#include <QTest>

namespace {

using Line = QMap<QString, QString>;

QString repairDoc(const QList<Line>& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const Line& row : rows) {
        out += QStringLiteral("<DETAIL\r\n");
        for (auto it = row.begin(); it != row.end(); ++it)
            out += it.key() + QStringLiteral("=\"") + it.value() + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

// An order as the window sends it, with every step flag ticked and its codes typed in another case
// than their master rows spell them.
const Line kForcedHeader{{"bill_date", "2026-03-10 09:00:00"}, {"dept_no", "d010102"}, {"factory_no", "f1"},
                         {"cust_name", "孙八"}, {"telephone_no", "13900000000"}, {"remark", ""},
                         {"is_sended_factory", "1"}, {"is_repaired", "1"}, {"is_completed", "1"},
                         {"check_status", "1"}};
const QList<Line> kPieces{{{"seq_no", "1"}, {"ser_no", ""}, {"goods_name", "足金项链"}, {"wgt", "8.5"}},
                          {{"seq_no", "2"}, {"ser_no", ""}, {"goods_name", ""}, {"wgt", "0"}}};

} // namespace

class TestRepairServer : public QObject
{
    Q_OBJECT
    QString db;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    void as(const QString& user)
    {
        testdb::logout();
        QVERIFY(!testdb::login(user, QStringLiteral("pw")).isEmpty());
        SetOperatorNo(user);
    }

    QString value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // Every fixture order back to no step done.
    void resetSteps()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral("delete from tbCustomerRepair_log; update tbCustomerRepair set "
                                                        "is_sended_factory = 0, is_repaired = 0, is_completed = 0;"),
                                     &err),
                 qPrintable(err));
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

    QString step(const QString& bill, int status, const QString& operatorNo = QString())
    {
        return call(QStringLiteral("sp_customerRepairManagement_operate"),
                    {"bill_no", bill, "operator", operatorNo.isEmpty() ? OperatorNo() : operatorNo, "status", status,
                     "remark", ""});
    }

    // Flags and history of an order: "sent repaired completed | step:employee …".
    QString state(const QString& bill)
    {
        return value(QStringLiteral("select format('%s%s%s|%s', r.is_sended_factory, r.is_repaired, r.is_completed, "
                                    "(select string_agg(g.status || ':' || g.empl_no, ' ' order by g.id) "
                                    "   from tbCustomerRepair_log g where g.bill_no = r.bill_no)) "
                                    "from tbCustomerRepair r where r.bill_no = $1"),
                     {bill});
    }

    QStringList queried(const QVariantList& params)
    {
        DataSetPtr ds;
        const QString failure = call(QStringLiteral("sp_customerRepairManagement_query"), params, &ds);
        if (!failure.isEmpty())
            return {failure};
        QStringList bills;
        const tav::RecordSetPtr rs = ds->GetResult(QStringLiteral("result"));
        for (int r = 0; r < rs->count(); ++r)
            bills << rs->value(r, QStringLiteral("bill_no")).toString();
        bills.sort();
        return bills;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(repairtest::kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        ReleaseSharedHelper();
    }

    // A new order starts with no step done whatever the window sends; saving it again keeps what the
    // server holds; checking accepts it; once a step is done it cannot be unchecked.
    void savedOrderKeepsTheServersSteps()
    {
        as(QStringLiteral("E4"));
        DataSetPtr ds;
        QString failure = call(QStringLiteral("sp_CustomerRepair_oprt"),
                               {"operatemode", "NEW", "keyvalue", "WX", "operator", "E4", "main",
                                repairDoc({kForcedHeader}), "grid", repairDoc(kPieces)},
                               &ds);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QString bill = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        QVERIFY2(bill.startsWith(QStringLiteral("WX")), qPrintable(bill));
        QCOMPARE(state(bill), QStringLiteral("000|"));
        QCOMPARE(value("select check_status from tbCustomerRepair where bill_no = $1", {bill}), QStringLiteral("0"));
        // the codes are kept as their master rows spell them, and the order is found by its shop
        QCOMPARE(value("select dept_no || ' ' || factory_no from tbCustomerRepair where bill_no = $1", {bill}),
                 QStringLiteral("D010102 F1"));
        QVERIFY(queried({"dept_no", "d010102", "factory_no", "F1"}).contains(bill));
        // the blank second piece is not kept
        QCOMPARE(value("select count(*) from tbCustomerRepair_dtl where bill_no = $1", {bill}), QStringLiteral("1"));

        failure = call(QStringLiteral("sp_CustomerRepair_oprt"),
                       {"operatemode", "UPDATE", "keyvalue", bill, "operator", "E4", "main",
                        repairDoc({kForcedHeader}), "grid", repairDoc(kPieces)});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(state(bill), QStringLiteral("000|"));

        // a step before the order is accepted changes nothing
        QCOMPARE(step(bill, 1), QStringLiteral("notAllowOperate"));
        QCOMPARE(state(bill), QStringLiteral("000|"));
        auto check = [&](int v) {
            return call(QStringLiteral("SP_CustomerRepair_CHECK"), {"operator", "E4", "keyvalue", bill, "check_value", v});
        };
        QCOMPARE(check(1), QString());
        QCOMPARE(check(0), QString()); // nothing done yet: the acceptance may be taken back
        QCOMPARE(check(1), QString());
        QCOMPARE(step(bill, 1), QString());
        QVERIFY(!check(0).isEmpty());
        QCOMPARE(tav::Err::current().hint, QStringLiteral("customerRepair.uncheck.stepDone"));
        QCOMPARE(value("select check_status from tbCustomerRepair where bill_no = $1", {bill}), QStringLiteral("1"));
        QCOMPARE(state(bill), QStringLiteral("100|1:E4"));
        QVERIFY(testdb::superScript(db, QStringLiteral("delete from tbCustomerRepair_log; delete from tbCustomerRepair "
                                                       "where bill_no = '%1';").arg(bill)));
    }

    // An order without a customer name or with an unknown factory is not stored.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("key");
        QTest::newRow("no customer") << "cust_name" << " " << "main.mustInput.empty";
        QTest::newRow("unknown factory") << "factory_no" << "F9" << "customerRepair.factory.unknown";
        QTest::newRow("shop out of scope") << "dept_no" << "D010101" << "main.dept.noRight";
    }
    void saveRefusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, key);
        as(QStringLiteral("E4"));
        const QString before = this->value("select count(*) from tbCustomerRepair");
        Line header = kForcedHeader;
        header[field] = value;
        QVERIFY(!call(QStringLiteral("sp_CustomerRepair_oprt"),
                      {"operatemode", "NEW", "keyvalue", "WX", "operator", "E4", "main", repairDoc({header}), "grid",
                       repairDoc(kPieces)})
                     .isEmpty());
        QCOMPARE(tav::Err::current().hint, key);
        QCOMPARE(this->value("select count(*) from tbCustomerRepair"), before);
    }

    // The steps go 1, 2, 4, each once, each with one history row naming the session's employee;
    // anything out of that order is refused with exactly notAllowOperate and changes nothing.
    void stepsInOrder_data()
    {
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("after");
        const QString ok, no = QStringLiteral("notAllowOperate");
        QTest::newRow("in order") << "WX0002" << QList<int>{1, 2, 4} << QStringList{ok, ok, ok}
                                  << "111|1:E3 2:E3 4:E3";
        QTest::newRow("twice and back") << "WX0002" << QList<int>{1, 1, 2, 1, 2, 4, 4}
                                        << QStringList{ok, no, ok, no, no, ok, no} << "111|1:E3 2:E3 4:E3";
        QTest::newRow("repaired first") << "WX0002" << QList<int>{2, 4} << QStringList{no, no} << "000|";
        QTest::newRow("completed before repaired") << "WX0002" << QList<int>{1, 4} << QStringList{ok, no} << "100|1:E3";
        QTest::newRow("no such step") << "WX0002" << QList<int>{3, 0, 8} << QStringList{no, no, no} << "000|";
        QTest::newRow("not accepted") << "WX0005" << QList<int>{1} << QStringList{no} << "000|";
        QTest::newRow("other group") << "WX0004" << QList<int>{1} << QStringList{no} << "000|";
    }
    void stepsInOrder()
    {
        QFETCH(QString, bill);
        QFETCH(QList<int>, steps);
        QFETCH(QStringList, answers);
        QFETCH(QString, after);
        resetSteps();
        as(QStringLiteral("E3"));
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(step(bill, steps[i]), answers[i]);
        QCOMPARE(state(bill), after);
    }

    // The history names the session's employee; another operator number is refused, and a user without
    // the edit right on the handling window is refused by the server.
    void operatorAndRight()
    {
        resetSteps();
        as(QStringLiteral("E1"));
        QVERIFY(!step(QStringLiteral("WX0002"), 1, QStringLiteral("E2")).isEmpty());
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.session.operator"));
        as(QStringLiteral("NE"));
        QVERIFY(!step(QStringLiteral("WX0002"), 1).isEmpty());
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.operate.noRight"));
        QCOMPARE(state(QStringLiteral("WX0002")), QStringLiteral("000|"));
        as(QStringLiteral("E1"));
        QCOMPARE(step(QStringLiteral("WX0002"), 1, QStringLiteral("e1")), QString());
        QCOMPARE(state(QStringLiteral("WX0002")), QStringLiteral("100|1:E1"));
    }

    // Two workstations press "sent to the factory" on one order at the same moment: one is done, the
    // other refused, and the history holds one row.
    void twoWorkstationsOneStep()
    {
        resetSteps();
        testdb::logout();
        const QString t3 = testdb::login(QStringLiteral("E3"), QStringLiteral("pw"));
        const QString t4 = testdb::login(QStringLiteral("E4"), QStringLiteral("pw"));
        const QString sql = QStringLiteral(
            "select * from sp_customerrepairmanagement_operate(bill_no => $1, operator => $2, status => 1, remark => '')");
        for (int round = 0; round < 3; ++round) {
            resetSteps();
            const auto results = testdb::concurrently(
                db, {{t3, sql, {QStringLiteral("WX0002"), QStringLiteral("E3")}},
                     {t4, sql, {QStringLiteral("WX0002"), QStringLiteral("E4")}}});
            QCOMPARE(int(results[0].ok) + int(results[1].ok), 1);
            const auto& refused = results[0].ok ? results[1] : results[0];
            QCOMPARE(refused.error.description, QStringLiteral("notAllowOperate"));
            QCOMPARE(value("select count(*) from tbCustomerRepair_log where bill_no = 'WX0002'"), QStringLiteral("1"));
            QCOMPARE(value("select is_sended_factory from tbCustomerRepair where bill_no = 'WX0002'"), QStringLiteral("1"));
        }
    }

    // The query keeps to the user's departments for the handling window by his right level, also when
    // the department conditions are empty (after Clear) or name a department outside them.
    void queryScope_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("bills");
        const QStringList all{"WX0001", "WX0002", "WX0003", "WX0004", "WX0005"};
        const QVariantList none;
        QTest::newRow("level 1, all") << "E1" << none << all;
        QTest::newRow("level 2, own group") << "E2" << none << QStringList{"WX0001", "WX0002", "WX0003", "WX0005"};
        QTest::newRow("level 3, own level") << "E3" << none << QStringList{"WX0001", "WX0002", "WX0005"};
        QTest::newRow("level 4, own shop") << "E4" << none << QStringList{"WX0002", "WX0005"};
        QTest::newRow("level 4 asks for another shop")
            << "E4" << QVariantList{"dept_no", "D020101"} << QStringList{};
        QTest::newRow("level 4 asks for another group")
            << "E4" << QVariantList{"dept_level1", "D02", "dept_level", "", "dept_no", ""} << QStringList{};
        QTest::newRow("level 1 narrows to a level")
            << "E1" << QVariantList{"dept_level", "D0102"} << QStringList{"WX0003"};
        QTest::newRow("level 1 by group") << "E1" << QVariantList{"dept_level1", "d01"}
                                          << QStringList{"WX0001", "WX0002", "WX0003", "WX0005"};
        QTest::newRow("texts contained")
            << "E1" << QVariantList{"cust_name", "李", "telephone_no", "0002", "bill_no", "x00"} << QStringList{"WX0002"};
        QTest::newRow("wildcards are plain text") << "E1" << QVariantList{"cust_name", "%"} << QStringList{};
        QTest::newRow("dates by day")
            << "E1" << QVariantList{"begin_date", QDate(2026, 3, 2), "end_date", QDate(2026, 3, 3)}
            << QStringList{"WX0002", "WX0003"};
        QTest::newRow("factory") << "E1" << QVariantList{"factory_no", "f1"} << QStringList{"WX0001", "WX0002"};
    }
    void queryScope()
    {
        QFETCH(QString, user);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, bills);
        as(user);
        QCOMPARE(queried(params), bills);
    }

    // The pieces and the history of an order; nothing of an order outside the user's departments.
    void detailAndHistory()
    {
        resetSteps();
        as(QStringLiteral("E4"));
        QCOMPARE(step(QStringLiteral("WX0002"), 1), QString());
        DataSetPtr ds;
        QCOMPARE(call(QStringLiteral("sp_customerRepairManagement_showDetail"), {"bill_no", "wx0002"}, &ds), QString());
        const tav::RecordSetPtr detail = ds->GetResult(QStringLiteral("detail"));
        const tav::RecordSetPtr operate = ds->GetResult(QStringLiteral("operate"));
        QVERIFY(detail && operate);
        QCOMPARE(detail->count(), 2);
        QCOMPARE(detail->value(1, QStringLiteral("goods_name")).toString(), QStringLiteral("银手链"));
        QCOMPARE(operate->count(), 1);
        QCOMPARE(operate->value(0, QStringLiteral("operator_name")).toString(), QStringLiteral("员工E4"));
        QCOMPARE(operate->value(0, QStringLiteral("operate_name")).toString(), QStringLiteral("送厂"));

        QCOMPARE(call(QStringLiteral("sp_customerRepairManagement_showDetail"), {"bill_no", "WX0004"}, &ds), QString());
        QCOMPARE(ds->GetResult(QStringLiteral("detail"))->count(), 0);
        QCOMPARE(ds->GetResult(QStringLiteral("operate"))->count(), 0);
    }
};

QTEST_MAIN(TestRepairServer)
#include "tst_repair_server.moc"
