#pragma once
// A report laid out as pages of placed items: texts, filled and framed rectangles and charts, in millimetres
// from the paper's top-left corner. Painting only draws these items, so the layout can be checked
// without pixels.

#include "Report.h"
#include "WidestTexts.h"

#include <QRectF>
#include <QSizeF>
#include <memory>

namespace tav {

struct PlacedItem
{
    enum class Kind
    {
        Text,
        Fill,
        Frame,
        Chart,
        Barcode // the text as a Code 128 bar code, its quiet zones inside the rectangle
    };
    enum class Role
    {
        Box,
        ColumnTitle,
        Cell,
        Background
    };
    Kind kind = Kind::Text;
    Role role = Role::Box;
    QRectF rect; // mm
    QString text;
    QString source;  // the box's or the column's name
    int record = -1; // the record a cell or a field box shows
    double fontSize = 9;
    bool bold = false;
    int alignment = 0;
    QColor color; // text colour or fill; invalid: black text, no fill
    bool wordWrap = false;
    bool framed = false; // a text drawn with its rectangle's frame, as grid cells are
    std::shared_ptr<const ReportBox> chart; // a chart box as it stood when laid out
};

struct ReportPage
{
    QVector<PlacedItem> items;
};

struct ReportLayout
{
    QSizeF paperSize; // mm, as the paper lies (landscape wider than high)
    QVector<ReportPage> pages;
    int pageCount() const { return int(pages.size()); }
};

// The room a cell's text keeps from its frame on either side, in mm.
constexpr double ReportCellPaddingMm = 0.6;

// Lays out the report's records as they stand (fetch them first). Columns are widened to their
// widest value, title and aligned total, and a grid then wider than the page is scaled to it.
ReportLayout layoutReport(const Report& report);

// The paper of the page settings, turned as the orientation says, in mm.
QSizeF paperSizeMm(const ReportPageSettings& page);

} // namespace tav
