#pragma once
// The published interface of the database component Pelvan (libPelvan.so), created by name as
// "Pelvan.DbCore" through the component registration (ComponentRegistry.h):
//
//     auto db = tav::components::create<pelvan::DbCore>(QStringLiteral("Pelvan.DbCore"));
//
// The virtual members keep their order: clients compiled against this header call them by their
// place in the table, so a new member goes at the end and none moves.
//
// A client composes a request as named items and request documents, names a function of the shop
// database (QueryName) and runs it (Request); the function's answer holds a directory (a result
// whose column names name the results that follow; a first column "NOTHING" means none) and the
// named results, read with GetResult. Failures reach the caller as tav::DbError with the number,
// description and source ("Pelvan Information" for the request and the direct calls). Prompts and
// boxes go through the dialog seam (MessageSeam.h); the library holds its own copy of the platform
// layer, so a program whose seam it must use (a test answering the prompts) exports its symbols
// (CMake ENABLE_EXPORTS) and the library's calls bind to the program's seam.
//
// Request documents: "<ROOT>" CR LF, per row "<DETAIL " with one `name="value" ` line per field
// and "></DETAIL> ", then "</ROOT> ", every line ending CR LF. Values are escaped for an XML
// attribute (& < > " and line breaks), so a value can neither break the document nor add an
// attribute. Values that are not texts are written as the server reads bound values: numbers with
// ".", dates yyyy-MM-dd[ HH:mm:ss], booleans -1/0.
//
// Error 2001 ("服务器上返回的实际记录数不等于定义记录数!") is raised when the answer holds fewer
// results than its directory names; it is raised after the call, which has then already committed
// its work.
//
// The direct calls (ExecSP, ExecSQL, GetField, GetRecord, ExeLocalCommand) run the statement or
// function name the caller gives as it is: they are for trusted callers only, never for text typed
// by a user. The component itself joins no value into SQL.

#include "ErrorState.h"
#include "RecordSet.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace pelvan {

enum EnumServerMode : int { SingleServer = 1, DoubleServer = 2 };
enum Choose : int { HasAOutput = 0, OnlyHasReturn = 1, OnlyExecSp = 2, ReturnRst = 3 };
enum EnumServerStatus : int { PreNor_SecNor = 0, PreNor_SecErr = 1, PreErr_SecNor = 2, PreErr_SecErr = 3 };

struct Result
{
    tav::RecordSetPtr Rst;
    bool Status = false; // Rst has at least one row
};

// Error numbers the component gives its callers.
namespace Error {
constexpr long CountMismatch = 2001;             // fewer results than the directory names
constexpr long ConnectionLost = -2147467259;     // the server connection failed or was lost
constexpr long Timeout = -2147217871;            // the server's time limit ran out
constexpr long ConnectionUnusable = 3709;        // no open connection for the call
constexpr long DuplicateKey = 457;               // an item or result name already present
constexpr long InvalidArgument = 5;              // no item or result of that name
constexpr long SubscriptOutOfRange = 9;          // a position out of range, too few arguments
constexpr long InvalidUseOfNull = 94;            // a Null value where a text is needed
} // namespace Error

class DbCore
{
public:
    virtual ~DbCore() = default;

    // Request documents and items
    virtual void AddDetail(const QString& DetailName) = 0;
    virtual void BeginRow() = 0;
    virtual void AddDetailItem(const QString& ItemName, const QVariant& ItemValue) = 0;
    virtual void EndRow() = 0;
    virtual void EndDetai() = 0;
    virtual void AddItem(const QString& ItemName, const QVariant& ItemValue) = 0;
    virtual void setQueryName(const QVariant& name) = 0;    // put
    virtual void setQueryNameRef(const QVariant& name) = 0; // putref: values are shared, as put
    virtual QVariant QueryName() const = 0;
    virtual int Count() const = 0;
    virtual void Request() = 0;
    // 1 every connection asked for is open, 2 the main server failed, 3 the backup failed,
    // 4 the local database failed. An omitted backup setting is an invalid QVariant.
    virtual qint16 Init(const QString& SqlDb, const QVariant& SqlUser, const QVariant& SqlPsw,
                        const QVariant& SqlServer, const QString& LocalDataSource = {},
                        const QString& LocalDb = {}, const QString& LocalUser = {}, const QString& LocalPsw = {},
                        const QVariant& SqlSrv2 = {}, const QVariant& SqlDb2 = {}, const QVariant& SqlUser2 = {},
                        const QVariant& SqlPsw2 = {}) = 0;
    virtual void WriteDataToFile(const QString& FileName) = 0;
    // By name (letter case ignored) or by position from 1; nullptr for a name stored without a result.
    virtual tav::RecordSetPtr GetResult(const QVariant& RstName) = 0;
    virtual void Clear() = 0;

    // Direct calls. GetRecord's error numbers are the failure's number plus the step it reached
    // (1, 3, 4, 5, 6 or 7): a server error in the statement arrives as its number + 7.
    virtual QVariant ExecSP(const QString& SpName, Choose mChose, const QVariantList& Para = {}) = 0;
    virtual bool ExecSQL(const QString& v_SQL_p, bool IsLocal = false) = 0;
    virtual QVariant GetField(const QString& v_SQL_p) = 0;
    virtual Result GetRecord(const QString& v_SQL_p, bool IsLocal = false) = 0;
    // Local database
    virtual bool CreatLocalTable(const QString& TableName, const tav::RecordSetPtr& Rst) = 0;
    virtual bool ExeLocalCommand(const QString& v_Sql) = 0;
    virtual QVariant LoadBO(const QString& FileName = {}) = 0;

    // Connections
    virtual EnumServerMode ServerMode() const = 0;
    virtual void setServerMode(EnumServerMode mode) = 0;
    virtual qint16 ServerTimeOut() const = 0;
    virtual void setServerTimeOut(qint16 seconds) = 0;
    virtual EnumServerStatus ServerStatus() const = 0;
    virtual void setServerStatus(EnumServerStatus status) = 0; // does nothing
};

} // namespace pelvan
