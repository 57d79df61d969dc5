#pragma once
// The connection file: an INI file named after the program file with ".dat", one section "Data",
// section name, keys and values all stored shifted (ConfigShift.h). Written with
// user-only permissions; its secrets are never logged or shown.

#include <QString>

#include "IniFile.h"

class ConnectionFile
{
public:
    // Beside the program ("Tavaro_config.dat" for Tavaro_main, "shop.dat" for a program file "shop");
    // the user's data folder is looked at when the program folder has none (an installed program's
    // folder is not writable).
    static QString defaultPath(const QString& programName = {});
    static ConnectionFile read(const QString& path);

    QString value(const QString& key) const; // unshifted and trimmed; empty when missing
    void setValue(const QString& key, const QString& value);
    bool write(const QString& path) const;

private:
    tav::IniFile ini_;
};
