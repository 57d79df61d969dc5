#include "ConnectionFile.h"

#include "ConfigShift.h"
#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Data");
}

QString ConnectionFile::defaultPath(const QString& programName)
{
    QString name = programName;
    if (name.isEmpty())
        name = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                            : tav::programfiles::mainProgram();
    // "Tavaro_main" (any letter case) reads "Tavaro_config.dat"; another program file name its own ".dat"
    const QString fileName = name.toUpper() == tav::programfiles::mainProgram().toUpper() ? tav::programfiles::connectionFile()
                                                               : name + QStringLiteral(".dat");
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString beside = dir + u'/' + fileName;
    if (QFileInfo::exists(beside))
        return beside;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data.isEmpty() && QFileInfo::exists(data + u'/' + fileName))
        return data + u'/' + fileName;
    return beside;
}

ConnectionFile ConnectionFile::read(const QString& path)
{
    ConnectionFile f;
    f.ini_.load(path);
    return f;
}

QString ConnectionFile::value(const QString& key) const
{
    const QString stored = ini_.value(tav::configtext::scramble(kSection), tav::configtext::scramble(key));
    return tav::configtext::unscramble(stored).trimmed();
}

void ConnectionFile::setValue(const QString& key, const QString& value)
{
    ini_.setValue(tav::configtext::scramble(kSection), tav::configtext::scramble(key),
                  tav::configtext::scramble(value));
}

bool ConnectionFile::write(const QString& path) const { return ini_.save(path); }
