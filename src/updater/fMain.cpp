#include "fMain.h"

#include "DbCore.h"
#include "MessageSeam.h"
#include "ProgramFiles.h"
#include "ProgramVersion.h"
#include "UpdateAttempt.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QTimer>
#include <algorithm>

static void initUpdaterResources() { Q_INIT_RESOURCE(updater); }

namespace {
namespace fmain_layout {

// The window was drawn in twips; at 96 dpi fifteen twips make a pixel.
constexpr int px(int twips) { return twips / 15; }
QRect twipRect(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }

const QColor kTeal(0x00, 0x80, 0x80); // the frames' and commands' colour
const QColor kHover(0xFF, 0x00, 0x00);

QLabel* label(QWidget* parent, const char* name, const QString& text, double points, const QRect& at)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(points);
    font.setBold(true);
    l->setFont(font);
    l->setGeometry(at);
    return l;
}

} // namespace fmain_layout
} // namespace

fMain::fMain(QString folder, QWidget* parent) : QWidget(parent), folder_(std::move(folder))
{
    using namespace fmain_layout;
    initUpdaterResources();
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("程序升级"));
    setMouseTracking(true);

    img_ = new QLabel(this);
    img_->setObjectName(QStringLiteral("Img"));
    img_->setGeometry(twipRect(180, 180, 1920, 1920));
    movie_ = new QMovie(QStringLiteral(":/updater/update.gif"), QByteArray(), this);
    img_->setMovie(movie_);
    movie_->start();

    label(this, "Label1", QStringLiteral("温馨提示："), 14.25, twipRect(2250, 405, 1635, 510));
    QLabel* info = info_ = label(this, "lab_info",
                         QStringLiteral("检测到需要更新的文件，请点击“更新程序”按钮进行升级，本步骤可能需要几分钟时间，请耐心等待"),
                         10.5, twipRect(2340, 945, 5820, 420));
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    update_ = label(this, "Labupddate", QStringLiteral("更新程序"), 12, twipRect(3735, 1710, 1050, 330));
    jump_ = label(this, "lab_jump", QStringLiteral("跳过更新"), 12, twipRect(5085, 1710, 1050, 330));
    fitNotice();
    for (QLabel* command : {update_, jump_}) {
        command->setMouseTracking(true);
        command->installEventFilter(this);
    }
    setCommandColours(kTeal, kTeal);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(300);
    connect(timer_, &QTimer::timeout, this, [this] { img_->setVisible(!img_->isVisible()); });
}

fMain::~fMain() = default;

// The notice wraps to as many lines as its font needs; the commands below it and the window move down
// by what it needs beyond its drawn height, so nothing hides behind them. A command is as wide as its
// caption needs, at least as drawn.
void fMain::fitNotice()
{
    using namespace fmain_layout;
    const QRect drawn = twipRect(2340, 945, 5820, 420);
    noticeGrowth_ = std::max(0, info_->heightForWidth(drawn.width()) - drawn.height());
    info_->setGeometry(drawn.adjusted(0, 0, 0, noticeGrowth_));
    setFixedSize(px(8700), px(2280) + noticeGrowth_);
    const std::pair<QLabel*, QRect> commands[] = {{update_, twipRect(3735, 1710, 1050, 330)},
                                                  {jump_, twipRect(5085, 1710, 1050, 330)}};
    for (const auto& [command, place] : commands) {
        QRect at = place.translated(0, noticeGrowth_);
        at.setWidth(std::max(place.width(), command->sizeHint().width()));
        command->setGeometry(at);
    }
}

namespace {
namespace fmain_layout {
// The frame drawn round a command (Shape3, Shape2): 90 twips out on its left and top, as drawn.
QRect commandFrame(const QLabel* command)
{
    const QRect g = command->geometry();
    return {g.x() - 6, g.y() - 6, g.width() + 15, g.height() + 9};
}
} // namespace fmain_layout
} // namespace

QString fMain::localRevision() const
{
    return tav::programfiles::revisionOf(
        tav::programfiles::fileVersion(folder_ + u'/' + tav::programfiles::mainProgram()));
}

// A failure of a program update is recorded, so that the main program, still behind, does not start
// the updater again; a failure with no program update asked for and none offered holds nothing back.
void fMain::recordFailure(const QString& reason, const updater::UpdateOutcome& offered)
{
    failed_ = true;
    auto attempt = tav::updateattempt::read(folder_);
    if (!attempt) {
        if (offered.programVersion.isEmpty())
            return;
        attempt = tav::updateattempt::Attempt{offered.programVersion, offered.programSha256, localRevision(), {},
                                              offered.programUpload};
    }
    attempt->reason = reason;
    attempt->installed = false;
    tav::updateattempt::write(folder_, *attempt);
}

// The update the main program asked for is installed: the record stays, marked so, and only the main
// program removes it once it finds itself no longer behind. A main program still behind after this
// (its file's marker says the stored version, the program itself is older) then knows its update
// brought nothing newer and does not start the updater again.
void fMain::settleAfterUpdate()
{
    auto attempt = tav::updateattempt::read(folder_);
    if (!attempt)
        return;
    if (tav::updateattempt::sameVersion(localRevision(), attempt->version)) {
        installed_ = true;
        attempt->installed = true;
        attempt->reason.clear();
        tav::updateattempt::write(folder_, *attempt);
    } else {
        recordFailure(QStringLiteral("更新完成后，主程序的版本仍不是服务器上的%1。").arg(attempt->version));
    }
}

bool fMain::Load()
{
    const QString icon = folder_ + QStringLiteral("/logo.ico");
    if (QFileInfo::exists(icon))
        setWindowIcon(QIcon(icon));
    start_ = updater::runStartUp(folder_);
    if (start_.showWindow)
        return true;
    // Not shown: the main program starts. When the main program asked for this update and it cannot
    // be done, the record says so, and the main program does not ask again (no loop).
    const auto attempt = tav::updateattempt::read(folder_);
    if (!start_.failure.isEmpty()) {
        if (attempt || !start_.quietFailure)
            tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, start_.title, start_.failure});
        if (attempt)
            recordFailure(start_.failure);
    } else if (start_.answered && attempt) {
        if (tav::updateattempt::sameVersion(localRevision(), attempt->version))
            settleAfterUpdate();
        else
            recordFailure(QStringLiteral("数据库服务器没有提供与本机主程序不同的版本（更新程序与主程序读到的版本不一致）。"));
    }
    updater::startMainProgram(folder_);
    return false;
}

void fMain::UpdateProgram()
{
    repaint();
    setCursor(Qt::UpArrowCursor);
    timer_->start();
    if (!start_.db) {
        // no component, no connection: the window shows only with one, so this is a failed start
        const QString why = QStringLiteral("无法连接数据库，不能更新");
        tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, start_.title, why});
        recordFailure(why);
        return;
    }
    updater::UpdateCommand command(*start_.db, folder_, start_.versions, hooks_, start_.title);
    const updater::UpdateOutcome outcome = command.run();
    repaint();
    // the administrator sees in the upload window what each till made of the program it was offered
    if (!outcome.programVersion.isEmpty())
        updater::reportProgramUpdate(*start_.db, folder_, outcome.programVersion, outcome.programInstalled,
                                     outcome.programInstalled ? QString() : outcome.failure);
    if (!outcome.done) {
        // the message is shown; the window then says what happens next and offers only what can help
        recordFailure(outcome.failure, outcome);
        showFailed(outcome.retryable);
        return;
    }
    tav::dialogs().message(
        {tav::MsgIcon::Information, tav::MsgButtons::Ok, start_.title, updater::elapsedMessage(outcome.seconds)});
    settleAfterUpdate();
    repaint();
    updater::startMainProgram(folder_);
    unsetCursor();
    close();
}

// After a failed update the window no longer asks the user to update or to wait for the update: it
// says what the till does now. The main program is started by the one command left ("启动主程序");
// "更新程序" stays only where another try can succeed (the connection was lost on the way). A program
// update that failed leaves the till to administrators until the upload is mended (UpdateAttempt.h);
// files of another kind that failed leave the program as it was, for everybody.
void fMain::showFailed(bool retryable)
{
    using namespace fmain_layout;
    const auto attempt = tav::updateattempt::read(folder_);
    const bool adminOnly = attempt && !attempt->reason.isEmpty()
                           && !tav::updateattempt::sameVersion(localRevision(), attempt->version);
    QString text = adminOnly ? QStringLiteral("程序更新没有成功，本机原来的程序已经恢复。在系统管理员排除原因之前，本机只有系统管理员可以登录。")
                             : QStringLiteral("更新没有全部完成，本机原来的文件已经恢复，可以照常使用。");
    text += retryable ? QStringLiteral("可以点击“更新程序”再试一次，或点击“启动主程序”。")
                      : QStringLiteral("请点击“启动主程序”。");
    info_->setText(text);
    update_->setVisible(retryable);
    jump_->setText(QStringLiteral("启动主程序"));
    fitNotice();
    update();
}

void fMain::SkipUpdate()
{
    // the program's one title; the question itself opens the text. After a failure there is no update
    // to wait for: the command only starts the main program
    if (!failed_) {
        const auto answer = tav::dialogs().message(
            {tav::MsgIcon::Question, tav::MsgButtons::YesNo, start_.title,
             QStringLiteral("是否强制跳过？\n建议用户等待更新完成后使用该软件，强制跳过请点击“是”！")});
        if (answer != tav::MsgReply::Yes)
            return;
    }
    // skipped before anything failed: the main program asks for the update again, as it always did;
    // after a failure the record stays and the main program lets only an administrator in
    if (!failed_ && !installed_)
        tav::updateattempt::clear(folder_);
    if (!updater::startMainProgram(folder_)) {
        tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, start_.title,
                                QStringLiteral("软件主程序") + tav::programfiles::mainProgram()
                                    + QStringLiteral("未找到！请检查安装目录或者联系管理员！") + QString(15, u' ')
                                    + QStringLiteral("软件安装目录：") + QDir::toNativeSeparators(folder_)});
    }
    close();
}

void fMain::closeEvent(QCloseEvent* event)
{
    // closed without trying: the update is asked for again; after a failure or an install the record
    // stays for the main program
    if (!failed_ && !installed_)
        tav::updateattempt::clear(folder_);
    QWidget::closeEvent(event);
}

bool fMain::eventFilter(QObject* watched, QEvent* event)
{
    using namespace fmain_layout;
    if (watched == update_ || watched == jump_) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
            if (watched == update_)
                update_->setStyleSheet(QStringLiteral("color: %1").arg(kHover.name()));
            else
                jump_->setStyleSheet(QStringLiteral("color: %1").arg(kHover.name()));
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (watched == update_)
                    UpdateProgram();
                else
                    SkipUpdate();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fMain::mouseMoveEvent(QMouseEvent* event)
{
    setCommandColours(fmain_layout::kTeal, fmain_layout::kTeal);
    QWidget::mouseMoveEvent(event);
}

void fMain::setCommandColours(const QColor& update, const QColor& skip)
{
    update_->setStyleSheet(QStringLiteral("color: %1").arg(update.name()));
    jump_->setStyleSheet(QStringLiteral("color: %1").arg(skip.name()));
}

void fMain::paintEvent(QPaintEvent* event)
{
    using namespace fmain_layout;
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(kTeal);
    p.setBrush(Qt::NoBrush);
    // Shape1 round the window, Shape3 and Shape2 round the two commands
    p.drawRect(twipRect(0, 0, 8700, 2265).adjusted(0, 0, 0, noticeGrowth_).adjusted(0, 0, -1, -1));
    for (const QLabel* command : {update_, jump_})
        if (command->isVisibleTo(this))
            p.drawRect(commandFrame(command).adjusted(0, 0, -1, -1));
}

#include "moc_fMain.cpp"
