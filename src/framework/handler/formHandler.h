#pragma once
// The controller of one bill window. The window hands it itself, its key control (the bill
// number), the model name and the bill-number prefix when it loads, and routes its toolbar to it.
// The controller keeps the window in VIEW, NEW or UPDATE, asks the server for bills by the model's
// procedures (sp_<model>_show, sp_<model>_oprt, SP_<model>_CHECK), takes and gives back the
// server's edit lock, and enables the toolbar by the user's rights for the window.

#include "RecordSet.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class formHandler : public QObject
{
    Q_OBJECT

public:
    explicit formHandler(QObject* parent = nullptr);
    ~formHandler() override;

    bool IsEmpty() const;                 // no bill shown (the window's Tag is empty)
    QWidget* KeyObj() const { return keyObj_; }
    void SetKeyObj(QWidget* keyObj) { keyObj_ = keyObj; }
    QString OperateMode() const { return mode_; }
    // The window's lists were read and nothing they come from was saved since.
    bool HasGetData() const;
    bool IsUpdate() const { return mode_ == QLatin1String("UPDATE"); }
    bool IsNew() const { return mode_ == QLatin1String("NEW"); }
    bool isView() const { return mode_ == QLatin1String("VIEW"); }
    QString ModelName() const { return model_; }
    // Changes each time the window starts entering a bill (NEW) or editing one (UPDATE): a picker
    // opened for one entry writes into no later one.
    quint64 EditSession() const { return editSession_; }

    void FormLoad(QWidget* curForm, QWidget* KeyObj, const QString& commName, const QString& preChar,
                  bool isInitShow);
    // Connects the window's standard toolbar buttons (found by name) and its close request to this
    // controller, as every bill window routes them. A window adds its own steps around them; a
    // button named in own runs the window's step in place of the controller's.
    using Actions = QHash<QString, std::function<void()>>;
    void RouteToolbar(const Actions& own = {});

    // The rights row's field of that name is granted; false when it is 0, empty, missing or there is no row.
    bool GetRight(const QString& rightName) const;
    // Puts the keyboard on a place of window `form` as a server refusal names it ("field=bill_date",
    // "grid=Grid;row=2;field=qty": the line of that number), with what it holds selected; a window's own
    // refusal of a line sends it there the same way. False when the window has no such place.
    static bool FocusPlace(QWidget* form, const QString& place);
    void SetButtonRight();
    // Closes the window in VIEW (giving back its lock); refuses in NEW and UPDATE.
    bool FormUnLoad();

    void MoveNextBill();
    void MovePreBill();
    void MoveFirstBill();
    void MoveLastBill();
    void MoveBillByNo(const QString& keyNo);
    void RefreshData();
    // Checks (1) or unchecks (0) the bill shown, after asking the user; a window that has asked him in
    // its own words already (asked) does not ask again.
    void CheckBill(long value, bool asked = false);
    void PrintBill();
    void SearchBill();
    void CancelBill();
    // "-1" stands for the key control's text, which is then written back into billNo.
    bool DeleteBill(QString& billNo);
    void DirectDeleteBill(const QString& billNo);
    bool SaveBill(QString& billNo);
    // The grids whose rows are the bill's lines: SaveBill stores the bill only with a line in one of
    // them, and says so before the server is asked (none named: a record or setting saved without lines).
    void SetLineGrids(const QList<QWidget*>& grids);
    // What every save does before its first step, whatever key or button started it: the field being
    // typed in is taken through its own check, as Tab would take it (a cell being edited as the grid
    // takes it). False when that check refused the value; the refusal has been said.
    bool SaveMayStart();
    // The bill holds a line in its lines grids (or has none named); otherwise says so. SaveBill asks it
    // itself; a window whose save asks the server something before SaveBill asks it first.
    bool HoldsLines();
    // The key of the server's refusal of the last save ("" when it saved or failed otherwise), so that
    // a window can offer what that refusal allows (a supervisor's authorisation, say).
    const QString& LastSaveRefusal() const { return lastSaveRefusal_; }
    void EditBill();
    void NewBill();
    void InitEditStatus();
    void InitNewStatus();
    void SetDropDownData();
    // A record the lists are read from was saved or deleted (by this program): every window reads its
    // drop-down lists again at its next New or Edit.
    static void ListsChanged();
    void CancelDo();

signals:
    // VIEW, NEW or UPDATE changed; the window's controls that follow the mode listen.
    void modeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(const QString& mode);
    void QueryBill(int action, const QString& keyNo);
    bool LockBill();
    bool HasRight(const QString& name) const;
    void ShowCheckState(long value);
    void ShowChecker(const QString& operatorNo, const std::optional<QDateTime>& at);
    void UpdateLocalCheckStatus(long value);
    static void SetGridStatusOfControl(QWidget* control, bool editable, bool emptied);
    QString KeyText() const;
    void ForEachControl(const std::function<void(QWidget*)>& step);
    bool Delete(QString billNo);
    // Cancel of a new bill: the bill shown before it was begun, else the INI bill, else an empty window;
    // never the lines given up.
    void ShowAfterCancelledNew();
    bool ShowIfFound(int action, const QString& keyNo);
    void ClearWindow();
    bool CommitTyping();
    // No row of the window's grids holds a value without the key its lines are stored by; otherwise
    // says which line and puts the keyboard on it.
    bool KeyedLines();
    // No line leaves blank a cell the field dictionary marks as required ("*"): a blank one is told as
    // empty, naming its line and column, with the keyboard in it, before any rule between two cells.
    bool RequiredCellsFilled();

    QPointer<QWidget> form_;
    QPointer<QWidget> keyObj_;
    QString model_;
    QString preChar_;
    QString mode_ = QStringLiteral("VIEW");
    QString lastSaveRefusal_;
    tav::RecordSetPtr rights_;
    // the list generation (ListsChanged) the window's drop-down lists were read at; -1: never
    long long listsRead_ = -1;
    bool queryRunning_ = false;
    bool initShow_ = false;
    quint64 editSession_ = 0;
    QPointer<QWidget> searchWindow_;
    QString shownBeforeNew_; // the number of the bill shown when NEW began; empty when none was
    QList<QPointer<QWidget>> lineGrids_;
    bool saveStarted_ = false; // the save command passed SaveMayStart: its SaveBill need not ask again
};
