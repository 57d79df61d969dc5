#pragma once
// How a saved retail sale is paid: the till accounts of the shop and the member's points types are
// listed, the cashier types what the customer hands over on the current account and Enter books at
// most what is still due (the change is shown). The bookings are the settlement document of the sale
// (model "GoodsSaleAccount", keyed by the sale's number), saved without ever leaving VIEW; a checked
// sale's settlement is only shown. A new window for every opening.

#include "Decimal.h"
#include "formHandler.h"

#include <QDialog>
#include <QPointer>

namespace tav {
class BoundContainer;
class BoundNumber;
class BoundText;
class Grid;
} // namespace tav

class frmGoodsSaleAccount : public QDialog
{
    Q_OBJECT

public:
    explicit frmGoodsSaleAccount(QWidget* parent = nullptr);
    ~frmGoodsSaleAccount() override;

    // Loads the settlement of sale `bill_no` (amount due `sum_amt`) and its accounts and shows it
    // modally; bookings, re-settlement and save only with `allow_edit` (the sale is not checked).
    Q_INVOKABLE void ShowForm(QWidget* frm, const QString& bill_no, const tav::Decimal& sum_amt, bool allow_edit);

    // The steps behind Enter, the buttons and the keys.
    void Load(const QString& billNo, const tav::Decimal& sumAmt, bool allowEdit);
    void RecalculateChange();
    void RefreshRemainingDue();
    // Books the tender on the current account (12001 when a points account cannot pay that much).
    void BookPayment();
    void ReSettle();
    // Saves the bookings; the window closes when the server took them.
    bool Save();

    formHandler& Handler() { return handler_; }
    tav::BoundNumber* Amount(int index) const { return numdata_.value(index); }
    tav::Grid* Accounts() const { return listAccount_; }
    tav::Grid* Bookings() const { return listGrid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadAccounts();
    void AppendBooking();

    formHandler handler_;
    QPointer<QWidget> caller_;
    bool allowEdit_ = false;
    tav::BoundContainer* panel_ = nullptr;
    tav::BoundText* txtBill_ = nullptr;
    QList<tav::BoundNumber*> numdata_;
    tav::Grid* listAccount_ = nullptr;
    tav::Grid* listGrid_ = nullptr;
};
