/*
 * Sorts the client library's English message into one failure kind by searching it for known
 * phrases, then gives the Chinese sentence for that kind. The first matching test wins, so the
 * order of the tests is part of the result. A message that matches none of them becomes Other and
 * gets the general sentence.
 */
#include "ConnectionFailure.h"

namespace tav {

ConnectionFailure connectionFailureOf(const QString& libraryMessage)
{
    // Lower case on both sides makes the search ignore letter case, so each phrase below must be
    // written in lower case. A message may report several attempts: with "connection refused" for
    // one address and "password authentication failed" for the next, the result is Login.
    const QString m = libraryMessage.toLower();
    const auto has = [&m](const char* part) { return m.contains(QLatin1String(part)); };
    // the server's refusals come after the connection was made: read them before the network's
    if (has("password authentication failed") || (has("role \"") && has("does not exist")))
        return ConnectionFailure::Login;
    if (has("no password supplied"))
        return ConnectionFailure::NoPassword;
    // "does not exist" alone would not tell a missing database from a missing role, so the quoted
    // object's kind is looked for too.
    if (has("database \"") && has("does not exist"))
        return ConnectionFailure::NoDatabase;
    if (has("pg_hba.conf"))
        return ConnectionFailure::NotAllowed;
    if (has("permission denied for database") || has("connect privilege"))
        return ConnectionFailure::NoDatabaseRight;
    // This is the limit of one login, while the next test is about the connections of the whole
    // server.
    if (has("too many connections for role"))
        return ConnectionFailure::LoginBusy;
    if (has("too many clients") || has("remaining connection slots"))
        return ConnectionFailure::Busy;
    if (has("starting up") || has("shutting down") || has("recovery mode") || has("not yet accepting"))
        return ConnectionFailure::Starting;
    // A port that is not a number is reported as an invalid integer value, which other connection
    // options can cause too, so "port" must also appear.
    if (has("invalid port") || (has("invalid integer value") && has("port")))
        return ConnectionFailure::BadPort;
    if (has("could not translate host name") || has("name or service not known")
        || has("temporary failure in name resolution") || has("nodename nor servname"))
        return ConnectionFailure::UnknownHost;
    if (has("timeout expired") || has("timed out"))
        return ConnectionFailure::Timeout;
    if (has("network is unreachable") || has("no route to host"))
        return ConnectionFailure::Unreachable;
    // A missing file here is the server's local socket: no server is listening on it, which is the
    // same case as a refused connection.
    if (has("connection refused") || has("no such file or directory"))
        return ConnectionFailure::Refused;
    // Tested last because the word also turns up in messages with another cause, such as a
    // pg_hba.conf refusal ending in "SSL off", which is NotAllowed.
    if (has("ssl"))
        return ConnectionFailure::Encryption;
    return ConnectionFailure::Other;
}

QString connectionFailureText(ConnectionFailure failure)
{
    // Without a default branch the compiler can warn when a new failure kind has no sentence here;
    // Other leaves the switch for the general one.
    switch (failure) {
    case ConnectionFailure::Refused:
        return QStringLiteral("服务器拒绝连接：这个地址的这个端口上没有数据库服务（服务器没有启动，或端口不对）");
    case ConnectionFailure::UnknownHost: return QStringLiteral("找不到这个服务器地址（地址写错了，或网络不通）");
    case ConnectionFailure::Timeout:
        return QStringLiteral("连接超时：服务器没有应答（地址写错了、网络不通，或被防火墙挡住）");
    case ConnectionFailure::Unreachable: return QStringLiteral("网络不通，到不了这个服务器");
    case ConnectionFailure::Login: return QStringLiteral("登录帐户或密码不正确");
    case ConnectionFailure::NoPassword: return QStringLiteral("没有填写登录密码");
    case ConnectionFailure::NoDatabase: return QStringLiteral("服务器上没有这个数据库");
    case ConnectionFailure::NotAllowed:
        return QStringLiteral("服务器不允许本机用这个帐户登录（请服务器管理员检查访问设置）");
    case ConnectionFailure::NoDatabaseRight: return QStringLiteral("这个帐户没有进入该数据库的权限");
    case ConnectionFailure::Busy: return QStringLiteral("服务器的连接已满，请稍后再试");
    case ConnectionFailure::LoginBusy:
        return QStringLiteral("这个登录帐户的数据库连接已用满（请关闭本机多余的程序；"
                              "各工作站应使用各自的登录帐户，请服务器管理员检查）");
    case ConnectionFailure::Starting: return QStringLiteral("数据库服务正在启动或停止，请稍后再试");
    case ConnectionFailure::BadPort: return QStringLiteral("端口号不正确");
    case ConnectionFailure::Encryption: return QStringLiteral("与服务器的加密连接没有建立");
    case ConnectionFailure::Other: break;
    }
    return QStringLiteral("无法连接服务器");
}

} // namespace tav
