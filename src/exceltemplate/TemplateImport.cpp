#include "SheetportTemplates.h"

#include "Workbook.h"

#include <algorithm>

namespace sheetport {

namespace {

// Fields of the read sets are texts of 200 characters, as the format has always declared them; a
// longer value is kept whole and the field declared as wide as it.
constexpr int kImportFieldSize = 200;

struct SetBuilder
{
    QVector<tav::FieldInfo> fields;
    QVector<QVector<QVariant>> rows;

    int field(const QString& name) const
    {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name)
                return i;
        }
        return -1;
    }
    void addField(const QString& name)
    {
        if (field(name) < 0)
            fields.append(tav::FieldInfo{name, tav::FieldType::Text, kImportFieldSize});
    }
    void set(const QString& name, const QString& value)
    {
        const int f = field(name);
        if (f < 0 || rows.isEmpty())
            return;
        rows.last()[f] = value.isEmpty() ? QVariant() : QVariant(value);
        fields[f].definedSize = std::max<int>(fields[f].definedSize, int(value.size()));
    }
    void addRow() { rows.append(QVector<QVariant>(fields.size())); }

    tav::RecordSetPtr build() const
    {
        auto rs = tav::RecordSet::create(fields);
        for (const auto& row : rows)
            rs->addRow(row);
        return rs;
    }
};

} // namespace

Marker readMarker(const QString& text)
{
    if (text.startsWith(u'%')) {
        Marker m{Marker::Kind::MainField, text.mid(1).trimmed().toUpper()};
        if (m.name == u"%C")
            m.kind = Marker::Kind::RowEnd;
        else if (m.name == u"%R")
            m.kind = Marker::Kind::TemplateEnd;
        return m;
    }
    if (text.startsWith(u"1%")) {
        Marker m{Marker::Kind::DetailField, text.mid(2).trimmed().toUpper()};
        if (m.name == u"%C")
            m.kind = Marker::Kind::Repeat;
        return m;
    }
    return {};
}

ImportedSets importByTemplate(const tav::WorkbookSheet& model, const tav::WorkbookSheet& data)
{
    SetBuilder main, detail;
    const int rows = std::min(kTemplateRows, model.rowCount());
    auto columnsOf = [&](int r) { return std::min<int>(kTemplateColumns, int(model.rows[r - 1].size())); };
    auto modelText = [&](int r, int c) { return model.rows[r - 1][c - 1].text(); };

    // First pass: the fields, in the order the markers are met.
    for (int r = 1; r <= rows; ++r) {
        bool endOfTemplate = false;
        for (int c = 1; c <= columnsOf(r); ++c) {
            const Marker m = readMarker(modelText(r, c));
            if (m.kind == Marker::Kind::RowEnd || m.kind == Marker::Kind::Repeat)
                break;
            endOfTemplate = m.kind == Marker::Kind::TemplateEnd;
            if (endOfTemplate)
                break;
            if (m.kind == Marker::Kind::MainField)
                main.addField(m.name);
            else if (m.kind == Marker::Kind::DetailField)
                detail.addField(m.name);
        }
        if (endOfTemplate)
            break;
    }

    // Second pass: the values. Detail cells are read on the current data row, which runs ahead of
    // the template row by the repetitions so far; the repetitions end with the data, however many
    // rows that takes.
    main.addRow();
    int repeats = 0;
    int lastPrepared = 0;
    for (int r = 1; r <= rows; ++r) {
        bool endOfTemplate = false;
        for (int c = 1; c <= columnsOf(r); ++c) {
            const Marker m = readMarker(modelText(r, c));
            if (m.kind == Marker::Kind::None)
                continue;
            if (m.kind == Marker::Kind::RowEnd)
                break;
            endOfTemplate = m.kind == Marker::Kind::TemplateEnd;
            if (endOfTemplate)
                break;
            if (m.kind == Marker::Kind::MainField) {
                main.set(m.name, data.cell(r - 1, c - 1).text());
                continue;
            }
            const int d = r + repeats;
            if (d != lastPrepared) {
                detail.addRow();
                lastPrepared = d;
            }
            const QString value = data.cell(d - 1, c - 1).text();
            if (value.trimmed().isEmpty()) {
                // "%%R" right below the marker: the row read was past the last record
                if (model.cell(r, c - 1).text().trimmed() == u"%%R") {
                    detail.rows.removeLast();
                    endOfTemplate = true;
                }
                break;
            }
            if (m.kind == Marker::Kind::Repeat) {
                ++repeats;
                c = 0; // the same template row again, against the next data row
                continue;
            }
            detail.set(m.name, value);
        }
        if (endOfTemplate)
            break;
    }

    ImportedSets sets{main.build(), detail.build()};
    sets.main->moveFirst();
    sets.detail->moveLast();
    return sets;
}

} // namespace sheetport
