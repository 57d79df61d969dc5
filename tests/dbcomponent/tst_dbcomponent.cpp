// The database component as its client sees it: DbCore created by name through the registration
// file, request documents, connections with a hot standby, named results, the retry rule, and the
// direct calls and local side. Two clusters of the test's own: a primary and its standby (the
// last test stops the primary).

#include "ComponentRegistry.h"
#include "Decimal.h"
#include "DbCore.h"
#include "MessageSeam.h"
#include "PgConnection.h"
#include "SqliteDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using pelvan::DbCore;
using tav::MsgReply;

namespace {

struct Cluster
{
    QString dir, socket;
    int port = 0;
    QString address() const { return QStringLiteral("127.0.0.1,%1").arg(port); }
};

// Takes the program as the first entry of args and the rest as its arguments, waits for it, and
// returns its standard output even when it failed. *ok is set anew on each call and is false when
// the program did not start, ran past the limit, crashed or gave a non-zero exit code, so read it
// only after the call.
QString runScript(const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(args.first(), args.mid(1));
    // a cluster's initdb and start: minutes on a machine loaded with a parallel build and test run
    *ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        qWarning("%s: %s", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Looks for the two settings anywhere in the output; a value ends at the first white space. A
// missing port leaves port at 0 and gives false, so a script that failed without printing both is
// caught here as well as through its exit code.
bool parseEnv(const QString& out, Cluster& c)
{
    const auto host = QRegularExpression(QStringLiteral("PGHOST=(\\S+)")).match(out);
    const auto port = QRegularExpression(QStringLiteral("PGPORT=(\\d+)")).match(out);
    c.socket = host.captured(1);
    c.port = port.captured(1).toInt();
    return host.hasMatch() && port.hasMatch();
}

// The functions follow the component's answer form: the first open cursor is an empty directory
// whose column names name the cursors after it. Several break that form on purpose: closed cursors
// first, more names than results, a name twice, no cursor at all. fx_die_once ends its own backend
// when the sequence gives 1; a sequence step is not undone when the session dies, so the next call
// gets 2 and answers. The grants on fx_log and the sequences are needed because fx_write and
// fx_read run with the caller's rights, which are pelvan_client's.
const char* const kFixture = R"SQL(
create table fx_log (id serial primary key, note text);
create sequence fx_die;
create function fx_echo(main text default null, grid text default null, note text default null)
returns setof refcursor language plpgsql as $$
declare d refcursor; m refcursor; g refcursor;
begin
  open d for select null::text as "main", null::text as "Grid" where false; return next d;
  open m for select fx_echo.main as doc, fx_echo.note as note; return next m;
  open g for select fx_echo.grid as doc; return next g;
end $$;
create function fx_closed_first() returns setof refcursor language plpgsql as $$
declare d refcursor; a refcursor;
begin
  return next null::refcursor; return next null::refcursor;
  open d for select null::int as "A" where false; return next d;
  open a for select 42 as v; return next a;
end $$;
create function fx_no_sets() returns setof refcursor language plpgsql as $$ begin return; end $$;
create function fx_main_grid() returns setof refcursor language plpgsql as $$
declare d refcursor; a refcursor; b refcursor;
begin
  open d for select null::int as "main", null::int as "Grid" where false; return next d;
  open a for select 'first'::text as v; return next a;
  open b for select 'second'::text as v; return next b;
end $$;
create function fx_three_two() returns setof refcursor language plpgsql as $$
declare d refcursor; a refcursor; b refcursor;
begin
  open d for select 1 as x, 2 as y, 3 as z where false; return next d;
  open a for select 1 as v; return next a;
  open b for select 2 as v; return next b;
end $$;
create function fx_three_one() returns setof refcursor language plpgsql as $$
declare d refcursor; a refcursor;
begin
  open d for select 1 as x, 2 as y, 3 as z where false; return next d;
  open a for select 1 as v; return next a;
end $$;
create function fx_nothing() returns setof refcursor language plpgsql as $$
declare d refcursor;
begin
  open d for select 1 as " NOTHING " where false; return next d;
end $$;
create function fx_dup() returns setof refcursor language plpgsql as $$
declare d refcursor; a refcursor; b refcursor;
begin
  open d for select 1 as "a", 2 as "A" where false; return next d;
  open a for select 1 as v; return next a;
  open b for select 2 as v; return next b;
end $$;
create function fx_raise() returns setof refcursor language plpgsql as $$
begin raise exception 'fx refused'; end $$;
create function fx_die_once() returns setof refcursor language plpgsql as $$
declare d refcursor; a refcursor;
begin
  if nextval('fx_die') = 1 then perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(5); end if;
  open d for select 1 as "main" where false; return next d;
  open a for select 'alive'::text as v; return next a;
end $$;
create function fx_sleep() returns setof refcursor language plpgsql as $$
declare d refcursor;
begin perform pg_sleep(3); open d for select 1 as "NOTHING" where false; return next d; end $$;
create function fx_write(note text default null) returns setof refcursor language plpgsql as $$
declare d refcursor; a refcursor;
begin
  insert into fx_log(note) values (fx_write.note);
  open d for select 1 as "main" where false; return next d;
  open a for select count(*)::int as n from fx_log; return next a;
end $$;
grant select, insert on fx_log to pelvan_client;
grant usage, update on all sequences in schema public to pelvan_client;
create function fx_read() returns setof refcursor language plpgsql as $$
declare d refcursor; a refcursor;
begin
  open d for select 1 as "main" where false; return next d;
  open a for select count(*)::int as n, pg_is_in_recovery() as standby from fx_log; return next a;
end $$;
-- direct calls
create function fx_rows(a int, b text) returns setof refcursor language plpgsql as $$
declare c refcursor;
begin open c for select g as n, b || g as t from generate_series(1, a) g; return next c; end $$;
create function fx_out(x int, out result int) language plpgsql as $$ begin result := x * 10; end $$;
create function fx_scalar(x int, y int) returns int language sql as $$ select x + y $$;
create function fx_null(x int) returns text language sql as $$ select null::text $$;
)SQL";

} // namespace

// Qt Test runs the private slots in the order they are declared, and each _data slot feeds the
// test of the same name. A new test that needs the primary must therefore be declared before
// mainDown. The tests share the clusters and fx_log, so a test that counts rows there compares
// with a count taken before, or looks for a note of its own.
class TestDbComponent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void registration();
    void documents_data();
    void documents();
    void misuse_data();
    void misuse();
    void items();
    void initCodes_data();
    void initCodes();
    void request_data();
    void request();
    void retry_data();
    void retry();
    void startCheck();
    void execSP_data();
    void execSP();
    void directCalls_data();
    void directCalls();
    void dropped_data();
    void dropped();
    void loadBO();
    void localTable();
    void sendLog();
    void bothServers();
    void mainDown_data();
    void mainDown();

private:
    std::unique_ptr<DbCore> create() const;
    std::unique_ptr<DbCore> connected() const;
    // Runs one statement as the superuser, apart from the connection under test, so a test can
    // check or disturb the server from outside.
    tav::StatementResult super(const Cluster& c, const QString& sql) const;
    bool stopPrimary();

    // Holds the registration file, both clusters and the local files. It is removed when the test
    // object is destroyed, which comes after cleanupTestCase has stopped the servers.
    QTemporaryDir tmp_;
    Cluster primary_, standby_;
    QString password_;
    QString localFile_;
    // mainDown runs once for each of its data rows; this keeps the later rows from stopping the
    // primary again.
    bool primaryStopped_ = false;
    // Takes the place of the message boxes: it records each box shown and answers it from the
    // replies a test has set beforehand.
    std::unique_ptr<tav::ScopedRecordingDialogs> dialogs_;
};

// Opens a new connection for each call. When that fails, the result carries ok = false and the
// error without any rows, so a caller that expects failure must look at ok first. The user is
// postgres, which keeps these connections apart from those of pelvan_client that dropped() ends
// and counts.
tav::StatementResult TestDbComponent::super(const Cluster& c, const QString& sql) const
{
    tav::PgSettings s;
    s.host = c.socket;
    s.port = c.port;
    s.user = QStringLiteral("postgres");
    s.database = QStringLiteral("pelvan");
    tav::ErrorInfo err;
    auto conn = tav::PgConnection::connect(s, &err);
    if (!conn)
        return tav::StatementResult{false, err, {}};
    return conn->exec(sql);
}

// The order matters: the component is registered before any test creates it, the primary is
// running before its database, role and fixture are made, and the standby comes last because it is
// built from the primary's directory.
void TestDbComponent::initTestCase()
{
    QVERIFY(tmp_.isValid());
    // QTemporaryDir makes its directory for the owner alone. Reading and entering are opened to
    // other accounts, so a server process under another account can reach its cluster below;
    // writing at this level stays with the owner.
    QFile::setPermissions(tmp_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    // Set before the registration entry point runs, so that the registration goes to a file inside
    // the temporary directory and disappears with it.
    qputenv("TAVARO_COMPONENTS", (tmp_.path() + QStringLiteral("/components.conf")).toUtf8());
    QString error;
    QVERIFY2(tav::components::runRegistrationEntry(QStringLiteral(PELVAN_LIBRARY),
                                                   QStringLiteral("tavaro_pelvan_register"), &error),
             qPrintable(error));

    bool ok = false;
    // Stored before the script starts: cleanupTestCase goes by a non-empty dir, so a cluster whose
    // start failed half-way is stopped too.
    primary_.dir = tmp_.path() + QStringLiteral("/primary");
    const QString root = QStringLiteral(TAVARO_SOURCE_DIR);
    // The script runs inside the left operand, so ok is read after it has been set. With the
    // operands swapped, ok would still be false here and the script would not run at all.
    QVERIFY(parseEnv(runScript({root + QStringLiteral("/scripts/pg-cluster"), QStringLiteral("start"), primary_.dir,
                                QStringLiteral("--throwaway")}, &ok),
                     primary_) && ok);
    // Letters and digits alone, so the text can stand between the quotes of the create role
    // statement below without escaping.
    password_ = QStringLiteral("Pv") + QString::number(QDateTime::currentMSecsSinceEpoch());
    {
        tav::PgSettings s;
        s.host = primary_.socket;
        s.port = primary_.port;
        s.user = QStringLiteral("postgres");
        // The database pelvan does not exist yet, so this connection goes to the one every new
        // cluster has. Later superuser calls go to pelvan through super().
        s.database = QStringLiteral("postgres");
        auto c = tav::PgConnection::connect(s);
        QVERIFY(c);
        QVERIFY(c->exec(QStringLiteral("create database pelvan")).ok);
        QVERIFY(c->exec(QStringLiteral("create role pelvan_client login password '%1'").arg(password_)).ok);
    }
    {
        // -X keeps a user's own psql start-up file out of the run. ON_ERROR_STOP makes psql end
        // with a non-zero code at the first statement that fails; without it psql would go on and
        // end with 0, and the exit code check below would miss a broken fixture.
        QProcess psql;
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                            QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), primary_.socket,
                                            QStringLiteral("-p"), QString::number(primary_.port), QStringLiteral("-U"),
                                            QStringLiteral("postgres"), QStringLiteral("-d"), QStringLiteral("pelvan")});
        psql.write(kFixture);
        // psql reads its statements from standard input and ends at the end of that input. Without
        // this close it would wait for more and the next line would run into its time limit.
        psql.closeWriteChannel();
        QVERIFY(psql.waitForFinished(300000));
        QVERIFY2(psql.exitCode() == 0, psql.readAllStandardError().constData());
    }

    standby_.dir = tmp_.path() + QStringLiteral("/standby");
    // Here ok still holds true from the primary's start. It must stay the right operand, or the
    // old value would be tested in place of this script's.
    QVERIFY(parseEnv(runScript({root + QStringLiteral("/tests/dbcomponent/pg-standby"), primary_.dir, standby_.dir}, &ok),
                     standby_) && ok);


    localFile_ = tmp_.path() + QStringLiteral("/local.db");
    tav::SqliteDatabase local;
    // The temporary QFile creates the file and closes it at the end of the statement. SQLite takes
    // a file of zero length as an empty database, and Init opens a local database only when its
    // file is already there.
    QFile(localFile_).open(QIODevice::WriteOnly);
    QVERIFY(local.open(localFile_));
}

// The standby goes first, since it depends on the primary. A cluster with no dir was never begun
// and is skipped. The outcome in ok is not checked, so a failure on one cluster does not keep the
// other from being stopped; the primary may already have been stopped by mainDown.
void TestDbComponent::cleanupTestCase()
{
    bool ok = false;
    const QString root = QStringLiteral(TAVARO_SOURCE_DIR);
    for (const Cluster* c : {&standby_, &primary_})
        if (!c->dir.isEmpty())
            runScript({root + QStringLiteral("/scripts/pg-cluster"), QStringLiteral("stop"), c->dir, QStringLiteral("--throwaway")}, &ok);
}

// Runs before each data row as well as before each plain test, so boxes and replies do not carry
// over from one row to the next. A bare assignment would build the new recorder before destroying
// the old one, whose destructor would then put the earlier seam back over the new recorder.
void TestDbComponent::init()
{
    dialogs_.reset(); // restores the seam before the next one is installed
    dialogs_ = std::make_unique<tav::ScopedRecordingDialogs>();
}

// Gives an object that has not been through Init, or null with a logged reason when the name is
// not registered. registration() relies on that null.
std::unique_ptr<DbCore> TestDbComponent::create() const
{
    QString error;
    auto db = tav::components::create<DbCore>(QStringLiteral("pelvan.dbcore"), &error);
    if (!db)
        qWarning("%s", qPrintable(error));
    return db;
}

// Connects with the default settings, which are a single server, and with the local database. A
// failed Init is logged and the object is returned all the same, so a caller's null check covers
// the creation alone; the test's first request then shows the failure.
std::unique_ptr<DbCore> TestDbComponent::connected() const
{
    auto db = create();
    if (db && db->Init(QStringLiteral("pelvan"), QStringLiteral("pelvan_client"), password_, primary_.address(),
                       localFile_) != 1)
        qWarning("Init failed");
    return db;
}

// The flag is set from the script's outcome, so after a failed stop the next call tries again
// instead of taking the primary for stopped.
bool TestDbComponent::stopPrimary()
{
    if (primaryStopped_)
        return true;
    bool ok = false;
    runScript({QStringLiteral(TAVARO_SOURCE_DIR "/scripts/pg-cluster"), QStringLiteral("stop"), primary_.dir, QStringLiteral("--throwaway")}, &ok);
    primaryStopped_ = ok;
    return ok;
}

void TestDbComponent::registration()
{
    QString error;
    QVERIFY(create());
    QVERIFY(!tav::components::create<DbCore>(QStringLiteral("Pelvan.Nothing"), &error));
    QVERIFY(tav::components::runRegistrationEntry(QStringLiteral(PELVAN_LIBRARY),
                                                  QStringLiteral("tavaro_pelvan_unregister"), &error));
    // The unregister entry has taken the name out, so creation by that name gives null. The
    // register call that follows is needed by every later test, as they all create the component
    // through this name.
    QVERIFY(!create());
    QVERIFY(tav::components::runRegistrationEntry(QStringLiteral(PELVAN_LIBRARY),
                                                  QStringLiteral("tavaro_pelvan_register"), &error));
    auto db = create();
    QVERIFY(db);
    // The state of an object before Init: the time limit is 15, and the status reads as both
    // servers normal although nothing has been connected yet.
    QCOMPARE(db->ServerTimeOut(), qint16(15));
    QCOMPARE(db->ServerMode(), pelvan::SingleServer);
    QCOMPARE(db->ServerStatus(), pelvan::PreNor_SecNor);
    QCOMPARE(db->Count(), 0);
}

// A document built row by row reaches the function byte for byte, values escaped; the plain items
// travel in "MAIN", which never repeats a document.
void TestDbComponent::documents_data()
{
    QTest::addColumn<QVariantList>("items");   // name, value, …
    QTest::addColumn<QVariantList>("grid");    // rows of name, value, …
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("gridDoc");

    // Without a detail, fx_echo's grid argument stays at its null default. That null reads as an
    // empty text, which compares equal to this string.
    const QString noGrid;
    QTest::newRow("no plain item: one empty row")
        << QVariantList{} << QVariantList{} << QStringLiteral("<ROOT>\r\n<DETAIL ></DETAIL> \r\n</ROOT> \r\n") << noGrid;
    // Shows the text form of each type: the number 3 becomes "3", true becomes "-1" and a date
    // becomes year-month-day. Every attribute is followed by a space and CR LF, the last one
    // included, which is why the closing bracket starts a new line.
    QTest::newRow("names lower-cased, values as text")
        << QVariantList{QStringLiteral("Bill_No"), QStringLiteral("RK1"), QStringLiteral("Qty"), 3,
                        QStringLiteral("Ok"), true, QStringLiteral("Day"), QDate(2026, 12, 14)}
        << QVariantList{}
        << QStringLiteral("<ROOT>\r\n<DETAIL bill_no=\"RK1\" \r\nqty=\"3\" \r\nok=\"-1\" \r\nday=\"2026-12-14\" \r\n"
                          "></DETAIL> \r\n</ROOT> \r\n")
        << noGrid;
    // The quote inside the value becomes &quot;, so check_status stays part of the remark's text
    // and does not turn into an attribute. The empty QString is a value with a text form and gives
    // e=""; an invalid QVariant is refused instead, as items() checks.
    QTest::newRow("escaped: no attribute added, document whole")
        << QVariantList{QStringLiteral("remark"), QStringLiteral("x\" check_status=\"1 & <b>"), QStringLiteral("e"),
                        QString()}
        << QVariantList{}
        << QStringLiteral("<ROOT>\r\n<DETAIL remark=\"x&quot; check_status=&quot;1 &amp; &lt;b&gt;\" \r\ne=\"\" \r\n"
                          "></DETAIL> \r\n</ROOT> \r\n")
        << noGrid;
    // A value with nothing but the opening marker is not taken for a finished document: it goes
    // into MAIN like other text, with its brackets escaped.
    QTest::newRow("one marker only is a plain value")
        << QVariantList{QStringLiteral("note"), QStringLiteral("<ROOT>")} << QVariantList{}
        << QStringLiteral("<ROOT>\r\n<DETAIL note=\"&lt;ROOT&gt;\" \r\n></DETAIL> \r\n</ROOT> \r\n") << noGrid;
    // The second row leaves out wgt, and its element simply has no such attribute; nothing is
    // filled in from the row before. The detail appears in the grid argument alone, while MAIN
    // holds just the plain item.
    QTest::newRow("a detail document stays out of MAIN")
        << QVariantList{QStringLiteral("note"), QStringLiteral("n")}
        << QVariantList{QVariantList{QStringLiteral("Ser_No"), QStringLiteral("A1"), QStringLiteral("wgt"), 1.5},
                        QVariantList{QStringLiteral("ser_no"), QStringLiteral("A2")}}
        << QStringLiteral("<ROOT>\r\n<DETAIL note=\"n\" \r\n></DETAIL> \r\n</ROOT> \r\n")
        << QStringLiteral("<ROOT>\r\n<DETAIL ser_no=\"A1\" \r\nwgt=\"1.5\" \r\n></DETAIL> \r\n"
                          "<DETAIL ser_no=\"A2\" \r\n></DETAIL> \r\n</ROOT> \r\n");
}

void TestDbComponent::documents()
{
    QFETCH(QVariantList, items);
    QFETCH(QVariantList, grid);
    QFETCH(QString, main);
    QFETCH(QString, gridDoc);
    auto db = connected();
    QVERIFY(db);
    db->Clear();
    db->setQueryName(QStringLiteral("fx_echo"));
    // The list alternates name and value. The bound i + 1 makes the loop stop before a last name
    // that has no value.
    for (int i = 0; i + 1 < items.size(); i += 2)
        db->AddItem(items[i].toString(), items[i + 1]);
    if (!grid.isEmpty()) {
        db->AddDetail(QStringLiteral("Grid"));
        for (const QVariant& row : grid) {
            const QVariantList cells = row.toList();
            // AddDetailItem calls go between BeginRow and EndRow, and the whole detail between
            // AddDetail and EndDetai; the last call is what turns the rows into one finished item.
            db->BeginRow();
            for (int i = 0; i + 1 < cells.size(); i += 2)
                db->AddDetailItem(cells[i].toString(), cells[i + 1]);
            db->EndRow();
        }
        db->EndDetai();
    }
    db->Request();
    // fx_echo's directory names two results, main and Grid. The first is fetched by a name in
    // other capitals, the second by its number, which counts from 1 and leaves the directory out.
    QCOMPARE(db->Count(), 2);
    QCOMPARE(db->GetResult(QStringLiteral("MAIN"))->value(0, 0).toString(), main);
    QCOMPARE(db->GetResult(2)->value(0, 0).toString(), gridDoc);
    QCOMPARE((*dialogs_)->texts(), QStringList());
}

// Out-of-order calls show the component's box and change nothing.
void TestDbComponent::misuse_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("items");
    QTest::newRow("EndRow before BeginRow") << QStringList{"AddDetail", "EndRow", "EndDetai"}
                                            << QStringList{"Can't EndRow Without BeginRow"} << 1;
    // The check behind EndRow asks whether a row was ever begun in this detail, not whether one is
    // open now. The second EndRow therefore passes without a box, unlike the one in the row above.
    QTest::newRow("EndRow after a row was begun") << QStringList{"AddDetail", "BeginRow", "EndRow", "EndRow", "EndDetai"}
                                                  << QStringList{} << 1;
    // The first EndDetai has already finished the document, so the second one gets the box and the
    // single finished item stays as it was.
    QTest::newRow("EndDetai twice") << QStringList{"AddDetail", "EndDetai", "EndDetai"}
                                    << QStringList{"Can't EndDetail Without BeginDetail"} << 1;
    QTest::newRow("EndDetai without AddDetail") << QStringList{"EndDetai"}
                                                << QStringList{"Can't EndDetail Without BeginDetail"} << 0;
}

// No Init is needed: building documents and the boxes for wrong calls work without a server.
void TestDbComponent::misuse()
{
    QFETCH(QStringList, calls);
    QFETCH(QStringList, boxes);
    QFETCH(int, items);
    auto db = create();
    for (const QString& call : calls) {
        if (call == u"AddDetail")
            db->AddDetail(QStringLiteral("Grid"));
        else if (call == u"BeginRow")
            db->BeginRow();
        else if (call == u"EndRow")
            db->EndRow();
        else
            db->EndDetai();
    }
    auto& rec = **dialogs_;
    QCOMPARE(rec.texts(), boxes);
    for (const auto& shown : rec.shown) {
        QCOMPARE(shown.request.title, QStringLiteral("Pelvan Information"));
        QCOMPARE(shown.request.icon, tav::MsgIcon::Critical);
    }
    // the finished documents are items: a second one of the same name is refused
    try {
        // Adding the same name in small letters tells whether a document was stored. With items at
        // 1 the call must fail with DuplicateKey; with 0 it must succeed.
        db->AddItem(QStringLiteral("grid"), 1);
        QCOMPARE(items, 0);
    } catch (const tav::DbError& e) {
        QCOMPARE(items, 1);
        QCOMPARE(e.info().number, pelvan::Error::DuplicateKey);
    }
}

// Item names: stored lower-cased, a name in other capitals is a duplicate; the first item after a
// request starts a new one; an item of the client's own named "main", or a value without a text
// form, stops the request before anything runs instead of running it without its "MAIN" document.
void TestDbComponent::items()
{
    auto db = connected();
    db->AddItem(QStringLiteral("Note"), QStringLiteral("a"));
    try {
        // The refused duplicate leaves the first value in place: the request below still answers
        // "a".
        db->AddItem(QStringLiteral("NOTE"), QStringLiteral("b"));
        QFAIL("duplicate accepted");
    } catch (const tav::DbError& e) {
        QCOMPARE(e.info().number, pelvan::Error::DuplicateKey);
    }
    db->setQueryName(QStringLiteral("fx_echo"));
    db->Request();
    QCOMPARE(db->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("note")).toString(), QStringLiteral("a"));
    // The earlier request closed its set of items, so this note is not a duplicate of the first
    // one. Adding it also drops the old results, hence the count of 0.
    db->AddItem(QStringLiteral("note"), QStringLiteral("b"));
    QCOMPARE(db->Count(), 0);

    // Counts the rows through a superuser connection. fx_write adds one row each time it runs, so
    // an unchanged count at the end shows that neither request reached the function.
    const auto logged = [&] { return super(primary_, QStringLiteral("select count(*) from fx_log")).rows->value(0, 0).toInt(); };
    const int before = logged();
    db->setQueryName(QStringLiteral("fx_write"));
    // The first pair clashes with the MAIN document that the component builds itself; the second
    // has an invalid QVariant, for which there is no text. Either of the two error numbers is
    // accepted for both cases.
    for (const auto& [name, value] : std::vector<std::pair<QString, QVariant>>{{QStringLiteral("Main"), QStringLiteral("m")},
                                                                              {QStringLiteral("x"), QVariant()}}) {
        db->Clear();
        db->AddItem(name, value);
        try {
            db->Request();
            QFAIL("request ran without its MAIN document");
        } catch (const tav::DbError& e) {
            QCOMPARE(e.info().source, QStringLiteral("Pelvan Information"));
            QVERIFY(e.info().number == pelvan::Error::DuplicateKey || e.info().number == pelvan::Error::InvalidUseOfNull);
        }
    }
    QCOMPARE(logged(), before);
}

// The codes and flags of Init; the local database opens only when it exists.
void TestDbComponent::initCodes_data()
{
    // The rows read together: code 1 is success, 2 the main server down with or without a standby,
    // 3 both down, and 4 the local file missing. Status 0 means both servers are up, 1 the main
    // server alone, 2 the standby alone, 3 neither.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("mainUp");
    QTest::addColumn<int>("backup"); // 0 not given, 1 up, 2 down
    QTest::addColumn<int>("local");  // 0 not given, 1 present, 2 missing
    QTest::addColumn<bool>("blankDb");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("localOpen");
    // The local file is present here but stays closed: in single mode a dead main server ends Init
    // before the local step.
    QTest::newRow("single, main down: ends at once") << 1 << false << 0 << 1 << false << 2 << 3 << false;
    QTest::newRow("single, all up, no local") << 1 << true << 0 << 0 << false << 1 << 1 << false;
    QTest::newRow("single, local file missing") << 1 << true << 0 << 2 << false << 4 << 1 << false;
    // With the standby answering, Init goes on and opens the local database, though it still
    // returns 2 for the main server.
    QTest::newRow("double, main down, standby up") << 2 << false << 1 << 1 << false << 2 << 2 << true;
    QTest::newRow("double, both down: local not tried") << 2 << false << 2 << 1 << false << 3 << 3 << false;
    QTest::newRow("double, both up") << 2 << true << 1 << 0 << false << 1 << 0 << false;
    QTest::newRow("double, blank database name") << 2 << true << 1 << 1 << true << 1 << 0 << true;
    QTest::newRow("single, blank database name") << 1 << true << 0 << 0 << true << 1 << 1 << false;
    // The same input as the double row with the standby up, and the same code and status, but in
    // mode 3 the local database is not opened.
    QTest::newRow("mode 3, main down") << 3 << false << 1 << 1 << false << 2 << 2 << false;
}

void TestDbComponent::initCodes()
{
    QFETCH(int, mode);
    QFETCH(bool, mainUp);
    QFETCH(int, backup);
    QFETCH(int, local);
    QFETCH(bool, blankDb);
    QFETCH(int, code);
    QFETCH(int, status);
    QFETCH(bool, localOpen);
    const QString down = QStringLiteral("127.0.0.1,1"); // nothing listens there
    auto db = create();
    db->setServerMode(static_cast<pelvan::EnumServerMode>(mode));
    const QString localPath = local == 0 ? QString() : local == 1 ? localFile_ : tmp_.path() + QStringLiteral("/none.db");
    // An invalid QVariant stands for a backup address that was not given. That differs from an
    // address that is given but does not answer, which counts as a server that is down.
    const QVariant b = backup == 0 ? QVariant() : QVariant(backup == 1 ? standby_.address() : down);
    const qint16 rc = db->Init(blankDb ? QStringLiteral("  ") : QStringLiteral("pelvan"), QStringLiteral("pelvan_client"),
                               password_, mainUp ? primary_.address() : down, localPath, {}, {}, {}, b,
                               QStringLiteral("pelvan"), QStringLiteral("pelvan_client"), password_);
    QCOMPARE(int(rc), code);
    QCOMPARE(int(db->ServerStatus()), status);
    // An assignment to the status has no effect: the next line must still read what Init found.
    db->setServerStatus(pelvan::PreNor_SecNor);
    QCOMPARE(int(db->ServerStatus()), status);
    bool opened = true;
    try {
        // Used as a probe: a local command throws DbError when no local database is open, so
        // whether it throws tells what Init did.
        db->ExeLocalCommand(QStringLiteral("select 1"));
    } catch (const tav::DbError&) {
        opened = false;
    }
    QCOMPARE(opened, localOpen);
    // SQLite would create a missing file when opening it. The file's absence shows that Init
    // looked for it first and did not leave an empty database behind.
    QVERIFY(!QFile::exists(tmp_.path() + QStringLiteral("/none.db")));
}

// The answer read by its directory: closed results skipped, names case-blind, missing results.
void TestDbComponent::request_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<long>("error");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("absent"); // a name stored without a result
    QTest::addColumn<QVariant>("first"); // first value of the first result
    // The two null cursors ahead of the directory are skipped, so the directory's name A meets the
    // 42.
    QTest::newRow("closed results before the directory") << "fx_closed_first" << 0L << 1 << QString() << QVariant(42);
    QTest::newRow("no result at all") << "fx_no_sets" << 2001L << 0 << QString() << QVariant();
    QTest::newRow("main and Grid") << "fx_main_grid" << 0L << 2 << QString() << QVariant(QStringLiteral("first"));
    // Three names with two results pass: x and y get theirs, z is stored without one and still
    // counts, which makes 3.
    QTest::newRow("three names, two results") << "fx_three_two" << 0L << 3 << "z" << QVariant(1);
    // With one result for three names, x gets it and y is stored without one, then error 2001 ends
    // the reading before z. Hence a count of 2, where the row above reaches 3.
    QTest::newRow("three names, one result") << "fx_three_one" << 2001L << 2 << "y" << QVariant(1);
    // The name stands between spaces in the fixture, so it is trimmed before it is compared. A
    // directory with this one name means a call that returns nothing, which is no error.
    QTest::newRow("NOTHING") << "fx_nothing" << 0L << 0 << QString() << QVariant();
    // Names are compared without regard to capitals, so "A" repeats "a". The first result was
    // stored before the error and can still be read.
    QTest::newRow("a name twice") << "fx_dup" << long(pelvan::Error::DuplicateKey) << 1 << QString() << QVariant(1);
    QTest::newRow("the function's own error") << "fx_raise" << long(tav::ErrNo::ServerError) << 0 << QString() << QVariant();
    QTest::newRow("no such function") << "fx_missing" << long(tav::ErrNo::BadName) << 0 << QString() << QVariant();
    QTest::newRow("empty query name") << "" << long(tav::ErrNo::BadName) << 0 << QString() << QVariant();
}

void TestDbComponent::request()
{
    QFETCH(QString, function);
    QFETCH(long, error);
    QFETCH(int, count);
    QFETCH(QString, absent);
    QFETCH(QVariant, first);
    auto db = connected();
    db->Clear();
    db->setQueryName(function);
    // Stays 0 when nothing is thrown, which lets one comparison serve the rows that succeed and
    // those that fail.
    long got = 0;
    try {
        db->Request();
    } catch (const tav::DbError& e) {
        got = e.info().number;
        QCOMPARE(e.info().source, QStringLiteral("Pelvan Information"));
        if (got == 2001)
            QCOMPARE(e.info().description, QStringLiteral("服务器上返回的实际记录数不等于定义记录数!"));
    }
    QCOMPARE(got, error);
    QCOMPARE(db->Count(), count);
    // A name from the directory that has no result gives null. A name that was not in the
    // directory at all throws InvalidArgument, as the check for an empty answer further down
    // shows.
    if (!absent.isEmpty())
        QVERIFY(!db->GetResult(absent));
    if (first.isValid())
        QCOMPARE(db->GetResult(1)->value(0, 0), first);
    if (count == 0) {
        try {
            db->GetResult(QStringLiteral("main"));
            QFAIL("a result that was not returned");
        } catch (const tav::DbError& e) {
            QCOMPARE(e.info().number, pelvan::Error::InvalidArgument);
        }
    }
    QVERIFY((*dialogs_)->shown.empty());
}

// A connection lost under a call (the backend ended) or the server's time limit asks to retry.
void TestDbComponent::retry_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<long>("error");
    QTest::newRow("backend ended, Retry") << "fx_die_once" << 15 << true << 0L;
    QTest::newRow("backend ended, Cancel") << "fx_die_once" << 15 << false << long(pelvan::Error::ConnectionLost);
    // fx_sleep takes 3 seconds against a limit of 1, so the server's time limit ends the statement
    // while the connection itself is still good.
    QTest::newRow("time-out, Cancel") << "fx_sleep" << 1 << false << long(pelvan::Error::Timeout);
}

void TestDbComponent::retry()
{
    QFETCH(QString, function);
    QFETCH(int, timeout);
    QFETCH(bool, retry);
    QFETCH(long, error);
    // With false as its last argument, setval makes the next nextval return 1. Each data row thus
    // starts with a call that ends its own backend, whatever the rows before it used up.
    QVERIFY(super(primary_, QStringLiteral("select setval('fx_die', 1, false)")).ok);
    auto db = create();
    db->setServerTimeOut(qint16(timeout));
    QCOMPARE(int(db->Init(QStringLiteral("pelvan"), QStringLiteral("pelvan_client"), password_, primary_.address())), 1);
    (*dialogs_)->replies = {retry ? MsgReply::Retry : MsgReply::Cancel};
    db->setQueryName(function);
    long got = 0;
    try {
        db->Request();
    } catch (const tav::DbError& e) {
        got = e.info().number;
        QCOMPARE(e.info().source, QStringLiteral("Pelvan Information"));
    }
    QCOMPARE(got, error);
    const auto& shown = (*dialogs_)->shown;
    // Exactly one box: after Retry the second run succeeds because the sequence now gives 2, and
    // after Cancel the error is passed on without a further question.
    QCOMPARE(shown.size(), std::size_t(1));
    QCOMPARE(shown[0].request.text, QStringLiteral("连接失败，是否重试?"));
    QCOMPARE(shown[0].request.buttons, tav::MsgButtons::RetryCancel);
    QCOMPARE(shown[0].request.icon, tav::MsgIcon::Exclamation);
    if (retry)
        QCOMPARE(db->GetResult(1)->value(0, 0).toString(), QStringLiteral("alive"));
}

// Single server down: each request asks to connect again; No ends it without error or results.
void TestDbComponent::startCheck()
{
    // Init returns 2 but leaves an object that can still be asked. Yes makes the request try to
    // connect again; that fails on the same dead address and brings up the second box, which No
    // ends. Two replies therefore match two boxes.
    auto db = create();
    QCOMPARE(int(db->Init(QStringLiteral("pelvan"), QStringLiteral("pelvan_client"), password_,
                          QStringLiteral("127.0.0.1,1"))),
             2);
    db->setQueryName(QStringLiteral("fx_read"));
    (*dialogs_)->replies = {MsgReply::Yes, MsgReply::No};
    db->Request();
    QCOMPARE(db->Count(), 0);
    QCOMPARE((*dialogs_)->texts(), QStringList(2, QStringLiteral("无法连接到服务器，可能网络出现故障，是否重试?")));
    QCOMPARE((*dialogs_)->shown[0].request.icon, tav::MsgIcon::Critical);
}

// Positional calls: position 0 is the function's result, the last OUT argument the output.
void TestDbComponent::execSP_data()
{
    // chose is the number behind pelvan::Choose, and para holds the input arguments alone, without
    // the result or the output argument. An expected value that is invalid means Empty; one made
    // from nullptr is valid but Null, and the test keeps the two apart.
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("chose");
    QTest::addColumn<QVariantList>("para");
    QTest::addColumn<QVariant>("expected"); // for ReturnRst: the rows' t values joined
    QTest::addColumn<long>("error");
    QTest::newRow("ReturnRst, two arguments") << "fx_rows" << 3 << QVariantList{2, QStringLiteral("t")}
                                              << QVariant(QStringLiteral("t1,t2")) << 0L;
    // fx_out multiplies by 10, so the input 4 comes back as 40 through its output argument.
    QTest::newRow("HasAOutput") << "fx_out" << 0 << QVariantList{4} << QVariant(40) << 0L;
    QTest::newRow("OnlyHasReturn") << "fx_scalar" << 1 << QVariantList{2, 5} << QVariant(7) << 0L;
    // The function takes two arguments, so 99 is dropped and the result is 1 + 2 = 3.
    QTest::newRow("OnlyHasReturn, surplus ignored") << "fx_scalar" << 1 << QVariantList{1, 2, 99} << QVariant(3) << 0L;
    QTest::newRow("OnlyHasReturn, Null result") << "fx_null" << 1 << QVariantList{1} << QVariant::fromValue(nullptr)
                                                << 0L;
    QTest::newRow("OnlyExecSp: Empty") << "fx_write" << 2 << QVariantList{QStringLiteral("sp")} << QVariant() << 0L;
    QTest::newRow("unknown choice runs nothing") << "fx_write" << 7 << QVariantList{QStringLiteral("no")} << QVariant()
                                                 << 0L;
    // note has a default, so the server itself would accept this call without arguments. The
    // refusal comes from the component, which counts the arguments before it runs anything.
    QTest::newRow("too few arguments run nothing") << "fx_write" << 2 << QVariantList{} << QVariant()
                                                   << long(pelvan::Error::SubscriptOutOfRange);
}

void TestDbComponent::execSP()
{
    QFETCH(QString, function);
    QFETCH(int, chose);
    QFETCH(QVariantList, para);
    QFETCH(QVariant, expected);
    QFETCH(long, error);
    auto db = connected();
    const auto logged = [&] { return super(primary_, QStringLiteral("select count(*) from fx_log")).rows->value(0, 0).toInt(); };
    const int before = logged();
    QVariant got;
    long number = 0;
    try {
        got = db->ExecSP(function, static_cast<pelvan::Choose>(chose), para);
    } catch (const tav::DbError& e) {
        number = e.info().number;
        QCOMPARE(e.info().source, QStringLiteral("Pelvan Information"));
    }
    QCOMPARE(number, error);
    // This choice returns a whole record set inside the QVariant. Its t values are joined for the
    // comparison: fx_rows(2, 't') gives the rows t1 and t2, so "t1,t2".
    if (chose == pelvan::ReturnRst) {
        const auto rs = got.value<tav::RecordSetPtr>();
        QVERIFY(rs);
        QStringList t;
        for (int r = 0; r < rs->count(); ++r)
            t << rs->value(r, QStringLiteral("t")).toString();
        QCOMPARE(t.join(u','), expected.toString());
    } else {
        // Validity and null are compared separately, because toInt() gives 0 for Empty, for Null
        // and for a real 0 alike.
        QCOMPARE(got.isValid(), expected.isValid());
        QCOMPARE(got.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(got.toInt(), expected.toInt());
    }
    // The one row that may add to fx_log is fx_write under OnlyExecSp without an error. The
    // unknown choice and the call with too few arguments must leave the count as it was.
    QCOMPARE(logged(), before + (function == u"fx_write" && chose == pelvan::OnlyExecSp && !error ? 1 : 0));
}

// GetField and GetRecord: no row, a Null first value, an empty query, a statement the server refuses.
void TestDbComponent::directCalls_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("field"); // GetField's answer; invalid: GetField fails
    QTest::addColumn<bool>("status");
    QTest::addColumn<long>("recordError");
    const QVariant null = QVariant::fromValue(nullptr);
    // GetField answers Null when there is no row, and GetRecord reports Status false but still
    // hands over a record set with its columns.
    QTest::newRow("no row") << "select 1 as a where false" << null << false << 0L;
    // A row whose first value is Null counts as found: Status is true and GetField gives an empty
    // text instead of the Null used for no row.
    QTest::newRow("Null first value") << "select null::int as a, 2 as b" << QVariant(QString()) << true << 0L;
    QTest::newRow("a value") << "select 'v'::text as a" << QVariant(QStringLiteral("v")) << true << 0L;
    // The same refused statement gives two numbers: GetField passes on ServerError as it is,
    // GetRecord raises it by 7.
    QTest::newRow("syntax error: the number + 7, no prompt")
        << "selec 1" << QVariant() << false << long(tav::ErrNo::ServerError + 7);
}

void TestDbComponent::directCalls()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, field);
    QFETCH(bool, status);
    QFETCH(long, recordError);
    auto db = connected();
    try {
        const QVariant got = db->GetField(sql);
        // Reached only when GetField did not throw, so the row must expect an answer; the catch
        // branch checks the opposite.
        QVERIFY(field.isValid());
        QCOMPARE(got.isNull(), field.isNull());
        QCOMPARE(got.toString(), field.toString());
    } catch (const tav::DbError& e) {
        QVERIFY(!field.isValid());
        QCOMPARE(e.info().number, tav::ErrNo::ServerError);
    }
    try {
        const pelvan::Result r = db->GetRecord(sql);
        QCOMPARE(recordError, 0L);
        QCOMPARE(r.Status, status);
        QVERIFY(r.Rst);
        QCOMPARE(r.Rst->fieldCount() > 0, true);
    } catch (const tav::DbError& e) {
        QCOMPARE(e.info().number, recordError);
        QCOMPARE(e.info().source, QStringLiteral("Pelvan Information"));
    }
    QCOMPARE((*dialogs_)->texts(), QStringList());
}

// A connection dropped under ExecSQL: Retry runs the statement once more, Cancel passes the failure on.
void TestDbComponent::dropped_data()
{
    QTest::addColumn<bool>("retry");
    QTest::newRow("Retry") << true;
    QTest::newRow("Cancel") << false;
}

void TestDbComponent::dropped()
{
    QFETCH(bool, retry);
    const QString note = retry ? QStringLiteral("dropped-retry") : QStringLiteral("dropped-cancel");
    auto db = connected();
    QVERIFY(db->GetField(QStringLiteral("select 1")).isValid()); // the connection is in use
    // Ends all of pelvan_client's sessions on the primary, those left by earlier tests included.
    // The superuser's own connection has another user name and is not touched.
    QVERIFY(super(primary_, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                           "where usename = 'pelvan_client'"))
                .ok);
    QElapsedTimer t;
    t.start();
    // pg_terminate_backend only sends a signal, so the sessions may live on for a moment. Without
    // this wait ExecSQL could still reach its old backend and no box would appear.
    while (super(primary_, QStringLiteral("select count(*) from pg_stat_activity where usename = 'pelvan_client'"))
                   .rows->value(0, 0)
                   .toInt() > 0 &&
           t.elapsed() < 120000)
        QThread::msleep(20);
    (*dialogs_)->replies = {retry ? MsgReply::Retry : MsgReply::Cancel};
    long number = 0;
    try {
        QVERIFY(db->ExecSQL(QStringLiteral("insert into fx_log(note) values ('%1')").arg(note)));
    } catch (const tav::DbError& e) {
        number = e.info().number;
        QCOMPARE(e.info().source, QStringLiteral("Pelvan Information"));
    }
    QCOMPARE(number, retry ? 0L : long(pelvan::Error::ConnectionLost));
    QCOMPARE((*dialogs_)->texts(), QStringList{QStringLiteral("Connect Fail, Retry(y/n)?")});
    // Each data row writes a note of its own, so the count belongs to this run alone: 1 after
    // Retry shows the statement took effect once and not twice, 0 after Cancel that it did not
    // run.
    QCOMPARE(super(primary_, QStringLiteral("select count(*) from fx_log where note = '%1'").arg(note)).rows->value(0, 0).toInt(),
             retry ? 1 : 0);
}

void TestDbComponent::loadBO()
{
    auto db = create();
    QVERIFY(!db->LoadBO().isValid()); // nothing loaded yet: Empty
    // A braced list is evaluated from left to right, so the second call comes after the failed
    // load. It too gives Null and no longer Empty: a failed load leaves its mark on later calls
    // without a path.
    for (const QVariant& v : {db->LoadBO(tmp_.path() + QStringLiteral("/missing.bin")), db->LoadBO()}) {
        QVERIFY(v.isValid());
        QVERIFY(v.isNull());
    }
    // The length is given because the data begin with a zero byte; without it the array would end
    // there and be empty.
    const QByteArray bytes("\x00\x01zip\xff", 6);
    QFile f(tmp_.path() + QStringLiteral("/archive.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QCOMPARE(db->LoadBO(f.fileName()).toByteArray(), bytes);
    // With the file gone, the next call can answer only from what the component kept.
    QVERIFY(f.remove());
    QCOMPARE(db->LoadBO().toByteArray(), bytes); // the cached copy
}

// A record set copied into the local database: exact amounts, dates and texts, names that need
// quoting; a second copy under the same name replaces the first.
void TestDbComponent::localTable()
{
    // The amount column has 18 digits with 4 after the point. The first value below uses all 18,
    // more than a double can hold exactly, so an amount copied by way of a double would show up as
    // a changed text.
    auto rs = tav::RecordSet::create({{QStringLiteral("amt"), tav::FieldType::Numeric, -1, 18, 4},
                                      {QStringLiteral("day"), tav::FieldType::DateTime},
                                      {QStringLiteral("name"), tav::FieldType::Text},
                                      {QStringLiteral("a\"b"), tav::FieldType::Integer},
                                      {QStringLiteral("c]d"), tav::FieldType::Double}});
    const QDateTime day(QDate(2026, 12, 14), QTime(10, 11, 12));
    rs->addRow({tav::Decimal::parse("12345678901234.5678")->toVariant(), day, QStringLiteral("金"), 1, 0.1});
    // A missing date must come back as Null, and the quote and SQL inside the text must arrive as
    // plain data without being run.
    rs->addRow({tav::Decimal::parse("-0.0001")->toVariant(), QVariant(), QStringLiteral("x'); drop table t; --"), 2, 2.5});
    auto db = connected();
    QVERIFY(db->CreatLocalTable(QStringLiteral("copy \"1\""), rs));
    // Copying walks the caller's record set to its end. Whoever wants to read it afterwards by its
    // current position must move it back first.
    QVERIFY(rs->eof());
    // The table's name is copy "1" and one column's is a"b; inside a quoted name each quote is
    // written twice. The true sends the query to the local database instead of the server.
    auto back = db->GetRecord(QStringLiteral("select * from \"copy \"\"1\"\"\" order by \"a\"\"b\""), true);
    QCOMPARE(back.Rst->count(), 2);
    // The copy has a column x of its own in front, left Null, so the record set's columns start at
    // index 1 and are best read by name.
    QCOMPARE(back.Rst->field(0).name, QStringLiteral("x"));
    QVERIFY(back.Rst->value(0, 0).isNull());
    QCOMPARE(back.Rst->value(0, QStringLiteral("amt")).value<tav::Decimal>().toString(),
             QStringLiteral("12345678901234.5678"));
    QCOMPARE(back.Rst->value(1, QStringLiteral("amt")).value<tav::Decimal>().toString(), QStringLiteral("-0.0001"));
    QCOMPARE(back.Rst->value(0, QStringLiteral("day")).toDateTime(), day);
    QCOMPARE(back.Rst->value(1, QStringLiteral("name")).toString(), QStringLiteral("x'); drop table t; --"));
    QCOMPARE(back.Rst->value(1, QStringLiteral("c]d")).toString(), QStringLiteral("2.5"));

    auto second = tav::RecordSet::create({{QStringLiteral("only"), tav::FieldType::Text}});
    second->addRow({QStringLiteral("one")});
    QVERIFY(db->CreatLocalTable(QStringLiteral("copy \"1\""), second));
    back = db->GetRecord(QStringLiteral("select * from \"copy \"\"1\"\"\""), true);
    QCOMPARE(back.Rst->count(), 1);
    // The extra column x and the one named "only". The five columns of the first copy are gone, so
    // the table was replaced and not added to.
    QCOMPARE(back.Rst->fieldCount(), 2);

    auto serverOnly = create();
    QCOMPARE(int(serverOnly->Init(QStringLiteral("pelvan"), QStringLiteral("pelvan_client"), password_, primary_.address())), 1);
    // Without a local database the copy is refused by a false result and not by an exception.
    QVERIFY(!serverOnly->CreatLocalTable(QStringLiteral("t"), second));
}

// The send log: one block a call, the "MAIN" document included, readable by its owner only.
void TestDbComponent::sendLog()
{
    // Writing the log needs no connection, and it leaves the items in place: the second call
    // writes the same block again after the first.
    auto db = create();
    db->AddItem(QStringLiteral("Bill_No"), QStringLiteral("RK1"));
    db->AddDetail(QStringLiteral("Grid"));
    db->BeginRow();
    db->AddDetailItem(QStringLiteral("ser_no"), QStringLiteral("A1"));
    db->EndRow();
    db->EndDetai();
    const QString path = tmp_.path() + QStringLiteral("/send.log");
    db->WriteDataToFile(path);
    db->WriteDataToFile(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.takeLast(), QString()); // the last line ends with CR LF too
    // The detail keeps its name as the client wrote it, while the plain item below appears as
    // bill_no. Both documents contain CR LF themselves, so each of them spreads over five lines of
    // the file.
    const QString grid = QStringLiteral("Grid='<ROOT>\r\n<DETAIL ser_no=\"A1\" \r\n></DETAIL> \r\n</ROOT> \r\n'");
    const QString main = QStringLiteral("MAIN='<ROOT>\r\n<DETAIL bill_no=\"RK1\" \r\n></DETAIL> \r\n</ROOT> \r\n'");
    // The "?" stands for a line whose content changes from run to run and is not compared. The
    // block comes to 15 lines: four at the top, five for each document and the END line. Two calls
    // must therefore give 30, and i % 15 finds the matching line.
    const QStringList block = (QStringList{QStringLiteral("#########Pelvan SEND DATA################"), QStringLiteral("?"),
                                           QStringLiteral("BEGIN##############################"),
                                           QStringLiteral("bill_no='RK1'")}
                               << grid.split(QStringLiteral("\r\n")) << main.split(QStringLiteral("\r\n"))
                               << QStringLiteral("END##################################"));
    QCOMPARE(lines.size(), 2 * block.size());
    for (int i = 0; i < lines.size(); ++i)
        if (block[i % block.size()] != u"?")
            QCOMPARE(lines[i], block[i % block.size()]);
    QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QCOMPARE((*dialogs_)->texts(), QStringList());
}

// Both servers up: a write runs on the main server once and reaches the standby by replication.
void TestDbComponent::bothServers()
{
    auto db = create();
    db->setServerMode(pelvan::DoubleServer);
    QCOMPARE(int(db->Init(QStringLiteral("pelvan"), QStringLiteral("pelvan_client"), password_, primary_.address(), {},
                          {}, {}, {}, standby_.address(), QStringLiteral("pelvan"), QStringLiteral("pelvan_client"),
                          password_)),
             1);
    // Gives -1 when the query fails, so that a server that cannot be asked is not mistaken for one
    // with no rows.
    const auto count = [&](const Cluster& c) {
        const auto r = super(c, QStringLiteral("select count(*) from fx_log where note = 'both'"));
        return r.ok ? r.rows->value(0, 0).toInt() : -1;
    };
    db->setQueryName(QStringLiteral("fx_write"));
    db->AddItem(QStringLiteral("note"), QStringLiteral("both"));
    db->Request();
    QCOMPARE(count(primary_), 1);
    QElapsedTimer t;
    t.start();
    // Replication runs behind the commit on the primary, so the standby may not have the row yet.
    // The loop waits up to two minutes, and the check after it decides.
    while (count(standby_) != 1 && t.elapsed() < 120000)
        QThread::msleep(50);
    QCOMPARE(count(standby_), 1);
    QVERIFY((*dialogs_)->shown.empty());
}

// Main server stopped, standby up: the switch question decides.
void TestDbComponent::mainDown_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<long>("error");
    QTest::newRow("reading, Yes: the standby answers") << "fx_read" << true << 0L;
    QTest::newRow("writing, Yes: the standby's error") << "fx_write" << true << long(tav::ErrNo::ServerError);
    // Here No raises error 2001, while in startCheck, with a single server, No ends the request
    // without an error.
    QTest::newRow("No: error 2001") << "fx_read" << false << 2001L;
}

void TestDbComponent::mainDown()
{
    QFETCH(QString, function);
    QFETCH(bool, yes);
    QFETCH(long, error);
    // Called for each data row, but the script runs for the first one only, as long as that stop
    // succeeded.
    QVERIFY(stopPrimary());
    auto db = create();
    db->setServerMode(pelvan::DoubleServer);
    QCOMPARE(int(db->Init(QStringLiteral("pelvan"), QStringLiteral("pelvan_client"), password_, primary_.address(), {},
                          {}, {}, {}, standby_.address(), QStringLiteral("pelvan"), QStringLiteral("pelvan_client"),
                          password_)),
             2);
    // Init's 2 does not mean the object is of no use: the standby is connected, and each request
    // asks before it goes there.
    QCOMPARE(db->ServerStatus(), pelvan::PreErr_SecNor);
    (*dialogs_)->replies = {yes ? MsgReply::Yes : MsgReply::No};
    db->setQueryName(function);
    long got = 0;
    try {
        db->Request();
    } catch (const tav::DbError& e) {
        got = e.info().number;
        QCOMPARE(e.info().source, QStringLiteral("Pelvan Information"));
        // A standby in recovery refuses the insert, and its own message must reach the caller to
        // show that the write was tried there and not dropped.
        if (got == tav::ErrNo::ServerError)
            QVERIFY2(e.info().description.contains(QLatin1String("read-only")), qPrintable(e.info().description));
    }
    QCOMPARE(got, error);
    QCOMPARE((*dialogs_)->texts(), QStringList{QStringLiteral("主服务器不可用，数据操作指向备用服务器！是否继续？")});
    if (error == 0) {
        // The value comes from pg_is_in_recovery(), which is true on a standby alone, so it proves
        // which server answered.
        QCOMPARE(db->GetResult(1)->value(0, QStringLiteral("standby")).toBool(), true);
        // The fixture puts no rows into fx_log; they come from earlier tests such as bothServers,
        // which waits for its row to arrive. Run by itself, this test would find none and fail
        // here.
        QVERIFY(db->GetResult(1)->value(0, QStringLiteral("n")).toInt() >= 1); // the replicated rows
    }
    QCOMPARE(db->Count(), error == 0 ? 1 : 0);
}

QTEST_MAIN(TestDbComponent)
#include "tst_dbcomponent.moc"
