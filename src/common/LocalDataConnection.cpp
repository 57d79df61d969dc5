/*
 * Keeps one SQLite file as a local work area. InitLocalConnection chooses and creates the file,
 * OpenConnection opens it, and then Execute and CreateLocalTable can work on it. A per-run file is
 * tied to its process in two ways: an flock held through lockFd_, which RemoveStaleWorkingFiles
 * probes to tell dead runs from living ones, and a path kept in static slots, which
 * RemoveWorkingFilesNow unlinks. The destructor undoes both and deletes the file.
 */
#include "LocalDataConnection.h"

#include "Decimal.h"
#include "SetData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const kLocalCannotConnect = "本地数据库无法连接上！";

// The per-run files of this process, as plain paths a signal handler can unlink (it may call no
// allocator): a slot is filled before its file can hold anything and emptied before it is removed.
namespace working_files {
constexpr int kSlots = 8;
constexpr std::size_t kPathBytes = 4096;
char paths[kSlots][kPathBytes];
// Marks the filled slots. The type volatile sig_atomic_t lets a handler that interrupts remember
// or forget read a whole value, so the path must be complete before its mark is set.
volatile std::sig_atomic_t used[kSlots];

// Gives the slot number, or -1 when the path is too long or all eight slots are taken.
// InitLocalConnection ignores the result, so such a file still works but removeAll does not know
// it.
int remember(const QByteArray& path)
{
    if (static_cast<std::size_t>(path.size()) >= kPathBytes)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (!used[i]) {
            // The added 1 copies the terminating zero that unlink needs, so the longest path that
            // fits is 4095 bytes.
            std::memcpy(paths[i], path.constData(), static_cast<std::size_t>(path.size()) + 1);
            used[i] = 1;
            return i;
        }
    }
    return -1;
}

// Clears the mark alone; the old path bytes stay until remember fills the slot again.
void forget(const QByteArray& path)
{
    for (int i = 0; i < kSlots; ++i)
        if (used[i] && path == paths[i])
            used[i] = 0;
}

void removeAll()
{
    for (int i = 0; i < kSlots; ++i)
        if (used[i])
            ::unlink(paths[i]);
}

// "<number>.db": the per-run files' names (DataAccessor names them by a number).
bool isWorkingName(const QString& name)
{
    // "12.db" matches, while "12a.db" and "12.db-journal" do not, so databases with ordinary names
    // are left out of the cleanup.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+\\.db$"));
    return pattern.match(name).hasMatch();
}
} // namespace working_files
} // namespace

LocalDataConnection::~LocalDataConnection()
{
    // The database is closed before its file is removed, and the lock is let go last, so the file
    // stays marked as in use until its name is gone.
    CloseConnection();
    if (isClear_ && !path_.isEmpty()) {
        working_files::forget(QFile::encodeName(path_));
        QFile::remove(path_);
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

int LocalDataConnection::RemoveStaleWorkingFiles()
{
    const QString folder = LocalFolder();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    for (const QString& name : names) {
        if (!working_files::isWorkingName(name))
            continue;
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        // Holds what the name refers to before it is opened. A file changed 59 seconds ago is
        // skipped and one changed 60 seconds ago goes on; a time in the future gives a negative
        // age and is skipped too.
        struct stat byName {};
        // this user's plain files only, never a link, and none that is being made right now
        if (::lstat(path.constData(), &byName) != 0 || !S_ISREG(byName.st_mode) || byName.st_uid != ::geteuid()
            || now - byName.st_mtime < 60)
            continue;
        // The name may have come to mean something else since lstat: O_NOFOLLOW refuses a link,
        // and O_NONBLOCK keeps the open from waiting on a pipe.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Inode and device must equal those seen by lstat, so the file that was checked and locked
        // is the one counted for removal. Closing the descriptor drops the lock in either case.
        struct stat opened {};
        // a running instance holds its file locked; the lock dies with its process
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_ino == byName.st_ino
            && opened.st_dev == byName.st_dev && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void LocalDataConnection::RemoveWorkingFilesNow()
{
    working_files::removeAll();
}

QString LocalDataConnection::LocalFolder()
{
    // applicationDirPath needs an application object; without one the program folder is passed
    // over and the data folder is used.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!program.isEmpty() && QFileInfo(program).isWritable())
        return program;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/Tavaro");
    QDir().mkpath(data);
    // Set on each call, so a folder that already existed with wider permissions is narrowed to its
    // owner as well.
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return data;
}

bool LocalDataConnection::InitLocalConnection(const QString& databaseName, bool isClear, const QString& extension)
{
    const QString path = LocalFolder() + u'/' + databaseName + extension;
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes creation the test for existence, so two processes that try the same name cannot
    // both succeed. Mode 0600 applies from the moment the file exists.
    const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        // an empty file is an empty database; a per-run file stays open, locked, for the run
        if (isClear && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A second call on the same object gives up the lock on the earlier per-run file; one
            // descriptor is kept at a time.
            if (lockFd_ >= 0)
                ::close(lockFd_);
            lockFd_ = fd;
        } else {
            ::close(fd);
        }
    } else if (isClear || !QFileInfo::exists(path)) {
        return false;
    }
    // OpenConnection returns early while the database is open, so without this close it would go
    // on using the previous file after path_ changes.
    CloseConnection();
    if (isClear_ && !path_.isEmpty())
        working_files::forget(QFile::encodeName(path_));
    path_ = path;
    isClear_ = isClear;
    if (isClear)
        working_files::remember(native);
    return true;
}

bool LocalDataConnection::OpenConnection()
{
    if (db_.isOpen())
        return true;
    tav::ErrorInfo err;
    if (path_.isEmpty() || !db_.open(path_, &err)) {
        SetData::ShowInfo(QString::fromUtf8(kLocalCannotConnect));
        return false;
    }
    // Speed is put before durability: the rollback journal stays in memory and writes are not
    // synced. The journal must not be turned off altogether, because CreateLocalTable relies on
    // rollback.
    db_.exec(QStringLiteral("pragma journal_mode = memory"));
    db_.exec(QStringLiteral("pragma synchronous = off"));
    return true;
}

void LocalDataConnection::CloseConnection() { db_.close(); }

tav::RecordSetPtr LocalDataConnection::Execute(const QString& sqlString, const QVariantList& values)
{
    const auto r = db_.exec(sqlString, values);
    if (!r.ok) {
        SetData::ShowErrorDescription(r.error.description);
        return nullptr;
    }
    return r.rows;
}

// The declared text decides SQLite's affinity: a type containing TEXT or CHAR keeps text, one
// containing INT stores integers. A text field of size 50 becomes NVARCHAR(50); size 256 or a
// negative size becomes NTEXT.
QString LocalDataConnection::ColumnType(const tav::FieldInfo& f)
{
    using tav::FieldType;
    switch (f.type) {
    case FieldType::Boolean: return QStringLiteral("BOOLEAN NOT NULL DEFAULT 0");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::BigInt: return QStringLiteral("BIGINT"); // 64-bit values stay whole
    // TEXT affinity keeps every digit: SQLite would turn a wide number into a double
    case FieldType::Numeric: return QStringLiteral("NUMERICTEXT(18,6)");
    case FieldType::Double: return QStringLiteral("DOUBLE");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::Binary: return QStringLiteral("BLOB");
    case FieldType::Text:
        return f.definedSize >= 0 && f.definedSize <= 255 ? QStringLiteral("NVARCHAR(%1)").arg(f.definedSize)
                                                          : QStringLiteral("NTEXT");
    }
    return QStringLiteral("NTEXT");
}

bool LocalDataConnection::CreateLocalTable(const QString& tableName, const tav::RecordSetPtr& rsValue)
{
    // Also used before "begin" has run; the rollback then has nothing to undo and its result is
    // ignored.
    auto failed = [&](const QString& description) {
        db_.exec(QStringLiteral("rollback"));
        tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::DefaultTitle(), description});
        return false;
    };
    if (!db_.isOpen())
        return failed(QString::fromUtf8(kLocalCannotConnect));
    if (!rsValue)
        return failed(QStringLiteral("没有可复制的记录集"));
    const QString table = tav::SqliteDatabase::quoteIdentifier(tableName);
    // The local key column comes first and is not in the insert's column list, so SQLite numbers
    // the rows in the order they are inserted.
    QStringList columns{QStringLiteral("\"x\" INTEGER CONSTRAINT %1 PRIMARY KEY AUTOINCREMENT")
                            .arg(tav::SqliteDatabase::quoteIdentifier(QStringLiteral("PK_") + tableName))};
    // Both lists grow together, one mark per field, so the values of a row must follow the order
    // of fields().
    QStringList names, marks;
    for (const auto& f : rsValue->fields()) {
        const QString name = tav::SqliteDatabase::quoteIdentifier(f.name.isEmpty() ? QStringLiteral("Y") : f.name);
        columns << name + u' ' + ColumnType(f);
        names << name;
        marks << QStringLiteral("?");
    }
    auto step = [&](const QString& sql) {
        const auto r = db_.exec(sql);
        return r.ok ? QString() : r.error.description;
    };
    // Drop, create and insert share one transaction, so a failure at any of these steps brings the
    // old table back.
    QString err = step(QStringLiteral("begin"));
    if (err.isEmpty())
        err = step(QStringLiteral("drop table if exists ") + table);
    if (err.isEmpty())
        err = step(QStringLiteral("create table %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
    if (!err.isEmpty())
        return failed(err);

    if (rsValue->count() > 0) {
        QVector<QVariantList> rows;
        rows.reserve(rsValue->count());
        for (int r = 0; r < rsValue->count(); ++r) {
            QVariantList values;
            for (int c = 0; c < rsValue->fieldCount(); ++c) {
                // Boolean columns are declared NOT NULL, so an explicit Null would make the whole
                // batch fail.
                QVariant v = rsValue->value(r, c);
                // a Null in a yes/no column is left unset, which is "no"
                if ((v.isNull() || !v.isValid()) && rsValue->field(c).type == tav::FieldType::Boolean)
                    v = false;
                values << v;
            }
            rows << values;
        }
        // SQL has no form for an empty column list, so a record set without fields uses "default
        // values" instead.
        const QString insert = names.isEmpty()
                                   ? QStringLiteral("insert into %1 default values").arg(table)
                                   : QStringLiteral("insert into %1 (%2) values (%3)")
                                         .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        const auto r = db_.execBatch(insert, rows);
        if (!r.ok)
            return failed(r.error.description);
        // Leaves the record set positioned after its last row, as if it had been read through; a
        // caller that wants the rows again must move back.
        rsValue->moveTo(rsValue->count());
    }
    err = step(QStringLiteral("commit"));
    if (!err.isEmpty())
        return failed(err);
    return true;
}
