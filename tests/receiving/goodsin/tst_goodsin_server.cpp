// Goods receipts on the server, through the client's data layer: what a save refuses, what a check
// puts into stock and the ledger, what an uncheck gives back or refuses, and two checks of one serial
// at once.

#include "DataAccessor.h"
#include "GoodsInSerNo.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperClock.h"
#include "MessageSeam.h"
#include "TestDb.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>
#include <chrono>
#include <thread>

namespace {

using Line = QMap<QString, QString>;

// initTestCase loads this as one script before the client connects. GR01 and GP01 have
// stock_manage_no 4 and GW01 has 1; line() sends the same names, kinds and numbers, so a change to
// a catalogue row here has to be made there too. Tray C1T1 is where the receipts put goods, and
// C1T2 is there for the move in uncheckRefused.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values
  ('metal', 'AU', '足金'), ('metal', 'PT', '铂金'), ('kind', 'R', '戒指'), ('sale_kind', 'SK1', '一口价'),
  ('goods_type', '01', '首饰')
on conflict do nothing;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no,
                         stock_manage_no, type) values
  ('GR01', '足金戒指', '01', 'AU', 'R', 'SK1', 1, 4, 'goods'),
  ('GP01', '铂金戒指', '01', 'PT', 'R', 'SK1', 1, 4, 'goods'),
  ('GW01', '足金散件', '01', 'AU', 'R', 'SK1', 1, 1, 'goods');
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('C1', '一号柜', 'D010101', 1, 0), ('C1T1', '一号盘', 'C1', 1, 1), ('C1T2', '二号盘', 'C1', 2, 1);
-- saves here are not checked at once: the tests check them themselves
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN' and model_no = 'frmGoodsIn';
update tbParam set key_value = 'YYMM[metal_no]', type = 8 where key_id = 'SerPrefix';
-- the receipts here are numbered on 5 March 2024, whose serial series count already (the server starts
-- a series only for the prefixes its template gives today)
insert into tbNumber (name, pre_char, last_no) values ('SerNo', '2403AU', 0), ('SerNo', '2403PT', 0);
)SQL";

// Default header of save(), also sent directly by the tests that call the procedure themselves.
// Its department, store and box are what stock() later reports as "D010101/C1/C1T1", and its date
// falls in the month of the 2403 serial series.
const Line kHeader{{"bill_date", "2024-03-05 10:00:00"}, {"dept_no", "D010101"}, {"store_no", "C1"},
                   {"box_no", "C1T1"}, {"supplier_no", ""}, {"remark", ""}};

// A line of catalogue entry `goods` as the window sends it once looked up.
Line line(const QString& goods, const QString& ser, const QString& qty, const QString& wgt = "0")
{
    // GW01 is the entry kept by weight, so it gets stock_manage_no 1 where the others get 4. Any
    // other id is described as GR01, which is why tests for an unknown id change goods_id
    // afterwards and leave the rest of the line valid.
    const bool weight = goods == u"GW01";
    // Values are text, as in a grid cell. The one wgt argument fills both wgt and metal_wgt. There
    // is no unique_id here; tests that need a line key add it.
    return Line{{"ser_no", ser},
                {"goods_id", goods},
                {"goods_name", goods == u"GP01" ? "铂金戒指" : weight ? "足金散件" : "足金戒指"},
                {"goods_type_no", "01"},
                {"metal_no", goods == u"GP01" ? "PT" : "AU"},
                {"kind_no", "R"},
                {"sale_kind_no", "SK1"},
                {"sale_type_no", "1"},
                {"stock_manage_no", weight ? "1" : "4"},
                {"qty", qty},
                {"wgt", wgt},
                {"metal_wgt", wgt},
                {"cost", "1000"},
                {"label_prc", "2000"}};
}

} // namespace

// The slots share one database and run in the order they are declared, so each uses serials of its
// own (N-, EDIT-, TWIN-, WIDE- and so on). The first slot counts the whole stock of the department
// and has to stay ahead of those that also check receipts into it.
class TestGoodsInServer : public QObject
{
    Q_OBJECT
    QString db;
    // Result of the one login, reused to open further sessions beside the shared accessor: those
    // that must hold a transaction open and those that run at the same moment.
    QString token;
    // Lives from the end of initTestCase to the start of cleanupTestCase, so it covers every test
    // in between.
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    // Returns a single value from the test database. It serves for updates too, provided they
    // yield a row: the changes to lockHoldMaxSec end in "returning 1" for that reason.
    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    // Saves a new receipt; its number, or "" with the refusal's key in *key.
    QString save(const QList<Line>& lines, QString* key = nullptr, const Line& header = kHeader)
    {
        // Arguments go in as name and value in turn. With NEW, keyvalue is just the prefix "RK";
        // the full number is drawn by the server and read back from the "main" result. Header and
        // lines both travel as request documents, the header as a list of one.
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsIn_oprt"),
            {"operatemode", "NEW", "keyvalue", "RK", "operator", "ADMIN", "main", testdb::requestDoc({header}), "grid", testdb::requestDoc(lines)});
        // The key is cleared on success, so a variable reused over several saves tells about the
        // last one only. The hint is read straight after the call, before another call can replace
        // the current error.
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        // A refused save gives no data set, and the null is carried through to an empty number.
        // Callers can therefore test for refusal by the number alone and use the key for the
        // reason.
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Checks (1) or unchecks (0); "" when done, else the refusal's key.
    QString check(const QString& bill, int value)
    {
        // One procedure serves both directions, and check_value picks between them. It is called
        // under ADMIN, whose automatic check the fixture turned off, so a saved receipt stays
        // unchecked until a test calls this.
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_GoodsIn_CHECK"), {"operator", "ADMIN", "keyvalue", bill, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }

    // Stock of a serial as "dept/store/box qty wgt" per row, ordered.
    QString stock(const QString& ser)
    {
        // With no rows string_agg gives null, which becomes "", so an empty answer means no stock
        // row at all; a row left at zero would still show as "... 0.0 0.0". The casts fix one
        // decimal, so one piece reads "D010101/C1/C1T1 1.0 0.0" however the columns store it.
        return superValue(QStringLiteral("select string_agg(format('%s/%s/%s %s %s', dept_no, store_no, box_no, "
                                         "qty::numeric(18,1), wgt::numeric(18,1)), '; ' order by dept_no, box_no) "
                                         "from tbGoodsStock where ser_no = $1"),
                          {ser})
            .toString();
    }

    // An unknown receipt also gives 0, so 0 by itself does not prove that the bill exists.
    int checked(const QString& bill)
    {
        return superValue(QStringLiteral("select check_status from tbGoodsIn where bill_no = $1"), {bill}).toInt();
    }

private slots:
    void initTestCase()
    {
        // The steps depend on each other: the fixture needs the database, the shared connection
        // should find the fixture in place, and login() is given no database, so it comes after
        // the shared connection.
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        token = testdb::login();
        QVERIFY(!token.isEmpty());
        // The client's date is pinned to the day of the receipts, so the window's serial run asks
        // for the 2403 series the fixture opened. The shared helper is released after the change
        // so that one obtained under the former clock is not used further.
        SetHelperClock([] { return QDate(2024, 3, 5); });
        ReleaseSharedHelper();
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        // Undoes initTestCase: an empty function removes the pinned clock, and the helper is
        // released again so that none made under the test date stays behind.
        boxes.reset();
        SetHelperClock({});
        ReleaseSharedHelper();
    }

    // Lines numbered by the window's serial run, saved (a single piece typed with quantity 3), checked.
    void checkPutsExactlyTheReceivedPiecesIntoStock()
    {
        // A grid without a window, filled as a user would fill it, so that the client's own
        // numbering and quantity code runs on it before the save.
        tav::Grid grid;
        // The line is built for its field names alone. They become the columns, which have to
        // exist before columnIndex() is asked for them; unique_id is added because line() does not
        // have it.
        const QStringList fields = line("GR01", "", "").keys() + QStringList{"unique_id"};
        for (const QString& f : fields)
            grid.addColumn(f);
        tav::GridModel& m = *grid.model();
        // Four cases in one receipt: a single piece with too large a quantity, one with none, one
        // of another metal so that it takes another serial series, and one kept by weight.
        const QList<Line> typed = {line("GR01", "", "3"), line("GR01", "", ""), line("GP01", "", ""),
                                   line("GW01", "", "", "12.5")};
        m.clear(int(typed.size()));
        // Empty values are skipped, so the cells for serial and quantity stay as untouched as if
        // the user had left them blank.
        for (int r = 0; r < typed.size(); ++r)
            for (auto it = typed[r].begin(); it != typed[r].end(); ++it)
                if (!it.value().isEmpty())
                    m.setText(r, m.columnIndex(it.key()), it.value());
        // Serials come first, then quantities, and the rows are copied out only after both, so
        // what is saved is what these two calls left in the grid.
        GoodsInSerNo::CreateSerialNumbers(grid);
        GoodsInSerNo::DefaultLineQuantities(grid);
        QList<Line> lines;
        for (int r = 0; r < m.rowCount(); ++r) {
            Line l;
            for (const QString& f : fields)
                l[f] = m.text(r, m.columnIndex(f));
            lines << l;
        }
        QCOMPARE(lines[3]["qty"], QString()); // by weight: no quantity
        // The prefix template is year, month and metal: row 2 is GP01 in PT and gets 2403PT, the
        // other three are AU and get 2403AU. The lines of one receipt can thus draw from two
        // series.
        for (int r = 0; r < 4; ++r)
            QVERIFY2(lines[r]["ser_no"].startsWith(r == 2 ? "2403PT" : "2403AU"), qPrintable(lines[r]["ser_no"]));

        QString key;
        const QString bill = save(lines, &key);
        QVERIFY2(bill.startsWith(QStringLiteral("RK")), qPrintable(key + tav::Err::current().description));
        // The 3 typed for a single piece is stored as 1, and the weight line, sent with an empty
        // quantity, is stored as 0. Ordering by seq_no keeps the list in line with the typed rows.
        QCOMPARE(superValue("select string_agg(qty::numeric(18,0)::text, ',' order by seq_no) from tbGoodsIn_dtl "
                            "where bill_no = $1", {bill}).toString(),
                 QStringLiteral("1,1,1,0"));
        QCOMPARE(stock(lines[0]["ser_no"]), QString()); // saving posts nothing
        QCOMPARE(check(bill, 1), QString());

        // This counts the department's whole stock, not just these serials, so a row posted twice
        // or under a wrong serial would also show. It holds only while no earlier test has put
        // stock there.
        QCOMPARE(superValue("select count(*) from tbGoodsStock where dept_no = 'D010101'").toInt(), 4);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(stock(lines[r]["ser_no"]), QStringLiteral("D010101/C1/C1T1 1.0 0.0"));
        QCOMPARE(stock(lines[3]["ser_no"]), QStringLiteral("D010101/C1/C1T1 0.0 12.5"));
        // The three pieces of stock_manage_no 4 are recorded with is_single -1 and the weight line
        // with 0; ordering by the value puts the -1 entries first.
        QCOMPARE(superValue("select string_agg(is_single::text, ',' order by is_single) from tbGoods "
                            "where source_bill_no = $1", {bill}).toString(),
                 QStringLiteral("-1,-1,-1,0"));

        // the serial history starts with this receipt
        for (const Line& l : lines) {
            auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_serNo_flow"), {"ser_no", l["ser_no"]});
            QVERIFY2(ds, qPrintable(tav::Err::current().description));
            auto rs = ds->GetResult(QStringLiteral("result"));
            QCOMPARE(rs->count(), 1);
            QCOMPARE(rs->value(0, QStringLiteral("bill_no")).toString(), bill);
        }
    }

    // A receipt is written once under its number, drawn before its lines; a refused save gives it back,
    // so the next receipt takes it: refused saves spend no number. A till keeping its transaction open
    // over a number stops nobody: the next receipt takes the number after it at once.
    void refusedReceiptsSpendNoNumber()
    {
        QString key;
        const QString first = save({line("GR01", "N-1", "1")}, &key);
        QVERIFY2(first.startsWith(QStringLiteral("RK")), qPrintable(key));
        // Takes the digits after "RK" of the first receipt, adds the step and pads to eight
        // places: if first is RK00000002, numbered(3) is RK00000005. The tests are thus free of
        // how many receipts were saved before.
        const auto numbered = [&](int step) {
            return QStringLiteral("RK%1").arg(first.mid(2).toLongLong() + step, 8, 10, QLatin1Char('0'));
        };
        // N-2 is a good line in a bill refused for its other line. It is sent again below and
        // finally accepted, which shows that neither refusal left it on a receipt.
        QCOMPARE(save({line("GR01", "N-2", "1"), line("GR01", "~N", "1")}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.key.provisionalLine"));
        Line unknown = line("GR01", "N-2", "1");
        unknown["goods_id"] = "NOPE";
        QCOMPARE(save({unknown}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.GoodsID.notExists"));
        // Two refused saves lie between this one and the first, yet it gets the very next number.
        QCOMPARE(save({line("GR01", "N-2", "1")}, &key), numbered(1));

        // a refusal in a till's own transaction gives its number back too; the till then holds the next
        // receipt open, and another till's receipt is numbered at once
        auto till = testdb::clientConnection(db, token);
        QVERIFY(till);
        // The till calls the function directly on its own session, because begin, save and commit
        // have to be separate statements on one connection with other work in between.
        const QString sql = QStringLiteral("select * from sp_goodsin_oprt(operatemode => 'NEW', keyvalue => 'RK', operator => '', "
                                           "main => $1, grid => $2)");
        QVERIFY(till->exec(QStringLiteral("begin")).ok);
        // After a failed statement PostgreSQL accepts nothing more in that transaction, so it has
        // to be rolled back before the till can begin again.
        QVERIFY(!till->exec(sql, {testdb::requestDoc({kHeader}), testdb::requestDoc({unknown})}).ok);
        QVERIFY(till->exec(QStringLiteral("rollback")).ok);
        QVERIFY(till->exec(QStringLiteral("begin")).ok);
        // This save takes numbered(2), the number the rolled-back attempt gave up, and leaves it
        // uncommitted. The save through the shared accessor must then come back with numbered(3)
        // instead of waiting to learn whether 2 will be used.
        const auto held = till->exec(sql, {testdb::requestDoc({kHeader}), testdb::requestDoc({line("GR01", "N-3", "1")})});
        QVERIFY2(held.ok, qPrintable(held.error.description));
        QCOMPARE(save({line("GR01", "N-4", "1")}, &key), numbered(3));
        QVERIFY(till->exec(QStringLiteral("commit")).ok);
        // Read after the till's commit, since its receipt was invisible to other sessions until
        // then. Four receipts in a row for N-1 to N-4 show that three refusals left no gap and
        // that no number was used twice.
        QCOMPARE(superValue("select string_agg(bill_no || ':' || l.ser_no, ',' order by bill_no) from tbGoodsIn_dtl l "
                            "where l.ser_no like 'N-%'").toString(),
                 QStringList({numbered(0) + ":N-1", numbered(1) + ":N-2", numbered(2) + ":N-3", numbered(3) + ":N-4"}).join(u','));
        // nothing left under another key, nothing given back twice
        QCOMPARE(superValue("select count(*) from tbGoodsIn where bill_no like '~%'").toInt(), 0);
        QCOMPARE(superValue("select count(*) from tbNumberSpare").toInt(), 0);
    }

    // The lines come back from the save in the order they were typed, whatever their serials.
    void linesKeepTheirTypedOrder()
    {
        // The serials are in neither rising nor falling order, so an answer sorted by serial would
        // differ from the typed list either way.
        const QStringList typed{"2403AU9909", "2403AU9901", "2403AU9905", "2403AU9903"};
        QList<Line> lines;
        for (const QString& ser : typed)
            lines << line("GR01", ser, "1");
        // Called directly because save() returns only the number, while this test needs the "Grid"
        // result with the lines.
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsIn_oprt"), {"operatemode", "NEW", "keyvalue", "RK", "operator", "ADMIN", "main",
                                                testdb::requestDoc({kHeader}), "grid", testdb::requestDoc(lines)});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        auto grid = ds->GetResult(QStringLiteral("Grid"));
        QVERIFY(grid);
        QStringList answered, numbers;
        for (int r = 0; r < grid->count(); ++r) {
            answered << grid->value(r, QStringLiteral("ser_no")).toString();
            numbers << grid->value(r, QStringLiteral("seq_no")).toString();
        }
        QCOMPARE(answered, typed);
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "4"}));
    }

    // Each row gives the lines, the expected refusal key and a text the message must contain. An
    // empty text is contained in any message, so the row for shared line keys checks the key
    // alone.
    void saveRefusesFaultyLines_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("named");
        // The two lines differ in serial and share only unique_id, so the repeated serial rule
        // cannot be what refuses them.
        Line copy = line("GR01", "U-2", "1");
        copy["unique_id"] = "SAMEKEY";
        Line first = line("GR01", "U-1", "1");
        first["unique_id"] = "SAMEKEY";
        // The second line has a quantity of 2 but no weight: for goods kept by weight the quantity
        // does not make up for it.
        QTest::newRow("weight-kept line without weight, named by its line")
            << QList<Line>{line("GR01", "Z-1", "1"), line("GW01", "Z-2", "2", "0")} << "GoodsIn.amount.zero" << "2";
        Line counted = line("GR01", "Z-3", "0");
        counted["stock_manage_no"] = "0";
        QTest::newRow("counted line without quantity")
            << QList<Line>{line("GR01", "Z-4", "0"), counted} << "GoodsIn.amount.zero" << "2";
        // "D-1" and "d-1" count as the same serial even on different goods, and the message gives
        // it as the later line typed it.
        QTest::newRow("serial twice in the bill")
            << QList<Line>{line("GR01", "D-1", "1"), line("GP01", "d-1", "1")} << "GoodsIn.SerNo.Repeat" << "d-1";
        QTest::newRow("goods line without serial")
            << QList<Line>{line("GR01", "S-1", "1"), line("GR01", "", "1")} << "main.document.lineNoKey" << "第2行";
        Line unknown = line("GR01", "S-2", "1");
        unknown["goods_id"] = "NOPE";
        QTest::newRow("unknown goods id") << QList<Line>{unknown} << "main.GoodsID.notExists" << "NOPE";
        QTest::newRow("copies sharing a line key") << QList<Line>{first, copy} << "GoodsIn.uniqueId.Repeat" << "";
        // "~" begins the server's provisional keys: such a serial would be taken for one and renamed
        QTest::newRow("serial of the server's provisional form, named with its line")
            << QList<Line>{line("GR01", "P-1", "1"), line("GR01", "~ABC", "1")} << "main.key.provisionalLine"
            << "第2行的条码“~ABC”";
    }
    void saveRefusesFaultyLines()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, key);
        QFETCH(QString, named);
        // The count is compared again after the refusal, so a header written before its lines were
        // refused would be noticed.
        const int before = superValue("select count(*) from tbGoodsIn").toInt();
        QString refused;
        QCOMPARE(save(lines, &refused), QString());
        QCOMPARE(refused, key);
        QVERIFY2(tav::Err::current().description.contains(named), qPrintable(tav::Err::current().description));
        QCOMPARE(superValue("select count(*) from tbGoodsIn").toInt(), before);
    }

    // Serials in stock, on another unchecked receipt or repeated are named; free ones pass.
    void serialCheckNamesEveryConflict()
    {
        QString key;
        // This receipt stays unchecked, so OPEN-1 is only on a bill, while the next one is checked
        // and brings HELD-1 into stock. These are the two different conflicts looked for below.
        const QString open = save({line("GR01", "OPEN-1", "1")}, &key);
        QVERIFY2(!open.isEmpty(), qPrintable(key));
        const QString held = save({line("GR01", "HELD-1", "1")}, &key);
        QCOMPARE(check(held, 1), QString());

        // Asks the serial check as the window would, with one DETAIL element per serial. A failed
        // query returns "<failed>", because an empty text means that no conflict was found.
        auto info = [&](const QString& bill, const QStringList& serials) {
            QString grid = QStringLiteral("<ROOT>\r\n");
            for (const QString& s : serials)
                grid += QStringLiteral("<DETAIL ser_no=\"%1\"></DETAIL>\r\n").arg(testdb::xmlEscape(s));
            grid += QStringLiteral("</ROOT>");
            auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsInSerNo_check"),
                                                               {"bill_no", bill, "grid", grid});
            return rs ? rs->value(0, QStringLiteral("info")).toString() : QStringLiteral("<failed>");
        };
        QCOMPARE(info("RK", {"FREE-1", "FREE-2"}), QString());
        QCOMPARE(info(open, {"OPEN-1"}), QString()); // its own bill
        // Four serials give three messages, in the order sent: held-1 is in stock, open-1 is on
        // another receipt, whose number is named, and FREE-3 repeats free-3. The first free-3 is
        // not reported, and letter case makes no difference throughout.
        const QString text = info("RK", {"free-3", "held-1", "open-1", "FREE-3"});
        const QStringList parts = text.split(QStringLiteral("\r\n"));
        QCOMPARE(parts.size(), 3);
        QVERIFY2(parts[0].contains("held-1"), qPrintable(text));
        QVERIFY2(parts[1].contains("open-1") && parts[1].contains(open), qPrintable(text));
        QVERIFY2(parts[2].contains("FREE-3"), qPrintable(text));
    }

    void twoEditsAddingOneSerialAtOnce()
    {
        QString key;
        // Each bill starts with a serial of its own; the two edits below then add the same new
        // one, written in different case.
        const QString a = save({line("GR01", "EDIT-A", "1")}, &key);
        const QString b = save({line("GR01", "EDIT-B", "1")}, &key);
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // both saves wait at their lines behind a held table lock and then go on at the same moment
        auto blocker = testdb::superConnection(db);
        QVERIFY(blocker);
        QVERIFY(blocker->exec(QStringLiteral("begin")).ok);
        // This lock mode conflicts with the one an insert, update or delete takes but lets plain
        // reads through, so both saves can run up to their first write to the lines.
        QVERIFY(blocker->exec(QStringLiteral("lock table tbGoodsIn_dtl in share row exclusive mode")).ok);
        // The lock is released from a second thread because this one is blocked inside
        // concurrently() until both saves have ended. The 600 ms give both of them time to reach
        // the lock.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            blocker->exec(QStringLiteral("commit"));
        });
        const QString oprt = QStringLiteral("select * from sp_goodsin_oprt(operatemode => $1, keyvalue => $2, "
                                            "operator => $3, main => $4, grid => $5)");
        const auto results = testdb::concurrently(
            db, {{token, oprt, {"UPDATE", a, QString(), testdb::requestDoc({kHeader}), testdb::requestDoc({line("GR01", "EDIT-A", "1"), line("GR01", "EDIT-DUP", "1")})}},
                 {token, oprt, {"UPDATE", b, QString(), testdb::requestDoc({kHeader}), testdb::requestDoc({line("GR01", "EDIT-B", "1"), line("GR01", "edit-dup", "1")})}}});
        // Joined before any check that can leave the test: destroying a thread that is still
        // joinable ends the program.
        release.join();
        QStringList refused;
        for (const auto& r : results)
            if (!r.ok)
                refused << r.error.hint;
        // Either save may win, so only the number of refusals and their key are fixed. The count
        // of EDIT-DUP below is likewise 1 whichever spelling was saved.
        QCOMPARE(refused, QStringList{QStringLiteral("GoodsIn.SerNo.OnOtherBill")});
        QCOMPARE(superValue("select count(*) from tbGoodsIn_dtl where ser_no = 'EDIT-DUP'").toInt(), 1);
        // the refused save changed nothing of its bill
        QCOMPARE(superValue("select count(*) from tbGoodsIn_dtl where bill_no in ($1, $2)", {a, b}).toInt(), 3);
    }

    void twoWorkstationsCheckTheSameSerial()
    {
        QString key;
        const QString a = save({line("GR01", "TWIN-1", "1")}, &key);
        const QString b = save({line("GR01", "TWIN-2", "1")}, &key);
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        // two saves that passed the serial check at the same moment
        testdb::superExec(db, "update tbGoodsIn_dtl set ser_no = 'TWIN-1' where bill_no = $1", {b});

        QStringList refused;
        int ok = 0;
        const QString checkSql =
            QStringLiteral("select * from sp_goodsin_check(operator => $1, keyvalue => $2, "
                           "check_value => $3)");
        // The two checks run in sessions of their own at the same time. Which one succeeds is left
        // open; the counts below hold either way.
        for (const auto& r : testdb::concurrently(
                 db, {{token, checkSql, {QString(), a, 1}}, {token, checkSql, {QString(), b, 1}}})) {
            if (r.ok)
                ++ok;
            else
                refused << r.error.hint;
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock")});
        QCOMPARE(stock("TWIN-1"), QStringLiteral("D010101/C1/C1T1 1.0 0.0"));
        // Status is 1 or 0, so a sum of 1 means exactly one receipt is checked. With one stock
        // piece and one ledger row, the refused check has posted nothing.
        QCOMPARE(checked(a) + checked(b), 1);
        QCOMPARE(superValue("select count(*) from tbStockFlow where ser_no = 'TWIN-1'").toInt(), 1);
    }

    // One workstation's check of a receipt, in a transaction it keeps open while a statement runs, is
    // making the record of a new serial; another receipt's check of the same serial is refused within
    // about a second in words naming it (not waiting for the first to end), and checks nothing.
    void serialBeingReceivedAnsweredPromptly()
    {
        QString key;
        const QString a = save({line("GR01", "BUSY-1", "1")}, &key);
        // The second receipt has a free serial besides the contested one, so the test can also see
        // whether a refused check leaves part of the bill posted.
        const QString b = save({line("GR01", "BUSY-0", "1"), line("GR01", "BUSY-2", "1")}, &key);
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        testdb::superExec(db, "update tbGoodsIn_dtl set ser_no = 'BUSY-1' where bill_no = $1 and ser_no = 'BUSY-2'", {b});
        auto holder = testdb::clientConnection(db, token);
        QVERIFY(holder);
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        // The check succeeds but is not committed, so the new record of BUSY-1 exists only inside
        // the holder's transaction and keeps the serial occupied.
        const auto h = holder->exec(QStringLiteral("select * from sp_goodsin_check(operator => '', keyvalue => $1, "
                                                   "check_value => 1)"), {a});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult working;
        // The sleep keeps a statement running on the holder's connection; until the join that
        // connection belongs to this thread. The 300 ms wait lets the sleep start before the clock
        // does.
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(4)")); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QElapsedTimer t;
        t.start();
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_GoodsIn_CHECK"), {"operator", "ADMIN", "keyvalue", b, "check_value", 1});
        // Time and error are copied at once, before the join and the later calls, so that neither
        // the wait nor another statement's error changes them.
        const qint64 ms = t.elapsed();
        const QString hint = ds ? QString() : tav::Err::current().hint;
        const QString text = ds ? QString() : tav::Err::current().description;
        busy.join();
        QVERIFY(working.ok);
        QVERIFY(holder->exec(QStringLiteral("rollback")).ok);
        QCOMPARE(hint, QStringLiteral("stock.piece.busy"));
        QVERIFY2(text.contains(QStringLiteral("条码BUSY-1正被另一台收银机的单据处理")), qPrintable(text));
        // The holder sleeps 4 s and about 0.3 s of that is over when timing starts, so waiting for
        // it would take some 3.7 s. Anything below 3.5 s was answered while it still slept.
        QVERIFY2(ms < 3500, qPrintable(QString::number(ms)));  // answered, not waited out
        QCOMPARE(checked(b), 0);
        // Counted after the holder's rollback has undone its own record, so a remaining row could
        // only come from the refused check, BUSY-0 included.
        QCOMPARE(superValue("select count(*) from tbGoods where ser_no like 'BUSY-%'").toInt(), 0);
    }

    // A workstation saves a receipt of 1,024 serials and keeps its transaction open with a statement
    // running. Another receipt of a serial it does not share is saved at once; one that shares a serial
    // is refused within a few seconds naming that serial, and is saved once the holder, having held it
    // past the bound (shortened here), is ended.
    void receiptsWaitOnlyOnTheSerialsTheyShare()
    {
        // Restores the bound however the test ends, since a failed check returns early. Being
        // declared first it runs last, after the holder has been ended.
        const auto bound = qScopeGuard([this] {
            superValue("update tbParam set key_value = '30' where key_id = 'lockHoldMaxSec' returning 1");
        });
        QList<Line> wide;
        for (int i = 0; i < 1024; ++i)
            wide << line("GR01", QStringLiteral("WIDE-%1").arg(i, 4, 10, QLatin1Char('0')), "1");
        auto holder = testdb::clientConnection(db, token);
        QVERIFY(holder);
        // The session's process id is fetched now because the connection cannot answer once it is
        // busy sleeping. It is needed to end the session and to see later whether it is gone.
        const auto pid = holder->exec(QStringLiteral("select pg_backend_pid()"));
        QVERIFY(pid.ok);
        const int holderPid = pid.rows->value(0, 0).toInt();
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        const auto h = holder->exec(QStringLiteral("select count(*) from sp_goodsin_oprt(operatemode => 'NEW', keyvalue => 'RK', "
                                                   "operator => '', main => $1, grid => $2)"),
                                    {testdb::requestDoc({kHeader}), testdb::requestDoc(wide)});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult working;
        // Two minutes outlast the whole test, so the holder does not finish by itself: either the
        // server ends it or the guard below does.
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(120)")); });
        // Ending the session makes the sleeping statement return, so the join does not last the
        // full two minutes. If the server has already ended it, the query matches no row and only
        // the join is left.
        const auto joined = qScopeGuard([&] {
            superValue("select count(pg_terminate_backend(pid)) from pg_stat_activity where pid = $1", {holderPid});
            busy.join();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

        QElapsedTimer t;
        t.start();
        QString key;
        // This serial is not among the 1,024, so the open transaction must not delay it: neither
        // the number nor the table as a whole may be held.
        QVERIFY2(!save({line("GR01", "ALONE-1", "1")}, &key).isEmpty(), qPrintable(key));
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        t.restart();
        // One contested serial, WIDE-0007, refuses the whole receipt, SHARED-1 included, which is
        // why the same two lines can be sent again below.
        QVERIFY(save({line("GR01", "SHARED-1", "1"), line("GR01", "WIDE-0007", "1")}, &key).isEmpty());
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(key, QStringLiteral("stock.serial.busy"));
        QVERIFY2(tav::Err::current().description.contains(QStringLiteral("WIDE-0007")), qPrintable(tav::Err::current().description));

        // The bound goes from 30 to 2 seconds only now; set earlier, it could have ended the
        // holder before the refusal above was seen.
        superValue("update tbParam set key_value = '2' where key_id = 'lockHoldMaxSec' returning 1");
        QString bill;
        // Tries again every 300 ms for up to 20 s, since the moment the holder is ended is not
        // known exactly. Until then the only refusal accepted is the busy serial; any other key
        // fails the test.
        for (t.restart(); bill.isEmpty() && t.elapsed() < 20000; std::this_thread::sleep_for(std::chrono::milliseconds(300))) {
            bill = save({line("GR01", "SHARED-1", "1"), line("GR01", "WIDE-0007", "1")}, &key);
            QVERIFY2(bill.isEmpty() ? key == u"stock.serial.busy" : true, qPrintable(key));
        }
        QVERIFY(!bill.isEmpty());
        // Checked before the guard runs, so it was not the test that ended the session.
        QCOMPARE(superValue("select count(*) from pg_stat_activity where pid = $1", {holderPid}).toInt(), 0);
        // The holder's 1,024 lines went with its unfinished transaction; the one left is WIDE-0007
        // on the new receipt.
        QCOMPARE(superValue("select count(*) from tbGoodsIn_dtl where ser_no like 'WIDE-%'").toInt(), 1);
    }

    void uncheckGivesBackWhatTheCheckPut()
    {
        // a known serial without stock received again: its former record comes back on uncheck
        testdb::superExec(db, "insert into tbGoods (ser_no, goods_id, goods_name, stock_manage_no, is_single) "
                              "values ('OLD-1', 'GR01', '旧记录', 4, -1)");
        QString key;
        const QString bill = save({line("GR01", "BACK-1", "1"), line("GW01", "BACK-2", "0", "3"),
                                   line("GR01", "OLD-1", "1")},
                                  &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(bill, 1), QString());
        // The check has overwritten the old record with the receipt's name, so finding the old
        // name after the uncheck means it was restored and not merely left alone.
        QCOMPARE(superValue("select goods_name from tbGoods where ser_no = 'OLD-1'").toString(), QStringLiteral("足金戒指"));
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(checked(bill), 0);
        // The three texts are joined, and the result is empty only if none of the serials has a
        // stock row.
        QCOMPARE(stock("BACK-1") + stock("BACK-2") + stock("OLD-1"), QString());
        // BACK-1 and BACK-2 were first recorded by this receipt, so their records disappear; OLD-1
        // was known before and gets its former name back.
        QCOMPARE(superValue("select string_agg(ser_no || ':' || goods_name, ',' order by ser_no) from tbGoods "
                            "where ser_no in ('BACK-1', 'BACK-2', 'OLD-1')").toString(),
                 QStringLiteral("OLD-1:旧记录"));
        QCOMPARE(check(bill, 1), QString()); // and it can be checked again
    }

    // One receipt of fifty lines answers, posts and gives back what fifty one-line receipts do: the
    // same lines in the answer, stock rows, piece records and ledger rows (serials compared without
    // their prefix), before and after the uncheck.
    void manyLinesPostLikeOneLineReceipts()
    {
        // Builds the same fifty lines under either prefix. Multiples of 5 are weight lines, other
        // multiples of 3 are GP01 and the rest GR01: 7 gives GR01, 9 gives GP01 and 15 gives GW01
        // weighing 15.5.
        auto lines = [](const QString& prefix) {
            QList<Line> out;
            for (int i = 1; i <= 50; ++i) {
                const QString ser = QStringLiteral("%1-%2").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
                Line l = i % 5 == 0 ? line("GW01", ser, "0", QStringLiteral("%1.5").arg(i))
                                    : line(i % 3 ? "GR01" : "GP01", ser, "1");
                l["cost"] = QStringLiteral("%1.25").arg(100 + i);
                out << l;
            }
            return out;
        };
        // a known serial without stock in each set, received again
        testdb::superExec(db, "insert into tbGoods (ser_no, goods_id, goods_name, stock_manage_no, is_single) "
                              "values ('MANY-07', 'GR01', '旧记录', 4, -1), ('ONE-07', 'GR01', '旧记录', 4, -1)");
        // Turns the answered lines into text, leaving out the four columns that must differ
        // between one bill and fifty: number, line position, serial and line key. Without a data
        // set the list is empty.
        auto answer = [](const DataSetPtr& ds) {
            QStringList out;
            auto rs = ds ? ds->GetResult(QStringLiteral("Grid")) : nullptr;
            for (int r = 0; rs && r < rs->count(); ++r) {
                QStringList v;
                for (int c = 0; c < rs->fieldCount(); ++c) {
                    const QString f = rs->field(c).name.toLower();
                    if (f != u"bill_no" && f != u"seq_no" && f != u"ser_no" && f != u"unique_id")
                        v << f + '=' + rs->value(r, c).toString();
                }
                out << v.join(',');
            }
            return out;
        };
        auto oprt = [&](const QList<Line>& rows) {
            return SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_GoodsIn_oprt"),
                                                          {"operatemode", "NEW", "keyvalue", "RK", "operator", "ADMIN",
                                                           "main", testdb::requestDoc({kHeader}), "grid", testdb::requestDoc(rows)});
        };
        // what the database holds of a set of serials, the prefix taken out
        auto held = [&](const QString& prefix) {
            // The dash belongs to the prefix, so MANY-07 and ONE-07 both become "07" and sort
            // alike.
            const QString p = prefix + '-';
            // Stock, piece records and ledger are joined into one text. Bill numbers, line keys
            // and edit dates differ by nature and are left out, and of "reverses" only its
            // presence is compared. Within a serial the ledger is ordered by flow_id, so a posting
            // comes before its reversal.
            return superValue(
                       "select concat_ws(E'\\n', "
                       " (select string_agg(concat_ws(' ', replace(ser_no, $1, ''), dept_no, store_no, box_no, "
                       "   in_transit_no, is_single, qty, wgt, metal_wgt, cost, last_model), ';' order by ser_no) "
                       "    from tbGoodsStock where ser_no like $2), "
                       " (select string_agg(replace(ser_no, $1, '') || ' ' || (to_jsonb(g) - array['ser_no', "
                       "   'source_bill_no', 'unique_id', 'create_date', 'edit_date'])::text, ';' order by ser_no) "
                       "    from tbGoods g where ser_no like $2), "
                       " (select string_agg(concat_ws(' ', replace(ser_no, $1, ''), model, form_name, bill_date, "
                       "   flow_type, from_dept, from_store, from_box, to_dept, to_store, to_box, qty, wgt, metal_wgt, "
                       "   cost, sign, reverses is not null, empl_no), ';' order by ser_no, flow_id) "
                       "    from tbStockFlow where ser_no like $2))",
                       {p, p + '%'})
                .toString();
        };

        const QList<Line> many = lines(QStringLiteral("MANY"));
        auto ds = oprt(many);
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        const QStringList manyAnswer = answer(ds);
        const QString manyBill = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        QCOMPARE(manyAnswer.size(), 50);
        QStringList oneAnswer, oneBills;
        // The single receipts are saved in line order, so their one-line answers add up to a list
        // that can be compared directly with that of the large bill.
        for (const Line& l : lines(QStringLiteral("ONE"))) {
            auto one = oprt({l});
            QVERIFY2(one, qPrintable(tav::Err::current().description));
            oneAnswer << answer(one);
            oneBills << one->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        }
        QCOMPARE(manyAnswer, oneAnswer);

        QCOMPARE(check(manyBill, 1), QString());
        for (const QString& b : oneBills)
            QCOMPARE(check(b, 1), QString());
        const QString posted = held(QStringLiteral("MANY"));
        // Two empty texts would be equal as well, so the size is checked first: fifty rows in each
        // of three lists make 3 times 49, or 147, separators.
        QVERIFY2(posted.count(';') > 100, qPrintable(posted));
        QCOMPARE(posted, held(QStringLiteral("ONE")));
        // each flow names its own line of the receipt
        QCOMPARE(superValue("select count(*) from tbStockFlow f join tbGoodsIn_dtl l on l.bill_no = f.bill_no "
                            "and l.seq_no = f.seq_no and l.ser_no = f.ser_no where f.bill_no = $1", {manyBill}).toInt(),
                 50);

        QCOMPARE(check(manyBill, 0), QString());
        for (const QString& b : oneBills)
            QCOMPARE(check(b, 0), QString());
        const QString reversed = held(QStringLiteral("MANY"));
        QVERIFY2(reversed.contains(QStringLiteral("旧记录")), qPrintable(reversed));
        QCOMPARE(reversed, held(QStringLiteral("ONE")));
    }

    // The largest bills still save and check; a document past the row limit is refused before it is read.
    void largeReceipts()
    {
        QList<Line> rows;
        // Every fourth line is kept by weight, which gives 1,500 pieces and 500 weight lines, so
        // both kinds are posted in bulk.
        for (int i = 1; i <= 2000; ++i)
            rows << line(i % 4 ? "GR01" : "GW01", QStringLiteral("BIG-%1").arg(i, 4, 10, QLatin1Char('0')),
                         i % 4 ? "1" : "0", i % 4 ? "0" : "2.5");
        QString key;
        const QString bill = save(rows, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key + tav::Err::current().description));
        QCOMPARE(superValue("select count(*) from tbGoodsIn_dtl where bill_no = $1", {bill}).toInt(), 2000);
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(superValue("select count(*) from tbGoodsStock where ser_no like 'BIG-%'").toInt(), 2000);

        // The serial check takes a document of its own, so its limit is tried separately from that
        // of the save, here with 40,000 elements.
        QString serials = QStringLiteral("<ROOT>");
        for (int i = 0; i < 40000; ++i)
            serials += QStringLiteral("<DETAIL ser_no=\"X%1\"></DETAIL>").arg(i);
        serials += QStringLiteral("</ROOT>");
        auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsInSerNo_check"),
                                                           {"bill_no", "RK", "grid", serials});
        QVERIFY(!rs);
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.document.tooLarge"));
        const int before = superValue("select count(*) from tbGoodsIn").toInt();
        rows.clear();
        // These lines are valid in themselves, with distinct serials, so only their number can be
        // the reason for the refusal. The count of receipts shows that no header was written.
        for (int i = 1; i <= 5001; ++i)
            rows << line("GR01", QStringLiteral("OVER-%1").arg(i), "1");
        QCOMPARE(save(rows, &key), QString());
        QCOMPARE(key, QStringLiteral("main.document.tooLarge"));
        QCOMPARE(superValue("select count(*) from tbGoodsIn").toInt(), before);
    }

    // Each row gives a serial, a statement run after the check, the expected refusal key and the
    // place where the stock must still be. {ser} and {bill} are filled in by the test, as the
    // receipt's number is not known here.
    void uncheckRefused_data()
    {
        QTest::addColumn<QString>("ser");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("where");
        // The piece goes from tray C1T1 to C1T2, so it is no longer where the receipt put it. The
        // expected stock is the new tray: the refusal must not bring it back.
        QTest::newRow("a piece moved on")
            << "MOVED-1"
            << "select fn_stock_move('{ser}', 'D010101', 'C1', 'C1T1', '', 'D010101', 'C1', 'C1T2', '', 1, 0, "
               "'{\"model\": \"GoodsMove\", \"bill_no\": \"YK0001\", \"empl_no\": \"ADMIN\", \"flow_type\": \"move\"}')"
            << "main.billCheck.errorStock" << "D010101/C1/C1T2 1.0 0.0";
        // Here the piece has not moved and could be given back, so the settlement alone is the
        // reason for the refusal.
        QTest::newRow("a settlement refers to it")
            << "SETTLED-1"
            << "insert into tbGoodsInSettlement (bill_no, dept_no, supplier_no, relation_bill_no, relation_model) "
               "values ('RKJS0001', 'D010101', 'S1', '{bill}', 'GoodsIn')"
            << "GoodsIn.Settle.SettleBillExist" << "D010101/C1/C1T1 1.0 0.0";
    }
    void uncheckRefused()
    {
        QFETCH(QString, ser);
        QFETCH(QString, after);
        QFETCH(QString, key);
        QFETCH(QString, where);
        QString saveKey;
        const QString bill = save({line("GR01", ser, "1")}, &saveKey);
        QVERIFY2(!bill.isEmpty(), qPrintable(saveKey));
        QCOMPARE(check(bill, 1), QString());
        QVERIFY(testdb::superExec(db, QString(after).replace("{ser}", ser).replace("{bill}", bill)).ok);
        // Counted after the extra statement, so that ledger rows written by it are not taken for
        // ones written by the refused uncheck.
        const int flows = superValue("select count(*) from tbStockFlow").toInt();

        QCOMPARE(check(bill, 0), key);
        if (key == u"GoodsIn.Settle.SettleBillExist")
            QVERIFY2(tav::Err::current().description.contains("RKJS0001"), qPrintable(tav::Err::current().description));
        // The receipt remains checked, with its stock, piece record and ledger as they were, so a
        // refused uncheck does not undo a part.
        QCOMPARE(checked(bill), 1);
        QCOMPARE(stock(ser), where);
        QCOMPARE(superValue("select count(*) from tbGoods where ser_no = $1", {ser}).toInt(), 1);
        QCOMPARE(superValue("select count(*) from tbStockFlow").toInt(), flows);
    }
};

// Runs the private slots in the order they are declared. The moc output is included after it
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestGoodsInServer)
#include "tst_goodsin_server.moc"
