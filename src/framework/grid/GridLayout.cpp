// Dressing grids from the field dictionary, the user's layouts on the server and their document,
// and the local record of layouts kept when a window closes.

#include "GridHelper.h"

#include "GridHelperPrivate.h"
#include "ErrorState.h"
#include "GridSplit.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SerialField.h"
#include "frmGridListSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPoint>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace {

// The column name under which a layout row holds the size of a whole split instead of a column's
// width. BuildConfigXML writes it and ApplySplitLayout looks for it, so both must use this same
// text.
const QString SplitsSize = QStringLiteral("splits_size");
// Property set on a grid once InitGrid has connected its handlers. InitGrid may run again for the
// same grid, and without this mark each run would add another menu and another refusal message.
const char* const MenuHooked = "gridHelperMenuHooked";
// The cell (column, row) whose refusal of typing was told last; told again once another cell was current.
const char* const RefusalTold = "gridHelperRefusalTold";

QString FieldText(const tav::RecordSet& rs, int row, const char* field)
{
    return rs.value(row, QString::fromLatin1(field)).toString().trimmed();
}

// Rounded to a whole number. A value that is no number reads as 0, so a layout row without a
// split_index counts as one for split 0, and one without an order asks for the first position.
long long FieldNumber(const tav::RecordSet& rs, int row, const char* field)
{
    const auto n = gridhelper::NumberOf(rs.value(row, QString::fromLatin1(field)));
    return n ? n->rounded(0).toInt64() : 0;
}

// Rows of the window's layout record set that belong to the grid (names compared without case, as
// the server keeps them).
bool IsGridRow(const tav::RecordSet& rs, int row, const QString& gridName)
{
    return FieldText(rs, row, "grid_name").compare(gridName, Qt::CaseInsensitive) == 0;
}

QString Attribute(const char* name, const QString& value)
{
    return QString::fromLatin1(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\r\n");
}

// One DETAIL element of the layout document. A column's element and a split's size element have
// the same shape; only the column name tells them apart.
QString Element(int split, const QString& column, const QString& width, int order)
{
    return QStringLiteral("<DETAIL \r\n") + Attribute("split_index", QString::number(split)) +
           Attribute("column_name", column) + Attribute("width", width) +
           Attribute("order", QString::number(order)) + QStringLiteral("></DETAIL>\r\n");
}

// A number of the local layout file: one leading blank unless negative.
QString LayoutNumber(int n)
{
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

} // namespace

// A grid that is its own top-level widget has no form around it, so it gets an empty name rather
// than its own object name.
QString GridHelper::FormNameOf(const tav::Grid& grid)
{
    const QWidget* w = grid.window();
    return w && w != &grid ? w->objectName() : QString();
}

// Sets row height, font and captions, then lets FormatGridColumn settle each column from its
// dictionary entry. Captions are looked up by data field, so a caption set earlier is replaced.
void GridHelper::FormatGrid(tav::Grid& grid, bool isAllowCost)
{
    Helper& h = SharedHelper();
    const QString form = FormNameOf(grid);
    grid.setRowHeight(17);
    QFont font = grid.font();
    font.setPointSize(9);
    grid.setFont(font);
    for (int c = 0; c < grid.columnCount(); ++c) {
        tav::GridColumn* col = grid.column(c);
        col->setCaption(h.GetWordChinese(form, col->dataField()));
        FormatGridColumn(grid, c, isAllowCost);
    }
    // Must follow the loop, because it compares the captions of all columns with one another and
    // needs the dictionary's words in place.
    TellCodesFromNames(grid);
    if (!grid.caption().isEmpty())
        grid.setCaption(h.GetWordChinese(form, grid.caption()));
}

// Collects fields and captions in column order, lets the shared routine change the captions in the
// list, and writes them back by the same index. Neither list may be reordered or shortened on the
// way.
void GridHelper::TellCodesFromNames(tav::Grid& grid)
{
    QStringList fields;
    QStringList captions;
    for (int c = 0; c < grid.columnCount(); ++c) {
        fields << grid.column(c)->dataField();
        captions << grid.column(c)->caption();
    }
    HelperCaches::TellCodesFromNames(fields, captions);
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.column(c)->setCaption(captions[c]);
}

// Dates in grids read as the date boxes do: in the dictionary's format of the field (the bare date
// unless it says DTM); a date field without a format shows its time when it has one.
QString GridHelper::DateFormatOf(const QString& controlType, const QString& formatKind)
{
    // The kind is matched without blanks or case: " dte " counts as DTE whatever the control type
    // is. A TDBDate with an empty kind takes the DTM format, and a TDBDate with some other kind
    // gets no date format here.
    const QString kind = formatKind.trimmed();
    const bool dateKind = kind.compare(u"DTE", Qt::CaseInsensitive) == 0 || kind.compare(u"DTM", Qt::CaseInsensitive) == 0;
    if (dateKind)
        return SharedHelper().GetFromatString(kind);
    if (controlType == QLatin1String("TDBDate") && kind.isEmpty())
        return SharedHelper().GetFromatString(QStringLiteral("DTM"));
    return {};
}

// A cut bill number or date reads as another one.
QString GridHelper::WholeValueSample(const QString& dataField, const QString& controlType, const QString& format)
{
    // The text a column's width is measured by, so that such a value fits whole. The name must be
    // bill_no or end in _bill_no: in_bill_no matches, mybill_no does not. The name is tested
    // before the type, so a bill number field never gets a date sample.
    const QString field = dataField.trimmed();
    if (field.compare(u"bill_no", Qt::CaseInsensitive) == 0 || field.endsWith(u"_bill_no", Qt::CaseInsensitive))
        return QStringLiteral("ZCGL00000000");
    if (controlType == QLatin1String("TDBDate"))
        return format.trimmed().compare(u"DTE", Qt::CaseInsensitive) == 0 ? QStringLiteral("0000/00/00")
                                                                           : QStringLiteral("0000/00/00 00:00:00");
    return {};
}

// Applies the dictionary entry of one column: input rules first, then visibility, then number or
// text format, then width sample and editor. The steps on type build on each other, so their order
// matters.
void GridHelper::FormatGridColumn(tav::Grid& grid, int colIndex, bool isAllowCost)
{
    tav::GridColumn* col = grid.column(colIndex);
    const QString form = FormNameOf(grid);
    // A column index outside the grid ends here, before the column is used. The columns of
    // frmFieldName keep the settings they already have.
    if (!col || form == QLatin1String("frmFieldName"))
        return;
    Helper& h = SharedHelper();
    FieldConfig entry = h.GetFieldConfig(form, col->dataField());
    if (entry.modelNo() != form) // a "global" or missing entry keeps the window's own focus setting
        entry.setIsAllowFocus(col->allowFocus());
    col->setMandatory(entry.IsMustInput());
    col->setAllowFocus(entry.IsAllowFocus());

    // A cost field is hidden unless the caller allows costs, even where the dictionary says it is
    // visible.
    const bool costHidden = h.IsCostField(col->dataField()) && !isAllowCost;
    // Can only take the setting away, never grant it. ConfigGridByRS hides every column that is
    // not configurable, so a stored layout cannot bring a hidden cost column back into view.
    col->setConfigurable(col->isConfigurable() && !costHidden);
    col->setVisible(entry.IsVisible() && !costHidden);

    const QString type = entry.controlType();
    if (type == QLatin1String("TDBNumber")) {
        col->setNumeric(true);
        col->setFormatKind(entry.FormatNo());
        col->setNumberFormat(h.GetFromatString(entry.FormatNo()));
        col->setAlignment(entry.FormatNo() == QLatin1String("qty") ? Qt::AlignHCenter | Qt::AlignVCenter
                                                                    : Qt::AlignRight | Qt::AlignVCenter);
    } else {
        col->setNumeric(false);
        col->setFormatKind(entry.FormatNo()); // a date column shows its dates in this format
    }
    // Set for every type: a column that is no date gets an empty format, which also removes one
    // left from an earlier call.
    col->setDateFormat(DateFormatOf(type, entry.FormatNo()));
    if (tav::holdsSerial(col->dataField()))
        col->setWidthSample(tav::longestSerial());
    else if (const QString sample = WholeValueSample(col->dataField(), type, entry.FormatNo()); !sample.isEmpty())
        col->setWidthSample(sample);
    // Runs after the number branch above, which has already turned numeric off for anything but
    // TDBNumber. The CheckBox case turns it on again, so moving this block up would lose that.
    if (type == QLatin1String("TDBCombo")) {
        col->setDropDown(entry.DropDown());
        col->setEditor(tav::GridEditor::DropDown);
    } else if (type == QLatin1String("CheckBox")) {
        // a flag the dictionary marks as a tick box shows a tick and changes by a click or Space,
        // never as a typed 0 / 1 / -1
        col->setNumeric(true);
        col->setEditor(tav::GridEditor::CheckBox);
        col->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    } else {
        col->setExternalEditor(entry.ExtrEditer());
    }
}

// Empties the grid and puts it into view state, then connects the header menu and the refusal
// message the first time only.
void GridHelper::InitGrid(tav::Grid& grid)
{
    grid.model()->clear(0);
    SetGridStatus(grid, false, false);
    if (!grid.property(MenuHooked).toBool()) {
        grid.setProperty(MenuHooked, true);
        // The grid is also the receiver of these connections, so they end with it and the captured
        // pointer is not used after the grid is gone.
        QObject::connect(&grid, &tav::Grid::headerMenuRequested, &grid,
                         [g = &grid](int, int, const QPoint& pos) {
                             QMenu menu(g);
                             QAction* settings =
                                 menu.addAction(SharedHelper().GetMessage(QStringLiteral("main.gridConfig.menu")));
                             // A menu closed without a choice returns a null action, which never
                             // equals the settings entry.
                             if (menu.exec(pos) == settings)
                                 SharedGridHelper().ShowColumnSettings(*g);
                         });
        // Typing onto a cell the grid keeps from typing is answered with the reason (the column's
        // own, else the general word naming the column), once while the user stays in that cell.
        QObject::connect(&grid, &tav::Grid::rowColChanged, &grid,
                         [g = &grid] { g->setProperty(RefusalTold, QVariant()); });
        QObject::connect(&grid, &tav::Grid::typingRefused, &grid, [g = &grid](int row, int column) {
            const tav::GridColumn* col = g->column(column);
            // The stored point is (column, row), the same order as in the test. After the current
            // cell has changed the property is empty and equals no point, so the next refusal is
            // told.
            if (!col || g->property(RefusalTold) == QPoint(column, row))
                return;
            g->setProperty(RefusalTold, QPoint(column, row));
            const QString why = col->typingRefusal();
            SharedHelper().ShowMessage(why.isEmpty() ? QStringLiteral("main.grid.cellLocked") : why,
                                       {col->caption().trimmed()});
        });
    }
}

void GridHelper::ShowColumnSettings(tav::Grid& grid)
{
    frmGridListSet dialog(grid.window());
    dialog.ShowForm(grid);
}

// Sizes go to splits by their rank, not by the order number itself: rows with orders 0 and 5 set
// splits 0 and 1. The record set must not be null; ConfigGridByRS checks that before calling.
void GridHelper::ApplySplitLayout(tav::Grid& grid, const tav::RecordSetPtr& rs)
{
    std::vector<std::pair<long long, long long>> sizes; // order, size
    for (int r = 0; r < rs->count(); ++r)
        if (IsGridRow(*rs, r, grid.objectName()) && FieldText(*rs, r, "column_name") == SplitsSize)
            sizes.emplace_back(FieldNumber(*rs, r, "order"), FieldNumber(*rs, r, "width"));
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A split the grid already has takes its size; missing ones are appended, so a grid designed with
    // two splits keeps two and one designed with one gets its second back.
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Null past the last split. Since i rises by one, each appended split lands at exactly the
        // index being filled.
        tav::GridSplit* s = grid.split(int(i));
        if (!s) {
            s = grid.addSplit();
            s->setAllowSizing(true);
        }
        s->setSize(int(sizes[i].second));
    }
}

// Lays a stored layout over the grid. Without a record set nothing changes, and a configurable
// column without a row of its own keeps its width, visibility and position.
void GridHelper::ConfigGridByRS(tav::Grid& grid, const tav::RecordSetPtr& rs)
{
    if (!rs)
        return;
    // Comes first because it may append splits, and the loop below must reach those too.
    ApplySplitLayout(grid, rs);
    const QString name = grid.objectName();
    for (int i = 0; i < grid.splitCount(); ++i) {
        tav::GridSplit* split = grid.split(i);
        split->setAllowColMove(true);
        std::vector<std::pair<long long, int>> orders; // wanted position, column
        for (int j = 0; j < grid.columnCount(); ++j) {
            tav::GridColumn* col = grid.column(j);
            if (!col->isConfigurable()) {
                split->setColumnVisible(j, false);
                continue;
            }
            // The first row matching grid, split and field wins; further rows for the same column
            // are ignored.
            int row = -1;
            for (int r = 0; r < rs->count() && row < 0; ++r)
                if (IsGridRow(*rs, r, name) && FieldNumber(*rs, r, "split_index") == i &&
                    FieldText(*rs, r, "column_name") == col->dataField())
                    row = r;
            if (row < 0)
                continue;
            const long long width = FieldNumber(*rs, row, "width");
            // Width -1 stands for a hidden column, as BuildConfigXML writes it. The column's width
            // in the split is left alone, so it is not set to -1.
            if (width == -1) {
                split->setColumnVisible(j, false);
            } else {
                split->setColumnWidth(j, int(width));
                split->setColumnVisible(j, true);
            }
            // Only a negative is_table_column gives the column the default "0". A missing or
            // unreadable value reads as 0 and so leaves the default empty.
            col->setDefaultValue(FieldNumber(*rs, row, "is_table_column") >= 0 ? QString() : QStringLiteral("0"));
            // Positions beyond the grid are cut to the last one: with 5 columns a stored order of
            // 9 becomes 4. Columns that end up with equal positions stay in grid order through the
            // stable sort.
            orders.emplace_back(std::min<long long>(FieldNumber(*rs, row, "order"), grid.columnCount() - 1), j);
        }
        // Placed from the first position on, so that placing one column never shifts one placed before.
        std::stable_sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [order, column] : orders)
            split->setColumnOrder(column, int(order));
    }
}

// Writes what ConfigGridByRS reads back: for each split one size element, then one element per
// configurable column. Columns that are not configurable are left out, as reading would hide them
// anyway.
QString GridHelper::BuildConfigXML(const tav::Grid& grid) const
{
    QString doc = QStringLiteral("<ROOT>\r\n");
    for (int i = 0; i < grid.splitCount(); ++i) {
        const tav::GridSplit* split = grid.split(i);
        doc += Element(i, SplitsSize, QString::number(split->size()), i);
        for (int j = 0; j < grid.columnCount(); ++j) {
            if (!grid.column(j)->isConfigurable())
                continue;
            // A hidden column is stored as -1 in place of its width, so its former width is not
            // kept in the document.
            const QString width =
                split->isColumnVisible(j) ? QString::number(split->columnWidth(j)) : QStringLiteral("-1");
            doc += Element(i, grid.column(j)->dataField(), width, split->columnOrder(j));
        }
    }
    return doc + QStringLiteral("</ROOT>\r\n");
}

// Sends the layout to the server under operator, form, grid and table. The parameter list
// alternates names and values, so an entry must be added or removed as a pair.
bool GridHelper::SaveGridColumnConfig(tav::Grid& grid)
{
    const QString proc = QStringLiteral("sp_GridConfig_oprt");
    Helper& h = SharedHelper();
    // Cleared beforehand so that the pending test at the end speaks only of this call and not of
    // an earlier error.
    tav::Err::clear();
    try {
        h.ExecuteProcParamArray(proc, {QStringLiteral("empl_no"), OperatorNo(), QStringLiteral("model_no"),
                                       FormNameOf(grid), QStringLiteral("grid_name"), grid.objectName(),
                                       QStringLiteral("table_name"), grid.tableName(), QStringLiteral("detail"),
                                       BuildConfigXML(grid)});
    } catch (const tav::DbError&) {
        // The failure is told to the user right here, so the error state is emptied and no caller
        // meets it as still pending.
        tav::Err::clear();
        h.ShowErrorMessage(QStringLiteral("main.executeProc.error"), {proc});
        return false;
    }
    return !tav::Err::pending();
}

// One file per program, named after the executable without its last suffix: shop.exe gives
// shop_grids.ini in the user's configuration folder.
QString GridHelper::GridLayoutsFile()
{
    QString app = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (app.isEmpty())
        app = QStringLiteral("Tavaro_main");
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(app + QStringLiteral("_grids.ini"));
}

// Records every grid inside the window, however deeply nested, in a group named after the window.
// Unlike BuildConfigXML it also records columns that are not configurable.
void GridHelper::SaveGridLayouts(QWidget& window)
{
    const QString path = GridLayoutsFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(window.objectName());
    for (tav::Grid* grid : window.findChildren<tav::Grid*>()) {
        const QString g = grid->objectName();
        for (int s = 0; s < grid->splitCount(); ++s) {
            const tav::GridSplit* split = grid->split(s);
            // For a grid named grd and its first split the key is "grd-split 0"; the blank comes
            // from LayoutNumber.
            ini.setValue(g + QStringLiteral("-split") + LayoutNumber(s), QString::number(split->size()));
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QString key = g + QLatin1Char('-') + LayoutNumber(s) + QLatin1Char('-') +
                                    grid->column(c)->dataField();
                const QString order = LayoutNumber(split->columnOrder(c));
                // A visible column of width 120 at position 3 is stored as " 120: 3", a hidden one
                // as "-1: 3". Its position is kept either way.
                ini.setValue(key, split->isColumnVisible(c)
                                      ? LayoutNumber(split->columnWidth(c)) + QLatin1Char(':') + order
                                      : QStringLiteral("-1:") + order);
            }
        }
    }
    ini.endGroup();
    ini.sync();
}
