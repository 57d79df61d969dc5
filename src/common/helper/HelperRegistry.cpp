#include "HelperRegistry.h"

#include "ErrorState.h"
#include "FormRegistry.h"
#include "HelperCaches.h"
#include "HelperMessages.h"
#include "HelperProcedures.h"
#include "OperatorNo.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

HelperRegistry::HelperRegistry(const HelperCaches& caches, const HelperProcedures& procedures,
                               const HelperMessages& messages)
    : caches_(caches), procedures_(procedures), messages_(messages)
{
}

QWidget* HelperRegistry::GetFormByName(const QString& modelNo) const
{
    return FormRegistry::instance().Window(modelNo);
}

void HelperRegistry::ShowFormByBillNo(const QString& modelNo, const QString& billNo) const
{
    if (modelNo == u"frmGoodsHistoryStock")
        return;
    QWidget* window = nullptr;
    try {
        window = GetFormByName(modelNo);
    } catch (...) {
        return; // a window that cannot be made opens nothing
    }
    if (!window)
        return;
    try {
        if (!IsHasRightRun(modelNo))
            return;
    } catch (...) {
        return;
    }
    try {
        FormRegistry::instance().Present(window);
    } catch (...) {
        // the bill is still loaded into the window
    }
    // Windows without a ShowBill stay open showing what they showed.
    if (window->metaObject()->indexOfMethod("ShowBill(QString)") >= 0)
        QMetaObject::invokeMethod(window, "ShowBill", Qt::DirectConnection, Q_ARG(QString, billNo));
}

QString HelperRegistry::GetFormCaption(const QString& Name) const
{
    return caches_.CachedModelName(Name).value_or(Name);
}

QString HelperRegistry::GetWindowCaption(const QString& Name, const QString& ownTitle) const
{
    if (const auto caption = caches_.CachedModelName(Name))
        return *caption;
    return ownTitle.trimmed().isEmpty() ? Name : ownTitle;
}

bool HelperRegistry::GetCostShowRight(const QString& modeName) const
{
    const auto rights = RightsRow(modeName);
    if (!rights || rights->count() == 0)
        return false;
    const auto cost = tav::toDecimal(rights->value(0, QStringLiteral("allow_cost")));
    return cost && !cost->isZero();
}

bool HelperRegistry::IsCostField(const QString& fieldName) const
{
    return caches_.CachedCostField(fieldName);
}

tav::RecordSetPtr HelperRegistry::RightsRow(const QString& formName) const
{
    return procedures_.ExecuteQueryWithParamArray(
        QStringLiteral("SP_RIGHT_QUERY"),
        {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), formName});
}

// Rights fail closed: without a rights row, or when the rights cannot be read, the window does not run.
bool HelperRegistry::IsHasRightRun(const QString& model_no) const
{
    const auto rights = RightsRow(model_no);
    if (rights && rights->count() > 0) {
        rights->moveFirst();
        const auto run = tav::toDecimal(rights->value(0, QStringLiteral("allow_run")));
        if (run && *run == tav::Decimal(-1)) {
            RecordModelUse(model_no);
            return true;
        }
    }
    tav::Err::clear();
    // a server that could not be asked was told already: no refusal of a right nobody read
    if (!rights && HelperProcedures::LastCallUnreachable())
        return false;
    messages_.ShowErrorMessage(QStringLiteral("main.right.refuse"));
    return false;
}

void HelperRegistry::RecordModelUse(const QString& model_no) const
{
    try {
        procedures_.ExecuteProcParamArray(
            QStringLiteral("sp_userModel_record"),
            {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"), model_no});
    } catch (...) {
    }
    tav::Err::clear(); // the record of use is a convenience: its failure concerns nobody
}

bool HelperRegistry::IsTreeHasNode(const QTreeWidget* tv, const QString& Key)
{
    if (!tv)
        return false;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tv)); *it; ++it)
        if ((*it)->data(0, TreeKeyRole).toString() == Key)
            return true;
    return false;
}
