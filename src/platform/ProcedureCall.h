#pragma once
// The call protocol of the shop database's functions, shared by the main program's data layer and
// the component libraries: argument lists read from pg_proc (cached per server and database), values
// bound by argument name in named notation, and the answer read as a list of results. A function
// that returns refcursors gives one result per cursor, fetched inside the call's transaction; a NULL
// cursor is a closed result (a result without columns), the way statements that only count rows
// show before the first query.

#include "ErrorState.h"
#include "RecordSet.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>
#include <vector>

namespace tav {

class PgConnection;

struct ProcedureSignature
{
    enum class Returns { Cursors, Rows, Nothing };
    QStringList argNames;   // every declared argument, as the catalogue stores it
    QStringList argModes;   // i, o, b, v or t for each of argNames
    QStringList inputNames; // the arguments a caller may pass, in order
    Returns returns = Returns::Rows;
    QString returnType;     // as regtype prints it
    bool returnsSet = false;
};

using NamedValues = QVector<QPair<QString, QVariant>>;

struct ProcedureCallOptions
{
    bool fetch = true;          // read the cursors; false runs the call for its effect only
    bool ownTransaction = true; // false when the caller already holds a transaction
};

struct ProcedureAnswer
{
    bool ok = false;
    ErrorInfo error;
    std::vector<RecordSetPtr> results;
};

bool validProcedureName(const QString& name);
// The catalogue entry of a function of schema public; nullopt and the error when it has none or
// more than one. `scope` names the server and database the cache entry belongs to.
std::optional<ProcedureSignature> procedureSignature(PgConnection& c, const QString& scope, const QString& name,
                                                     ErrorInfo* error);
void forgetProcedureSignatures();
// The pairs the function takes: names matched without regard to case, unknown names skipped, a later
// value for the same name replaces an earlier one. The names come back as the catalogue spells them.
NamedValues bindByName(const ProcedureSignature& sig, const NamedValues& items);
// Runs `select * from public.<name>(<arg> => $n, …)`; a failure rolls the call's own transaction back.
ProcedureAnswer callProcedure(PgConnection& c, const QString& name, const ProcedureSignature& sig,
                              const NamedValues& bound, const ProcedureCallOptions& options = {});
// Fetches the refcursors a statement gave (a function called in positional notation) as callProcedure
// does, on a connection that is inside a transaction; `commit` ends that transaction in the same round
// trip when the fetches succeed.
ProcedureAnswer fetchCursors(PgConnection& c, const RecordSetPtr& portals, bool fetch = true, bool commit = false);

} // namespace tav
