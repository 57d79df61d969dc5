// Helper's procedure calls, numbering, run rights and form registry against a real database.

#include "DataAccessor.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QRegularExpression>
#include <QTest>
#include <mutex>
#include <thread>

namespace {
// Two ways of having no right are set up: frmKind loses its row, while frmCustomer keeps one with
// 0 in it. For the stock query, two G01 pieces and one G02 piece lie in the same tray B01, so only
// the goods id and the values that go with it can tell them apart.
const char* const kRights = R"sql(
delete from tbRoleRight where role_no = 'ADMIN' and model_no = 'frmKind';
update tbRoleRight set allow_run = 0, allow_cost = 0 where role_no = 'ADMIN' and model_no = 'frmCustomer';
insert into tbStoreBox (no, name, parent_no, kind) values ('S01', '一号柜', 'D010101', 0), ('B01', '一号盘', 'S01', 1);
insert into tbGoods (ser_no, goods_id, goods_name, stock_manage_no, cost, unit_label_prc) values
  ('A0001', 'G01', '足金戒指', 1, 1200, 0), ('A0002', 'G01', '足金戒指', 1, 800, 0), ('A0003', 'G02', '银手镯', 0, 50, 99);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, qty, wgt, cost) values
  ('A0001', 'D010101', 'S01', 'B01', 1, 3.5, 1200), ('A0002', 'D010101', 'S01', 'B01', 1, 2.25, 800),
  ('A0003', 'D010101', 'S01', 'B01', 2, 30, 100);
)sql";

// Adds up ADMIN's use counter for one form. The coalesce turns the Null sum of no rows into 0, so
// a form that was never opened can still be compared before and after.
int useCount(const QString& db, const QString& form)
{
    const auto r =
        testdb::superExec(db,
                          QStringLiteral("select coalesce(sum(use_count), 0)::int from tbUserModel "
                                         "where empl_no = 'ADMIN' and model_no = $1"),
                          {form});
    return r.rows->value(0, 0).toInt();
}
} // namespace

// A bill window as the registry sees it: its public ShowBill is called by name.
class BillWindow : public QWidget
{
    Q_OBJECT
public:
    // Q_INVOKABLE puts the method into the meta-object; without it a call by name would not find
    // it. The number is only stored, so a test can read what arrived.
    Q_INVOKABLE void ShowBill(const QString& billNo) { shownBill = billNo; }
    QString shownBill;
};

class TestHelperServices : public QObject
{
    Q_OBJECT
    QString db;

    // A failed check inside this helper marks the test as failed but returns from here only; the
    // calling function goes on. The operator is set last, after the login has given its answer.
    void connectAndLogin()
    {
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/common/fixtures_protocol.sql"), &err),
                 qPrintable(err));
        // The rights script changes rows by role and module, so it has to run after the protocol
        // fixtures and before the helper is created below.
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kRights), &err), qPrintable(err));
        // the serial series these calls draw from count already (a window starts a series only for a
        // prefix the server's template gives today)
        QVERIFY2(testdb::superScript(db, QStringLiteral("set role tavaro_owner; insert into tbNumber (name, pre_char, last_no) "
                                                        "values ('SerNo', '2503AU', 0), ('SerNo', 'TC', 0);"),
                                     &err),
                 qPrintable(err));
        connectAndLogin();
        ReleaseSharedHelper();
        SharedHelper();
    }
    void cleanupTestCase()
    {
        FormRegistry::instance().Clear();
        ReleaseSharedHelper();
    }

    void procedureCalls()
    {
        Helper& h = SharedHelper();
        tav::ScopedRecordingDialogs rec;
        auto ds = h.ExecuteQuery(QStringLiteral("sp_t_named"));
        QVERIFY(ds);
        // ExecuteQuery gives a set of results picked by name, while the array variants below give
        // a single row set directly.
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->value(0, "bill_no").toString(),
                 QStringLiteral("RK00000001"));
        auto last = h.ExecuteQueryWithParamArray(QStringLiteral("sp_t_three")); // the name alone
        QVERIFY(last);
        QCOMPARE(last->value(0, 0).toInt(), 3);
        // BuildParams takes names and values in turn in one flat list. The quote in K'1 has to
        // come back as it was sent.
        auto echoed =
            h.ExecuteQueryWithArray(QStringLiteral("sp_t_echo"),
                                    HelperProcedures::BuildParams({"keyvalue", "K'1", "operatemode", "NEW"}));
        QVERIFY(echoed);
        QCOMPARE(echoed->value(0, "keyvalue").toString(), QStringLiteral("K'1"));
        // This call returns nothing to its caller, so a pending error is the only sign of failure
        // that can be checked here.
        h.ExecuteProcParamArray(QStringLiteral("sp_t_echo"), {"keyvalue", "NORESULT"});
        QVERIFY(!tav::Err::pending());
        QVERIFY(rec->shown.empty());
    }

    void failingProcedureLeavesItsErrorPending()
    {
        Helper& h = SharedHelper();
        tav::ScopedRecordingDialogs rec;
        // A procedure that raises gives no result and opens no box: the server's text is left in
        // Err for the caller to show. The second failure must replace the first text, hence the
        // two different bill numbers.
        QVERIFY(!h.ExecuteQuery(QStringLiteral("sp_t_raise"), {"keyvalue", "XS001"}));
        QVERIFY(tav::Err::pending());
        QCOMPARE(tav::Err::current().description, QStringLiteral("单据 XS001 不存在"));
        QVERIFY(!h.ExecuteQueryWithParamArray(QStringLiteral("sp_t_raise"), {"keyvalue", "XS002"}));
        QCOMPARE(tav::Err::current().description, QStringLiteral("单据 XS002 不存在"));
        QVERIFY(rec->shown.empty());
        QVERIFY(h.ExecuteQueryWithParamArray(QStringLiteral("sp_t_three")));
        QVERIFY(!tav::Err::pending()); // the next call starts clean
    }

    void billNumbers()
    {
        Helper& h = SharedHelper();
        auto da = SharedDataAccessor();
        {
            // The recorder lives only in this block, so the exclamation box belongs to the call
            // made before OpenConnection. That call gives an empty number instead of opening the
            // connection itself.
            tav::ScopedRecordingDialogs rec;
            QCOMPARE(h.CreateUniqueNo(QStringLiteral("SerNo"), QStringLiteral("2503AU"), 6),
                     QString()); // not opened by the caller
            QCOMPARE(rec->shown.size(), std::size_t(1));
            QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Exclamation);
            QVERIFY(!rec->shown[0].request.text.isEmpty());
        }
        QVERIFY(da->OpenConnection());
        const QString first = h.CreateUniqueNo(QStringLiteral("SerNo"), QStringLiteral("2503AU"), 6);
        // The name is given in lower case on purpose: it must draw from the same series as SerNo,
        // which the check for the next consecutive number proves.
        const QString second = h.CreateUniqueNo(QStringLiteral("serno"), QStringLiteral("2503AU"), 6);
        {
            // bill numbers come from the save alone, so nothing leaves gaps in them
            tav::ScopedRecordingDialogs rec;
            QCOMPARE(h.GetBillNo(QStringLiteral("GoodsIn"), QStringLiteral("RK")), QString());
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("单据编号GoodsIn只在保存单据时生成！")});
        }
        da->CloseConnection();
        QVERIFY2(QRegularExpression(QStringLiteral("^2503AU\\d{6}$")).match(first).hasMatch(), qPrintable(first));
        // The prefix 2503AU is six characters long, so mid(6) leaves the six digits; 2503AU000001
        // gives 1, and the second number must be one more.
        QCOMPARE(second.mid(6).toLongLong(), first.mid(6).toLongLong() + 1);
    }

    // Eight threads take 25 numbers each from the TC series, which starts at 0. Read in order, the
    // 200 results must be TC000001 to TC000200, so a number given twice or skipped shows up.
    void concurrentNumbersAreDistinctAndConsecutive()
    {
        constexpr int threads = 8, perThread = 25;
        std::mutex m;
        QStringList numbers;
        QStringList failures;
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                // Each thread opens its own connection, so the calls meet in the server and are
                // not lined up by a shared one.
                ServerDataConnection c;
                if (!c.InitConnection(testdb::serverAddress(), testdb::env().clientUser,
                                      testdb::env().clientPassword, db)) {
                    std::lock_guard g(m);
                    // Failures are gathered and checked after the join, because a QVERIFY in the
                    // thread would only leave the lambda.
                    failures << QStringLiteral("connect");
                    return;
                }
                for (int i = 0; i < perThread; ++i) {
                    auto rs = c.ExecuteProcedureRS(QStringLiteral("sp_number_get"),
                                                   {"name", "SerNo", "pre_char", "TC", "length", 6});
                    // The lock is taken after the procedure has answered. Taken earlier, it would
                    // run the calls one after another and the test would no longer show anything
                    // about concurrency.
                    std::lock_guard g(m);
                    if (rs && rs->count() == 1)
                        numbers << rs->value(0, "keyvalue").toString();
                    else
                        failures << tav::Err::current().description;
                }
                c.CloseConnection();
            });
        for (auto& th : pool)
            th.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        // The threads finish in no fixed order. Sorting as text equals sorting by value here
        // because the digits are padded to six places.
        numbers.sort();
        QCOMPARE(numbers.size(), threads * perThread);
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], QStringLiteral("TC%1").arg(i + 1, 6, 10, QChar(u'0')));
    }

    void runRights_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allow_run -1") << "frmGoodsIn" << true;
        QTest::newRow("allow_run 0") << "frmCustomer" << false;
        // A missing rights row must count as a refusal, the same as a stored 0.
        QTest::newRow("no rights row") << "frmKind" << false;
        QTest::newRow("no such module") << "frmNoSuch" << false;
    }
    void runRights()
    {
        QFETCH(QString, form);
        QFETCH(bool, allowed);
        tav::ScopedRecordingDialogs rec;
        const int before = useCount(db, form);
        QCOMPARE(SharedHelper().IsHasRightRun(form), allowed);
        // Asking for the right also counts the use: an allowed form goes up by one, a refused one
        // stays as it was. The difference is checked because the counter may already hold earlier
        // uses.
        QCOMPARE(useCount(db, form), before + (allowed ? 1 : 0));
        if (allowed) {
            QVERIFY(rec->shown.empty());
        } else {
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("您没有使用该模块的权限！")});
            QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        }
        QVERIFY(!tav::Err::pending());
    }

    void costRight()
    {
        Helper& h = SharedHelper();
        QVERIFY(h.GetCostShowRight(QStringLiteral("frmGoodsIn")));
        // frmCustomer has a rights row with allow_cost 0 and frmKind has no row; both hide the
        // costs.
        QVERIFY(!h.GetCostShowRight(QStringLiteral("frmCustomer")));
        QVERIFY(!h.GetCostShowRight(QStringLiteral("frmKind")));
    }

    void openingWindowsOnABill_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("presented");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<bool>("refused");
        QTest::newRow("bill window") << "frmGoodsIn"
                                     << "frmGoodsIn"
                                     << "RK0001" << false;
        QTest::newRow("window without ShowBill") << "frmDept"
                                                 << "frmDept"
                                                 << "" << false;
        // A factory is registered for this name below, so the empty result comes from the helper's
        // handling of the name and not from a window that can't be found.
        QTest::newRow("history stock does nothing") << "frmGoodsHistoryStock"
                                                    << ""
                                                    << "" << false;
        QTest::newRow("unknown name") << "frmNoSuchWindow"
                                      << ""
                                      << "" << false;
        // Window names are matched by exact case. The miss is silent: refused is false, so no box
        // may appear.
        QTest::newRow("name in another case") << "frmgoodsin"
                                              << ""
                                              << "" << false;
        QTest::newRow("no rights row") << "frmKind"
                                       << ""
                                       << "" << true;
        QTest::newRow("run right 0") << "frmCustomer"
                                     << ""
                                     << "" << true;
    }
    void openingWindowsOnABill()
    {
        QFETCH(QString, name);
        QFETCH(QString, presented);
        QFETCH(QString, bill);
        QFETCH(bool, refused);
        auto& reg = FormRegistry::instance();
        reg.Clear();
        // frmKind and frmCustomer get a factory as well, so that when they are not presented the
        // reason can only be the run right.
        for (const char* form : {"frmGoodsIn", "frmGoodsHistoryStock", "frmKind", "frmCustomer"})
            reg.Register(QString::fromLatin1(form), [form] {
                auto* w = new BillWindow;
                w->setObjectName(QString::fromLatin1(form));
                return w;
            });
        reg.Register(QStringLiteral("frmDept"), [] {
            auto* w = new QWidget;
            w->setObjectName(QStringLiteral("frmDept"));
            return w;
        });
        QStringList shown;
        // The presenter notes the object name instead of putting a window on screen; this is why
        // the factories set one.
        reg.SetPresenter([&shown](QWidget* w) { shown << w->objectName(); });

        tav::ScopedRecordingDialogs rec;
        SharedHelper().ShowFormByBillNo(name, QStringLiteral("RK0001"));
        QCOMPARE(shown, presented.isEmpty() ? QStringList{} : QStringList{presented});
        // The cast gives null for a missing window and for the plain frmDept widget, so the bill
        // number is compared only where a BillWindow was created.
        if (auto* w = qobject_cast<BillWindow*>(reg.Window(name)))
            QCOMPARE(w->shownBill, bill);
        QCOMPARE(rec->shown.size(), std::size_t(refused ? 1 : 0));
        QVERIFY(!SharedHelper().GetFormByName(QStringLiteral("frmVIP")));
        reg.Clear();
    }

    void stockOfAGoodsIdInATray()
    {
        auto rs =
            SharedHelper().GetSerMoreStock(QStringLiteral("B01"), QStringLiteral("G01"), 1, tav::Decimal(0));
        QVERIFY2(rs, qPrintable(tav::Err::current().description));
        // A0001 and A0002 are the G01 pieces in B01, both with stock_manage_no 1 and label price
        // 0, as in the call. A0003 lies in the same tray but is G02, with 0 and 99.
        QCOMPARE(rs->count(), 2);
        QCOMPARE(rs->value(0, "ser_no").toString(), QStringLiteral("A0001"));
        QCOMPARE(rs->value(0, "box_name").toString(), QStringLiteral("一号盘"));
        QCOMPARE(rs->value(0, "stock_manage_name").toString(), QStringLiteral("计重"));
        // Compared as decimals, so the number of trailing zeros the server sends for 2.25 makes no
        // difference.
        QCOMPARE(tav::toDecimal(rs->value(1, "wgt")).value(), tav::Decimal::parse("2.25").value());
        QVERIFY(!rs->value(0, "cost").isNull()); // the administrator may see costs
    }

    void unreachableServer()
    {
        Helper& h = SharedHelper(); // its messages were loaded while the server was there
        const QString gone = testdb::createDatabase();
        QCOMPARE(testdb::connectShared(gone), 1);
        // The statement is sent through db because PostgreSQL doesn't let a session forbid
        // connections to its own database. The name is put into the text since an identifier can't
        // be a bound parameter.
        testdb::superExec(db, QStringLiteral("alter database \"%1\" allow_connections false").arg(gone));
        // The setting stops new connections only. Pooled ones would go on working, so they are
        // dropped to force a new attempt.
        tav::PgPool::instance().clear();
        {
            tav::ScopedRecordingDialogs rec;
            QVERIFY(!h.ExecuteQuery(QStringLiteral("sp_t_three")));
            QVERIFY(!h.ExecuteQueryWithParamArray(QStringLiteral("sp_t_three")));
            // The box has already told the user, so nothing stays pending. This is the reverse of
            // a procedure that raises, which leaves its error pending and shows no box.
            QVERIFY(!tav::Err::pending());
            QCOMPARE(rec->texts(), (QStringList{"执行sp_t_three失败，数据库无法连接！",
                                                "执行sp_t_three失败，数据库无法连接！"}));
            QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
            bool thrown = false;
            try {
                // This variant has no result with which to signal failure, so the missing
                // connection comes out as an exception; the count of two boxes below shows that it
                // isn't announced as well.
                h.ExecuteProcParamArray(QStringLiteral("sp_t_three"));
            } catch (const tav::DbError&) {
                thrown = true; // goes to the caller
            }
            QVERIFY(thrown);
            QCOMPARE(rec->shown.size(), std::size_t(2));
        }
        testdb::superExec(db, QStringLiteral("alter database \"%1\" allow_connections true").arg(gone));
        // Goes back to the main database and logs in again, so that whatever runs after this finds
        // the connection as initTestCase left it.
        connectAndLogin();
    }
};

QTEST_MAIN(TestHelperServices)
#include "tst_helper_services.moc"
