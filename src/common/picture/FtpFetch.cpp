/*
 * Fetches a small file into memory over libcurl and tells the outcome through FetchResult. Both
 * public functions check their input first and then call run, which sets up a handle of its own,
 * performs the transfer on the calling thread and returns when it has ended or timed out. During
 * the transfer curl hands the body to collect piece by piece, and collect keeps it within
 * MaxFetchBytes.
 */
#include "FtpFetch.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace tav {
namespace {

void ensureCurl()
{
    // The global setup must come before the first handle and must not run twice at once, hence
    // call_once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collect(char* ptr, size_t size, size_t count, void* userdata)
{
    auto* out = static_cast<QByteArray*>(userdata);
    const size_t n = size * count;
    // Tested before appending, so the data never grows past the limit: 33554432 bytes pass, one
    // more stops the transfer. This also covers servers that announce no size.
    if (out->size() + qint64(n) > MaxFetchBytes)
        return 0; // makes curl stop with a write error
    out->append(ptr, qsizetype(n));
    return n;
}

FetchResult run(const QByteArray& url, const QByteArray* user, const QByteArray* password, int timeoutSeconds,
                const char* protocols)
{
    ensureCurl();
    FetchResult r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = QStringLiteral("curl could not start");
        return r;
    }
    // Stays empty when curl writes no detail; the error text then comes from curl_easy_strerror.
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.data);
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Turns HTTP answers of 400 and above into errors; without it an error page would come back as
    // picture data with ok set.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxFetchBytes));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(timeoutSeconds > 0 ? timeoutSeconds : 15));
    // The whole transfer gets four times the connect time: 15 gives 15 and 60 seconds, and so does
    // 0 or a negative value.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeoutSeconds > 0 ? timeoutSeconds * 4 : 60));
    // Only the schemes the caller meant; a redirect never leads to a local file or another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (user)
        curl_easy_setopt(curl, CURLOPT_USERNAME, user->constData());
    if (password)
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password->constData());

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK) {
        r.ok = true;
    } else {
        // Part of the body may have arrived before the failure, so it is dropped: data is filled
        // only when ok is true.
        r.data.clear();
        r.error = QString::fromUtf8(errbuf[0] ? errbuf : curl_easy_strerror(code));
        // A server may echo what it was sent; a password never leaves this function in a message.
        if (password && !password->isEmpty())
            r.error.replace(QString::fromUtf8(*password), QStringLiteral("***"));
    }
    return r;
}

} // namespace

FetchResult FtpFetchFile(const QString& host, const QString& fileName, const QString& user,
                         const QString& password, int timeoutSeconds)
{
    // Leaves no room for "/" or "@", so the host text cannot bring a path or a login into the
    // address: "pics:2121" passes, "pics/a" does not.
    static const QRegularExpression hostRe(QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.\-]+)(:[0-9]{1,5})?$)"));
    // Allows one dot at most: "12-A.JPG" passes, "a.b.jpg" and "../x" do not.
    static const QRegularExpression nameRe(QStringLiteral(R"(^[A-Za-z0-9_\-]+(\.[A-Za-z0-9]+)?$)"));
    FetchResult r;
    const QString h = host.trimmed();
    if (!hostRe.match(h).hasMatch()) {
        r.error = QStringLiteral("invalid FTP host");
        return r;
    }
    if (!nameRe.match(fileName).hasMatch()) {
        r.error = QStringLiteral("invalid file name");
        return r;
    }
    const QByteArray url = "ftp://" + h.toUtf8() + "/" + fileName.toUtf8();
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    // Without a user the password is not passed on either, and curl logs in anonymously.
    return run(url, user.isEmpty() ? nullptr : &u, user.isEmpty() ? nullptr : &p, timeoutSeconds, "ftp");
}

FetchResult FetchAddress(const QString& address, int timeoutSeconds)
{
    FetchResult r;
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp"))) {
        r.error = QStringLiteral("unsupported address");
        return r;
    }
    if (!url.userInfo().isEmpty()) {
        r.error = QStringLiteral("addresses carrying credentials are refused");
        return r;
    }
    return run(url.toEncoded(), nullptr, nullptr, timeoutSeconds, "http,https,ftp");
}

} // namespace tav
