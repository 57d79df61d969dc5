#include "frmupdate.h"

#include "ArchiveSurvey.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "ProgramFiles.h"
#include "ProgramVersion.h"
#include "SetData.h"
#include "modMain.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void box(tav::MsgIcon icon, const QString& text)
{
    tav::dialogs().message({icon, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

// A call the server refused: its reason, or the fallback when it gave none.
void serverRefused(const QString& fallback)
{
    const QString why = tav::Err::pending() ? tav::Err::current().description : QString();
    tav::Err::clear();
    box(tav::MsgIcon::Critical, why.isEmpty() ? fallback : why);
}

QString programFolder()
{
    const QString f = modMain::State().ProgramFolder;
    return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
}

const char* const kKindNames[3] = {"程序文件", "报表文件", "图片文件"};

QString kindName(const QString& type)
{
    const QString t = type.trimmed().toLower();
    const int i = t == u"exe" ? 0 : t == u"rpt" ? 1 : t == u"img" ? 2 : -1;
    return i < 0 ? t : QString::fromUtf8(kKindNames[i]);
}

// The program version must be a whole revision number: the version checks compare it with the
// running program's revision as a 16-bit whole number.
bool validRevision(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const int n = text.toInt();
    return n >= 1 && n <= 32767;
}

} // namespace

struct frmupdate::Private
{
    QLineEdit* paths[3] = {};
    QLineEdit* version = nullptr;
    std::function<QString()> chooser;
};

frmupdate::frmupdate(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
                                        d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmupdate"));
    setWindowTitle(QStringLiteral("程序自动更新"));
    const QString icon = programFolder() + QStringLiteral("/logo.ico");
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));

    auto* layout = new QVBoxLayout(this);
    auto* info = new QGroupBox(QStringLiteral("填写信息"), this);
    auto* grid = new QGridLayout(info);
    for (int i = 0; i < 3; ++i) {
        d->paths[i] = new QLineEdit(info);
        d->paths[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        auto* browse = new QPushButton(QStringLiteral("浏览"), info);
        browse->setObjectName(QStringLiteral("Command%1").arg(i + 2));
        grid->addWidget(new QLabel(QString::fromUtf8(kKindNames[i]), info), i, 0);
        grid->addWidget(d->paths[i], i, 1);
        grid->addWidget(browse, i, 2);
        connect(browse, &QPushButton::clicked, this, [this, i] {
            const QString file = d->chooser ? d->chooser()
                                            : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                           QStringLiteral("Text Files(*.rar) (*.rar);;All Files (*.*) (*);;Batch Files (*.bat) (*.bat)"));
            if (!file.isEmpty())
                d->paths[i]->setText(file);
        });
    }
    d->version = new QLineEdit(info);
    d->version->setObjectName(QStringLiteral("txtexe_version"));
    grid->addWidget(new QLabel(QStringLiteral("版本序号"), info), 3, 0);
    grid->addWidget(d->version, 3, 1);
    layout->addWidget(info);

    auto* buttons = new QHBoxLayout;
    auto* upload = new QPushButton(QStringLiteral("上传"), this);
    upload->setObjectName(QStringLiteral("Command1"));
    auto* download = new QPushButton(QStringLiteral("下载"), this);
    download->setObjectName(QStringLiteral("cmdDown"));
    auto* withdraw = new QPushButton(QStringLiteral("撤回上传"), this);
    withdraw->setObjectName(QStringLiteral("cmdWithdraw"));
    withdraw->setToolTip(QStringLiteral("撤回最近一次上传，各工作站回到它之前的文件"));
    buttons->addStretch();
    buttons->addWidget(upload);
    buttons->addWidget(download);
    buttons->addWidget(withdraw);
    layout->addLayout(buttons);
    auto* notice = new QGroupBox(QStringLiteral("信息提示"), this);
    auto* noticeLayout = new QVBoxLayout(notice);
    noticeLayout->addWidget(new QLabel(QStringLiteral("请将各种类型的文件打包成RAR格式对应位置上传即可"), notice));
    layout->addWidget(notice);

    connect(upload, &QPushButton::clicked, this, [this] { Upload(); });
    connect(download, &QPushButton::clicked, this, [this] { Download(); });
    connect(withdraw, &QPushButton::clicked, this, [this] { Withdraw(); });
}

frmupdate::~frmupdate() = default;

QLineEdit* frmupdate::Text1() const { return d->paths[0]; }
QLineEdit* frmupdate::Text2() const { return d->paths[1]; }
QLineEdit* frmupdate::Text3() const { return d->paths[2]; }
QLineEdit* frmupdate::txtexe_version() const { return d->version; }
void frmupdate::SetFileChooser(std::function<QString()> chooser) { d->chooser = std::move(chooser); }

bool frmupdate::FileCheck(const QString& fileName)
{
    QFile f(fileName);
    const bool ok = f.open(QIODevice::ReadOnly);
    f.close();
    return ok;
}

QString frmupdate::UploadStamp(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd")) + at.toString(QStringLiteral("hh:mm:ss"));
}

bool frmupdate::Upload()
{
    if (d->paths[0]->text().trimmed().isEmpty() && d->paths[1]->text().trimmed().isEmpty()
        && d->paths[2]->text().trimmed().isEmpty()) {
        box(tav::MsgIcon::Information, QStringLiteral("请输入文件路径！"));
        return false;
    }
    const QString version = d->version->text().trimmed();
    if (!d->paths[0]->text().trimmed().isEmpty() && !validRevision(version)) {
        box(tav::MsgIcon::Critical, QStringLiteral("错误的主文件版本号，请再次输入！"));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // every archive is read whole before anything is sent: what the updater would refuse, or a
    // program that is not the version typed, never reaches the tills
    for (int i = 0; i < 3; ++i) {
        const QString path = d->paths[i]->text();
        if (path.trimmed().isEmpty())
            continue;
        QString why;
        if (i == 0)
            why = ProgramArchiveRefusal(path, version);
        else if (!tav::archive::survey(path, {}, &why))
            why = QStringLiteral("%1不能上传：%2").arg(QString::fromUtf8(kKindNames[i]), why);
        if (!why.isEmpty()) {
            QApplication::restoreOverrideCursor();
            box(tav::MsgIcon::Critical, why);
            return false;
        }
    }
    const QString stamp = UploadStamp(QDateTime::currentDateTime());
    QVariantList params;
    const char* names[3][2] = {{"exe", "exe_version"}, {"rpt", "rpt_version"}, {"img", "img_version"}};
    for (int i = 0; i < 3; ++i) {
        const QString path = d->paths[i]->text();
        if (path.trimmed().isEmpty()) {
            params << QString::fromLatin1(names[i][0]) << QString() << QString::fromLatin1(names[i][1]) << QString();
            continue;
        }
        QString why;
        const auto bytes = Helper::ReadFile(path, &why);
        if (!bytes) {
            QApplication::restoreOverrideCursor();
            box(tav::MsgIcon::Critical, why.isEmpty() ? QStringLiteral("无法读取文件：%1").arg(path) : why);
            return false;
        }
        params << QString::fromLatin1(names[i][0]) << *bytes << QString::fromLatin1(names[i][1])
               << (i == 0 ? version : stamp);
    }
    const auto stored = SharedHelper().ExecuteQueryWithArray(QStringLiteral("sp_upfile"), params);
    QApplication::restoreOverrideCursor();
    // the server's answer decides: a refused upload is reported, never "上传成功！"
    if (!stored || stored->count() == 0) {
        serverRefused(QStringLiteral("上传失败！"));
        return false;
    }
    box(tav::MsgIcon::None, QStringLiteral("上传成功！"));
    return true;
}

QString frmupdate::ProgramArchiveRefusal(const QString& path, const QString& version)
{
    const QString mainProgram = tav::programfiles::mainProgram();
    tav::programfiles::VersionScanner scanner;
    bool holdsMain = false;
    QString why;
    // the program archive unpacks into the program folder: only a main program at its top replaces it
    const bool readable = tav::archive::survey(path, {}, &why, [&](const QString& inside, QByteArrayView block) {
        if (inside == mainProgram) {
            holdsMain = true;
            scanner.feed(block);
        }
    });
    if (!readable)
        return QStringLiteral("程序文件不能上传：") + why;
    if (!holdsMain)
        return QStringLiteral("程序文件中没有主程序%1，不能上传！").arg(mainProgram);
    scanner.feed(QByteArrayView("\n", 1));
    const QString brought = tav::programfiles::revisionOf(scanner.version());
    if (brought.isEmpty())
        return QStringLiteral("程序文件中的主程序%1没有版本标记，不能上传！").arg(mainProgram);
    bool ok = false;
    if (brought.toInt(&ok) != version.trimmed().toInt() || !ok)
        return QStringLiteral("程序文件中主程序%1的版本是%2，与填写的版本序号%3不符，不能上传！")
            .arg(mainProgram, brought, version.trimmed());
    return {};
}

bool frmupdate::Withdraw()
{
    if (tav::dialogs().message({tav::MsgIcon::Question, tav::MsgButtons::YesNo, SetData::MessageTitle(),
                                QStringLiteral("是否撤回最近一次上传？各工作站将回到这次上传之前的文件。")})
        != tav::MsgReply::Yes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto withdrawn = SharedHelper().ExecuteQueryWithArray(QStringLiteral("sp_upfile_withdraw"), {});
    QApplication::restoreOverrideCursor();
    if (!withdrawn || withdrawn->count() == 0) {
        serverRefused(QStringLiteral("撤回失败！"));
        return false;
    }
    QStringList now;
    for (int row = 0; row < withdrawn->count(); ++row) {
        const QString version = withdrawn->value(row, QStringLiteral("version")).toString().trimmed();
        now << QStringLiteral("%1：%2").arg(kindName(withdrawn->value(row, QStringLiteral("type")).toString()),
                                           version.isEmpty() ? QStringLiteral("已无") : QStringLiteral("现为") + version);
    }
    box(tav::MsgIcon::Information, QStringLiteral("已撤回最近一次上传。\n") + now.join(u'\n'));
    return true;
}

void frmupdate::Download()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DataSetPtr ds = SharedHelper().ExecuteQuery(
        QStringLiteral("sp_fileupdate"), {QStringLiteral("exe_version"), QString(), QStringLiteral("rpt_version"),
                                          QString(), QStringLiteral("img_version"), QString(),
                                          QStringLiteral("mode"), QStringLiteral("update")});
    const tav::RecordSetPtr exe = ds ? ds->GetResult(QStringLiteral("exe")) : nullptr;
    QApplication::restoreOverrideCursor();
    if (!ds) {
        const QString why = tav::Err::pending() ? tav::Err::current().description : QString();
        tav::Err::clear();
        if (!why.isEmpty())
            box(tav::MsgIcon::Critical, why);
        return;
    }
    if (!exe || exe->count() == 0)
        return;
    const QByteArray data = exe->value(0, QStringLiteral("data")).toByteArray();
    if (Helper::WriteFile(programFolder() + QStringLiteral("/EXE.RAR"), data))
        box(tav::MsgIcon::Information, QStringLiteral("下载成功！"));
    else
        box(tav::MsgIcon::Critical, QStringLiteral("下载失败，请重试！"));
}

#include "moc_frmupdate.cpp"
