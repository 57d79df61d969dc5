#pragma once
// The main window's bookkeeping of its open windows: one tab per window of the work area, tied to the
// window itself (not to its caption, which may change or repeat), the window shown in the work area,
// the main window's title and the module tree's highlight always naming the same window. Whichever
// way the work area changes (a window presented, a tab clicked or closed, a window that closes or hides
// itself, a window the work area activates because a control in it took the focus), the other three
// follow. A closed tab, however it closes, hands over to its left neighbour, and the tab strip stays
// where it was. The first tab is the home page's and cannot be closed.

#include <QObject>
#include <QPointer>
#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class WorkAreaTabs : public QObject
{
    Q_OBJECT
public:
    // The tab bar must hold the home page's tab (index 0) already; frame is the window whose title
    // names the shown window.
    WorkAreaTabs(QMdiArea* area, QTabBar* tabs, QTreeWidget* tree, QWidget* frame, QObject* parent = nullptr);

    // The home page: the first tab.
    void SetHome(QWidget* home);
    // The frame's own title, to which the shown window's caption is added.
    void SetBaseTitle(const QString& title);
    QString BaseTitle() const { return baseTitle_; }

    // Shows the window in the work area under its tab (made when it has none), its tab highlighted.
    void Present(QWidget* window);
    // Brings the window's tab forward when the window is in the work area (a window outside it has
    // no tab); the form services' Tabshow.
    void ShowTab(QWidget* window);
    // The window is closing: its tab goes, and the tab the bar highlights then is shown; the form
    // services' RemoveTab.
    void RemoveTab(QWidget* window);

    // The window of a tab; the tab of a window (-1 when none).
    QWidget* WindowAt(int index) const;
    int TabOf(const QWidget* window) const;
    // The window of the highlighted tab.
    QWidget* Current() const;
    // The module the window was opened as (the tree's key): set by the opener, else the registry's
    // name of the window; empty when neither.
    static QString ModuleOf(const QWidget* window);
    static void SetModule(QWidget* window, const QString& module);
    // The title the frame has while the window is shown.
    QString TitleFor(const QWidget* window) const;
    // The tree's node of the window shown (none for the home page or a window without a node).
    QTreeWidgetItem* ShownNode() const;

public slots:
    // Title and tree back to the window shown (a window outside the work area, opened from the tree,
    // has gone).
    void FollowCurrent();

signals:
    // Another window is now the one shown in the work area.
    void windowShown(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiSubWindow* SubOf(const QWidget* window) const;
    QMdiSubWindow* Adopt(QWidget* window);
    // Tab, title and tree to the window now shown.
    void Follow(QWidget* window);
    void OnTabChanged(int index);
    void OnSubActivated(QMdiSubWindow* sub);
    void DropTab(const QWidget* window);
    void WhenHidden(QMdiSubWindow* sub);
    QTreeWidgetItem* NodeOf(const QString& module) const;

    QPointer<QMdiArea> area_;
    QPointer<QTabBar> tabs_;
    QPointer<QTreeWidget> tree_;
    QPointer<QWidget> frame_;
    QPointer<QWidget> home_;
    QPointer<QWidget> shown_;
    QString baseTitle_;
    bool following_ = false;
    bool holdFollow_ = false; // a window is closing: the work area's own activations are not followed
};
