/*
 * Checks RecordSet on small sets built in memory: column lookup by name, searching, sorting, the
 * cursor, and sets derived from another one.
 */
#include "RecordSet.h"

#include <QTest>

using namespace tav;

class TestRecordSet : public QObject
{
    Q_OBJECT
private slots:
    void fieldsAreFoundWithoutCase()
    {
        auto rs = RecordSet::create({{QStringLiteral("ser_no")}, {QStringLiteral("Metal_Wgt"), FieldType::Numeric}});
        rs->addRow({QStringLiteral("A1"), 1});
        QCOMPARE(rs->fieldIndex(QStringLiteral("METAL_WGT")), 1);
        QCOMPARE(rs->value(0, QStringLiteral("SER_NO")).toString(), QStringLiteral("A1"));
        // An unknown name gives index -1 and, below, an invalid value rather than an error.
        QCOMPARE(rs->fieldIndex(QStringLiteral("missing")), -1);
        QVERIFY(!rs->value(0, QStringLiteral("missing")).isValid());
    }

    void cursorFindSortAndClone()
    {
        auto rs = RecordSet::create({{QStringLiteral("k")}, {QStringLiteral("n"), FieldType::Integer}});
        rs->addRow({QStringLiteral("b"), 2});
        rs->addRow({QStringLiteral("a'b"), 10});
        rs->addRow({QStringLiteral("c"), 1});
        QCOMPARE(rs->find(QStringLiteral("k"), QStringLiteral("a'b")), 1);
        QCOMPARE(rs->find(QStringLiteral("n"), QStringLiteral("10")), 1); // numbers by value
        rs->sort(QStringLiteral("n"));
        // By number the order is 1, 2, 10, which puts a'b last; sorted as text, 10 would stand
        // before 2.
        QCOMPARE(rs->value(2, QStringLiteral("k")).toString(), QStringLiteral("a'b"));
        rs->moveLast();
        auto copy = rs->clone();
        // The clone starts on its own first row, while the original's cursor stays on row 2.
        QCOMPARE(copy->position(), 0);
        QCOMPARE(rs->position(), 2);
        rs->moveNext();
        QVERIFY(rs->eof());
        auto big = rs->filtered([](const RecordSet& s, int r) { return s.value(r, 1).toInt() > 1; });
        QCOMPARE(big->count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
