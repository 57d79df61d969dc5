#pragma once
// One local working database file: result sets from the server are copied into tables here, where
// print and report windows read them. The file lives in the program folder when it is writable and
// otherwise in the user's data folder; it is readable by its user only.

#include "RecordSet.h"
#include "SqliteDatabase.h"

#include <QString>
#include <QVariantList>

class LocalDataConnection
{
public:
    LocalDataConnection() = default;
    ~LocalDataConnection(); // closes; deletes the file when isClear
    LocalDataConnection(const LocalDataConnection&) = delete;
    LocalDataConnection& operator=(const LocalDataConnection&) = delete;

    // The path of the file, which the report layer opens.
    QString ConnectionString() const { return path_; }
    bool OpenConnection();
    void CloseConnection();
    // Sets the file and creates it when missing. With isClear (a per-run file that is deleted at the
    // end) an existing file is never taken over: the result is false and nothing is set, so the
    // caller picks another name. Without isClear an existing file is used with its contents.
    // The file is databaseName + extension in LocalFolder().
    bool InitLocalConnection(const QString& databaseName, bool isClear, const QString& extension = QStringLiteral(".db"));
    // Runs a statement; a failure shows its description in an exclamation box and gives nullptr.
    tav::RecordSetPtr Execute(const QString& sqlString, const QVariantList& values = {});
    // Drops and rebuilds tableName from rsValue's shape and copies its rows ("x" numbers them 1, 2 …).
    // A failure shows a critical box and gives false; the table is then as it was before the call.
    bool CreateLocalTable(const QString& tableName, const tav::RecordSetPtr& rsValue);

    QString Path() const { return path_; }
    bool IsOpen() const { return db_.isOpen(); }
    // The folder of local files: the program folder when writable, else the user's data folder.
    static QString LocalFolder();

    // A per-run file is held locked (flock) for as long as its run lives, so that a later start can
    // tell the files of dead runs from those of running ones. This removes, in LocalFolder(), the
    // per-run files ("<number>.db") of this user that no run holds and that are older than a minute
    // (a file just being made is not yet locked); a file of a running instance is never touched.
    // Gives how many were removed.
    static int RemoveStaleWorkingFiles();
    // Removes the per-run files of the process at once, without closing them: the last resort of a
    // program that must end now (a signal's ending that could not run in order). Safe in a signal
    // handler: it only unlinks paths kept for that purpose.
    static void RemoveWorkingFilesNow();
    // Column type of a field in a local table.
    static QString ColumnType(const tav::FieldInfo& f);

private:
    QString path_;
    bool isClear_ = false;
    int lockFd_ = -1; // the per-run file, held locked for the run
    tav::SqliteDatabase db_;
};
