/*
 * Runs SQL on one SQLite connection and turns the results into typed record sets. exec and
 * selectOnly compile a statement and hand it to stepAll, which describes the columns with fieldOf,
 * converts each cell with valueOf and finalizes the statement; execBatch steps its statement
 * itself. Two things decide a cell's type: the column's declared type first, then how SQLite
 * stored the value. A connection from openReadOnly has its statements checked by an authorizer
 * while they are compiled.
 */
#include "SqliteDatabase.h"

#include "Decimal.h"
#include "PgConnection.h"

#include <sqlite3.h>

namespace tav {
namespace {

ErrorInfo errorOf(sqlite3* db)
{
    // SQLite may hand back no handle at all when an open fails, and the methods pass null for a
    // closed database; both get the fixed text.
    return ErrorInfo{ErrNo::ServerError, QStringLiteral("SQLite"),
                     QString::fromUtf8(db ? sqlite3_errmsg(db) : "database is not open"), {}, {}, {}};
}

FieldInfo fieldOf(sqlite3_stmt* st, int c)
{
    FieldInfo f;
    f.name = QString::fromUtf8(sqlite3_column_name(st, c));
    // An expression such as count(*) has no declared type. The empty text matches none of the
    // tests and ends as Text without a size, and valueOf then goes by the stored type.
    const QString decl = QString::fromUtf8(sqlite3_column_decltype(st, c) ? sqlite3_column_decltype(st, c) : "")
                             .toUpper();
    // The order counts: SMALLINT and BIGINT must be matched before the test for any name
    // containing INT, which would make them plain integers.
    if (decl.startsWith(u"BOOL"))
        f.type = FieldType::Boolean;
    else if (decl == u"SMALLINT")
        f.type = FieldType::SmallInt;
    else if (decl == u"BIGINT")
        f.type = FieldType::BigInt;
    else if (decl.contains(u"INT"))
        f.type = FieldType::Integer;
    else if (decl.startsWith(u"DECIMAL") || decl.startsWith(u"NUMERIC")) {
        f.type = FieldType::Numeric;
        // DECIMAL(10,2) is cut to "10,2)" and then to "10,2", giving precision 10 and scale 2.
        // With a single number, as in DECIMAL(10), neither is set.
        const auto inner = decl.section(u'(', 1).section(u')', 0, 0).split(u',');
        if (inner.size() == 2) {
            f.precision = inner[0].trimmed().toInt();
            f.scale = inner[1].trimmed().toInt();
        }
    } else if (decl.contains(u"DOUBLE") || decl.contains(u"REAL") || decl.contains(u"FLOAT"))
        f.type = FieldType::Double;
    else if (decl == u"DATE")
        f.type = FieldType::Date;
    else if (decl == u"DATETIME" || decl == u"TIMESTAMP")
        f.type = FieldType::DateTime;
    else if (decl == u"TIME")
        f.type = FieldType::Time;
    else if (decl.contains(u"BLOB") || decl.contains(u"BINARY"))
        f.type = FieldType::Binary;
    else {
        f.type = FieldType::Text;
        // VARCHAR(30) gives the size 30; a type without a whole number in brackets, such as TEXT,
        // gives -1.
        const auto inner = decl.section(u'(', 1).section(u')', 0, 0);
        bool ok = false;
        const int n = inner.toInt(&ok);
        f.definedSize = ok ? n : -1;
    }
    return f;
}

// "yyyy-MM-dd HH:mm:ss" read digit by digit: Qt's format parser costs tens of microseconds a value,
// which a report of ten thousand lines feels.
QDateTime plainDateTime(const unsigned char* s, int n)
{
    auto num = [s](int at, int len) {
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    // The length is tested first, so that no later index reads past the text. Any other shape
    // yields an invalid value, and valueOf then tries Qt's own parser.
    if (n != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return {};
    const QDate d(num(0, 4), num(5, 2), num(8, 2));
    const QTime t(num(11, 2), num(14, 2), num(17, 2));
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

QVariant valueOf(const FieldInfo& f, sqlite3_stmt* st, int c)
{
    // The stored type is read before any value is fetched, since fetching may convert the cell and
    // leave its type undefined. NULL becomes an invalid QVariant whatever the column's type, which
    // bindAll in turn binds as NULL.
    const int t = sqlite3_column_type(st, c);
    if (t == SQLITE_NULL)
        return {};
    auto text = [&] { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))); };
    // SQLite lets a column hold values that don't fit its declaration. A case that breaks has met
    // one, and the second switch returns it as stored: "abc" in an INTEGER column comes back as
    // text.
    switch (f.type) {
    case FieldType::Boolean: return QVariant(sqlite3_column_int64(st, c) != 0);
    case FieldType::SmallInt:
    case FieldType::Integer:
        if (t == SQLITE_INTEGER) {
            // SQLite's integers have 64 bits even in a column declared INTEGER, so 3000000000 is
            // returned as a qlonglong instead of being cut to an int.
            const auto v = sqlite3_column_int64(st, c);
            return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(qlonglong(v));
        }
        break;
    case FieldType::BigInt:
        if (t == SQLITE_INTEGER)
            return QVariant(qlonglong(sqlite3_column_int64(st, c)));
        break;
    case FieldType::Numeric:
        // Integers, floats and readable texts all become a Decimal, so a numeric column gives one
        // kind of value however its cells are stored. A text that is no number falls through to
        // the stored type.
        if (t == SQLITE_INTEGER)
            return Decimal(static_cast<long long>(sqlite3_column_int64(st, c))).toVariant();
        if (t == SQLITE_FLOAT)
            return Decimal::fromDouble(sqlite3_column_double(st, c)).toVariant();
        if (auto d = Decimal::parse(text()))
            return d->toVariant();
        break;
    case FieldType::Double:
        if (t == SQLITE_FLOAT || t == SQLITE_INTEGER)
            return QVariant(sqlite3_column_double(st, c));
        break;
    // Only the first ten characters count, so a date stored with a time, "2024-03-05 00:00:00",
    // still gives 5 March 2024.
    case FieldType::Date: return QVariant(QDate::fromString(text().left(10), Qt::ISODate));
    case FieldType::DateTime:
        if (const unsigned char* raw = sqlite3_column_text(st, c)) // before its length, as SQLite asks
            if (const QDateTime dt = plainDateTime(raw, sqlite3_column_bytes(st, c)); dt.isValid())
                return QVariant(dt);
        return QVariant(QDateTime::fromString(text(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case FieldType::Time: return QVariant(QTime::fromString(text(), QStringLiteral("HH:mm:ss")));
    case FieldType::Binary:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    case FieldType::Text: break;
    }
    switch (t) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, c));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    default: return QVariant(text());
    }
}

bool bindAll(sqlite3_stmt* st, const QVariantList& values)
{
    // SQLite numbers its parameters from 1, the list from 0. One value too many makes the bind
    // fail and so the whole call; parameters left without a value are NULL.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        int rc;
        if (!v.isValid() || v.isNull())
            rc = sqlite3_bind_null(st, i + 1);
        else if (v.metaType().id() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy. The byte array is gone at the end
            // of this block, long before the statement is stepped.
            rc = sqlite3_bind_blob(st, i + 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        } else if (v.metaType().id() == QMetaType::Bool)
            rc = sqlite3_bind_int(st, i + 1, v.toBool() ? 1 : 0);
        else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong ||
                 v.metaType().id() == QMetaType::Short)
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.metaType().id() == QMetaType::Double)
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
        else {
            // The remaining types, such as texts, dates and decimals, are bound as the text
            // pgTextValue gives; where it gives none, an empty text is bound, not NULL.
            const QByteArray t = pgTextValue(v).value_or(QByteArray());
            rc = sqlite3_bind_text(st, i + 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// Reading tables and calling functions is all a read-only connection allows.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    // SQLite asks this while it compiles a statement, so a denied action fails the prepare and
    // nothing has run. Action codes not listed are denied, those of later SQLite versions too.
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    default: return SQLITE_DENY;
    }
}

// What follows the first statement may only be blanks, semicolons and comments.
bool onlyBlanksLeft(const char* tail)
{
    if (!tail)
        return true;
    const QString rest = QString::fromUtf8(tail);
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c.isSpace() || c == u';')
            continue;
        // A line comment without a line break runs to the end of the text, so nothing can follow
        // it. Otherwise i is set on the break and the loop steps past it.
        if (rest.mid(i, 2) == u"--") {
            const qsizetype nl = rest.indexOf(u'\n', i);
            if (nl < 0)
                return true;
            i = nl;
            continue;
        }
        if (rest.mid(i, 2) == u"/*") {
            const qsizetype end = rest.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return true;
            i = end + 1;
            continue;
        }
        return false;
    }
    return true;
}
} // namespace

SqliteDatabase::~SqliteDatabase() { close(); }

bool SqliteDatabase::open(const QString& path, ErrorInfo* error)
{
    // The old connection is closed before the new one is tried, so a failed open leaves the object
    // closed.
    close();
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = errorOf(db);
        // Even a failed open usually returns a handle, which holds the error message and must be
        // closed; hence the message is read first.
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

void SqliteDatabase::close()
{
    if (db_) {
        // Unlike sqlite3_close, the v2 call also accepts a connection with unfinished statements
        // and frees it once the last of them is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

StatementResult SqliteDatabase::exec(const QString& sql, const QVariantList& values)
{
    StatementResult out;
    if (!db_) {
        out.error = errorOf(nullptr);
        out.error.number = ErrNo::NotOpen;
        return out;
    }
    sqlite3_stmt* st = nullptr;
    // No tail is asked for, so only the first statement of the text is compiled and run.
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK || !st) {
        out.error = errorOf(db_);
        sqlite3_finalize(st);
        // A text of blanks or comments compiles without error to no statement. SQLite's message is
        // then "not an error", and the call succeeds with an empty record set.
        if (!st && out.error.description == u"not an error")
            out.ok = true, out.rows = RecordSet::create();
        return out;
    }
    if (!bindAll(st, values)) {
        out.error = errorOf(db_);
        sqlite3_finalize(st);
        return out;
    }
    return stepAll(st);
}

// Takes over the statement and finalizes it on success and on failure, so callers must not touch
// it afterwards.
StatementResult SqliteDatabase::stepAll(sqlite3_stmt* st)
{
    StatementResult out;
    const int nf = sqlite3_column_count(st);
    QVector<FieldInfo> fields;
    for (int c = 0; c < nf; ++c)
        fields.append(fieldOf(st, c));
    // The fields are set before the first step, so a query that finds no rows still tells its
    // columns.
    out.rows = RecordSet::create(fields);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QVector<QVariant> row(nf);
        for (int c = 0; c < nf; ++c)
            row[c] = valueOf(fields[c], st, c);
        out.rows->addRow(std::move(row));
    }
    // An error part way drops the rows already read: the caller gets the complete result or none.
    if (rc != SQLITE_DONE) {
        out.error = errorOf(db_);
        out.rows.reset();
    } else {
        out.ok = true;
        out.rows->moveFirst();
    }
    sqlite3_finalize(st);
    return out;
}

bool SqliteDatabase::openReadOnly(const QString& path, ErrorInfo* error)
{
    close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = errorOf(db);
        sqlite3_close(db);
        return false;
    }
    // With no attached databases allowed, ATTACH is barred here as well as by the authorizer.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // Set before db_ is, so no statement can be compiled on this connection without passing the
    // authorizer.
    sqlite3_set_authorizer(db, &readOnlyAuthorizer, nullptr);
    db_ = db;
    return true;
}

StatementResult SqliteDatabase::selectOnly(const QString& sql)
{
    StatementResult out;
    if (!db_) {
        out.error = errorOf(nullptr);
        out.error.number = ErrNo::NotOpen;
        return out;
    }
    // Kept in a variable because tail points into these bytes and is read after the prepare.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), -1, &st, &tail) != SQLITE_OK || !st) {
        out.error = errorOf(db_);
        if (!st)
            out.error.description = QStringLiteral("not a query");
        sqlite3_finalize(st);
        return out;
    }
    // SQLite counts BEGIN as read-only too, so the statement must also have result columns. All
    // three tests come before the first step.
    if (!onlyBlanksLeft(tail) || !sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0) {
        sqlite3_finalize(st);
        out.error = errorOf(db_);
        // The compile itself succeeded, so SQLite has no message that fits; this text replaces it.
        out.error.description = QStringLiteral("only one SELECT statement may run here");
        return out;
    }
    return stepAll(st);
}

StatementResult SqliteDatabase::execBatch(const QString& sql, const QVector<QVariantList>& rows)
{
    StatementResult out;
    if (!db_) {
        out.error = errorOf(nullptr);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        out.error = errorOf(db_);
        sqlite3_finalize(st);
        return out;
    }
    // The statement is compiled once for all rows. The first failing row ends the batch, and what
    // the rows before it changed stays until the caller rolls back.
    for (const auto& values : rows) {
        // A stepped statement takes new values only after a reset. Clearing the bindings keeps a
        // shorter row from inheriting values of the row before.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (!bindAll(st, values) || sqlite3_step(st) != SQLITE_DONE) {
            out.error = errorOf(db_);
            sqlite3_finalize(st);
            return out;
        }
    }
    sqlite3_finalize(st);
    out.ok = true;
    out.rows = RecordSet::create();
    return out;
}

QString SqliteDatabase::quoteIdentifier(const QString& name)
{
    QString q = name;
    // Doubling is SQL's way to write a quote inside a quoted name: a"b becomes "a""b".
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace tav
