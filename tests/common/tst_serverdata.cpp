#include "DataAccessor.h"
#include "Decimal.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "PgConnection.h"
#include "SetData.h"
#include "TestDb.h"

#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <thread>

namespace {
QVariantList L(std::initializer_list<QVariant> v) { return QVariantList(v); }
} // namespace

class TestServerData : public QObject
{
    Q_OBJECT
    QString db;

    tav::RecordSetPtr echo(const QVariantList& params)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_t_echo"), params);
        return ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
    }
    int calls() { return testdb::superExec(db, QStringLiteral("select count(*) from t_calls")).rows->value(0, 0).toInt(); }

    // Ends backend `pid` once it sleeps in a call (the call is then under way on the server). The call
    // sleeps longer than a loaded machine takes to get there (kSleepSecs).
    void endWhileItSleeps(const QVariant& pid)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120000
               && testdb::superValue(db, QStringLiteral("select count(*) from pg_stat_activity where pid = $1::int "
                                                        "and wait_event = 'PgSleep'"), {pid}).toInt() != 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        testdb::superValue(db, QStringLiteral("select pg_terminate_backend($1::int, 5000)"), {pid});
    }
    static constexpr int kSleepSecs = 30;
    // Waits until backend `pid` is gone (the server ended it), as long as a loaded machine may take.
    bool gone(const QVariant& pid)
    {
        return QTest::qWaitFor([&] {
            return testdb::superValue(db, QStringLiteral("select count(*) from pg_stat_activity where pid = $1::int"), {pid})
                       .toInt() == 0;
        }, 120000);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/common/fixtures_protocol.sql"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void parameterLists_data()
    {
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("account");
        QTest::newRow("empty list sets nothing") << QVariantList{} << "" << "" << "";
        QTest::newRow("one element sets nothing") << L({"operatemode"}) << "" << "" << "";
        QTest::newRow("names without case") << L({"OPERATEMODE", "NEW", "KeyValue", "RK"}) << "NEW" << "RK" << "";
        QTest::newRow("unknown names skipped") << L({"bogus", 1, "keyvalue", "K1"}) << "" << "K1" << "";
        QTest::newRow("quoted mixed-case argument") << L({"FACCOUNT_NO", "0101"}) << "" << "" << "0101";
        QTest::newRow("order does not matter") << L({"keyvalue", "K", "operatemode", "UPDATE"}) << "UPDATE" << "K" << "";
        QTest::newRow("numbers and nulls") << L({"keyvalue", 12.5, "operatemode", QVariant()}) << "" << "12.5" << "";
        QTest::newRow("quotes stay text") << L({"keyvalue", "'); drop table t_calls; --"}) << ""
                                          << "'); drop table t_calls; --" << "";
    }
    void parameterLists()
    {
        QFETCH(QVariantList, params);
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QString, account);
        auto rs = echo(params);
        QVERIFY2(rs, qPrintable(tav::Err::current().description));
        QVERIFY(!tav::Err::pending());
        QCOMPARE(rs->value(0, QStringLiteral("operatemode")).toString(), mode);
        QCOMPARE(rs->value(0, QStringLiteral("keyvalue")).toString(), key);
        QCOMPARE(rs->value(0, QStringLiteral("faccount_no")).toString(), account);
        QVERIFY(testdb::superExec(db, QStringLiteral("select 1 from t_calls limit 1")).ok); // still there
    }

    void oddListBindsFirstPairRunsAndLeavesErrorPending()
    {
        const int before = calls();
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_t_echo"),
                                                         L({"keyvalue", "ODD", "operatemode"}));
        QVERIFY(!ds);
        QCOMPARE(tav::Err::current().number, tav::ErrNo::SubscriptOutOfRange);
        QCOMPARE(calls(), before + 1);
        QCOMPARE(testdb::superExec(db, QStringLiteral("select key from t_calls order by id desc limit 1"))
                     .rows->value(0, 0).toString(), QStringLiteral("ODD"));
    }

    void namedResults()
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_t_named"), {});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        QCOMPARE(ds->Count(), 2);
        auto main = ds->GetResult(QStringLiteral("MAIN"));
        QVERIFY(main);
        QCOMPARE(main->value(0, QStringLiteral("bill_no")).toString(), QStringLiteral("RK00000001"));
        auto grid = ds->GetResult(QStringLiteral("grid"));
        QCOMPARE(grid->count(), 100);
        QCOMPARE(tav::toDecimal(grid->value(99, QStringLiteral("wgt")))->toString(), QStringLiteral("150.0000"));
        grid->moveLast();
        QCOMPARE(ds->GetResult(QStringLiteral("Grid")).get(), grid.get()); // one object, its cursor kept
        QCOMPARE(ds->GetResult(QStringLiteral("Grid"))->position(), 99);
        QVERIFY(!ds->GetResult(QStringLiteral("ignored")));
    }

    void namedResultFailures_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<bool>("errorPending");
        QTest::newRow("too few results") << "sp_t_short" << true;
        QTest::newRow("names equal but for case") << "sp_t_dup" << true;
        QTest::newRow("only results without columns") << "sp_t_countsonly" << false;
        QTest::newRow("unknown procedure") << "sp_t_nosuch" << true;
        QTest::newRow("not a procedure name") << "sp_t_echo; drop table t_calls" << true;
    }
    void namedResultFailures()
    {
        QFETCH(QString, proc);
        QFETCH(bool, errorPending);
        tav::ScopedRecordingDialogs rec;
        QVERIFY(!SharedDataAccessor()->ExecuteProcedure(proc, {}));
        QCOMPARE(tav::Err::pending(), errorPending);
        QVERIFY(rec->shown.empty());
        QVERIFY(testdb::superExec(db, QStringLiteral("select 1 from t_calls limit 1")).ok);
    }

    // The cursors are fetched after the call: one that fails then undoes what the call wrote, and the
    // connection is usable at once.
    void cursorFailingAtFetchUndoesTheCall()
    {
        tav::ScopedRecordingDialogs rec;
        QVERIFY(!SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_t_latefail"), {}));
        QVERIFY(tav::Err::pending());
        QCOMPARE(tav::Err::current().sqlState, QStringLiteral("22012"));
        QCOMPARE(testdb::superExec(db, QStringLiteral("select count(*) from t_calls where mode = 'latefail'")).rows->value(0, 0).toInt(), 0);
        tav::Err::clear();
        QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_t_three"), {}));
        QVERIFY(!tav::Err::pending());
    }

    void lastResultAndRaisedMessages()
    {
        auto da = SharedDataAccessor();
        auto rs = da->ExecuteProcedureOnly(QStringLiteral("sp_t_three"), {});
        QVERIFY(rs);
        QCOMPARE(rs->value(0, 0).toInt(), 3);
        auto plain = da->ExecuteProcedureOnly(QStringLiteral("sp_t_plain"), L({"n", 3}));
        QVERIFY(plain);
        QCOMPARE(plain->count(), 3);

        tav::ScopedRecordingDialogs rec;
        QVERIFY(!da->ExecuteProcedure(QStringLiteral("sp_t_raise"), L({"keyvalue", "XS001"})));
        QCOMPARE(tav::Err::current().description, QStringLiteral("单据 XS001 不存在"));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.bill.notExists"));
        QVERIFY(rec->shown.empty());
        // the next call starts clean
        QVERIFY(da->ExecuteProcedureOnly(QStringLiteral("sp_t_three"), {}));
        QVERIFY(!tav::Err::pending());
    }

    void numberServiceUsesTheCallersConnection()
    {
        auto da = SharedDataAccessor();
        QVERIFY(!da->ExecuteProcedureRS(QStringLiteral("sp_t_three"), {})); // not opened by the caller
        QVERIFY(tav::Err::pending());
        QVERIFY(da->OpenConnection());
        auto rs = da->ExecuteProcedureRS(QStringLiteral("sp_t_echo"), L({"keyvalue"}));
        da->CloseConnection();
        QVERIFY(rs);
        QCOMPARE(rs->value(0, QStringLiteral("keyvalue")).toString(), QString());
    }

    void statements()
    {
        tav::ScopedRecordingDialogs rec;
        auto da = SharedDataAccessor();
        auto del = da->Execute(QStringLiteral("select count(*) from pg_class where relname = $1"), false,
                               L({"t_calls"}));
        QVERIFY(del);
        QCOMPARE(del->value(0, 0).toLongLong(), 1LL);
        QVERIFY(rec->shown.empty());
        // the client role writes no table directly; the failure is shown, nothing stays pending
        QVERIFY(!da->Execute(QStringLiteral("delete from t_calls"), false));
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Exclamation);
    }

    // A lost connection, the statement time limit and the server's number range reach the pending
    // error in the message table's words: from the messages the Helper holds (changed here so that
    // they tell themselves apart), else the built-in fallback; never libpq's English text.
    void serverFailuresInMessageTableWords_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("key");
        QTest::newRow("numeric field overflow") << "overflow" << "main.db.numericOverflow";
        QTest::newRow("statement timeout") << "timeout" << "main.db.timeout";
        QTest::newRow("backend ended under the call") << "killed" << "main.db.connectionLost";
    }
    void serverFailuresInMessageTableWords()
    {
        QFETCH(QString, failure);
        QFETCH(QString, key);
        const QString seeded =
            testdb::superValue(db, QStringLiteral("select message from tbSystemMessage where message_id = $1"), {key}).toString();
        QVERIFY(!seeded.isEmpty());
        const QString changed = seeded + QStringLiteral("（测试）");
        testdb::superExec(db, QStringLiteral("update tbSystemMessage set message = $2 where message_id = $1"), {key, changed});
        for (const bool held : {false, true}) {
            ReleaseSharedHelper();
            if (held)
                SharedHelper().LoadCaches();
            ServerDataConnection c;
            QCOMPARE(c.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db), 1);
            QString procedure = QStringLiteral("sp_t_echo");
            if (failure == u"overflow") {
                procedure = QStringLiteral("sp_t_overflow");
            } else if (failure == u"timeout") {
                QVERIFY(c.Execute(QStringLiteral("set statement_timeout = 100")));
                procedure = QStringLiteral("sp_t_sleep");
            } else {
                QVERIFY(c.Execute(QStringLiteral("set statement_timeout = 0"))); // the pool's connection may carry one
                procedure = QStringLiteral("sp_t_sleep");
            }
            std::thread killer;
            if (failure == u"killed") {
                const auto pid = c.Execute(QStringLiteral("select pg_backend_pid()"));
                QVERIFY(pid);
                killer = std::thread([this, pid = pid->value(0, 0)] { endWhileItSleeps(pid); });
            }
            tav::ScopedRecordingDialogs rec;
            const bool answered = c.ExecuteProcedure(procedure, L({"secs", kSleepSecs})) != nullptr;
            if (killer.joinable())
                killer.join();
            QVERIFY(!answered);
            QVERIFY(tav::Err::pending());
            QCOMPARE(tav::Err::current().hint, key);
            QCOMPARE(tav::Err::current().description, held ? changed : seeded);
            QVERIFY(rec->shown.empty());
            c.CloseConnection();
        }
        ReleaseSharedHelper();
        testdb::superExec(db, QStringLiteral("update tbSystemMessage set message = $2 where message_id = $1"), {key, seeded});
    }

    // A connection the server ended while it stood unused (its idle time-out, an administrator, a
    // restart) is taken anew before the next call, which answers: nothing had been sent on it. One
    // ended under a call reports that call lost, and the next call connects again.
    void aConnectionTheServerEndedIsTakenAnew()
    {
        tav::ScopedRecordingDialogs rec;
        ServerDataConnection c;
        QCOMPARE(c.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db), 1);
        const auto answers = [&c] { return c.ExecuteProcedure(QStringLiteral("sp_t_echo"), L({"keyvalue", "x"})) != nullptr; };
        QVERIFY(c.Execute(QStringLiteral("set idle_session_timeout = 100")));
        const auto idle = c.Execute(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(gone(idle->value(0, 0)));
        QVERIFY2(answers(), qPrintable(tav::Err::current().description));
        const auto pid = c.Execute(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(testdb::superValue(db, QStringLiteral("select pg_terminate_backend($1::int, 5000)"), {pid->value(0, 0)}).toBool());
        QVERIFY2(answers(), qPrintable(tav::Err::current().description));
        QVERIFY(c.Execute(QStringLiteral("select 1")));
        std::thread killer([this, pid = c.Execute(QStringLiteral("select pg_backend_pid()"))->value(0, 0)] { endWhileItSleeps(pid); });
        const bool answered = c.ExecuteProcedure(QStringLiteral("sp_t_sleep"), L({"secs", kSleepSecs})) != nullptr;
        killer.join();
        QVERIFY(!answered);
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.db.connectionLost"));
        QVERIFY2(answers(), qPrintable(tav::Err::current().description));
        QVERIFY(rec->shown.empty());
        c.CloseConnection();
        // the pool hands out no connection the server ended while it lay idle there
        auto& pool = tav::PgPool::instance();
        pool.clear();
        ServerDataConnection d;
        QCOMPARE(d.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db), 1);
        const auto pooled = d.Execute(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(d.Execute(QStringLiteral("set idle_session_timeout = 100")));
        d.CloseConnection();
        QCOMPARE(pool.idleCount(), 1);
        QVERIFY(gone(pooled->value(0, 0)));
        QVERIFY(d.OpenConnection());
        QVERIFY(d.Execute(QStringLiteral("select 1")));
        d.CloseConnection();
    }

    void connectionsArePooledAndCarryTheSession()
    {
        auto& pool = tav::PgPool::instance();
        auto da = SharedDataAccessor();
        QVERIFY(da->OpenConnection());
        QVERIFY(da->OpenConnection()); // open already: untouched
        da->CloseConnection();
        const int idle = pool.idleCount();
        QVERIFY(idle >= 1);
        QVERIFY(da->OpenConnection());
        QCOMPARE(pool.idleCount(), idle - 1); // taken from the pool, not connected anew
        da->CloseConnection();

        ServerDataConnection::SetSessionToken(QStringLiteral("abc123"));
        QCOMPARE(pool.idleCount(), idle); // a connection without a session stays for the next login
        auto rs = da->ExecuteProcedureOnly(QStringLiteral("sp_t_session"), {});
        QCOMPARE(rs->value(0, 0).toString(), QStringLiteral("abc123"));
        QCOMPARE(pool.idleCount(), idle + 1);
        ServerDataConnection::SetSessionToken(QString());
        QCOMPARE(pool.idleCount(), idle); // the session's connection is gone with it
        rs = da->ExecuteProcedureOnly(QStringLiteral("sp_t_session"), {});
        QVERIFY(rs->value(0, 0).toString().isEmpty());
    }

    void initConnectionFailuresShowNothing()
    {
        tav::ScopedRecordingDialogs rec;
        ServerDataConnection c;
        QCOMPARE(c.InitConnection(testdb::serverAddress(), testdb::env().clientUser, QStringLiteral("wrong"), db), 0);
        QVERIFY(!tav::Err::pending());
        QVERIFY(!c.OpenConnection()); // never initialised: the notice, false
        QCOMPARE(rec->texts(), QStringList{QString::fromUtf8(kCannotConnectText)});
        ServerDataConnection ok;
        QCOMPARE(ok.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db), 1);
        QCOMPARE(ok.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db), 0);
        QCOMPARE(SetData::TestServerConnection(testdb::serverAddress(), testdb::env().clientUser,
                                               testdb::env().clientPassword, db, 5), short(1));
    }

    void transactionsSpanCallsOnAnOpenConnection()
    {
        ServerDataConnection c;
        QCOMPARE(c.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db), 1);
        const int before = calls();
        c.BeginTrans();
        QVERIFY(c.ExecuteProcedure(QStringLiteral("sp_t_echo"), L({"keyvalue", "T1"})));
        c.RollbackTrans();
        QCOMPARE(calls(), before);
        c.CloseConnection();
        QVERIFY_THROWS_EXCEPTION(tav::DbError, c.BeginTrans());
    }

    // A query run again is prepared once and run by name; the kept statements survive a view that
    // changes its columns, a transaction that fails, and a server that forgot them; their number stays
    // bounded and dropped ones are released on the server.
    void repeatedQueriesArePrepared()
    {
        tav::PgSettings s;
        s.host = testdb::env().socketDir;
        s.port = testdb::env().port;
        s.user = QStringLiteral("postgres");
        s.database = db;
        auto c = tav::PgConnection::connect(s);
        QVERIFY(c);
        // run once only, so never prepared itself; dropped statements are released before it runs
        auto serverSide = [&] {
            return c->exec(QStringLiteral("select count(*) from pg_prepared_statements where name like 'tav_s%'"))
                .rows->value(0, 0)
                .toInt();
        };
        QVERIFY(c->exec(QStringLiteral("create view t_prep as select 1 as a")).ok);
        const QString q = QStringLiteral("select * from t_prep where a = $1");
        for (int i = 0; i < 3; ++i) {
            auto r = c->exec(q, {1});
            QVERIFY2(r.ok, qPrintable(r.error.description));
            QCOMPARE(r.rows->count(), 1);
        }
        QCOMPARE(c->preparedCount(), 1);

        // the view gains a column: the statement runs as it is and answers the new columns
        QVERIFY(c->exec(QStringLiteral("create or replace view t_prep as select 1 as a, 2 as b")).ok);
        auto r = c->exec(q, {1});
        QVERIFY2(r.ok, qPrintable(r.error.description));
        QCOMPARE(r.rows->fieldCount(), 2);
        QCOMPARE(c->exec(q, {1}).rows->fieldCount(), 2);

        // inside a transaction the same change fails that transaction, which then rolls back cleanly
        QVERIFY(c->exec(q, {1}).ok);
        QVERIFY(c->exec(QStringLiteral("create or replace view t_prep as select 1 as a, 2 as b, 3 as c")).ok);
        QVERIFY(c->exec(QStringLiteral("begin")).ok);
        QVERIFY(!c->exec(q, {1}).ok);
        QVERIFY(c->exec(QStringLiteral("rollback")).ok);
        QVERIFY(c->exec(q, {1}).ok);
        QCOMPARE(c->exec(q, {1}).rows->fieldCount(), 3);

        // a faulty query gives its own error every time, inside a transaction too
        for (int i = 0; i < 3; ++i)
            QVERIFY(c->exec(QStringLiteral("select * from t_missing where a = $1"), {1}).error.description.contains(
                QLatin1String("t_missing")));
        QVERIFY(c->exec(QStringLiteral("begin")).ok);
        QVERIFY(c->exec(QStringLiteral("select * from t_missing where a = $1"), {1}).error.description.contains(
            QLatin1String("t_missing")));
        QVERIFY(c->exec(QStringLiteral("rollback")).ok);

        // the server forgot every statement: the next run still answers
        QVERIFY(c->exec(QStringLiteral("deallocate all")).ok);
        r = c->exec(q, {1});
        QVERIFY2(r.ok, qPrintable(r.error.description));
        QCOMPARE(r.rows->count(), 1);

        // many different queries: the kept ones stay within the bound on both sides
        for (int i = 0; i < tav::PgConnection::kStatementCacheSize + 40; ++i)
            for (int k = 0; k < 2; ++k)
                QVERIFY(c->exec(QStringLiteral("select %1 + $1").arg(i), {1}).ok);
        QVERIFY(c->preparedCount() <= tav::PgConnection::kStatementCacheSize);
        QCOMPARE(serverSide(), c->preparedCount());
        QVERIFY(c->exec(QStringLiteral("drop view t_prep")).ok);
    }
};

QTEST_GUILESS_MAIN(TestServerData)
#include "tst_serverdata.moc"
