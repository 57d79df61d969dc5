#include "OnlineOrderState.h"

#include "ErrorState.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SetData.h"

namespace onlineorder {

QString OperationCode(short state)
{
    for (const Operation* op : {&Audit, &Complete, &Scrap})
        if (op->state == state)
            return QString::fromLatin1(op->code);
    return {};
}

bool SetOrderState(const QString& orderNumber, short state)
{
    Helper& helper = SharedHelper();
    try {
        tav::Err::clear();
        const tav::RecordSetPtr rs = helper.ExecuteQueryWithParamArray(
            QStringLiteral("sp_onlineOrder_oprt"),
            {QStringLiteral("operator"), OperatorNo(), QStringLiteral("orderNumber"), orderNumber,
             QStringLiteral("operateNo"), OperationCode(state), QStringLiteral("operateStatus"), state});
        if (!rs) {
            // a refusal is pending; an unreachable server has been told by the data layer
            if (tav::Err::pending())
                SetData::ShowErrorDescription();
            tav::Err::clear();
            return false;
        }
        if (rs->count() == 0) {
            // an answer that confirms nothing is never taken for a move done
            SetData::ShowErrorDescription(
                helper.BuildMessage(QStringLiteral("onlineOrder.operate.noAnswer"), {orderNumber}));
            return false;
        }
        return true;
    } catch (const tav::DbError& e) {
        tav::Err::clear();
        SetData::ShowErrorDescription(e.info().description);
        return false;
    }
}

} // namespace onlineorder
