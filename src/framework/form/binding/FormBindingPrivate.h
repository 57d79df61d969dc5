#pragma once
// Small readers shared by the binding members: values of controls by kind, the texts the request
// documents and record sets carry.

#include "ControlTree.h"
#include "Decimal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace formbinding {

// A number as the header document writes it: plain decimal text, "." as the point, no grouping,
// one blank before zero and positive numbers, no "0" before the point of a fraction, at most 15
// significant digits (" 0", " 12.5", " .5", "-.25", "-3").
QString headerNumberText(const tav::Decimal& value);
// A number as plain text with its trailing fraction zeros removed ("12.5").
QString plainNumberText(const tav::Decimal& value);

// A record-set value as a number or a date; nullopt for Null, empty or unreadable values.
std::optional<tav::Decimal> numberOf(const QVariant& v);
std::optional<QDateTime> dateTimeOf(const QVariant& v);
// A record-set value as text (numbers without trailing fraction zeros, dates "yyyy-MM-dd[ hh:mm:ss]");
// Null as the empty text.
QString textOf(const QVariant& v);
bool isNullValue(const QVariant& v);

// The text of a text box or formatted text field (one-line or multi-line); nullopt for other widgets.
std::optional<QString> entryText(const QWidget* w);
bool setEntryText(QWidget* w, const QString& text);

// Controls of the window whose immediate container is named containerName, in control order.
QVector<tav::ControlEntry> containerControls(QWidget* window, const QString& containerName);

// The grid's result name: its name from the fifth character on.
QString gridResultName(const QWidget* grid);

} // namespace formbinding
