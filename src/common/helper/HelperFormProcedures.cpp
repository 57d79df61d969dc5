// Procedure calls whose parameters come from a window's bound controls.

#include "HelperProcedures.h"

#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "HelperMessages.h"

#include <QLineEdit>

// A data field of blanks counts as empty, so such a control is treated as unbound.
bool HelperProcedures::CheckDataFieldEmpty(const QWidget* ctl)
{
    return tav::dataFieldOf(ctl).trimmed().isEmpty();
}

namespace {
// The pair a control gives: its data field and its value by kind; other kinds give an empty pair.
std::pair<QString, QVariant> pairOf(const tav::ControlEntry& e)
{
    const QString field = tav::dataFieldOf(e.widget).trimmed();
    switch (e.kind) {
    // A combo gives its tag, not the text it shows, and the tag is trimmed; the texts of the kinds
    // below go out as typed, blanks included.
    case tav::ControlKind::TDBCombo: return {field, tav::tagOf(e.widget).trimmed()};
    case tav::ControlKind::TDBText:
    case tav::ControlKind::TextBox:
        if (auto* memo = dynamic_cast<const tav::BoundMemo*>(e.widget))
            return {field, memo->text()};
        if (auto* line = dynamic_cast<const QLineEdit*>(e.widget))
            return {field, line->text()};
        return {field, QString()};
    case tav::ControlKind::TDBNumber:
        // A number control without a value gives a Null variant rather than 0, so the procedure
        // can tell "not entered" from zero; dates below do the same.
        if (auto* n = dynamic_cast<const tav::BoundNumber*>(e.widget); n && n->value())
            return {field, n->value()->toVariant()};
        return {field, QVariant()};
    case tav::ControlKind::TDBDate:
        if (auto* d = dynamic_cast<const tav::BoundDate*>(e.widget); d && d->value())
            return {field, *d->value()};
        return {field, QVariant()};
    default: return {QString(), QString()};
    }
}
} // namespace

// Builds one flat list of alternating names and values in the order boundControls gives the
// controls. An empty containerName takes the whole window; otherwise only controls whose container
// has exactly that object name take part, and a control without a container is left out.
tav::RecordSetPtr HelperProcedures::ExecuteQueryWithForm(const QString& procName, QWidget* frm,
                                                         const QString& containerName) const
{
    QVariantList params;
    bool any = false;
    for (const auto& e : tav::boundControls(frm)) {
        const QString container = e.container ? e.container->objectName() : QString();
        if (!containerName.isEmpty() && container != containerName)
            continue;
        if (CheckDataFieldEmpty(e.widget))
            continue;
        const auto [name, value] = pairOf(e);
        params << name << value;
        any = true;
    }
    auto rs = SharedDataAccessor()->ExecuteProcedureOnly(procName, params);
    if (!any) {
        // without a bound control there is no parameter list: the procedure has run, the call
        // gives no result and says why
        tav::Err::set(tav::ErrNo::SubscriptOutOfRange, QStringLiteral("Helper"),
                      QStringLiteral("窗口没有可用的绑定控件：%1").arg(procName));
        return nullptr;
    }
    return rs;
}

tav::RecordSetPtr HelperProcedures::QueryWithFormShown(const QString& procName, QWidget* frm,
                                                       const QString& containerName) const
{
    tav::RecordSetPtr rs;
    QString failure;
    // An error left by an earlier call would otherwise be read below as the reason for this one.
    tav::Err::clear();
    try {
        rs = ExecuteQueryWithForm(procName, frm, containerName);
        // A failure arrives in two ways, as a pending error with a null result or as a thrown
        // DbError; both end in the same text.
        if (!rs && tav::Err::pending())
            failure = tav::Err::current().description;
    } catch (const tav::DbError& e) {
        failure = e.info().description;
    }
    tav::Err::clear();
    // The description is passed where a key is expected: GetMessage hands back a key that has no
    // row, so the text itself is shown.
    if (!rs && !failure.isEmpty())
        messages_.ShowErrorMessage(failure);
    return rs;
}
