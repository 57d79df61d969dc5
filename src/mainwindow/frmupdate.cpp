#include "frmupdate.h"

#include "ArchiveSurvey.h"
#include "ArchiveUnpack.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "ProgramCheck.h"
#include "ProgramFiles.h"
#include "ProgramVersion.h"
#include "ValueFormats.h"
#include "SetData.h"
#include "UpdateAttempt.h"
#include "modMain.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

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

// What the upload window tells whoever makes an update (the README's "Making an update" says the same).
const char* const kUploadHint =
    "程序文件、报表文件、图片文件各打包成一个zip或RAR压缩文件，在对应位置上传。"
    "程序文件的压缩文件里，主程序Tavaro_main等程序文件放在最上层，不要套一层文件夹。"
    "版本序号填主程序的修订号：主窗口状态栏所示版本的最后一段（例如1.0.2填2），"
    "即编译时设定的TAVARO_REVISION。各工作站下次启动时装入服务器上的版本，不论比它现有的新还是旧："
    "修订号比工作站现有的大是升级；上传修订号较小的旧程序也可以，各工作站会退回到这个版本（不必先撤回上传）。"
    "报表文件和图片文件只在工作站运行更新程序Tavaro时装入：随程序文件一起上传的，各工作站下次启动时随程序更新装入；"
    "单独上传的，要到下一次程序更新，或在工作站上运行程序目录中的Tavaro（更新程序）时才装入，工作站平常启动不装入。";

// What an upload of report templates or pictures without a program tells: when the tills take them.
// The login starts the updater only for a program the till does not run; nothing else brings them.
const char* const kTemplatesAlone =
    "报表文件和图片文件不会在工作站下次启动时自动装入：工作站要到下一次程序更新，"
    "或在工作站上运行程序目录中的Tavaro（更新程序）时才装入它们。";
const char* const kTemplatesWithProgram = "报表文件和图片文件随这次程序更新，在各工作站下次启动时一起装入。";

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

// What a program archive holds, read as the updater reads it (never run): the main program at its
// top and the version marked in it, or where a main program lies below a folder.
struct ProgramArchiveContent
{
    bool readable = false;
    QString why;      // why it cannot be read or unpacked
    bool holdsMain = false;
    QString marked;   // the main program's marked version ("1.0.0.7"); "" unmarked
    QString nested;   // "tavaro/Tavaro_main" when the main program lies in a folder only
};

ProgramArchiveContent readProgramArchive(const QString& path)
{
    const QString mainProgram = tav::programfiles::mainProgram();
    ProgramArchiveContent c;
    tav::programfiles::VersionScanner scanner;
    // the program archive unpacks into the program folder: only a main program at its top replaces it
    c.readable = tav::archive::survey(path, {}, &c.why, [&](const QString& inside, QByteArrayView block) {
        if (inside == mainProgram) {
            c.holdsMain = true;
            scanner.feed(block);
        } else if (c.nested.isEmpty() && inside.endsWith(u'/' + mainProgram)) {
            c.nested = inside;
        }
    });
    scanner.feed(QByteArrayView("\n", 1));
    c.marked = scanner.version();
    return c;
}

namespace upload_list {
// The columns of the list of tills.
enum Column { Login, Station, Runs, Current, Last, Reason, Time };
constexpr int RefreshSeconds = 30;
} // namespace upload_list

} // namespace

struct frmupdate::Private
{
    QLineEdit* paths[3] = {};
    QLineEdit* version = nullptr;
    QTreeWidget* reports = nullptr;
    QPlainTextEdit* reason = nullptr; // the chosen till's last update, its reason whole
    QScrollArea* noticeScroll = nullptr;
    QLabel* notice = nullptr;
    void showReason();
    QLabel* refreshed = nullptr;
    QTimer* refreshTimer = nullptr;
    std::function<QString()> chooser;
};

frmupdate::frmupdate(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
                                        d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmupdate"));
    // titled as the menu item that opens it
    setWindowTitle(QStringLiteral("上传更新"));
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
                                                                           QStringLiteral("压缩文件 (*.zip *.ZIP *.rar *.RAR);;所有文件 (*)"));
            if (!file.isEmpty())
                d->paths[i]->setText(file);
        });
    }
    d->version = new QLineEdit(info);
    d->version->setObjectName(QStringLiteral("txtexe_version"));
    d->version->setPlaceholderText(QStringLiteral("主程序的修订号，如 2"));
    d->version->setToolTip(QStringLiteral("主窗口状态栏所示版本的最后一段（1.0.2填2），即编译时的TAVARO_REVISION"));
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
    withdraw->setToolTip(QStringLiteral("撤回最近一次上传，各工作站回到它之前的文件；可一次次撤回更早的上传"));
    auto* retry = new QPushButton(QStringLiteral("重新尝试"), this);
    retry->setObjectName(QStringLiteral("cmdRetry"));
    retry->setToolTip(QStringLiteral("程序更新没有成功的工作站（例如程序目录不能写入，已经修好）下次启动时再试一次"));
    buttons->addStretch();
    buttons->addWidget(upload);
    buttons->addWidget(download);
    buttons->addWidget(withdraw);
    buttons->addWidget(retry);
    layout->addLayout(buttons);
    // each till by its database login and workstation: what it runs, whether that is the server's
    // program now, and what its last update made of the program it was offered
    auto* tills = new QGroupBox(QStringLiteral("各工作站的程序更新"), this);
    auto* tillsLayout = new QVBoxLayout(tills);
    d->reports = new QTreeWidget(tills);
    d->reports->setObjectName(QStringLiteral("lstReport"));
    d->reports->setRootIsDecorated(false);
    d->reports->setHeaderLabels({QStringLiteral("数据库登录"), QStringLiteral("工作站"), QStringLiteral("运行版本"),
                                 QStringLiteral("是否当前版本"), QStringLiteral("最近一次更新"), QStringLiteral("原因"),
                                 QStringLiteral("时间")});
    d->reports->header()->setStretchLastSection(false);
    d->reports->setWordWrap(true);
    d->reports->setMinimumHeight(110);
    tillsLayout->addWidget(d->reports, 1);
    // the chosen till's reason read whole, without hovering: a reason of a few hundred characters
    // does not fit a column
    d->reason = new QPlainTextEdit(tills);
    d->reason->setObjectName(QStringLiteral("txtReason"));
    d->reason->setReadOnly(true);
    d->reason->setFrameShape(QFrame::StyledPanel);
    d->reason->setFixedHeight(d->reason->fontMetrics().lineSpacing() * 3 + 2 * d->reason->frameWidth()
                              + int(d->reason->document()->documentMargin() * 2));
    d->reason->setPlaceholderText(QStringLiteral("选中一台工作站，这里显示它最近一次更新的结果和原因"));
    tillsLayout->addWidget(d->reason);
    connect(d->reports, &QTreeWidget::currentItemChanged, this, [this] { d->showReason(); });
    auto* refreshRow = new QHBoxLayout;
    d->refreshed = new QLabel(tills);
    d->refreshed->setObjectName(QStringLiteral("labRefreshed"));
    auto* refresh = new QPushButton(QStringLiteral("刷新"), tills);
    refresh->setObjectName(QStringLiteral("cmdRefresh"));
    refresh->setToolTip(QStringLiteral("重新读取各工作站报告的结果（窗口打开时每半分钟自动刷新）"));
    refreshRow->addWidget(d->refreshed);
    refreshRow->addStretch();
    refreshRow->addWidget(refresh);
    tillsLayout->addLayout(refreshRow);
    layout->addWidget(tills);
    connect(refresh, &QPushButton::clicked, this, [this] { RefreshReports(); });
    // the tills report as they start: the list follows them while the window is open
    d->refreshTimer = new QTimer(this);
    d->refreshTimer->setObjectName(QStringLiteral("tmrRefresh"));
    d->refreshTimer->setInterval(upload_list::RefreshSeconds * 1000);
    connect(d->refreshTimer, &QTimer::timeout, this, [this] { RefreshReports(); });
    // The notice is read whole at any size of the window: it scrolls where the window is too short for
    // it, and the window opens tall enough for it where the screen allows.
    auto* notice = new QGroupBox(QStringLiteral("信息提示"), this);
    auto* noticeLayout = new QVBoxLayout(notice);
    auto* noticeScroll = new QScrollArea(notice);
    noticeScroll->setObjectName(QStringLiteral("scrHint"));
    noticeScroll->setWidgetResizable(true);
    noticeScroll->setFrameShape(QFrame::NoFrame);
    noticeScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* hint = new QLabel(QString::fromUtf8(kUploadHint));
    hint->setObjectName(QStringLiteral("labHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noticeScroll->setWidget(hint);
    d->noticeScroll = noticeScroll;
    d->notice = hint;
    noticeLayout->addWidget(noticeScroll);
    layout->addWidget(notice);

    connect(upload, &QPushButton::clicked, this, [this] {
        if (Upload())
            RefreshReports();
    });
    connect(download, &QPushButton::clicked, this, [this] { Download(); });
    connect(withdraw, &QPushButton::clicked, this, [this] {
        if (Withdraw())
            RefreshReports();
    });
    connect(retry, &QPushButton::clicked, this, [this] {
        if (Retry())
            RefreshReports();
    });
}

frmupdate::~frmupdate() = default;

QSize frmupdate::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    const int character = fontMetrics().horizontalAdvance(QStringLiteral("字"));
    hint.setWidth(std::max(hint.width(), 56 * character));
    // the notice at that width: what its scroll area's own hint leaves out of it
    const int besideNotice = QWidget::sizeHint().width() - d->noticeScroll->sizeHint().width();
    const int needed = d->notice->heightForWidth(hint.width() - besideNotice) + 2 * d->noticeScroll->frameWidth();
    hint.rheight() += std::max(0, needed - d->noticeScroll->sizeHint().height());
    return hint;
}

void frmupdate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        RefreshReports();
    d->refreshTimer->start();
}

void frmupdate::hideEvent(QHideEvent* event)
{
    d->refreshTimer->stop();
    QWidget::hideEvent(event);
}

void frmupdate::RefreshReports()
{
    d->reports->clear();
    const auto rows = SharedHelper().ExecuteQueryWithArray(QStringLiteral("sp_fileupdate_reports"), {});
    // a user without the upload right sees none; the upload itself tells him why it is refused
    tav::Err::clear();
    const QColor behind(0xC0, 0x00, 0x00);
    for (int row = 0; rows && row < rows->count(); ++row) {
        const auto text = [&](const char* field) { return rows->value(row, QLatin1String(field)).toString().trimmed(); };
        const bool current = rows->value(row, QStringLiteral("current")).toBool();
        const bool installed = rows->value(row, QStringLiteral("installed")).toBool();
        const QString offered = text("version");
        auto* item = new QTreeWidgetItem(d->reports);
        item->setText(upload_list::Login, text("db_login"));
        item->setText(upload_list::Station, text("workstation"));
        item->setText(upload_list::Runs, text("program").isEmpty() ? QStringLiteral("不明") : text("program"));
        item->setText(upload_list::Current, current ? QStringLiteral("是")
                                : text("stored").isEmpty() ? QStringLiteral("否（服务器上没有程序文件）")
                                                           : QStringLiteral("否（服务器上是%1）").arg(text("stored")));
        item->setText(upload_list::Last, offered.isEmpty() ? QStringLiteral("无")
                                               : QStringLiteral("版本%1：%2").arg(offered, installed ? QStringLiteral("已装入")
                                                                                                    : QStringLiteral("失败")));
        // a failure the till has left behind (it runs the server's program now) is history, not a fault
        item->setText(upload_list::Reason, installed || current ? QString() : text("reason"));
        item->setToolTip(upload_list::Reason, item->text(upload_list::Reason));
        item->setText(upload_list::Time, rows->value(row, QStringLiteral("report_date")).toDateTime().toString(tav::qtDateTimePattern(tav::DateTimeKindPattern)));
        if (!current)
            item->setForeground(upload_list::Current, behind);
        if (!offered.isEmpty() && !installed && !current)
            item->setForeground(upload_list::Last, behind);
    }
    for (int column : {upload_list::Login, upload_list::Station, upload_list::Runs, upload_list::Current, upload_list::Last, upload_list::Time})
        d->reports->resizeColumnToContents(column);
    // The reason is read, not glimpsed: as wide as its longest text, between a short reason's width and
    // one of forty characters (a longer one wraps, and its tooltip holds it whole); the list scrolls
    // sideways rather than squeeze it.
    const QFontMetrics metrics(d->reports->font());
    const int character = metrics.horizontalAdvance(QStringLiteral("字"));
    d->reports->resizeColumnToContents(upload_list::Reason);
    d->reports->setColumnWidth(upload_list::Reason,
                               std::clamp(d->reports->columnWidth(upload_list::Reason), 12 * character, 40 * character));
    // the till that needs attention first (the list puts failures first) is the one shown below it
    if (d->reports->topLevelItemCount() > 0)
        d->reports->setCurrentItem(d->reports->topLevelItem(0));
    d->showReason();
    d->refreshed->setText(QStringLiteral("%1 读取").arg(QDateTime::currentDateTime().toString(tav::qtDateTimePattern(tav::DateTimeKindPattern))));
}

void frmupdate::Private::showReason()
{
    const QTreeWidgetItem* item = reports->currentItem();
    if (!item) {
        reason->clear();
        return;
    }
    const QString why = item->text(upload_list::Reason);
    reason->setPlainText(QStringLiteral("%1／%2：%3%4")
                             .arg(item->text(upload_list::Login), item->text(upload_list::Station),
                                  item->text(upload_list::Last), why.isEmpty() ? QString() : QStringLiteral("。原因：") + why));
}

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
        // the number wanted, and the one the chosen archive's main program carries when it can be read
        QString text = QStringLiteral("错误的主文件版本号，请再次输入！\n版本序号填主程序的修订号，即1到32767的整数："
                                      "主窗口状态栏所示版本的最后一段（例如1.0.2填2）。");
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const ProgramArchiveContent content = readProgramArchive(d->paths[0]->text());
        QApplication::restoreOverrideCursor();
        const QString found = content.readable && content.holdsMain ? tav::programfiles::revisionOf(content.marked) : QString();
        if (!found.isEmpty())
            text += QStringLiteral("\n所选程序文件中主程序%1的修订号是%2。").arg(tav::programfiles::mainProgram(), found);
        box(tav::MsgIcon::Critical, text);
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
    QString text = QStringLiteral("上传成功！");
    // the same archive again is no new upload: say what it does instead
    for (int row = 0; row < stored->count(); ++row) {
        if (!stored->value(row, QStringLiteral("same")).toBool())
            continue;
        const QString type = stored->value(row, QStringLiteral("type")).toString();
        text += type.trimmed().compare(u"exe", Qt::CaseInsensitive) == 0
                    ? QStringLiteral("\n程序文件与服务器上现有的相同：程序更新没有成功的工作站下次启动时会再试一次。")
                    : QStringLiteral("\n%1与服务器上现有的相同：各工作站运行更新程序时会重新装入。").arg(kindName(type));
    }
    // report templates and pictures reach a till only with its updater: said where they were uploaded
    if (!d->paths[1]->text().isEmpty() || !d->paths[2]->text().isEmpty())
        text += u'\n' + QString::fromUtf8(d->paths[0]->text().isEmpty() ? kTemplatesAlone : kTemplatesWithProgram);
    box(tav::MsgIcon::None, text);
    return true;
}

QString frmupdate::ProgramArchiveRefusal(const QString& path, const QString& version)
{
    const QString mainProgram = tav::programfiles::mainProgram();
    const ProgramArchiveContent content = readProgramArchive(path);
    if (!content.readable)
        return QStringLiteral("程序文件不能上传：") + content.why;
    if (!content.holdsMain && !content.nested.isEmpty())
        return QStringLiteral("程序文件中的主程序在“%1”，不在压缩文件的最上层，不能上传！"
                              "请在程序目录中直接选中各程序文件打包，不要套一层文件夹。")
            .arg(content.nested);
    if (!content.holdsMain)
        return QStringLiteral("程序文件中没有主程序%1，不能上传！").arg(mainProgram);
    const QString brought = tav::programfiles::revisionOf(content.marked);
    if (brought.isEmpty())
        return QStringLiteral("程序文件中的主程序%1没有版本标记，不能上传！").arg(mainProgram);
    bool ok = false;
    if (brought.toInt(&ok) != version.trimmed().toInt() || !ok)
        return QStringLiteral("程序文件中主程序%1的版本是%2，修订号是%3，与填写的版本序号%4不符，不能上传！")
            .arg(mainProgram, content.marked, brought, version.trimmed());
    return ProgramTrialRefusal(path, version);
}

QString frmupdate::ProgramTrialRefusal(const QString& path, const QString& version)
{
    using namespace tav::programfiles;
    // unpacked as a till unpacks it, into a folder of the user's own (the system's temporary folder
    // may forbid running programs), and started in its check mode as the till's updater will
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty() || !QDir().mkpath(base))
        base = QDir::tempPath();
    QTemporaryDir trial(base + QStringLiteral("/tavaro-upload-check-XXXXXX"));
    QString why;
    if (!trial.isValid())
        return QStringLiteral("程序文件不能上传：无法建立试运行主程序的临时目录。");
    if (!tav::archive::unpack(path, trial.path(), &why))
        return QStringLiteral("程序文件不能上传：") + why;
    const ProgramCheck main = checkProgram(trial.path() + u'/' + mainProgram());
    if (!main.ok)
        return QStringLiteral("程序文件中的主程序%1在本机不能运行：%2。各工作站也不能运行它，不能上传！")
            .arg(mainProgram(), main.why);
    if (!tav::updateattempt::sameVersion(revisionOf(main.version), version))
        return QStringLiteral("程序文件中的主程序%1启动后报告的版本是%2，与填写的版本序号%3不符，不能上传！")
            .arg(mainProgram(), main.version.isEmpty() ? QStringLiteral("（空）") : main.version, version.trimmed());
    if (QFileInfo::exists(trial.path() + u'/' + updater())) {
        const ProgramCheck own = checkProgram(trial.path() + u'/' + updater());
        if (!own.ok)
            return QStringLiteral("程序文件中的更新程序%1在本机不能运行：%2。不能上传！").arg(updater(), own.why);
    }
    return {};
}

bool frmupdate::Withdraw()
{
    QString question = QStringLiteral("是否撤回最近一次上传？各工作站将回到这次上传之前的文件："
                                      "已经装了这次上传的工作站，下次启动时也会装回之前的版本。");
    // A program the tills reported failing is not put back without a word: they would install it
    // again at their next start and fail the same way.
    const auto failures = SharedHelper().ExecuteQueryWithArray(QStringLiteral("sp_upfile_withdraw_failures"), {});
    tav::Err::clear(); // a refused right is said by the withdrawal itself
    const int failed = failures ? failures->count() : 0;
    if (failed > 0) {
        const auto text = [&](int row, const char* field) { return failures->value(row, QLatin1String(field)).toString().trimmed(); };
        const QString version = text(0, "version");
        const QDateTime at = failures->value(0, QStringLiteral("upload_date")).toDateTime();
        QStringList tills;
        constexpr int named = 5;
        for (int row = 0; row < failed && row < named; ++row) {
            const QString reason = text(row, "reason");
            tills << QStringLiteral("・%1／%2：%3").arg(text(row, "db_login"), text(row, "workstation"),
                                                      reason.isEmpty() ? QStringLiteral("没有说明原因") : reason);
        }
        if (failed > named)
            tills << QStringLiteral("……共%1台工作站").arg(failed);
        question = QStringLiteral("撤回最近一次上传后，服务器上的程序文件将回到版本%1（%2%3上传），"
                                  "而以下工作站报告过这个版本的程序更新失败（后来装了其他版本的也在内）：\n%4\n"
                                  "撤回后，%5下次启动时会再装一次这个版本，很可能再次失败。"
                                  "是否仍然撤回？选“否”则什么都不改变，可以先上传改好的程序文件。")
                       .arg(version, text(0, "upload_man").isEmpty() ? QString() : text(0, "upload_man") + QStringLiteral("于"),
                            at.isValid() ? at.toString(tav::qtDateTimePattern(tav::DateTimeKindPattern)) : QString(),
                            tills.join(u'\n'), failed == 1 ? QStringLiteral("该工作站") : QStringLiteral("这些工作站"));
    }
    if (tav::dialogs().message({failed > 0 ? tav::MsgIcon::Exclamation : tav::MsgIcon::Question, tav::MsgButtons::YesNo,
                                SetData::MessageTitle(), question})
        != tav::MsgReply::Yes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto withdrawn = SharedHelper().ExecuteQueryWithArray(QStringLiteral("sp_upfile_withdraw"), {});
    QApplication::restoreOverrideCursor();
    if (!withdrawn || withdrawn->count() == 0) {
        serverRefused(QStringLiteral("撤回失败！"));
        return false;
    }
    // what each kind holds now, plainly: a withdrawal may go back to an upload of the same version
    QStringList now;
    for (int row = 0; row < withdrawn->count(); ++row) {
        const QString version = withdrawn->value(row, QStringLiteral("version")).toString().trimmed();
        const QString kind = kindName(withdrawn->value(row, QStringLiteral("type")).toString());
        if (version.isEmpty()) {
            now << QStringLiteral("%1：已无").arg(kind);
            continue;
        }
        const QString man = withdrawn->value(row, QStringLiteral("upload_man")).toString().trimmed();
        const QDateTime at = withdrawn->value(row, QStringLiteral("upload_date")).toDateTime();
        QString by;
        if (at.isValid())
            by = QStringLiteral("（%1%2上传）")
                     .arg(man.isEmpty() ? QString() : man + QStringLiteral("于"),
                          at.toString(tav::qtDateTimePattern(tav::DateTimeKindPattern)));
        QString warning;
        if (failed > 0 && withdrawn->value(row, QStringLiteral("type")).toString().trimmed().compare(u"exe", Qt::CaseInsensitive) == 0)
            warning = QStringLiteral("，有%1台工作站报告过这个版本更新失败").arg(failed);
        now << QStringLiteral("%1：现为%2%3%4").arg(kind, version, by, warning);
    }
    box(tav::MsgIcon::Information, QStringLiteral("已撤回最近一次上传。\n") + now.join(u'\n')
                                       + QStringLiteral("\n每台工作站下次启动时装入服务器上现在的文件，即使比它现有的旧也装入。"));
    return true;
}

bool frmupdate::Retry()
{
    if (tav::dialogs().message({tav::MsgIcon::Question, tav::MsgButtons::YesNo, SetData::MessageTitle(),
                                QStringLiteral("是否让程序更新没有成功的工作站再试一次？\n"
                                               "请先排除更新失败的原因（例如程序目录不能写入）。")})
        != tav::MsgReply::Yes)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto retried = SharedHelper().ExecuteQueryWithArray(QStringLiteral("sp_upfile_retry"), {});
    QApplication::restoreOverrideCursor();
    if (!retried || retried->count() == 0) {
        serverRefused(QStringLiteral("操作失败！"));
        return false;
    }
    box(tav::MsgIcon::Information,
        QStringLiteral("程序更新没有成功的工作站下次启动时会再试一次更新到版本序号%1。")
            .arg(retried->value(0, QStringLiteral("version")).toString().trimmed()));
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
    const QString name = QStringLiteral("EXE.") + tav::archive::archiveSuffix(data.first(qMin<qsizetype>(data.size(), 512)));
    // the administrator is told where the archive now lies, so that he can find it
    if (Helper::WriteFile(programFolder() + u'/' + name, data))
        box(tav::MsgIcon::Information, QStringLiteral("下载成功！服务器上的程序文件已保存到程序目录“%1”中，文件名“%2”。")
                                           .arg(QDir::toNativeSeparators(programFolder()), name));
    else
        box(tav::MsgIcon::Critical, QStringLiteral("下载失败，请重试！程序目录“%1”中的文件“%2”没有写入。")
                                        .arg(QDir::toNativeSeparators(programFolder()), name));
}

#include "moc_frmupdate.cpp"
