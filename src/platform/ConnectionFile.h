#pragma once
// The connection file: an INI file named after the program file with ".dat", one section "Data",
// section name, keys and values all stored shifted (ConfigShift.h). Written with
// user-only permissions, and only as a regular file of its own at its path (IniFile::save); its
// secrets are never logged or shown.

#include <QList>
#include <QString>

#include "IniFile.h"

class ConnectionFile
{
public:
    // Every key the file may hold, in the order of the file's description, with what it means.
    struct Key
    {
        const char* name;
        const char* meaning;
        bool secret; // a password: never shown, logged or taken from a command line
    };
    static const QList<Key>& keys();
    // The key spelt exactly; nullptr for a name the file does not know.
    static const Key* key(const QString& name);

    // Beside the program ("Tavaro_config.dat" for Tavaro_main, "shop.dat" for a program file "shop");
    // the user's data folder is looked at when the program folder has none (an installed program's
    // folder is not writable).
    static QString defaultPath(const QString& programName = {});
    static ConnectionFile read(const QString& path);

    QString value(const QString& key) const; // unshifted and trimmed; empty when missing
    void setValue(const QString& key, const QString& value);
    // False when nothing was written: what stood at the path was refused, or the write failed.
    bool write(const QString& path, tav::IniFile::SaveFailure* failure = nullptr) const;

private:
    tav::IniFile ini_;
};
