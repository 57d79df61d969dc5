/*
 * Runs one HTTP GET through libcurl on a worker thread and brings the result back to the
 * user-interface thread. Send checks the address and starts the thread, getOnce does the blocking
 * transfer there, and a queued call passes its Outcome to Done, which emits replied or failed. The
 * worker uses only its own copies of the address and timeout, so busy_ needs no lock as long as
 * Send is called on the user-interface thread.
 */
#include "SmsGateway.h"

#include "Cp936.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace {

constexpr qsizetype MaxReplyBytes = 64 * 1024;

// libcurl calls this for each piece of the body. Returning less than n ends the transfer with
// CURLE_WRITE_ERROR: with 65000 bytes held, a piece of 1000 would pass the limit of 65536 and is
// refused.
size_t collectReply(char* data, size_t size, size_t count, void* target)
{
    auto* out = static_cast<QByteArray*>(target);
    const size_t n = size * count;
    if (out->size() + qsizetype(n) > MaxReplyBytes)
        return 0; // no gateway answers this much: stop reading
    out->append(data, qsizetype(n));
    return n;
}

// What went wrong on the way to the gateway, in the words of the program (libcurl's own texts are
// English).
QString transferFailure(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QObject::tr("找不到短信网关的服务器（地址无法解析）");
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QObject::tr("找不到代理服务器");
    case CURLE_COULDNT_CONNECT:
        return QObject::tr("连不上服务器（服务器未开启或网络不通）");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QObject::tr("网关地址的协议不受支持");
    case CURLE_URL_MALFORMAT:
        return QObject::tr("网关地址格式不正确");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return QObject::tr("安全连接失败（证书或加密协商出错）");
    case CURLE_SEND_ERROR:
        return QObject::tr("发送数据时网络中断");
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return QObject::tr("接收应答时网络中断");
    case CURLE_GOT_NOTHING:
        return QObject::tr("服务器没有应答");
    case CURLE_WRITE_ERROR:
        return QObject::tr("应答过长，已停止接收");
    case CURLE_TOO_MANY_REDIRECTS:
        return QObject::tr("服务器转向次数过多");
    case CURLE_OUT_OF_MEMORY:
        return QObject::tr("内存不足");
    default:
        return QObject::tr("网络错误（代码 %1）").arg(int(code));
    }
}

struct Outcome
{
    bool ok = false;
    QString text; // the reply, or what failed (never the address)
};

Outcome getOnce(const QByteArray& url, int timeoutSeconds)
{
    static std::once_flag once;
    // libcurl's global set-up must be done once before a handle is used; call_once keeps that true
    // when several workers start together.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl)
        return {false, QObject::tr("无法连接短信网关。")};
    QByteArray body;
    curl_slist* headers = curl_slist_append(nullptr, "Content-type: application/xml;charset=utf-8");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Without this libcurl may use signals for its timeouts, which is not sound in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The transfer uses the header list without copying it, so it is freed only after
    // curl_easy_perform has returned.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code == CURLE_OPERATION_TIMEDOUT)
        return {false, QObject::tr("短信网关在 %1 秒内没有应答。").arg(timeoutSeconds)};
    if (code != CURLE_OK)
        return {false, QObject::tr("无法连接短信网关：%1。").arg(transferFailure(code))};
    // libcurl reports CURLE_OK for an HTTP error page too, so the status has to be tested
    // separately.
    if (status >= 400)
        return {false, QObject::tr("短信网关应答错误（HTTP %1）。").arg(status)};
    // the gateway answers in GBK (its address says so); a UTF-8 answer is taken as such
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (utf8.hasError())
        text = tav::cp936::decode(body);
    return {true, text};
}

} // namespace

SmsGateway::SmsGateway(QObject* parent) : QObject(parent) {}

// A request still running is not cancelled: its thread has no parent and finishes by itself, and
// its result is dropped because the QPointer is null by then.
SmsGateway::~SmsGateway() = default;

bool SmsGateway::Send(const QString& baseUrl, const QString& query, int timeoutSeconds)
{
    if (busy_)
        return false;
    QString base = baseUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl check(base, QUrl::StrictMode);
    if (!check.isValid() || check.host().isEmpty()
        || (check.scheme() != QLatin1String("http") && check.scheme() != QLatin1String("https")))
        return false;
    // The query is already encoded as the gateway wants it and is sent byte for byte.
    const QByteArray url = (base + QStringLiteral("/smsgbk.aspx?") + query).toLatin1();
    // To libcurl a timeout of 0 means no limit, so at least one second is passed.
    const int timeout = std::max(1, timeoutSeconds);
    busy_ = true;
    QPointer<SmsGateway> self(this);
    QThread* worker = QThread::create([url, timeout, self] {
        const Outcome outcome = getOnce(url, timeout);
        // back on the user-interface thread; a window closed meanwhile hears nothing
        QMetaObject::invokeMethod(
            qApp, [self, outcome] {
                if (self)
                    self->Done(outcome.ok, outcome.text);
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return true;
}

void SmsGateway::Done(bool ok, const QString& text)
{
    // Cleared before the signals, so that a slot may start the next send at once.
    busy_ = false;
    if (ok)
        emit replied(text);
    else
        emit failed(text);
}

#include "moc_SmsGateway.cpp"
