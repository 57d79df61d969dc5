#include "RunState.h"

#include "ConfigFile.h"
#include "DataAccessor.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "ProgramFiles.h"
#include "ProgramVersion.h"
#include "SetData.h"
#include "StringTable.h"
#include "frmImage.h"

#include <QDialog>
#include <QFileInfo>
#include <cstdio>

#ifndef TAVARO_FILE_VERSION
#define TAVARO_FILE_VERSION "0.0.0.0"
#endif

// The main program's version as text in its file (ELF files carry no version resource): the updater
// reads "TAVARO_FILE_VERSION=<major>.<minor>.<patch>.<revision>" from the file without running it,
// the upload from the file in an archive, and the program takes its own revision from this very text,
// read the same way. The revision the program compares with the update table and the one its file is
// known by are one value, so an update cannot bring a program that is older than it says.
extern "C" [[gnu::used]] const char tavaro_file_version_marker[] = "TAVARO_FILE_VERSION=" TAVARO_FILE_VERSION;

namespace modMain {
namespace {

int& revision()
{
    static int r = tav::programfiles::revisionOf(tav::programfiles::versionIn(tavaro_file_version_marker)).toInt();
    return r;
}

} // namespace

RunState& State()
{
    static RunState s;
    return s;
}

QPointer<QWidget>& CurrentForm()
{
    static QPointer<QWidget> w;
    return w;
}

QString DefaultTitle()
{
    return SetData::DefaultTitle();
}

int ProgramRevision()
{
    return revision();
}
void SetProgramRevision(int r)
{
    revision() = r;
}

QString ProgramVersionText()
{
    return tav::programfiles::versionIn(tavaro_file_version_marker);
}

int SelfCheck()
{
    // the first text of the start-up: the program's resources came with it
    if (!StringTable::instance().text(10001)) {
        std::fputs("程序文件中缺少字符串表\n", stderr);
        return 3;
    }
    const QString version = ProgramVersionText();
    if (version.isEmpty()) {
        std::fputs("程序文件中缺少版本标记\n", stderr);
        return 3;
    }
    std::printf("%s\n", qPrintable(version));
    return 0;
}

void LoadConnectionSettings()
{
    RunState& s = State();
    const QString& path = s.CfgFilePath;
    s.CfgLabelProgram = ReadConfigValue(path, QStringLiteral("LabelProgram"));
    s.CfgImageSource = ReadConfigValue(path, QStringLiteral("ImgType")).trimmed();
    s.CfgServer = ReadConfigValue(path, QStringLiteral("Server"));
    s.CfgUserId = ReadConfigValue(path, QStringLiteral("UserID"));
    s.CfgPassword = ReadConfigValue(path, QStringLiteral("Psw"));
    s.CfgDbName = ReadConfigValue(path, QStringLiteral("DBName"));
    if (s.CfgDbName.isEmpty())
        s.CfgDbName = QStringLiteral("Tavaro");
    s.CfgFtpHost = ReadConfigValue(path, QStringLiteral("ftpip"));
    s.CfgFtpUser = ReadConfigValue(path, QStringLiteral("ftpuser"));
    s.CfgFtpPassword = ReadConfigValue(path, QStringLiteral("ftppsw"));
    // DServer, DPsw, ServerMode, Rserver, Ruserid, Rpsw and PrePrg are read by nothing that acts on them
    s.CfgImageFolder = ReadConfigValue(path, QStringLiteral("ImagePath"));

    PictureSettings pictures;
    pictures.CfgImageSource = s.CfgImageSource;
    pictures.CfgImageFolder = s.CfgImageFolder;
    pictures.CfgFtpHost = s.CfgFtpHost;
    pictures.CfgFtpUser = s.CfgFtpUser;
    pictures.CfgFtpPassword = s.CfgFtpPassword;
    pictures.PictureExtension = s.PictureExtension.isEmpty() ? QStringLiteral("JPG") : s.PictureExtension;
    pictures.ProgramFolder = s.ProgramFolder;
    frmImage::SetPictureSettings(pictures);
}

int ConnectDatabase(QString* failure)
{
    const RunState& s = State();
    auto da = SharedDataAccessor();
    const int state = da->InitConnection(s.CfgServer, s.CfgUserId, s.CfgPassword, s.CfgDbName, failure);
    if (state == 0 || state == 2)
        return 0;
    da->CloseConnection(); // every statement opens and closes the connection itself
    return 1;
}

void LoadCompanyName()
{
    const auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_params_query"));
    SetData::SetMessageTitle(HelperProcedures::GetRSValue(
        rs, QStringLiteral("key_id"), QStringLiteral("companyName"), QStringLiteral("key_value")));
}

void ReloadConfiguration()
{
    try {
        LoadConnectionSettings();
        SharedDataAccessor()->CloseConnection();
        ReleaseSharedDataAccessor();
        ConnectDatabase();
    } catch (const std::exception&) {
        // the next statement reports the connection's state itself
    }
}

bool ShowConfigEditor(bool isLogin, bool* available)
{
    QWidget* w = FormRegistry::instance().Window(QStringLiteral("frmConfig"));
    auto* editor = qobject_cast<QDialog*>(w);
    if (available)
        *available = editor != nullptr;
    if (!editor)
        return false;
    editor->setProperty("IsLogin", isLogin);
    return tav::dialogs().exec(*editor) == QDialog::Accepted;
}

} // namespace modMain
