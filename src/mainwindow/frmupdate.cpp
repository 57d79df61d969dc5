#include "frmupdate.h"

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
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

QString programFolder()
{
    const QString f = modMain::State().ProgramFolder;
    return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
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
    const QString captions[3] = {QStringLiteral("程序文件"), QStringLiteral("报表文件"), QStringLiteral("图片文件")};
    for (int i = 0; i < 3; ++i) {
        d->paths[i] = new QLineEdit(info);
        d->paths[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        auto* browse = new QPushButton(QStringLiteral("浏览"), info);
        browse->setObjectName(QStringLiteral("Command%1").arg(i + 2));
        grid->addWidget(new QLabel(captions[i], info), i, 0);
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
    buttons->addStretch();
    buttons->addWidget(upload);
    buttons->addWidget(download);
    layout->addLayout(buttons);
    auto* notice = new QGroupBox(QStringLiteral("信息提示"), this);
    auto* noticeLayout = new QVBoxLayout(notice);
    noticeLayout->addWidget(new QLabel(QStringLiteral("请将各种类型的文件打包成RAR格式对应位置上传即可"), notice));
    layout->addWidget(notice);

    connect(upload, &QPushButton::clicked, this, [this] { Upload(); });
    connect(download, &QPushButton::clicked, this, [this] { Download(); });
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
        const QString why = tav::Err::pending() ? tav::Err::current().description : QString();
        tav::Err::clear();
        box(tav::MsgIcon::Critical, why.isEmpty() ? QStringLiteral("上传失败！") : why);
        return false;
    }
    box(tav::MsgIcon::None, QStringLiteral("上传成功！"));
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
