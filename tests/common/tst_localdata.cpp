/*
 * Copies PostgreSQL result sets into tables of a local SQLite file and reads them back, checking
 * values, column types, replacement of a table and the life of the file itself. Rows come from the
 * server through serverRows(), go through CreateLocalTable() and are read again by Execute() with
 * true as its second argument, which selects the local file. The tests share one accessor and so
 * one local file, which is why they use different table names. A test that releases the accessor
 * has to connect the new one again for those after it.
 */
#include "DataAccessor.h"
#include "Decimal.h"
#include "MessageSeam.h"
#include "TestDb.h"

#include <QFileInfo>
#include <QTest>

class TestLocalData : public QObject
{
    Q_OBJECT
    QString db;

    // The argument false sends the statement to the server. QVERIFY works only in functions
    // returning void, so a failed statement ends the run through qFatal instead of handing a null
    // set to the caller.
    tav::RecordSetPtr serverRows(const QString& sql)
    {
        auto rs = SharedDataAccessor()->Execute(sql, false);
        if (!rs)
            qFatal("statement failed");
        return rs;
    }

private slots:
    void initTestCase()
    {
        // The name is kept so that a test which released the accessor can connect to the same
        // database again.
        db = testdb::createDatabase();
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void everyServerTypeRoundTrips()
    {
        // The values sit where a lossy copy would show: 9007199254740993 is 2^53 + 1, which a
        // double cannot hold, and the wide amount has 18 digits, also more than a double keeps.
        auto src = serverRows(QStringLiteral(
            "select 7::int2 as i2, 2147483647::int4 as i4, 9007199254740993::int8 as i8, "
            "1234.5678::numeric(18,4) as amt, 12345678901234.5678::numeric(18,4) as wide, "
            "'长文本 text'::text as t, 'ab'::varchar(10) as vc, true as b, "
            "date '2025-03-05' as d, timestamp '2025-03-05 10:11:12' as ts, '\\x00ff10'::bytea as bin, "
            "null::int4 as nothing"));
        auto da = SharedDataAccessor();
        QVERIFY(da->CreateLocalTable(QStringLiteral("frmGoodsIn_view"), src));
        QVERIFY(src->eof()); // the source is left after its last row
        auto back = da->Execute(QStringLiteral("select * from frmGoodsIn_view"), true);
        QVERIFY(back);
        QCOMPARE(back->count(), 1);
        // The copy puts a column x in front that numbers the rows from 1, so the source fields
        // start at index 1.
        QCOMPARE(back->field(0).name, QStringLiteral("x"));
        QCOMPARE(back->value(0, QStringLiteral("x")).toInt(), 1);
        QCOMPARE(back->value(0, QStringLiteral("i2")).toInt(), 7);
        QCOMPARE(back->value(0, QStringLiteral("i4")).toInt(), 2147483647);
        QCOMPARE(back->value(0, QStringLiteral("i8")).toLongLong(), 9007199254740993LL);
        // Compared as normalized decimals, so trailing zeros from the scale of 4 make no
        // difference while a rounded digit would.
        QCOMPARE(tav::toDecimal(back->value(0, QStringLiteral("amt")))->normalized().toString(), QStringLiteral("1234.5678"));
        QCOMPARE(tav::toDecimal(back->value(0, QStringLiteral("wide")))->normalized().toString(),
                 QStringLiteral("12345678901234.5678"));
        QCOMPARE(back->value(0, QStringLiteral("t")).toString(), QStringLiteral("长文本 text"));
        QCOMPARE(back->value(0, QStringLiteral("vc")).toString(), QStringLiteral("ab"));
        QCOMPARE(back->value(0, QStringLiteral("b")).toBool(), true);
        QCOMPARE(back->value(0, QStringLiteral("d")).toDate(), QDate(2025, 3, 5));
        QCOMPARE(back->value(0, QStringLiteral("ts")).toDateTime(), QDateTime(QDate(2025, 3, 5), QTime(10, 11, 12)));
        // The first byte is zero, so binary data handled as zero-terminated text would come back
        // empty.
        QCOMPARE(back->value(0, QStringLiteral("bin")).toByteArray(), QByteArray::fromHex("00ff10"));
        QVERIFY(back->value(0, QStringLiteral("nothing")).isNull());
    }

    void columnShapes()
    {
        // A yes/no field, a field without a name and two texts on either side of the 255 limit.
        auto rs = tav::RecordSet::create({{QStringLiteral("flag"), tav::FieldType::Boolean},
                                          {QString(), tav::FieldType::Text, 255},
                                          {QStringLiteral("long"), tav::FieldType::Text, 256}});
        rs->addRow({QVariant(), QStringLiteral("a"), QStringLiteral("b")});
        auto da = SharedDataAccessor();
        QVERIFY(da->CreateLocalTable(QStringLiteral("shapes"), rs));
        // One row per column of the table. Row 0 is the added x, so the source fields follow from
        // row 1.
        auto info = da->Execute(QStringLiteral("select name, type, \"notnull\" from pragma_table_info('shapes')"), true);
        QCOMPARE(info->value(1, 0).toString(), QStringLiteral("flag"));
        QCOMPARE(info->value(1, 2).toInt(), 1); // a yes/no column takes no Null
        // A field without a name still needs one in the table and gets Y.
        QCOMPARE(info->value(2, 0).toString(), QStringLiteral("Y"));
        QCOMPARE(info->value(2, 1).toString(), QStringLiteral("NVARCHAR(255)"));
        // A length of 255 is still NVARCHAR; from 256 on the column becomes NTEXT.
        QCOMPARE(info->value(3, 1).toString(), QStringLiteral("NTEXT"));
        auto back = da->Execute(QStringLiteral("select flag from shapes"), true);
        QCOMPARE(back->value(0, 0).toBool(), false); // a Null there is left unset: no
    }

    void secondCopyReplacesFirst()
    {
        auto da = SharedDataAccessor();
        QVERIFY(da->CreateLocalTable(QStringLiteral("t2"), serverRows(QStringLiteral("select g as n from generate_series(1,5) g"))));
        // Five rows are followed by two under the same table name. A count of 2 below proves that
        // the table was replaced and not added to.
        QVERIFY(da->CreateLocalTable(QStringLiteral("t2"), serverRows(QStringLiteral("select g * 10 as n from generate_series(1,2) g"))));
        auto back = da->Execute(QStringLiteral("select x, n from t2 order by x"), true);
        QCOMPARE(back->count(), 2);
        QCOMPARE(back->value(0, 0).toInt(), 1);
        // The second row holds 2 * 10, so the value comes from the second copy; the first would
        // have given 2.
        QCOMPARE(back->value(1, 1).toInt(), 20);
        // no rows: an empty table with every field
        QVERIFY(da->CreateLocalTable(QStringLiteral("t3"), serverRows(QStringLiteral("select 1 as a, 'x'::text as b where false"))));
        auto empty = da->Execute(QStringLiteral("select * from t3"), true);
        QCOMPARE(empty->count(), 0);
        // The two source fields and x, although there was no row to take them from.
        QCOMPARE(empty->fieldCount(), 3);
    }

    void failedCopyShowsCriticalBoxAndKeepsOldTable()
    {
        tav::ScopedRecordingDialogs rec;
        auto da = SharedDataAccessor();
        QVERIFY(da->CreateLocalTable(QStringLiteral("t4"), serverRows(QStringLiteral("select 1 as a"))));
        // SQLite compares column names without case, so "a" and "A" clash and the table cannot be
        // created.
        auto dup = tav::RecordSet::create({{QStringLiteral("a")}, {QStringLiteral("A")}}); // duplicate column
        dup->addRow({1, 2});
        QVERIFY(!da->CreateLocalTable(QStringLiteral("t4"), dup));
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        // The statement still finds t4 with its one row, so the failed copy has not taken the
        // table away.
        QCOMPARE(da->Execute(QStringLiteral("select count(*) from t4"), true)->value(0, 0).toInt(), 1);
    }

    void workingFileIsPrivateFreshAndRemoved()
    {
        QString first = SharedDataAccessor()->LocalDatabaseConnectionString();
        QVERIFY(QFileInfo::exists(first));
        // Masks out everything but the read rights of group and others; nothing may be left.
        QCOMPARE(QFile::permissions(first) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // a file that is already there is never taken over
        LocalDataConnection other;
        // Is given the base name of the file in use and must refuse it.
        QVERIFY(!other.InitLocalConnection(QFileInfo(first).completeBaseName(), true));
        // Releasing the accessor must also delete its file; the next SharedDataAccessor() call
        // then starts with a new one under another name.
        ReleaseSharedDataAccessor();
        QVERIFY(!QFileInfo::exists(first));
        const QString second = SharedDataAccessor()->LocalDatabaseConnectionString();
        QVERIFY(second != first);
        QVERIFY(QFileInfo::exists(second));
        QVERIFY(QFileInfo(second).completeBaseName().toLongLong() >= 0);
        // The new accessor has no server connection yet, and the next test counts on a connected
        // one.
        testdb::connectShared(db);
    }

    void localStatementsLeaveServerAlone()
    {
        auto da = SharedDataAccessor();
        // The server connection is set up but not open between statements. A local statement must
        // leave it that way, so local work does not depend on the server.
        QVERIFY(!da->Server().IsOpen());
        QVERIFY(da->Execute(QStringLiteral("create table if not exists loc (a integer)"), true));
        QVERIFY(!da->Server().IsOpen());
    }
};

// Runs without a GUI application, so a message box could not be shown here; the test that expects
// one records it instead.
QTEST_GUILESS_MAIN(TestLocalData)
#include "tst_localdata.moc"
