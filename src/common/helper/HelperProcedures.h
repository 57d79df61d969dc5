#pragma once
// Procedure calls with flat parameter lists (name, value, name, value …), the number service, and
// small tools for record sets (copy, look-up by key, text document).
//
// A procedure that fails gives no result and leaves its failure pending for the caller
// (tav::Err); a server that cannot be reached again is reported by the query members themselves.

#include "DataSet.h"
#include "Decimal.h"
#include "RecordSet.h"

#include <QString>
#include <QVariantList>

class HelperMessages;
class QWidget;

class HelperProcedures
{
public:
    // The next number of a series from the server. The caller opens the connection before and
    // closes it after (DataAccessor::OpenConnection / CloseConnection). Empty on any failure,
    // which is shown in an exclamation box.
    QString CreateUniqueNo(const QString& Name, const QString& preChar, int length) const;
    QString GetBillNo(const QString& modelNo, const QString& preChar) const;

    static QVariantList BuildParams(const QVariantList& args) { return args; }

    // Named result sets; nullptr when the procedure failed (pending) or the server was unreachable
    // (shown as "main.executeProc.error", nothing pending).
    DataSetPtr ExecuteQuery(const QString& procName, const QVariantList& params = {}) const;
    // Last result, same rules.
    tav::RecordSetPtr ExecuteQueryWithParamArray(const QString& procName,
                                                 const QVariantList& params = {}) const;
    // Whether the last of the query members above found the server unreachable (and said so): a
    // caller that would go on to refuse for want of an answer ("no right") says nothing more.
    static bool LastCallUnreachable();
    // Reads nothing; an unreachable server throws tav::DbError to the caller.
    void ExecuteProcParamArray(const QString& procName, const QVariantList& params = {}) const;
    tav::RecordSetPtr ExecuteQueryWithArray(const QString& procName, const QVariantList& params) const;

    // A copy of every row with the same fields; the source is left after its last row and the
    // copy on its last added row.
    static tav::RecordSetPtr CopyRs(const tav::RecordSetPtr& rs);
    // sValueField of the first row whose sField equals sValue, trimmed ("" when none); searches from
    // the first row and leaves the record set on its first row.
    static QString GetRSValue(const tav::RecordSetPtr& rs, const QString& sField, const QString& sValue,
                              const QString& sValueField);
    static QString GetRSValue1(const tav::RecordSetPtr& rs, const QString& sValue); // key field 0, value 1
    static QString GetRSValue2(const tav::RecordSetPtr& rs, const QString& sValue); // key field 1, value 0
    tav::RecordSetPtr GetSerMoreStock(const QString& box_no, const QString& PROD_ID, int qty,
                                      const tav::Decimal& wgt) const;
    // Last result of procName with one pair per bound control of frm (in definition order) whose
    // immediate container is containerName (any container when empty): data field and value by kind.
    // Failures go to the caller (pending, or tav::DbError when the server cannot be reached).
    tav::RecordSetPtr ExecuteQueryWithForm(const QString& procName, QWidget* frm, const QString& containerName) const;
    // The same for a query window's button: a failure, pending or thrown, is shown in an error box and
    // gives nullptr with nothing left pending, so the window keeps the list it had.
    tav::RecordSetPtr QueryWithFormShown(const QString& procName, QWidget* frm,
                                         const QString& containerName) const;
    // True when the control has no data field (or only blanks).
    static bool CheckDataFieldEmpty(const QWidget* ctl);
    // "<ROOT>" CRLF, one "<DETAIL name="value" … ></DETAIL>" CRLF per row, "</ROOT>"; values escaped.
    static QString RSToXML(const tav::RecordSetPtr& rs);

protected:
    // An unreachable server is told through the messages.
    explicit HelperProcedures(const HelperMessages& messages) : messages_(messages) {}
    ~HelperProcedures() = default;

private:
    const HelperMessages& messages_;
};
