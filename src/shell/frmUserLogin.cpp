#include "frmUserLogin.h"

#include "DataAccessor.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "Helper.h"
#include "IniFile.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "ProgramUpdate.h"
#include "RunState.h"
#include "ScreenPlace.h"
#include "SetData.h"
#include "ValueFormats.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSysInfo>
#include <QTimer>
#include <utility>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

constexpr long kThreeFailures = 10003;
constexpr long kNoConfigEditorLogin = 10007;
constexpr long kSkinPicture = 10009;
constexpr int kTwipsPerPixel = 15;

QLineEdit* entryBox(QWidget* parent, const char* name, QRect place, int maxLength, bool masked)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    box->setFrame(false);
    box->setMaxLength(maxLength);
    if (masked) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    return box;
}

// A transparent click area over the picture's drawn button; it darkens while held down.
QPushButton* clickArea(QWidget* parent, const char* name, QRect place)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"
                                    "QPushButton:pressed { background: rgba(0, 0, 0, 60); }"));
    return b;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

// The built-in picture of the plain look: the panel with its two boxes and three button faces.
QPixmap plainPicture()
{
    QPixmap pm(223, 352);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, 352);
    bg.setColorAt(0, QColor(0x8c, 0x1c, 0x2b));
    bg.setColorAt(0.55, QColor(0x5a, 0x0f, 0x1b));
    bg.setColorAt(1, QColor(0x2e, 0x07, 0x0e));
    p.fillRect(pm.rect(), bg);
    p.setPen(QPen(QColor(0xd4, 0xaf, 0x37), 2));
    p.drawRect(pm.rect().adjusted(1, 1, -2, -2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPoint(111, 100), 46, 46);
    p.drawEllipse(QPoint(111, 100), 36, 36);
    QFont f = p.font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xf3, 0xd9, 0x7a));
    p.drawText(QRect(0, 78, 223, 44), Qt::AlignCenter, QStringLiteral("T"));
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(QRect(0, 160, 223, 30), Qt::AlignCenter, QStringLiteral("Tavaro"));
    f.setPixelSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 192, 223, 22), Qt::AlignCenter, QStringLiteral("系统登录"));
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(QRect(24, 256, 56, 19), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("用户名"));
    p.drawText(QRect(24, 282, 56, 19), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("密  码"));
    p.setPen(QColor(0xd4, 0xaf, 0x37));
    p.setBrush(Qt::white);
    p.drawRect(QRect(83, 256, 108, 19));
    p.drawRect(QRect(83, 282, 106, 19));
    const struct
    {
        QRect r;
        const char* caption;
    } faces[] = {{{38, 306, 49, 19}, "登录"}, {{92, 308, 49, 19}, "取消"}, {{144, 308, 49, 19}, "配置"}};
    for (const auto& face : faces) {
        p.setPen(QColor(0xd4, 0xaf, 0x37));
        p.setBrush(QColor(0xa8, 0x2a, 0x3a));
        p.drawRoundedRect(face.r, 4, 4);
        p.setPen(QColor(0xf3, 0xd9, 0x7a));
        p.drawText(face.r, Qt::AlignCenter, QString::fromUtf8(face.caption));
    }
    return pm;
}

// The skin panel's own picture until a skin names another.
QPixmap skinPicture()
{
    QPixmap pm(446, 300);
    QPainter p(&pm);
    QLinearGradient bg(0, 0, 446, 300);
    bg.setColorAt(0, QColor(0xf7, 0xf1, 0xe3));
    bg.setColorAt(1, QColor(0xe0, 0xc9, 0x8f));
    p.fillRect(pm.rect(), bg);
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x6b, 0x12, 0x1f));
    p.drawText(QRect(0, 60, 446, 60), Qt::AlignCenter, QStringLiteral("Tavaro"));
    return pm;
}

// The number a skin value starts with; nothing when the key is missing or has no leading digits.
std::optional<int> leadingNumber(const tav::IniFile& ini, const QString& key)
{
    if (!ini.contains(QStringLiteral("section"), key))
        return std::nullopt;
    const QString v = ini.value(QStringLiteral("section"), key).left(254).trimmed();
    qsizetype n = 0;
    while (n < v.size() && v[n].isDigit() && v[n].unicode() < 128)
        ++n;
    if (n == 0)
        return std::nullopt;
    return v.left(n).toInt();
}

void messageBox(tav::MsgIcon icon, const QString& title, const QString& text)
{
    tav::dialogs().message({icon, tav::MsgButtons::Ok, title, text});
}

} // namespace

struct frmUserLogin::Private
{
    Result outcome = Result::None;
    bool updateFailed = false; // the forced update failed: only an administrator may log in
    QString updateFailure;     // why it failed
    QString keptUser;          // the user number typed when the update before this start was asked for
    short failedAttempts = 0;
    // the last attempt was refused by the server before any password was compared (it was busy, or
    // could not record the attempt): said in its words, and not counted as a wrong password
    bool refusedUnchecked = false;
    bool skin = false;

    QLabel* picture1 = nullptr;
    QLineEdit* txtUser_ID = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* cmdsure = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdconfig = nullptr;

    QLabel* picture2 = nullptr;
    QLineEdit* txtuser = nullptr;
    QLineEdit* txtPsw = nullptr;
    QPushButton* cmdlogin = nullptr;
    QPushButton* cmdQuit = nullptr;
    QPushButton* cmdset = nullptr;

    QLineEdit* userBox() const { return skin ? txtuser : txtUser_ID; }
    QLineEdit* passwordBox() const { return skin ? txtPsw : txtPassword; }
};

frmUserLogin::frmUserLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmUserLogin"));
    setWindowTitle(QStringLiteral("系统登录"));
    setFixedSize(224, 354);

    d->picture1 = new QLabel(this);
    d->picture1->setObjectName(QStringLiteral("Picture1"));
    d->picture1->setGeometry(0, 0, 225, 351);
    d->picture1->setPixmap(plainPicture());
    d->txtUser_ID = entryBox(d->picture1, "txtUser_ID", {86, 258, 103, 15}, 15, false);
    d->txtPassword = entryBox(d->picture1, "txtPassword", {86, 284, 101, 15}, 16, true);
    d->cmdsure = clickArea(d->picture1, "cmdsure", {38, 306, 49, 19});
    d->cmdCancel = clickArea(d->picture1, "cmdCancel", {92, 308, 51, 19});
    d->cmdconfig = clickArea(d->picture1, "cmdconfig", {142, 308, 51, 19});

    d->picture2 = new QLabel(this);
    d->picture2->setObjectName(QStringLiteral("Picture2"));
    d->picture2->setGeometry(0, 0, 446, 300);
    d->picture2->setPixmap(skinPicture());
    d->picture2->setScaledContents(true);
    d->picture2->hide();
    d->txtuser = entryBox(d->picture2, "txtuser", {184, 160, 119, 23}, 15, false);
    d->txtPsw = entryBox(d->picture2, "txtPsw", {184, 192, 119, 23}, 16, true);
    d->cmdlogin = pushButton(d->picture2, "cmdlogin", QStringLiteral("登录"), {136, 232, 49, 25});
    d->cmdQuit = pushButton(d->picture2, "cmdQuit", QStringLiteral("退出"), {192, 232, 49, 25});
    d->cmdset = pushButton(d->picture2, "cmdset", QStringLiteral("配置"), {248, 232, 49, 25});
    QFont captionFont(QStringLiteral("微软雅黑"));
    for (const auto& [text, y] : {std::pair{QStringLiteral("用户名"), 160}, std::pair{QStringLiteral("密   码"), 192}}) {
        auto* label = new QLabel(text, d->picture2);
        label->setFont(captionFont);
        label->setGeometry(128, y, 56, 23);
    }

    setTabOrder(d->txtUser_ID, d->txtPassword);
    setTabOrder(d->txtuser, d->txtPsw);
    for (QLineEdit* box : {d->txtUser_ID, d->txtPassword, d->txtuser, d->txtPsw})
        box->installEventFilter(this);

    connect(d->cmdsure, &QPushButton::clicked, this, &frmUserLogin::Login);
    connect(d->cmdlogin, &QPushButton::clicked, this, &frmUserLogin::Login);
    connect(d->cmdCancel, &QPushButton::clicked, this, &frmUserLogin::reject);
    connect(d->cmdQuit, &QPushButton::clicked, this, &frmUserLogin::reject);
    connect(d->cmdconfig, &QPushButton::clicked, this, &frmUserLogin::OpenConfig);
    connect(d->cmdset, &QPushButton::clicked, this, &frmUserLogin::OpenConfig);
}

frmUserLogin::~frmUserLogin() = default;

frmUserLogin::Result frmUserLogin::Outcome() const { return d->outcome; }
short frmUserLogin::FailedAttempts() const { return d->failedAttempts; }
bool frmUserLogin::SkinApplied() const { return d->skin; }

bool frmUserLogin::FileCheck(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

bool frmUserLogin::Load()
{
    modMain::CurrentForm() = this;
    // placed before anything is started over it (the updater opens centred on this window)
    tav::placeOnScreen(this);
    if (!CheckProgramVersion(false))
        return false;
    d->txtUser_ID->clear();
    d->txtPassword->clear();
    d->failedAttempts = 0;
    d->outcome = Result::None;
    // after an update the program starts again: the user who was logging in finds his number kept
    d->txtUser_ID->setText(d->keptUser);
    d->txtuser->setText(d->keptUser);
    if (QFileInfo::exists(modMain::State().ProgramFolder + QStringLiteral("/skin/set.ini"))) {
        d->picture1->hide();
        d->picture2->show();
        d->skin = true;
        ApplySkinLayout();
        tav::placeOnScreen(this);
    }
    return true;
}

bool frmUserLogin::CheckProgramVersion(bool pressed)
{
    std::optional<modMain::StoredProgram> stored;
    try {
        stored = modMain::StoredProgramFrom(SharedDataAccessor()->Execute(modMain::StoredProgramQuery(), false));
    } catch (const std::exception&) {
        // an unreadable version lets the login go on
    }
    tav::Err::clear();
    // once a start: what this till runs, for the administrator's list of tills
    if (!pressed && stored)
        modMain::ReportRunningProgram();
    const bool saidFailed = d->updateFailed;
    d->updateFailed = false;
    const modMain::UpdateState state = modMain::ProgramUpdateState(stored);
    if (!state.outdated) {
        if (!pressed)
            d->keptUser = state.user;
        return true;
    }
    QString reason = state.reason;
    if (!pressed)
        d->keptUser = state.user;
    if (!state.failed) {
        SetData::ShowInfo(modMain::UpdateNeededNotice(state, *stored));
        // The user number typed comes back in the login after the update. A login opened by 重新登录
        // has nothing typed yet: the number is that of the user who was working in the main window,
        // still this program's operator; at a start, the one kept from the update before.
        QString user = pressed ? d->userBox()->text().trimmed() : OperatorNo();
        if (user.isEmpty())
            user = pressed ? OperatorNo() : d->keptUser;
        if (modMain::StartProgramUpdate(*stored, &reason, frameGeometry(), user)) {
            d->outcome = Result::UpdateForced;
            return false;
        }
    }
    // The update this program asked for failed: asking again would only start the same failure
    // over. An administrator logs in to withdraw or replace the upload. Said once per window.
    d->updateFailed = true;
    d->updateFailure = reason;
    if (!(pressed && saidFailed && state.failed))
        messageBox(tav::MsgIcon::Critical, SetData::MessageTitle(), modMain::UpdateFailedNotice(reason));
    return true;
}

bool frmUserLogin::UpdateFailed() const { return d->updateFailed; }

void frmUserLogin::ApplySkinLayout()
{
    const QString folder = modMain::State().ProgramFolder + QStringLiteral("/skin/");
    tav::IniFile ini;
    ini.load(folder + QStringLiteral("set.ini"));
    const QString pictureName = ini.value(QStringLiteral("section"), QStringLiteral("loginpicture_name")).left(254).trimmed();
    QPixmap picture;
    if (!pictureName.isEmpty())
        picture.load(folder + pictureName);
    if (picture.isNull())
        throw std::runtime_error(SetData::FillPlaceholders(SetData::GetResourceText(kSkinPicture),
                                                           {folder + pictureName}).toStdString());
    d->picture2->setPixmap(picture);
    // Sizes are pixels (the skin gives them in units of 15 twips); a missing or zero size takes the
    // picture's own, so a skin without a size still gives a usable window.
    const auto size = [&](const char* key, int own) {
        const auto v = leadingNumber(ini, QLatin1String(key));
        return v && *v > 0 ? *v : own;
    };
    const int w = size("loginpicture_width", picture.width());
    const int h = size("loginpicture_height", picture.height());
    setFixedSize(w, h);
    d->picture2->setGeometry(0, 0, w, h);
    // Places are twips inside the panel; a control whose place the skin does not give stays put.
    const auto place = [&](QWidget* control, const char* left, const char* top) {
        const auto x = leadingNumber(ini, QLatin1String(left));
        const auto y = leadingNumber(ini, QLatin1String(top));
        control->move(x ? *x / kTwipsPerPixel : control->x(), y ? *y / kTwipsPerPixel : control->y());
    };
    place(d->txtuser, "loginuser_left", "loginuser_top");
    place(d->txtPsw, "loginpsw_left", "loginpsw_top");
    place(d->cmdlogin, "loginsure_left", "loginsure_top");
    place(d->cmdQuit, "logincancel_left", "logincancel_top");
    place(d->cmdset, "loginconfig_left", "loginconfig_top");
}

void frmUserLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    modMain::CurrentForm() = this;
    // a kept user number leaves only the password to type
    QTimer::singleShot(0, this, [this] {
        (d->userBox()->text().isEmpty() ? d->userBox() : d->passwordBox())->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void frmUserLogin::Login()
{
    if (d->outcome != Result::None)
        return;
    // The database may hold another program since the window opened (an upload, a withdrawal): a
    // login on the outdated program takes the update's path as the opening of the window does.
    if (!CheckProgramVersion(true)) {
        done(QDialog::Rejected);
        return;
    }
    QLineEdit* userBox = d->userBox();
    QLineEdit* passwordBox = d->passwordBox();
    repaint();
    tav::WaitCursor wait; // back to normal on every way out
    try {
        const QString user = userBox->text();
        d->refusedUnchecked = false;
        if (!CheckLogin(user, passwordBox->text())) {
            if (!std::exchange(d->refusedUnchecked, false))
                ++d->failedAttempts;
            wait.restore();
            if (d->failedAttempts >= 3) {
                messageBox(tav::MsgIcon::Critical, modMain::DefaultTitle(),
                           SetData::GetResourceText(kThreeFailures));
                d->outcome = Result::Failed;
                done(QDialog::Rejected);
                return;
            }
            passwordBox->clear();
            passwordBox->setFocus();
            return;
        }
        // the server compares user numbers without case and ignores surrounding blanks
        SetOperatorNo(user.trimmed().toUpper());
        if (d->updateFailed && !modMain::MayReplaceUpload()) {
            EndRefusedSession();
            wait.restore();
            messageBox(tav::MsgIcon::Critical, SetData::MessageTitle(), modMain::UpdateFailedAdminOnly());
            passwordBox->clear();
            userBox->setFocus();
            return;
        }
        if (SetData::MessageTitle().isEmpty())
            SetData::SetMessageTitle(modMain::DefaultTitle());
        d->outcome = Result::LoggedIn;
        accept();
        // the administrator let in while the update is broken is told what mends it
        if (d->updateFailed)
            messageBox(tav::MsgIcon::Information, SetData::MessageTitle(), modMain::UpdateFailedAdminTodo(d->updateFailure));
    } catch (const tav::DbError& e) {
        wait.restore();
        messageBox(tav::MsgIcon::Critical, SetData::MessageTitle(), e.info().description);
    } catch (const std::exception& e) {
        wait.restore();
        messageBox(tav::MsgIcon::Critical, SetData::MessageTitle(), QString::fromUtf8(e.what()));
    }
}

bool frmUserLogin::CheckLogin(const QString& userId, const QString& password)
{
    const auto rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_user_login"), {QStringLiteral("user_id"), userId, QStringLiteral("password"), password,
                                          QStringLiteral("workstation"), QSysInfo::machineHostName()});
    if (!rs) {
        if (tav::Err::pending()) {
            d->refusedUnchecked = true;
            SetData::ShowErrorDescription();
            tav::Err::clear();
        }
        return false;
    }
    // An unknown user and a wrong password get one answer, so the window cannot tell them apart
    // either; a user held back after too many failures is told for how long.
    const int heldMinutes = rs->count() ? rs->value(0, QStringLiteral("held_minutes")).toInt() : 0;
    if (heldMinutes > 0) {
        SharedHelper().ShowErrorMessage(QStringLiteral("login.held"), {userId, QString::number(heldMinutes)});
        return false;
    }
    const QString token = rs->count() ? rs->value(0, QStringLiteral("session_token")).toString().trimmed() : QString();
    if (rs->count() == 0 || rs->value(0, QStringLiteral("password_ok")).toInt() != -1 || token.isEmpty()) {
        SharedHelper().ShowErrorMessage(QStringLiteral("login.failed"), {userId});
        return false;
    }
    modMain::RunState& s = modMain::State();
    s.OperatorName = rs->value(0, QStringLiteral("empl_name")).toString().trimmed();
    SetOperatorName(s.OperatorName);
    s.OperatorRoleName = rs->value(0, QStringLiteral("role_name")).toString().trimmed();
    s.OperatorDeptName = rs->value(0, QStringLiteral("dept_name")).toString().trimmed();
    s.LoginTime = QDateTime::currentDateTime().toString(tav::qtDateTimePattern(tav::DateTimeKindPattern));
    // every later connection carries the session; the login call was the last one without it
    ServerDataConnection::SetSessionToken(token);
    return true;
}

void frmUserLogin::EndRefusedSession()
{
    try {
        SharedDataAccessor()->ExecuteProcedureNoResult(QStringLiteral("sp_user_logout"), {});
    } catch (const std::exception&) {
        // the session expires on the server by itself
    }
    tav::Err::clear();
    ServerDataConnection::SetSessionToken(QString());
    SetOperatorNo(QString());
}

void frmUserLogin::OpenConfig()
{
    try {
        bool available = false;
        const bool saved = modMain::ShowConfigEditor(false, &available);
        if (!available)
            SetData::ShowInfo(SetData::GetResourceText(kNoConfigEditorLogin));
        else if (saved)
            modMain::ReloadConfiguration();
    } catch (const std::exception& e) {
        messageBox(tav::MsgIcon::Critical, SetData::MessageTitle(), QString::fromUtf8(e.what()));
    }
}

void frmUserLogin::reject()
{
    if (d->outcome == Result::None) {
        d->outcome = Result::Cancelled;
        modMain::State().LoginCancelled = true;
    }
    QDialog::reject();
}

void frmUserLogin::keyPressEvent(QKeyEvent* event)
{
    // Escape cancels when it is released; Enter belongs to the boxes, not to a default button
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmUserLogin::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        reject();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

bool frmUserLogin::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    const bool plainLook = box == d->txtUser_ID || box == d->txtPassword;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            break;
        if (box == d->txtUser_ID)
            tav::moveFocusOn(box);
        else if (box == d->txtuser)
            d->txtPsw->setFocus(Qt::TabFocusReason);
        else
            Login();
        return true;
    }
    case QEvent::KeyRelease: {
        // the window sees Escape before its boxes do
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape && !k->isAutoRepeat()) {
            reject();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (plainLook)
            tav::highlightOnFocus(box);
        break;
    case QEvent::FocusOut:
        if (plainLook)
            tav::restoreOnLostFocus(box);
        break;
    case QEvent::MouseButtonDblClick:
        if (box == d->txtPassword || box == d->txtPsw) {
            box->setEchoMode(box->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmUserLogin.cpp"
