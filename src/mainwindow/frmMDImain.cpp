/*
 * Builds the main window, fills it once the user is logged in, and opens modules and reports from
 * the tree into the work area. The constructor makes the widgets and their wiring; ShowMain runs
 * Load once, which hooks the window into the shared form services, reads title, tree and server
 * date, and starts the timer. From then on a tree item goes through OpenTreeItem to ShowModels or
 * ShowReport and on to WorkAreaTabs, which keeps tab, title and tree together. The timer works
 * over a connection of its own. Closing goes through closeEvent, which asks the open windows first
 * and then undoes what Load set up.
 */
#include "frmMDImain.h"

#include "AppHelp.h"
#include "CommandKeys.h"
#include "ConfigFile.h"
#include "ConnectionFailure.h"
#include "DataAccessor.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "ScaleInput.h"
#include "ServerDataConnection.h"
#include "SetData.h"
#include "frmMenu.h"
#include "ProgramIcon.h"
#include "frmImage.h"
#include "frmPassword.h"
#include "frmupdate.h"
#include "HelperWindow.h"
#include "WorkAreaTabs.h"
#include "ProgramUpdate.h"
#include "modMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSerialPort>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

namespace {

// Ticks between two rounds of version check and gold price: 1800 ticks of 1000 ms are 30 minutes,
// the half hour that the update question promises. A change here needs the same change in that
// text.
constexpr int kTickPeriod = 1800;
constexpr long kReconnectFailed = 10012;
constexpr long kNoConfigEditor = 10007;
const char* const kBuiltInTitle = "Tavaro 珠宝连锁管理系统";
const char* const kServiceText = "服务热线：400-800-8888";
// The maker's web page, opened by the web label and the label of the search box.
const char* const kMakerWebAddress = "https://www.tavaro.cn";
// Item data role for a row's report_name. It must differ from HelperRegistry::TreeKeyRole, which
// holds the module number on the same item.
constexpr int kTagRole = Qt::UserRole + 1;

void critical(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

// Turns twips into pixels at 96 dpi, where 1440 / 96 = 15 twips make one pixel. The side panel's
// 4860 becomes 324, its folded 225 becomes 15, and the start size 12120 x 8700 becomes 808 x 580.
// The division drops a remainder.
int twips(int t)
{
    return t / 15;
}

} // namespace

// The window's widgets and run state. The raw widget pointers belong to Qt's parent tree and are
// not deleted here; QPointer is used for windows that can be deleted while the main window lives
// on.
struct frmMDImain::Private
{
    QMdiArea* mdi = nullptr;
    QTabBar* tabs = nullptr;
    QTreeWidget* tree = nullptr;
    QWidget* sidePanel = nullptr;
    QPushButton* pushButton1 = nullptr;
    QLineEdit* serNo = nullptr;
    QWidget* banner = nullptr;
    QLabel* bannerPicture = nullptr;
    QLabel* skinPicture = nullptr;
    QLabel* productName = nullptr;
    QLabel* metalPrice = nullptr;
    QLabel* statusMetalPrice = nullptr;
    // Zero-based, while StatusPanel counts from 1. Indexes 1, 3, 5 and 8 start empty and get their
    // values in Load.
    QLabel* panels[9] = {};
    // Menu actions by object name, filled as the menus are built. Handlers look their action up
    // here, so a renamed action must be renamed in those lookups too.
    QHash<QString, QAction*> actions;
    QTimer* timer = nullptr;
    // Ticks since the last round; TimerTick sets it back before it passes 1800, so a short is wide
    // enough.
    short tickCount = 0;
    bool updatePostponed = false; // the update question was answered No once
    // Connection of the timer's two queries, separate from the shared accessor. Load creates it,
    // RefreshConnect replaces it and closeEvent drops it; both queries return at once when it is
    // null.
    std::unique_ptr<ServerDataConnection> own;
    QSerialPort* port = nullptr;
    // Devices tried as ports 1 to 3, in this order; SetScalePortNames replaces the list.
    QStringList portNames = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS2")};
    ScaleAssembler* scale = nullptr;
    // The last chunk read from the port, not a whole reading; the pieces are put together in
    // scale.
    QString scaleInput;
    // Null until Load has made the home page, and null again once that page is deleted, so users
    // of it check first.
    QPointer<frmMenu> home;
    WorkAreaTabs* windows = nullptr;
    // Windows opened outside the work area, which have no tab. CloseOtherWindows needs this list
    // because the work area's own list does not contain them.
    QList<QPointer<QWidget>> freeWindows;
    // Makes ShowMain run Load a single time, however often the window is brought up.
    bool loaded = false;
    // Set once closeEvent has finished its clean-up; a further close is then accepted without
    // asking the windows again, and TimerTick skips the gold price.
    bool closed = false;
    // Handlers of the windows inside check this: those windows are deleted after Private has gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

// Makes widgets, menus and connections without touching the database; whatever depends on the
// login or the server waits for Load. Object names are set throughout because eventFilter, the
// action table and openReportWindow find things by name.
frmMDImain::frmMDImain(QWidget* parent) : QMainWindow(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmMDImain"));

    // banner across the top
    d->banner = new QWidget(this);
    d->banner->setObjectName(QStringLiteral("Picture4"));
    auto* bannerLayout = new QHBoxLayout(d->banner);
    d->bannerPicture = new QLabel(d->banner);
    d->bannerPicture->setObjectName(QStringLiteral("Picture3"));
    d->skinPicture = new QLabel(d->banner);
    d->skinPicture->setObjectName(QStringLiteral("Picture5"));
    // Stays hidden unless Load finds a skin picture.
    d->skinPicture->hide();
    d->productName = new QLabel(d->banner);
    d->productName->setObjectName(QStringLiteral("lblProductName"));
    QFont titleFont = d->productName->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    d->productName->setFont(titleFont);
    d->metalPrice = new QLabel(d->banner);
    d->metalPrice->setObjectName(QStringLiteral("lblMetalPrice"));
    auto* web = new QLabel(QString::fromUtf8(kMakerWebAddress), d->banner);
    web->setObjectName(QStringLiteral("Label3"));
    web->setCursor(Qt::PointingHandCursor);
    web->setTextInteractionFlags(Qt::NoTextInteraction);
    // A QLabel has no clicked signal, so eventFilter takes the mouse release and recognises the
    // label by its object name.
    web->installEventFilter(this);
    bannerLayout->addWidget(d->bannerPicture);
    bannerLayout->addWidget(d->skinPicture);
    bannerLayout->addWidget(d->productName);
    bannerLayout->addStretch();
    bannerLayout->addWidget(d->metalPrice);
    bannerLayout->addWidget(web);

    // side panel: tree and serial-number search
    d->sidePanel = new QWidget(this);
    d->sidePanel->setObjectName(QStringLiteral("Picture2"));
    auto* side = new QVBoxLayout(d->sidePanel);
    side->setContentsMargins(2, 2, 2, 2);
    d->tree = new QTreeWidget(d->sidePanel);
    d->tree->setObjectName(QStringLiteral("tvModels"));
    d->tree->setHeaderHidden(true);
    auto* searchRow = new QHBoxLayout;
    auto* serLabel = new QLabel(QStringLiteral("条码号："), d->sidePanel);
    serLabel->setObjectName(QStringLiteral("lblSerNo"));
    serLabel->setCursor(Qt::PointingHandCursor);
    serLabel->installEventFilter(this);
    d->serNo = new QLineEdit(d->sidePanel);
    d->serNo->setObjectName(QStringLiteral("txt_ser_no"));
    auto* search = new QPushButton(QStringLiteral("查询"), d->sidePanel);
    search->setObjectName(QStringLiteral("cmdsearch"));
    searchRow->addWidget(serLabel);
    searchRow->addWidget(d->serNo, 1);
    searchRow->addWidget(search);
    side->addWidget(d->tree, 1);
    side->addLayout(searchRow);
    // The fixed width doubles as the open or folded state: the small button beside the panel
    // compares it with this same value.
    d->sidePanel->setFixedWidth(twips(4860));
    d->pushButton1 = new QPushButton(QStringLiteral("-"), this);
    d->pushButton1->setObjectName(QStringLiteral("PushButton1"));
    d->pushButton1->setFixedWidth(twips(225));
    d->pushButton1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // tabs over the work area
    auto* workArea = new QWidget(this);
    auto* work = new QVBoxLayout(workArea);
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    d->tabs = new QTabBar(workArea);
    d->tabs->setObjectName(QStringLiteral("C1Tab1"));
    d->tabs->setExpanding(false);
    // The home page's tab. It has to be in the bar before WorkAreaTabs is constructed, which
    // expects index 0 to exist; SetHome later ties it to its window.
    d->tabs->addTab(QStringLiteral("菜单"));
    d->mdi = new QMdiArea(workArea);
    d->mdi->setObjectName(QStringLiteral("MDIClient"));
    work->addWidget(d->tabs);
    work->addWidget(d->mdi, 1);
    // Parented to this window, yet the destructor deletes it by hand, because its callbacks must
    // stop before the work area is taken down.
    d->windows = new WorkAreaTabs(d->mdi, d->tabs, d->tree, this, this);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(d->banner);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(d->sidePanel);
    body->addWidget(d->pushButton1);
    body->addWidget(workArea, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    // status bar: nine panels
    const QString fixed[9] = {QStringLiteral("登录用户名："), QString(), QStringLiteral("用户信息："), QString(),
                              QStringLiteral("登录时间："), QString(), QStringLiteral("澄岚珠宝管理软件"),
                              QString::fromUtf8(kServiceText), QString()};
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("SBar"));
    // Captions and empty value panels alternate at first: index 0 is the user caption and index 1
    // receives the name. The object names run from SBarPanel1 to SBarPanel9.
    for (int i = 0; i < 9; ++i) {
        d->panels[i] = new QLabel(fixed[i], bar);
        d->panels[i]->setObjectName(QStringLiteral("SBarPanel%1").arg(i + 1));
        bar->addWidget(d->panels[i]);
    }
    d->statusMetalPrice = new QLabel(bar);
    d->statusMetalPrice->setObjectName(QStringLiteral("SBarMetalPrice"));
    // A permanent widget sits at the right end and is not covered by temporary status messages,
    // unlike the panels added with addWidget.
    bar->addPermanentWidget(d->statusMetalPrice);
    setStatusBar(bar);

    // menus
    auto add = [this](QMenu* menu, const char* name, const QString& caption, auto slot, bool checkable = false) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        // For a checkable action Qt has already flipped the check mark when triggered arrives.
        // Handlers whose work can fail or depend on other state therefore set the mark themselves
        // afterwards.
        connect(a, &QAction::triggered, this, slot);
        d->actions.insert(a->objectName(), a);
        return a;
    };
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统"));
    system->setObjectName(QStringLiteral("System"));
    add(system, "menuRefreshConnect", QStringLiteral("刷新连接"), [this] { RefreshConnect(); });
    add(system, "menuReLogin", QStringLiteral("重新登录"), [this] { ReLogin(); });
    add(system, "menuExitSystem", QStringLiteral("退出系统"), [this] { close(); });
    system->addSeparator();
    // The empty handler is enough: the check mark itself is the setting, and GetShowImage reads
    // it.
    add(system, "menuShowImage", QStringLiteral("显示图片"), [] {}, true);
    add(system, "menuOpenBalance", QStringLiteral("打开电子称"), [this] { ToggleScalePort(); }, true);
    system->addSeparator();
    add(system, "menuConfig", QStringLiteral("系统设置"), [this] {
        bool available = false;
        // Two results come back: available says whether there was an editor to show, and the
        // return value whether settings were saved. A cancelled editor gives available without
        // saved, and nothing further happens.
        const bool saved = modMain::ShowConfigEditor(true, &available);
        if (!available)
            SetData::ShowInfo(SetData::GetResourceText(kNoConfigEditor));
        else if (saved)
            ReLogin(); // the new settings take effect through the start-up
    });
    // the system parameters (the SMS gateway among them) are the administrators': the system
    // maintenance module's run right
    add(system, "menuParameter", QStringLiteral("参数设置"), [this] {
        if (!SharedHelper().IsHasRightRun(QStringLiteral("sysAdmin")))
            return;
        if (auto* dialog = qobject_cast<QDialog*>(FormRegistry::instance().Create(QStringLiteral("frmParameter")))) {
            // The dialog's own flags are passed on because setParent without them would clear the
            // window flag and embed the dialog in the main window.
            dialog->setParent(this, dialog->windowFlags());
            tav::dialogs().exec(*dialog);
        }
    });
    add(system, "menuModifyPassword", QStringLiteral("修改密码"), [this] {
        frmPassword dialog(this);
        tav::dialogs().exec(dialog);
    });
    add(system, "updateVersion", QStringLiteral("上传更新"), [this] {
        auto* w = new frmupdate(this);
        // The window deletes itself when closed; its entry in freeWindows is a QPointer, so it
        // turns null instead of dangling.
        w->setAttribute(Qt::WA_DeleteOnClose);
        d->freeWindows.append(w);
        // over the main window, centred on it
        tav::showHelperWindow(w, this);
        w->raise();
    });
    QMenu* view = menuBar()->addMenu(QStringLiteral("视图"));
    view->setObjectName(QStringLiteral("MainView"));
    add(view, "hideTop", QStringLiteral("隐藏主题"), [this] {
        // The check mark is derived from the banner's real state, not from the click: a visible
        // banner gets hidden and the item checked, a hidden one gets shown and the item unchecked.
        const bool wasVisible = d->banner->isVisible();
        d->banner->setVisible(!wasVisible);
        d->actions.value(QStringLiteral("hideTop"))->setChecked(wasVisible);
    }, true);
    auto topLevel = [this](const char* name, const QString& caption, auto slot) {
        QAction* a = menuBar()->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        d->actions.insert(a->objectName(), a);
    };
    topLevel("MenuMain", QStringLiteral("主界面"), [this] {
        // Going to the main page also brings a hidden banner back, so the hideTop mark has to be
        // cleared with it.
        d->banner->setVisible(true);
        d->actions.value(QStringLiteral("hideTop"))->setChecked(false);
        ShowHomePage();
    });
    topLevel("MenuHelp", QStringLiteral("帮助"), [] {
        const QString file = AppHelp::DefaultHelpFile();
        // no help file is shipped (README): the message says so, rather than blame the installation
        if (!QFileInfo::exists(file)) {
            SetData::ShowInfo(QStringLiteral("本软件没有附带帮助文件。需要帮助时，请联系系统管理员；如有自己的帮助文件，"
                                             "可命名为“%1”放在程序目录中，“帮助”即打开它。")
                                  .arg(QFileInfo(file).fileName()));
            return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    });

    // behaviour
    connect(d->pushButton1, &QPushButton::clicked, this, [this] {
        // Toggles between 324 and 15 pixels. The button shows \"-\" while the panel is open and
        // \"+\" while it is folded.
        if (d->sidePanel->width() != twips(4860)) {
            d->sidePanel->setFixedWidth(twips(4860));
            d->pushButton1->setText(QStringLiteral("-"));
        } else {
            d->sidePanel->setFixedWidth(twips(225));
            d->pushButton1->setText(QStringLiteral("+"));
        }
    });
    connect(d->tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        // one open branch per level, but for the branch of the window shown: its node stays in sight
        QSet<QTreeWidgetItem*> shownBranch;
        // Walks from the shown window's node up to its top-level group, so that no ancestor of it
        // gets folded. With no such node the set stays empty.
        for (QTreeWidgetItem* n = d->windows->ShownNode(); n; n = n->parent())
            shownBranch.insert(n);
        QTreeWidgetItem* parent = item->parent();
        const int n = parent ? parent->childCount() : d->tree->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* sibling = parent ? parent->child(i) : d->tree->topLevelItem(i);
            // Siblings that carry the same caption as the expanded item are left as they are too.
            // setExpanded(false) emits no itemExpanded, so this handler does not call itself.
            if (sibling != item && sibling->text(0) != item->text(0) && !shownBranch.contains(sibling))
                sibling->setExpanded(false);
        }
    });
    connect(d->tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { OpenTreeItem(item); });
    // Enter on a module opens it as a double-click does, so the tree works from the keyboard alone
    d->tree->installEventFilter(this);
    auto searchSerNo = [this] {
        // Runs from the button and from Enter in the field. Blank input, spaces included, is
        // ignored without a message.
        const QString text = d->serNo->text();
        if (text.trimmed().isEmpty())
            return;
        // a serial that never moved names no piece: say so, and open nothing
        const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_serNo_flow"), {QStringLiteral("ser_no"), text.trimmed()});
        // Checked before the row count: a failed query also yields no rows and would otherwise be
        // reported as an unknown serial number.
        if (tav::Err::pending()) {
            SetData::ShowErrorDescription();
            return;
        }
        if (!rows || rows->count() == 0) {
            SharedHelper().ShowMessage(QStringLiteral("main.serNo.notExists"), {text.trimmed()});
            // Focus and selection go back to the field so that the next scan or typing replaces
            // the number that was not found.
            d->serNo->setFocus();
            d->serNo->selectAll();
            return;
        }
        QWidget* flow = SharedHelper().GetFormByName(QStringLiteral("frmSerNoFlow"));
        // The form is reached by method name, so the signature must match this text exactly after
        // Qt's normalisation. A form without such an invokable method counts as not available, the
        // same as a missing form.
        if (!flow || flow->metaObject()->indexOfMethod("ShowForm(QString)") < 0) {
            SharedHelper().ShowMessage(QStringLiteral("main.function.notAvailable"),
                                       {SharedHelper().GetFormCaption(QStringLiteral("frmSerNoFlow"))});
            return;
        }
        // A direct call: ShowForm has returned before text goes out of scope.
        QMetaObject::invokeMethod(flow, "ShowForm", Qt::DirectConnection, Q_ARG(QString, text));
    };
    connect(search, &QPushButton::clicked, this, searchSerNo);
    connect(d->serNo, &QLineEdit::returnPressed, this, searchSerNo);

    d->timer = new QTimer(this);
    d->timer->setObjectName(QStringLiteral("Timer"));
    // One tick a second. The timer is not started here but at the end of Load, when the connection
    // and labels are ready.
    d->timer->setInterval(1000);
    connect(d->timer, &QTimer::timeout, this, &frmMDImain::TimerTick);

    d->port = new QSerialPort(this);
    d->port->setObjectName(QStringLiteral("MSComm"));
    d->port->setReadBufferSize(1024);
    d->scale = new ScaleAssembler(this);
    connect(d->port, &QSerialPort::readyRead, this, &frmMDImain::OnScaleReadyRead);
    // A finished reading is typed into whatever has the focus, so the scale can serve any input
    // field without the form knowing of it.
    connect(d->scale, &ScaleAssembler::readingComplete, this, [](const QString& number) {
        ScaleAssembler::TypeIntoFocus(number);
    });

    // The goods-picture window asks this window whether pictures are switched on.
    frmImage::SetShowImageQuery([self = QPointer<frmMDImain>(this)] { return self && self->GetShowImage(); });
}

namespace {
// The main window whose tab strip and presenter the form services use now.
QPointer<frmMDImain>& presentingWindow()
{
    // Kept in a QPointer, so a main window that has been deleted reads as null. After a new login
    // another main window may already have put itself here.
    static QPointer<frmMDImain> w;
    return w;
}
} // namespace

// Stops the work area's callbacks first, then takes this window's hooks out of the shared
// services. Deleting the tab keeper while d still exists matters, since as a plain child it would
// outlive Private.
frmMDImain::~frmMDImain()
{
    // the windows inside go with the work area after d has gone: their tab handling must not run
    for (QMdiSubWindow* sub : d->mdi->subWindowList())
        disconnect(sub, nullptr, this, nullptr);
    delete d->windows;
    d->windows = nullptr;
    // The services are left alone when another main window has registered itself since; its
    // presenter must survive the end of this one. The tab strip is compared separately for the
    // same reason.
    if (presentingWindow() == this || presentingWindow().isNull()) {
        FormRegistry::instance().SetPresenter(nullptr);
        if (SharedFormHelper().TabStrip() == d->tabs) {
            SharedFormHelper().SetTabStrip(nullptr);
            SharedFormHelper().SetTabSteps({}, {});
        }
    }
}

QTabBar* frmMDImain::C1Tab1() const { return d->tabs; }
QMdiArea* frmMDImain::MdiArea() const { return d->mdi; }
QTreeWidget* frmMDImain::tvModels() const { return d->tree; }
QLabel* frmMDImain::lblMetalPrice() const { return d->metalPrice; }
// Index 1 to 9 gives the panel at index - 1, so 9 is the version panel at panels[8]; 10 is the
// gold price label at the right end. Other numbers give null.
QLabel* frmMDImain::StatusPanel(int index) const
{
    if (index == 10)
        return d->statusMetalPrice;
    return index >= 1 && index <= 9 ? d->panels[index - 1] : nullptr;
}
QWidget* frmMDImain::HomePage() const { return d->home; }
// An unknown name gives null.
QAction* frmMDImain::Action(const QString& name) const { return d->actions.value(name); }
short frmMDImain::TickCount() const { return d->tickCount; }
void frmMDImain::SetScalePortNames(const QStringList& devices) { d->portNames = devices; }
bool frmMDImain::ScalePortOpen() const { return d->port->isOpen(); }
const QString& frmMDImain::ScaleInput() const { return d->scaleInput; }

bool frmMDImain::GetShowImage() const
{
    return d->actions.value(QStringLiteral("menuShowImage"))->isChecked();
}

// Looks through the numeric folders of /proc and searches for the name inside each process's comm
// text, ignoring case. A partial name matches too, and the line break at the end of comm does no
// harm.
bool frmMDImain::CheckApplicationIsRun(const QString& szExeFileName)
{
    // Needed because an empty string is contained in every text and would match the first process
    // that can be read.
    if (szExeFileName.isEmpty())
        return false;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        pid.toInt(&isPid);
        if (!isPid)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        // A process that ended after the folder was listed cannot be opened and is simply passed
        // over.
        if (comm.open(QIODevice::ReadOnly)
            && QString::fromLocal8Bit(comm.readAll()).contains(szExeFileName, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Loads on the first call and afterwards merely brings the window to the front. The services
// behind Load must be ready by then: the shared accessor and the logged-in operator are used.
void frmMDImain::ShowMain()
{
    if (!d->loaded)
        Load();
    showMaximized();
    raise();
    activateWindow();
}

// Prepares the window in numbered steps. Connection, title, date check and home page each catch
// their own exceptions, so one that fails leaves the rest to go on.
void frmMDImain::Load()
{
    // Set before the work rather than after it, so a ShowMain reached while Load is still running,
    // from a message for instance, does not load twice.
    d->loaded = true;
    presentingWindow() = this;
    FormHelper& fh = SharedFormHelper();
    fh.SetTabStrip(d->tabs);
    // The callbacks capture this and use d, so they have to be taken out again before the window
    // goes; closeEvent and the destructor both see to that.
    fh.SetTabSteps([this](QWidget* w) { d->windows->ShowTab(w); }, [this](QWidget* w) { d->windows->RemoveTab(w); });
    FormRegistry::instance().SetPresenter([this](QWidget* w) { PresentWindow(w); });
    auto da = SharedDataAccessor();

    // 1. the window's own connection, for the timer's queries
    try {
        // The timer's connection logs in with the shared accessor's settings. Host and port are
        // joined by a comma, so host db1 and port 5432 become \"db1,5432\".
        const tav::PgSettings& s = da->Server().Settings();
        d->own = std::make_unique<ServerDataConnection>();
        d->own->InitConnection(QStringLiteral("%1,%2").arg(s.host).arg(s.port), s.user, s.password, s.database);
    } catch (const std::exception&) {
    }

    // 2.-3. product title
    QString title;
    try {
        const auto rs = da->Execute(QStringLiteral("select key_value from tbParam where key_id = 'productName'"), false);
        if (rs && rs->count() > 0 && rs->fieldCount() > 0)
            title = rs->value(0, 0).toString();
    } catch (const std::exception&) {
    }
    // Covers a failed query, no row and an empty value alike.
    if (title.isEmpty())
        title = QString::fromUtf8(kBuiltInTitle);
    setWindowTitle(title);
    // The base title has to be known before the home page is presented, since the title of a shown
    // window is built on it.
    d->windows->SetBaseTitle(title);
    if (QFileInfo::exists(modMain::State().FormIconPath))
        setWindowIcon(QIcon(modMain::State().FormIconPath));
    else
        QApplication::setWindowIcon(ProgramIcon()); // the frame and every window in it

    // 4. who is logged in
    const modMain::RunState& run = modMain::State();
    // The name from the start-up wins; OperatorName() is the fallback when the run state has none.
    d->panels[1]->setText(run.OperatorName.isEmpty() ? OperatorName() : run.OperatorName);
    d->panels[3]->setText(run.OperatorRoleName + QStringLiteral("-") + run.OperatorDeptName);
    d->panels[5]->setText(run.LoginTime);

    // 5. size (maximised by ShowMain)
    if (const QScreen* screen = QApplication::primaryScreen();
        screen && screen->size().width() > 800 && screen->size().height() > 600)
        resize(twips(12120), twips(8700));

    // 6.-8.
    LoadMenu();
    d->actions.value(QStringLiteral("menuOpenBalance"))->setChecked(false);
    d->actions.value(QStringLiteral("menuShowImage"))->setChecked(false);
    d->productName->setText(title);

    // 9. server date against the workstation's
    try {
        const auto rs = da->Execute(QStringLiteral("select localtimestamp(0) as date"), false);
        if (rs && rs->count() > 0) {
            // Compares calendar days, not times: 23:59 against 00:01 of the next day counts as
            // different, while several hours' difference within one day does not. An unreadable
            // date is skipped.
            const QDate server = rs->value(0, QStringLiteral("date")).toDateTime().date();
            if (server.isValid() && server != QDate::currentDate())
                SharedHelper().ShowErrorMessage(QStringLiteral("main.date.noEqual"));
        }
    } catch (const std::exception&) {
    }
    // Drops an error left by the queries above; a later Err::pending() check, such as the one in
    // the serial number search, would take it for its own.
    tav::Err::clear();

    // 10. home page
    try {
        d->home = new frmMenu(this);
        // Must come before PresentWindow, so that the page is shown under the existing first tab
        // and does not get a new one.
        d->windows->SetHome(d->home);
        PresentWindow(d->home);
        // the page made its list just now; from here on it lists them again whenever it is shown
        connect(d->windows, &WorkAreaTabs::windowShown, d->home, [this](QWidget* w) {
            // The signal comes for whichever window is shown, so the others have to be filtered
            // out. The page as context object ends the connection when it is deleted.
            if (w == d->home)
                d->home->RefreshUnauditedBills();
        });
    } catch (const std::exception&) {
    }

    // 11.-12. background picture and program version
    const QString folder = run.ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : run.ProgramFolder;
    if (QFileInfo::exists(folder + QStringLiteral("/Tavaro.jpg")))
        d->mdi->setBackground(QBrush(QPixmap(folder + QStringLiteral("/Tavaro.jpg"))));
    const QString version = QCoreApplication::applicationVersion();
    // Without an application version the text is built from the program revision: revision 57
    // gives 1.0.57.
    d->panels[8]->setText(version.isEmpty() ? QStringLiteral("1.0.%1").arg(modMain::ProgramRevision()) : version);

    // 13. skin banner
    const QString skin = folder + QStringLiteral("/skin/top.jpg");
    if (QFileInfo::exists(skin)) {
        QSettings ini(folder + QStringLiteral("/skin/set.ini"), QSettings::IniFormat);
        // Reads the digits at the start of a setting and stops at the first other character:
        // \"120px\" gives 120, while a missing key or \"px\" gives 0.
        auto leading = [&ini](const char* key) {
            const QString v = ini.value(QStringLiteral("section/%1").arg(QString::fromLatin1(key))).toString().trimmed();
            int n = 0;
            for (const QChar c : v) {
                if (!c.isDigit())
                    break;
                n = n * 10 + c.digitValue();
            }
            return n;
        };
        const int w = leading("toppicture_width");
        const int h = leading("toppicture_height");
        // QPixmap::scaled returns a null pixmap for a zero size, so the picture itself is scaled
        // to at least 1 x 1.
        d->skinPicture->setPixmap(QPixmap(skin).scaled(w > 0 ? w : 1, h > 0 ? h : 1));
        d->skinPicture->setFixedSize(w, h);
        d->skinPicture->show();
        d->banner->setFixedHeight(h);
        d->bannerPicture->clear();
    }

    // With the count at 0 the first tick, one second from now, already runs the version check and
    // fetches the gold price.
    d->tickCount = 0;
    d->timer->start();
}

// Fills the tree from a flat list of rows, each naming its parent. Rows whose parent is not
// reached from the top do not appear. After an exception the nodes placed so far stay, and the
// message tells why the rest is missing.
void frmMDImain::LoadMenu()
{
    d->tree->clear();
    try {
        const DataSetPtr ds = SharedHelper().ExecuteQuery(QStringLiteral("sp_MainMenu_getAll"),
                                                           {QStringLiteral("Operator"), OperatorNo()});
        const tav::RecordSetPtr rs = ds ? ds->GetResult(QStringLiteral("result")) : nullptr;
        if (!rs) {
            // Tells a failed query from one without a result: the first is thrown to the handler
            // below and shown, the second leaves the tree empty without a message.
            if (tav::Err::pending())
                throw std::runtime_error(tav::Err::current().description.toStdString());
            return;
        }
        // Module numbers placed so far, in lower case to fit the case-insensitive parent
        // comparison. Besides catching duplicates it ends the recursion when rows name each other
        // as parents, since the second visit finds the number already taken.
        QSet<QString> keys;
        // Places the rows below `key` (the top level for ""), each followed by its own rows.
        std::function<void(const QString&, QTreeWidgetItem*)> addNodes = [&](const QString& key, QTreeWidgetItem* node) {
            int placed = 0;
            for (int row = 0; row < rs->count(); ++row) {
                const QString parent = rs->value(row, QStringLiteral("parent_model_no")).toString();
                if (parent.compare(key, Qt::CaseInsensitive) != 0)
                    continue;
                ++placed;
                QString img = rs->value(row, QStringLiteral("img")).toString();
                if (img.isEmpty())
                    img = QStringLiteral("item");
                const QString modelNo = rs->value(row, QStringLiteral("model_no")).toString();
                // Checked before the item is created, so a bad row leaves no half-filled node
                // behind.
                if (!frmMenu::HasImageKey(img))
                    throw std::runtime_error(QStringLiteral("图片关键字无效：%1").arg(img).toStdString());
                if (keys.contains(modelNo.toLower()))
                    throw std::runtime_error(QStringLiteral("关键字重复：%1").arg(modelNo).toStdString());
                keys.insert(modelNo.toLower());
                auto* item = node ? new QTreeWidgetItem(node) : new QTreeWidgetItem(d->tree);
                item->setText(0, rs->value(row, QStringLiteral("model_name")).toString());
                item->setIcon(0, frmMenu::ImageListIcon(img));
                item->setData(0, HelperRegistry::TreeKeyRole, modelNo);
                item->setData(0, kTagRole, rs->value(row, QStringLiteral("report_name")).toString());
                // The call may delete item when it is a top-level node without rows below it, so
                // item must not be used after this line.
                addNodes(modelNo, item);
            }
            // a top-level group without modules does not appear
            if (placed == 0 && node && !node->parent())
                delete node;
        };
        // The empty key selects the rows without a parent as the top level.
        addNodes(QString(), nullptr);
        if (d->tree->topLevelItemCount() > 0)
            d->tree->topLevelItem(0)->setExpanded(true);
    } catch (const std::exception& e) {
        tav::Err::clear();
        critical(QString::fromStdString(e.what()));
    }
}

// Opens a module under its form name, after the run right has been checked. GetFormByName supplies
// the window; work area modules are then shown through the registry's presenter, which Load has
// pointed at PresentWindow.
void frmMDImain::ShowModels(const QString& modelNo)
{
    Helper& helper = SharedHelper();
    if (!helper.IsHasRightRun(modelNo))
        return;
    QWidget* window = nullptr;
    try {
        // Building a form may throw; the wait cursor is set later, so this early return has no
        // cursor to restore.
        window = helper.GetFormByName(modelNo);
    } catch (const std::exception& e) {
        critical(QString::fromStdString(e.what()));
        return;
    }
    if (!window) {
        // a form of the program that has not been built yet; group keys name no window at all
        if (FormRegistry::FormNames().contains(modelNo))
            helper.ShowMessage(QStringLiteral("main.function.notAvailable"), {helper.GetFormCaption(modelNo)});
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (modelNo == u"frmGoodsHistoryStock") {
        // a free window without a tab, over the work area rather than the tree
        if (!d->freeWindows.contains(window))
            d->freeWindows.append(window);
        // closed by Ctrl+Q as by its 退出, as the windows of the work area are
        CommandKeys::Wire(window);
        tav::showHelperWindow(window, d->mdi);
        // The unique connection keeps a window that is opened repeatedly from calling
        // FollowCurrent several times when it is destroyed. Title and tree then go back to the
        // window shown in the work area.
        connect(window, &QObject::destroyed, d->windows, &WorkAreaTabs::FollowCurrent, Qt::UniqueConnection);
    } else {
        // Set before presenting, because showing the window looks up its tree node by this module.
        WorkAreaTabs::SetModule(window, modelNo);
        FormRegistry::instance().Present(window);
    }
    QApplication::restoreOverrideCursor();
}

namespace {
// The open report window of a report module, found by the module's number: two modules that share a
// caption still have windows of their own, each checked against its own run right.
QWidget* openReportWindow(const QString& modelNo)
{
    for (QWidget* w : QApplication::allWidgets()) {
        // A form is either a top-level window or the direct content of a work area window; this
        // keeps a nested widget that happens to bear the same name out of the search. A missing
        // parent makes the cast null.
        const bool isForm = w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget());
        if (isForm && w->objectName() == u"frmQuery" && !FormState::IsUnloading(w) &&
            w->property("reportModelNo").toString() == modelNo)
            return w;
    }
    return nullptr;
}
} // namespace

// Shows a report module, reusing its open window if there is one. The window is then brought
// forward as it stands, without calling ShowForm again.
void frmMDImain::ShowReport(const QString& modelNo, const QString& modelName, const QString& reportName)
{
    Helper& helper = SharedHelper();
    if (!helper.IsHasRightRun(modelNo))
        return;
    // A report name without this prefix opens nothing and gives no message.
    if (!reportName.startsWith(QStringLiteral("rpt_")))
        return;
    QWidget* window = openReportWindow(modelNo);
    if (!window) {
        window = FormRegistry::instance().Create(QStringLiteral("frmQuery"));
        if (!window) {
            // the report window comes with the queries and reports
            helper.ShowMessage(QStringLiteral("main.function.notAvailable"), {modelName});
            return;
        }
        // openReportWindow searches by this name, so without it the window would not be found
        // again and a second one would open.
        window->setObjectName(QStringLiteral("frmQuery"));
        window->setWindowTitle(modelName);
        WorkAreaTabs::SetModule(window, modelNo);
        // A form lacking this exact method is presented all the same, just without the report's
        // arguments.
        if (window->metaObject()->indexOfMethod("ShowForm(QString,QString,QString)") >= 0)
            QMetaObject::invokeMethod(window, "ShowForm", Qt::DirectConnection, Q_ARG(QString, modelNo),
                                      Q_ARG(QString, modelName), Q_ARG(QString, reportName));
    }
    PresentWindow(window);
}

void frmMDImain::PresentWindow(QWidget* window)
{
    d->windows->Present(window);
}

WorkAreaTabs* frmMDImain::Windows() const
{
    return d->windows;
}

void frmMDImain::ShowHomePage()
{
    if (!d->home)
        return;
    // Asked before Present changes the answer. If the page was in front already, windowShown does
    // not fire and the list has to be refreshed here; otherwise the handler connected in Load does
    // it, and a second refresh would repeat the query.
    const bool shownAlready = d->windows->Current() == d->home;
    d->windows->Present(d->home);
    if (shownAlready)
        d->home->RefreshUnauditedBills();
}

// Chooses by the length of the item's report name: an empty one goes to ShowModels, \"rpt_sales\"
// goes to ShowReport. A short text such as \"ab\" still counts as a module, while \"abc\" reaches
// ShowReport and ends at its prefix check.
void frmMDImain::OpenTreeItem(QTreeWidgetItem* item)
{
    if (!item || item->childCount() > 0)
        return; // a group opens no window: double-click only folds it
    const QString key = item->data(0, HelperRegistry::TreeKeyRole).toString();
    const QString tag = item->data(0, kTagRole).toString();
    if (tag.size() < 3)
        ShowModels(key);
    else
        ShowReport(key, item->text(0), tag);
}

// Serves the tree's Enter key and the two clickable labels. Handled events return true and go no
// further; the rest take the normal way.
bool frmMDImain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->tree && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Plain Enter on an item without children is taken here. On a group, or with a modifier
        // held, the event passes on to the tree's own key handling.
        if (tav::isEnterKey(key) && tav::heldModifiers(key) == Qt::NoModifier
            && d->tree->currentItem() && d->tree->currentItem()->childCount() == 0) {
            OpenTreeItem(d->tree->currentItem());
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease
        && (watched->objectName() == u"Label3" || watched->objectName() == u"lblSerNo")) {
        // Both labels open the page, but a failure is reported only for the banner's web label.
        if (!QDesktopServices::openUrl(QUrl(QString::fromUtf8(kMakerWebAddress))) && watched->objectName() == u"Label3")
            critical(QStringLiteral("无法打开网址：%1").arg(QString::fromUtf8(kMakerWebAddress)));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- timer: program version and gold price ---------------------------------------------------------

void frmMDImain::TimerTick()
{
    // The count is tested first and raised afterwards. Tick 1 sees 0, does the round and leaves 1;
    // tick 1801 sees 1800, does the next round and leaves 1 again, so rounds are 1800 ticks apart.
    if (d->tickCount % kTickPeriod == 0) {
        CheckProgramVersion();
        // The version check may have closed the window, and with it the timer's connection.
        if (!d->closed)
            ShowGoldPrice();
        d->tickCount = 0;
    }
    ++d->tickCount;
}

// Compares the running program with the stored one and closes for an update, asking the first time
// and announcing it the next. Runs inside the timer's tick, before the gold price.
void frmMDImain::CheckProgramVersion()
{
    if (!d->own)
        return;
    const auto stored = modMain::StoredProgramFrom(d->own->Execute(modMain::StoredProgramQuery()));
    // Past the next test stored is dereferenced, so outdated may be set only when there is a
    // stored program.
    const modMain::UpdateState state = modMain::ProgramUpdateState(stored);
    // an update of this upload failed here: the login said so, and asking again would repeat it
    if (!state.outdated || state.failed) {
        // Forgets an earlier No once no update is due, so a later upload starts with the question
        // again.
        d->updatePostponed = false;
        return;
    }
    // Asked once: No lets the user finish what he has in hand. The next time the program closes for
    // the update (a window that is being edited still refuses, and the question comes again), so
    // nobody works on indefinitely on a program the shop has replaced.
    const QString needed = modMain::UpdateNeededNotice(state, *stored);
    // Answering No sets the flag and the next round takes the other branch. Answering Yes leaves
    // it false, so if a window then refuses to close, the question returns half an hour later.
    if (!d->updatePostponed) {
        const auto reply = tav::dialogs().message(
            {tav::MsgIcon::Information, tav::MsgButtons::YesNo, SetData::MessageTitle(),
             needed + QStringLiteral("是否现在关闭升级？\n选“否”可以先做完手头的工作，半小时后程序将关闭升级。")});
        if (reply != tav::MsgReply::Yes) {
            d->updatePostponed = true;
            return;
        }
    } else {
        tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::MessageTitle(),
                                needed + QStringLiteral("程序现在关闭升级。")});
    }
    // Position and operator are noted while the session still stands; both are handed to the
    // update after the window has closed.
    const QRect over = frameGeometry();
    const QString user = OperatorNo();
    // close() runs closeEvent, and a window being edited can refuse there. The update must not
    // start in that case, since the program goes on running.
    if (!close())
        return;
    QString reason;
    // the user who was working logs in again after the update without typing his number
    if (!modMain::StartProgramUpdate(*stored, &reason, over, user))
        critical(modMain::UpdateFailedNotice(reason));
}

// Puts the price into the banner and the status bar. Whenever no usable value arrives, the
// function returns early and the last price shown stays.
void frmMDImain::ShowGoldPrice()
{
    if (!d->own)
        return;
    const auto rs = d->own->ExecuteProcedureRS(QStringLiteral("sp_goldPrice_get"), {});
    // A failure of this background query must not stay pending, or the user's next action would
    // report it.
    tav::Err::clear();
    if (!rs || rs->count() != 1 || rs->fieldCount() == 0)
        return;
    const QVariant v = rs->value(0, 0);
    QString text;
    if (const auto price = tav::toDecimal(v)) {
        // money shows with two decimals at least, without the stored scale's trailing zeros
        const tav::Decimal n = price->normalized();
        // Normalising drops trailing zeros, and the lines below fill up to two decimals: 512.5000
        // becomes \"512.5\" and then \"512.50\", 512.000 becomes \"512.00\", and 512.125 keeps its
        // three decimals.
        text = n.toString();
        if (n.scale() == 0)
            text += QStringLiteral(".00");
        else if (n.scale() == 1)
            text += QLatin1Char('0');
    } else if (!v.isNull()) {
        // A value that is not a number is shown as the text it is; null leaves text empty and ends
        // below.
        text = v.toString();
    }
    text = text.trimmed();
    if (text.isEmpty())
        return;
    const QString shown = QStringLiteral("今日金价：") + text;
    d->metalPrice->setText(shown);
    d->statusMetalPrice->setText(shown);
}

// ---- scale on the serial port ----------------------------------------------------------------------

void frmMDImain::ToggleScalePort()
{
    QAction* item = d->actions.value(QStringLiteral("menuOpenBalance"));
    if (d->port->isOpen()) {
        d->port->close();
        // Drops a half-received reading, so it cannot run into the first one after the port is
        // opened again.
        d->scale->Clear();
        item->setChecked(false);
        return;
    }
    // Every use searches from port 1 again, so a scale plugged in later is found.
    QString lastError;
    for (int number = 1; number <= 3; ++number) {
        // A list with fewer than three names gives an empty device for the rest, which is treated
        // like a device that does not exist.
        const QString device = number <= d->portNames.size() ? d->portNames.at(number - 1) : QString();
        if (device.isEmpty() || !QFileInfo::exists(device)) {
            lastError = QStringLiteral("无效的端口号：%1").arg(number);
            continue;
        }
        d->port->setPortName(device);
        if (d->port->open(QIODevice::ReadWrite)) {
            d->port->setBaudRate(QSerialPort::Baud9600);
            d->port->setParity(QSerialPort::NoParity);
            d->port->setDataBits(QSerialPort::Data8);
            d->port->setStopBits(QSerialPort::OneStop);
            d->scale->Clear();
            item->setChecked(true);
            return;
        }
        // A device that is not there lets the search go on to the next number; other errors end
        // it.
        if (d->port->error() != QSerialPort::DeviceNotFoundError) {
            // in use by another program, or refused: no further port is tried
            item->setChecked(false);
            SetData::ShowErrorDescription(d->port->errorString());
            return;
        }
        lastError = d->port->errorString();
    }
    item->setChecked(false);
    // Reached when no port opened; the message is that of the last port tried.
    SetData::ShowErrorDescription(lastError);
}

void frmMDImain::OnScaleReadyRead()
{
    const QByteArray chars = d->port->readAll();
    if (chars.isEmpty())
        return;
    // Latin-1 turns each byte into one character, so a chunk that ends in the middle of a reading
    // loses nothing. The assembler joins chunks and signals when a reading is complete.
    d->scaleInput = QString::fromLatin1(chars);
    d->scale->Feed(d->scaleInput);
}

// ---- reconnect, log in again, shut-down -------------------------------------------------------------

void frmMDImain::RefreshConnect()
{
    // The connection file is read again: a till whose login password the IT person changed while it
    // ran (the README's step for a lost file) works on with the file he wrote, without a restart.
    // Without a readable file the settings of the start stand.
    modMain::RunState& run = modMain::State();
    auto da = SharedDataAccessor();
    QString server, user, password, database;
    if (!run.CfgFilePath.isEmpty() && modMain::ConfigFileReadable(run.CfgFilePath)) {
        // Rewrites the Cfg fields of the run state, so they are read after this call.
        modMain::LoadConnectionSettings();
        server = run.CfgServer;
        user = run.CfgUserId;
        password = run.CfgPassword;
        database = run.CfgDbName;
    } else {
        const tav::PgSettings s = da->Server().Settings();
        server = QStringLiteral("%1,%2").arg(s.host).arg(s.port);
        user = s.user;
        password = s.password;
        database = s.database;
    }
    try {
        // The old connection is closed before its object is replaced. A failure here is passed
        // over; the message to the user rests on the shared connection tested below.
        if (d->own)
            d->own->CloseConnection();
        d->own = std::make_unique<ServerDataConnection>();
        d->own->InitConnection(server, user, password, database);
    } catch (const std::exception&) {
    }
    int state = 0;
    QString failure;
    try {
        da->CloseConnection();
        state = da->InitConnection(server, user, password, database, &failure);
        da->CloseConnection(); // every statement opens and closes the shared connection itself
    } catch (const std::exception&) {
        state = 0;
    }
    // States 0 and 2 count as failed, and an exception has been turned into 0 above.
    if (state != 0 && state != 2) {
        SetData::ShowInfo(QStringLiteral("重新连接成功！"));
        return;
    }
    const auto reply = tav::dialogs().message(
        {tav::MsgIcon::Critical, tav::MsgButtons::YesNo, SetData::MessageTitle(),
         SetData::FillPlaceholders(SetData::GetResourceText(kReconnectFailed), {tav::connectionFailureText(failure)})});
    // No ends the program; Yes returns to it as it is, without another attempt.
    if (reply == tav::MsgReply::No) {
        ReleaseSharedDataAccessor(); // the per-run working database is not left behind
        // _Exit runs no destructors and flushes no streams, which is why the accessor is released
        // and the output flushed by hand first. closeEvent does not run either, so no window is
        // asked.
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

// Closes this window and runs the whole start-up again in the same process. If a window refuses to
// close, the session goes on unchanged.
void frmMDImain::ReLogin()
{
    const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
    // Otherwise closing the last window would end the application before the new login appears.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (!close()) {
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
        return;
    }
    // The start-up runs once this window has gone; it logs in anew and opens a new main window.
    QTimer::singleShot(0, qApp, [quitOnLast] {
        // The old session is shut down before Main builds the new one. The lambda captures no
        // this, because it runs from the event loop when this window may be gone.
        modMain::Shutdown();
        const modMain::StartOutcome outcome = modMain::Main();
        // Restored after Main has returned, so windows that open and close during the start-up do
        // not end the application.
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
        if (modMain::EndsAtOnce(outcome)) {
            modMain::EndAtOnce(outcome);
            return;
        }
        // The automatic quit was switched off when the old window closed, so without a new main
        // window the application has to be ended explicitly.
        if (outcome != modMain::StartOutcome::MainWindowOpen)
            QCoreApplication::quit();
    });
}

// Closes the work area's windows in order of creation, then the visible free windows, then the
// home page, and stops at the first refusal. Windows closed before that point stay closed.
bool frmMDImain::CloseOtherWindows()
{
    FormHelper& fh = SharedFormHelper();
    // A window can refuse in two ways: by ignoring its close event, or by setting this flag to
    // false. It is therefore reset before the round and read after each close.
    fh.SetAllowEnd(true);
    // Weak pointers, because closing one window may delete others in the list; those are skipped
    // as null.
    QList<QPointer<QWidget>> windows;
    QPointer<QMdiSubWindow> homeSub = d->home ? qobject_cast<QMdiSubWindow*>(d->home->parentWidget()) : nullptr;
    for (QMdiSubWindow* sub : d->mdi->subWindowList(QMdiArea::CreationOrder))
        if (sub != homeSub)
            windows.append(sub);
    for (const QPointer<QWidget>& w : std::as_const(d->freeWindows))
        if (w && w->isVisible())
            windows.append(w);
    // the home page refuses nothing and goes last, so a cancelled exit leaves it in place
    if (homeSub)
        windows.append(homeSub.data());

    for (const QPointer<QWidget>& w : windows) {
        if (!w)
            continue;
        QPointer<QWidget> content = w;
        // Fetched before close(), after which the frame may no longer exist. For a free window the
        // content is the window itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w.data()))
            content = sub->widget();
        const bool closed = w->close();
        if (!closed || !fh.AllowEnd()) {
            if (content) {
                if (auto* sub = qobject_cast<QMdiSubWindow*>(w.data())) {
                    // Brings the refusing window back into view, so the user sees which one kept
                    // the program open.
                    sub->showMaximized();
                    d->mdi->setActiveSubWindow(sub);
                }
                fh.Tabshow(content);
            }
            return false;
        }
        // Removes the tab of a window that is closed but still exists and is not marked as
        // unloading. A deleted one has made content null, and the home page's tab stays.
        if (content && !FormHelper::IsUnloading(content) && content != d->home)
            fh.RemoveTab(content);
    }
    d->freeWindows.clear();
    return true;
}

// Lets the window close only after the others have agreed; until then nothing is stopped, so a
// refused exit leaves scale, timer and connection working.
void frmMDImain::closeEvent(QCloseEvent* event)
{
    if (d->closed) {
        event->accept();
        return;
    }
    if (!CloseOtherWindows()) {
        event->ignore();
        return;
    }
    // the scale stops only when the program really ends
    if (d->port->isOpen())
        d->port->close();
    // Stopped before the connection is dropped, so no tick comes for a window that has closed.
    d->timer->stop();
    if (d->own) {
        d->own->CloseConnection();
        d->own.reset();
    }
    d->closed = true;
    // Unhooks the callbacks that capture this window, unless another main window has taken over
    // the services meanwhile.
    if (presentingWindow() == this) {
        FormRegistry::instance().SetPresenter(nullptr);
        SharedFormHelper().SetTabStrip(nullptr);
        SharedFormHelper().SetTabSteps({}, {});
    }
    event->accept();
}

#include "moc_frmMDImain.cpp"
