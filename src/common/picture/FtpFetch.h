#pragma once
// Small transfers over libcurl for pictures: an FTP file with user and password given as options
// (never in the address), or a plain http/https/file address.

#include <QByteArray>
#include <QString>

namespace tav {

struct FetchResult
{
    bool ok = false;
    QByteArray data;
    QString error;   // never carries the password: it is not part of any address we build
};

// host: "name" or "name:port" (IPv6 in brackets); fileName: a single path component.
FetchResult FtpFetchFile(const QString& host, const QString& fileName, const QString& user,
                         const QString& password, int timeoutSeconds);

// An address without credentials (http, https, ftp with anonymous login).
FetchResult FetchAddress(const QString& address, int timeoutSeconds);

// The largest picture taken from a server; a longer transfer is stopped.
constexpr qint64 MaxFetchBytes = 32 * 1024 * 1024;

} // namespace tav
