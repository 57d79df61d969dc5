#pragma once
// One worksheet part of an .xlsx package, held as close to its bytes as editing allows: the XML
// before and after the cell table stays as written, rows and cells keep their attributes (style
// ids, heights, anything a later spreadsheet version adds) and their inner XML. Only what the
// template export changes is rewritten: cell values, row and cell references, the dimension and
// the ranges that name rows (merged cells, hyperlinks, validation and conditional-format ranges)
// and the references of the sheet's formulas to its own cells (a copied row's formulas move with
// it, as a spreadsheet's copy does; their stale cached values are dropped).

#include "FormulaRefs.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sheetport {

struct XmlAttribute
{
    QByteArray name;
    QByteArray value; // as written, entities kept
};

struct SheetCell
{
    int column = 0; // from 1
    QByteArray type; // the t attribute; empty for a number or an empty cell
    std::vector<XmlAttribute> attributes; // all but r and t
    QByteArray body; // inner XML
    int formula = -1; // the sheet's formula entry for a formula it keeps up to date
};

struct SheetRow
{
    bool present = false; // the sheet holds a row element for it
    std::vector<XmlAttribute> attributes; // all but r
    std::vector<SheetCell> cells;          // by column
};

// A block of cells, rows and columns from 1.
struct SheetArea
{
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
};

class SheetXml
{
public:
    // nullopt and `error` when the part is no worksheet this layer can edit. The name is the
    // sheet's own, as its formulas may write it before references to its cells.
    static std::optional<SheetXml> parse(const QByteArray& xml, const QString& name, QString& error);
    QByteArray serialize() const;

    int rowCount() const { return int(rows_.size()); }
    bool hasFormulas() const { return anyFormula_; }
    SheetRow* row(int r) { return r >= 1 && r <= rowCount() ? &rows_[size_t(r - 1)] : nullptr; }

    // A new row at r + 1 holding a copy of row r (cells, style ids, height, merged cells lying in
    // row r); the rows below move down by one.
    void insertCopyBelow(int r);
    // Row r disappears; the rows below move up by one.
    void deleteRow(int r);

    // The cell's value as text, as a spreadsheet shows it for the marker tests.
    QString cellText(const SheetCell& cell, const QStringList& sharedStrings) const;
    void setCellText(SheetCell& cell, const QString& text) const;         // an inline string; "" empties
    void setCellNumber(SheetCell& cell, const QByteArray& number) const; // digits as the XML wants them
    static void clearCell(SheetCell& cell);

private:
    // Merges and formats (conditional formats, validations) travel with a copied row; formats
    // and merges of a deleted row go with it; other ranges then name the row that moved up.
    enum class AreaKind { Merge, Format, Other };
    struct TrackedArea
    {
        SheetArea area;
        AreaKind kind = AreaKind::Other;
        bool removed = false;
    };
    // A piece of the XML around the cell table: text as written, a range list (attribute value)
    // rebuilt from tracked areas, an element around such a list (left out once its ranges are all
    // gone), or the merged-cell block rebuilt whole.
    struct Piece
    {
        enum Kind { Text, Areas, FormatElement, Merges, Dimension } kind = Text;
        QByteArray text; // Text: the text; FormatElement: up to the range list; Merges: the prefix
        std::vector<int> areas;
        QByteArray tail; // FormatElement: after the range list to the element's end
    };

    // A formula of a cell, brought up to date with the row changes lazily: most changes lie below
    // the rows a formula names and only cost a comparison.
    struct FormulaState
    {
        QString text;
        QByteArray attributes; // of the f element, but for those of a shared formula
        QByteArray rest;       // the cell's inner XML without the f element: its cached value
        int maxRow = 0;
        size_t settled = 0;    // row changes applied
        bool changed = false;  // the cached value no longer belongs to it
    };
    void settle(FormulaState& formula) const;
    struct SharedMaster
    {
        QString text;
        int row = 0, column = 0;
    };
    void readFormula(SheetCell& cell, int row, QHash<QByteArray, SharedMaster>& sharedMasters);

    void parseAround(const QByteArray& xml, qsizetype from, qsizetype to, std::vector<Piece>& pieces);
    QByteArray areasText(const std::vector<int>& areas) const;
    QByteArray dimensionText() const;

    std::vector<Piece> before_; // up to and including the sheetData start tag
    std::vector<Piece> after_;  // from the sheetData end tag on
    QByteArray prefix_;         // namespace prefix of the cell table's elements ("x:" or empty)
    bool emptyTable_ = false;   // <sheetData/>
    std::vector<SheetRow> rows_;
    std::vector<TrackedArea> areas_;
    mutable std::vector<FormulaState> formulas_;
    std::vector<RowChange> changes_;
    bool anyFormula_ = false;
    QString name_;
};

} // namespace sheetport
