/*
 * Collects a request as named items and documents, calls the chosen database function with them
 * and files the answer as named results. AddDetail, BeginRow, AddDetailItem, EndRow and EndDetai
 * work in that order on one shared text buffer, which EndDetai stores as an item and empties.
 * Request puts the plain items into a "MAIN" document, picks the main or backup server, and passes
 * both the call and the reading of its answer through retrying, which asks the user, reconnects
 * and repeats on connection failures. Items and results then stay until Clear or the first new
 * item.
 */
#include "DbCoreObject.h"

#include "XmlText.h"

namespace pelvan {
namespace {

// Title of the boxes and the source that retrying stamps on its errors. Errors from errorOf start
// with the shorter "Pelvan" and keep it when they are thrown outside retrying and Request.
const QString kSource = QStringLiteral("Pelvan Information");

QString collectionText(long number)
{
    switch (number) {
    case Error::DuplicateKey: return QStringLiteral("This key is already associated with an element of this collection");
    case Error::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    default: return QStringLiteral("Invalid procedure call or argument");
    }
}

// A document is known by its content, not by how it was added: a plain item whose text holds both
// tags also counts as one and is left out of "MAIN".
bool isDocument(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return false;
    const QString s = v.toString();
    return s.contains(QLatin1String("<ROOT>")) && s.contains(QLatin1String("</ROOT>"));
}

// Carries kSource itself because Request also throws it outside retrying, when the user declines
// to work on the backup server.
tav::DbError countMismatch()
{
    return tav::DbError(tav::ErrorInfo{Error::CountMismatch, kSource,
                                       QStringLiteral("服务器上返回的实际记录数不等于定义记录数!"), {}, {}, {}});
}

} // namespace

tav::DbError collectionError(long number) { return tav::DbError(errorOf(number, collectionText(number))); }

tav::ErrorInfo errorOf(long number, const QString& description)
{
    return tav::ErrorInfo{number, QStringLiteral("Pelvan"), description, {}, {}, {}};
}

// Decides whether retrying offers a retry. -2147217871 is Error::Timeout, so a statement that ran
// out of time is offered again too; ConnectionUnusable (3709) is not in the list.
bool isConnectionFailure(long number)
{
    return number == -2147217871 || number == -2147467252 || number == -2147467259;
}

// Turns a server error into the numbers isConnectionFailure knows and leaves other numbers alone.
// The connection is tested before the timeout state 57014, so a cancelled statement on a
// connection that went bad counts as lost. c may be null; then only the state decides.
tav::ErrorInfo componentError(tav::ErrorInfo e, const tav::PgConnection* c)
{
    const QString& s = e.sqlState;
    // libpq reports no disconnect: a connection lost under a call shows as a failed call whose
    // connection went bad, or as an error of the connection class or the server's shutdown codes.
    if (s.startsWith(u"08") || s == u"57P01" || s == u"57P02" || s == u"57P03" || (c && !c->isOk()))
        e.number = Error::ConnectionLost;
    else if (s == u"57014")
        e.number = Error::Timeout;
    return e;
}

// Null and an empty text both return an empty string; only the error tells them apart, so a caller
// that must refuse Null has to pass one.
QString textOf(const QVariant& v, tav::ErrorInfo* error)
{
    const auto t = tav::pgTextValue(v);
    if (!t) {
        if (error)
            *error = errorOf(Error::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
        return {};
    }
    return QString::fromUtf8(*t);
}

DbCoreObject::DbCoreObject() = default;
DbCoreObject::~DbCoreObject() = default;

tav::MsgReply DbCoreObject::ask(const QString& text, tav::MsgButtons buttons, tav::MsgIcon icon) const
{
    return tav::dialogs().message(tav::MessageBoxRequest{icon, buttons, kSource, text});
}

// ---- items and request documents ------------------------------------------------------------------

void DbCoreObject::completedRequestCheck()
{
    // The items and results of a finished request are kept until the first AddItem or
    // AddDetailItem after it, which starts the next one.
    if (!completed_)
        return;
    Clear();
    completed_ = false;
}

// Leaves docText_ and docName_ alone on purpose of order: after a finished request, AddDetail and
// BeginRow have already opened the new document when AddDetailItem causes this call, and the text
// must survive it.
void DbCoreObject::Clear()
{
    items_.clear();
    results_.clear();
    ownMain_ = false;
}

void DbCoreObject::AddItem(const QString& ItemName, const QVariant& ItemValue)
{
    completedRequestCheck();
    // Names are stored in lower case, so they appear that way as attributes of "MAIN". Adding
    // "Qty" after "qty" fails with DuplicateKey.
    items_.Add(ItemName.toLower(), ItemValue);
}

void DbCoreObject::AddDetail(const QString& DetailName)
{
    // Starts the buffer afresh and drops any document not yet closed. buildMain uses the same
    // buffer, so EndDetai has to come before Request or WriteDataToFile.
    docName_ = DetailName;
    docText_ = QStringLiteral("<ROOT>\r\n");
}

void DbCoreObject::BeginRow() { docText_ += QStringLiteral("<DETAIL "); }

void DbCoreObject::AddDetailItem(const QString& ItemName, const QVariant& ItemValue)
{
    completedRequestCheck();
    appendDetailItem(ItemName, ItemValue);
}

void DbCoreObject::appendDetailItem(const QString& ItemName, const QVariant& ItemValue)
{
    // The value is converted before the buffer is touched, so a Null throws and leaves the
    // document unchanged. "Qty" with 5 appends qty="5", a space and CR LF.
    tav::ErrorInfo e;
    const QString text = textOf(ItemValue, &e);
    if (e.isSet())
        throw tav::DbError(e);
    docText_ += ItemName.toLower() + QStringLiteral("=\"") + tav::xmlAttributeText(text) + QStringLiteral("\" \r\n");
}

void DbCoreObject::EndRow()
{
    // A call out of order shows a box and leaves the buffer as it is; no exception reaches the
    // caller.
    if (!docText_.contains(QLatin1String("<DETAIL"))) {
        ask(QStringLiteral("Can't EndRow Without BeginRow"), tav::MsgButtons::Ok, tav::MsgIcon::Critical);
        return;
    }
    docText_ += QStringLiteral("></DETAIL> \r\n");
}

void DbCoreObject::EndDetai()
{
    if (!docText_.contains(QLatin1String("<ROOT>"))) {
        ask(QStringLiteral("Can't EndDetail Without BeginDetail"), tav::MsgButtons::Ok, tav::MsgIcon::Critical);
        return;
    }
    // Add comes before the clearing and throws on a name already present, in which case the buffer
    // is still filled; buildMain empties it in its own handler.
    items_.Add(docName_, docText_ + QStringLiteral("</ROOT> \r\n"));
    docText_.clear();
    docName_.clear();
}

// The one-row document of the plain items. A request run again without new items repeats them: the
// build replaces the "MAIN" it made itself, while a client's own item of that name is a failure.
bool DbCoreObject::buildMain(tav::ErrorInfo* error)
{
    // ownMain_ is reset before the build and set only at its end, so a later build never removes a
    // "MAIN" the client added.
    if (ownMain_) {
        items_.remove(QStringLiteral("MAIN"));
        ownMain_ = false;
    }
    try {
        AddDetail(QStringLiteral("MAIN"));
        BeginRow();
        const int n = items_.Count();
        for (int i = 1; i <= n; ++i) {
            const auto& item = items_.Item(i);
            // Documents travel as items of their own. Items no = A1 and a document lines give a
            // "MAIN" row holding only no="A1", and the request then carries no, lines and MAIN.
            if (!isDocument(item.Value))
                appendDetailItem(item.Name, item.Value);
        }
        EndRow();
        EndDetai();
        ownMain_ = true;
        return true;
    } catch (const tav::DbError& e) {
        if (error)
            *error = e.info();
        docText_.clear();
        docName_.clear();
        return false;
    }
}

// ---- connections ----------------------------------------------------------------------------------

std::unique_ptr<tav::PgConnection> DbCoreObject::connectServer(const ServerSettings& s) const
{
    tav::PgSettings p = tav::PgSettings::fromAddress(s.server, s.user, s.password, s.database);
    p.connectTimeoutSeconds = timeout_ > 0 ? timeout_ : 0;
    return tav::PgConnection::connect(p);
}

qint16 DbCoreObject::Init(const QString& SqlDb, const QVariant& SqlUser, const QVariant& SqlPsw,
                          const QVariant& SqlServer, const QString& LocalDataSource, const QString& LocalDb,
                          const QString& LocalUser, const QString& LocalPsw, const QVariant& SqlSrv2,
                          const QVariant& SqlDb2, const QVariant& SqlUser2, const QVariant& SqlPsw2)
{
    // A later failure overwrites an earlier code: in DoubleServer mode a failed main server gives
    // 2, but a local file that then cannot be opened turns it into 4.
    qint16 rc = 1;
    int errors = 0;
    mainDown_ = false;
    // With a single server the backup counts as down from the start, so a healthy setup reports
    // PreNor_SecErr (1).
    backupDown_ = mode_ == SingleServer;
    main_.reset();
    backup_.reset();
    local_.reset();
    // The entries are keyed by connection address. A new connection may get the address of a freed
    // one, and an old entry would then make ensureTimeout skip setting the limit.
    appliedTimeouts_.clear();
    mainSettings_ = ServerSettings{SqlUser.toString(), SqlPsw.toString(), SqlServer.toString(), SqlDb};

    // A blank database name opens no server: the local database can still be used, the code stays
    // 1, and server calls end with ConnectionUnusable.
    if (!SqlDb.trimmed().isEmpty()) {
        main_ = connectServer(mainSettings_);
        if (!main_) {
            rc = 2;
            ++errors;
            mainDown_ = true;
            // In DoubleServer mode the backup is still tried after the main server failed; only
            // when both fail does Init stop before the local database.
            if (mode_ != DoubleServer)
                return rc;
        }
        if (mode_ == DoubleServer) {
            // Called again to recover the main server, without backup settings: the standby keeps
            // its stored settings for the next full Init and counts as down until then.
            if (SqlSrv2.isValid() || SqlDb2.isValid()) {
                backupSettings_ =
                    ServerSettings{SqlUser2.toString(), SqlPsw2.toString(), SqlSrv2.toString(), SqlDb2.toString()};
                backup_ = connectServer(backupSettings_);
                if (!backup_) {
                    rc = 3;
                    ++errors;
                    backupDown_ = true;
                    if (errors >= 2)
                        return rc;
                }
            } else {
                backupDown_ = true;
            }
        }
    }
    if (!LocalDataSource.trimmed().isEmpty()) {
        // The local database is a file the client made; it is never created here.
        local_ = std::make_unique<tav::SqliteDatabase>();
        if (!local_->open(LocalDataSource)) {
            local_.reset();
            rc = 4;
        }
    }
    localDataSource_ = LocalDataSource;
    localDb_ = LocalDb;
    localUser_ = LocalUser;
    localPsw_ = LocalPsw;
    connected_ = true;
    return rc;
}

bool DbCoreObject::ensureTimeout(tav::PgConnection* c, int seconds, tav::ErrorInfo& error)
{
    // Saves a round trip when the connection already has this limit. Direct calls want 30 seconds
    // and Request wants timeout_, so alternating between differing limits sends the setting each
    // time.
    if (appliedTimeouts_.value(c, -1) == seconds)
        return true;
    // The false makes the setting last for the session and not just the transaction. The unit is
    // milliseconds, so 30 becomes 30000; a negative value becomes 0, which turns the limit off in
    // PostgreSQL.
    const auto r = c->exec(QStringLiteral("select set_config('statement_timeout', $1, false)"),
                           {QString::number(std::max(0, seconds) * 1000)});
    if (!r.ok) {
        error = componentError(r.error, c);
        return false;
    }
    appliedTimeouts_.insert(c, seconds);
    return true;
}

void DbCoreObject::reconnect()
{
    // The result is not checked: the repeated step finds out whether the connection is there.
    // Without backup settings a DoubleServer object loses its standby here; if the main server
    // fails too, both flags are set and the next Request tries both servers again with the stored
    // settings.
    Init(mainSettings_.database, mainSettings_.user, mainSettings_.password, mainSettings_.server, localDataSource_,
         localDb_, localUser_, localPsw_, {}, {}, {}, {});
}

EnumServerStatus DbCoreObject::ServerStatus() const
{
    // The main server counts 2 and the backup 1, matching the enum: main down with the backup up
    // is 2, PreErr_SecNor.
    return static_cast<EnumServerStatus>((mainDown_ ? 2 : 0) + (backupDown_ ? 1 : 0));
}

// A step reports failure by returning false with e filled or by throwing DbError; both are handled
// alike. The user may retry without limit. Since the step runs again from its start, it must fetch
// its connection anew each time.
void DbCoreObject::retrying(const QString& prompt, const Step& step, const std::function<long()>& numberOffset)
{
    for (;;) {
        tav::ErrorInfo e;
        bool done = false;
        try {
            done = step(e);
        } catch (const tav::DbError& x) {
            e = x.info();
        }
        if (done)
            return;
        if (isConnectionFailure(e.number) &&
            ask(prompt, tav::MsgButtons::RetryCancel, tav::MsgIcon::Exclamation) == tav::MsgReply::Retry) {
            reconnect();
            continue;
        }
        // Added only now, because the connection test above needs the plain number.
        if (numberOffset)
            e.number += numberOffset();
        e.source = kSource;
        throw tav::DbError(e);
    }
}

// ---- the request ----------------------------------------------------------------------------------

tav::ProcedureAnswer DbCoreObject::runQuery(tav::PgConnection* c)
{
    tav::ProcedureAnswer out;
    if (!c) {
        out.error = errorOf(Error::ConnectionUnusable,
                            QStringLiteral("The connection cannot be used to perform this operation. It is either "
                                           "closed or invalid in this context."));
        return out;
    }
    const QString name = queryName_.toString().trimmed();
    // Only host and port are wanted from the address, so the credentials are left empty.
    const tav::PgSettings where = tav::PgSettings::fromAddress(c == main_.get() ? mainSettings_.server
                                                                                : backupSettings_.server,
                                                               {}, {}, {});
    const QString scope = where.host + u'|' + QString::number(where.port) + u'|' +
                          (c == main_.get() ? mainSettings_.database : backupSettings_.database);
    const auto sig = tav::procedureSignature(*c, scope, name, &out.error);
    if (!sig) {
        out.error = componentError(out.error, c);
        return out;
    }
    tav::NamedValues items;
    // Plain items are sent under their own names as well as inside "MAIN"; bindByName matches them
    // to the function's arguments.
    for (const auto& item : items_.entries())
        items.append({item.Name, item.Value});
    if (!ensureTimeout(c, timeout_, out.error))
        return out;
    out = tav::callProcedure(*c, name, *sig, tav::bindByName(*sig, items));
    if (!out.ok)
        out.error = componentError(out.error, c);
    return out;
}

void DbCoreObject::Request()
{
    tav::ErrorInfo buildError;
    if (!buildMain(&buildError)) {
        buildError.source = kSource;
        throw tav::DbError(buildError);
    }
    // Entered only when no server is usable; one working server of two is enough to go on. A No
    // returns without an error and without running the call.
    while ((mainDown_ && mode_ == SingleServer) || (mainDown_ && backupDown_ && mode_ == DoubleServer)) {
        if (ask(QStringLiteral("无法连接到服务器，可能网络出现故障，是否重试?"), tav::MsgButtons::YesNo,
                tav::MsgIcon::Critical) != tav::MsgReply::Yes)
            return;
        Init(mainSettings_.database, mainSettings_.user, mainSettings_.password, mainSettings_.server,
             localDataSource_, localDb_, localUser_, localPsw_, backupSettings_.server, backupSettings_.database,
             backupSettings_.user, backupSettings_.password);
    }

    const QString prompt = QStringLiteral("连接失败，是否重试?");
    std::vector<tav::RecordSetPtr> answer;
    // Takes the getter and not the connection, so each attempt reads the one held at that moment;
    // a reconnection destroys the earlier object.
    auto run = [&](tav::PgConnection* (DbCoreObject::*which)() const) {
        return [this, &answer, which](tav::ErrorInfo& e) {
            auto a = runQuery((this->*which)());
            if (!a.ok) {
                e = a.error;
                return false;
            }
            answer = std::move(a.results);
            // Set as soon as the call has succeeded, before its answer is read, so even after a
            // count mismatch the next AddItem starts a new request.
            completed_ = true;
            return true;
        };
    };
    // With both servers up the call runs on the main server only: the standby receives the change
    // by replication, and a second call there would fail (it is read-only) or diverge.
    if (!mainDown_)
        retrying(prompt, run(&DbCoreObject::mainConnection));
    if (mainDown_ && !backupDown_ && mode_ == DoubleServer) {
        if (ask(QStringLiteral("主服务器不可用，数据操作指向备用服务器！是否继续？"), tav::MsgButtons::YesNo,
                tav::MsgIcon::Exclamation) != tav::MsgReply::Yes)
            throw countMismatch();
        retrying(prompt, run(&DbCoreObject::backupConnection));
    }
    // Nothing here talks to the server; retrying is used to give the errors of readAnswer the
    // common source.
    retrying(prompt, [&](tav::ErrorInfo&) {
        readAnswer(answer);
        return true;
    });
}

void DbCoreObject::readAnswer(const std::vector<tav::RecordSetPtr>& list)
{
    // Results without columns at the front are skipped to find the directory. With the directory
    // (head, lines) followed by A and B, head gets A and lines gets B. If B is absent, lines is
    // stored with nullptr; if A is absent too, the second column finds no place in the list and
    // the mismatch is thrown.
    const std::size_t n = list.size();
    std::size_t i = 0;
    while (i < n && list[i]->fieldCount() == 0)
        ++i;
    if (i >= n)
        throw countMismatch();
    const tav::RecordSet& directory = *list[i];
    // PostgreSQL folds an unquoted column name to lower case, so "NOTHING" is known in any case.
    if (directory.field(0).name.trimmed().compare(QLatin1String("NOTHING"), Qt::CaseInsensitive) == 0)
        return;
    for (int col = 0; col < directory.fieldCount(); ++col) {
        const std::size_t current = i + static_cast<std::size_t>(col);
        if (current >= n)
            throw countMismatch();
        const std::size_t next = current + 1;
        results_.Add(directory.field(col).name.trimmed(), next < n ? list[next] : nullptr);
    }
}

tav::RecordSetPtr DbCoreObject::GetResult(const QVariant& RstName)
{
    // Only these number types select by position; a text such as "1" is looked up as a name.
    const int type = RstName.metaType().id();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short ||
        type == QMetaType::Double || type == QMetaType::UInt)
        return results_.Item(RstName.toInt()).Value;
    return results_.Item(RstName.toString()).Value;
}

} // namespace pelvan
