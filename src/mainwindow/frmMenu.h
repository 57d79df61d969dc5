#pragma once
// The home page, the first window of the main window (tab "菜单"): up to ten shortcut buttons for
// the modules the user works with most, and the bills not yet audited within a date range, each
// opened with a double-click.

#include <QIcon>
#include <QWidget>
#include <memory>

class QDateEdit;
class QToolButton;
namespace tav {
class Grid;
}

class frmMenu : public QWidget
{
    Q_OBJECT
public:
    // The shortcuts open their modules through the main window's ShowModels and ShowReport, called by
    // name: the home page knows nothing more of the window it sits in.
    explicit frmMenu(QWidget* mainWindow, QWidget* parent = nullptr);
    ~frmMenu() override;

    QToolButton* cmdCommon(int index) const; // 0 … 9
    QDateEdit* dateBeginDate() const;
    QDateEdit* dateEndDate() const;
    tav::Grid* listGrid() const;

    // "查询": the unaudited bills of the date range; "查询全部": up to the end date.
    void QueryUnauditedBills(bool all = false);
    // The unaudited bills again, as the last query asked for them: the list is current whenever the
    // home page is shown (a bill saved a moment ago is in it).
    void RefreshUnauditedBills();
    void LoadShortcutButtons();
    void OpenSelectedBill();

    // The main window's image list: seven pictures by key.
    static QIcon ImageListIcon(const QString& key);
    static bool HasImageKey(const QString& key);

private:
    void ClickShortcut(int index);
    struct Private;
    std::unique_ptr<Private> d;
};
