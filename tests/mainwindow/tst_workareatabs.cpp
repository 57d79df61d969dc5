// The work area's bookkeeping on plain windows: whichever way a window comes forward or goes (presented,
// a tab clicked or closed by its box, the window closing or hiding itself, the focus put into a window
// behind), the highlighted tab, the window on top of the work area, the frame's title and the tree's
// highlight name the same window, and no empty frame stays behind.
#include "UserInput.h"
#include "WorkAreaTabs.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// What the frame puts off to the next turns of the event loop (a frame that stays hidden, a window
// deleted later) done, as between a user's two actions.
void settleFrame()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A frame as the main window has it: tree, tab bar with the home page's tab, work area.
struct Frame
{
    QWidget frame;
    QTreeWidget* tree = new QTreeWidget(&frame);
    QTabBar* tabs = new QTabBar(&frame);
    QMdiArea* area = new QMdiArea(&frame);
    WorkAreaTabs* windows = nullptr;
    QWidget* home = nullptr;

    Frame()
    {
        auto* layout = new QHBoxLayout(&frame);
        auto* work = new QVBoxLayout;
        layout->addWidget(tree);
        work->addWidget(tabs);
        work->addWidget(area, 1);
        layout->addLayout(work, 1);
        tabs->setObjectName(QStringLiteral("C1Tab1"));
        tabs->addTab(QStringLiteral("菜单"));
        for (const char* key : {"frmA", "frmB", "frmC"}) {
            auto* node = new QTreeWidgetItem(tree);
            node->setText(0, QString::fromLatin1(key));
            node->setData(0, Qt::UserRole, QString::fromLatin1(key));
        }
        frame.setWindowTitle(QStringLiteral("珠宝"));
        windows = new WorkAreaTabs(area, tabs, tree, &frame, &frame);
        home = window("菜单", "frmMenu");
        windows->SetHome(home);
        frame.resize(900, 600);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        windows->Present(home);
    }

    // A window with a text box, as the module windows have (deleted when closed).
    static QWidget* window(const char* title, const char* module)
    {
        auto* w = new QWidget;
        w->setWindowTitle(QString::fromUtf8(title));
        w->setObjectName(QString::fromLatin1(module));
        w->setAttribute(Qt::WA_DeleteOnClose);
        auto* box = new QLineEdit(w);
        box->setObjectName(QStringLiteral("box"));
        (new QVBoxLayout(w))->addWidget(box);
        WorkAreaTabs::SetModule(w, QString::fromLatin1(module));
        return w;
    }

    QWidget* open(const char* title, const char* module)
    {
        QWidget* w = window(title, module);
        windows->Present(w);
        settleFrame();
        return w;
    }

    // The window the user sees: the top of the work area's stack of shown frames.
    QWidget* onTop() const
    {
        const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.crbegin(); it != stack.crend(); ++it)
            if ((*it)->isVisible())
                return (*it)->widget();
        return nullptr;
    }

    // What is wrong with the agreement of tab, work area, title and tree for the window expected.
    QString disagreement(QWidget* expected) const
    {
        QStringList wrong;
        if (windows->Current() != expected)
            wrong << QStringLiteral("tab '%1'").arg(tabs->tabText(tabs->currentIndex()));
        if (onTop() != expected)
            wrong << QStringLiteral("on top '%1'").arg(onTop() ? onTop()->windowTitle() : QString());
        if (!area->activeSubWindow() || area->activeSubWindow()->widget() != expected)
            wrong << QStringLiteral("active frame not it");
        const int tab = windows->TabOf(expected);
        if (tab < 0 || tabs->tabText(tab) != expected->windowTitle())
            wrong << QStringLiteral("tab text '%1'").arg(tab < 0 ? QString() : tabs->tabText(tab));
        if (frame.windowTitle() != windows->TitleFor(expected))
            wrong << QStringLiteral("title '%1'").arg(frame.windowTitle());
        const QString module = expected == home ? QString() : WorkAreaTabs::ModuleOf(expected);
        const QString node = tree->currentItem() && tree->currentItem()->isSelected()
                                 ? tree->currentItem()->data(0, Qt::UserRole).toString()
                                 : QString();
        if (node != module)
            wrong << QStringLiteral("tree '%1'").arg(node);
        // no frame without its window, no window without its tab
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isVisible() && (!sub->widget() || sub->widget()->isHidden()))
                wrong << QStringLiteral("an empty frame");
            else if (sub->isVisible() && windows->TabOf(sub->widget()) < 0)
                wrong << QStringLiteral("'%1' without a tab").arg(sub->widget()->windowTitle());
        return wrong.join(QStringLiteral(", "));
    }
};

#define FRAME_AGREES(f, w) QVERIFY2((f).disagreement(w).isEmpty(), qPrintable((f).disagreement(w)))

} // namespace

class TestWorkAreaTabs : public QObject
{
    Q_OBJECT

private slots:
    // Presented windows, tab clicks and the title and tree following; a caption change renames the tab.
    void presentAndSwitch()
    {
        Frame f;
        FRAME_AGREES(f, f.home);
        QWidget* a = f.open("甲", "frmA");
        FRAME_AGREES(f, a);
        QWidget* b = f.open("乙", "frmB");
        FRAME_AGREES(f, b);
        QCOMPARE(f.frame.windowTitle(), QStringLiteral("珠宝 - [乙]"));
        QVERIFY(user::clickTab(&f.frame, QStringLiteral("C1Tab1"), QStringLiteral("甲")));
        FRAME_AGREES(f, a);
        a->setWindowTitle(QStringLiteral("甲:SN1"));
        FRAME_AGREES(f, a);
        QCOMPARE(f.frame.windowTitle(), QStringLiteral("珠宝 - [甲:SN1]"));
        f.windows->Present(f.home);
        FRAME_AGREES(f, f.home);
        QCOMPARE(f.frame.windowTitle(), QStringLiteral("珠宝 - [菜单]"));
    }

    // The focus put into a window behind (a window focusing its own box later) brings it forward: the
    // tab, title and tree go with it rather than naming another window.
    void focusBehindBringsTabAlong()
    {
        Frame f;
        QWidget* a = f.open("甲", "frmA");
        QWidget* b = f.open("乙", "frmB");
        FRAME_AGREES(f, b);
        a->findChild<QLineEdit*>(QStringLiteral("box"))->setFocus();
        QApplication::processEvents();
        QWidget* shown = f.onTop();
        QVERIFY(shown == a || shown == b);
        FRAME_AGREES(f, shown);
    }

    // Closing: by the tab's box, by the window's own close (a 退出 button), by hiding itself; the
    // rightmost tab's close shows what the bar highlights; the home page's tab has no box.
    void closeEveryWay()
    {
        Frame f;
        QPointer<QWidget> a = f.open("甲", "frmA");
        QPointer<QWidget> b = f.open("乙", "frmB");
        QPointer<QWidget> c = f.open("丙", "frmC");
        QVERIFY(!f.tabs->tabButton(0, QTabBar::RightSide) && !f.tabs->tabButton(0, QTabBar::LeftSide));

        // the rightmost, by its own close
        c->close();
        settleFrame();
        QVERIFY(!c || c->isHidden());
        FRAME_AGREES(f, f.windows->Current());
        QCOMPARE(f.windows->Current(), b.data());

        // a window in the middle by its tab's box: the highlighted one stays in front
        f.windows->Present(a);
        QWidget* box = f.tabs->tabButton(f.windows->TabOf(b), QTabBar::RightSide);
        if (!box)
            box = f.tabs->tabButton(f.windows->TabOf(b), QTabBar::LeftSide);
        QVERIFY(box);
        QVERIFY(user::click(box));
        settleFrame();
        QVERIFY(!b);
        FRAME_AGREES(f, a);

        // a window that only hides itself inside its frame leaves no empty frame
        QWidget* d = f.open("丁", "frmB");
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->hide();
        settleFrame();
        FRAME_AGREES(f, f.windows->Current());
        QCOMPARE(f.windows->Current(), a.data());
        // and comes back with its tab when presented again
        f.windows->Present(d);
        FRAME_AGREES(f, d);

        // the form services' RemoveTab as a window closing calls it, before it goes
        f.windows->RemoveTab(d);
        d->close();
        settleFrame();
        FRAME_AGREES(f, f.windows->Current());
        QCOMPARE(f.windows->TabOf(d), -1);
        QCOMPARE(f.tabs->count(), 2);
        // the home page stays whatever is asked
        f.windows->RemoveTab(f.home);
        QCOMPARE(f.tabs->count(), 2);
    }
};

QTEST_MAIN(TestWorkAreaTabs)
#include "tst_workareatabs.moc"
#undef FRAME_AGREES
