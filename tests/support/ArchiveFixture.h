#pragma once
// Update archives for tests, made with libarchive's writer (tar or zip) in memory: files with their
// data and mode, symbolic and hard links, and the kinds an update may not hold (named pipes, device
// nodes, a hard link that carries data of its own). Test programs that include it link
// PkgConfig::LIBARCHIVE. A fake main program carries the version marker the updater reads.

#include <QByteArray>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

namespace fixture {

// A fake main program: a shell script with the version marker (none when empty) that adds a line to
// started.log beside itself at every start; in the check mode it writes its version and ends.
inline QByteArray fakeMainProgram(const QString& version)
{
    QByteArray script = "#!/bin/sh\n";
    if (!version.isEmpty())
        script += "# TAVARO_FILE_VERSION=" + version.toLatin1() + "\n";
    script += "if [ \"$1\" = --self-check ]; then echo '" + version.toLatin1() + "'; exit 0; fi\n";
    script += "echo started >> \"$(dirname \"$0\")/started.log\"\n";
    return script;
}

// A main program with the right marker that does not start on this machine: the dynamic loader's
// complaint of a program built for a newer system, and an error's exit (as the real one gives).
inline QByteArray brokenMainProgram(const QString& version)
{
    return "#!/bin/sh\n# TAVARO_FILE_VERSION=" + version.toLatin1()
           + "\necho \"$0: /lib/x86_64-linux-gnu/libc.so.6: version \\`GLIBC_2.99' not found (required by $0)\" >&2\n"
             "exit 1\n";
}

// One entry of an archive.
struct Entry
{
    Entry(QByteArray n, QByteArray d, int m = 0644) : name(std::move(n)), data(std::move(d)), mode(m) {}
    static Entry link(QByteArray n, QByteArray target)
    {
        Entry e(std::move(n), {}, 0777);
        e.symlink = std::move(target);
        return e;
    }
    // A hard link to an earlier entry (libarchive's writer gives it no data; see tarWithDataHardlink).
    static Entry hard(QByteArray n, QByteArray target)
    {
        Entry e(std::move(n), {});
        e.hardlink = std::move(target);
        return e;
    }
    // An entry of another kind (AE_IFIFO, AE_IFCHR …), without data.
    static Entry special(QByteArray n, unsigned kind)
    {
        Entry e(std::move(n), {});
        e.kind = kind;
        return e;
    }
    QByteArray name;
    QByteArray data;
    int mode = 0644;
    QByteArray symlink;  // a symbolic link to this target
    QByteArray hardlink; // a hard link to this entry name
    unsigned kind = AE_IFREG;
};

inline la_ssize_t appendToArchiveBuffer(archive*, void* buffer, const void* data, size_t size)
{
    static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

inline QByteArray makeArchive(const QList<Entry>& entries, bool zip = false)
{
    QByteArray out;
    archive* a = archive_write_new();
    if (zip)
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_pax_restricted(a);
    archive_write_set_bytes_in_last_block(a, 1);
    archive_write_open(a, &out, nullptr, appendToArchiveBuffer, nullptr);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        bool withData = false;
        if (!e.symlink.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.symlink.constData());
            archive_entry_set_perm(entry, 0777);
        } else if (!e.hardlink.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.hardlink.constData());
            archive_entry_set_perm(entry, e.mode);
        } else if (e.kind != AE_IFREG) {
            archive_entry_set_filetype(entry, e.kind);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_rdevmajor(entry, 1);
            archive_entry_set_rdevminor(entry, 3);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, e.mode);
            archive_entry_set_size(entry, e.data.size());
            withData = true;
        }
        archive_write_header(a, entry);
        if (withData)
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

namespace tar_detail {

inline QByteArray block(const QByteArray& data)
{
    return data + QByteArray((512 - data.size() % 512) % 512, '\0');
}

inline QByteArray header(const QByteArray& name, char type, qsizetype size, const QByteArray& link = {})
{
    QByteArray h(512, '\0');
    h.replace(0, name.size(), name);
    h.replace(100, 8, QByteArray("0000644\0", 8));
    h.replace(108, 8, QByteArray("0000000\0", 8));
    h.replace(116, 8, QByteArray("0000000\0", 8));
    h.replace(124, 12, QByteArray::number(qlonglong(size), 8).rightJustified(11, '0') + '\0');
    h.replace(136, 12, QByteArray("00000000000\0", 12));
    h.replace(148, 8, QByteArray(8, ' '));
    h[156] = type;
    h.replace(157, link.size(), link);
    h.replace(257, 8, QByteArray("ustar\0" "00", 8));
    unsigned sum = 0;
    for (char c : h)
        sum += quint8(c);
    h.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return h;
}

} // namespace tar_detail

// A pax archive with one file and a hard link to it that carries data of its own (which libarchive
// reads as such, and its writer cannot make): unpacked, the data would be written into the file.
inline QByteArray tarWithDataHardlink(const QByteArray& file, const QByteArray& fileData, const QByteArray& link,
                                      const QByteArray& linkData)
{
    using namespace tar_detail;
    // an extended header makes the archive pax interchange, whose hard links may carry data
    QByteArray record = "path=" + link + "\n";
    qsizetype length = record.size() + 3;
    while (QByteArray::number(length).size() + 1 + record.size() != length)
        ++length;
    record = QByteArray::number(length) + ' ' + record;
    return header(file, '0', fileData.size()) + block(fileData) + header("PaxHeader/" + link, 'x', record.size())
           + block(record) + header(link, '1', linkData.size(), file) + block(linkData) + QByteArray(1024, '\0');
}

} // namespace fixture
