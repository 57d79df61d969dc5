/*
 * Keeps one help path for the whole program and hands it to the desktop to open; while no path is
 * set, the default beside the executable is used.
 */
#include "AppHelp.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
QString& current()
{
    static QString path;
    return path;
}
} // namespace

QString AppHelp::DefaultHelpFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("CorvantideHelp.chm"));
}

void AppHelp::SetHelpFile(const QString& path)
{
    current() = path;
}

const QString& AppHelp::HelpFile()
{
    return current();
}

bool AppHelp::OpenHelp()
{
    const QString path = current().isEmpty() ? DefaultHelpFile() : current();
    // A missing file or a folder gives false before the desktop is asked.
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
