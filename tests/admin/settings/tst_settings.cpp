// The scale port settings window and its file BalanceSet.ini: what it shows from no file, a partial file
// and a file with odd values; what OK writes (exactly the seven keys, plain text); the parity tidied by
// the keys typed after it; and a file that cannot be written, which is never reported as saved.

#include "IniFile.h"
#include "MessageSeam.h"
#include "SettingsRegistration.h"
#include "FormRegistry.h"
#include "frmBalanceSet.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QStringList kKeys{"CommPart", "BaudRate", "Parity", "DataBit", "StopBit", "SendStr", "AutoAccept"};
const QStringList kFields{"txtCommPart", "txtBaudRate", "txtParity", "txtDataBit", "txtStopBit", "txtSendStr"};

QString shown(const frmBalanceSet& w)
{
    QStringList out;
    for (const QString& f : kFields)
        out << w.findChild<QLineEdit*>(f)->text();
    out << (w.findChild<QCheckBox*>(QStringLiteral("AutoAccept"))->isChecked() ? "1" : "0");
    return out.join(u'|');
}

QString stored(const QString& path)
{
    tav::IniFile ini;
    if (!ini.load(path))
        return QStringLiteral("no file");
    QStringList out;
    for (const QString& k : kKeys)
        out << ini.value(QStringLiteral("Set"), k);
    return out.join(u'|');
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // What the window shows when it opens, and what OK then stores unchanged.
    void opensAndStores_data()
    {
        QTest::addColumn<QByteArray>("file"); // "" = no file
        QTest::addColumn<QString>("expected");
        QTest::newRow("no file") << QByteArray() << "1|9600|N|8|1||0";
        QTest::newRow("a file without BaudRate") << QByteArray("[Set]\r\nCommPart=3\r\nParity=E\r\nDataBit=7\r\nStopBit=2\r\n"
                                                               "SendStr=OK\r\nAutoAccept=1\r\n")
                                                 << "3||E|7|2|OK|1";
        QTest::newRow("AutoAccept true") << QByteArray("[Set]\r\nCommPart= 2 \r\nBaudRate=4800\r\nParity=N\r\nDataBit=8\r\n"
                                                       "StopBit=1\r\nSendStr=\r\nAutoAccept=true\r\n")
                                         << "2|4800|N|8|1||0";
    }

    void opensAndStores()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BalanceSet.ini"));
        if (!file.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        tav::ScopedRecordingDialogs rec;
        QPointer<frmBalanceSet> w = new frmBalanceSet(dir.path());
        QCOMPARE(w->FilePath(), path);
        QCOMPARE(shown(*w), expected);
        QVERIFY(w->cmdSure_Click());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("设置保存成功！")});
        QCOMPARE(rec->shown.back().request.icon, tav::MsgIcon::Information);
        QCOMPARE(stored(path), expected);
        tav::IniFile ini;
        QVERIFY(ini.load(path));
        QStringList keys = ini.keys(QStringLiteral("Set"));
        keys.sort();
        QStringList want = kKeys;
        want.sort();
        QCOMPARE(keys, want);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // no shift: section and keys stand as written
        QVERIFY2(bytes.contains("[Set]") && bytes.contains("CommPart="), bytes.constData());
        QTRY_VERIFY(w.isNull()); // closed and discarded
    }

    // The parity is tidied to upper case by the keys typed after it (Enter moves on).
    void parityUpperCase()
    {
        QTemporaryDir dir;
        tav::ScopedRecordingDialogs rec;
        frmBalanceSet w(dir.path());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        auto* parity = w.findChild<QLineEdit*>(QStringLiteral("txtParity"));
        parity->setFocus();
        parity->clear();
        QTest::keyClicks(parity, QStringLiteral("e"));
        QTest::keyClick(parity, Qt::Key_Return);
        QCOMPARE(parity->text(), QStringLiteral("E"));
        QVERIFY(w.cmdSure_Click());
        QCOMPARE(stored(dir.filePath(QStringLiteral("BalanceSet.ini"))).section(u'|', 2, 2), QStringLiteral("E"));
    }

    // A folder the file cannot be written to: a failure, never the success text, and the window stays.
    void unwritableFolder()
    {
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        tav::ScopedRecordingDialogs rec;
        frmBalanceSet w(notAFolder);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(!w.cmdSure_Click());
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(!rec->texts().first().contains(QStringLiteral("成功")));
        QCOMPARE(rec->shown.back().request.icon, tav::MsgIcon::Critical);
        QVERIFY(w.isVisible());
    }

    // The window is opened by name.
    void registeredByName()
    {
        RegisterSettingsWindows();
        QVERIFY(FormRegistry::instance().IsRegistered(QStringLiteral("frmBalanceSet")));
    }
};

int runBalanceSetTests(int argc, char* argv[])
{
    TestSettings t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_settings.moc"
