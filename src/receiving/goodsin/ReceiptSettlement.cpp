/*
 * Finds the settlement that refers to a bill and lets the answer steer two steps: whether an
 * uncheck goes through, and whether the settlement window opens on an existing settlement or on
 * the bill itself. The lookup is made afresh on each call and nothing is kept in between.
 */
#include "ReceiptSettlement.h"

#include "DataAccessor.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "formHandler.h"

namespace ReceiptSettlement {

QString Of(const QString& billNo)
{
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select bill_no from tbGoodsInSettlement where relation_bill_no = $1"), false, {billNo});
    // A null record set and an empty one both give "".
    return rs && rs->count() > 0 ? rs->value(0, QStringLiteral("bill_no")).toString().trimmed() : QString();
}

void Uncheck(formHandler& handler, const QString& billNo)
{
    const QString settlement = Of(billNo);
    if (!settlement.isEmpty()) {
        SharedHelper().ShowErrorMessage(QStringLiteral("GoodsIn.Settle.SettleBillExist"), {settlement});
        return;
    }
    handler.CheckBill(0);
}

void Open(const QString& billNo, const QString& checkedQuery)
{
    const tav::RecordSetPtr checked = SharedDataAccessor()->Execute(checkedQuery, false, {billNo});
    if (!checked)
        return;
    if (checked->count() != 1) {
        SharedHelper().ShowErrorMessage(QStringLiteral("GoodsIn.Settle.BillNoChecked"), {billNo});
        return;
    }
    const QString settlement = Of(billNo);
    // With a settlement S1 found the window gets (S1, false); with none it gets (billNo, true),
    // where true asks for a new one.
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmGoodsInSettlement"), true,
                                         Q_ARG(QString, settlement.isEmpty() ? billNo : settlement),
                                         Q_ARG(bool, settlement.isEmpty()));
}

} // namespace ReceiptSettlement
