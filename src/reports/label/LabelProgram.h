#pragma once
// The hand-over to the outside label program: the label rows go into the table "LabelPrint" of the
// label database, an SQLite file named after the connection file's database name with ".mdb" (the
// name the label programs look for), kept between runs in the folder of the local files; then the
// program named by the connection file is started on its own, without a shell and without
// arguments.

#include "RecordSet.h"

#include <QString>

namespace LabelProgram {

// The database name made a plain file name: path separators and control characters cannot lead
// the file elsewhere; "Tavaro" for an empty or unusable name.
QString PlainDatabaseName(const QString& dbName);
// The label database file for that database name.
QString DatabasePath(const QString& dbName);
// A program can be started: a name is set, and it is an existing executable file.
bool IsUsableProgram(const QString& program);
// Writes the rows into the label database (created with user-only rights when missing). A failure
// has been shown and gives false.
bool SaveRows(const QString& dbName, const tav::RecordSetPtr& rows);
// Starts the program detached; a failure is shown and gives false.
bool Start(const QString& program);

} // namespace LabelProgram
