/*
 * Checks message texts looked up by number, the filling of their numbered holes, the boxes that
 * show them, the reversible shift of stored settings, the connection file and the timed server
 * test. Tests that could raise a box first create a ScopedRecordingDialogs, so the box lands in a
 * list that can be compared and nothing waits for a click. The box title outlives the call that
 * sets it, so the test that changes it also clears it. The server test meets only local ports
 * opened here, so no database is needed.
 */
#include "ConnectionFile.h"
#include "Cp936.h"
#include "SetData.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the slots in the order declared; one ending in _data supplies the rows for the slot
// of the same name.
class TestSetData : public QObject
{
    Q_OBJECT
private slots:
    void stringTableTexts()
    {
        QCOMPARE(SetData::GetResourceText(43001), QStringLiteral("保存失败，错误提示为：{0}"));
        // An unknown number yields "SID:" and the number, so a missing text still shows which one
        // was asked for.
        QCOMPARE(SetData::GetResourceText(19999), QStringLiteral("SID:19999"));
        QCOMPARE(SetData::GetResourceText(10000), QStringLiteral("10开头的表示main模块提示"));
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("result");
        QTest::newRow("one") << "保存失败，错误提示为：{0}" << QStringList{"timeout"} << "保存失败，错误提示为：timeout";
        QTest::newRow("missing argument stays") << "{0} and {1}" << QStringList{"a"} << "a and {1}";
        // Inserted text is not searched again: {0} becomes the literal "{1}" and only the original
        // {1} becomes x. Replacing one number after another would give "x-x".
        QTest::newRow("one pass") << "{0}-{1}" << QStringList{"{1}", "x"} << "{1}-x";
        QTest::newRow("every occurrence") << "{0}{0}" << QStringList{"z"} << "zz";
        QTest::newRow("extra arguments ignored") << "no holes" << QStringList{"a", "b"} << "no holes";
        QTest::newRow("not a placeholder") << "{x} {-1} {}" << QStringList{"a"} << "{x} {-1} {}";
    }
    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, args);
        QFETCH(QString, result);
        QCOMPARE(SetData::FillPlaceholders(text, args), result);
    }

    void boxesCarryTheCompanyTitle()
    {
        tav::ScopedRecordingDialogs rec;
        SetData::SetMessageTitle(QStringLiteral("天河珠宝"));
        SetData::ShowResourceMessage(43001, {QStringLiteral("timeout")});
        SetData::ShowWarning(QStringLiteral("w"));
        QCOMPARE(rec->shown.size(), size_t(2));
        QCOMPARE(rec->shown[0].request.text, QStringLiteral("保存失败，错误提示为：timeout"));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Information);
        QCOMPARE(rec->shown[0].request.title, QStringLiteral("天河珠宝"));
        QCOMPARE(rec->shown[1].request.icon, tav::MsgIcon::Exclamation);
        SetData::SetMessageTitle(QString());
        QCOMPARE(SetData::Nvl(QVariant(), 0).toInt(), 0);
        // Only null is replaced; an empty string that is not null comes back as it is.
        QCOMPARE(SetData::Nvl(QString(""), 0).toString(), QString(""));
    }

    void shiftRoundTrips_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("ascii") << "Server=127.0.0.1,5432;pw~!@#$%^&*()_+{}|:<>?";
        QTest::newRow("chinese") << "天河店 总部 珠宝";
        QTest::newRow("mixed") << "D:\\rp\\标签.exe";
    }
    void shiftRoundTrips()
    {
        QFETCH(QString, plain);
        const QString stored = SetData::ScrambleConfigText(plain);
        QVERIFY(stored != plain);
        QCOMPARE(SetData::UnscrambleConfigText(stored), plain.trimmed());
    }

    void shiftMovesEachCodeOnce()
    {
        // Outer blanks are trimmed before the shift, so seven characters leave three. This is why
        // the round trip above compares with the trimmed text.
        const QString s = SetData::ScrambleConfigText(QStringLiteral("  abc  "));
        QCOMPARE(s.size(), 3);
        QCOMPARE(s[0].unicode(), char16_t('a' + SetData::ConfigShiftOffset));
        // a Chinese character moves as one double-byte code and stays one character
        const QString zh = SetData::ScrambleConfigText(QStringLiteral("中"));
        QCOMPARE(zh.size(), 1);
        // The shift is applied to the CP936 code, not to the Unicode value, so both sides are
        // converted before comparing.
        QCOMPARE(tav::cp936::codeOf(zh[0].unicode()), tav::cp936::codeOf(U'中') + SetData::ConfigShiftOffset);
    }

    void connectionFileIsPrivateAndShifted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Tavaro_config.dat"));
        ConnectionFile f;
        f.setValue(QStringLiteral("Psw"), QStringLiteral("s3cret 密码"));
        f.setValue(QStringLiteral("Server"), QStringLiteral("127.0.0.1,5432"));
        QVERIFY(f.write(path));
        // Read as plain bytes, because ConnectionFile::read would give the values back in clear.
        // Neither the value nor its key name may appear.
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(!bytes.contains("s3cret"));
        QVERIFY(!bytes.contains("Psw"));
        // Masks out the read bits of group and others; both must be unset.
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        const ConnectionFile back = ConnectionFile::read(path);
        QCOMPARE(back.value(QStringLiteral("Psw")), QStringLiteral("s3cret 密码"));
        QCOMPARE(back.value(QStringLiteral("psw")), QStringLiteral("s3cret 密码"));
        QCOMPARE(back.value(QStringLiteral("Missing")), QString());
    }

    void serverTestFailsWithinItsTimeoutAndShowsNothing()
    {
        tav::ScopedRecordingDialogs rec;
        // a port that accepts connections but never answers: the test waits for the time-out
        QTcpServer silent;
        // The system completes connections to a listening port even though nobody accepts them
        // here, so the client connects and then waits for a reply that never comes.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QElapsedTimer t;
        t.start();
        const short state = SetData::TestServerConnection(QStringLiteral("127.0.0.1,%1").arg(silent.serverPort()),
                                                          QStringLiteral("u"), QStringLiteral("p"), QString(), 2);
        QCOMPARE(state, short(0));
        // ended by its time-out: not before it, and long before a loaded machine's slowness could matter
        QVERIFY2(t.elapsed() >= 1500 && t.elapsed() < 120000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(rec->shown.empty());
        // a closed port fails at once
        quint16 closedPort;
        {
            // Listening yields a port number that was free; the end of the block destroys the
            // server and closes the port, so the number is kept outside.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        // The port follows a colon here and a comma above.
        QCOMPARE(SetData::TestServerConnection(QStringLiteral("127.0.0.1:%1").arg(closedPort), QStringLiteral("u"),
                                               QStringLiteral("p"), QStringLiteral("db"), 2),
                 short(0));
        QVERIFY(rec->shown.empty());
    }
};

QTEST_GUILESS_MAIN(TestSetData)
#include "tst_setdata.moc"
