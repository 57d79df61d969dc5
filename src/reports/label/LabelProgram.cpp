/*
 * Saves label rows to a local database file and starts the outside program. PlainDatabaseName
 * supplies the file name to both DatabasePath and SaveRows, and both add the same extension, so
 * the reported path and the opened database must keep sharing it. Start does not look at whether
 * rows were saved; the caller has to call SaveRows first and stop when it fails.
 */
#include "LabelProgram.h"

#include "LocalDataConnection.h"
#include "SetData.h"

#include <QFileInfo>
#include <QProcess>

namespace {
namespace label_program {

const QString& labelExtension()
{
    static const QString ext = QStringLiteral(".mdb");
    return ext;
}

} // namespace label_program
} // namespace

QString LabelProgram::PlainDatabaseName(const QString& dbName)
{
    QString name;
    for (const QChar ch : dbName.trimmed())
        name += (ch == u'/' || ch == u'\\' || ch == u':' || ch.category() == QChar::Other_Control) ? QChar(u'_') : ch;
    // Dots go after the separators are replaced: "../a" becomes ".._a" here and leaves as "_a". A
    // name of dots alone ends empty and takes the fallback.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    return name.trimmed().isEmpty() ? QStringLiteral("Tavaro") : name;
}

QString LabelProgram::DatabasePath(const QString& dbName)
{
    return LocalDataConnection::LocalFolder() + u'/' + PlainDatabaseName(dbName) + label_program::labelExtension();
}

bool LabelProgram::IsUsableProgram(const QString& program)
{
    if (program.trimmed().isEmpty())
        return false;
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable();
}

bool LabelProgram::SaveRows(const QString& dbName, const tav::RecordSetPtr& rows)
{
    LocalDataConnection label;
    if (!label.InitLocalConnection(PlainDatabaseName(dbName), false, label_program::labelExtension())) {
        SetData::ShowInfo(QStringLiteral("本地数据库无法连接上！"));
        return false;
    }
    if (!label.OpenConnection())
        return false;
    const bool saved = label.CreateLocalTable(QStringLiteral("LabelPrint"), rows);
    // The connection is closed whether or not the table was written, so the result is held until
    // then.
    label.CloseConnection();
    return saved;
}

bool LabelProgram::Start(const QString& program)
{
    // no shell: the path is the program and nothing else is passed
    if (!QProcess::startDetached(program, {})) {
        SetData::ShowErrorDescription(QStringLiteral("无法启动标签打印程序：%1").arg(program));
        return false;
    }
    return true;
}
