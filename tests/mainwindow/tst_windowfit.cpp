// Every window of the program, opened from the module tree with the tree open at the screen sizes the
// shops use, shows each of its buttons, labels and entry fields either inside the work area or inside
// a scroll area that reaches it, and no entry field is squeezed below room for eight Chinese
// characters. Every command of a toolbar is reachable by the mouse: in sight, or folded behind the
// toolbar's "»", whose menu offers it with its caption, state and key; a folded command run from that
// menu does what its button does. The report windows (every report of the tree) and the chart window a
// report opens also keep their result view within reach. With TAVARO_WINDOW_PICTURES set, a picture of
// each window at each size is written to that folder for a person to look at.
#include "FieldNameRegistration.h"
#include "FormRegistry.h"
#include "GoodsInRegistration.h"
#include "GoodsKindRegistration.h"
#include "GoodsRegistration.h"
#include "GoodsStyleRegistration.h"
#include "KindRegistration.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "UserInput.h"
#include "WindowFit.h"
#include "WindowWalk.h"
#include "WorkAreaTabs.h"
#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "ControlTree.h"
#include "Grid.h"
#include "RecordWindow.h"
#include "frmGoodsKind.h"
#include "frmMDImain.h"
#include "frmQuery.h"
#include "frmQueryVIP.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QSize ScreenSizes[] = {QSize(1280, 800), QSize(1024, 768)};

bool insideItemView(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Where the control can be seen: inside the work area, or inside the body of a scroll area whose
// view lies in the work area (the user scrolls to it). Empty when neither.
QString placeOf(const QWidget* w, const QRect& workArea)
{
    if (!w->isVisible())
        return {};
    if (workArea.contains(globalRect(w)))
        return QStringLiteral("work area");
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* scroll = qobject_cast<const QScrollArea*>(p);
        if (!scroll || !scroll->widget())
            continue;
        const QWidget* body = scroll->widget();
        const QRect inBody(w->mapTo(body, QPoint(0, 0)), w->size());
        if (body->rect().contains(inBody) && workArea.contains(globalRect(scroll->viewport())))
            return QStringLiteral("scroll area");
    }
    return {};
}

QTreeWidgetItem* treeNode(frmMDImain& main, const QString& module)
{
    QTreeWidget* tree = main.tvModels();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == module)
            return *it;
    return nullptr;
}

// A module opened from its node of the module tree (chosen, then Enter).
bool openFromTree(frmMDImain& main, const QString& module)
{
    QTreeWidgetItem* node = treeNode(main, module);
    QTreeWidget* tree = main.tvModels();
    return node && user::clickItem(tree, tree->indexFromItem(node)) && user::press(Qt::Key_Return);
}

// The report modules of the tree (their report names begin with "rpt_").
QStringList reportModules()
{
    frmMDImain main;
    main.ShowMain();
    QStringList reports;
    for (QTreeWidgetItemIterator it(main.tvModels()); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toString().startsWith(u'R')
            && !FormRegistry::instance().IsRegistered((*it)->data(0, Qt::UserRole).toString()))
            reports << (*it)->data(0, Qt::UserRole).toString();
    main.close();
    return reports;
}

// What the menu entry of a command shows: its caption, and its key after a tab.
QString entryText(const QAbstractButton* b)
{
    QString text = b->text().remove(u'&');
    const QKeySequence key = b->property(tav::CommandKeyProperty).value<QKeySequence>();
    if (!key.isEmpty())
        text += u'\t' + key.toString(QKeySequence::NativeText);
    return text;
}

// A command: a push button or a tool button (not a tick box or an option).
bool isCommand(const QWidget* w)
{
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

QString nameOf(const QWidget* w)
{
    return QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName());
}

// The window the user sees in the work area: the top of its stack of shown frames.
QWidget* workAreaTop(frmMDImain& main)
{
    const QList<QMdiSubWindow*> stack = main.MdiArea()->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if ((*it)->isVisible())
            return (*it)->widget();
    return nullptr;
}

// What a user would find wrong: the window shown in the work area, the highlighted tab, the title and
// the tree's highlight not all naming `expected` (the module it was opened as, empty for the home
// page); a frame left without its window or a window without its tab. Empty when all agree.
QString tabsDisagreement(frmMDImain& main, QWidget* expected, const QString& module)
{
    QStringList wrong;
    QTabBar* tabs = main.C1Tab1();
    const QString caption = expected ? expected->windowTitle() : QString();
    QWidget* top = workAreaTop(main);
    if (!expected || top != expected)
        wrong << QStringLiteral("the work area shows '%1'").arg(top ? top->windowTitle() : QString());
    if (!main.MdiArea()->activeSubWindow() || main.MdiArea()->activeSubWindow()->widget() != expected)
        wrong << QStringLiteral("another frame is active");
    if (main.Windows()->Current() != expected || tabs->tabText(tabs->currentIndex()) != caption)
        wrong << QStringLiteral("the tab '%1' is highlighted").arg(tabs->tabText(tabs->currentIndex()));
    const bool home = expected == main.HomePage();
    if (main.windowTitle() != main.Windows()->BaseTitle() + QStringLiteral(" - [%1]").arg(caption))
        wrong << QStringLiteral("the title reads '%1'").arg(main.windowTitle());
    QTreeWidgetItem* node = main.tvModels()->currentItem();
    const QString highlighted = node && node->isSelected() ? node->data(0, Qt::UserRole).toString() : QString();
    if (highlighted.compare(home ? QString() : module, Qt::CaseInsensitive) != 0)
        wrong << QStringLiteral("the tree highlights '%1'").arg(highlighted);
    int shown = 0;
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList()) {
        if (!sub->isVisible())
            continue;
        ++shown;
        if (!sub->widget() || sub->widget()->isHidden())
            wrong << QStringLiteral("an empty frame");
        else if (main.Windows()->TabOf(sub->widget()) < 0)
            wrong << QStringLiteral("'%1' has no tab").arg(sub->widget()->windowTitle());
    }
    if (shown != tabs->count())
        wrong << QStringLiteral("%1 tabs for %2 windows").arg(tabs->count()).arg(shown);
    return wrong.join(QStringLiteral("; "));
}

// The window shown after `module` was opened from the tree, found by the tree's own key.
QWidget* windowOf(frmMDImain& main, const QString& module)
{
    for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
        if (sub->widget() && WorkAreaTabs::ModuleOf(sub->widget()).compare(module, Qt::CaseInsensitive) == 0)
            return sub->widget();
    return nullptr;
}

// Lets the windows finish what they put off (a deferred focus, a late list) as a user's pause does.
void settleWork()
{
    QApplication::processEvents();
    QTest::qWait(30);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

#define WORK_AREA_AGREES(main, window, module)                                                                             \
    do {                                                                                                         \
        const QString wrong = tabsDisagreement(main, window, module);                                                 \
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(module, wrong)));                      \
    } while (false)

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
    QString db;

    // The commands a toolbar folds, checked through its "»": the menu it opens offers each folded
    // command with the caption, state and key of its button. What is wrong goes into lost.
    void checkOverflow(tav::FoldingToolBar* bar, const QRect& workArea, QStringList& lost)
    {
        const QList<QWidget*> folded = bar->foldedItems();
        if (folded.isEmpty())
            return;
        QAbstractButton* more = bar->overflowButton();
        if (placeOf(more, workArea).isEmpty() || !more->isEnabled()) {
            lost << QStringLiteral("%1: the overflow button is out of reach").arg(bar->objectName());
            return;
        }
        if (!user::click(more)) {
            lost << QStringLiteral("%1: the overflow button cannot be clicked").arg(bar->objectName());
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            lost << QStringLiteral("%1: the overflow button opens no menu").arg(bar->objectName());
            return;
        }
        for (QWidget* w : folded) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            QAction* entry = nullptr;
            for (QAction* a : menu->actions())
                if (a->objectName() == w->objectName())
                    entry = a;
            if (!button)
                continue;
            if (!entry || menu->actionGeometry(entry).isEmpty())
                lost << nameOf(w) + QStringLiteral(" folded, not in the menu");
            else if (entry->text() != entryText(button) || entry->isEnabled() != button->isEnabled())
                lost << nameOf(w) + QStringLiteral(" in the menu as '%1' (%2) for '%3' (%4)")
                                        .arg(entry->text())
                                        .arg(entry->isEnabled() ? u"enabled" : u"disabled")
                                        .arg(entryText(button))
                                        .arg(button->isEnabled() ? u"enabled" : u"disabled");
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        QApplication::processEvents();
    }

    // Runs a harmless folded command from its toolbar's menu and sees that it did what its button
    // does: 查询 opens the bill search (closed again), 列设置 the column settings (answered by the
    // test's dialog seam), 刷新 reads the lists again without a word.
    void runFoldedCommand(frmMDImain& main, QWidget* window, tav::RecordingDialogs& rec, QStringList& lost)
    {
        QList<QAbstractButton*> folded;
        for (tav::FoldingToolBar* bar : window->findChildren<tav::FoldingToolBar*>())
            for (QWidget* w : bar->foldedItems())
                if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isEnabled() && bar->isVisible())
                    folded << b;
        const auto take = [&](const char* name) -> QAbstractButton* {
            for (QAbstractButton* b : folded)
                if (b->objectName() == QLatin1String(name))
                    return b;
            return nullptr;
        };
        rec.clear();
        if (QAbstractButton* search = take("cmdsearch")) {
            if (!user::command(window, search->objectName()))
                return;
            // the bill search is a window of its own beside the frame
            QWidget* found = user::shownWindow(QStringLiteral("frmSearchBill"));
            if (!found)
                lost << QStringLiteral("查询 run from the menu opened no bill search (%1)").arg(rec.texts().join(u'|'));
            else
                found->close();
            QApplication::processEvents();
        } else if (QAbstractButton* config = take("cmdConfigGrid")) {
            if (!user::command(window, config->objectName()))
                return;
            if (!rec.dialogsShown.contains(QStringLiteral("frmGridListSet")))
                lost << QStringLiteral("列设置 run from the menu opened no column settings (%1)")
                            .arg(rec.dialogsShown.join(u' '));
        } else if (QAbstractButton* refresh = take("cmdRefreshData")) {
            if (!user::command(window, refresh->objectName()))
                return;
            if (!rec.texts().isEmpty())
                lost << QStringLiteral("刷新 run from the menu said: %1").arg(rec.texts().join(u'|'));
        }
    }

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        RegisterFieldNameWindow();
        RegisterKindWindows();
        RegisterGoodsKindWindows();
        RegisterGoodsStyleWindows();
        RegisterGoodsWindows();
        RegisterGoodsInWindows();
        RegisterAllWindows();
    }

    void everyCommandReachable_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("chart");
        QTest::addColumn<QSize>("screen");
        QStringList modules;
        for (const QString& form : FormRegistry::FormNames())
            if (FormRegistry::instance().IsRegistered(form))
                modules << form;
        const QStringList reports = reportModules();
        QVERIFY(reports.size() >= 10);
        for (const QSize& size : ScreenSizes) {
            for (const QString& form : modules)
                QTest::addRow("%s %dx%d", qPrintable(form), size.width(), size.height()) << form << form << false << size;
            for (const QString& report : reports)
                QTest::addRow("frmQuery %s %dx%d", qPrintable(report), size.width(), size.height())
                    << QStringLiteral("frmQuery") << report << false << size;
            QTest::addRow("FrmReportChart R01 %dx%d", size.width(), size.height())
                << QStringLiteral("frmQuery") << QStringLiteral("R01") << true << size;
        }
    }

    void everyCommandReachable()
    {
        QFETCH(QString, form);
        QFETCH(QString, module);
        QFETCH(bool, chart);
        QFETCH(QSize, screen);
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        windowwalk::showMain(main, screen);
        QVERIFY(main.tvModels()->isVisible());
        if (treeNode(main, module))
            QVERIFY(openFromTree(main, module));
        else
            main.ShowModels(module);
        // a report window is one of many of its form; a module window the one of its name
        QWidget* window = form == u"frmQuery" ? windowwalk::mdiWindow(main, form) : FormRegistry::instance().Window(form);
        QVERIFY2(window && window->isVisible(), qPrintable(rec->texts().join(u'|')));
        // the history of stock stands outside the frame: the screen is its work area
        const bool free = !qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QApplication::processEvents();
        QTest::qWait(20);
        if (chart) {
            // the chart window on the report the query shows (its chart button asks first for a
            // template of the user's own, which a fresh database has not)
            QVERIFY(user::command(window, QStringLiteral("cmdQuery")));
            QVERIFY2(qobject_cast<frmQuery*>(window)->resultRS(), qPrintable(rec->texts().join(u'|')));
            qobject_cast<frmQuery*>(window)->OpenChart();
            window = windowwalk::mdiWindow(main, QStringLiteral("FrmReportChart"));
            QVERIFY2(window, qPrintable(rec->texts().join(u'|')));
            QApplication::processEvents();
            QTest::qWait(20);
        }

        // the work area as far as it lies inside the program's window
        const QRect workArea = free ? QRect(QPoint(0, 0), screen)
                                    : globalRect(main.MdiArea()->viewport()) & globalRect(&main);
        QVERIFY(!workArea.isEmpty());
        QStringList lost;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const bool entry = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
            if (!w->isVisible() || w->isWindow() || insideItemView(w, window)
                || !(entry || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)))
                continue;
            if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QLineEdit*>(w->parentWidget()))
                continue; // a combo's own line, the drop-down button inside a field
            if (placeOf(w, workArea).isEmpty())
                lost << nameOf(w) + QStringLiteral(" outside");
            // a command is found without scrolling sideways (the body may scroll down to it)
            else if (isCommand(w) && (globalRect(w).left() < workArea.left() || globalRect(w).right() > workArea.right()))
                lost << nameOf(w) + QStringLiteral(" beside the work area");
            auto* line = qobject_cast<QLineEdit*>(w);
            if (entry && !(line && line->isReadOnly()) && w->width() < tav::entryMinWidth(w) - 1)
                lost << nameOf(w) + QStringLiteral(" squeezed to %1").arg(w->width());
            if (!entry && w->width() < w->minimumSizeHint().width() - 1)
                lost << nameOf(w) + QStringLiteral(" cut to %1").arg(w->width());
        }
        // a folded command counts only through its toolbar's menu; what a toolbar shows beside its
        // commands (the check-in's running totals) is never folded away
        for (tav::FoldingToolBar* bar : window->findChildren<tav::FoldingToolBar*>()) {
            if (!bar->isVisible())
                continue;
            checkOverflow(bar, workArea, lost);
            for (QLineEdit* shown : bar->findChildren<QLineEdit*>())
                if (!shown->isVisible() && !qobject_cast<QComboBox*>(shown->parentWidget()))
                    lost << nameOf(shown) + QStringLiteral(" folded away");
        }
        // the result of a report and the chart's picture: at least their upper left part, and the
        // rest by their own scroll bars
        for (const char* view : {"GRDisplayViewer1", "chartViewer"}) {
            QWidget* v = window->findChild<QWidget*>(QString::fromLatin1(view));
            if (!v || !v->isVisible())
                continue;
            const QRect shown = globalRect(v) & workArea;
            if (shown.width() < qMin(v->width(), 200) || shown.height() < qMin(v->height(), 100))
                lost << QStringLiteral("%1 shows only %2x%3 of %4x%5")
                            .arg(QString::fromLatin1(view)).arg(shown.width()).arg(shown.height())
                            .arg(v->width()).arg(v->height());
            else if (globalRect(v).right() > workArea.right() && placeOf(v, workArea).isEmpty())
                lost << QString::fromLatin1(view) + QStringLiteral(" wider than the work area");
        }
        const QString folder = qEnvironmentVariable("TAVARO_WINDOW_PICTURES");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            (free ? window : static_cast<QWidget*>(&main))
                ->grab()
                .save(QDir(folder).filePath(
                    QStringLiteral("%1_%2_%3x%4.png").arg(form, module).arg(screen.width()).arg(screen.height())));
        }
        if (lost.isEmpty() && !chart)
            runFoldedCommand(main, window, *rec, lost);
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
        for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
            sub->close();
        if (free)
            window->close();
        main.close();
    }

    // The windows of the module tree opened one after another as a user does (chosen, then Enter),
    // every earlier one kept open: after each the work area shows the window just opened, under its
    // highlighted tab, with the title and the tree naming it. The stock snapshots, a window of their
    // own, open over the work area with the keyboard in them and close by Esc, leaving the work area
    // as it was.
    void treeWindowsOneAfterAnother_data()
    {
        QTest::addColumn<QSize>("screen");
        for (const QSize& size : ScreenSizes)
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }

    void treeWindowsOneAfterAnother()
    {
        QFETCH(QSize, screen);
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        windowwalk::showMain(main, screen);
        QStringList modules;
        for (QTreeWidgetItemIterator it(main.tvModels()); *it; ++it)
            if ((*it)->childCount() == 0)
                modules << (*it)->data(0, Qt::UserRole).toString();
        QVERIFY(modules.size() >= 40);
        QWidget* last = main.HomePage();
        QString lastModule;
        int opened = 0;
        for (const QString& module : modules) {
            QVERIFY(openFromTree(main, module));
            settleWork();
            if (module == u"frmGoodsHistoryStock") {
                QWidget* snapshots = user::shownWindow(module);
                QVERIFY(snapshots);
                const QRect area(main.MdiArea()->viewport()->mapToGlobal(QPoint(0, 0)), main.MdiArea()->viewport()->size());
                QVERIFY2(snapshots->frameGeometry().left() >= area.left() && snapshots->frameGeometry().top() >= area.top(),
                         "the snapshots open over the tree");
                QVERIFY2(QApplication::focusWidget() && snapshots->isAncestorOf(QApplication::focusWidget()),
                         "the snapshots open without the keyboard");
                QVERIFY(user::press(Qt::Key_Escape));
                settleWork();
                QVERIFY(!user::shownWindow(module));
                WORK_AREA_AGREES(main, last, lastModule);
                continue;
            }
            QWidget* window = windowOf(main, module);
            if (!window)
                continue; // a module without a window of its own yet (said so in a message)
            ++opened;
            WORK_AREA_AGREES(main, window, module);
            last = window;
            lastModule = module;
        }
        QVERIFY(opened >= 40);
        QVERIFY(main.close());
    }

    // 条码流水 opened from the tree twice quickly (two double-clicks, the next window opened at once),
    // then 出库单, a report and 菜单: each shows under its highlighted tab with the title and the tree
    // agreeing. Then windows close every way a user closes them (退出, the toolbar's "»", Ctrl+Q, the
    // tab's close box), the rightmost tab among them: after each, the highlighted tab's window shows and
    // no empty frame is left. An unknown serial in the serial box says so and opens nothing.
    void serialHistoryAmongOtherWindows()
    {
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        windowwalk::showMain(main, QSize(1024, 768));
        QTreeWidget* tree = main.tvModels();
        QTreeWidgetItem* flowNode = treeNode(main, QStringLiteral("frmSerNoFlow"));
        QVERIFY(flowNode);
        QVERIFY(user::doubleClickItem(tree, tree->indexFromItem(flowNode)));
        QVERIFY(user::doubleClickItem(tree, tree->indexFromItem(flowNode)));
        QPointer<QWidget> flow = windowOf(main, QStringLiteral("frmSerNoFlow"));
        QVERIFY(flow);
        QVERIFY(openFromTree(main, QStringLiteral("frmGoodsOut")));
        QPointer<QWidget> out = windowOf(main, QStringLiteral("frmGoodsOut"));
        settleWork();
        WORK_AREA_AGREES(main, out, QStringLiteral("frmGoodsOut"));
        QVERIFY(openFromTree(main, QStringLiteral("R01")));
        settleWork();
        QPointer<QWidget> stockReport = windowOf(main, QStringLiteral("R01"));
        WORK_AREA_AGREES(main, stockReport, QStringLiteral("R01"));
        QVERIFY(user::clickTab(&main, QStringLiteral("C1Tab1"), QStringLiteral("菜单")));
        settleWork();
        WORK_AREA_AGREES(main, main.HomePage(), QString());
        QVERIFY(user::clickTab(&main, QStringLiteral("C1Tab1"), flow->windowTitle()));
        settleWork();
        WORK_AREA_AGREES(main, flow, QStringLiteral("frmSerNoFlow"));
        QVERIFY(user::clickTab(&main, QStringLiteral("C1Tab1"), out->windowTitle()));
        settleWork();
        WORK_AREA_AGREES(main, out, QStringLiteral("frmGoodsOut"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));

        // the rightmost tab closed three ways: the left neighbour, highlighted, shows
        const auto closeRightmost = [&](const QString& module, auto close) {
            QVERIFY(openFromTree(main, module));
            settleWork();
            QPointer<QWidget> w = windowOf(main, module);
            QVERIFY(w);
            QTabBar* tabs = main.C1Tab1();
            QCOMPARE(tabs->currentIndex(), tabs->count() - 1);
            QWidget* neighbour = main.Windows()->WindowAt(tabs->count() - 2);
            close(w.data());
            settleWork();
            QVERIFY2(!w || !w->isVisible(), qPrintable(module));
            WORK_AREA_AGREES(main, neighbour, WorkAreaTabs::ModuleOf(neighbour));
        };
        closeRightmost(QStringLiteral("frmGoodsCheckIn"), [](QWidget* w) { QVERIFY(user::command(w, QStringLiteral("cmd_exit"))); });
        closeRightmost(QStringLiteral("frmGoodsMoveBox"), [](QWidget* w) { QVERIFY(user::command(w, QStringLiteral("cmdExit"))); });
        closeRightmost(QStringLiteral("frmOutlayManagement"), [](QWidget*) {
            QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        });
        // the same through the "»" wherever the window is narrow enough to fold its exit
        {
            QVERIFY(openFromTree(main, QStringLiteral("frmGoodsMoveBox")));
            settleWork();
            QPointer<QWidget> move = windowOf(main, QStringLiteral("frmGoodsMoveBox"));
            main.resize(800, 600);
            settleWork();
            bool folded = false;
            for (tav::FoldingToolBar* bar : move->findChildren<tav::FoldingToolBar*>())
                for (QWidget* item : bar->foldedItems())
                    folded = folded || item->objectName() == u"cmdExit";
            QVERIFY(user::command(move, QStringLiteral("cmdExit")));
            settleWork();
            QVERIFY(!move || !move->isVisible());
            WORK_AREA_AGREES(main, main.Windows()->Current(), WorkAreaTabs::ModuleOf(main.Windows()->Current()));
            main.resize(1024, 768);
            settleWork();
            if (!folded)
                qInfo("the exit of 移柜单 was not folded at 800x600");
        }

        // reports and the member messages by 退出 and by Ctrl+Q: no empty frame stays behind
        QVERIFY(user::clickTab(&main, QStringLiteral("C1Tab1"), stockReport->windowTitle()));
        QVERIFY(user::click(stockReport, QStringLiteral("cmd_exit")));
        settleWork();
        QVERIFY(!stockReport || !stockReport->isVisible());
        WORK_AREA_AGREES(main, main.Windows()->Current(), WorkAreaTabs::ModuleOf(main.Windows()->Current()));
        QVERIFY(openFromTree(main, QStringLiteral("R03")));
        settleWork();
        QPointer<QWidget> saleReport = windowOf(main, QStringLiteral("R03"));
        QVERIFY(saleReport);
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        settleWork();
        QVERIFY(!saleReport || !saleReport->isVisible());
        WORK_AREA_AGREES(main, main.Windows()->Current(), WorkAreaTabs::ModuleOf(main.Windows()->Current()));
        QVERIFY(openFromTree(main, QStringLiteral("frmSendMsg")));
        settleWork();
        QPointer<QWidget> messages = windowOf(main, QStringLiteral("frmSendMsg"));
        QVERIFY(messages);
        QVERIFY(user::click(messages, QStringLiteral("cmdExit")));
        settleWork();
        QVERIFY(!messages || !messages->isVisible());
        WORK_AREA_AGREES(main, main.Windows()->Current(), WorkAreaTabs::ModuleOf(main.Windows()->Current()));

        // 条码流水 closes by 退出 and, opened again, by Ctrl+Q
        QVERIFY(user::clickTab(&main, QStringLiteral("C1Tab1"), flow->windowTitle()));
        QVERIFY(user::click(flow, QStringLiteral("cmdExit")));
        settleWork();
        QVERIFY(!flow || !flow->isVisible());
        WORK_AREA_AGREES(main, main.Windows()->Current(), WorkAreaTabs::ModuleOf(main.Windows()->Current()));
        QVERIFY(openFromTree(main, QStringLiteral("frmSerNoFlow")));
        settleWork();
        flow = windowOf(main, QStringLiteral("frmSerNoFlow"));
        QVERIFY(flow);
        WORK_AREA_AGREES(main, flow, QStringLiteral("frmSerNoFlow"));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        settleWork();
        QVERIFY(!flow || !flow->isVisible());
        WORK_AREA_AGREES(main, main.Windows()->Current(), WorkAreaTabs::ModuleOf(main.Windows()->Current()));

        // 出库单 by its tab's close box
        const int outTab = main.Windows()->TabOf(out);
        QVERIFY(outTab > 0);
        QWidget* box = main.C1Tab1()->tabButton(outTab, QTabBar::RightSide);
        if (!box)
            box = main.C1Tab1()->tabButton(outTab, QTabBar::LeftSide);
        QVERIFY(box);
        QVERIFY(user::click(box));
        settleWork();
        QVERIFY(!out || !out->isVisible());
        WORK_AREA_AGREES(main, main.Windows()->Current(), WorkAreaTabs::ModuleOf(main.Windows()->Current()));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));

        // an unknown serial in the serial box: said in Chinese, nothing opened
        const int tabsBefore = main.C1Tab1()->count();
        QVERIFY(user::type(&main, QStringLiteral("txt_ser_no"), QStringLiteral("NOSUCH999")));
        QVERIFY(user::press(Qt::Key_Return));
        settleWork();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("条码NOSUCH999不存在！")});
        QCOMPARE(main.C1Tab1()->count(), tabsBefore);
        QVERIFY(!windowOf(main, QStringLiteral("frmSerNoFlow")));

        // So many windows that the strip scrolls: a report among them closed by its tab's close box
        // shows its left neighbour, and the strip stays where it was (it does not jump to 菜单)
        QTabBar* tabs = main.C1Tab1();
        for (const char* module : {"frmGoodsIn", "frmGoodsMove", "frmGoodsReturn", "frmCustomer", "frmVip",
                                   "frmGoodsMoveBox", "frmGoodsCheckIn", "frmGoodsOut", "frmOutlayManagement",
                                   "frmVipAjustPoint", "frmGoodsKind", "frmKind"}) {
            if (tabs->tabRect(0).left() < 0)
                break;
            QVERIFY(openFromTree(main, QString::fromLatin1(module)));
            settleWork();
        }
        QVERIFY(openFromTree(main, QStringLiteral("R03")));
        settleWork();
        QPointer<QWidget> report = windowOf(main, QStringLiteral("R03"));
        QVERIFY(report);
        QVERIFY(openFromTree(main, QStringLiteral("frmGoodsSplit")));
        settleWork();
        QVERIFY2(tabs->tabRect(0).left() < 0, "the tab strip does not scroll");
        QVERIFY(user::clickTab(&main, QStringLiteral("C1Tab1"), report->windowTitle()));
        settleWork();
        const int reportTab = main.Windows()->TabOf(report);
        QVERIFY(reportTab < tabs->count() - 1);
        QWidget* left = main.Windows()->WindowAt(reportTab - 1);
        QWidget* reportBox = tabs->tabButton(reportTab, QTabBar::RightSide);
        if (!reportBox)
            reportBox = tabs->tabButton(reportTab, QTabBar::LeftSide);
        QVERIFY(reportBox);
        QVERIFY(user::click(reportBox));
        settleWork();
        QVERIFY(!report || !report->isVisible());
        WORK_AREA_AGREES(main, left, WorkAreaTabs::ModuleOf(left));
        QVERIFY2(tabs->tabRect(0).left() < 0, "the tab strip went back to its start");

        // the module tree keeps the shown window's node in sight when another branch is opened
        QTreeWidgetItem* shownNode = main.Windows()->ShownNode();
        QVERIFY(shownNode);
        QTreeWidgetItem* shownTop = shownNode;
        while (shownTop->parent())
            shownTop = shownTop->parent();
        QTreeWidget* modules = main.tvModels();
        for (int i = 0; i < modules->topLevelItemCount(); ++i) {
            QTreeWidgetItem* other = modules->topLevelItem(i);
            if (other == shownTop || other->childCount() == 0)
                continue;
            if (other->isExpanded()) // folded first, as the user folds it
                QVERIFY(user::doubleClickItem(modules, modules->indexFromItem(other)));
            QVERIFY(user::doubleClickItem(modules, modules->indexFromItem(other)));
            QVERIFY(other->isExpanded());
            break;
        }
        for (QTreeWidgetItem* up = shownNode->parent(); up; up = up->parent())
            QVERIFY2(up->isExpanded(), qPrintable(up->text(0)));
        QVERIFY(main.close());
    }

    // Windows that open over a bill to serve it: 调拨单列表 of 调拨验收单 and 多品输入 of 出库单 open inside
    // the work area (not over the tree), with the keyboard in them; Esc closes them
    // at the first press, and so does their 退出; the bill below takes the clicks again.
    void helperWindowsOverTheirBill()
    {
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        windowwalk::showMain(main, QSize(1024, 768));
        const QRect area(main.MdiArea()->viewport()->mapToGlobal(QPoint(0, 0)), main.MdiArea()->viewport()->size());
        const auto helperShown = [&](const QString& name) -> QWidget* {
            QWidget* w = user::shownWindow(name);
            if (!w)
                return nullptr;
            // within the work area; one wider than it begins at its left edge, never over the tree
            const QRect frame = w->frameGeometry();
            const bool placed = frame.left() >= area.left() && frame.top() >= area.top()
                                && (area.contains(frame) || frame.width() > area.width() || frame.height() > area.height());
            if (!placed)
                qWarning("%s at %d,%d %dx%d outside the work area", qPrintable(name), w->x(), w->y(), w->width(), w->height());
            const bool keyboard = QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget());
            if (!keyboard)
                qWarning("%s has not the keyboard", qPrintable(name));
            return placed && keyboard ? w : nullptr;
        };

        QVERIFY(openFromTree(main, QStringLiteral("frmGoodsCheckIn")));
        settleWork();
        QWidget* checkIn = windowOf(main, QStringLiteral("frmGoodsCheckIn"));
        QVERIFY(user::command(checkIn, QStringLiteral("cmdadd")));
        settleWork();
        QVERIFY(user::command(checkIn, QStringLiteral("cmdQueryGoodsMove")));
        settleWork();
        QVERIFY(helperShown(QStringLiteral("frmQueryGoodsMove")));
        QVERIFY(user::press(Qt::Key_Escape));
        settleWork();
        QVERIFY(!user::shownWindow(QStringLiteral("frmQueryGoodsMove")));
        QVERIFY(user::command(checkIn, QStringLiteral("cmdQueryGoodsMove")));
        settleWork();
        QWidget* list = helperShown(QStringLiteral("frmQueryGoodsMove"));
        QVERIFY(list);
        QVERIFY(user::click(list, QStringLiteral("cmdExit")));
        settleWork();
        QVERIFY(!user::shownWindow(QStringLiteral("frmQueryGoodsMove")));
        QVERIFY(user::command(checkIn, QStringLiteral("cmdcancel")));
        settleWork();
        rec->clear();

        QVERIFY(openFromTree(main, QStringLiteral("frmGoodsOut")));
        settleWork();
        QWidget* out = windowOf(main, QStringLiteral("frmGoodsOut"));
        QVERIFY(user::command(out, QStringLiteral("cmdadd")));
        settleWork();
        QVERIFY(user::command(out, QStringLiteral("cmdInputSerNo")));
        settleWork();
        QVERIFY2(helperShown(QStringLiteral("frmGoodsStockShow")), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::press(Qt::Key_Escape));
        settleWork();
        QVERIFY(!user::shownWindow(QStringLiteral("frmGoodsStockShow")));
        // the bill takes the keyboard and the clicks again
        QVERIFY(user::command(out, QStringLiteral("cmdInputSerNo")));
        settleWork();
        QVERIFY(user::press(Qt::Key_Escape));
        settleWork();
        QVERIFY(!user::shownWindow(QStringLiteral("frmGoodsStockShow")));
        QVERIFY(user::command(out, QStringLiteral("cmdcancel")));
        settleWork();
        QVERIFY(main.close());
    }

    // A day's work by keys in three kinds of window, each left open when the next one opens: a bill
    // (积分调整单, with the member picker), the goods catalogue (商品编码) and a record window (分类字典).
    // After every save, cancel, check, confirmation and picker the toolbar's keys work at once, in that
    // window and no other, without a click into it: Ctrl+N puts the cursor into the first field, F9
    // asks before it checks, Esc gives up the entry after asking, Ctrl+Q closes and shows the left
    // neighbour with the keys in it.
    void keysAloneThroughTheDay()
    {
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        windowwalk::showMain(main, QSize(1024, 768));
        const auto keysIn = [](QWidget* w) {
            QWidget* f = QApplication::focusWidget();
            return f && (f == w || w->isAncestorOf(f));
        };
        const auto answerYes = [&] {
            rec->clear();
            rec->replies = {tav::MsgReply::Yes};
        };
#define KEYS_IN(w) QVERIFY2(keysIn(w), qPrintable(QStringLiteral("the keyboard is in '%1'").arg(user::focusedName())))

        // ---- 积分调整单 ----
        QVERIFY(openFromTree(main, QStringLiteral("frmVipAjustPoint")));
        settleWork();
        auto* points = qobject_cast<BillWindow*>(windowOf(main, QStringLiteral("frmVipAjustPoint")));
        QVERIFY(points);
        KEYS_IN(points);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(points->Handler().IsNew());
        QCOMPARE(user::focused(), static_cast<QWidget*>(points->Date(0)));
        // the member from the picker, a window of its own closed by Esc: the keys come back to the bill
        QVERIFY(user::command(points, QStringLiteral("cmdfrmQueryVIP")));
        settleWork();
        auto* picker = qobject_cast<frmQueryVIP*>(user::shownWindow(QStringLiteral("frmQueryVIP")));
        QVERIFY(picker);
        QVERIFY(user::click(picker, QStringLiteral("cmdClear")));
        QVERIFY(user::type(picker->Text(0), QStringLiteral("V00000001")));
        QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
        int member = -1;
        for (int r = 0; r < picker->ResultList()->rowCount() && member < 0; ++r)
            if (user::cellText(picker->ResultList(), r, QStringLiteral("vip_no")) == u"V00000001")
                member = r;
        QVERIFY2(member >= 0, qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::doubleClickCell(picker->ResultList(), member, QStringLiteral("vip_name")));
        QVERIFY(user::focus(picker->Text(0)));
        QVERIFY(user::press(Qt::Key_Escape));
        settleWork();
        QVERIFY(!user::shownWindow(QStringLiteral("frmQueryVIP")));
        KEYS_IN(points);
        tav::Grid* lines = points->listGrid();
        QCOMPARE(user::cellText(lines, 0, QStringLiteral("vip_no")), QStringLiteral("V00000001"));
        // the member's number takes no typing, and says so
        rec->clear();
        QVERIFY(user::clickCell(lines, 0, QStringLiteral("vip_no")));
        QVERIFY(user::typeHere(QStringLiteral("9")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("会员卡号不能直接输入，请用“会员”按钮选择会员！")});
        QCOMPARE(user::cellText(lines, 0, QStringLiteral("vip_no")), QStringLiteral("V00000001"));
        QVERIFY(user::editCell(lines, 0, QStringLiteral("adjust_point"), QStringLiteral("-20")));
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(points->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = points->BillNo();
        QVERIFY(bill.startsWith(u"JT"));
        KEYS_IN(points);
        // the shown bill's lines: neither the box that finds another bill (the keyboard goes there only
        // when the user does) nor the bill's own number, which the arrows and Edit go by
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        answerYes();
        QVERIFY(user::press(Qt::Key_F9));
        QCOMPARE(rec->shown.size(), size_t(1)); // the question before the check
        QCOMPARE(testdb::superExec(db, QStringLiteral("select check_status from tbVipAjustPoint where bill_no = $1"), {bill})
                     .rows->value(0, 0).toInt(),
                 1);
        KEYS_IN(points);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(points->Handler().IsNew());
        answerYes();
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(points->Handler().isView());
        QCOMPARE(rec->shown.size(), size_t(1)); // 是否撤销该单？
        KEYS_IN(points);

        // ---- 商品编码, the bill left open ----
        QVERIFY(openFromTree(main, QStringLiteral("frmGoodsKind")));
        settleWork();
        auto* kinds = qobject_cast<frmGoodsKind*>(windowOf(main, QStringLiteral("frmGoodsKind")));
        QVERIFY(kinds);
        KEYS_IN(kinds);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(kinds->Handler().IsNew());
        QCOMPARE(user::focusedName(), QStringLiteral("txtData"));
        QCOMPARE(tav::boundControl(user::focused())->index(), 2); // 商品编码, nothing preset around it
        for (int i : {5, 8, 9, 10})
            QCOMPARE(tav::findControl<tav::BoundCombo>(kinds, QStringLiteral("tcbData"), i)->text(), QString());
        // the entry typed field after field, Enter moving on
        for (const QString& typed : {QStringLiteral("ZK901"), QStringLiteral("键盘戒指"), QStringLiteral("足金"),
                                     QStringLiteral("足金")}) {
            QVERIFY(user::typeHere(typed));
            QVERIFY(user::press(Qt::Key_Return));
        }
        // passing through 销售方式 and 计价方式 by Enter keeps what the goods type brought
        const auto* saleType = tav::findControl<tav::BoundCombo>(kinds, QStringLiteral("tcbData"), 7);
        const QString chosenSaleType = saleType->tag();
        QVERIFY(!chosenSaleType.isEmpty());
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(saleType->tag(), chosenSaleType);
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(kinds->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(testdb::superExec(db, QStringLiteral("select count(*) from tbGoodsKind where goods_id = 'ZK901'"))
                     .rows->value(0, 0).toInt(),
                 1);
        KEYS_IN(kinds);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(kinds->Handler().IsNew());
        QCOMPARE(tav::boundControl(user::focused())->index(), 2);
        answerYes();
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(kinds->Handler().isView());
        KEYS_IN(kinds);

        // ---- 分类字典, both left open ----
        QVERIFY(openFromTree(main, QStringLiteral("frmKind")));
        settleWork();
        auto* dictionary = qobject_cast<RecordWindow*>(windowOf(main, QStringLiteral("frmKind")));
        QVERIFY(dictionary);
        KEYS_IN(dictionary);
        tav::Grid* entries = dictionary->RecordGrid();
        QVERIFY(user::command(dictionary, QStringLiteral("cmdedit")));
        QVERIFY(dictionary->Handler().IsUpdate());
        KEYS_IN(dictionary);
        // a double-click edits the cell clicked and stays on the window's tab
        QVERIFY(user::doubleClickCell(entries, 0, QStringLiteral("remark")));
        QCOMPARE(main.Windows()->Current(), static_cast<QWidget*>(dictionary));
        QVERIFY(entries->isEditing());
        QVERIFY(user::press(Qt::Key_Escape)); // the cell's own: the list stays in its edit
        QVERIFY(dictionary->Handler().IsUpdate());
        QVERIFY(user::editCell(entries, 0, QStringLiteral("remark"), QStringLiteral("键盘")));
        const QString list = dictionary->KeyControl()->text();
        const QString code = user::cellText(entries, 0, QStringLiteral("kind_no"));
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(dictionary->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(testdb::superExec(db, QStringLiteral("select remark from tbKind_dtl where type_no = $1 and kind_no = $2"),
                                   {list, code})
                     .rows->value(0, 0)
                     .toString(),
                 QStringLiteral("键盘"));
        KEYS_IN(dictionary);
        QVERIFY(user::command(dictionary, QStringLiteral("cmdedit")));
        answerYes();
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(dictionary->Handler().isView());
        KEYS_IN(dictionary);

        // ---- closed by keys, each showing its left neighbour with the keys in it ----
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        settleWork();
        WORK_AREA_AGREES(main, kinds, QStringLiteral("frmGoodsKind"));
        KEYS_IN(kinds);
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        settleWork();
        WORK_AREA_AGREES(main, points, QStringLiteral("frmVipAjustPoint"));
        KEYS_IN(points);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        answerYes();
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(points->Handler().isView());
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        settleWork();
        WORK_AREA_AGREES(main, main.HomePage(), QString());
#undef KEYS_IN
        QVERIFY(main.close());
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
#undef WORK_AREA_AGREES
