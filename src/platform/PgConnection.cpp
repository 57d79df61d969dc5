/*
 * Carries SQL to a PostgreSQL server over libpq and brings the answers back as detached record
 * sets. PgPool hands out a PgConnection, exec or execScript runs statements on it, pgTextValue
 * turns bound values into text, and resultOf turns the reply into rows through fieldOf and
 * valueOf, or into an error through errorOf. Each connection keeps a cache of its repeated
 * queries; names dropped from it wait in a list until no transaction is open. The idle list of the
 * pool is guarded by a mutex, while a connection has no lock of its own, so one thread at a time
 * may use it.
 */
#include "PgConnection.h"

#include "Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <libpq-fe.h>
#include <vector>

namespace tav {
namespace {

// Type OIDs of the built-in types we read; everything else (citext among them) arrives as text.
enum Oid_ : unsigned {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimeOid = 1083, TimestampOid = 1114, TimestamptzOid = 1184, NumericOid = 1700,
};

// Maps a column's type OID to our field type. Precision, scale and defined size come from the type
// modifier, which PostgreSQL stores with 4 added and gives as -1 when the column declares none.
FieldInfo fieldOf(const PGresult* r, int c)
{
    FieldInfo f;
    f.name = QString::fromUtf8(PQfname(r, c));
    const unsigned oid = PQftype(r, c);
    const int mod = PQfmod(r, c);
    switch (oid) {
    case BoolOid: f.type = FieldType::Boolean; break;
    case Int2Oid: f.type = FieldType::SmallInt; break;
    case Int4Oid:
    case OidOid: f.type = FieldType::Integer; break;
    case Int8Oid: f.type = FieldType::BigInt; break;
    case Float4Oid:
    case Float8Oid: f.type = FieldType::Double; break;
    case NumericOid:
        f.type = FieldType::Numeric;
        // numeric(12,2) has the modifier ((12 << 16) | 2) + 4 = 786438: less 4, the high half
        // gives 12 and the low half 2. Below 4 nothing was declared, and precision and scale keep
        // their defaults.
        if (mod >= 4) {
            f.precision = ((mod - 4) >> 16) & 0xFFFF;
            f.scale = (mod - 4) & 0xFFFF;
        }
        break;
    case DateOid: f.type = FieldType::Date; break;
    case TimeOid: f.type = FieldType::Time; break;
    case TimestampOid:
    case TimestamptzOid: f.type = FieldType::DateTime; break;
    case ByteaOid: f.type = FieldType::Binary; break;
    case VarcharOid:
    case BpcharOid:
        f.type = FieldType::Text;
        // varchar(30) arrives as 34 and gives 30; a varchar without a length arrives as -1 and
        // stays -1.
        f.definedSize = mod >= 4 ? mod - 4 : -1;
        break;
    default: f.type = FieldType::Text; break;
    }
    return f;
}

// Turns the text form of one cell into a value of the column's type. It relies on exec asking for
// text results, and resultOf calls it for cells that are not null, so an empty text here is a real
// empty string.
QVariant valueOf(const FieldInfo& f, const char* text, int len)
{
    const QByteArray raw(text, len);
    switch (f.type) {
    case FieldType::Boolean: return QVariant(raw == "t");
    case FieldType::SmallInt:
    case FieldType::Integer: return QVariant(raw.toInt());
    case FieldType::BigInt: return QVariant(raw.toLongLong());
    case FieldType::Double: return QVariant(raw.toDouble());
    case FieldType::Numeric: {
        auto d = Decimal::parse(QString::fromLatin1(raw));
        return d ? d->toVariant() : QVariant(QString::fromLatin1(raw)); // NaN stays text
    }
    case FieldType::Date: return QVariant(QDate::fromString(QString::fromLatin1(raw), Qt::ISODate));
    // The first eight characters are HH:mm:ss; fractions of a second are cut, so 10:11:12.345
    // reads as 10:11:12.
    case FieldType::Time: return QVariant(QTime::fromString(QString::fromLatin1(raw.left(8)), Qt::ISODate));
    case FieldType::DateTime: {
        QString s = QString::fromLatin1(raw);
        // "2025-03-05 10:11:12[.123][+08]": the shop's times carry no zone
        s.replace(u' ', u'T');
        // The search begins behind the ten characters of the date. In 2025-03-05T10:11:12.123+08
        // it finds the plus at 23, and the cut leaves the time just as the server wrote it, with
        // no conversion.
        const qsizetype zone = s.indexOf(u'+', 10);
        if (zone > 0)
            s.truncate(zone);
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, Qt::ISODate);
        return QVariant(dt);
    }
    case FieldType::Binary: {
        size_t n = 0;
        // libpq allocates the decoded bytes. They are copied into the QByteArray before PQfreemem
        // gives them back, and the length comes from n because the data may contain zero bytes.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
        QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(n));
        PQfreemem(bytes);
        return QVariant(out);
    }
    case FieldType::Text: return QVariant(QString::fromUtf8(raw));
    }
    return {};
}

// Builds the error from the result's fields where there is a result, else from the connection's
// last message. It must run before PQclear, which frees the strings it reads.
ErrorInfo errorOf(PGconn* c, const PGresult* r)
{
    ErrorInfo e;
    e.number = ErrNo::ServerError;
    e.source = QStringLiteral("PostgreSQL");
    if (r) {
        const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const char* hint = PQresultErrorField(r, PG_DIAG_MESSAGE_HINT);
        e.description = QString::fromUtf8(primary ? primary : PQresultErrorMessage(r)).trimmed();
        e.sqlState = QString::fromLatin1(state ? state : "");
        e.hint = QString::fromUtf8(hint ? hint : "");
        // the place of the bill a refusal is about (fn_raise_at), for the window to put the keyboard there
        static const QString placeMark = QStringLiteral("tavaro.place:");
        // A result without a detail field gives a null pointer here, which becomes an empty string
        // and so leaves the place unset.
        const QString detail = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL));
        if (detail.startsWith(placeMark))
            e.place = detail.mid(placeMark.size()).trimmed();
    }
    if (e.description.isEmpty() && c)
        e.description = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    // A connection lost under the statement (the server or the network gone, the backend ended)
    // gives libpq's words but no code: it is told by the code of a connection failure.
    if (e.sqlState.isEmpty() && (!c || PQstatus(c) == CONNECTION_BAD))
        e.sqlState = QStringLiteral("08006");
    return e;
}

} // namespace

// Splits off the port: "db1,5433" and "db1:5433" both give host db1 and port 5433, and a plain
// "db1" keeps 5432.
PgSettings PgSettings::fromAddress(const QString& address, const QString& user, const QString& password,
                                   const QString& database)
{
    PgSettings s;
    QString a = address.trimmed();
    qsizetype sep = a.lastIndexOf(u',');
    // A colon counts as the separator only when it is the only one, so an IPv6 address such as ::1
    // stays whole; a port for such an address has to follow a comma.
    if (sep < 0 && a.count(u':') == 1)
        sep = a.indexOf(u':');
    if (sep > 0) {
        bool ok = false;
        const int p = a.mid(sep + 1).trimmed().toInt(&ok);
        if (ok)
            s.port = p;
        a = a.left(sep).trimmed();
    }
    s.host = a;
    s.user = user;
    s.password = password;
    s.database = database;
    return s;
}

// Every setting that shapes the connection is part of the key, the session token included, so a
// connection is reused only under equal settings. The control character between the parts keeps
// "ab" + "c" apart from "a" + "bc".
QString PgSettings::poolKey() const
{
    return QStringList{host, QString::number(port), user, password, database, sessionToken,
                       QString::number(connectTimeoutSeconds)}
        .join(QChar(0x1F));
}

// Takes ownership of the connection; the destructor finishes it. libpq keeps the address of this
// object for its notices, so the object must stay where it was created, which is why it is handed
// around by unique_ptr.
PgConnection::PgConnection(pg_conn* c) : conn_(c)
{
    // libpq's own receiver takes no argument of its own (it reads its hooks from the notice)
    previousReceiver_ = PQsetNoticeReceiver(conn_, &PgConnection::noticed, this);
}

void PgConnection::noticed(void* self, const pg_result* notice)
{
    auto* c = static_cast<PgConnection*>(self);
    // The non-localized severity stays in English whatever language the server writes its messages
    // in, so the comparison holds everywhere.
    const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    // The flag is never lowered again: from then on alive() answers false, even while the socket
    // still looks open.
    if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
        c->ending_ = true;
    if (c->previousReceiver_)
        c->previousReceiver_(c->previousArgument_, notice);
}

PgConnection::~PgConnection()
{
    if (conn_)
        PQfinish(conn_);
}

std::unique_ptr<PgConnection> PgConnection::connect(const PgSettings& s, ErrorInfo* error)
{
    std::vector<QByteArray> keys, values;
    // Empty settings are left out, so libpq falls back to its own default for them.
    auto add = [&](const char* k, const QString& v) {
        if (!v.isEmpty()) {
            keys.emplace_back(k);
            values.emplace_back(v.toUtf8());
        }
    };
    add("host", s.host.isEmpty() ? QStringLiteral("localhost") : s.host);
    add("port", QString::number(s.port));
    add("user", s.user);
    add("password", s.password);
    add("dbname", s.database);
    add("client_encoding", QStringLiteral("UTF8"));
    add("application_name", QStringLiteral("Tavaro"));
    // A setting of 1 is sent as 2, the least this code asks for; 0 sends no limit.
    if (s.connectTimeoutSeconds > 0)
        add("connect_timeout", QString::number(std::max(2, s.connectTimeoutSeconds)));
    if (!s.sessionToken.isEmpty())
        add("options", QStringLiteral("-c tavaro.session=") + s.sessionToken);
    // These arrays only point into the byte arrays above, so they are filled once keys and values
    // are complete, and both have to live until the connect call returns. libpq finds the end by
    // the null entry.
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    // The last argument 0 makes libpq take dbname as a plain name and not expand it as a
    // connection string.
    PGconn* c = PQconnectdbParams(k.data(), v.data(), 0);
    // On failure libpq still returns an object that holds the message, and it must be finished;
    // null means there was no memory for one. The message is copied out before PQfinish frees it.
    if (!c || PQstatus(c) != CONNECTION_OK) {
        if (error) {
            error->number = ErrNo::ConnectFailed;
            error->source = QStringLiteral("PostgreSQL");
            error->description = c ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : QStringLiteral("out of memory");
            error->sqlState = QStringLiteral("08001");
        }
        if (c)
            PQfinish(c);
        return nullptr;
    }
    auto out = std::unique_ptr<PgConnection>(new PgConnection(c));
    out->lastUsed = std::chrono::steady_clock::now();
    return out;
}

bool PgConnection::isOk() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

bool PgConnection::alive()
{
    if (!isOk())
        return false;
    // Input is read only while no transaction is open. In any other state the answer rests on the
    // connection status and the flag.
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        // the server's farewell (an error message) first, then the end of the stream, which may come
        // a moment later: the farewell read is enough
        for (int read = 0; read < 2 && PQstatus(conn_) == CONNECTION_OK; ++read)
            if (!PQconsumeInput(conn_))
                return false;
        // what arrived unasked is parsed (a farewell goes to noticed()); nothing else is expected
        while (PGnotify* n = PQnotifies(conn_))
            PQfreemem(n);
    }
    return isOk() && !ending_;
}

// Everything but idle counts: an open transaction, a failed one, and the unknown state of a broken
// connection.
bool PgConnection::inTransaction() const
{
    return conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE;
}

// An invalid or null variant gives nullopt, which exec passes as a null pointer, libpq's form of
// SQL NULL. An empty string is a value and stays one.
std::optional<QByteArray> pgTextValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Bool: return QByteArray(v.toBool() ? "-1" : "0");
    case QMetaType::Double:
    case QMetaType::Float: return Decimal::fromDouble(v.toDouble()).toString().toLatin1();
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toLatin1();
    // Seconds are the finest unit sent: 10:11:12.345 is bound as 10:11:12.
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    case QMetaType::QByteArray: return QByteArray("\\x") + v.toByteArray().toHex();
    default: break;
    }
    // The type id of Decimal is given out at run time, so it cannot be a case label above.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString().toLatin1();
    return v.toString().toUtf8();
}

namespace {

// Queries worth preparing: plain reads and calls. Everything else (transaction control, settings,
// writes) runs as it is.
bool preparable(const QByteArray& q)
{
    qsizetype i = 0;
    while (i < q.size() && (q[i] == ' ' || q[i] == '\t' || q[i] == '\n' || q[i] == '\r' || q[i] == '('))
        ++i;
    // The character behind the word is tested too, so "(select 1)" passes and "selections" does
    // not. A query that begins with "with" is not prepared.
    return q.mid(i, 6).compare("select", Qt::CaseInsensitive) == 0 &&
           (i + 6 == q.size() || !QChar::isLetterOrNumber(static_cast<uchar>(q[i + 6])));
}

bool isState(const PGresult* r, const char* state)
{
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s && qstrcmp(s, state) == 0;
}

} // namespace

// Finds or creates the cache entry and counts this run. A full cache of 200 first gives up the
// entry used longest ago, found by a scan of them all. The pointer returned is good only until the
// hash changes again.
PgConnection::Statement* PgConnection::remember(const QByteArray& key)
{
    auto it = statements_.find(key);
    if (it == statements_.end()) {
        if (statements_.size() >= kStatementCacheSize) {
            auto oldest = statements_.begin();
            for (auto s = statements_.begin(); s != statements_.end(); ++s)
                if (s->lastUse < oldest->lastUse)
                    oldest = s;
            // Only a prepared entry has something to release on the server. This runs after exec
            // has called deallocatePending, so the name goes with a later statement.
            if (!oldest->name.isEmpty())
                toDeallocate_.append(oldest->name);
            statements_.erase(oldest);
        }
        it = statements_.insert(key, Statement{});
    }
    // A running counter instead of a clock: no two entries share a value, so the oldest is always
    // definite.
    it->lastUse = ++uses_;
    ++it->runs;
    return &*it;
}

// Drops one entry and queues its name, for a statement the server still holds but we no longer
// want to use.
void PgConnection::forget(const QByteArray& key)
{
    auto it = statements_.find(key);
    if (it == statements_.end())
        return;
    if (!it->name.isEmpty())
        toDeallocate_.append(it->name);
    statements_.erase(it);
}

// The server no longer knows our names (a DISCARD or DEALLOCATE ALL ran): start afresh.
void PgConnection::forgetAll()
{
    statements_.clear();
    toDeallocate_.clear();
}

// Statements dropped from the cache are released between transactions, never inside one (a failed
// transaction would refuse the DEALLOCATE, a running one needs none).
void PgConnection::deallocatePending()
{
    // Inside a transaction the list is kept as it is, and a later exec or execScript tries again.
    if (toDeallocate_.isEmpty() || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return;
    for (const QByteArray& name : std::as_const(toDeallocate_))
        PQclear(PQexec(conn_, QByteArray("deallocate " + name).constData()));
    toDeallocate_.clear();
}

int PgConnection::preparedCount() const
{
    int n = 0;
    for (const auto& s : statements_)
        n += s.name.isEmpty() ? 0 : 1;
    return n;
}

// Runs one statement by the cheapest way open to it: by name when it is prepared, else as plain
// text with parameters. The first run of a select goes as text, the second prepares it and runs it
// by name. An entry evicted in between starts counting from one again.
PgResult PgConnection::exec(const QString& sql, const QVariantList& values)
{
    PgResult out;
    if (!isOk()) {
        out.error = ErrorInfo{ErrNo::NotOpen, QStringLiteral("PostgreSQL"),
                              QStringLiteral("connection is not open"), QStringLiteral("08003"), {}, {}};
        return out;
    }
    lastUsed = std::chrono::steady_clock::now();
    // These texts own the bytes that ptrs points to, so they must outlive every call that takes
    // params.
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(values.size());
    for (const auto& v : values)
        texts.push_back(pgTextValue(v));
    std::vector<const char*> ptrs;
    for (const auto& t : texts)
        ptrs.push_back(t ? t->constData() : nullptr);
    const int nParams = static_cast<int>(ptrs.size());
    const char* const* params = ptrs.empty() ? nullptr : ptrs.data();
    const QByteArray q = sql.toUtf8();
    deallocatePending();

    PGresult* r = nullptr;
    QByteArray key;
    // In a failed transaction the server refuses to prepare anything, so the cache is left alone
    // and the statement gets its refusal directly.
    if (preparable(q) && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        // The parameter count belongs to the key because a statement is prepared for a fixed
        // number of them. SQL text passed as a C string cannot contain a zero byte, so the
        // separator is unambiguous.
        key = q + '\0' + QByteArray::number(nParams);
        Statement* st = remember(key);
        if (st->name.isEmpty() && st->runs >= 2) {
            const QByteArray name = "tav_s" + QByteArray::number(++nextName_);
            // Without given parameter types the server infers them from the statement, just as it
            // does for PQexecParams below.
            PGresult* p = PQprepare(conn_, name.constData(), q.constData(), nParams, nullptr);
            if (p && PQresultStatus(p) == PGRES_COMMAND_OK) {
                st->name = name;
                PQclear(p);
            } else {
                // the statement itself is at fault: its error is the answer (running it would only
                // repeat it, and inside a transaction the transaction has already failed)
                statements_.remove(key);
                r = p;
            }
        }
        if (!r && !st->name.isEmpty()) {
            const QByteArray name = st->name;
            r = PQexecPrepared(conn_, name.constData(), nParams, params, nullptr, nullptr, 0);
            // A view replaced under a kept statement changes its result columns, or the server lost
            // our names: run the statement as it is, when no transaction has failed by it.
            const bool stale = isState(r, "0A000") || isState(r, "26000");
            if (stale) {
                // State 26000 means the name is unknown to the server, so all our names are taken
                // as gone. With 0A000 only this statement is out of date, and its name still has
                // to be released.
                if (isState(r, "26000"))
                    forgetAll();
                else
                    forget(key);
                // Outside a transaction the failed statement left nothing behind, so it can run
                // again as text. Inside one the transaction has failed with it, and a retry would
                // only be refused, so this error is the answer.
                if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
                    PQclear(r);
                    r = nullptr;
                }
            }
        }
    }
    // Reached by everything that has no answer yet: statements not worth preparing, first runs and
    // stale names. The final 0 asks for text results, which valueOf expects.
    if (!r)
        r = PQexecParams(conn_, q.constData(), nParams, nullptr, params, nullptr, nullptr, 0);
    return resultOf(r);
}

// Takes ownership of the result and clears it on both ways out. A null result counts as a failure
// and takes its message from the connection. An empty query counts as success with no columns and
// no rows.
PgResult PgConnection::resultOf(PGresult* r) const
{
    PgResult out;
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK && st != PGRES_EMPTY_QUERY) {
        out.error = errorOf(conn_, r);
        if (r)
            PQclear(r);
        return out;
    }
    out.ok = true;
    QVector<FieldInfo> fields;
    const int nf = st == PGRES_TUPLES_OK ? PQnfields(r) : 0;
    fields.reserve(nf);
    for (int c = 0; c < nf; ++c)
        fields.append(fieldOf(r, c));
    out.rows = RecordSet::create(fields);
    const int nr = st == PGRES_TUPLES_OK ? PQntuples(r) : 0;
    for (int i = 0; i < nr; ++i) {
        QVector<QVariant> row(nf);
        // A null cell keeps the invalid QVariant the row was created with, so it differs from an
        // empty string.
        for (int c = 0; c < nf; ++c)
            if (!PQgetisnull(r, i, c))
                row[c] = valueOf(fields[c], PQgetvalue(r, i, c), PQgetlength(r, i, c));
        out.rows->addRow(std::move(row));
    }
    // Leaves the record set on its first row, ready for reading.
    out.rows->moveFirst();
    PQclear(r);
    return out;
}

// Results belong to statements by position, so each entry of the list must be exactly one
// statement. For a closed connection or an empty list the answer comes from exec: the "not open"
// error, or the success of an empty query.
std::vector<PgResult> PgConnection::execScript(const QStringList& statements)
{
    std::vector<PgResult> out;
    if (!isOk() || statements.isEmpty()) {
        out.push_back(exec(statements.value(0)));
        return out;
    }
    lastUsed = std::chrono::steady_clock::now();
    deallocatePending();
    // one message, one answer per statement; the server runs none after one that fails
    if (!PQsendQuery(conn_, statements.join(QStringLiteral(";\n")).toUtf8().constData())) {
        out.push_back(resultOf(nullptr));
        return out;
    }
    // libpq accepts no new command until PQgetResult has returned null, so the loop reads to the
    // end even when a result is not kept. If the second of three statements fails, two results
    // come back: one good and one with the error.
    while (PGresult* r = PQgetResult(conn_)) {
        if (out.size() < static_cast<size_t>(statements.size()) && (out.empty() || out.back().ok))
            out.push_back(resultOf(r));
        else
            PQclear(r);
    }
    // No answer at all means the connection broke; the caller still gets one result, with libpq's
    // message.
    if (out.empty())
        out.push_back(resultOf(nullptr));
    return out;
}

// Doubling the inner quotes keeps the name one identifier: a"b becomes "a""b". Quoted names are
// case-sensitive on the server.
QString PgConnection::quoteIdentifier(const QString& name) const
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

PgPool& PgPool::instance()
{
    static PgPool pool;
    return pool;
}

// The caller must hold the mutex. Erasing an entry closes its connection. No timer runs, so
// connections past the limit go only when acquire or release is called next.
void PgPool::prune()
{
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(idle_, [&](const Idle& i) { return now - i.conn->lastUsed > idleLimit; });
}

std::unique_ptr<PgConnection> PgPool::acquire(const PgSettings& s, ErrorInfo* error)
{
    {
    // The lock ends with this block, before connect is called, so a slow login does not hold up
    // other threads.
    std::lock_guard g(mutex_);
    prune();
    const QString key = s.poolKey();
    // The search goes from the newest entry back, as the one returned last is the least likely to
    // have been closed by the server.
    for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
        if (it->key == key) {
            auto c = std::move(it->conn);
            // A reverse iterator's base() points one element further on, so the step by next() is
            // needed to hit the same entry: for the last of three, base() is index 3 and
            // next(it).base() index 2.
            idle_.erase(std::next(it).base());
            if (c->alive())
                return c;
            // The erase has invalidated the iterators, so the loop cannot go on. The dead
            // connection is closed and a new one made, without trying other idle ones.
            break;
        }
    }
    }
    return PgConnection::connect(s, error);
}

// The settings must be those the connection was acquired with, since they form the key it is found
// by. Returning early destroys the pointer and so closes the connection.
void PgPool::release(const PgSettings& s, std::unique_ptr<PgConnection> c)
{
    if (!c || !c->isOk())
        return;
    // The next user must not inherit an open transaction. The rollback is a round trip to the
    // server, so it runs before the lock is taken.
    if (c->inTransaction() && !c->exec(QStringLiteral("rollback")).ok)
        return;
    // The idle time counts from the return, not from the last statement.
    c->lastUsed = std::chrono::steady_clock::now();
    std::lock_guard g(mutex_);
    idle_.push_back(Idle{s.poolKey(), std::move(c), !s.sessionToken.isEmpty()});
    prune();
}

// Closes only what lies idle; connections handed out belong to their holders.
void PgPool::clear()
{
    std::lock_guard g(mutex_);
    idle_.clear();
}

void PgPool::clearSessions()
{
    std::lock_guard g(mutex_);
    std::erase_if(idle_, [](const Idle& i) { return i.session; });
}

// Does not prune, so connections past their limit still count until the next acquire or release.
int PgPool::idleCount() const
{
    std::lock_guard g(mutex_);
    return static_cast<int>(idle_.size());
}

} // namespace tav
