// The direct calls and the local side of DbCore: positional function calls, statements, single
// values and record sets, files read as bytes, local tables and the send log.

#include "DbCoreObject.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pelvan {
namespace {

// Shown by retrying after a connection failure; Retry reconnects and runs the whole step again,
// while any other answer lets the error go to the caller.
const QString kDirectPrompt = QStringLiteral("Connect Fail, Retry(y/n)?");
// The direct calls keep the old data-access layer's default time limit, not ServerTimeOut.
constexpr int kDirectTimeout = 30;

// A valid QVariant that holds Null. A default-made QVariant is invalid instead, which is what
// ExecSP gives for OnlyExecSp and for a choice out of range, so the two must not be swapped.
QVariant nullValue() { return QVariant::fromValue(nullptr); }

// Number 3709 is not one that isConnectionFailure accepts, so retrying throws it at once without a
// prompt. A retry whose reconnection failed ends the same way: Init has left the connection empty,
// the repeated step runs into this error and the caller gets it.
tav::ErrorInfo unusable()
{
    return errorOf(Error::ConnectionUnusable, QStringLiteral("The connection cannot be used to perform this "
                                                             "operation. It is either closed or invalid in this context."));
}

void showStop(const QString& text)
{
    tav::dialogs().message(
        tav::MessageBoxRequest{tav::MsgIcon::Critical, tav::MsgButtons::Ok, QStringLiteral("Pelvan Information"), text});
}

// The type of a local column by the source field's type number, as the record sets of the old
// data-access layer numbered them:
//   Boolean 11, SmallInt 2, Integer 3, BigInt 20, Numeric 131, Double 5, Text 200, Date 133,
//   Time 134, DateTime 135, Binary 205.
// 133-135 become "DateTime", 2 and 3 "int", everything else "varchar". Exact numerics (131) are
// kept as exact decimal text, as the program's working database keeps them, never as a double.
QString localColumnType(const tav::FieldInfo& f)
{
    switch (f.type) {
    case tav::FieldType::Date:
    case tav::FieldType::Time:
    case tav::FieldType::DateTime: return QStringLiteral("DateTime");
    case tav::FieldType::SmallInt:
    case tav::FieldType::Integer: return QStringLiteral("int");
    // Precision 10 with scale 2 becomes NUMERICTEXT(10,2); a field that reports no positive
    // precision gets the fixed 18,6.
    case tav::FieldType::Numeric:
        return f.precision > 0 ? QStringLiteral("NUMERICTEXT(%1,%2)").arg(f.precision).arg(f.scale)
                               : QStringLiteral("NUMERICTEXT(18,6)");
    default: return QStringLiteral("varchar");
    }
}

} // namespace

// ---- ExecSP ---------------------------------------------------------------------------------------

QVariant DbCoreObject::ExecSP(const QString& SpName, Choose mChose, const QVariantList& Para)
{
    if (mChose < HasAOutput || mChose > ReturnRst)
        return {};
    QVariant answer;
    retrying(kDirectPrompt, [&](tav::ErrorInfo& e) {
        // the connection the object holds now: after a reconnection the old one is gone
        tav::PgConnection* c = main_.get();
        if (!c) {
            e = unusable();
            return false;
        }
        // The limit is set before begin: PostgreSQL undoes a set_config made inside a transaction
        // that rolls back, while appliedTimeouts_ would still list it as applied.
        if (!ensureTimeout(c, kDirectTimeout, e))
            return false;
        const QString scope = mainSettings_.server + u'|' + mainSettings_.database;
        const auto sig = tav::procedureSignature(*c, scope, SpName, &e);
        if (!sig) {
            e = componentError(e, c);
            return false;
        }
        // Position 0 is the function's result, positions 1 … n-1 its declared arguments.
        const int n = 1 + sig->argModes.size();
        // HasAOutput leaves the last argument to the function, so the caller supplies one value
        // fewer. With three declared arguments n is 4, and filled is 2 for HasAOutput and 3 for
        // the other choices.
        const int filled = mChose == HasAOutput ? n - 2 : n - 1;
        // n < 2 is tested first, because last() may not be called on an empty mode list.
        if (mChose == HasAOutput && (n < 2 || (sig->argModes.last() != u"o" && sig->argModes.last() != u"b"))) {
            e = errorOf(Error::InvalidArgument, QStringLiteral("%1 has no output argument last").arg(SpName));
            return false;
        }
        // Para is matched by declared position, output arguments included; surplus values are
        // ignored.
        if (Para.size() < filled) {
            e = errorOf(Error::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
            return false;
        }
        QStringList placeholders;
        QVariantList values;
        // An output argument uses up its place in Para but sends nothing, and the placeholders are
        // numbered by the values kept. Modes i, o, i with three values send Para[0] and Para[2] as
        // $1 and $2.
        for (int i = 0; i < filled; ++i) {
            const QString& mode = sig->argModes[i];
            if (mode == u"i" || mode == u"b" || mode == u"v") {
                values << Para[i];
                placeholders << QStringLiteral("$%1").arg(values.size());
            }
        }
        const QString call = QStringLiteral("public.%1(%2)").arg(SpName.toLower(), placeholders.join(u','));
        // Failures from begin onward must leave through here: without the rollback the connection
        // would stay in a failed transaction, and PostgreSQL would refuse the next statements on
        // it.
        auto fail = [&](const tav::ErrorInfo& err) {
            e = componentError(err, c);
            c->exec(QStringLiteral("rollback"));
            return false;
        };
        // The explicit transaction keeps the cursors a function returns open until fetchCursors
        // has read them. PostgreSQL closes them when the transaction ends, so the commit has to
        // come after the fetch.
        const auto b = c->exec(QStringLiteral("begin"));
        if (!b.ok)
            return fail(b.error);
        const auto r = c->exec(QStringLiteral("select * from ") + call, values);
        if (!r.ok)
            return fail(r.error);
        QVariant value;
        if (mChose == HasAOutput) {
            // The output is looked up by its declared name and, if no column bears it, taken from
            // the last column. An answer without rows leaves value invalid, which becomes Null
            // below.
            const int col = r.rows->fieldIndex(sig->argNames.last());
            if (!r.rows->isEmpty())
                value = r.rows->value(0, col >= 0 ? col : r.rows->fieldCount() - 1);
        } else if (mChose == OnlyHasReturn) {
            if (!r.rows->isEmpty() && r.rows->fieldCount() > 0)
                value = r.rows->value(0, 0);
        } else if (mChose == ReturnRst) {
            tav::RecordSetPtr first = r.rows;
            if (sig->returns == tav::ProcedureSignature::Returns::Cursors) {
                auto fetched = tav::fetchCursors(*c, r.rows);
                if (!fetched.ok)
                    return fail(fetched.error);
                // Only the first cursor's rows are handed back; a function that returned no cursor
                // gives an empty record set.
                first = fetched.results.empty() ? tav::RecordSet::create() : fetched.results.front();
            }
            first->moveFirst();
            value = QVariant::fromValue(first);
        }
        // answer is set only once the commit has succeeded, so a failed commit reaches the caller
        // as an error and not as a value.
        const auto k = c->exec(QStringLiteral("commit"));
        if (!k.ok)
            return fail(k.error);
        // a Null result or output value is Null, not Empty
        answer = (mChose == HasAOutput || mChose == OnlyHasReturn) && value.isNull() ? nullValue() : value;
        return true;
    });
    return answer;
}

// ---- statements -----------------------------------------------------------------------------------

bool DbCoreObject::ExecSQL(const QString& v_SQL_p, bool IsLocal)
{
    // retrying either returns after a successful step or throws, so this method gives true or an
    // exception, never false.
    retrying(kDirectPrompt, [&](tav::ErrorInfo& e) {
        if (IsLocal) {
            if (!local_) {
                e = unusable();
                return false;
            }
            const auto r = local_->exec(v_SQL_p);
            // Local errors keep the number the local database gave them; componentError sorts by
            // PostgreSQL's states and is applied to server errors only.
            e = r.error;
            return r.ok;
        }
        if (!main_) {
            e = unusable();
            return false;
        }
        if (!ensureTimeout(main_.get(), kDirectTimeout, e))
            return false;
        const auto r = main_->exec(v_SQL_p);
        if (!r.ok)
            e = componentError(r.error, main_.get());
        return r.ok;
    });
    return true;
}

QVariant DbCoreObject::GetField(const QString& v_SQL_p)
{
    QVariant answer;
    retrying(kDirectPrompt, [&](tav::ErrorInfo& e) {
        if (!main_) {
            e = unusable();
            return false;
        }
        if (!ensureTimeout(main_.get(), kDirectTimeout, e))
            return false;
        const auto r = main_->exec(v_SQL_p);
        if (!r.ok) {
            e = componentError(r.error, main_.get());
            return false;
        }
        // No row at all gives Null, while a row whose first cell is Null gives an empty string, so
        // the caller can tell the two apart.
        if (!r.rows || r.rows->isEmpty() || r.rows->fieldCount() == 0)
            answer = nullValue();
        else if (r.rows->value(0, 0).isNull())
            answer = QString();
        else
            answer = r.rows->value(0, 0);
        return true;
    });
    return answer;
}

Result DbCoreObject::GetRecord(const QString& v_SQL_p, bool IsLocal)
{
    Result out;
    // Declared outside the step because the offset function reads it when retrying finally throws.
    // A missing connection fails at step 1, so 3709 reaches the caller as 3710.
    int step = 1;
    retrying(
        kDirectPrompt,
        [&](tav::ErrorInfo& e) {
            // Set back on each attempt: if the statement failed at step 7 and the reconnection
            // then left no connection, the error must carry 1 and not 7.
            step = 1;
            if (IsLocal ? !local_ : !main_) {
                e = unusable();
                return false;
            }
            if (!IsLocal && !ensureTimeout(main_.get(), kDirectTimeout, e))
                return false;
            step = 7; // the settings of steps 3 to 6 cannot fail here
            const auto r = IsLocal ? local_->exec(v_SQL_p) : main_->exec(v_SQL_p);
            if (!r.ok) {
                e = IsLocal ? r.error : componentError(r.error, main_.get());
                return false;
            }
            // A statement that yields no record set gets an empty one, so after success the caller
            // can use Rst without a null check and read Status for whether there are rows.
            out.Rst = r.rows ? r.rows : tav::RecordSet::create();
            out.Rst->moveFirst();
            out.Status = !out.Rst->isEmpty();
            return true;
        },
        [&] { return static_cast<long>(step); });
    return out;
}

bool DbCoreObject::ExeLocalCommand(const QString& v_Sql)
{
    // Runs outside retrying: nobody is prompted, nothing is reconnected, and the error leaves with
    // its own number and source.
    if (!local_)
        throw tav::DbError(unusable());
    const auto r = local_->exec(v_Sql);
    if (!r.ok)
        throw tav::DbError(r.error);
    return true;
}

// ---- files ----------------------------------------------------------------------------------------

QVariant DbCoreObject::LoadBO(const QString& FileName)
{
    // An empty name gives back what the last call stored in loaded_. A path that is not a file
    // stores Null there, but an open or read failure shows a box, returns an invalid QVariant and
    // keeps the earlier content.
    if (FileName.isEmpty())
        return loaded_;
    if (!QFileInfo(FileName).isFile()) {
        loaded_ = nullValue();
        return loaded_;
    }
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        showStop(f.errorString());
        return {};
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        showStop(f.errorString());
        return {};
    }
    loaded_ = bytes;
    return loaded_;
}

bool DbCoreObject::CreatLocalTable(const QString& TableName, const tav::RecordSetPtr& Rst)
{
    // Replaces the table in one transaction, so a failure on the way rolls back to the old table.
    // From begin onward both outcomes leave Rst positioned past its last row; the early returns do
    // not move it.
    if (!local_ || !Rst)
        return false;
    tav::SqliteDatabase& db = *local_;
    const QString table = tav::SqliteDatabase::quoteIdentifier(TableName);
    // SQLite refuses a begin inside an open transaction. Returning here without the rollback
    // leaves a transaction the client opened through ExeLocalCommand as it was.
    if (!db.exec(QStringLiteral("begin")).ok)
        return false;
    auto failed = [&] {
        db.exec(QStringLiteral("rollback"));
        Rst->moveTo(Rst->count());
        return false;
    };
    // The select serves as the test for an existing table. When it fails, SQLite keeps the
    // transaction usable, so the create below can still run.
    if (db.exec(QStringLiteral("select * from ") + table + QStringLiteral(" limit 1")).ok &&
        !db.exec(QStringLiteral("drop table ") + table).ok)
        return failed();
    // A table needs a column to be created, so x comes first and the fields are added after it. It
    // stays in the table: fields a and b give columns x, a, b and the insert "values (NULL,?,?)".
    if (!db.exec(QStringLiteral("create table ") + table + QStringLiteral("( x int) ")).ok)
        return failed();
    QStringList marks{QStringLiteral("NULL")};
    for (const tav::FieldInfo& f : Rst->fields()) {
        if (!db.exec(QStringLiteral("alter table ") + table + QStringLiteral(" add ") +
                     tav::SqliteDatabase::quoteIdentifier(f.name) + u' ' + localColumnType(f))
                 .ok)
            return failed();
        marks << QStringLiteral("?");
    }
    QVector<QVariantList> rows;
    rows.reserve(Rst->count());
    for (int r = 0; r < Rst->count(); ++r)
        rows.append(QVariantList(Rst->row(r).cbegin(), Rst->row(r).cend()));
    if (!db.execBatch(QStringLiteral("insert into ") + table + QStringLiteral(" values (") + marks.join(u',') + u')', rows)
             .ok)
        return failed();
    if (!db.exec(QStringLiteral("commit")).ok)
        return failed();
    Rst->moveTo(Rst->count());
    return true;
}

void DbCoreObject::WriteDataToFile(const QString& FileName)
{
    // Adds the same "MAIN" document that Request would send, so the log shows it too. A failed
    // build is ignored here and the items are still written.
    buildMain(nullptr);
    // The log holds every item's value, secrets included: a new file is readable by its owner only.
    const QByteArray path = QFile::encodeName(FileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    QFile f;
    // With AutoCloseHandle the descriptor belongs to f once the open succeeds, and f closes it on
    // each later return.
    if (fd < 0 || !f.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        showStop(QStringLiteral("%1: %2").arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    auto line = [&](const QString& text) { f.write((text + QStringLiteral("\r\n")).toLocal8Bit()); };
    line(QStringLiteral("#########Pelvan SEND DATA################"));
    line(QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    line(QStringLiteral("BEGIN##############################"));
    for (const auto& item : items_.entries()) {
        tav::ErrorInfo e;
        const QString text = textOf(item.Value, &e);
        // A Null item ends the log at that point: the lines before it stay in the file and the END
        // line is not written.
        if (e.isSet()) {
            showStop(e.description);
            return;
        }
        line(item.Name + QStringLiteral("='") + text + u'\'');
    }
    line(QStringLiteral("END##################################"));
}

} // namespace pelvan
