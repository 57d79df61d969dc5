// The version marker of a program file, read as it arrives in blocks (the upload reads it from an
// archive while libarchive hands the entry over piece by piece): the same version wherever the
// blocks happen to split the marker. And the check of a program an update brings: started in its
// check mode, it serves or the user is told why not.
#include "ProgramCheck.h"
#include "ProgramVersion.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tav::programfiles;

class TestProgramVersion : public QObject
{
    Q_OBJECT
private slots:
    void markerSplitAnywhere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("version");
        const QByteArray binary = QByteArrayLiteral("\x7f" "ELF\0\0\x01");
        QTest::newRow("marked") << binary + QByteArrayLiteral("xTAVARO_FILE_VERSION=1.0.0.17\0tail") << "1.0.0.17";
        // a bare key (the reader linked into the program) is passed over for the marker with a value
        QTest::newRow("bare key first") << binary + QByteArrayLiteral("TAVARO_FILE_VERSION=\0 TAVARO_FILE_VERSION=2.0.0.3\n")
                                        << "2.0.0.3";
        QTest::newRow("marker at the very end") << binary + QByteArrayLiteral("TAVARO_FILE_VERSION=1.0.0.9") << "1.0.0.9";
        QTest::newRow("unmarked") << binary + QByteArrayLiteral("TAVARO_FILE_VERSIO=1.0.0.9 tail") << "";
    }
    void markerSplitAnywhere()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, version);
        QCOMPARE(versionIn(bytes), version);
        for (qsizetype cut = 1; cut < bytes.size(); ++cut)
            for (qsizetype second = cut; second <= bytes.size(); second += 7) {
                VersionScanner scanner;
                scanner.feed(QByteArrayView(bytes).first(cut));
                scanner.feed(QByteArrayView(bytes).sliced(cut, second - cut));
                scanner.feed(QByteArrayView(bytes).sliced(second));
                scanner.feed(QByteArrayView("\n", 1));
                QVERIFY2(scanner.version() == version, qPrintable(QStringLiteral("cut at %1 and %2: %3").arg(cut).arg(second).arg(scanner.version())));
            }
        QCOMPARE(revisionOf(version), version.section(u'.', -1));
    }

    void checkProgram_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("runnable");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("says"); // the version reported when it serves, else part of why not
        QTest::newRow("starts and reports") << QByteArray("#!/bin/sh\n[ \"$1\" = --self-check ] && echo ' 1.0.0.4 '\n")
                                            << true << 120000 << "1.0.0.4";
        QTest::newRow("built for a newer system")
            << QByteArray("#!/bin/sh\necho \"$0: /lib/libc.so.6: version \\`GLIBC_2.99' not found\" >&2\nexit 1\n") << true
            << 120000 << "本机的系统库缺少它需要的版本“GLIBC_2.99”";
        QTest::newRow("a library missing")
            << QByteArray("#!/bin/sh\necho \"$0: error while loading shared libraries: libQt6Widgets.so.6: cannot open "
                          "shared object file: No such file or directory\" >&2\nexit 127\n")
            << true << 120000 << "本机缺少它需要的库“libQt6Widgets.so.6”";
        QTest::newRow("ends with an error") << QByteArray("#!/bin/sh\nexit 3\n") << true << 120000 << "退出码3";
        QTest::newRow("never ends") << QByteArray("#!/bin/sh\nexec sleep 30\n") << true << 300 << "启动后1秒还没有结束";
        QTest::newRow("its interpreter missing") << QByteArray("#!/no/such/shell -e\n") << true << 120000
                                                 << "它要用的“/no/such/shell”本机没有";
        QTest::newRow("no right to run") << QByteArray("#!/bin/sh\necho 1.0.0.4\n") << false << 120000 << "没有运行权限";
        QTest::newRow("no program") << QByteArray("TAVARO_FILE_VERSION=1.0.0.4\n") << true << 120000 << "不是可以运行的程序";
        // this program's own file, its processor changed: a build for another kind of machine
        QFile own(QStringLiteral("/proc/self/exe"));
        QVERIFY(own.open(QIODevice::ReadOnly));
        QByteArray other = own.read(4096);
        other[18] = char(other[18] ^ 0x40);
        QTest::newRow("another machine's program") << other << true << 120000 << "另一类电脑";
    }
    void checkProgram()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, runnable);
        QFETCH(int, timeoutMs);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QFile program(dir.filePath(QStringLiteral("Tavaro_main")));
        QVERIFY(program.open(QIODevice::WriteOnly) && program.write(file) == file.size());
        program.close();
        if (runnable)
            QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
        const ProgramCheck check = tav::programfiles::checkProgram(program.fileName(), timeoutMs);
        if (check.ok)
            QCOMPARE(check.version, says);
        else
            QVERIFY2(check.why.contains(says), qPrintable(check.why));
        QCOMPARE(check.ok, QTest::currentDataTag() == QByteArray("starts and reports"));
    }
};

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "tst_programversion.moc"
