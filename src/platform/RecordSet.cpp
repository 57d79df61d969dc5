/*
 * Holds rows of variants under a list of fields, with a cursor and a name index built on demand.
 * Access by name goes through fieldIndex() to access by number, where the range checks are, so an
 * unknown name (-1) reads as an invalid value and a write to it is dropped. Finding and sorting
 * share variantCompare(), which sets the order of nulls, numbers, dates and texts.
 */
#include "RecordSet.h"

#include "Decimal.h"

#include <algorithm>

namespace tav {

RecordSet::RecordSet(QVector<FieldInfo> fields) : fields_(std::move(fields)) {}

void RecordSet::rebuildIndex() const
{
    // Filled from the last field to the first, so that earlier ones overwrite: with ID, Name, id
    // the key "id" gets 2, then 0.
    index_.clear();
    // The first field of a name wins, as a by-name look-up of a result with repeated names does.
    for (int i = fields_.size() - 1; i >= 0; --i)
        index_.insert(fields_[i].name.toLower(), i);
    indexValid_ = true;
}

int RecordSet::fieldIndex(const QString& name) const
{
    if (!indexValid_)
        rebuildIndex();
    return index_.value(name.toLower(), -1);
}

void RecordSet::appendField(const FieldInfo& f)
{
    fields_.append(f);
    // Keeps the rows as wide as the field list; value() checks the column against the fields, not
    // against the row.
    for (auto& r : rows_)
        r.append(QVariant());
    indexValid_ = false;
}

QVariant RecordSet::value(int r, int c) const
{
    if (r < 0 || r >= rows_.size() || c < 0 || c >= fields_.size())
        return {};
    return rows_[r][c];
}

QVariant RecordSet::value(int r, const QString& name) const
{
    return value(r, fieldIndex(name));
}

QVariant RecordSet::value(const QString& name) const
{
    // With the cursor before the first or after the last row, the range check in value() answers
    // with an invalid value.
    return value(pos_, fieldIndex(name));
}

void RecordSet::setValue(int r, int c, const QVariant& v)
{
    if (r < 0 || r >= rows_.size() || c < 0 || c >= fields_.size())
        return;
    rows_[r][c] = v;
}

void RecordSet::setValue(int r, const QString& name, const QVariant& v)
{
    setValue(r, fieldIndex(name), v);
}

int RecordSet::addRow(QVector<QVariant> values)
{
    // Short rows are filled up with invalid values and surplus values are cut off.
    values.resize(fields_.size());
    rows_.append(std::move(values));
    pos_ = rows_.size() - 1;
    return pos_;
}

void RecordSet::removeRow(int r)
{
    if (r < 0 || r >= rows_.size())
        return;
    rows_.removeAt(r);
    // The cursor stays on its row when an earlier one goes: at 3, removing row 1 makes it 2. If
    // the current row goes, the cursor is on the following row, or at the end.
    if (pos_ > r)
        --pos_;
    pos_ = std::min<int>(pos_, rows_.size());
}

void RecordSet::clearRows()
{
    rows_.clear();
    pos_ = 0;
}

int RecordSet::find(const QString& field, const QVariant& v, int from) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        return -1;
    for (int r = std::max(from, 0); r < rows_.size(); ++r)
        if (variantEquals(rows_[r][c], v))
            return r;
    return -1;
}

void RecordSet::sort(const QString& field, bool ascending)
{
    const int c = fieldIndex(field);
    if (c < 0)
        return;
    // Stable, so rows with equal values keep their order in both directions, and sorting by a
    // second field first and the main field last works.
    std::stable_sort(rows_.begin(), rows_.end(), [&](const auto& a, const auto& b) {
        const int cmp = variantCompare(a[c], b[c]);
        return ascending ? cmp < 0 : cmp > 0;
    });
    pos_ = 0;
}

RecordSetPtr RecordSet::filtered(const std::function<bool(const RecordSet&, int)>& keep) const
{
    auto out = create(fields_);
    for (int r = 0; r < rows_.size(); ++r)
        if (keep(*this, r))
            out->rows_.append(rows_[r]);
    out->pos_ = 0;
    return out;
}

RecordSetPtr RecordSet::clone() const
{
    auto out = std::make_shared<RecordSet>(*this);
    out->pos_ = 0;
    return out;
}

namespace {
bool isNumeric(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return v.metaType() == QMetaType::fromType<Decimal>();
    }
}
} // namespace

// Nulls and invalid values equal each other and come before everything else, so find() with a null
// value finds the first null.
int variantCompare(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // One numeric side is enough: the text "10" against the number 9 compares as 10 > 9, while two
    // texts compare as texts, "10" before "9". If either side doesn't convert, the later rules
    // apply.
    if (isNumeric(a) || isNumeric(b)) {
        const auto da = toDecimal(a), db = toDecimal(b);
        if (da && db)
            return *da < *db ? -1 : (*db < *da ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QDate && b.metaType().id() == QMetaType::QDate)
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    // A date against a date-time counts as the start of its day.
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (x.isValid() && y.isValid())
            return x < y ? -1 : (y < x ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString());
}

bool variantEquals(const QVariant& a, const QVariant& b)
{
    return variantCompare(a, b) == 0;
}

} // namespace tav
