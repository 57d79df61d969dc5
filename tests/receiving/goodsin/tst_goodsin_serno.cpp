// Serial numbers, line keys and default quantities of receipt lines, on a real grid with the numbers
// drawn from the test database's series.

#include "DataAccessor.h"
#include "GoodsInSerNo.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperClock.h"
#include "MessageSeam.h"
#include "TestDb.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The bracketed names of a serial template refer to these columns, so the list must hold the
// fields the tests expect to be replaced; style is not among them, which one template case below
// needs.
const QStringList kColumns = {QStringLiteral("goods_id"), QStringLiteral("ser_no"), QStringLiteral("unique_id"),
                              QStringLiteral("metal_no"), QStringLiteral("kind_no"), QStringLiteral("qty"),
                              QStringLiteral("stock_manage_no")};

// One line: column -> text ("" leaves the cell empty).
using Line = QMap<QString, QString>;

} // namespace

// One grid and one recorder serve all tests, and fill() replaces the lines each time. A test that
// draws serials calls useTemplate() and seriesCounting() first, as numbering reads both the
// template and the series.
class TestGoodsInSerNo : public QObject
{
    Q_OBJECT
    QString db;
    std::unique_ptr<tav::Grid> grid;
    // A failing numbering call shows an error box; recorded, it cannot hold the run up.
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    // length is the number of digits after the prefix: 8 by default, 4 in dateIsTheDayOfNumbering.
    // The update changes an existing SerPrefix row and would do nothing if there were none.
    void useTemplate(const QString& templ, int length = 8)
    {
        testdb::superExec(db, QStringLiteral("update tbParam set key_value = $1, type = $2 where key_id = 'SerPrefix'"),
                          {templ, length});
        ReleaseSharedHelper(); // the shared Helper reads the template when it is created
    }

    // The serial series of these prefixes count already: the lines here are numbered on another day
    // than the server's, whose template starts a series only for today's prefixes.
    void seriesCounting(const QStringList& prefixes)
    {
        // A prefix may come twice, like JW, or already have a series from an earlier test; on
        // conflict do nothing then keeps the running count.
        for (const QString& prefix : prefixes)
            testdb::superExec(db, QStringLiteral("insert into tbNumber (name, pre_char, last_no) values ('SerNo', $1, 0) "
                                                 "on conflict do nothing"),
                              {prefix});
    }

    // clear() sets the number of rows before they are written. An empty text is skipped, so that
    // the cell stays unfilled, which the default quantity cases need.
    tav::GridModel& fill(const QList<Line>& lines)
    {
        tav::GridModel& m = *grid->model();
        m.clear(int(lines.size()));
        for (int r = 0; r < lines.size(); ++r)
            for (auto it = lines[r].begin(); it != lines[r].end(); ++it)
                if (!it.value().isEmpty())
                    m.setText(r, m.columnIndex(it.key()), it.value());
        return m;
    }

    QString cell(int row, const char* field) const
    {
        const tav::GridModel& m = *grid->model();
        return m.text(row, m.columnIndex(QString::fromLatin1(field)));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        // The fixed day makes the date parts predictable: YYMM gives 2403 and DD gives 05.
        SetHelperClock([] { return QDate(2024, 3, 5); });
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
        grid = std::make_unique<tav::Grid>();
        for (const QString& c : kColumns)
            grid->addColumn(c);
    }

    // The clock and the shared Helper belong to the whole process, so they are put back here and
    // not left to the members' destructors.
    void cleanupTestCase()
    {
        grid.reset();
        boxes.reset();
        SetHelperClock({});
        ReleaseSharedHelper();
    }

    void prefixesFollowTheTemplate_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QStringList>("prefixes");
        const auto line = [](const QString& metal, const QString& kind) {
            return Line{{"goods_id", "G1"}, {"metal_no", metal}, {"kind_no", kind}};
        };
        QTest::newRow("date and metal, one prefix per line")
            << "YYMM[metal_no]" << QList<Line>{line("AU", "R"), line("PT", "R")} << QStringList{"2403AU", "2403PT"};
        QTest::newRow("two fields") << "[kind_no]-[metal_no]" << QList<Line>{line("AU", "R")} << QStringList{"R-AU"};
        // Both lines draw from the one series JW, so the test's check for different serials rests
        // on the running digits alone.
        QTest::newRow("no brackets: the same prefix for all")
            << "JW" << QList<Line>{line("AU", "R"), line("PT", "N")} << QStringList{"JW", "JW"};
        QTest::newRow("values are trimmed") << "[metal_no]" << QList<Line>{line(" AU ", "R")} << QStringList{"AU"};
        // The metal's value [kind_no] goes in as plain text; a second pass over the result would
        // turn it into R and give RR.
        QTest::newRow("a value holding a field name is not expanded again")
            << "[metal_no][kind_no]" << QList<Line>{line("[kind_no]", "R")} << QStringList{"[kind_no]R"};
        QTest::newRow("a name that is no column keeps its brackets")
            << "[style]-[metal_no]" << QList<Line>{line("AU", "R")} << QStringList{"[style]-AU"};
        QTest::newRow("date parts are case-sensitive and kept out of field names")
            << "yyDD[metal_no]" << QList<Line>{line("AU", "R")} << QStringList{"yy05AU"};
    }
    void prefixesFollowTheTemplate()
    {
        QFETCH(QString, templ);
        QFETCH(QList<Line>, lines);
        QFETCH(QStringList, prefixes);
        useTemplate(templ);
        fill(lines);
        seriesCounting(prefixes);
        tav::ScopedRecordingDialogs rec;
        GoodsInSerNo::CreateSerialNumbers(*grid);
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join('|')));
        QSet<QString> serials, keys;
        for (int r = 0; r < prefixes.size(); ++r) {
            // The prefix must be escaped, since [kind_no]R would otherwise be read as a character
            // class.
            const QRegularExpression shape(QLatin1Char('^') + QRegularExpression::escape(prefixes[r]) + "[0-9]{8}$");
            QVERIFY2(shape.match(cell(r, "ser_no")).hasMatch(), qPrintable(cell(r, "ser_no")));
            QVERIFY2(QRegularExpression("^[0-9A-F]{32}$").match(cell(r, "unique_id")).hasMatch(),
                     qPrintable(cell(r, "unique_id")));
            serials << cell(r, "ser_no");
            keys << cell(r, "unique_id");
        }
        // A set drops duplicates, so equal sizes mean that no serial and no key was given twice.
        QCOMPARE(serials.size(), prefixes.size());
        QCOMPARE(keys.size(), prefixes.size());
    }

    void onlyLinesWithGoodsAndWithoutSerialAreNumbered()
    {
        useTemplate(QStringLiteral("YYMM[metal_no]"));
        fill({Line{{"goods_id", "G1"}, {"ser_no", "KEEP-1"}, {"unique_id", "ABC"}, {"metal_no", "AU"}},
              Line{{"metal_no", "AU"}},
              Line{{"goods_id", "G2"}, {"ser_no", "KEEP-2"}, {"metal_no", "PT"}}});
        GoodsInSerNo::CreateSerialNumbers(*grid);
        QCOMPARE(cell(0, "ser_no"), QStringLiteral("KEEP-1"));
        QCOMPARE(cell(0, "unique_id"), QStringLiteral("ABC"));
        QCOMPARE(cell(1, "ser_no"), QString());
        QCOMPARE(cell(1, "unique_id"), QString());
        QCOMPARE(cell(2, "ser_no"), QStringLiteral("KEEP-2"));
        QCOMPARE(cell(2, "unique_id").size(), 32); // a key of its own even when the serial was typed
    }

    // A client left running past midnight numbers with the new day.
    void dateIsTheDayOfNumbering()
    {
        useTemplate(QStringLiteral("YYMMDD-"), 4);
        seriesCounting({QStringLiteral("240305-"), QStringLiteral("240306-")});
        fill({Line{{"goods_id", "G1"}}});
        GoodsInSerNo::CreateSerialNumbers(*grid);
        QVERIFY2(cell(0, "ser_no").startsWith(QStringLiteral("240305-")), qPrintable(cell(0, "ser_no")));
        // Only the clock moves on; the shared Helper is not released, just as in a client that
        // keeps running.
        SetHelperClock([] { return QDate(2024, 3, 6); });
        fill({Line{{"goods_id", "G1"}}});
        GoodsInSerNo::CreateSerialNumbers(*grid);
        // Set back before the checks, because a failing QVERIFY2 returns at once and would leave
        // the later tests on the wrong day.
        SetHelperClock([] { return QDate(2024, 3, 5); });
        QVERIFY2(cell(0, "ser_no").startsWith(QStringLiteral("240306-")), qPrintable(cell(0, "ser_no")));
        // Seven characters of prefix and four digits.
        QCOMPARE(cell(0, "ser_no").size(), 11);
    }

    // Bit 1 of the mode means by weight and blocks the default: 4 and 0 lack it and give 1, while
    // 1 and 5 = 4 + 1 have it and stay empty. An unfilled mode counts as 0, but text that is no
    // number is skipped.
    void defaultQuantities_data()
    {
        QTest::addColumn<QString>("goodsId");
        QTest::addColumn<QString>("manage");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("single piece") << "G1" << "4" << "" << "1";
        QTest::newRow("by quantity") << "G1" << "0" << "" << "1";
        QTest::newRow("mode never filled counts as 0") << "G1" << "" << "" << "1";
        QTest::newRow("by weight stays empty") << "G1" << "1" << "" << "";
        QTest::newRow("single piece by weight has bit 1") << "G1" << "5" << "" << "";
        QTest::newRow("mode that is no number: left to the line checks") << "G1" << "x" << "" << "";
        QTest::newRow("typed quantity kept") << "G1" << "0" << "3" << "3";
        QTest::newRow("no goods id") << "" << "0" << "" << "";
    }
    void defaultQuantities()
    {
        QFETCH(QString, goodsId);
        QFETCH(QString, manage);
        QFETCH(QString, qty);
        QFETCH(QString, expected);
        fill({Line{{"goods_id", goodsId}, {"stock_manage_no", manage}, {"qty", qty}}});
        GoodsInSerNo::DefaultLineQuantities(*grid);
        QCOMPARE(cell(0, "qty"), expected);
    }
};

QTEST_MAIN(TestGoodsInSerNo)
#include "tst_goodsin_serno.moc"
