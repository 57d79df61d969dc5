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
#include "frmMDImain.h"
#include "frmQuery.h"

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
#include <QPushButton>
#include <QScrollArea>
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
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
