#include "WorkAreaTabs.h"

#include "CommandKeys.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "HelperRegistry.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
namespace work_area_tabs {

constexpr const char* ModuleProperty = "tavaroModule";

quintptr keyOf(const QWidget* window)
{
    return reinterpret_cast<quintptr>(window);
}

// The keyboard back into the window: to the field it had last, else to the window itself (which
// hands it on to its first field).
void focusInside(QWidget* window)
{
    QWidget* last = window->focusWidget();
    if (last && last != window && window->isAncestorOf(last) && last->isVisible() && last->isEnabled())
        last->setFocus(Qt::TabFocusReason);
    else
        window->setFocus(Qt::TabFocusReason);
}

} // namespace work_area_tabs
} // namespace

WorkAreaTabs::WorkAreaTabs(QMdiArea* area, QTabBar* tabs, QTreeWidget* tree, QWidget* frame, QObject* parent)
    : QObject(parent), area_(area), tabs_(tabs), tree_(tree), frame_(frame)
{
    baseTitle_ = frame ? frame->windowTitle() : QString();
    tabs_->setTabsClosable(true);
    // a closed tab hands over to its left neighbour, whichever way it closes
    tabs_->setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    connect(tabs_, &QTabBar::currentChanged, this, &WorkAreaTabs::OnTabChanged);
    // a click on the highlighted tab brings its window forward too, with the keyboard in it
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0)
            return;
        OnTabChanged(index);
        if (QWidget* w = WindowAt(index))
            work_area_tabs::focusInside(w);
    });
    connect(tabs_, &QTabBar::tabCloseRequested, this, [this](int index) {
        QPointer<QWidget> w = WindowAt(index);
        if (!w || w == home_)
            return;
        // The window shown afterwards: the left neighbour of the closed one, or the one shown now when
        // another tab's box was clicked; not what the work area would bring forward by its own order.
        QPointer<QWidget> next = index == tabs_->currentIndex() ? WindowAt(index - 1) : Current();
        QMdiSubWindow* sub = SubOf(w);
        if (!sub) {
            DropTab(w);
            return;
        }
        // the window may refuse (a bill being entered); its tab goes when it closes
        holdFollow_ = true;
        const bool closed = sub->close();
        holdFollow_ = false;
        if (closed && w)
            DropTab(w);
        QWidget* shown = closed ? next.data() : w.data();
        if (shown && SubOf(shown) && !SubOf(shown)->isHidden())
            Present(shown);
    });
    connect(area_, &QMdiArea::subWindowActivated, this, &WorkAreaTabs::OnSubActivated);
}

void WorkAreaTabs::SetHome(QWidget* home)
{
    home_ = home;
    if (tabs_->count() == 0)
        tabs_->addTab(home ? home->windowTitle() : QString());
    tabs_->setTabData(0, QVariant::fromValue(work_area_tabs::keyOf(home)));
    // the home page stays: its tab has no close box
    for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
        if (QWidget* box = tabs_->tabButton(0, side)) {
            tabs_->setTabButton(0, side, nullptr);
            box->deleteLater();
        }
}

void WorkAreaTabs::SetBaseTitle(const QString& title)
{
    baseTitle_ = title;
    Follow(Current());
}

QMdiSubWindow* WorkAreaTabs::SubOf(const QWidget* window) const
{
    auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    return sub && sub->mdiArea() == area_ ? sub : nullptr;
}

QWidget* WorkAreaTabs::WindowAt(int index) const
{
    if (!tabs_ || !area_ || index < 0 || index >= tabs_->count())
        return nullptr;
    const quintptr key = tabs_->tabData(index).value<quintptr>();
    if (!key)
        return nullptr;
    // only a window still in the work area (a tab never outlives its window: see Adopt)
    for (QMdiSubWindow* sub : area_->subWindowList())
        if (work_area_tabs::keyOf(sub->widget()) == key)
            return sub->widget();
    return nullptr;
}

int WorkAreaTabs::TabOf(const QWidget* window) const
{
    if (!window || !tabs_)
        return -1;
    for (int i = 0; i < tabs_->count(); ++i)
        if (tabs_->tabData(i).value<quintptr>() == work_area_tabs::keyOf(window))
            return i;
    return -1;
}

QWidget* WorkAreaTabs::Current() const
{
    if (!tabs_)
        return nullptr;
    return WindowAt(tabs_->currentIndex());
}

QString WorkAreaTabs::ModuleOf(const QWidget* window)
{
    if (!window)
        return {};
    const QString own = window->property(work_area_tabs::ModuleProperty).toString();
    if (!own.isEmpty())
        return own;
    const QString report = window->property("reportModelNo").toString();
    if (!report.isEmpty())
        return report;
    return FormRegistry::instance().NameOf(window);
}

void WorkAreaTabs::SetModule(QWidget* window, const QString& module)
{
    if (window)
        window->setProperty(work_area_tabs::ModuleProperty, module);
}

QString WorkAreaTabs::TitleFor(const QWidget* window) const
{
    // the form the work area itself gives the frame's title while a window is shown maximised
    if (!window || window->windowTitle().isEmpty())
        return baseTitle_;
    return QStringLiteral("%1 - [%2]").arg(baseTitle_, window->windowTitle());
}

QMdiSubWindow* WorkAreaTabs::Adopt(QWidget* window)
{
    QMdiSubWindow* sub = area_->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // every window of the work area has the toolbar's keys (Ctrl+Q closes it, as its 退出 does) and
    // keeps the keyboard; a window that wired them itself keeps its own
    CommandKeys::Wire(window);
    sub->installEventFilter(this);
    window->installEventFilter(this);
    QPointer<QWidget> guarded = window;
    connect(window, &QWidget::windowTitleChanged, this, [this, guarded](const QString& title) {
        const int index = TabOf(guarded);
        if (index >= 0)
            tabs_->setTabText(index, title);
        if (guarded && Current() == guarded)
            Follow(guarded);
    });
    // A window deleted by itself takes its tab and its frame with it: no empty frame stays behind.
    const quintptr key = work_area_tabs::keyOf(window);
    QPointer<QMdiSubWindow> frame = sub;
    connect(window, &QObject::destroyed, this, [this, key, frame] {
        if (!tabs_)
            return; // the frame is going, tab bar first
        for (int i = 0; i < tabs_->count(); ++i)
            if (tabs_->tabData(i).value<quintptr>() == key) {
                const bool wasCurrent = i == tabs_->currentIndex();
                following_ = true;
                tabs_->removeTab(i);
                following_ = false;
                if (wasCurrent)
                    OnTabChanged(tabs_->currentIndex());
                break;
            }
        if (frame)
            frame->deleteLater();
    });
    return sub;
}

void WorkAreaTabs::Present(QWidget* window)
{
    if (!window || !area_)
        return;
    QMdiSubWindow* sub = SubOf(window);
    if (!sub)
        sub = Adopt(window);
    following_ = true;
    sub->showMaximized();
    window->show();
    area_->setActiveSubWindow(sub);
    if (TabOf(window) < 0) {
        const int index = tabs_->addTab(window->windowTitle());
        tabs_->setTabData(index, QVariant::fromValue(work_area_tabs::keyOf(window)));
    }
    following_ = false;
    Follow(window);
    work_area_tabs::focusInside(window);
}

void WorkAreaTabs::ShowTab(QWidget* window)
{
    if (SubOf(window))
        Present(window);
}

void WorkAreaTabs::RemoveTab(QWidget* window)
{
    DropTab(window);
}

void WorkAreaTabs::DropTab(const QWidget* window)
{
    if (!tabs_)
        return;
    const int index = TabOf(window);
    if (index <= 0)
        return; // no tab, or the home page's, which stays
    const bool wasCurrent = index == tabs_->currentIndex();
    following_ = true;
    tabs_->removeTab(index);
    following_ = false;
    // the work area shows what the tab bar now highlights
    if (wasCurrent)
        OnTabChanged(tabs_->currentIndex());
}

void WorkAreaTabs::FollowCurrent()
{
    Follow(Current());
}

void WorkAreaTabs::OnTabChanged(int index)
{
    if (following_)
        return;
    QWidget* window = WindowAt(index);
    QMdiSubWindow* sub = SubOf(window);
    if (!sub)
        return;
    following_ = true;
    sub->showMaximized();
    area_->setActiveSubWindow(sub);
    following_ = false;
    Follow(window);
}

void WorkAreaTabs::OnSubActivated(QMdiSubWindow* sub)
{
    // nullptr: the whole frame lost the keyboard to another window (a dialog); nothing changed inside.
    // While a window closes, the work area's choice of the next one is not followed: the closed tab's
    // neighbour comes forward once it has gone, and the tab strip stays where it was meanwhile.
    if (following_ || holdFollow_ || !tabs_ || !sub || !sub->widget() || sub->isHidden())
        return;
    QWidget* window = sub->widget();
    if (FormHelper::IsUnloading(window))
        return;
    if (TabOf(window) < 0) {
        // a window the work area brought forward on its own (a control in it took the focus)
        following_ = true;
        const int index = tabs_->addTab(window->windowTitle());
        tabs_->setTabData(index, QVariant::fromValue(work_area_tabs::keyOf(window)));
        following_ = false;
    }
    if (!sub->isMaximized())
        sub->showMaximized();
    Follow(window);
}

void WorkAreaTabs::WhenHidden(QMdiSubWindow* sub)
{
    QWidget* window = sub->widget();
    const int index = TabOf(window);
    if (index <= 0)
        return;
    // What the bar highlights once the tab has gone (its left neighbour): the work area shows that,
    // not the window it would bring forward by its own order, which is not followed meanwhile.
    QPointer<QWidget> successor = index == tabs_->currentIndex() ? WindowAt(index - 1) : Current();
    QPointer<QMdiSubWindow> frame = sub;
    QPointer<QWidget> gone = window;
    holdFollow_ = true;
    // The work area hides a frame for a moment when it rearranges them: only a frame that stays hidden
    // has closed.
    QTimer::singleShot(0, this, [this, frame, gone, successor] {
        holdFollow_ = false;
        if (frame && !frame->isHidden()) {
            // what the work area brought forward meanwhile is followed now
            if (QMdiSubWindow* active = area_->activeSubWindow())
                OnSubActivated(active);
            return;
        }
        if (gone)
            DropTab(gone);
        QMdiSubWindow* next = SubOf(successor);
        if (next && !next->isHidden() && (Current() != successor || area_->activeSubWindow() != next))
            Present(successor);
        else
            FollowCurrent();
    });
}

QTreeWidgetItem* WorkAreaTabs::NodeOf(const QString& module) const
{
    if (module.isEmpty() || !tree_)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->childCount() == 0
            && (*it)->data(0, HelperRegistry::TreeKeyRole).toString().compare(module, Qt::CaseInsensitive) == 0)
            return *it;
    return nullptr;
}

QTreeWidgetItem* WorkAreaTabs::ShownNode() const
{
    QWidget* window = Current();
    return window && window != home_ ? NodeOf(ModuleOf(window)) : nullptr;
}

void WorkAreaTabs::Follow(QWidget* window)
{
    if (!tabs_)
        return;
    const int index = TabOf(window);
    if (index >= 0 && index != tabs_->currentIndex()) {
        following_ = true;
        tabs_->setCurrentIndex(index);
        following_ = false;
    }
    if (frame_)
        frame_->setWindowTitle(TitleFor(window));
    if (window && window != shown_) {
        shown_ = window;
        emit windowShown(window);
    }
    if (!tree_)
        return;
    QTreeWidgetItem* node = window == home_ ? nullptr : NodeOf(ModuleOf(window));
    if (!node) {
        tree_->setCurrentItem(nullptr);
        tree_->clearSelection();
        return;
    }
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree_->setCurrentItem(node);
    tree_->scrollToItem(node);
}

bool WorkAreaTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide)
        return QObject::eventFilter(watched, event);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
        // closed or hidden on purpose (not with the whole frame)
        if (sub->isHidden() && sub->widget())
            WhenHidden(sub);
    } else if (auto* window = qobject_cast<QWidget*>(watched)) {
        // a window that closed or hid itself inside its frame takes the frame away with it (once it
        // stays hidden: the work area hides and shows its windows for a moment when it rearranges)
        QMdiSubWindow* sub = SubOf(window);
        if (sub && window->isHidden() && !sub->isHidden()) {
            QPointer<QMdiSubWindow> frame = sub;
            QPointer<QWidget> guarded = window;
            QTimer::singleShot(0, this, [frame, guarded] {
                if (frame && guarded && guarded->isHidden() && !frame->isHidden())
                    frame->hide();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_WorkAreaTabs.cpp"
