/*
 * Provides the message boxes, their shared title, texts looked up by number and a few small
 * helpers for values and settings. The ShowXxx functions all go through box(), which takes the
 * title from one process-wide string, so SetMessageTitle affects every later box.
 * ShowResourceMessage chains the table lookup, the filling of placeholders and the box.
 */
#include "SetData.h"

#include "Cp936.h"
#include "ErrorState.h"
#include "PgConnection.h"
#include "StringTable.h"

#include <QCoreApplication>

namespace SetData {
namespace {
QString& title()
{
    static QString t;
    return t;
}

void box(tav::MsgIcon icon, const QString& text)
{
    tav::dialogs().message({icon, tav::MsgButtons::Ok, title(), text});
}

} // namespace

QString GetResourceText(long id)
{
    const auto text = StringTable::instance().text(id);
    // An unknown number stays visible in the box: 512 gives "SID:512".
    return text ? *text : QStringLiteral("SID:") + QString::number(id);
}

// Works in one pass, so inserted values are not searched again: "{0} of {1}" with "{1}" and "5"
// gives "{1} of 5". Placeholders without a matching argument, "{}" and "{a}" stay as written.
QString FillPlaceholders(const QString& text, const QStringList& args)
{
    if (args.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 1);
            if (close > i + 1) {
                bool ok = false;
                const QStringView digits = QStringView(text).mid(i + 1, close - i - 1);
                // toInt alone would also accept a sign, as in "{+1}"; only plain ASCII digits
                // count, and ok catches a number too large for int.
                bool allDigits = true;
                for (QChar c : digits)
                    allDigits = allDigits && c.isDigit() && c.unicode() < 128;
                const int n = allDigits ? digits.toInt(&ok) : -1;
                if (ok && n >= 0 && n < args.size()) {
                    out += args[n];
                    // The loop's own increment then steps past the closing brace.
                    i = close;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

const QString& MessageTitle() { return title(); }
void SetMessageTitle(const QString& t) { title() = t; }

QString DefaultTitle()
{
    // the company name once the start-up has read it; before that the one the start-up's own boxes
    // carry, never the file name of the program
    return title().isEmpty() ? QStringLiteral("Tavaro Information") : title();
}

void ShowInfo(const QString& text) { box(tav::MsgIcon::Information, text); }
void ShowWarning(const QString& text) { box(tav::MsgIcon::Exclamation, text); }
void ShowErrorDescription() { box(tav::MsgIcon::Exclamation, tav::Err::current().description); }
void ShowErrorDescription(const QString& description) { box(tav::MsgIcon::Exclamation, description); }

QVariant Nvl(const QVariant& value, const QVariant& defaultValue)
{
    // Only null or invalid values are replaced; 0 and false are kept.
    return value.isNull() || !value.isValid() ? defaultValue : value;
}

void ShowResourceMessage(long id, const QStringList& args)
{
    box(tav::MsgIcon::Information, FillPlaceholders(GetResourceText(id), args));
}

QString ScrambleConfigText(const QString& text) { return tav::configtext::scramble(text); }
QString UnscrambleConfigText(const QString& text) { return tav::configtext::unscramble(text); }

short TestServerConnection(const QString& server, const QString& user, const QString& password,
                           const QString& database, short timeoutSeconds, QString* failure)
{
    tav::PgSettings s = tav::PgSettings::fromAddress(server, user, password, database);
    // Zero or a negative timeout means 15 seconds.
    s.connectTimeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : 15;
    tav::ErrorInfo error;
    auto c = tav::PgConnection::connect(s, &error); // never pooled: it tests the settings, not the session
    if (c && c->isOk())
        return 1;
    // Written only on failure; after success the caller's string is untouched.
    if (failure)
        *failure = error.description;
    return 0;
}

} // namespace SetData
