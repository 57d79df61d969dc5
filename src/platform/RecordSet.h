#pragma once
// A detached table of rows: the one record-set type for server answers, local tables, grids and
// reports. Field look-up ignores letter case. Nothing in it holds a connection.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace tav {

enum class FieldType { Boolean, SmallInt, Integer, BigInt, Numeric, Double, Text, Date, DateTime, Time, Binary };

struct FieldInfo
{
    QString name;
    FieldType type = FieldType::Text;
    int definedSize = -1; // characters for bounded text, -1 when unbounded
    int precision = 0;    // numeric: total digits, 0 when not declared
    int scale = 0;        // numeric: fraction digits
};

class RecordSet;
using RecordSetPtr = std::shared_ptr<RecordSet>;

class RecordSet
{
public:
    RecordSet() = default;
    explicit RecordSet(QVector<FieldInfo> fields);

    static RecordSetPtr create(QVector<FieldInfo> fields = {})
    {
        return std::make_shared<RecordSet>(std::move(fields));
    }

    // Shape
    int fieldCount() const { return fields_.size(); }
    const FieldInfo& field(int i) const { return fields_.at(i); }
    const QVector<FieldInfo>& fields() const { return fields_; }
    int fieldIndex(const QString& name) const; // -1 when absent; letter case ignored
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    void appendField(const FieldInfo& f);

    // Rows
    int count() const { return rows_.size(); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const QVector<QVariant>& row(int r) const { return rows_.at(r); }
    QVariant value(int r, int c) const;
    QVariant value(int r, const QString& name) const;
    void setValue(int r, int c, const QVariant& v);
    void setValue(int r, const QString& name, const QVariant& v);
    int addRow(QVector<QVariant> values = {}); // becomes the current row
    void removeRow(int r);
    void clearRows();

    // Current row: -1 before the first (BOF), count() after the last (EOF).
    int position() const { return pos_; }
    bool bof() const { return pos_ < 0 || rows_.isEmpty(); }
    bool eof() const { return pos_ >= rows_.size() || rows_.isEmpty(); }
    void moveFirst() { pos_ = rows_.isEmpty() ? 0 : 0; }
    void moveLast() { pos_ = rows_.isEmpty() ? 0 : rows_.size() - 1; }
    void moveNext() { pos_ = std::min<int>(pos_ + 1, rows_.size()); }
    void movePrevious() { pos_ = std::max(pos_ - 1, -1); }
    void moveTo(int r) { pos_ = std::clamp(r, -1, int(rows_.size())); }
    QVariant value(const QString& name) const; // of the current row; invalid when none
    QVariant value(int c) const { return value(pos_, c); }
    void setValue(const QString& name, const QVariant& v) { setValue(pos_, name, v); }

    // Finding, sorting, filtering
    // First row at or after `from` whose field equals value (texts compared exactly, numbers by value).
    int find(const QString& field, const QVariant& value, int from = 0) const;
    void sort(const QString& field, bool ascending = true);
    RecordSetPtr filtered(const std::function<bool(const RecordSet&, int)>& keep) const;
    RecordSetPtr clone() const; // same shape and rows, own cursor on the first row

private:
    void rebuildIndex() const;
    QVector<FieldInfo> fields_;
    QVector<QVector<QVariant>> rows_;
    int pos_ = 0;
    mutable QHash<QString, int> index_;
    mutable bool indexValid_ = false;
};

// Values compare as the shop would: numbers by value, texts exactly, dates by date.
bool variantEquals(const QVariant& a, const QVariant& b);
int variantCompare(const QVariant& a, const QVariant& b);

} // namespace tav
