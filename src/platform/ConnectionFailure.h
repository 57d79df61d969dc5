#pragma once
// Why a connection to the database server failed, in plain Chinese words for the user. The client
// library's own message is English and technical ("Connection refused / Is the server running on
// that host …"); it is read here and never shown.

#include <QString>

namespace tav {

enum class ConnectionFailure {
    Refused,        // nothing listens at that address and port
    UnknownHost,    // the address cannot be found
    Timeout,        // no answer in time
    Unreachable,    // no network path
    Login,          // the account or its password is wrong
    NoPassword,
    NoDatabase,     // the database named does not exist
    NotAllowed,     // the server does not let this workstation or account in
    NoDatabaseRight,
    Busy,           // no free connection
    LoginBusy,      // the workstation's login holds all the connections it may
    Starting,       // the server is starting, stopping or recovering
    BadPort,
    Encryption,
    Other,
};

ConnectionFailure connectionFailureOf(const QString& libraryMessage);
// The plain words for a failure ("登录帐户或密码不正确").
QString connectionFailureText(ConnectionFailure failure);
inline QString connectionFailureText(const QString& libraryMessage)
{
    return connectionFailureText(connectionFailureOf(libraryMessage));
}

} // namespace tav
