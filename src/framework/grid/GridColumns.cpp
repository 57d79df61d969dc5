// Columns found by data field, and the name and code columns of drop-down lists.

#include "GridHelper.h"

#include "GridDropDown.h"
#include "GridHelperPrivate.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SetData.h"

#include <QPointer>
#include <QTimer>

using gridhelper::VariantText;

void GridHelper::ShowWrongData()
{
    tav::dialogs().message(
        {tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::DefaultTitle(), QStringLiteral("数据有误，请输入正确的数据！")});
}

namespace {
// The refusal a grid was given, kept with the grid (GridHelper::SetCellRefusal).
class CellRefusalRule : public QObject
{
public:
    CellRefusalRule(tav::Grid* grid, GridHelper::CellRefusal rule) : QObject(grid), rule(std::move(rule))
    {
        setObjectName(QStringLiteral("tavCellRefusalRule"));
    }
    GridHelper::CellRefusal rule;
};
} // namespace

void GridHelper::SetCellRefusal(tav::Grid& grid, CellRefusal refusal)
{
    delete grid.findChild<CellRefusalRule*>(QStringLiteral("tavCellRefusalRule"), Qt::FindDirectChildrenOnly);
    if (refusal)
        new CellRefusalRule(&grid, std::move(refusal));
}

void GridHelper::ShowWrongData(const tav::Grid& grid, int row, int column, const QString& value)
{
    if (auto* own = grid.findChild<CellRefusalRule*>(QStringLiteral("tavCellRefusalRule"), Qt::FindDirectChildrenOnly))
        if (const QString said = own->rule(row, column, value.trimmed()); !said.isEmpty()) {
            tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::DefaultTitle(), said});
            return;
        }
    const tav::GridColumn* col = grid.column(column);
    const QString caption = col ? col->caption().trimmed() : QString();
    tav::dialogs().message({tav::MsgIcon::Information, tav::MsgButtons::Ok, SetData::DefaultTitle(),
                            QStringLiteral("第%1行%2“%3”数据有误，请输入正确的数据！")
                                .arg(QString::number(row + 1), caption.isEmpty() ? QString() : caption, value)});
}

namespace {
// After the message about a cell the keyboard is back on that cell, whatever key (Enter, Tab)
// moved it on while the cell was being taken: what the user types next is the cell's correction.
void backToCellInError(tav::Grid& grid, int column)
{
    const int row = grid.currentRow();
    QTimer::singleShot(0, &grid, [g = QPointer<tav::Grid>(&grid), row, column] {
        if (g && row >= 0 && row < g->rowCount() && (g->currentRow() != row || g->currentColumn() != column))
            g->setCurrentCell(row, column);
    });
}
} // namespace

int GridHelper::GetGridColumnIndex(const tav::Grid& grid, const QString& columnName) const
{
    const QString name = columnName.trimmed();
    for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.column(c)->dataField().trimmed() == name)
            return c;
    return -1;
}

bool GridHelper::IsHasColumn(const tav::Grid& grid, const QString& columnName) const
{
    return grid.columnIndex(columnName) >= 0;
}

int GridHelper::GetCodeColumnIndex(const tav::Grid& grid, int colIndex) const
{
    const tav::GridColumn* col = grid.column(colIndex);
    if (!col || col->dropDown().isEmpty())
        return -1;
    const QString d = col->dataField();
    const QString withNo = d.left(d.size() - 4) + QStringLiteral("no");
    if (IsHasColumn(grid, withNo))
        return grid.columnIndex(withNo);
    const QString stem = d.left(d.size() - 5);
    return IsHasColumn(grid, stem) ? grid.columnIndex(stem) : -1;
}

void GridHelper::FillListOnGrid(tav::Grid& grid, int colIndex)
{
    const tav::GridColumn* col = grid.column(colIndex);
    if (!col || col->dropDown().size() < 3)
        return;
    const QString s = col->dataField().trimmed();
    QString code = s.left(s.size() - 5);
    if (!IsHasColumn(grid, code))
        code = QString(s).replace(QStringLiteral("_name"), QStringLiteral("_no"));
    const tav::GridDropDown* dropDown = grid.dropDown(col->dropDown());
    const int sc = grid.columnIndex(s);
    const int cc = grid.columnIndex(code);
    if (!dropDown || sc < 0 || cc < 0)
        return;
    // A code column with a list of its own (a counter's or a tray's code) beside its name column: the
    // code typed or picked is checked against the list and shows its name; emptied, the name goes too.
    const int nameOfCode = s.endsWith(QLatin1String("_no"))
                               ? grid.columnIndex(s.left(s.size() - 3) + QStringLiteral("_name"))
                               : -1;
    if (!VariantText(grid.value(sc)).trimmed().isEmpty()) {
        FillListWithKind(dropDown->rows(), grid, s, code);
        if (nameOfCode >= 0) {
            const QString found = VariantText(grid.value(cc)).trimmed();
            const int row = found.isEmpty() ? -1 : dropDown->findCode(found);
            grid.setValue(nameOfCode, row < 0 ? QString() : dropDown->name(row));
        }
    } else {
        grid.setValue(cc, QString());
        grid.setValue(sc, QString());
        if (nameOfCode >= 0)
            grid.setValue(nameOfCode, QString());
    }
    grid.commitEdit();
}

int GridHelper::FillNameOfCode(tav::Grid& grid, int colIndex)
{
    const tav::GridColumn* col = grid.column(colIndex);
    const QString codeField = col ? col->dataField().trimmed() : QString();
    if (!codeField.endsWith(QLatin1String("_no")) || col->dropDown().size() >= 3)
        return -1;
    const int nc = grid.columnIndex(codeField.left(codeField.size() - 3) + QStringLiteral("_name"));
    const tav::GridColumn* nameCol = nc >= 0 ? grid.column(nc) : nullptr;
    const tav::GridDropDown* dropDown =
        nameCol && nameCol->dropDown().size() >= 3 ? grid.dropDown(nameCol->dropDown()) : nullptr;
    if (!dropDown || grid.currentRow() < 0)
        return -1;
    const QString code = VariantText(grid.value(colIndex)).trimmed();
    const QString name = code.isEmpty() ? QString() : HelperProcedures::GetRSValue1(dropDown->rows(), code);
    grid.setValue(nc, name);
    if (!code.isEmpty() && name.isEmpty()) {
        // a code the list does not have (unknown, or another shop's) names nothing: said with its line,
        // column and value, and the cell keeps it to be corrected
        ShowWrongData(grid, grid.currentRow(), colIndex, code);
        grid.holdCurrent();
        return -1;
    }
    grid.commitEdit();
    return name.isEmpty() ? -1 : nc;
}

void GridHelper::FillListWithKind(const tav::RecordSetPtr& rs, tav::Grid& list, const QString& sCol,
                                  const QString& dCol)
{
    const int sc = list.columnIndex(sCol);
    const int dc = list.columnIndex(dCol);
    if (sc < 0 || list.currentRow() < 0)
        return;
    const QString typed = VariantText(list.value(sc)).trimmed();
    QString code = typed;
    QString name = HelperProcedures::GetRSValue1(rs, typed);
    if (name.isEmpty()) {
        // the name itself, typed or typed again over the cell, stands for its row as its code does
        code = HelperProcedures::GetRSValue2(rs, typed);
        if (!code.isEmpty())
            name = HelperProcedures::GetRSValue1(rs, code);
    }
    if (name.isEmpty()) {
        // what was typed stays, to be corrected where it was typed; it names no row, so no code (a
        // commit under way puts the row back as it was and the typing into the cell's editor again)
        list.setValue(sc, typed);
        if (dc >= 0)
            list.setValue(dc, QString());
        ShowWrongData(list, list.currentRow(), sc, typed);
        list.holdCurrent();
        return;
    }
    list.setValue(sc, name);
    if (dc >= 0)
        list.setValue(dc, code);
}

void GridHelper::FillListWithKindName(const tav::RecordSetPtr& rs, tav::Grid& list, const QString& sCol,
                                      const QString& dCol)
{
    const int sc = list.columnIndex(sCol);
    const int dc = list.columnIndex(dCol);
    if (sc < 0 || dc < 0 || list.currentRow() < 0)
        return;
    const QString code = HelperProcedures::GetRSValue2(rs, VariantText(list.value(sc)).trimmed());
    list.setValue(dc, code);
    if (code.isEmpty()) {
        ShowWrongData(list, list.currentRow(), sc, VariantText(list.value(sc)).trimmed());
        backToCellInError(list, sc);
    }
}

void GridHelper::AddColumns(tav::Grid& grid, const QStringList& fields, const QStringList& numeric)
{
    const QString form = FormNameOf(grid);
    for (const QString& field : fields) {
        const FieldConfig entry = SharedHelper().GetFieldConfig(form, field);
        grid.addColumn(field)->setDateFormat(DateFormatOf(entry.controlType(), entry.FormatNo()));
    }
    for (const QString& field : numeric)
        grid.column(field)->setNumeric(true);
}
