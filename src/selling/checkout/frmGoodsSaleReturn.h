#pragma once
// Sold goods taken back into a sale being entered: sold lines found by serial number and other
// conditions (the caller names the server procedure of its kind of sale), one chosen, its pieces or
// weight and the tray it goes back to given; the line comes back negated, cut down in proportion for a
// part, and is appended to the caller's goods grid, and the dialog says so. What is left of a partly
// returned line stays returnable while the dialog is open; every query starts from the server's
// figures less what the bill already takes back, so a sold line is never returned twice on one bill.

#include "RecordSet.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <optional>
#include <utility>

namespace tav {
class BoundCombo;
class BoundNumber;
class BoundText;
class Decimal;
class Grid;
} // namespace tav

class frmGoodsSaleReturn : public QDialog
{
    Q_OBJECT

public:
    explicit frmGoodsSaleReturn(QWidget* parent = nullptr);
    ~frmGoodsSaleReturn() override;

    // Opens the dialog for the caller's goods grid when that grid takes edits (15004 otherwise).
    Q_INVOKABLE void ShowForm(tav::Grid* grid, const QString& deptNo, const QString& procedureName);

    // Enter in the serial box: a serial already on the bill is refused; one returnable line comes
    // back whole at once, several are listed.
    void EnterSerial();
    void QueryReturnLines();
    void PickReturnLine(int listRow);
    void ApplyTrayToLines();
    // OK: the chosen line comes back with the typed pieces and weight.
    void ConfirmReturn();
    // True when a line was appended to the caller's grid.
    bool GetGoodsSale(const tav::Decimal& qty, const tav::Decimal& wgt);

    tav::Grid* List() const { return listGrid_; }
    tav::BoundText* SerialBox() const { return txtInput_; }
    tav::BoundNumber* QtyBox() const { return txt_qty_; }
    tav::BoundNumber* WgtBox() const { return txt_wgt_; }
    tav::BoundCombo* TrayCombo() const { return trayCombo_; }
    tav::RecordSetPtr WorkingSet() const { return work_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the dialog last said was added to the bill (empty before the first return).
    QString AddedText() const;

private:
    tav::RecordSetPtr RunQuery();
    // The caller's return lines: their sold line and moving figures.
    tav::RecordSetPtr ReturnsOnBill() const;
    // Why a serial the query found nothing for cannot come back (sold, and taken back whole already,
    // on which bill where the user may see it); empty when the server knows no such reason.
    QString ReturnedAlready(const QString& serNo) const;
    // Tells, in the dialog, the line just added to the bill, and drops it from the list when whole.
    void ShowAdded(const tav::RecordSet& line);
    int ChosenRow() const;
    void AppendToCaller(const tav::RecordSetPtr& lines, bool withSums);
    // The caller's bill takes back a purchase of the member of the sold line (its AcceptReturnMember,
    // where it has one: a retail sale carries that member).
    bool CallerTakesMember(const tav::RecordSet& rows, int row) const;
    void ShowList(const tav::RecordSetPtr& rows);
    static QString DeptName(const QString& deptNo);

    QPointer<tav::Grid> caller_;
    QString dept_;
    QString procedure_;
    tav::RecordSetPtr work_;
    std::optional<std::pair<QString, int>> chosen_;
    tav::Grid* listGrid_ = nullptr;
    tav::BoundText* txtInput_ = nullptr;
    QLineEdit* txtDeptName_ = nullptr;
    QList<tav::BoundText*> txtData_;
    QList<tav::BoundNumber*> txtNum_;
    tav::BoundCombo* storeCombo_ = nullptr;
    tav::BoundCombo* trayCombo_ = nullptr;
    tav::BoundNumber* txt_qty_ = nullptr;
    tav::BoundNumber* txt_wgt_ = nullptr;
    QLabel* lblAdded_ = nullptr;
    QString onBill_; // what the last query found already taken back whole on the bill
};
