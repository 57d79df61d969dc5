#pragma once
// The general procedure of SetData that reads the database messages of the shared Helper.

#include <QString>

namespace SetData {
// The database message for the key, placeholders left as they are.
QString GetMessageText(const QString& messageID);
} // namespace SetData
