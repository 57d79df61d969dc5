#pragma once
// The program's main window: the user's module tree, one tab per open window over the work area in
// which every business window opens, the home page, the banner with the day's gold price, the status
// bar, the menus, the one-second timer (program version and gold price) and the scale on the serial
// port. It keeps one server connection of its own for the timer's queries.

#include <QMainWindow>
#include <QStringList>
#include <memory>

class QMdiArea;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class QLabel;
class QAction;
class QSerialPort;
class ScaleAssembler;
class WorkAreaTabs;

class frmMDImain : public QMainWindow
{
    Q_OBJECT
public:
    explicit frmMDImain(QWidget* parent = nullptr);
    ~frmMDImain() override;

    // Opens the window of the form name (run right first); callers: the tree and the home page.
    Q_INVOKABLE void ShowModels(const QString& modelNo);
    // Opens (or brings back) the report window of a report module.
    Q_INVOKABLE void ShowReport(const QString& modelNo, const QString& modelName, const QString& reportName);
    // Builds the module tree from the server.
    void LoadMenu();
    // Whether "显示图片" is checked: the goods-picture window shows pictures only then.
    Q_INVOKABLE bool GetShowImage() const;
    // Whether a process of this workstation runs a program whose name contains the text (any case).
    static bool CheckApplicationIsRun(const QString& szExeFileName);

    // Controls other windows reach: the tab strip, the work area, the tree.
    QTabBar* C1Tab1() const;
    QMdiArea* MdiArea() const;
    QTreeWidget* tvModels() const;
    QLabel* lblMetalPrice() const;
    QLabel* StatusPanel(int index) const; // 1 … 9
    QWidget* HomePage() const;
    QAction* Action(const QString& name) const;
    // The bookkeeping of the work area's windows and their tabs.
    WorkAreaTabs* Windows() const;
    short TickCount() const;

    // Device names of the scale ports 1, 2, 3 …; a port number beyond the list does not exist.
    void SetScalePortNames(const QStringList& devices);
    bool ScalePortOpen() const;
    const QString& ScaleInput() const;

    // Closes every other window in order; false when one refused (its tab is then selected).
    bool CloseOtherWindows();

public slots:
    // Loads the window once and shows it maximised.
    void ShowMain();
    // The one-second timer's step.
    void TimerTick();
    void ToggleScalePort();
    void RefreshConnect();
    void ReLogin();
    void ShowHomePage();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Opens the module of a tree node (a double-click or Enter on it).
    void OpenTreeItem(QTreeWidgetItem* item);

private:
    void Load();
    void CheckProgramVersion();
    void ShowGoldPrice();
    void OnScaleReadyRead();
    void PresentWindow(QWidget* window);

    struct Private;
    std::unique_ptr<Private> d;
};
