#pragma once
// The rows of a report answer that meet a condition document (the rows of the advanced-condition
// dialog: field, operator, value, relation), evaluated here as the report functions evaluate it at
// the server, so a local filter shows what a run with the same condition would: joins in order with
// "and" before "or", "like" containing the value and any other spelling of it matching the value
// itself, numbers compared as numbers, missing values meeting no condition. Never SQL.

#include "RecordSet.h"

#include <QList>
#include <QString>

namespace condition_filter {

struct Row
{
    QString field, op, value, relation;
};

// The rows of a condition document; an empty document gives none. ok is false when the text is no
// such document.
QList<Row> ParseConditionDocument(const QString& doc, bool* ok = nullptr);

struct Result
{
    tav::RecordSetPtr rows; // nullptr when refused
    QString refused;        // what was refused: a field, an operator or a value
};

// The rows of rs that meet the condition rows; refused (as the server refuses) for a field the
// answer lacks, an operator or join outside the lists, or a number or date field with another value.
Result Filter(const tav::RecordSetPtr& rs, const QList<Row>& rows);

} // namespace condition_filter
