#pragma once
// The body that the goods and the material stock pickers share: a top-most window where a code is
// scanned or typed, with the wanted quantity and weight and optionally a counter and a tray of the
// caller's department; the stock found goes into the caller's grid after its lines, or, when the code
// lies in several places (or is asked with no amount), into the window's own list, from which the row
// buttons take all rows or the rows of one tray. Each hand-over is told in the window ("已加入：…") and
// clears the code and the amount, and the same rows handed over twice running are asked about first. The two
// pickers differ in how a code is checked, looked up and handed over.

#include "Decimal.h"
#include "PickTarget.h"
#include "RecordSet.h"

#include <QWidget>

namespace tav {
class BoundButton;
class BoundCombo;
class BoundContainer;
class BoundNumber;
class BoundText;
class Grid;
} // namespace tav
class QLabel;

class StockInputWindow : public QWidget
{
    Q_OBJECT

public:
    ~StockInputWindow() override;

    tav::BoundText* txtInput() const { return txtInput_; }
    tav::BoundNumber* txtQty() const { return txtQty_; }
    tav::BoundNumber* txtWgt() const { return txtWgt_; }
    tav::BoundCombo* Combo(int index) const;
    tav::Grid* listGrid() const { return listGrid_; }
    // What the last hand-over took, as the window tells it (empty before the first).
    QString TakenText() const;
    // The last stock found (nullptr until a look-up found some); the row buttons hand over from it.
    tav::RecordSetPtr HeldStock() const { return heldStock_; }
    const QString& DeptNo() const { return deptNo_; }

    // The buttons' steps, as their clicks run them.
    void OK();
    void AllRows();
    void CurrentRows();
    void Clear();

protected:
    // formName names the window for the dictionary; codeCaption is the caption key of the code box;
    // listKey the list's key column; listColumns the columns of the window's own list.
    StockInputWindow(const QString& formName, const QString& title, const QString& codeCaption,
                     const QString& listKey, const QStringList& listColumns);

    // Keeps the caller's grid and department and shows the window over the caller's window.
    void Open(tav::Grid* grid, const QString& deptNo);

    // Enter in the code box: true when the code may be looked up; it presets the amount fields and
    // moves the focus on as the code's stock management asks.
    virtual bool ScanCheck(const QString& code) = 0;
    // The test OK makes before a look-up, presetting nothing.
    virtual bool CheckCode(const QString& code) = 0;
    // The stock of the code for the wanted amount and place; nullptr after the look-up's message.
    virtual tav::RecordSetPtr LookUp(const QString& code, int qty, const tav::Decimal& wgt, const QString& storeNo,
                                     const QString& boxNo) = 0;
    // Writes the rows into the caller's grid, which takes rows; true when it wrote them.
    virtual bool HandOver(const tav::RecordSetPtr& rows) = 0;
    // Enter in the quantity box.
    virtual void QtyEntered();

    // The caller takes only an amount it was given (the till): OK with quantity and weight both 0
    // looks nothing up and asks for the amount; caption replaces the condition frame's hint.
    void RequireAmount(const QString& caption);

    PickTarget& Target() { return target_; }
    void FocusCode();
    // The amount a code of that stock management asks: a weight (quantity 0) for goods kept by
    // weight, else a quantity (1); the focus goes to that field.
    void AskAmount(int stockManage);

    void closeEvent(QCloseEvent* event) override;
    // Esc closes the picker, as its exit button does (a list or cell left open takes its Esc first).
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Give(const tav::RecordSetPtr& rows);
    // "code|place qty wgt|…": what a hand-over of the rows would take.
    static QString Taking(const QString& code, const tav::RecordSet& rows);

    PickTarget target_;
    QString deptNo_;
    QString listKey_;
    tav::RecordSetPtr heldStock_;
    bool amountRequired_ = false;
    QString lastTaken_; // Taking() of the last hand-over
    QLabel* lblTaken_ = nullptr;
    tav::BoundContainer* frameCondition_ = nullptr;
    tav::BoundText* txtInput_ = nullptr;
    tav::BoundNumber* txtQty_ = nullptr;
    tav::BoundNumber* txtWgt_ = nullptr;
    tav::BoundCombo* store_ = nullptr;
    tav::BoundCombo* box_ = nullptr;
    tav::Grid* listGrid_ = nullptr;
};
