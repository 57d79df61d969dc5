#pragma once
// The base of every bill window: it builds the standard controls under their fixed names (the
// toolbar, the key row with the go-to box, the header fields, the function bar, the grids and the
// scan box), owns the window's one formHandler and wires them to it the one common way. A window
// names what is its own in a bill::Plan and overrides only the steps it changes.

#include "BillPlan.h"
#include "formHandler.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

class QAbstractButton;
class QBoxLayout;
class QHBoxLayout;
class QTabWidget;
class QVBoxLayout;

namespace tav {
class BoundCheck;
class BoundCombo;
class BoundContainer;
class BoundDate;
class BoundNumber;
class BoundText;
class FoldingToolBar;
class Grid;
} // namespace tav

class BillWindow : public QWidget
{
    Q_OBJECT

public:
    // Builds the controls; the derived window adds its own and then calls Load().
    explicit BillWindow(const bill::Plan& plan, QWidget* parent = nullptr);
    ~BillWindow() override;

    // Shows that bill (the bill search and the go-to-bill service call it by name).
    Q_INVOKABLE void ShowBill(const QString& billNo);
    // The stock input window's hand-back of the rows it appended; nothing unless a window says so.
    Q_INVOKABLE virtual void InputSerNoCallBack(int row, int RSCount);

    formHandler& Handler() { return handler_; }
    const formHandler& Handler() const { return handler_; }
    const bill::Plan& WindowPlan() const { return plan_; }
    tav::Grid* listGrid() const { return grids_.value(0); }
    tav::Grid* GridNamed(const QString& name) const;
    tav::BoundText* KeyControl() const { return key_; }
    // The number of the bill in the key field.
    QString BillNo() const;
    tav::BoundText* Text(int index) const { return texts_.value(index); }
    tav::BoundNumber* Number(int index) const { return numbers_.value(index); }
    tav::BoundDate* Date(int index) const { return dates_.value(index); }
    tav::BoundCombo* Combo(int index) const { return combos_.value(index); }
    tav::BoundCheck* CheckBox() const { return chkok_; }
    tav::BoundText* ScanBox() const { return txtInput_; }
    // Where the bill takes the code of its next piece, made ready for it: the scan box where the window
    // has one; a window whose lines take the code in a cell names that cell of the line being started,
    // made current, and gives its grid. nullptr when the bill takes no code now.
    virtual QWidget* CodeEntry();
    QAbstractButton* Button(const char* name) const;
    // The tool tip a command button had before its key was added to it (what messages quote of the
    // button); the tool tip itself where no key was added.
    static QString CommandTip(const QAbstractButton* button);
    // A box that shows what the window computes (a total of the lines, a member's name found by his
    // card, points): it takes no typing and no Tab stop in any mode.
    static void ShowsComputed(QWidget* box);

protected:
    // FormLoad with the plan's model and prefix, then the wiring of every standard control.
    void Load();

    // Toolbar steps. The defaults are the controller's; a window that does more overrides them.
    virtual void OnNew();
    virtual void AfterNew() {}
    virtual void OnEdit();
    virtual void AfterEdit() {}
    virtual bool OnSave();
    virtual void OnCancel();
    virtual void OnDelete();
    virtual void OnCheck(long value);
    // cmdDelRow: the current row of listGrid leaves the grid; a shown bill keeps its lines.
    virtual void DeleteRow();
    // A header combo got the focus: the window loads its list for that field (by its DataField).
    virtual void ComboFocused(tav::BoundCombo* combo) {}
    // A header combo lost the focus, after its text was trimmed and its code taken.
    virtual void ComboLeft(tav::BoundCombo* combo) {}
    // A cell edit of a grid was accepted (after the code-to-name resolution).
    virtual void CellEdited(tav::Grid& grid, int column) {}
    // The scan box's Enter or cmdOK, never in VIEW (unless the plan's scan starts a bill).
    virtual void Scan() {}
    // A scan as the scan box's Enter runs it (a window's own scan button calls it too): Scan(), then
    // the box's text selected whatever the answer, the next scan replacing it.
    void RunScan();
    // The one scan of a stock piece into listGrid: the scan box's serial, once per grid, looked up in
    // the stock of deptNo; the scan box keeps the focus with its text selected. False when nothing
    // was added (empty, already a line, no stock: the look-ups say why).
    bool ScanStockPiece(const QString& deptNo);
    // The same with the window's own look-up of the serial (it adds the rows it finds).
    bool ScanPiece(const std::function<void(const QString& serNo)>& lookUp);

    // A read-only line under the grids (txt_msg) where the server's answers to a save's checks stay
    // readable; made where the window calls it, so it takes its place in the tab order there.
    tav::BoundText* AddMessageLine();
    // Asks the procedure whether the codes of the document (XML, one DETAIL a code) may be saved on
    // this bill. Its "info" answer goes into the message line; a non-empty one is also shown under
    // the refusal's message key, and the save must stop (false, as when the call failed).
    bool CodesAcceptedByServer(const QString& procedure, const QString& document, const QString& refusalKey);
    // The save of a bill whose lines carry codes of their own (serials, material bar codes), once the
    // window has made the missing ones: each code once in listGrid (else the repeats are shown), the
    // codes accepted by the server, the lines numbered in order and found valid; then the bill is
    // saved as a new number or under its own.
    bool SaveCodedLines(const QString& codeColumn, const std::function<bool()>& codesAccepted,
                        const std::function<bool()>& linesValid);

    // A combo left without a choice (its rows kept): where the framework's first row would choose for
    // the user something he must choose himself (a customer, a role).
    static void LeaveUnchosen(tav::BoundCombo* combo);

    // Layout places for the window's own controls.
    QVBoxLayout* Body() const { return body_; }
    QHBoxLayout* KeyRow() const { return keyRow_; }
    QHBoxLayout* GridRow() const { return gridRow_; }
    // Grids of the grid row moved onto the tabs of one tab box, which stands first in the row with the
    // stretch given (the goods and trade-in lines of the sale bills).
    // The button of that name, where the window has one, runs slot when clicked.
    void OnClick(const char* name, std::function<void()> slot);
    // The button of that name opens the column settings of a grid beside the lines.
    void ConfigButton(const char* name, tav::Grid* grid);
    // A grid beside the lines keeps its current row's line number (seq_no) as the lines do.
    void NumberRows(tav::Grid* grid);
    QTabWidget* TabGrids(const QString& name, const QList<std::pair<tav::Grid*, QString>>& tabs, int stretch);
    tav::BoundContainer* HeaderFrame() const { return frameMain_; }
    tav::FoldingToolBar* ToolBar() const { return toolbar_; }
    tav::FoldingToolBar* FunctionBar() const { return functions_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolBar();
    void BuildKeyRow();
    void BuildHeader();
    void BuildFunctionBar();
    void BuildGrids();
    // Who made, changed and checked the bill, and when: the contract's audit boxes under "单据信息：".
    void BuildBillInfo();
    // The scan box after the header fields, the go-to box last.
    void PlaceInTabOrder();
    // After New: the focus in the first field unless the window put it in one.
    void FocusFirstField(const QWidget* before);
    void WireFields();
    void WireGrid(tav::Grid* grid, const bill::GridPlan& plan);
    void ShowLinePicture();
    void ComboLostFocus(tav::BoundCombo* combo);
    bool ScanOpen() const;
    void FollowModeWithScan();

    bill::Plan plan_;
    formHandler handler_;
    tav::FoldingToolBar* toolbar_ = nullptr;
    tav::FoldingToolBar* functions_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QHBoxLayout* keyRow_ = nullptr;
    QHBoxLayout* gridRow_ = nullptr;
    tav::BoundContainer* frameMain_ = nullptr;
    tav::BoundText* key_ = nullptr;
    tav::BoundCheck* chkok_ = nullptr;
    tav::BoundText* txtInput_ = nullptr;
    tav::BoundText* txtMsg_ = nullptr;
    QList<tav::BoundText*> texts_;
    QList<tav::BoundNumber*> numbers_;
    QList<tav::BoundDate*> dates_;
    QList<tav::BoundCombo*> combos_;
    QList<tav::Grid*> grids_;
    QList<QWidget*> fields_; // the header fields, key control included, for their focus and keys
    int lastPictureRow_ = -1;
};
