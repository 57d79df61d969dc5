// The updater installing a 50 MB program archive: the server's answer fetched through the database
// component, then written in 2048-byte chunks, its SHA-256 checked and unpacked into the program
// folder (the update command as the window runs it). The pieces are timed on their own too.

#include "ArchiveFile.h"
#include "BenchSize.h"
#include "ArchiveUnpacker.h"
#include "ComponentRegistry.h"
#include "DbCore.h"
#include "LocalVersions.h"
#include "MessageSeam.h"
#include "TestDb.h"
#include "UpdateCommand.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>

#include <archive.h>
#include <archive_entry.h>

namespace {

la_ssize_t appendArchiveBytes(archive*, void* buffer, const void* data, size_t size)
{
    static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

// A tar of program files holding `bytes` of data that does not compress (as built binaries barely do).
QByteArray programArchive(qint64 bytes)
{
    QByteArray out;
    archive* a = archive_write_new();
    archive_write_set_format_pax_restricted(a);
    archive_write_open(a, &out, nullptr, appendArchiveBytes, nullptr);
    const qint64 fileSize = 10 * 1024 * 1024;
    for (int i = 0; qint64(i) * fileSize < bytes; ++i) {
        QByteArray data(fileSize, Qt::Uninitialized);
        QRandomGenerator gen(quint32(i + 1));
        gen.fillRange(reinterpret_cast<quint32*>(data.data()), data.size() / 4);
        if (i == 0) { // the main program carries the version the database holds, and starts in its check mode
            const QByteArray head("#!/bin/sh\n# TAVARO_FILE_VERSION=1.0.0.9\necho 1.0.0.9\nexit 0\n");
            data.replace(0, head.size(), head);
        }
        archive_entry* e = archive_entry_new();
        const QByteArray name = i == 0 ? QByteArray("Tavaro_main") : "lib/libpart" + QByteArray::number(i) + ".so";
        archive_entry_set_pathname(e, name.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0755);
        archive_entry_set_size(e, data.size());
        archive_write_header(a, e);
        archive_write_data(a, data.constData(), size_t(data.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

double ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    tav::ScopedRecordingDialogs quiet;
    QTemporaryDir registry;
    qputenv("TAVARO_COMPONENTS", (registry.path() + QStringLiteral("/components.conf")).toUtf8());
    if (!tav::components::runRegistrationEntry(QStringLiteral(PELVAN_LIBRARY), QStringLiteral("tavaro_pelvan_register"))) {
        std::fprintf(stderr, "cannot register the database component\n");
        return 1;
    }
    const QByteArray archiveBytes = programArchive(bench::size(50LL, 10LL) * 1024 * 1024); // the quick run: 10 MB
    const QString db = testdb::createDatabase();
    testdb::superExec(db, QStringLiteral("insert into tbdown (type, version, data, sha256) values "
                                         "('exe', '9', $1::bytea, encode(digest($1::bytea, 'sha256'), 'hex'))"),
                      {archiveBytes});
    std::printf("archive: %.1f MB\n", double(archiveBytes.size()) / 1048576.0);

    // the pieces, on the bytes in memory
    {
        QTemporaryDir folder;
        QTemporaryFile file(folder.path() + QStringLiteral("/exe.RAR.XXXXXX"));
        file.open();
        QElapsedTimer t;
        t.start();
        QString error;
        updater::writeArchiveChunks(file, archiveBytes, {}, &error);
        file.flush();
        const double write = ms(t);
        t.restart();
        const QString hash = updater::fileSha256(file.fileName());
        const double verify = ms(t);
        t.restart();
        const bool unpacked = updater::unpackArchive(file.fileName(), folder.path(), &error);
        const double unpack = ms(t);
        std::printf("write in 2048-byte chunks: %.0f ms, SHA-256: %.0f ms, unpack%s: %.0f ms, together %.0f ms\n", write,
                    verify, unpacked ? "" : " (FAILED)", unpack, write + verify + unpack);
        Q_UNUSED(hash);
    }

    // the whole update command, the server's answer included
    for (int run = 1; run <= 3; ++run) {
        QTemporaryDir folder;
        auto core = tav::components::create<pelvan::DbCore>(QStringLiteral("Pelvan.DbCore"));
        if (!core || core->Init(db, testdb::env().clientUser, testdb::env().clientPassword, testdb::serverAddress()) != 1) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        updater::UpdateCommand command(*core, folder.path(), {});
        const updater::UpdateOutcome outcome = command.run();
        std::printf("run %d: update command (fetch, write, verify, unpack) %.0f ms%s\n", run, ms(t),
                    outcome.done && QFileInfo::exists(folder.path() + QStringLiteral("/Tavaro_main")) ? "" : " FAILED");
    }
    return 0;
}
