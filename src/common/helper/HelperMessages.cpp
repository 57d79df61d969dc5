/*
 * Turns a message key or a resource number into text, fills its placeholders and shows it through
 * the dialog seam under the common title. Database texts pass through GetMessage and BuildMessage,
 * numbered ones through GetLocalMessage, and the notice and error boxes end in the same helper.
 */
#include "HelperMessages.h"

#include "HelperCaches.h"
#include "MessageSeam.h"
#include "SetData.h"

namespace {
void box(tav::MsgIcon icon, const QString& text)
{
    tav::dialogs().message({icon, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}
} // namespace

// A key without a row comes back unchanged, which lets callers pass a ready text in place of a
// key.
QString HelperMessages::GetMessage(const QString& messageID) const
{
    const auto text = caches_.CachedMessage(messageID);
    if (!text)
        return messageID;
    if (text->isNull() || !text->isValid())
        return messageID.trimmed();
    return text->toString().trimmed();
}

QString HelperMessages::BuildMessage(const QString& messageID, const QStringList& param) const
{
    return SetData::FillPlaceholders(GetMessage(messageID), param);
}

QString HelperMessages::ShowInputBox(const QString& messageID, const QStringList& param) const
{
    // Cancelling and confirming an empty box both give an empty string, so the caller cannot tell
    // them apart.
    return tav::dialogs()
        .input(SetData::MessageTitle(), BuildMessage(messageID, param), QString())
        .value_or(QString());
}

void HelperMessages::ShowLocalMessage(long messageID, const QStringList& param) const
{
    box(tav::MsgIcon::Information, GetLocalMessage(messageID, param));
}

QString HelperMessages::GetLocalMessage(long messageID, const QStringList& param) const
{
    return SetData::FillPlaceholders(SetData::GetResourceText(messageID), param);
}

void HelperMessages::ShowMessage(const QString& messageID, const QStringList& param) const
{
    box(tav::MsgIcon::Information, BuildMessage(messageID, param));
}

void HelperMessages::ShowErrorMessage(const QString& messageID, const QStringList& param) const
{
    box(tav::MsgIcon::Critical, BuildMessage(messageID, param));
}

bool HelperMessages::ShowYesNoMessage(const QString& message) const
{
    // Compared with No rather than Yes, so any other reply the dialog gives counts as consent.
    return tav::dialogs().message({tav::MsgIcon::None, tav::MsgButtons::YesNo, SetData::MessageTitle(),
                                   message}) != tav::MsgReply::No;
}

bool HelperMessages::ShowYesNoMessageByID(const QString& messageID, const QStringList& param) const
{
    return ShowYesNoMessage(BuildMessage(messageID, param));
}
