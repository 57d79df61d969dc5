/*
 * Checks the reading and writing of spreadsheet files by round trips, by fixtures and by provoked
 * failures. Books written with writeWorkbook come back through readWorkbook, and the fixtures take
 * that same reading path. For the legacy format the read depends on a separate reader process,
 * whose program, time bound and output bound sit in settings shared by the whole test program.
 * readWithReader swaps a shell script into these settings and puts the old ones back, so a later
 * test gets the real reader again. A read that fails must say why.
 */
#include "Workbook.h"
#include "WorkbookPrivate.h"

#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace tav;

Q_DECLARE_METATYPE(tav::WorkbookCell)

namespace {

// The source folder is a string macro that the compiler joins to the fixture path; the name is
// taken as Latin-1, so fixture names have to stay within it.
QString fixture(const char* name)
{
    return QStringLiteral(TAVARO_SOURCE_DIR "/tests/platform/workbook/fixtures/") + QLatin1String(name);
}

WorkbookCell txt(const QString& s)
{
    return WorkbookCell::fromText(s);
}

WorkbookCell num(double v)
{
    return WorkbookCell::fromNumber(v);
}

// Reads the legacy fixture with a shell script standing in for the reader process.
WorkbookReadResult readWithReader(const QByteArray& script, int timeoutMs = 30000, qint64 maxOutput = 1 << 20)
{
    // The folder and the script in it are deleted when dir goes out of scope, so dir has to live
    // until readWorkbook has returned.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("reader.sh"));
    QFile f(program);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + script + "\n");
    // Closing writes the script out and gives up the write handle; Linux refuses to run a file
    // that is still open for writing.
    f.close();
    // The script is started as a program, which needs the execute permission that a newly created
    // file lacks.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto& settings = workbook_detail::xlsReaderSettings();
    // settings is a reference to the shared object, but auto makes kept a copy. If kept were a
    // reference too, the next line would overwrite the very values to be restored.
    const auto kept = settings;
    settings = {program, timeoutMs, maxOutput};
    // The scripts used here do not look at the fixture, so what they print and how they exit
    // decides the result, not the cells in legacy.xls.
    WorkbookReadResult read = readWorkbook(fixture("legacy.xls"));
    settings = kept;
    return read;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data adds. The name
// and type in a QFETCH must match those given to addColumn, or the test aborts.
class TestWorkbook : public QObject
{
    Q_OBJECT
private slots:
    // What is written comes back cell for cell: Chinese text, numbers, gaps, and a text that
    // looks like a formula but must stay text.
    void writeThenRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("导出.xlsx"));
        Workbook book;
        WorkbookSheet goods{QStringLiteral("导出数据"), {}};
        // Blank cells stand before filled ones in the last two rows, so a reader that closed the
        // gaps would move -1234567.891 from column 2 to 1 and the last text from column 2 to 0.
        goods.rows << WorkbookRow{txt(QStringLiteral("款号")), txt(QStringLiteral("金重")), txt(QStringLiteral("备注"))}
                   << WorkbookRow{txt(QStringLiteral("足金戒指")), num(3.25), txt(QStringLiteral("=1+2"))}
                   << WorkbookRow{txt(QStringLiteral("K金吊坠")), WorkbookCell(), num(-1234567.891)}
                   << WorkbookRow{WorkbookCell(), WorkbookCell(), txt(QStringLiteral("=SUM(A1:A2)"))};
        WorkbookSheet second{QStringLiteral("Sheet2"), {}};
        second.rows << WorkbookRow{num(0.1), num(1e20)};
        book.sheets << goods << second;

        const WorkbookWriteResult written = writeWorkbook(book, path);
        QVERIFY2(written.ok, qPrintable(written.error));

        const WorkbookReadResult read = readWorkbook(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.sheetNames(), (QStringList{QStringLiteral("导出数据"), QStringLiteral("Sheet2")}));
        const WorkbookSheet* back = read.workbook.sheet(QStringLiteral("导出数据"));
        // QVERIFY leaves the test method when it fails, so a null back is not followed below.
        QVERIFY(back);
        QCOMPARE(back->rowCount(), 4);
        // The book that was written is itself the expectation. Going cell by cell lets a failure
        // name the row, the column and the text found.
        for (int r = 0; r < goods.rowCount(); ++r) {
            for (int c = 0; c < 3; ++c)
                QVERIFY2(back->cell(r, c) == goods.cell(r, c),
                         qPrintable(QStringLiteral("cell %1,%2: %3").arg(r).arg(c).arg(back->cell(r, c).text())));
        }
        QVERIFY(back->cell(1, 2).isText());
        QVERIFY(back->cell(2, 1).isEmpty());
        // Comparing the rows asks for 0.1 and 1e20 back as numbers; the next line checks
        // separately how the large one is shown.
        QCOMPARE(read.workbook.sheet(QStringLiteral("Sheet2"))->rows, second.rows);
        QCOMPARE(read.workbook.sheet(QStringLiteral("Sheet2"))->cell(0, 1).text(), QStringLiteral("1E+20"));
        QVERIFY(!read.workbook.sheet(QStringLiteral("sheet2"))); // names match exactly
    }

    void writeRefusesBadSheets_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no sheet") << QStringList{};
        QTest::newRow("empty name") << QStringList{QString()};
        QTest::newRow("bracket") << QStringList{QStringLiteral("a[1]")};
        // Spreadsheet programs allow 31 characters in a sheet name, so 32 is the shortest length
        // that is too long.
        QTest::newRow("too long") << QStringList{QString(32, u'x')};
        // The writer has to treat names differing only in case as the same, although a lookup with
        // sheet() tells "Sheet2" from "sheet2".
        QTest::newRow("same name, other case") << QStringList{QStringLiteral("Sheet1"), QStringLiteral("SHEET1")};
    }
    void writeRefusesBadSheets()
    {
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
        Workbook book;
        // The "no sheet" row adds nothing here and leaves the book empty. The other books get one
        // plain cell per sheet, so the names are the only reason to refuse them.
        for (const QString& n : names)
            book.sheets << WorkbookSheet{n, {WorkbookRow{txt(QStringLiteral("x"))}}};
        const WorkbookWriteResult written = writeWorkbook(book, path);
        QVERIFY(!written.ok);
        QVERIFY(!written.error.isEmpty());
        // A refused write must not leave a file behind, not even a partial one.
        QVERIFY(!QFile::exists(path));
    }

    // A workbook as other programs write it: shared strings with rich runs and phonetic guides,
    // inline strings, formulas with their last values, cells without references, booleans, error
    // values, and dates shown through built-in and custom formats.
    void readsStyledWorkbook()
    {
        const WorkbookReadResult read = readWorkbook(fixture("styled.xlsx"));
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.sheetNames(), (QStringList{QStringLiteral("入库"), QStringLiteral("Second")}));
        const WorkbookSheet& s = read.workbook.sheets[0];
        // Dates are expected as text in the format of their cell, so one day appears as both
        // 2023/3/15 and 2023年3月15日. The empty row keeps its place, which puts the TRUE row at
        // index 4.
        const QList<WorkbookRow> expected{
            {txt(QStringLiteral("款号")), txt(QStringLiteral("金重 ")), {}, txt(QStringLiteral("入库日期"))},
            {txt(QStringLiteral("足金戒指")), num(3.25), {}, txt(QStringLiteral("2023/3/15")),
             txt(QStringLiteral("2023年3月15日"))},
            {txt(QStringLiteral("足金戒指!")), num(6.5), {}, txt(QStringLiteral("2023/3/15 12:00")),
             txt(QStringLiteral("18:00:00"))},
            {},
            {txt(QStringLiteral("TRUE")), txt(QStringLiteral("#DIV/0!")), num(1.5e20)},
        };
        // Running to the longer of the two lists catches missing and surplus rows alike. A row
        // beyond the end of either list counts as empty, so a surplus row fails only if it holds
        // something.
        for (int r = 0; r < std::max(expected.size(), s.rows.size()); ++r) {
            const WorkbookRow got = r < s.rows.size() ? s.rows[r] : WorkbookRow();
            const WorkbookRow want = r < expected.size() ? expected[r] : WorkbookRow();
            QStringList g, w;
            for (const WorkbookCell& c : got)
                g << c.text();
            for (const WorkbookCell& c : want)
                w << c.text();
            // Both joined texts go into a single arg() call, so a cell text containing something
            // like %3 is not mistaken for a place marker.
            QVERIFY2(got == want, qPrintable(QStringLiteral("row %1: %2 | expected %3").arg(r).arg(g.join(u'|'), w.join(u'|'))));
        }
        const WorkbookSheet& second = read.workbook.sheets[1];
        QCOMPARE(second.rowCount(), 2);
        QCOMPARE(second.cell(1, 1), num(-7));
        QCOMPARE(second.cell(1, 1).text(), QStringLiteral("-7"));
    }

    // text() as the spreadsheet shows a number; plainText() as an importer takes it, every digit
    // of the double and no exponent.
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("plain");
        QTest::newRow("whole") << 1500.0 << "1500" << "1500";
        QTest::newRow("fraction") << 0.1 << "0.1" << "0.1";
        // Negative zero equals zero but keeps its sign bit, which ordinary formatting would print
        // as "-0".
        QTest::newRow("negative zero") << -0.0 << "0" << "0";
        QTest::newRow("fifteen digits") << 1234567.891 << "1234567.891" << "1234567.891";
        QTest::newRow("large") << 1.5e20 << "1.5E+20" << "150000000000000000000";
        // The shown form pads the exponent to two digits; the plain form moves the point five
        // places left instead, from 1.5 to 0.000015.
        QTest::newRow("small") << 1.5e-5 << "1.5E-05" << "0.000015";
        // The sum is not exactly 0.3 as a double. Rounded to 15 significant digits it shows as
        // 0.3, while the plain form keeps the 17 digits that identify the double.
        QTest::newRow("seventeen digits") << 0.1 + 0.2 << "0.3" << "0.30000000000000004";
        QTest::newRow("negative exponent digits") << -1.2345678901234566e-7 << "-1.23456789012346E-07"
                                                  << "-0.00000012345678901234566";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(QString, plain);
        QCOMPARE(WorkbookCell::fromNumber(value).text(), shown);
        QCOMPARE(WorkbookCell::fromNumber(value).plainText(), plain);
    }

    void plainNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("exponent") << "2.5E+7" << "25000000";
        QTest::newRow("lower case, negative") << "-1.25e-3" << "-0.00125";
        // These 21 digits are more than a double can hold, so the result cannot come from a
        // conversion to double. Moving the point five places right in the text gives
        // 123456.789012345678901.
        QTest::newRow("every digit") << "1.23456789012345678901E+5" << "123456.789012345678901";
        QTest::newRow("fraction digits") << "1234.56789" << "1234.56789";
        // Outer blanks, the plus sign and the closing zero of the fraction are dropped, while 12.5
        // keeps its value.
        QTest::newRow("blanks and sign") << " +12.50 " << "12.5";
        QTest::newRow("zero with exponent") << "-0E+5" << "0";
        // Text that is not wholly a number comes back unchanged, so a unit is not cut off and 12kg
        // does not turn into 12.
        QTest::newRow("no number stays") << "12kg" << "12kg";
        QTest::newRow("exponent alone stays") << "E+5" << "E+5";
    }
    void plainNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(plainNumberText(text), plain);
    }

    // Uses the reader settings as they stand. Because readWithReader restores them, this test does
    // not depend on running before the failure tests.
    void readsLegacyWorkbook()
    {
        const WorkbookReadResult read = readWorkbook(fixture("legacy.xls"));
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.sheetNames(), (QStringList{QStringLiteral("老款"), QStringLiteral("Empty")}));
        const WorkbookSheet& s = read.workbook.sheets[0];
        QCOMPARE(s.cell(0, 1), txt(QStringLiteral("金重")));
        QCOMPARE(s.cell(1, 0), txt(QStringLiteral("足金戒指")));
        QCOMPARE(s.cell(1, 1), num(3.25));
        QCOMPARE(s.cell(1, 2), num(12));
        QCOMPARE(s.cell(1, 3), txt(QStringLiteral("2023-03-15")));
        QVERIFY(s.cell(0, 2).isEmpty());
        QCOMPARE(s.cell(2, 0), txt(QStringLiteral("=不是公式")));
        // A sheet without cells is no error: it keeps its name in the list and has no rows.
        QCOMPARE(read.workbook.sheets[1].rowCount(), 0);
    }

    // Every way the reader process can fail is an error of the read, and this process goes on:
    // a crash, a failing exit, a hang, a flood of output, and output that is no whole stream.
    void readerProcessFailures_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("error");
        // Only the hang waits for the time bound; the others get a bound a loaded machine cannot
        // reach, so that a slow start never turns their failure into "took too long".
        QTest::addColumn<int>("timeoutMs");
        // $$ is the shell's own process number, so the process that was started dies by the signal
        // itself.
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << "stopped on it" << 8000;
        QTest::newRow("failing exit") << QByteArray("exit 3") << "gave no usable answer" << 8000;
        // The output alone would be a complete, empty book. The failing exit code still has to
        // win, and the message differs from that of an exit without any output.
        QTest::newRow("whole stream, failing exit") << QByteArray("printf 'TAVXLS1\\nZ'; exit 1") << "stopped on it" << 8000;
        // exec turns the shell into the sleep, so ending the started process ends the sleep too
        // and leaves no child running.
        QTest::newRow("hang") << QByteArray("exec sleep 600") << "took too long" << 1500;
        // This output has no end, so the size bound of 1 MiB passed by the test has to stop it
        // before the time bound does.
        QTest::newRow("flood") << QByteArray("exec cat /dev/zero") << "too large" << 8000;
        QTest::newRow("not the stream") << QByteArray("printf 'hello'") << "gave no usable answer" << 8000;
        // After the first line, S brings a sheet name: a four-byte length, lowest byte first, here
        // 2, and then "ab". The closing Z is absent, so the stream must not pass as complete.
        QTest::newRow("stream cut short") << QByteArray("printf 'TAVXLS1\\nS\\002\\000\\000\\000ab'") << "gave no usable answer" << 8000;
        // Four bytes of 255 announce a name of over four billion bytes, or of -1 if read as
        // signed, with three bytes left. The length has to be checked before it is used.
        QTest::newRow("length past the end") << QByteArray("printf 'TAVXLS1\\nS\\377\\377\\377\\377abZ'") << "gave no usable answer" << 8000;
        // A T record holds two four-byte cell indexes, a text length and the text. One index here
        // has all its bits set, which must be refused before rows or columns are made for it.
        QTest::newRow("cell far outside a sheet")
            << QByteArray("printf 'TAVXLS1\\nS\\001\\000\\000\\000aT\\377\\377\\377\\377\\000\\000\\000\\000\\000\\000\\000\\000Z'")
            << "gave no usable answer" << 8000;
        // The T record is well formed, for cell 0,0 with a text of length zero, but no S has
        // opened a sheet that could take it.
        QTest::newRow("cell before any sheet")
            << QByteArray("printf 'TAVXLS1\\nT\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000Z'") << "gave no usable answer" << 8000;
        QTest::newRow("bytes after the end") << QByteArray("printf 'TAVXLS1\\nZZ'") << "gave no usable answer" << 8000;
    }
    void readerProcessFailures()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, error);
        QFETCH(int, timeoutMs);
        QElapsedTimer clock;
        clock.start();
        const WorkbookReadResult read = readWithReader(script, timeoutMs, 1024 * 1024);
        QVERIFY(!read.ok);
        // The column holds only a part of the message, enough to tell the kinds of failure apart
        // while the rest of the wording may change.
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        QVERIFY(read.workbook.sheets.isEmpty());
        // ended by the reader's bound, never by the reader's own end (the hang sleeps ten minutes)
        QVERIFY(clock.elapsed() < 120000);
    }

    // The counterpart to the failures: a complete stream with a clean exit is accepted. The N
    // record carries the indexes 1 and 1 and eight bytes of a double, lowest first. Its last two,
    // octal 012 and 100, are hex 0A and 40, so the number is 0x400A000000000000, which is 1.625
    // times 2, or 3.25. The T record puts "x" into cell 0,0.
    void wellFormedStreamReads()
    {
        // the same stream a real reader writes: a sheet, a number and a text cell, the end
        const WorkbookReadResult read =
            readWithReader("printf 'TAVXLS1\\nS\\002\\000\\000\\000abN\\001\\000\\000\\000\\001\\000\\000\\000"
                           "\\000\\000\\000\\000\\000\\000\\012\\100T\\000\\000\\000\\000\\000\\000\\000\\000\\001\\000\\000\\000xZ'");
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.sheetNames(), QStringList{QStringLiteral("ab")});
        QCOMPARE(read.workbook.sheets[0].cell(0, 0), txt(QStringLiteral("x")));
        QCOMPARE(read.workbook.sheets[0].cell(1, 1), num(3.25));
    }

    // An unreadable file or sheet is a failure with a reason, never an empty workbook.
    void damagedFilesFail_data()
    {
        QTest::addColumn<QByteArray>("content"); // written to a temporary file when not empty
        QTest::addColumn<QString>("file");       // else this fixture (or a missing path)
        const auto bytesOf = [](const char* name) {
            QFile f(fixture(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The cut copies come from fixtures that the tests above read without error, so the cut is
        // their only damage.
        const QByteArray good = bytesOf("styled.xlsx");
        const QByteArray legacy = bytesOf("legacy.xls");
        QTest::newRow("missing file") << QByteArray() << QStringLiteral("/nonexistent/none.xlsx");
        QTest::newRow("not a workbook") << QByteArray("款号,金重\n足金戒指,3.25\n") << QString();
        // A zip file keeps its directory of entries at the end, so the first half has lost it.
        QTest::newRow("zip cut short") << good.left(good.size() / 2) << QString();
        QTest::newRow("xls cut short") << legacy.left(600) << QString();
        // The length counts four signature bytes and seven letters. The escape \x04 ends before
        // the g, which is no hex digit.
        QTest::newRow("zip without workbook") << QByteArray("PK\x03\x04garbage", 11) << QString();
        QTest::newRow("sheet with broken XML") << QByteArray() << fixture("broken-sheet.xlsx");
        QTest::newRow("shared string missing") << QByteArray() << fixture("missing-string.xlsx");
        QTest::newRow("sheet part missing") << QByteArray() << fixture("missing-sheet.xlsx");
        // files that corrupt the legacy reader's memory: the reader process fails, this one lives on
        QTest::newRow("xls heap overflow") << QByteArray() << fixture("xls-freexl-heap-overflow.xls");
        QTest::newRow("xls stack underflow") << QByteArray() << fixture("xls-freexl-stack-underflow.xls");
        QTest::newRow("xls leak") << QByteArray() << fixture("xls-freexl-leak.xls");
    }
    void damagedFilesFail()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, file);
        QTemporaryDir dir;
        QString path = file;
        if (!content.isEmpty()) {
            path = dir.filePath(QStringLiteral("damaged.xlsx"));
            // f is closed at the end of this block, so the bytes are on disk before readWorkbook
            // opens the path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const WorkbookReadResult read = readWorkbook(path);
        QVERIFY(!read.ok);
        QVERIFY(!read.error.isEmpty());
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file has to
// be included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
