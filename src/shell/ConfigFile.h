#pragma once
// The connection file of the main program: where it lies, reading one key, and the settings
// editor's write. The file's format (one shifted section "Data" of shifted keys and values) is
// ConnectionFile's; the file is written readable by its owner only.

#include <QHash>
#include <QString>
#include <QStringList>

namespace modMain {

// "Tavaro_config.dat" beside a program file named Tavaro_main (any letter case); another program
// file's own name with ".dat" ("shop" reads "shop.dat"). No second separator after a root folder.
QString ConfigFilePath(const QString& programFile);

// The value of one key of the file at path, unshifted and trimmed; "" for a missing file or key.
QString ReadConfigValue(const QString& path, const QString& key);

// Whether this user can open the file at path for reading (false for a missing file). A file left
// owned by another user (root, mode 0600) exists and still cannot be read: every key would read as
// empty, which must never pass for an empty file.
bool ConfigFileReadable(const QString& path);
// The name of the user the program runs as, for messages that say who cannot read a file.
QString CurrentUserName();

// The keys the main program reads at start, in the order it reads them.
const QStringList& StartupConfigKeys();
// The keys the settings editor writes, in the order it writes them.
const QStringList& EditorConfigKeys();

// The settings editor's save: creates the file when missing, then writes the given keys of
// EditorConfigKeys() in that order (each shifted, and so trimmed); keys the editor has no field for
// stay as they are. False when the file cannot be written; `refusal` then says, after the file's
// name, what stands at the path when that is no regular file of its own (a link, a device), which is
// left as it was, and is empty for a write that failed.
bool WriteConnectionFile(const QString& path, const QHash<QString, QString>& values,
                         QString* refusal = nullptr);

} // namespace modMain
