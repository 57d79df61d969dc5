/*
 * Calls functions of the public schema by name and returns their rows or the contents of their
 * cursors. procedureSignature reads the argument names and the return type from the server's
 * catalog, bindByName fits the caller's values to them, and callProcedure builds and runs the
 * select. When the function returns refcursors, fetchCursors reads them inside the same
 * transaction. Signatures are kept in a cache shared by the whole process and guarded by a mutex,
 * until forgetProcedureSignatures empties it.
 */
#include "ProcedureCall.h"

#include "PgConnection.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <mutex>

namespace tav {
namespace {

// Holds signatures by scope and lower-case name. The mutex must be held for every access to the
// hash.
struct SignatureCache
{
    std::mutex mutex;
    QHash<QString, ProcedureSignature> byKey;
};

SignatureCache& signatureCache()
{
    static SignatureCache c;
    return c;
}

// An error found on this side: it has no source and no SQLSTATE, unlike one the server reports.
ErrorInfo callError(long number, const QString& text) { return ErrorInfo{number, {}, text, {}, {}, {}}; }

} // namespace

// The name becomes part of the SQL text in callProcedure, where no bound parameter can stand. An
// empty name, a leading digit, a dot, a space or a quote fails here.
bool validProcedureName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// To be called when functions on the server may have changed; otherwise a cached signature keeps
// its old arguments and return type.
void forgetProcedureSignatures()
{
    std::lock_guard g(signatureCache().mutex);
    signatureCache().byKey.clear();
}

// The scope only divides the cache and takes no part in the query, so it must differ wherever two
// connections may see different functions. Failures are not cached: a function created later is
// found at the next call.
std::optional<ProcedureSignature> procedureSignature(PgConnection& c, const QString& scope, const QString& name,
                                                     ErrorInfo* error)
{
    if (!validProcedureName(name)) {
        if (error)
            *error = callError(ErrNo::BadName, QStringLiteral("存储过程名称无效：%1").arg(name));
        return std::nullopt;
    }
    // The catalog is compared exactly, and PostgreSQL stores names created without quotes in lower
    // case. callProcedure lowers the name in the same way.
    const QString lname = name.toLower();
    const QString key = scope + u'|' + lname;
    {
        // The lock covers the look-up but not the query below. Two threads may therefore both ask
        // the server, and the later insert replaces the earlier one.
        std::lock_guard g(signatureCache().mutex);
        auto it = signatureCache().byKey.constFind(key);
        if (it != signatureCache().byKey.cend())
            return *it;
    }
    const auto r = c.exec(
        QStringLiteral("select coalesce(to_json(p.proargnames)::text, '[]'), coalesce(to_json(p.proargmodes)::text, "
                       "'null'), p.pronargs, p.prorettype::regtype::text, p.proretset "
                       "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                       "where n.nspname = 'public' and p.proname = $1"),
        {lname});
    if (!r.ok) {
        if (error)
            *error = r.error;
        return std::nullopt;
    }
    // An overloaded function gives more than one row and is refused, because the name alone cannot
    // tell which of them is meant.
    if (r.rows->count() != 1) {
        if (error)
            *error = callError(ErrNo::BadName, r.rows->count() == 0
                                                   ? QStringLiteral("存储过程不存在：%1").arg(name)
                                                   : QStringLiteral("存储过程名称不唯一：%1").arg(name));
        return std::nullopt;
    }
    ProcedureSignature sig;
    const QJsonArray names = QJsonDocument::fromJson(r.rows->value(0, 0).toString().toUtf8()).array();
    const QJsonArray modes = QJsonDocument::fromJson(r.rows->value(0, 1).toString().toUtf8()).array();
    const int nargs = r.rows->value(0, 2).toInt();
    // The catalog leaves the modes null when all arguments are inputs, and the names null when
    // none has one, while pronargs counts inputs only. The longest of the three covers every case.
    // For f(a int, out b text) there are names a and b, modes i and o and nargs 1: two declared
    // arguments, of which only a is an input.
    const int declared = std::max<int>(names.size(), modes.isEmpty() ? nargs : int(modes.size()));
    for (int i = 0; i < declared; ++i) {
        const QString mode = modes.isEmpty() ? QStringLiteral("i") : modes.at(i).toString();
        const QString argName = i < names.size() ? names.at(i).toString() : QString();
        sig.argNames << argName;
        sig.argModes << mode;
        // In, inout and variadic arguments take a value from the caller; out arguments and the
        // columns of a returned table do not.
        if (mode == u"i" || mode == u"b" || mode == u"v")
            sig.inputNames << argName;
    }
    if (sig.inputNames.size() > nargs)
        sig.inputNames = sig.inputNames.mid(0, nargs);
    sig.returnType = r.rows->value(0, 3).toString();
    sig.returnsSet = r.rows->value(0, 4).toBool();
    // A set of refcursor counts as cursors too, since only the element type is compared. Any other
    // type but void, a single number included, is read as rows.
    sig.returns = sig.returnType == u"refcursor"
                      ? ProcedureSignature::Returns::Cursors
                      : (sig.returnType == u"void" ? ProcedureSignature::Returns::Nothing
                                                   : ProcedureSignature::Returns::Rows);
    std::lock_guard g(signatureCache().mutex);
    signatureCache().byKey.insert(key, sig);
    return sig;
}

// Pairs the caller's values with the function's inputs, ignoring case and outer spaces. Names the
// function does not know are dropped without an error, and inputs without a value are simply not
// passed, so the server applies their defaults.
NamedValues bindByName(const ProcedureSignature& sig, const NamedValues& items)
{
    NamedValues bound;
    for (const auto& [rawName, value] : items) {
        const QString name = rawName.trimmed();
        const auto found = std::find_if(sig.inputNames.cbegin(), sig.inputNames.cend(), [&](const QString& n) {
            // Arguments declared without a name are stored as empty strings and can never be
            // matched.
            return !n.isEmpty() && n.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == sig.inputNames.cend())
            continue;
        // A name given twice keeps its first position and its last value: " Id " = 1 and "ID" = 2
        // bind the single input id to 2. The signature's spelling is kept because callProcedure
        // quotes it, which makes case matter.
        auto same = std::find_if(bound.begin(), bound.end(), [&](const auto& p) { return p.first == *found; });
        if (same != bound.end())
            same->second = value;
        else
            bound.append({*found, value});
    }
    return bound;
}

// Expects one cursor name per row in the first column, and the transaction that opened the cursors
// still open. For the rows c1, null, c2 with commit, the script is two fetches and the commit,
// statementOf is 0, -1, 1, and the results are the first answer, an empty set and the second
// answer.
ProcedureAnswer fetchCursors(PgConnection& c, const RecordSetPtr& portals, bool fetch, bool commit)
{
    ProcedureAnswer out;
    // the cursors are fetched (and the transaction closed) in one round trip
    QStringList script;
    std::vector<int> statementOf; // per result: its statement, or -1 for a cursor the function left null
    for (int i = 0; i < portals->count(); ++i) {
        const QVariant portal = portals->value(i, 0);
        if (portal.isNull()) {
            statementOf.push_back(-1);
        } else if (fetch) {
            statementOf.push_back(static_cast<int>(script.size()));
            script << QStringLiteral("fetch all from ") + c.quoteIdentifier(portal.toString());
        }
    }
    // The commit has to come last, as ending the transaction closes the cursors.
    if (commit)
        script << QStringLiteral("commit");
    std::vector<PgResult> answers;
    if (!script.isEmpty()) {
        answers = c.execScript(script);
        // The commit's answer is checked as well: a deferred constraint can refuse it after every
        // fetch went well.
        for (const auto& a : answers) {
            if (!a.ok) {
                out.error = a.error;
                return out;
            }
        }
        // Guards the indexing below, which needs an answer for every statement sent.
        if (answers.size() < static_cast<size_t>(script.size())) {
            out.error = ErrorInfo{ErrNo::ServerError, QStringLiteral("PostgreSQL"),
                                  QStringLiteral("the server answered fewer statements than it was sent"), {}, {}, {}};
            return out;
        }
    }
    for (const int k : statementOf)
        out.results.push_back(k < 0 ? RecordSet::create() : answers[k].rows);
    out.ok = true;
    return out;
}

// Passes arguments by name, so their order does not matter: inputs a and b give select * from
// public.f("a" => $1, "b" => $2). Equal sets of names give equal text, which lets exec reuse its
// prepared statement. The name should be one procedureSignature has accepted.
ProcedureAnswer callProcedure(PgConnection& c, const QString& name, const ProcedureSignature& sig,
                              const NamedValues& bound, const ProcedureCallOptions& options)
{
    ProcedureAnswer out;
    QStringList args;
    QVariantList values;
    for (int i = 0; i < bound.size(); ++i) {
        args << c.quoteIdentifier(bound[i].first) + QStringLiteral(" => $") + QString::number(i + 1);
        values << bound[i].second;
    }
    const QString call = QStringLiteral("select * from public.%1(%2)").arg(name.toLower(), args.join(QStringLiteral(", ")));

    // Only cursors need a transaction to outlive the call; a function that returns rows or nothing is
    // one statement, atomic by itself.
    const bool cursors = sig.returns == ProcedureSignature::Returns::Cursors;
    // When the caller keeps the transaction in its own hands, it must have begun one before a call
    // that returns cursors, or they are gone as soon as the select ends.
    const bool ownTransaction = options.ownTransaction && cursors;
    // Only a transaction begun here is rolled back; one of the caller's is left for the caller to
    // end. Results gathered so far are dropped, so a failed answer carries none.
    auto fail = [&](const ErrorInfo& e) {
        out.ok = false;
        out.error = e;
        out.results.clear();
        if (ownTransaction)
            c.exec(QStringLiteral("rollback"));
        return out;
    };
    if (ownTransaction) {
        const auto b = c.exec(QStringLiteral("begin"));
        // Nothing was opened, so this returns directly and not through fail().
        if (!b.ok) {
            out.error = b.error;
            return out;
        }
    }
    const auto r = c.exec(call, values);
    if (!r.ok)
        return fail(r.error);
    if (cursors) {
        // The commit travels with the fetches, so success here means the transaction is already
        // closed.
        ProcedureAnswer fetched = fetchCursors(c, r.rows, options.fetch, ownTransaction);
        if (!fetched.ok)
            return fail(fetched.error);
        out.results = std::move(fetched.results);
    } else if (sig.returns == ProcedureSignature::Returns::Rows) {
        out.results.push_back(r.rows);
    }
    out.ok = true;
    return out;
}

} // namespace tav
