#include "GridModel.h"
#include "GridNumberFormat.h"

#include <QCoreApplication>
#include <QDate>
#include <QTest>

using namespace tav;

namespace {
Decimal dec(const char* s)
{
    return *Decimal::parse(s);
}
QVariant num(const char* s)
{
    return dec(s).toVariant();
}
} // namespace

class TestGridModel : public QObject
{
    Q_OBJECT
private slots:
    void numberFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("grouped two places") << "###,###,##0.00" << "1234.5" << "1,234.50" << "1234.5";
        QTest::newRow("half away from zero") << "###,###,##0.00" << "1234.565" << "1,234.57" << "1234.57";
        QTest::newRow("no places") << "###,###,##0" << "1234.5" << "1,235" << "1235";
        QTest::newRow("negative half") << "###,###,##0" << "-2.5" << "-3" << "-3";
        QTest::newRow("plain three places") << "##########0.000" << "7" << "7.000" << "7";
        QTest::newRow("optional places") << "0.0#" << "1.234" << "1.23" << "1.23";
        QTest::newRow("optional place unused") << "0.0#" << "1.2" << "1.2" << "1.2";
        QTest::newRow("no integer digit") << "#.##" << "0.5" << ".5" << "0.5";
        QTest::newRow("millions") << "###,###,##0.00" << "-1234567.891" << "-1,234,567.89" << "-1234567.89";
        QTest::newRow("tiny negative shows zero") << "###,###,##0.00" << "-0.001" << "0.00" << "0";
        QTest::newRow("standard") << "Standard" << "1234567.891" << "1,234,567.89" << "1234567.89";
        QTest::newRow("percent") << "0.00%" << "0.1234" << "12.34%" << "0.1234";
        QTest::newRow("prefix") << "¥#,##0.00" << "3" << "¥3.00" << "3";
        QTest::newRow("empty keeps the value") << "" << "12.50" << "12.50" << "12.50";
        QTest::newRow("date pattern keeps the value") << "yyyy/mm/dd" << "5" << "5" << "5";
    }
    void numberFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QString, rounded);
        const GridNumberFormat f(pattern);
        const Decimal v = *Decimal::parse(value);
        QCOMPARE(f.format(v), shown);
        QCOMPARE(f.round(v), *Decimal::parse(rounded));
    }

    void cellsKeepWhatTheyAreGiven()
    {
        GridModel m;
        m.addColumn(QStringLiteral("a"));
        m.clear(8);
        m.setValue(0, 0, 5);
        m.setValue(1, 0, QStringLiteral("abc"));
        m.setValue(2, 0, QVariant());
        m.setValue(3, 0, QDate(2024, 3, 1));
        m.setValue(4, 0, true);
        m.setValue(5, 0, QString());
        m.setValue(6, 0, QStringLiteral(" 1,234.5 "));
        m.setValue(7, 0, QStringLiteral("   "));
        QCOMPARE(m.kind(0, 0), GridModel::CellKind::Number);
        QCOMPARE(m.value(0, 0).value<Decimal>(), Decimal(5));
        QCOMPARE(m.kind(1, 0), GridModel::CellKind::Text);
        QVERIFY(!m.number(1, 0));
        QCOMPARE(m.kind(2, 0), GridModel::CellKind::Empty);
        QVERIFY(!m.value(2, 0).isValid());
        QCOMPARE(m.text(3, 0), QStringLiteral("2024-03-01"));
        QCOMPARE(*m.number(4, 0), Decimal(-1)); // yes is -1
        QCOMPARE(m.kind(5, 0), GridModel::CellKind::Empty);
        QCOMPARE(*m.number(6, 0), dec("1234.5"));
        QVERIFY(m.isBlank(7, 0));
        QVERIFY(!m.isBlank(6, 0));
        QVERIFY(m.isRowBlank(7));
        QVERIFY(!m.value(99, 0).isValid()); // outside the array: empty, no failure
    }

    // A number put into a number column as text (a preset price) reads in the column's format from the
    // start; a text that is no number, or a column without a number format, shows what it holds.
    void numberTextsShownInTheColumnsFormat()
    {
        GridModel m;
        m.addColumn(QStringLiteral("wgt_price"))->setNumeric(true);
        m.column(0)->setNumberFormat(QStringLiteral("###,###,##0.00"));
        m.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
        m.addColumn(QStringLiteral("remark"));
        m.clear(2);
        m.setText(0, 0, QStringLiteral("18846.1538"));
        m.setText(1, 0, QStringLiteral("abc"));
        m.setText(0, 1, QStringLiteral("007"));
        m.setText(0, 2, QStringLiteral("18846.1538"));
        QCOMPARE(m.displayText(0, 0), QStringLiteral("18,846.15"));
        QCOMPARE(m.text(0, 0), QStringLiteral("18846.1538")); // the cell keeps what it was given
        QCOMPARE(m.displayText(1, 0), QStringLiteral("abc"));
        QCOMPARE(m.displayText(0, 1), QStringLiteral("007"));
        QCOMPARE(m.displayText(0, 2), QStringLiteral("18846.1538"));
    }

    void sumRoundsEveryCellToFourPlaces()
    {
        GridModel m;
        m.addColumn(QStringLiteral("amt"))->setNumeric(true);
        const QList<QVariant> cells{num("1.5"), num("2.25"), QStringLiteral("abc"), QVariant(), QStringLiteral(" 3 "),
                                    num("0.00005"), num("0.00005")};
        m.clear(int(cells.size()));
        for (int r = 0; r < cells.size(); ++r)
            m.setValue(r, 0, cells[r]);
        QCOMPARE(m.sum(0).toString(), QStringLiteral("6.7502"));
        QCOMPARE(m.column(0)->format().format(m.sum(0)), QStringLiteral("6.7502"));
        m.column(0)->setNumberFormat(QStringLiteral("###,###,##0.00"));
        QCOMPARE(m.column(0)->format().format(m.sum(0)), QStringLiteral("6.75"));
    }

    // A number beyond 38 digits never enters a cell, and a sum beyond them is an overflow, shown as
    // nothing, never a wrapped number.
    void overflowNeverReachesACell()
    {
        GridModel m;
        m.addColumn(QStringLiteral("amt"))->setNumeric(true);
        m.clear(3);
        const Decimal big = dec("99999999999999999999999999999999999999");
        m.setNumber(0, 0, dec("5"));
        m.setNumber(0, 0, big + Decimal(1));
        QVERIFY(m.isBlank(0, 0));
        m.setValue(1, 0, (big * big).toVariant());
        QVERIFY(m.isBlank(1, 0));
        m.setNumber(0, 0, big);
        m.setNumber(1, 0, big);
        QVERIFY(m.sum(0, 0).isOverflow());
        QCOMPARE(m.column(0)->format().format(m.sum(0, 0)), QString());
        m.setNumber(1, 0, -big);
        QCOMPARE(m.sum(0, 0).toString(), QStringLiteral("0"));
        QVERIFY(m.sum(0, 4).isOverflow()); // four places of 38 digits do not fit
    }

    void sortsARangeByTwoKeysKeepingEqualRowsInOrder()
    {
        GridModel m;
        m.addColumn(QStringLiteral("id"));
        m.addColumn(QStringLiteral("name"));
        m.addColumn(QStringLiteral("amt"));
        const QList<QList<QVariant>> rows{{QStringLiteral("r0"), QStringLiteral("b"), 10},
                                          {QStringLiteral("r1"), QStringLiteral("a"), 9},
                                          {QStringLiteral("r2"), QStringLiteral("a"), 10},
                                          {QStringLiteral("r3"), QStringLiteral("b"), 10},
                                          {QStringLiteral("r4"), QStringLiteral("c"), QStringLiteral("x")},
                                          {QStringLiteral("r5"), QStringLiteral("a"), 1}};
        m.clear(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c)
                m.setValue(r, c, rows[r][c]);
        // Rows 0..4 only; by amount descending (a text counts 0), then name ascending.
        m.sortRows(0, 4, {{2, false, true}, {1, true, false}});
        QStringList ids;
        for (int r = 0; r < m.rowCount(); ++r)
            ids << m.text(r, 0);
        QCOMPARE(ids, QStringList({"r2", "r0", "r3", "r1", "r4", "r5"}));

        // As text "10" sorts before "9"; as numbers 9 before 10.
        m.sortRows(0, 3, {{2, true, false}});
        QCOMPARE(m.text(0, 2), QStringLiteral("10"));
        m.sortRows(0, 3, {{2, true, true}});
        QCOMPARE(m.text(0, 2), QStringLiteral("9"));
    }

    // A grid taking lines keeps one empty entry row after them. A value code writes into it makes a
    // line at once (a line number does not); the next entry row comes at the end of the batch. Sums,
    // sorts and removals leave it be.
    void entryRowFollowsTheLines()
    {
        GridModel m;
        const int seq = m.addColumn(QStringLiteral("seq_no"))->index();
        const int ser = m.addColumn(QStringLiteral("ser_no"))->index();
        const int amt = m.addColumn(QStringLiteral("amt"))->index();
        m.setKeepEntryRow(true);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.dataRowCount(), 0);

        m.setNumber(0, seq, dec("1")); // the number a window puts on the row the cursor enters
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.dataRowCount(), 0);
        for (const char* serial : {"B", "A", "C"}) {
            GridModel::Batch line(m);
            const int row = m.dataRowCount();
            m.setText(row, ser, QString::fromLatin1(serial));
            QCOMPARE(m.dataRowCount(), row + 1);
            QCOMPARE(m.rowCount(), row + 1);
            m.setNumber(row, amt, dec("2.5"));
        }
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(m.dataRowCount(), 3);
        QVERIFY(m.isRowBlank(3));

        m.setNumber(3, seq, dec("4"));
        QCOMPARE(m.sum(seq), dec("1")); // the rows 1..3 were never numbered; the entry row's is not counted
        QCOMPARE(m.sum(amt), dec("7.5"));

        m.sortRows(0, 3, {GridSortKey{ser, true, false}});
        QCOMPARE(m.text(0, ser), QStringLiteral("A"));
        QCOMPARE(m.text(2, ser), QStringLiteral("C"));
        QCOMPARE(m.text(3, seq), QStringLiteral("4")); // still last

        {
            GridModel::Batch batch(m);
            m.removeRows(3, 1); // the entry row itself: a new one takes its place at the end
            QCOMPARE(m.rowCount(), 3);
        }
        QCOMPARE(m.rowCount(), 4);
        QVERIFY(m.isRowBlank(3));
        m.removeRows(0, 1);
        QCOMPARE(m.rowCount(), 3);
        m.clear(0);
        QCOMPARE(m.rowCount(), 1);

        // a grid no longer taking lines keeps its rows, and every row counts
        m.setText(0, ser, QStringLiteral("X"));
        m.setKeepEntryRow(false);
        m.appendRows(1);
        m.setText(1, ser, QStringLiteral("Y"));
        QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.dataRowCount(), 2);
        // taking lines again adds an entry row after a filled last row
        m.setKeepEntryRow(true);
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.dataRowCount(), 2);
    }

    // Code going through every row, writing or removing, ends: the entry row it filled or removed
    // comes back once, when control returns.
    void loopsOverEveryRowEnd()
    {
        GridModel m;
        const int ser = m.addColumn(QStringLiteral("ser_no"))->index();
        m.setKeepEntryRow(true);
        m.clear(5);
        for (int r = 0; r < m.rowCount(); ++r)
            m.setText(r, ser, QStringLiteral("S%1").arg(r));
        QCOMPARE(m.rowCount(), 5);
        QCOMPARE(m.dataRowCount(), 5); // the filled last row is a line before its entry row comes
        QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), 6);
        QVERIFY(m.isRowBlank(5));
        QCOMPARE(m.text(4, ser), QStringLiteral("S4"));

        while (m.rowCount() > 0)
            m.removeRows(0, 1);
        QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.dataRowCount(), 0);
    }

    void findsByTextAndByNumber()
    {
        GridModel m;
        m.addColumn(QStringLiteral("k"));
        m.clear(4);
        m.setValue(0, 0, QStringLiteral("A1"));
        m.setValue(1, 0, num("2.50"));
        m.setValue(2, 0, QStringLiteral("A1"));
        QCOMPARE(m.findText(0, u"A1"), 0);
        QCOMPARE(m.findText(0, u"A1", 1), 2);
        QCOMPARE(m.findText(0, u"a1"), -1);
        QCOMPARE(m.findNumber(0, dec("2.5")), 1);
        QCOMPARE(m.findNumber(0, dec("2.5"), 2), -1);
    }

    void columnsAreFoundByDataFieldAndGrowTheRows()
    {
        GridModel m;
        m.addColumn(QStringLiteral("dept_no"));
        m.clear(3);
        m.setValue(2, 0, QStringLiteral("D1"));
        GridColumn* name = m.addColumn(QStringLiteral("dept_name"), QStringLiteral("部门"));
        QCOMPARE(name->index(), 1);
        QCOMPARE(m.columnIndex(u"dept_name"), 1);
        QCOMPARE(m.columnIndex(u"DEPT_NAME"), -1);
        QCOMPARE(m.column(u"dept_no")->caption(), QStringLiteral("dept_no"));
        m.setValue(2, 1, QStringLiteral("总部"));
        QCOMPARE(m.text(2, 0), QStringLiteral("D1"));
        QCOMPARE(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("部门"));
    }

    void footerTextNeverMakesAColumnNumeric()
    {
        GridModel m;
        GridColumn* ser = m.addColumn(QStringLiteral("ser_no"));
        ser->setFooterText(QStringLiteral("0行"));
        GridColumn* qty = m.addColumn(QStringLiteral("qty"));
        qty->setNumeric(true);
        QVERIFY(!ser->isNumeric());
        QCOMPARE(ser->editor(), GridEditor::Text);
        QCOMPARE(ser->alignment(), Qt::AlignLeft);
        QCOMPARE(qty->editor(), GridEditor::Number);
        QCOMPARE(qty->alignment(), Qt::AlignRight);
        m.clear(1);
        m.setValue(0, 0, QStringLiteral("00123"));
        QCOMPARE(m.displayText(0, 0), QStringLiteral("00123"));
        qty->setDropDown(QStringLiteral("tdd_qty"));
        QCOMPARE(qty->editor(), GridEditor::DropDown);
    }

    void displayTextIsMadeOncePerCell()
    {
        GridModel m;
        GridColumn* amt = m.addColumn(QStringLiteral("amt"));
        amt->setNumberFormat(QStringLiteral("###,###,##0.00"));
        m.clear(1);
        m.setValue(0, 0, num("1234.5"));
        const QModelIndex i = m.index(0, 0);
        const QString first = m.data(i).toString();
        const QString second = m.data(i).toString();
        QCOMPARE(first, QStringLiteral("1,234.50"));
        QCOMPARE(second.constData(), first.constData()); // the same text, not a new one
        amt->setNumberFormat(QStringLiteral("0.0"));
        QCOMPARE(m.data(i).toString(), QStringLiteral("1234.5"));
        QCOMPARE(m.data(i, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    }
};

QTEST_GUILESS_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
