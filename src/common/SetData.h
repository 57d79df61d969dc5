#pragma once
// General procedures that serve before the shared Helper exists: string-table texts, plain message
// boxes, the shift of the connection-settings texts and the server test of the settings editor.
// Every box goes through the dialog seam (tav::dialogs()).

#include "ConfigShift.h"
#include "MessageSeam.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace SetData {

// The program's numbered texts; "SID:" and the id when the table has no such text.
QString GetResourceText(long id);
// Fills {0}, {1} … in one pass: text put in for one placeholder is never read as another.
QString FillPlaceholders(const QString& text, const QStringList& args);

// Title of every box: the company name, empty until it is read at start-up.
const QString& MessageTitle();
void SetMessageTitle(const QString& title);
// The program's one title of its boxes: the company name, or "Tavaro Information" while none was
// read (or the database names none).
QString DefaultTitle();

void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
// Exclamation box with the description of the failure being handled (the pending error when none is given).
void ShowErrorDescription();
void ShowErrorDescription(const QString& description);
QVariant Nvl(const QVariant& value, const QVariant& defaultValue);
void ShowResourceMessage(long id, const QStringList& args = {});

// The connection file stores its section, keys and values shifted (ConfigShift.h).
constexpr int ConfigShiftOffset = tav::configtext::ShiftOffset;
QString ScrambleConfigText(const QString& text);
QString UnscrambleConfigText(const QString& text);

// Tries a connection with the given settings; 1 when it opened, 0 otherwise. Shows nothing; the
// client library's message of a failure goes to *failure when asked for (ConnectionFailure.h reads it).
short TestServerConnection(const QString& server, const QString& user, const QString& password,
                           const QString& database, short timeoutSeconds, QString* failure = nullptr);

} // namespace SetData
