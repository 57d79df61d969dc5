#pragma once
// Serial numbers and line keys of new receipt lines, and the default quantities the serial button
// sets. Both work on the grid's whole row array (hidden and filtered rows included), never on what
// is shown, and rebind the grid when done.
//
// Usage from the receipt window (no state is kept between calls):
//   GoodsInSerNo::CreateSerialNumbers(*listGrid);   // serial button and every save
//   GoodsInSerNo::DefaultLineQuantities(*listGrid); // serial button only, after the numbering

#include <QString>
#include <QStringList>

namespace tav {
class Grid;
class GridModel;
} // namespace tav

class GoodsInSerNo
{
public:
    // Every row with a goods id gets a line key when it has none, and a serial number from the
    // prefix template when it has none. Existing serials and keys are never changed. A numbering call
    // that fails has shown its error box and leaves that row's serial empty; the run goes on.
    static void CreateSerialNumbers(tav::Grid& grid);

    // Every row with a goods id and an empty quantity that is not kept by weight gets quantity 1.
    static void DefaultLineQuantities(tav::Grid& grid);

    // The prefix of one row: `templ` with every "[name]" of `fields` replaced by the trimmed value of
    // the row's column of that name, in one left-to-right pass (a value that itself contains "[x]"
    // stays as it is). Names that are no column keep their brackets; an empty first name means the
    // template has no field parts and is given back unchanged.
    static QString RowPrefix(const QString& templ, const QStringList& fields, const tav::GridModel& rows,
                             int row);

    // The serial template as the parameters hold it now (its date parts those of this moment), with
    // the line fields it names and the serial length.
    struct Template
    {
        QString prefix;
        QStringList fields;
        int length = 0;
        QString RowPrefix(const tav::GridModel& rows, int row) const
        {
            return GoodsInSerNo::RowPrefix(prefix, fields, rows, row);
        }
    };
    static Template CurrentTemplate();

    GoodsInSerNo() = delete;
};
