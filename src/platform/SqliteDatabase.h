#pragma once
// One local SQLite database file: statements with bound values, results as record sets typed by
// the columns' declared types, and transactions. Our stand-in for the local database engine.

#include "StatementResult.h"

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace tav {

class SqliteDatabase
{
public:
    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    bool open(const QString& path, ErrorInfo* error = nullptr); // the file must exist (may be empty)
    // A connection that only reads: no writes, no ATTACH, no PRAGMA, for queries that come from
    // outside the program (report templates).
    bool openReadOnly(const QString& path, ErrorInfo* error = nullptr);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    StatementResult exec(const QString& sql, const QVariantList& values = {});
    // Runs one statement once per row of values, inside the caller's transaction.
    // Runs exactly one statement that only reads; a second statement or a write is refused unrun.
    StatementResult selectOnly(const QString& sql);
    StatementResult execBatch(const QString& sql, const QVector<QVariantList>& rows);
    static QString quoteIdentifier(const QString& name);

private:
    StatementResult stepAll(sqlite3_stmt* st);
    sqlite3* db_ = nullptr;
};

} // namespace tav
