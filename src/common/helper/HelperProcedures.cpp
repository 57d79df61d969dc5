/*
 * Runs stored procedures through the shared data accessor and offers small services on their
 * results: copying, looking up a value and writing rows as XML. The query methods clear the
 * pending error, then run inside reportingUnreachable, which turns a thrown DbError into a
 * message, a null result and a flag that LastCallUnreachable reads. Callers therefore have to
 * expect null. The look-ups and RSToXML move the position of the record set they are given.
 */
#include "HelperProcedures.h"

#include "DataAccessor.h"
#include "ErrorState.h"
#include "HelperFormats.h"
#include "HelperMessages.h"
#include "HelperText.h"
#include "ServerDataConnection.h"
#include "SetData.h"

namespace {


// One flag is shared by all callers and overwritten by each wrapped query, so it has to be read
// before the next one runs.
bool& lastCallUnreachable()
{
    static bool told = false;
    return told;
}

// A server that cannot be reached again is told here, by name of the procedure; nothing stays pending.
// A server that refuses this till's login is told as that, in its own words: the procedure is not
// what failed.
template <class F>
auto reportingUnreachable(const HelperMessages& h, const QString& procName, F call) -> decltype(call())
{
    // Reset first, so a call that succeeds, or returns null without throwing, does not keep the
    // answer of an earlier one.
    lastCallUnreachable() = false;
    try {
        return call();
    } catch (const tav::DbError& e) {
        tav::Err::clear();
        lastCallUnreachable() = true;
        if (e.info().hint == u"main.db.loginRefused")
            ServerDataConnection::TellLoginRefused(e.info().description);
        else
            h.ShowErrorMessage(QStringLiteral("main.executeProc.error"), {procName});
        return nullptr;
    }
}

} // namespace

bool HelperProcedures::LastCallUnreachable()
{
    return lastCallUnreachable();
}

// Asks the server for the next number. Each failure is shown to the user here and gives an empty
// string, so a caller must take empty as "no number" and need not report it again.
QString HelperProcedures::CreateUniqueNo(const QString& Name, const QString& preChar, int length) const
{
    try {
        const auto rs = SharedDataAccessor()->ExecuteProcedureRS(
            QStringLiteral("sp_number_get"), {QStringLiteral("name"), Name, QStringLiteral("pre_char"),
                                              preChar, QStringLiteral("length"), length});
        if (!rs || tav::Err::pending()) {
            SetData::ShowErrorDescription();
            return {};
        }
        const int c = rs->fieldIndex(QStringLiteral("keyvalue"));
        // A result without the expected column or without a current row is told as a missing
        // number, since no error describes it.
        if (c < 0 || rs->bof() || rs->eof()) {
            SetData::ShowErrorDescription(QStringLiteral("编号服务没有返回编号。"));
            return {};
        }
        return HelperValueText(rs->value(rs->position(), c)).trimmed();
    } catch (const tav::DbError& e) {
        SetData::ShowErrorDescription(e.info().description);
        return {};
    }
}

QString HelperProcedures::GetBillNo(const QString& modelNo, const QString& preChar) const
{
    return CreateUniqueNo(modelNo, preChar, 8);
}

DataSetPtr HelperProcedures::ExecuteQuery(const QString& procName, const QVariantList& params) const
{
    tav::Err::clear();
    return reportingUnreachable(messages_, procName, [&] {
        return SharedDataAccessor()->ExecuteProcedure(procName, BuildParams(params));
    });
}

tav::RecordSetPtr HelperProcedures::ExecuteQueryWithParamArray(const QString& procName,
                                                               const QVariantList& params) const
{
    tav::Err::clear();
    return reportingUnreachable(messages_, procName, [&] {
        return SharedDataAccessor()->ExecuteProcedureOnly(procName, BuildParams(params));
    });
}

// Unlike the queries, this call is not wrapped: a DbError reaches the caller, and the unreachable
// flag keeps its earlier value.
void HelperProcedures::ExecuteProcParamArray(const QString& procName, const QVariantList& params) const
{
    SharedDataAccessor()->ExecuteProcedureNoResult(procName, BuildParams(params));
}

// Hands the list on exactly as given, where ExecuteQueryWithParamArray puts it through BuildParams
// first.
tav::RecordSetPtr HelperProcedures::ExecuteQueryWithArray(const QString& procName,
                                                          const QVariantList& params) const
{
    tav::Err::clear();
    return reportingUnreachable(messages_, procName,
                                [&] { return SharedDataAccessor()->ExecuteProcedureOnly(procName, params); });
}

// The copy keeps each field as the source has it: cutting texts to 64 characters or refusing a Null
// number would break the stock look-ups that copy long names and remarks.
tav::RecordSetPtr HelperProcedures::CopyRs(const tav::RecordSetPtr& rs)
{
    // A null source gives an empty set without fields, so the result can be used without a null
    // test.
    auto copy = tav::RecordSet::create(rs ? rs->fields() : QVector<tav::FieldInfo>{});
    if (!rs)
        return copy;
    for (int r = 0; r < rs->count(); ++r)
        copy->addRow(rs->row(r));
    rs->moveTo(rs->count()); // after its last row
    return copy;             // on its last added row
}

// Gives the trimmed text of sValueField in the first row where sField matches sValue. A null set,
// a missing field, no match and a blank value all give an empty string. The set is left on its
// first row, so a caller walking through it loses its place.
QString HelperProcedures::GetRSValue(const tav::RecordSetPtr& rs, const QString& sField,
                                     const QString& sValue, const QString& sValueField)
{
    if (!rs)
        return {};
    rs->moveFirst();
    const int valueCol = rs->fieldIndex(sValueField);
    if (rs->isEmpty() || valueCol < 0 || !rs->hasField(sField))
        return {};
    const int row = rs->find(sField, sValue, 0);
    const QString result = row < 0 ? QString() : HelperValueText(rs->value(row, valueCol)).trimmed();
    rs->moveFirst();
    return result;
}

// Looks up by the first column and answers with the second, as for a code and its name;
// GetRSValue2 goes the other way.
QString HelperProcedures::GetRSValue1(const tav::RecordSetPtr& rs, const QString& sValue)
{
    if (!rs || rs->fieldCount() < 2)
        return {};
    return GetRSValue(rs, rs->field(0).name, sValue, rs->field(1).name);
}

QString HelperProcedures::GetRSValue2(const tav::RecordSetPtr& rs, const QString& sValue)
{
    if (!rs || rs->fieldCount() < 2)
        return {};
    return GetRSValue(rs, rs->field(1).name, sValue, rs->field(0).name);
}

// Parameters go as alternating names and values; an unreachable server has already been reported
// when this gives null.
tav::RecordSetPtr HelperProcedures::GetSerMoreStock(const QString& box_no, const QString& PROD_ID, int qty,
                                                    const tav::Decimal& wgt) const
{
    return ExecuteQueryWithParamArray(QStringLiteral("sp_prod_move_sermore_get"),
                                      {QStringLiteral("box_no"), box_no, QStringLiteral("prod_id"), PROD_ID,
                                       QStringLiteral("qty"), qty, QStringLiteral("wgt"), wgt.toVariant()});
}

// Writes one DETAIL element per row with an attribute per field; a null or empty set gives a ROOT
// without rows. The walk leaves the set behind its last row.
QString HelperProcedures::RSToXML(const tav::RecordSetPtr& rs)
{
    QString doc = QStringLiteral("<ROOT>\r\n");
    if (!rs)
        return doc + QStringLiteral("</ROOT>");
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        doc += QStringLiteral("<DETAIL ");
        // Only the values are escaped. Field names are written as they are, so they must be valid
        // attribute names.
        for (int c = 0; c < rs->fieldCount(); ++c)
            doc += rs->field(c).name + QStringLiteral("=\"") +
                   HelperFormats::XmlAttributeText(HelperValueText(rs->value(rs->position(), c))) +
                   QStringLiteral("\" ");
        doc += QStringLiteral("></DETAIL>\r\n");
    }
    return doc + QStringLiteral("</ROOT>");
}
