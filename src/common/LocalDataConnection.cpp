#include "LocalDataConnection.h"

#include "Decimal.h"
#include "SetData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <unistd.h>

namespace {
const char* const kLocalCannotConnect = "本地数据库无法连接上！";
}

LocalDataConnection::~LocalDataConnection()
{
    CloseConnection();
    if (isClear_ && !path_.isEmpty())
        QFile::remove(path_);
}

QString LocalDataConnection::LocalFolder()
{
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!program.isEmpty() && QFileInfo(program).isWritable())
        return program;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share/Tavaro");
    QDir().mkpath(data);
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return data;
}

bool LocalDataConnection::InitLocalConnection(const QString& databaseName, bool isClear, const QString& extension)
{
    const QString path = LocalFolder() + u'/' + databaseName + extension;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd); // an empty file is an empty database
    } else if (isClear || !QFileInfo::exists(path)) {
        return false;
    }
    CloseConnection();
    path_ = path;
    isClear_ = isClear;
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
    QStringList columns{QStringLiteral("\"x\" INTEGER CONSTRAINT %1 PRIMARY KEY AUTOINCREMENT")
                            .arg(tav::SqliteDatabase::quoteIdentifier(QStringLiteral("PK_") + tableName))};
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
                QVariant v = rsValue->value(r, c);
                // a Null in a yes/no column is left unset, which is "no"
                if ((v.isNull() || !v.isValid()) && rsValue->field(c).type == tav::FieldType::Boolean)
                    v = false;
                values << v;
            }
            rows << values;
        }
        const QString insert = names.isEmpty()
                                   ? QStringLiteral("insert into %1 default values").arg(table)
                                   : QStringLiteral("insert into %1 (%2) values (%3)")
                                         .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        const auto r = db_.execBatch(insert, rows);
        if (!r.ok)
            return failed(r.error.description);
        rsValue->moveTo(rsValue->count());
    }
    err = step(QStringLiteral("commit"));
    if (!err.isEmpty())
        return failed(err);
    return true;
}
