/*
 * Locates, loads, edits and saves a settings file whose section name, keys and values are kept as
 * scrambled text. The usual path is defaultPath, read, then value and setValue on the copy held in
 * memory, and write to bring changes to disk. Scrambling happens inside value and setValue, so
 * callers work with plain text throughout. The key list describes the known names, but value and
 * setValue do not check names against it.
 */
#include "ConnectionFile.h"

#include "ConfigShift.h"
#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Data");
}

// The list is built on the first call and lives until the program ends, so the pointers that key()
// hands out stay valid and the caller owns nothing.
const QList<ConnectionFile::Key>& ConnectionFile::keys()
{
    static const QList<Key> all = {
        {"LabelProgram", "path of the external label-printing program", false},
        {"ImgType", "where goods pictures come from: oplocal (picture folder) or opserver (FTP server)", false},
        {"Server", "database server: host, or host,port (port 1-65535)", false},
        {"UserID", "database login", false},
        {"Psw", "database password", true},
        {"DBName", "the shop's database name", false},
        {"ftpip", "FTP server of the goods pictures", false},
        {"ftpuser", "FTP login", false},
        {"ftppsw", "FTP password", true},
        {"DServer", "backup database server: host, or host,port (port 1-65535)", false},
        {"DPsw", "backup server password", true},
        {"ServerMode", "Single or Double (main and backup server)", false},
        {"Rserver", "kept, not used", false},
        {"Ruserid", "kept, not used", false},
        {"Rpsw", "kept, not used (a password)", true},
        {"ImagePath", "folder of the goods pictures", false},
        {"PrePrg", "path of an outside program", false},
        {"DUserID", "backup server login", false},
        {"ReportPath", "folder for reports", false},
        {"BoxNo", "kept, not used (the settings editor writes 001)", false},
        {"bb", "kept, not used", false},
        {"vMode", "kept, not used", false},
    };
    return all;
}

// The comparison is case-sensitive: "Server" is found, "server" gives nullptr.
const ConnectionFile::Key* ConnectionFile::key(const QString& name)
{
    for (const Key& k : keys())
        if (name == QLatin1String(k.name))
            return &k;
    return nullptr;
}

// The returned path need not exist. A caller that needs the file to be there has to check for
// itself.
QString ConnectionFile::defaultPath(const QString& programName)
{
    QString name = programName;
    // completeBaseName removes only the last suffix, so a program file "shop.v2.exe" gives
    // "shop.v2" and then "shop.v2.dat".
    if (name.isEmpty())
        name = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                            : tav::programfiles::mainProgram();
    // "Tavaro_main" (any letter case) reads "Tavaro_config.dat"; another program file name its own ".dat"
    const QString fileName = name.toUpper() == tav::programfiles::mainProgram().toUpper() ? tav::programfiles::connectionFile()
                                                               : name + QStringLiteral(".dat");
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString beside = dir + u'/' + fileName;
    // The program folder is tried first, so a file there hides one of the same name in the user's
    // data folder.
    if (QFileInfo::exists(beside))
        return beside;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty() && QFileInfo::exists(data + u'/' + fileName))
        return data + u'/' + fileName;
    // With no file in either place the path beside the program is the answer.
    return beside;
}

ConnectionFile ConnectionFile::read(const QString& path)
{
    ConnectionFile f;
    f.ini_.load(path);
    return f;
}

// The lookup uses the scrambled key, so it relies on scramble giving the same result for the same
// text each time. Trimming comes last because it has to act on the blanks of the plain text, not
// on stored characters.
QString ConnectionFile::value(const QString& key) const
{
    const QString stored = ini_.value(tav::configtext::scramble(kSection), tav::configtext::scramble(key));
    return tav::configtext::unscramble(stored).trimmed();
}

// Changes only the copy in memory. The value is stored untrimmed, yet value() trims it, so " x "
// reads back as "x".
void ConnectionFile::setValue(const QString& key, const QString& value)
{
    ini_.setValue(tav::configtext::scramble(kSection), tav::configtext::scramble(key),
                  tav::configtext::scramble(value));
}

bool ConnectionFile::write(const QString& path, tav::IniFile::SaveFailure* failure) const
{
    return ini_.save(path, failure);
}
