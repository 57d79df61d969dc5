#pragma once
// How Helper turns a record-set value into text: Null as the empty text, exact decimals and
// numbers with "." and no grouping, dates as yyyy-MM-dd[ HH:mm:ss], flags as True/False.

#include <QString>
#include <QVariant>

QString HelperValueText(const QVariant& v);
