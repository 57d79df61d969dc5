#include "frmConfig.h"

#include "ConfigFile.h"
#include "ConnectionFailure.h"
#include "MessageSeam.h"
#include "PgConnection.h"
#include "SetData.h"
#include "SetDataForms.h"
#include "modMain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace {
namespace config_editor {

constexpr long kTestPassed = 32001;
constexpr long kLoginFailed = 32002;
constexpr long kSaveQuestion = 32003;
constexpr long kNoDatabase = 32005;
constexpr long kFileNotWritten = 32006;
constexpr long kCheckLogin = 32007;
constexpr long kCheckPort = 32008;
constexpr long kNotAllowed = 32009;
constexpr long kFileUnreadable = 32011;
constexpr long kServerBusy = 32012;
constexpr long kBackupAddress = 32013;
constexpr long kBackupLogin = 32014;
constexpr long kFileNotOwn = 32015;
constexpr short kTestSeconds = 10;

// A login "without a database" names the maintenance database: PostgreSQL would take an empty name
// for a database named like the user, and report a good login as failed. A server closes that database
// to the tills' logins (README): its refusal comes after the password was accepted, so it proves the
// login as well as an open connection does.
const QString MaintenanceDatabase = QStringLiteral("postgres");

bool loginAccepted(short state, const QString& failure)
{
    return state == 1 || tav::connectionFailureOf(failure) == tav::ConnectionFailure::NoDatabaseRight;
}
// What the start-up connects to when the file names no database.
const QString DefaultDatabase = QStringLiteral("Tavaro");

struct TextField
{
    const char* name; // the key is the name less its three-letter prefix
    const char* caption;
    const char* tip;
    bool masked;
    bool enterMovesOn;
};

// Shown, in tab order. Only passwords are masked: a server's address or a login name typed wrong must
// be seen to be mended.
const TextField Shown[] = {
    {"txtServer", "服务器名", "链接数据库实例地址", false, true},
    {"txtUserID", "登录帐户", "实例登录账号", false, true},
    {"txtPsw", "登录密码", "实例登录密码", true, true},
    {"txtDBName", "数据库名", "数据库名,留空则为默认值", false, false},
    {"txtftpip", "服务器名", "链接FTP服务器地址", false, false},
    {"txtftpuser", "登录帐户", "FTP账号", false, false},
    {"txtftppsw", "登录密码", "FTP密码", true, false},
    {"txtImagePath", "图片路径", "填写本地图片绝对地址", false, true},
    {"txtLabelProgram", "标签程序", "", false, false},
};

// Carried through the dialog without being shown.
const TextField Carried[] = {
    {"txtReportPath", "报表存放路径", "", false, true},
    {"txtPrePrg", "外接程序路径", "", false, true},
    {"txtBoxNo", "", "", false, true},
    {"txtbb", "", "", false, false},
};
// The backup server, shown so that a first set-up can name one (and so that the field a failed test
// names can be mended or emptied); its login too, which the file keeps beside it.
const TextField Backup[] = {
    {"txtDServer", "内网服务器名", "备份服务器地址，端口写在逗号之后，如 192.168.1.2,5432；不用备份服务器则留空", false, true},
    {"txtDUserID", "备份登录帐户", "备份服务器的登录帐户（测试备份服务器时用上面数据库的帐户和密码）", false, true},
    {"txtDPsw", "备份登录密码", "", true, true},
};

// The connection file keeps the port in the server's address ("host,port", as the programs read it);
// the editor shows it in a field of its own.
void splitAddress(const QString& address, QString* host, QString* port)
{
    const QString a = address.trimmed();
    qsizetype sep = a.lastIndexOf(u',');
    if (sep < 0 && a.count(u':') == 1)
        sep = a.indexOf(u':');
    const QString tail = sep > 0 ? a.mid(sep + 1).trimmed() : QString();
    bool number = false;
    tail.toInt(&number);
    *host = number ? a.left(sep).trimmed() : a;
    *port = number ? tail : QString();
}

QString joinAddress(const QString& host, const QString& port)
{
    return port.trimmed().isEmpty() ? host.trimmed() : host.trimmed() + u',' + port.trimmed();
}

// The editor's boxes carry the program's title until the database names the company.
QString boxTitle()
{
    return SetData::MessageTitle().isEmpty() ? modMain::DefaultTitle() : SetData::MessageTitle();
}

// The first line of a failed test says what to check, following the reason: the login, the port,
// the address, the server's access rules; for the backup server, its own field or the main login.
long firstLineOf(tav::ConnectionFailure failure, bool backup)
{
    using F = tav::ConnectionFailure;
    const bool login = failure == F::Login || failure == F::NoPassword;
    if (backup)
        return login ? kBackupLogin : kBackupAddress;
    switch (failure) {
    case F::Login:
    case F::NoPassword:
        return kCheckLogin;
    case F::Refused:
    case F::BadPort:
        return kCheckPort;
    case F::NotAllowed:
    case F::NoDatabaseRight:
        return kNotAllowed;
    case F::Busy:
    case F::Starting:
        return kServerBusy;
    default:
        return kLoginFailed; // the address: unknown, unreachable, silent
    }
}

// That line and, on a line of its own, why the server could not be reached, in plain words.
QString failureText(const QString& message, const QString& libraryMessage)
{
    return message + u'\n' + QStringLiteral("原因：") + tav::connectionFailureText(libraryMessage) + u'。';
}
QString failureText(const QString& libraryMessage, bool backup)
{
    return failureText(SetData::GetResourceText(firstLineOf(tav::connectionFailureOf(libraryMessage), backup)),
                       libraryMessage);
}

QString keyOf(const QObject* control) { return control->objectName().mid(3); }

tav::MsgReply box(tav::MsgIcon icon, tav::MsgButtons buttons, const QString& title, const QString& text)
{
    return tav::dialogs().message({icon, buttons, title, text});
}

} // namespace config_editor
} // namespace

struct frmConfig::Private
{
    QHash<QString, QLineEdit*> texts; // by control name
    QLineEdit* text(const char* name) const { return texts.value(QString::fromLatin1(name)); }
    QLineEdit* txtPort = nullptr; // part of the key Server, not a key of its own
    QGroupBox* backup = nullptr;
    QCheckBox* ServerMode = nullptr;
    QRadioButton* oplocal = nullptr;
    QRadioButton* opserver = nullptr;
    QButtonGroup* pictures = nullptr;
    QLabel* unreadableNote = nullptr; // shown while the file cannot be read
    bool unreadable = false;          // the file exists and this user cannot read it: nothing is saved
    QString storedImgType;            // ImgType as the file holds it, kept while no option is chosen
    QPushButton* cmdtest = nullptr;
    QPushButton* cmdDtest = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    bool isLogin = false;
    bool loading = false;
};

frmConfig::frmConfig(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("系统设置"));
    BuildLayout();
}

frmConfig::~frmConfig() = default;

bool frmConfig::IsLogin() const { return d->isLogin; }
void frmConfig::SetIsLogin(bool isLogin) { d->isLogin = isLogin; }

void frmConfig::BuildLayout()
{
    using namespace config_editor;
    const auto makeText = [this](const TextField& f, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->setToolTip(QString::fromUtf8(f.tip));
        if (f.masked)
            edit->setEchoMode(QLineEdit::Password);
        if (f.enterMovesOn)
            edit->installEventFilter(this);
        d->texts.insert(edit->objectName(), edit);
        return edit;
    };
    const auto row = [&](QGridLayout* grid, const TextField& f, QWidget* parent) {
        auto* label = new QLabel(QString::fromUtf8(f.caption), parent);
        const int r = grid->rowCount();
        grid->addWidget(label, r, 0);
        grid->addWidget(makeText(f, parent), r, 1);
        return label;
    };

    auto* database = new QGroupBox(QStringLiteral("数据库"), this);
    auto* dbGrid = new QGridLayout(database);
    for (int i = 0; i < 4; ++i)
        row(dbGrid, Shown[i], database);
    // the port beside the server; the other fields span its columns
    d->txtPort = new QLineEdit(database);
    d->txtPort->setObjectName(QStringLiteral("txtPort"));
    d->txtPort->setValidator(new QIntValidator(1, 65535, d->txtPort));
    d->txtPort->setPlaceholderText(QStringLiteral("5432"));
    d->txtPort->setToolTip(QStringLiteral("数据库服务的端口，留空则为5432"));
    d->txtPort->setMaximumWidth(d->txtPort->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    d->txtPort->installEventFilter(this);
    const auto rowOf = [dbGrid](QWidget* w) {
        int r = 0, c = 0, rows = 0, columns = 0;
        dbGrid->getItemPosition(dbGrid->indexOf(w), &r, &c, &rows, &columns);
        return r;
    };
    const int serverRow = rowOf(d->text("txtServer"));
    dbGrid->addWidget(new QLabel(QStringLiteral("端口"), database), serverRow, 2);
    dbGrid->addWidget(d->txtPort, serverRow, 3);
    for (const char* name : {"txtUserID", "txtPsw", "txtDBName"}) {
        QWidget* w = d->text(name);
        const int r = rowOf(w);
        dbGrid->removeWidget(w);
        dbGrid->addWidget(w, r, 1, 1, 3);
    }
    setTabOrder(d->text("txtServer"), d->txtPort);
    setTabOrder(d->txtPort, d->text("txtUserID"));

    auto* ftp = new QGroupBox(QStringLiteral("FTP"), this);
    auto* ftpGrid = new QGridLayout(ftp);
    row(ftpGrid, Shown[4], ftp);
    row(ftpGrid, Shown[5], ftp);
    row(ftpGrid, Shown[6], ftp);

    auto* local = new QGridLayout;
    d->oplocal = new QRadioButton(QStringLiteral("本地"), this);
    d->oplocal->setObjectName(QStringLiteral("oplocal"));
    d->opserver = new QRadioButton(QStringLiteral("服务器"), this);
    d->opserver->setObjectName(QStringLiteral("opserver"));
    d->pictures = new QButtonGroup(this);
    d->pictures->addButton(d->oplocal);
    d->pictures->addButton(d->opserver);
    auto* options = new QHBoxLayout;
    options->addWidget(d->oplocal);
    options->addWidget(d->opserver);
    options->addStretch();
    local->addWidget(new QLabel(QStringLiteral("图片位置"), this), 0, 0);
    local->addLayout(options, 0, 1);
    const auto browseRow = [&](const TextField& f, auto onBrowse) {
        const int r = local->rowCount();
        local->addWidget(new QLabel(QString::fromUtf8(f.caption), this), r, 0);
        local->addWidget(makeText(f, this), r, 1);
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        browse->setAutoDefault(false);
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        connect(browse, &QPushButton::clicked, this, onBrowse);
        local->addWidget(browse, r, 2);
    };
    browseRow(Shown[7], [this] {
        QFileDialog picker(this, QStringLiteral("请选择本地图片路径"));
        picker.setFileMode(QFileDialog::Directory);
        picker.setOption(QFileDialog::ShowDirsOnly, true);
        if (tav::dialogs().exec(picker) == QDialog::Accepted && !picker.selectedFiles().isEmpty())
            d->text("txtImagePath")->setText(QDir::toNativeSeparators(picker.selectedFiles().constFirst()));
    });
    browseRow(Shown[8], [this] {
        QFileDialog picker(this);
        picker.setFileMode(QFileDialog::ExistingFile);
        // program files here carry no extension, so "all files" is the second choice that matters
        picker.setNameFilters({QStringLiteral("可执行文件(*.exe)"), QStringLiteral("所有文件(*)")});
        if (tav::dialogs().exec(picker) == QDialog::Accepted && !picker.selectedFiles().isEmpty()
            && !picker.selectedFiles().constFirst().isEmpty())
            d->text("txtLabelProgram")->setText(QDir::toNativeSeparators(picker.selectedFiles().constFirst()));
    });

    // the fields the dialog carries without showing them
    auto* carried = new QWidget(this);
    carried->setObjectName(QStringLiteral("carried"));
    auto* carriedGrid = new QGridLayout(carried);
    for (const TextField& f : Carried)
        row(carriedGrid, f, carried);
    carried->setVisible(false);
    d->backup = new QGroupBox(QStringLiteral("备份服务器"), this);
    d->backup->setObjectName(QStringLiteral("backup"));
    auto* backupGrid = new QGridLayout(d->backup);
    for (const TextField& f : Backup)
        row(backupGrid, f, d->backup);
    d->ServerMode = new QCheckBox(QStringLiteral("双服务器模式"), d->backup);
    d->ServerMode->setObjectName(QStringLiteral("ServerMode"));
    d->ServerMode->setToolTip(QStringLiteral("(主服务器与备份服务器同时连接)"));
    backupGrid->addWidget(d->ServerMode, backupGrid->rowCount(), 1);
    d->cmdDtest = new QPushButton(QStringLiteral("测试"), d->backup);
    d->cmdDtest->setObjectName(QStringLiteral("cmdDtest"));
    backupGrid->addWidget(d->cmdDtest, backupGrid->rowCount(), 1);

    d->cmdtest = new QPushButton(QStringLiteral("测试"), this);
    d->cmdtest->setObjectName(QStringLiteral("cmdtest"));
    d->cmdtest->setToolTip(QStringLiteral("测试数据是否正确"));
    d->cmdtest->installEventFilter(this);
    d->cmdOK = new QPushButton(QStringLiteral("确定"), this);
    d->cmdOK->setObjectName(QStringLiteral("cmdOK"));
    d->cmdOK->setToolTip(QStringLiteral("保存修改"));
    d->cmdCancel = new QPushButton(QStringLiteral("退出"), this);
    d->cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    d->cmdCancel->setToolTip(QStringLiteral("退出设置"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {d->cmdtest, d->cmdOK, d->cmdCancel, d->cmdDtest}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        if (b != d->cmdDtest)
            buttons->addWidget(b);
    }
    connect(d->cmdtest, &QPushButton::clicked, this, [this] { cmdtest_Click(); });
    connect(d->cmdDtest, &QPushButton::clicked, this, [this] { cmdDtest_Click(); });
    connect(d->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(d->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    d->unreadableNote = new QLabel(this);
    d->unreadableNote->setObjectName(QStringLiteral("unreadableNote"));
    d->unreadableNote->setWordWrap(true);
    d->unreadableNote->setStyleSheet(QStringLiteral("color: red"));
    d->unreadableNote->setVisible(false);

    auto* root = new QVBoxLayout(this);
    root->addWidget(d->unreadableNote);
    root->addWidget(database);
    root->addWidget(ftp);
    root->addLayout(local);
    root->addWidget(d->backup);
    root->addWidget(carried);
    root->addLayout(buttons);

    // Changing the main login asks for a new test before a save; the backup server's fields ask
    // for its own test once the main one has passed.
    for (QLineEdit* field : {d->text("txtServer"), d->txtPort, d->text("txtUserID"), d->text("txtDBName")})
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (!d->loading)
                SetButtons(1, 0, 0);
        });
    connect(d->text("txtPsw"), &QLineEdit::textChanged, this, [this] {
        if (!d->loading)
            SetButtons(1, -1, 0);
    });
    for (const char* name : {"txtDServer", "txtDPsw"})
        connect(d->text(name), &QLineEdit::textChanged, this, [this] {
            if (!d->loading && !d->cmdtest->isEnabled())
                SetButtons(-1, 1, -1);
        });
}

void frmConfig::SetButtons(int test, int backupTest, int ok)
{
    if (test >= 0)
        d->cmdtest->setEnabled(test == 1);
    if (backupTest >= 0)
        d->cmdDtest->setEnabled(backupTest == 1);
    if (ok >= 0)
        d->cmdOK->setEnabled(ok == 1 && !d->unreadable);
}

void frmConfig::LoadSettings()
{
    d->loading = true;
    const QString path = modMain::State().CfgFilePath;
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    // A file that exists but cannot be read is not an empty file: the editor says so, shows nothing
    // as if read from it, and never writes over the settings it cannot see.
    d->unreadable = exists && !modMain::ConfigFileReadable(path);
    const bool fromFile = exists && !d->unreadable;
    d->storedImgType = fromFile ? modMain::ReadConfigValue(path, QStringLiteral("ImgType")) : QString();
    for (QLineEdit* edit : std::as_const(d->texts)) {
        edit->setText(fromFile ? modMain::ReadConfigValue(path, config_editor::keyOf(edit)) : QString());
    }
    // Without a file neither picture option is chosen; with one, anything but "oplocal" means the server.
    d->pictures->setExclusive(false);
    d->oplocal->setChecked(false);
    d->opserver->setChecked(false);
    d->pictures->setExclusive(true);
    if (fromFile) {
        // a file that names no mode (the set-up line writes none) has no backup server to connect
        const QString mode = modMain::ReadConfigValue(path, QStringLiteral("ServerMode"));
        d->ServerMode->setChecked(!mode.isEmpty() && mode != u"Single");
        // a file that names no picture source shows no choice, and keeps none until one is made
        if (!d->storedImgType.isEmpty())
            (d->storedImgType == u"oplocal" ? d->oplocal : d->opserver)->setChecked(true);
    } else {
        d->ServerMode->setChecked(false);
    }
    QString host, port;
    config_editor::splitAddress(d->text("txtServer")->text(), &host, &port);
    d->text("txtServer")->setText(host);
    d->txtPort->setText(port);
    d->text("txtBoxNo")->setText(QStringLiteral("001"));
    const QString unreadableText =
        d->unreadable ? SetData::FillPlaceholders(SetData::GetResourceText(config_editor::kFileUnreadable),
                                                  {QDir::toNativeSeparators(path), modMain::CurrentUserName()})
                      : QString();
    d->unreadableNote->setText(unreadableText);
    d->unreadableNote->setVisible(d->unreadable);
    adjustSize();
    d->loading = false;
    SetButtons(1, 0, 0);
    if (d->unreadable)
        config_editor::box(tav::MsgIcon::Critical, tav::MsgButtons::Ok, modMain::DefaultTitle(), unreadableText);
}

bool frmConfig::SaveSettings(QString* refusal)
{
    QHash<QString, QString> values;
    for (QLineEdit* edit : std::as_const(d->texts))
        values.insert(config_editor::keyOf(edit), edit->text().trimmed());
    values.insert(QStringLiteral("Server"), config_editor::joinAddress(d->text("txtServer")->text(), d->txtPort->text()));
    values.insert(QStringLiteral("ServerMode"), d->ServerMode->isChecked() ? QStringLiteral("Double")
                                                                           : QStringLiteral("Single"));
    const QAbstractButton* picture = d->pictures->checkedButton();
    values.insert(QStringLiteral("ImgType"), picture ? picture->objectName() : d->storedImgType);
    return modMain::WriteConnectionFile(modMain::State().CfgFilePath, values, refusal);
}

bool frmConfig::TestMainServer()
{
    using namespace config_editor;
    modMain::RunState& s = modMain::State();
    QString database = d->text("txtDBName")->text().trimmed();
    if (database.isEmpty())
        database = s.CfgDbName.isEmpty() ? DefaultDatabase : s.CfgDbName;
    const QString server = joinAddress(d->text("txtServer")->text(), d->txtPort->text());
    const QString user = d->text("txtUserID")->text().trimmed();
    const QString password = d->text("txtPsw")->text().trimmed();
    // a failed test is an error, with the error's icon; a passed one a notice
    const auto tell = [](const QString& text, bool passed = false) {
        box(passed ? tav::MsgIcon::Information : tav::MsgIcon::Critical, tav::MsgButtons::Ok, boxTitle(), text);
    };
    // An empty field is said as that, not as a server that refused: nothing is asked of the network.
    for (const auto& [name, caption] : {std::pair{"txtServer", "服务器名"}, std::pair{"txtUserID", "登录帐户"}}) {
        QLineEdit* field = d->text(name);
        if (field->text().trimmed().isEmpty()) {
            tell(QStringLiteral("“%1”没有填写，请填写数据库的%2。")
                     .arg(QString::fromUtf8(caption),
                          field == d->text("txtServer") ? QStringLiteral("服务器地址") : QStringLiteral("登录帐户")));
            field->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    QString failure;
    short state = SetData::TestServerConnection(server, user, password, MaintenanceDatabase, kTestSeconds, &failure);
    QCoreApplication::processEvents();
    if (!config_editor::loginAccepted(state, failure)) {
        tell(failureText(failure, false));
        // the field the reason points at
        switch (tav::connectionFailureOf(failure)) {
        case tav::ConnectionFailure::Login:
        case tav::ConnectionFailure::NoPassword:
            d->text("txtPsw")->setFocus();
            break;
        case tav::ConnectionFailure::Refused:
        case tav::ConnectionFailure::BadPort:
            d->txtPort->setFocus();
            break;
        default:
            d->text("txtServer")->setFocus();
        }
        return false;
    }
    state = SetData::TestServerConnection(server, user, password, database, kTestSeconds, &failure);
    if (state != 1) {
        const QString message = SetData::FillPlaceholders(SetData::GetResourceText(kNoDatabase), {database});
        // the message names the missing database already; any other reason is added
        tell(tav::connectionFailureOf(failure) == tav::ConnectionFailure::NoDatabase ? message
                                                                                     : failureText(message, failure));
        d->text("txtDBName")->setFocus();
        return false;
    }
    s.CfgServer = server;
    tell(SetData::GetResourceText(kTestPassed), true);
    return true;
}

bool frmConfig::TestBackupServer()
{
    using namespace config_editor;
    // The backup is a standby of the main server and carries its logins, so the main login tests it.
    tav::PgSettings settings = tav::PgSettings::fromAddress(d->text("txtDServer")->text().trimmed(),
                                                            d->text("txtUserID")->text().trimmed(),
                                                            d->text("txtPsw")->text().trimmed(), MaintenanceDatabase);
    settings.connectTimeoutSeconds = kTestSeconds;
    tav::ErrorInfo error;
    const bool opened = tav::PgConnection::connect(settings, &error) != nullptr;
    if (config_editor::loginAccepted(opened ? 1 : 0, error.description)) {
        box(tav::MsgIcon::Information, tav::MsgButtons::Ok, modMain::DefaultTitle(),
            SetData::GetResourceText(kTestPassed));
        return true;
    }
    box(tav::MsgIcon::Critical, tav::MsgButtons::Ok, modMain::DefaultTitle(),
        failureText(error.description, true));
    d->text("txtDServer")->setFocus();
    return false;
}

void frmConfig::cmdtest_Click()
{
    if (!TestMainServer())
        return;
    SetButtons(0, 1, 1);
    modMain::State().CfgUserId = d->text("txtUserID")->text();
    if (!d->ServerMode->isChecked())
        d->text("txtImagePath")->setFocus();
}

void frmConfig::cmdDtest_Click()
{
    if (d->text("txtDServer")->text().trimmed().isEmpty()) {
        d->text("txtImagePath")->setFocus();
        return;
    }
    if (!TestBackupServer())
        return;
    SetButtons(-1, 0, 1);
    d->text("txtImagePath")->setFocus();
}

void frmConfig::cmdOK_Click()
{
    using namespace config_editor;
    if (!d->cmdOK->isEnabled() || d->unreadable)
        return;
    if (d->cmdDtest->isEnabled() && !d->text("txtDServer")->text().trimmed().isEmpty() && !TestBackupServer())
        return;
    if (box(tav::MsgIcon::Question, tav::MsgButtons::YesNo, modMain::DefaultTitle(),
            SetData::GetResourceText(kSaveQuestion))
        != tav::MsgReply::Yes) {
        reject();
        return;
    }
    // Settings that were not written are reported, and nothing starts over on the old file. A link or a
    // device standing where the file belongs is named as that: it is never written through.
    QString refusal;
    if (!SaveSettings(&refusal)) {
        const QString path = QDir::toNativeSeparators(modMain::State().CfgFilePath);
        box(tav::MsgIcon::Critical, tav::MsgButtons::Ok, modMain::DefaultTitle(),
            refusal.isEmpty()
                ? SetData::FillPlaceholders(SetData::GetResourceText(kFileNotWritten), {path})
                : SetData::FillPlaceholders(SetData::GetResourceText(kFileNotOwn), {path, refusal}));
        return;
    }
    if (d->isLogin)
        modMain::CurrentForm() = nullptr;
    accept();
}

void frmConfig::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    modMain::CurrentForm() = this;
    LoadSettings();
    // the keyboard starts at the first field, whatever had it when the editor was last shown
    d->text("txtServer")->setFocus(Qt::OtherFocusReason);
    d->text("txtServer")->selectAll();
}

bool frmConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && SetData::EnterToTab(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmConfig.cpp"
