/*
 * Static helpers that keep no state between calls: the file and GUID functions report failure
 * through their return value, while the number functions work on text alone.
 * ConvertStringToNumeric shortens a scale reading and hands each remainder to readNumber, which
 * tries the exact decimal form before the system locale.
 */
#include "HelperServices.h"

#include "MessageSeam.h"
#include "SetData.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QSaveFile>
#include <QUuid>
#include <QWidget>
#include <cmath>

namespace {
// A number as the user's locale writes it ("1,234.5", a sign, blanks around), read exactly where
// it is a plain decimal.
std::optional<tav::Decimal> readNumber(const QString& text)
{
    if (const auto d = tav::Decimal::parse(text))
        return d;
    bool ok = false;
    const double v = QLocale::system().toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(v))
        return tav::Decimal::fromDouble(v);
    return std::nullopt;
}
} // namespace

QString HelperServices::GetGUID()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return {};
    return id.toString(QUuid::Id128).toUpper();
}

std::optional<QByteArray> HelperServices::ReadFile(const QString& fileName, QString* errorText)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = f.errorString();
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    // readAll has no failure result of its own, so only the error state tells a broken read from a
    // short or empty file.
    if (f.error() != QFileDevice::NoError) {
        if (errorText)
            *errorText = f.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool HelperServices::WriteFile(const QString& fileName, const QByteArray& binaryFile)
{
    // Written beside and moved into place, so a full disk never leaves half a file behind.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(binaryFile) != binaryFile.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

QString HelperServices::NumberFormatString(const QString& numberString)
{
    const QString integer = QStringLiteral("##########0");
    const qsizetype dot = numberString.indexOf(u'.');
    // "#,##0.00" gives "##########0.00"; a format without a point gives the integer part alone.
    return dot < 0 ? integer : integer + numberString.mid(dot);
}

tav::Decimal HelperServices::ConvertStringToNumeric(const QString& value)
{
    QString text = value;
    while (!text.isEmpty()) {
        if (const auto n = readNumber(text))
            return *n;
        const QChar last = text.back();
        // The last character picks the end to cut: "12.345kg" loses "g" and "k", while "N.W.0.512"
        // ends in a digit and loses "N", ".", "W", "." from the front. Each pass removes one
        // character, so the loop ends.
        if (last.isDigit())
            text.remove(0, 1);
        else
            text.chop(1);
    }
    return 0;
}

void HelperServices::SetFocus(QWidget* ctl)
{
    if (!ctl)
        return;
    ctl->setFocus();
    if (auto* combo = qobject_cast<QComboBox*>(ctl); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(ctl))
        edit->setSelection(0, static_cast<int>(edit->text().size()));
    else if (ctl->metaObject()->indexOfMethod("selectAll()") >= 0) // spin boxes and text editors
        QMetaObject::invokeMethod(ctl, "selectAll");
}

bool HelperServices::ValidateInputString(const QString& message, const QString& compareString)
{
    const auto answer = tav::dialogs().input(SetData::MessageTitle(), message, QString());
    // No answer counts as an empty text, so it matches only an empty compareString.
    return answer.value_or(QString()) == compareString;
}
