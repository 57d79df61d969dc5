#pragma once
// The SMS gateway's protocol as far as the message window speaks it: the number list made from the
// marked members and the typed numbers, the percent-encoding of the gateway (GBK bytes), the query of
// one send, and the message key of the gateway's reply. No state; no network.

#include <QList>
#include <QString>

namespace sms {

struct Account
{
    QString userId;
    QString account;
    QString passwordMd5; // the upper-case MD5 of the password, as the server keeps it
};

struct ListedNumber
{
    QString number;
    bool marked = false;
};

// The numbers of the marked members in list order, each followed by ",", then the typed text; with an
// empty list the typed text alone. A trailing "," goes (after trimming).
QString NumberList(const QList<ListedNumber>& listed, const QString& typed);

// The message text as the gateway reads it: each character as its GBK bytes, a two-byte character as
// "%XX%XX", letters and digits as they are, anything else as "%XX" ("?" for what GBK lacks).
QString EncodeContent(const QString& text);
// User id, account and numbers: letters, digits and commas as they are, everything else encoded as the
// content is, so that no typed "&", "=" or "#" can add or change a key of the query.
QString EncodeValue(const QString& text);

// The query of one send after "/smsgbk.aspx?", keys in the gateway's order.
QString SendQuery(const Account& account, const QString& phone, const QString& message);

// The message key for a reply: an error phrase decides before anything else; "ok" means success only
// as a word of its own. Empty when the reply says nothing the window knows.
QString ReplyKey(const QString& reply);

} // namespace sms
