// The version marker of a program file, read as it arrives in blocks (the upload reads it from an
// archive while libarchive hands the entry over piece by piece): the same version wherever the
// blocks happen to split the marker.
#include "ProgramVersion.h"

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
};

QTEST_GUILESS_MAIN(TestProgramVersion)
#include "tst_programversion.moc"
