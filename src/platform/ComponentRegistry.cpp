/*
 * Keeps a tab-separated text file of class names and turns a name into a new object by loading the
 * library listed for it. Registering and unregistering read the whole list, change it in memory
 * and write it back. Creation reads the file afresh at each call, so a changed entry counts from
 * the next object on.
 */
#include "ComponentRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <dlfcn.h>

namespace tav::components {
namespace {

struct Entry
{
    QString className, library, symbol;
};

// A file that is missing or cannot be opened gives an empty list, the same as no class registered,
// so a first registration needs no file.
QList<Entry> readEntries()
{
    QList<Entry> out;
    QFile f(registryPath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    while (!f.atEnd()) {
        const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
        // Other lines are skipped, and since the list is written back whole, the next change to
        // the file drops them.
        if (parts.size() == 3 && !parts[0].isEmpty())
            out.append(Entry{parts[0], parts[1], parts[2]});
    }
    return out;
}

bool writeEntries(const QList<Entry>& entries, QString* error)
{
    const QString path = registryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one in commit(), so a failed
    // write leaves the old registrations in place. It creates no folders, hence mkpath first.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    for (const Entry& e : entries)
        f.write((e.className + u'\t' + e.library + u'\t' + e.symbol + u'\n').toUtf8());
    // The writes above are not checked one by one: commit() fails if one of them did.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace

QString registryPath()
{
    const QString env = qEnvironmentVariable("TAVARO_COMPONENTS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tavaro/components.conf");
}

bool registerClass(const QString& className, const QString& libraryPath, const QString& factorySymbol, QString* error)
{
    // A tab inside a name or path would give the line more than three parts, and readEntries would
    // skip it.
    if (className.trimmed().isEmpty() || className.contains(u'\t') || libraryPath.contains(u'\t')) {
        if (error)
            *error = QStringLiteral("invalid class name or library path");
        return false;
    }
    QList<Entry> entries = readEntries();
    // Registering again replaces the entry, also when only the letter case differs, so a name is
    // not listed twice.
    entries.removeIf([&](const Entry& e) { return e.className.compare(className, Qt::CaseInsensitive) == 0; });
    // The absolute path keeps the entry independent of the working directory and is the form
    // unregisterLibrary compares with.
    entries.append(Entry{className, QFileInfo(libraryPath).absoluteFilePath(), factorySymbol});
    return writeEntries(entries, error);
}

bool unregisterLibrary(const QString& libraryPath, QString* error)
{
    const QString abs = QFileInfo(libraryPath).absoluteFilePath();
    QList<Entry> entries = readEntries();
    // Nothing to remove counts as success and leaves the file untouched.
    if (entries.removeIf([&](const Entry& e) { return e.library == abs; }) == 0)
        return true;
    return writeEntries(entries, error);
}

bool runRegistrationEntry(const QString& libraryPath, const QString& entrySymbol, QString* error)
{
    QLibrary lib(libraryPath);
    using Entry = int (*)();
    // resolve() loads the library if needed, so a null result means either a failed load or a
    // missing symbol; errorString() tells which.
    auto fn = reinterpret_cast<Entry>(lib.resolve(entrySymbol.toLatin1().constData()));
    if (!fn) {
        if (error)
            *error = lib.errorString();
        return false;
    }
    const int rc = fn();
    if (rc != 0 && error)
        *error = QStringLiteral("%1 returned %2").arg(entrySymbol).arg(rc);
    return rc == 0;
}

QString libraryPathOf(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

void* createRaw(const QString& className, QString* error)
{
    for (const Entry& e : readEntries()) {
        if (e.className.compare(className, Qt::CaseInsensitive) != 0)
            continue;
        // The library stays loaded for the rest of the run: objects of it may live anywhere.
        QLibrary lib(e.library);
        using Factory = void* (*)(const char*);
        auto make = reinterpret_cast<Factory>(lib.resolve(e.symbol.toLatin1().constData()));
        if (!make) {
            if (error)
                *error = lib.errorString();
            return nullptr;
        }
        // The factory receives the name in the caller's spelling, not the one in the file.
        void* object = make(className.toUtf8().constData());
        if (!object && error)
            *error = QStringLiteral("%1 does not make %2").arg(e.library, className);
        return object;
    }
    if (error)
        *error = QStringLiteral("class not registered: %1").arg(className);
    return nullptr;
}

} // namespace tav::components
