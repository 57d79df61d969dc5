/*
 * Shows one goods line in a modal dialog and lets the cashier edit its price, discount and labour
 * charge, which go back into the line's SellingStrategy. ShowForm runs Fill and then the modal
 * loop, and reports success only when Confirm stored the values. The strategy is both source and
 * target: Fill reads the three values from it and Confirm writes them back, so a dialog filled
 * without one cannot be confirmed. The OK button and Ctrl+Enter both end in Confirm.
 */
#include "frmGoodsSaleSerNo.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "FormHelper.h"
#include "Helper.h"
#include "HelperServices.h"
#include "MessageSeam.h"
#include "SaleDialogParts.h"
#include "SellingStrategy.h"

#include <QFormLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

frmGoodsSaleSerNo::frmGoodsSaleSerNo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGoodsSaleSerNo"));
    setWindowTitle(QStringLiteral("销售明细"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new tav::BoundContainer(this);
    // Fill passes this object name to FillRsToContainer to reach the fields, so both places must
    // use the same text.
    frame->setObjectName(QStringLiteral("mainFrame"));
    // the frame of the dialog's fields stays enabled whatever the window formatting does to frames
    frame->setTag(QStringLiteral("Frame"));
    auto* form = new QFormLayout(frame);
    const auto text = [&](int index, const char* field) {
        auto* t = tav::createEntry<tav::BoundText>(frame, "txtData", index, QString::fromLatin1(field));
        t->setReadOnly(true);
        form->addRow(new tav::BoundLabel(QString::fromLatin1(field), frame), t);
    };
    const auto number = [&](int index, const char* field, bool editable) {
        auto* n = tav::createEntry<tav::BoundNumber>(frame, "numdata", index, QString::fromLatin1(field));
        n->setReadOnly(!editable);
        form->addRow(new tav::BoundLabel(QString::fromLatin1(field), frame), n);
        return n;
    };
    text(0, "ser_no");
    text(1, "goods_name");
    number(0, "wgt", false);
    number(1, "metal_wgt", false);
    number(2, "label_prc", false);
    // The three editable fields are kept as members because Fill and Confirm work on them; the
    // others only show the record.
    price_ = number(3, "sale_prc", true);
    discount_ = number(4, "discount", true);
    wage_ = number(5, "sale_wage", true);
    outer->addWidget(frame);
    auto* ok = tav::BoundButton::create(this, "cmdOK", QStringLiteral("OK"));
    outer->addWidget(ok);
    connect(ok, &QAbstractButton::clicked, this, [this] { Confirm(); });
    // Ctrl+Enter anywhere in the dialog is OK; Enter alone moves on between the fields.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { Confirm(); });
    }
    SharedFormHelper().FormatForm(this, false);
    sale_dialog::EnterMovesOn(*this);
}

frmGoodsSaleSerNo::~frmGoodsSaleSerNo() = default;

void frmGoodsSaleSerNo::Fill(const tav::RecordSetPtr& rs, const std::shared_ptr<SellingStrategy>& ss)
{
    ss_ = ss;
    // Cleared on each fill, so a dialog shown again cannot report the OK of an earlier line.
    confirmed_ = false;
    if (rs)
        SharedFormHelper().FillRsToContainer(this, QStringLiteral("mainFrame"), rs, false);
    // the policy's values, never the line's own
    if (ss_) {
        // Set after the record fill, so these replace whatever the record put into the same three
        // fields.
        wage_->setValue(ss_->SaleWage());
        price_->setValue(ss_->SalePrice());
        discount_->setValue(ss_->Discount());
    }
}

bool frmGoodsSaleSerNo::ShowForm(const tav::RecordSetPtr& rs, const std::shared_ptr<SellingStrategy>& ss)
{
    Fill(rs, ss);
    const int result = tav::dialogs().exec(*this);
    return result == QDialog::Accepted && confirmed_;
}

bool frmGoodsSaleSerNo::Confirm()
{
    if (!ss_)
        return false;
    // An empty field counts as 0: an empty price is then refused below, an empty labour charge
    // passes as 0, and an empty discount is left to CheckDiscount to judge.
    const tav::Decimal discount = discount_->value().value_or(tav::Decimal(0));
    const tav::Decimal price = price_->value().value_or(tav::Decimal(0));
    const tav::Decimal wage = wage_->value().value_or(tav::Decimal(0));
    if (!ss_->CheckDiscount(discount)) {
        discount_->setFocus();
        return false;
    }
    // A price of 0 gives the piece away and negative labour pays the buyer.
    if (price <= tav::Decimal(0)) {
        SharedHelper().ShowErrorMessage(QStringLiteral("goodsSale.salePrc.invalid"));
        price_->setFocus();
        return false;
    }
    if (wage < tav::Decimal(0)) {
        SharedHelper().ShowErrorMessage(QStringLiteral("goodsSale.saleWage.negative"));
        wage_->setFocus();
        return false;
    }
    // Reached only when all three checks have passed, so a refused entry calls none of the setters
    // and leaves the dialog open with the focus in the field concerned.
    ss_->SetSaleWage(wage);
    ss_->SetSalePrice(price);
    ss_->SetDiscount(discount);
    confirmed_ = true;
    accept();
    return true;
}

void frmGoodsSaleSerNo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Helper::SetFocus(price_);
}

#include "moc_frmGoodsSaleSerNo.cpp"
