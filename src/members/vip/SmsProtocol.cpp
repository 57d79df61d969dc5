/*
 * Turns the window's numbers, account and text into the gateway's query, and the gateway's reply
 * into a message key. SendQuery passes every value through encodeGbk, which keeps commas in
 * account and number values but encodes them in the message text.
 */
#include "SmsProtocol.h"

#include "Cp936.h"

#include <QRegularExpression>

namespace sms {

namespace {

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

QString percent(unsigned char byte)
{
    // The first "%" stays as it is and "%1" takes two hex digits padded with 0: byte 0x0a becomes
    // "%0A".
    return QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString encodeGbk(const QString& text, bool keepCommas)
{
    const QByteArray bytes = tav::cp936::encode(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The second byte of a pair can fall in the ASCII letter range, so both are encoded
        // together here; otherwise a second byte 0x41 would go out as a plain "A".
        if (b >= 0x80 && i + 1 < bytes.size()) {
            out += percent(b) + percent(static_cast<unsigned char>(bytes[++i]));
        } else if (isAsciiAlnum(char(b)) || (keepCommas && b == ',')) {
            out += QLatin1Char(char(b));
        } else {
            out += percent(b);
        }
    }
    return out;
}

} // namespace

QString NumberList(const QList<ListedNumber>& listed, const QString& typed)
{
    QString out;
    if (listed.isEmpty()) {
        out = typed;
    } else {
        for (const ListedNumber& n : listed)
            if (n.marked)
                out += n.number + QLatin1Char(',');
        out += typed;
    }
    // Marked "111", unmarked "222" and nothing typed give "111,", which becomes "111" here; with
    // "333" typed the result is "111,333".
    if (out.endsWith(QLatin1Char(','))) {
        out = out.trimmed();
        out.chop(1);
    }
    return out;
}

QString EncodeContent(const QString& text)
{
    return encodeGbk(text, false);
}

QString EncodeValue(const QString& text)
{
    return encodeGbk(text, true);
}

QString SendQuery(const Account& account, const QString& phone, const QString& message)
{
    // The parts are joined with + and not with arg(), which would take an encoded "%20" for a
    // place marker.
    return QStringLiteral("action=send&userid=") + EncodeValue(account.userId) + QStringLiteral("&ID&account=")
           + EncodeValue(account.account) + QStringLiteral("&password=") + EncodeValue(account.passwordMd5)
           + QStringLiteral("&mobile=") + EncodeValue(phone) + QStringLiteral("&content=") + EncodeContent(message)
           + QStringLiteral("&sendTime=&taskName=&checkcontent=1&mobilenumber=1&countnumber=1&telephonenumber=1");
}

QString ReplyKey(const QString& reply)
{
    static const std::pair<const char*, const char*> errors[] = {
        {"用户名或密码不能为空", "sendmsg.send.AccOrPwdIsnull"},
        {"发送内容包含sql注入字符", "sendmsg.send.SQLInjection"},
        {"用户名或密码错误", "sendmsg.send.AccOrPwdError"},
        {"短信号码不能为空", "sendmsg.send.TelnoIsnull"},
        {"短信内容不能为空", "sendmsg.send.MsginfoIsnull"},
        {"包含非法字符", "sendmsg.send.NoAccptMsginfo"},
        {"对不起，您当前要发送的量大于您当前余额", "sendmsg.send.AmountIsLess"},
        {"其他错误", "sendmsg.send.UnkownError"},
    };
    // The first phrase in table order wins, and a reply holding both an error phrase and "ok"
    // counts as an error.
    for (const auto& [phrase, key] : errors)
        if (reply.contains(QString::fromUtf8(phrase)))
            return QString::fromLatin1(key);
    // "ok" inside another word ("token", "book") is no success
    static const QRegularExpression ok(QStringLiteral("(?<![A-Za-z0-9])ok(?![A-Za-z0-9])"));
    if (ok.match(reply).hasMatch())
        return QStringLiteral("sendmsg.send.successfully");
    return {};
}

} // namespace sms
