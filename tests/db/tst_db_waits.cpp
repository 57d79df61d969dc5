// Waits between tills, judged from what the server really does and who really holds: a check stalled on
// its own till is no work of the server's, the till that holds what another waits for is the one ended
// and no other, a lock taken with no business call behind it is judged all the same, and a heartbeat
// sent again too soon costs nothing. Each till is a login session with connections of its own, as the
// tills' programs hold them; a hostile till sends its own statements.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "PgConnection.h"
#include "SaleFixture.h"
#include "TestDb.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <libpq-fe.h>
#include <thread>

namespace db_waits {

// Clerks who sell and check, members with points of their own, and pieces of their own for each case.
const char* const kSql = R"SQL(
set role tavaro_owner;
insert into tbRole (role_no, role_name) values ('CLERK', '营业员');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no) values
  ('C1', '营业员甲', crypt('c1-pass', gen_salt('bf', 4)), 'D010101', 'CLERK'),
  ('C2', '营业员乙', crypt('c2-pass', gen_salt('bf', 4)), 'D010101', 'CLERK'),
  ('C3', '营业员丙', crypt('c3-pass', gen_salt('bf', 4)), 'D010101', 'CLERK'),
  ('C4', '营业员丁', crypt('c4-pass', gen_salt('bf', 4)), 'D010101', 'CLERK');
insert into tbRoleRight (role_no, model_no, allow_run, allow_add, allow_edit, allow_check, allow_uncheck, allow_data)
values ('CLERK', 'frmGoodsSale', -1, -1, -1, -1, -1, 0);
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, check_status) values
  ('V2', '李会员', 'G1', 'D010101', 1), ('V3', '赵会员', 'G1', 'D010101', 1);
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point) values
  ('V1', '99', 100, 100), ('V2', '99', 100, 100), ('V3', '99', 100, 100);
insert into tbGoods (ser_no, type, goods_id, goods_name, sale_type_no, is_single, status, label_prc, unit_label_prc)
  values ('FEEW', 'fee', 'F1', '刻字费', 0, 0, 1, 50, 50);
insert into tbGoods (ser_no, goods_id, goods_name, sale_type_no, is_single, status, label_prc)
select 'REGW' || n, 'G1', '登记商品', 0, -1, 1, 800 from generate_series(1, 3) n;
)SQL";

using Line = QMap<QString, QString>;

Line feeLine()
{
    return Line{{"ser_no", "FEEW"}, {"qty", "1"},      {"sale_type_no", "0"}, {"sale_prc", "50"},
                {"sale_amt", "50"}, {"discount", "1"}, {"discount_amt", "0"}, {"amt", "50"}};
}

Line pieceLine(const QString& ser)
{
    return Line{{"ser_no", ser},     {"qty", "1"},      {"sale_type_no", "0"}, {"sale_prc", "800"},
                {"sale_amt", "800"}, {"discount", "1"}, {"discount_amt", "0"}, {"amt", "800"}};
}

const QString kCheck = QStringLiteral(
    "select count(*) from sp_goodssale_check(operator => '', keyvalue => $1, check_value => 1)");

} // namespace db_waits

namespace dw = db_waits;

class TestDbWaits : public QObject
{
    Q_OBJECT
    QString db;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    void setBound(int seconds)
    {
        superValue("update tbParam set key_value = $1 where key_id = 'lockHoldMaxSec' returning 1",
                   {QString::number(seconds)});
    }

    // A new retail sale of the shop for member `member` ("" none) with `lines`, saved by the clerk logged in
    // on the shared data-access object: its number.
    QString saveSale(const QString& member, const QList<dw::Line>& lines)
    {
        const dw::Line head{
            {"bill_date", QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00")},
            {"dept_no", "D010101"},
            {"remark", ""},
            {"vip_no", member}};
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSale_oprt"),
            {"operatemode", "NEW", "operator", "", "keyvalue", "XS", "main", testdb::requestDoc({head}),
             "grid", testdb::requestDoc(lines), "metal", testdb::requestDoc({})});
        const QString why = ds ? QString() : tav::Err::current().description;
        tav::Err::clear();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        const QString bill =
            main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
        if (bill.isEmpty())
            qWarning("save refused: %s", qPrintable(why));
        return bill;
    }

    // Checks `bill` as the clerk on the shared data-access object: "" when done, else the refusal's key
    // (its text in *text).
    QString check(const QString& bill, QString* text = nullptr)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_GoodsSale_CHECK"), {"operator", "", "keyvalue", bill, "check_value", 1});
        const QString hint = ds ? QString() : tav::Err::current().hint;
        if (text)
            *text = ds ? QString() : tav::Err::current().description;
        tav::Err::clear();
        return hint;
    }

    // Checks `bill` again and again, as a clerk told to try later does, until it goes through or `withinMs`
    // have passed: whether it went through. Every answer comes within a few seconds and is either done or
    // one of `busyKeys` in the system's words, never a time-out.
    bool checkUntilDone(const QString& bill, const QStringList& busyKeys, int withinMs)
    {
        QElapsedTimer all;
        all.start();
        while (all.elapsed() < withinMs) {
            QElapsedTimer one;
            one.start();
            QString text;
            const QString key = check(bill, &text);
            if (one.elapsed() > 5000) {
                qWarning("a check took %lld ms: %s", one.elapsed(), qPrintable(text));
                return false;
            }
            if (key.isEmpty())
                return true;
            if (!busyKeys.contains(key)) {
                qWarning("refused with %s: %s", qPrintable(key), qPrintable(text));
                return false;
            }
            QTest::qWait(300);
        }
        return false;
    }

    struct Till
    {
        QString token;
        std::unique_ptr<tav::PgConnection> conn;
        int pid = 0;
    };

    // A till's login and one connection of its program, its server process number.
    Till till(const QString& empl)
    {
        Till t;
        t.token = testdb::login(empl, empl.toLower() + QStringLiteral("-pass"));
        if (t.token.isEmpty())
            return t;
        t.conn = testdb::clientConnection(db, t.token);
        const auto r =
            t.conn ? t.conn->exec(QStringLiteral("select pg_backend_pid()")) : tav::StatementResult{};
        t.pid = r.ok ? r.rows->value(0, 0).toInt() : 0;
        if (t.conn)
            t.conn->exec(QStringLiteral("set idle_in_transaction_session_timeout = 0"));
        return t;
    }

    bool alive(int pid)
    {
        return superValue("select count(*) from pg_stat_activity where pid = $1", {pid}).toInt() == 1;
    }

    void endAll(std::initializer_list<int> pids)
    {
        for (int pid : pids)
            superValue("select count(pg_terminate_backend(pid)) from pg_stat_activity where pid = $1", {pid});
    }

    // The clerk C1 logged in on the shared data-access object, as the till that waits.
    void asWaiter()
    {
        testdb::logout();
        QVERIFY(!testdb::login(QStringLiteral("C1"), QStringLiteral("c1-pass")).isEmpty());
        ReleaseSharedHelper();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(dw::kSql), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        testdb::logout();
    }

    void init()
    {
        setBound(30);
        asWaiter();
    }

    // A till asks for all the server's messages and plans, checks a sale of a piece inside a transaction
    // it keeps open, and stops reading its connection. Nothing of the check waits on that till (the
    // business functions' messages are their own), and once the check is done the till is a holder like
    // any other: another till's check of the piece goes through within the bound and a few seconds.
    void stalledOnItsOwnTillIsNoWork()
    {
        const QString held = saveSale({}, {dw::pieceLine(QStringLiteral("REGW1"))});
        const QString mine = saveSale({}, {dw::pieceLine(QStringLiteral("REGW1"))});
        QVERIFY(!held.isEmpty() && !mine.isEmpty());
        const QString token = testdb::login(QStringLiteral("C2"), QStringLiteral("c2-pass"));
        QVERIFY(!token.isEmpty());
        const QStringList address = testdb::serverAddress().split(u',');
        const QByteArray conninfo =
            QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5 options='-c tavaro.session=%6'")
                .arg(address.value(0), address.value(1), testdb::env().clientUser,
                     testdb::env().clientPassword, db, token)
                .toUtf8();
        PGconn* raw = PQconnectdb(conninfo.constData());
        const auto closed = qScopeGuard([raw] { PQfinish(raw); });
        QCOMPARE(PQstatus(raw), CONNECTION_OK);
        const int holderPid = PQbackendPID(raw);
        for (const char* setting :
             {"set client_min_messages = debug5", "set debug_print_plan = on", "set statement_timeout = 0",
              "set idle_in_transaction_session_timeout = 0", "begin"}) {
            PGresult* r = PQexec(raw, setting);
            QCOMPARE(PQresultStatus(r), PGRES_COMMAND_OK);
            PQclear(r);
        }
        // the check is sent and never read
        QVERIFY(PQsendQuery(
            raw, QStringLiteral("select count(*) from sp_goodssale_check(operator => '', keyvalue => '%1', "
                                "check_value => 1)")
                     .arg(held)
                     .toUtf8()
                     .constData()));
        // (its check done: the till's server process waits on the till)
        QElapsedTimer sent;
        sent.start();
        while (superValue("select wait_event_type from pg_stat_activity where pid = $1", {holderPid})
                       .toString() != u"Client" &&
               sent.elapsed() < 10000)
            QTest::qWait(50);
        asWaiter();
        setBound(3);
        QVERIFY(checkUntilDone(mine, {QStringLiteral("stock.piece.busy")}, 15000));
        QVERIFY(!alive(holderPid));
        QCOMPARE(superValue("select check_status from tbGoodsSale where bill_no = $1", {mine}).toInt(), 1);
        QCOMPARE(superValue("select check_status from tbGoodsSale where bill_no = $1", {held}).toInt(), 0);
    }

    // A check that waits on a lock another connection of its own till holds does no work of the server's:
    // the till's first connection holds a piece idle in its transaction, its second checks a sale of that
    // piece for member V2 and waits for it; the third till's check of a sale for V2 waits on the second.
    // The idle first connection is ended, the second's check goes through, and so does the third's.
    void waitingOnItsOwnTillIsNoWork()
    {
        const QString pieceHeld = saveSale({}, {dw::pieceLine(QStringLiteral("REGW2"))});
        const QString both = saveSale(QStringLiteral("V2"), {dw::pieceLine(QStringLiteral("REGW2"))});
        const QString mine = saveSale(QStringLiteral("V2"), {dw::feeLine()});
        QVERIFY(!pieceHeld.isEmpty() && !both.isEmpty() && !mine.isEmpty());
        Till first = till(QStringLiteral("C2"));
        QVERIFY(first.conn);
        // the same program's second connection
        auto second = testdb::clientConnection(db, first.token);
        QVERIFY(second);
        const int secondPid =
            second->exec(QStringLiteral("select pg_backend_pid()")).rows->value(0, 0).toInt();
        QVERIFY(first.conn->exec(QStringLiteral("begin")).ok);
        const auto h = first.conn->exec(dw::kCheck, {pieceHeld});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult stalled;
        std::thread waiting([&] { stalled = second->exec(dw::kCheck, {both}); });
        const auto joined = qScopeGuard([&] {
            endAll({first.pid, secondPid});
            if (waiting.joinable())
                waiting.join();
        });
        QTest::qWait(100);
        asWaiter();
        QVERIFY(checkUntilDone(mine, {QStringLiteral("vip.card.busy"), QStringLiteral("vip.points.busy")},
                               15000));
        waiting.join();
        QVERIFY2(stalled.ok, qPrintable(stalled.error.description));
        QVERIFY(!alive(first.pid));
        QCOMPARE(superValue("select count(*) from tbGoodsSale where bill_no in ($1, $2) and check_status = 1",
                            {both, mine})
                     .toInt(),
                 2);
    }

    // Till B holds member V2's card idle in its transaction; till D holds V3's and works on past the bound;
    // till A holds V1's and works on. Till C's check of a sale for V1 is told the card is busy while A is
    // within the bound, and goes through once A has held it past the bound: A is ended, and B and D, who
    // hold nothing C wants, never are.
    void onlyTheHolderIsEnded()
    {
        const QString forB = saveSale(QStringLiteral("V2"), {dw::feeLine()});
        const QString forD = saveSale(QStringLiteral("V3"), {dw::feeLine()});
        const QString forA = saveSale(QStringLiteral("V1"), {dw::feeLine()});
        const QString forC = saveSale(QStringLiteral("V1"), {dw::feeLine()});
        QVERIFY(!forB.isEmpty() && !forD.isEmpty() && !forA.isEmpty() && !forC.isEmpty());
        Till b = till(QStringLiteral("C2")), d = till(QStringLiteral("C3")), a = till(QStringLiteral("C4"));
        QVERIFY(b.conn && d.conn && a.conn);
        setBound(4);
        std::thread dWorks, aWorks;
        const auto joined = qScopeGuard([&] {
            endAll({a.pid, b.pid, d.pid});
            for (std::thread* t : {&dWorks, &aWorks})
                if (t->joinable())
                    t->join();
        });
        for (auto* t : {&b, &d}) {
            QVERIFY(t->conn->exec(QStringLiteral("begin")).ok);
            const auto r = t->conn->exec(dw::kCheck, {t == &b ? forB : forD});
            QVERIFY2(r.ok, qPrintable(r.error.description));
        }
        dWorks = std::thread([&] { d.conn->exec(QStringLiteral("select pg_sleep(60)")); });
        QTest::qWait(4500); // D and B are in their transactions past the bound now
        QVERIFY(a.conn->exec(QStringLiteral("begin")).ok);
        const auto r = a.conn->exec(dw::kCheck, {forA});
        QVERIFY2(r.ok, qPrintable(r.error.description));
        aWorks = std::thread([&] { a.conn->exec(QStringLiteral("select pg_sleep(60)")); });
        QTest::qWait(200);

        asWaiter();
        QElapsedTimer t;
        t.start();
        QString text;
        const QString busy = check(forC, &text);
        QVERIFY2(busy == u"vip.points.busy" || busy == u"vip.card.busy", qPrintable(busy));
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QVERIFY2(text.contains(QStringLiteral("V1")), qPrintable(text));
        QVERIFY(alive(a.pid) && alive(b.pid) && alive(d.pid));
        QVERIFY(checkUntilDone(forC, {QStringLiteral("vip.points.busy"), QStringLiteral("vip.card.busy")},
                               20000));
        QVERIFY(!alive(a.pid));
        QVERIFY(alive(b.pid));
        QVERIFY(alive(d.pid));
    }

    // A till locks what it may read (no business call, no mark of its start) and keeps its transaction:
    // the administrator's change of the stock table waits behind it, and every till's check behind that.
    // The heartbeats' lookout judges it as any holder: ended past the bound, and the checks go on.
    void lockWithoutABusinessCallIsJudged()
    {
        const QString mine = saveSale({}, {dw::pieceLine(QStringLiteral("REGW3"))});
        QVERIFY(!mine.isEmpty());
        Till t = till(QStringLiteral("C2"));
        QVERIFY(t.conn);
        QVERIFY(t.conn->exec(QStringLiteral("begin")).ok);
        const auto l = t.conn->exec(QStringLiteral("lock table tbGoodsStock_View in access share mode"));
        QVERIFY2(l.ok, qPrintable(l.error.description));
        setBound(2);
        auto admin = testdb::superConnection(db);
        tav::StatementResult altered;
        std::thread altering([&] {
            altered = admin->exec(QStringLiteral("alter table tbGoodsStock alter column qty set default 0"));
        });
        const auto joined = qScopeGuard([&] {
            endAll({t.pid});
            if (altering.joinable())
                altering.join();
        });
        QElapsedTimer w;
        w.start();
        while (alive(t.pid) && w.elapsed() < 15000) {
            QTest::qWait(300);
            QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        }
        QVERIFY(!alive(t.pid));
        altering.join();
        QVERIFY2(altered.ok, qPrintable(altered.error.description));
        QCOMPARE(check(mine), QString());
    }

    // Beats sent as fast as a till can send them write the session's mark at most once a second.
    void beatsAgainTooSoonWriteNothing()
    {
        const auto seen = [this] {
            return superValue("select seen_at::text from tbSession where empl_no = 'C1' order by created_at "
                              "desc, seen_at desc "
                              "limit 1")
                .toString();
        };
        QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        const QString first = seen();
        for (int i = 0; i < 3; ++i)
            QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        QCOMPARE(seen(), first);
        QTest::qWait(1100);
        QVERIFY(SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_session_alive"), {}));
        QVERIFY(seen() != first);
    }
};

QTEST_GUILESS_MAIN(TestDbWaits)
#include "tst_db_waits.moc"
