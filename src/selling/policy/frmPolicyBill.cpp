/*
 * Describes each policy bill as data, a bill::Plan filled from one row of a table picked by
 * PolicyKind, and hands it to BillWindow as the base of the window. The constructor then
 * rearranges the window, loads it and wires the export, the department selection and the goods-id
 * list. After that, control enters through the overrides and the grid signal: a new bill fixes its
 * department and date, entering a goods-id cell fills its list, and a typed goods id is looked up
 * and written back. The department grid is found by its name each time, so the plan and ListDept
 * must use the same one.
 */
#include "frmPolicyBill.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "DeptScope.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridColumn.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QDate>
#include <QHBoxLayout>

namespace {

// One name for both uses: the plan gives it to the department grid, and ListDept finds the grid by
// it.
const QString DeptGridName = QStringLiteral("ListDept");
const QString GoodsIdName = QStringLiteral("goods_id_name");
const QString GoodsIdList = QStringLiteral("tdd_goods_id");

// What differs between the three bills; whatever policyPlan does not take from here is common to
// them all.
struct PolicyModel
{
    const char* formName;
    const char* title;
    const char* model;
    const char* prefix;
    const char* table; // the tables' stem: <table>_dept, <table>_dtl
    // True puts begin_date and end_date into the header.
    bool dated;
    // The two number columns that end a policy line before its remark: a price and a labour
    // charge, or a starting and a limiting discount.
    const char* values[2];
};

// The enum value is the index into the table, so the rows must stand in the order of PolicyKind:
// Discount is 2 and gets the third row, prefix "ZK". A new kind needs its row at the same place.
const PolicyModel& policyModel(PolicyKind kind)
{
    static const PolicyModel models[] = {
        {"frmGoodsPrice", "价格政策单", "GoodsPrice", "JJ", "tbGoodsPrice", false, {"sale_prc", "sale_wage"}},
        {"frmTempGoodsPrice", "临时价格单", "TempGoodsPrice", "TG", "tbTempGoodsPrice", true, {"sale_prc", "sale_wage"}},
        {"frmDiscount", "折扣政策单", "Discount", "ZK", "tbDiscount", true, {"default_dis", "max_dis"}},
    };
    return models[static_cast<int>(kind)];
}

// The code/name pairs of a policy line, each name chosen from its drop-down.
const char* const PolicyCriteria[] = {"vip_level", "goods_type", "metal", "kind", "stone"};

// Builds the whole description of the window: header fields, the two grids and the extra buttons.
// Nothing is created here; the column functions are only stored for the window to call.
bill::Plan policyPlan(PolicyKind kind)
{
    using bill::FieldKind;
    const PolicyModel& m = policyModel(kind);
    bill::Plan plan;
    plan.formName = QString::fromLatin1(m.formName);
    plan.title = QString::fromUtf8(m.title);
    plan.model = QString::fromLatin1(m.model);
    plan.prefix = QString::fromLatin1(m.prefix);
    // The bill date stands first for every kind, ahead of the optional validity dates, so its
    // position does not depend on `dated`.
    plan.header << bill::Field{FieldKind::Date, QStringLiteral("bill_date")};
    if (m.dated)
        plan.header << bill::Field{FieldKind::Date, QStringLiteral("begin_date")}
                    << bill::Field{FieldKind::Date, QStringLiteral("end_date")};
    // The only combo this plan puts in the header, the one AfterNew and OnEdit lock as Combo(0).
    plan.header << bill::Field{FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")}
                << bill::Field{FieldKind::Text, QStringLiteral("remark")};

    bill::GridPlan lines;
    // The stem gives both table names: "tbDiscount" becomes "tbDiscount_dtl" here and
    // "tbDiscount_dept" for the departments.
    lines.tableName = QString::fromLatin1(m.table) + QStringLiteral("_dtl");
    const QString value1 = QString::fromLatin1(m.values[0]);
    const QString value2 = QString::fromLatin1(m.values[1]);
    // The value names are captured by copy, because the plan keeps this function after policyPlan
    // has returned and its locals are gone.
    lines.columns = [value1, value2](tav::Grid& grid) {
        grid.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
        for (const char* criterion : PolicyCriteria) {
            const QString stem = QString::fromLatin1(criterion);
            // One stem makes a code column, a name column and the list of the name: "metal" gives
            // metal_no, metal_name and tdd_metal. LineCellEntered reads the code columns by these
            // names.
            grid.addColumn(stem + QStringLiteral("_no"));
            grid.addColumn(stem + QStringLiteral("_name"))->setDropDown(QStringLiteral("tdd_") + stem);
        }
        grid.addColumn(QStringLiteral("goods_id"));
        grid.addColumn(GoodsIdName)->setDropDown(GoodsIdList);
        for (const QString& value : {value1, value2}) {
            tav::GridColumn* c = grid.addColumn(value);
            c->setNumeric(true);
            c->setEditor(tav::GridEditor::Number);
        }
        grid.addColumn(QStringLiteral("remark"));
    };
    // The plan must name the same lists as the columns above ask for, so both loops run over
    // PolicyCriteria and build the name in the same way.
    for (const char* criterion : PolicyCriteria)
        lines.dropDowns << QStringLiteral("tdd_") + QString::fromLatin1(criterion);
    // Kept apart from the criteria because its content depends on the line; LineCellEntered
    // refills it.
    lines.dropDowns << GoodsIdList;

    bill::GridPlan depts;
    depts.name = DeptGridName;
    depts.tableName = QString::fromLatin1(m.table) + QStringLiteral("_dept");
    depts.columns = deptscope::AddColumns;
    depts.billLines = false; // where the policy applies, not what it holds
    plan.grids = {lines, depts};
    // The key "cmd" ties this button to the export handler set in the constructor.
    plan.functions = deptscope::Functions() << bill::Button{"cmd", QStringLiteral("导出")};
    return plan;
}

} // namespace

// The base builds the window from the plan first; the body works on the grids and buttons that
// exist by then.
frmPolicyBill::frmPolicyBill(PolicyKind kind, QWidget* parent) : BillWindow(policyPlan(kind), parent)
{
    // The departments beside the lines, at the left.
    if (tav::Grid* depts = ListDept()) {
        // Taking a widget out of a Qt layout does not delete it, so the same grid can be put back
        // at position 0. Stretch 0 and the maximum width leave the remaining room to the lines.
        GridRow()->removeWidget(depts);
        GridRow()->insertWidget(0, depts, 0);
        depts->setMaximumWidth(320);
    }
    Load();
    // These bills are not printed: the button that could not act is not offered. Their lines go to a
    // workbook by 导出 instead.
    if (QAbstractButton* print = Button("cmdprint")) {
        // The null receiver and slot cut every connection of the signal made so far, so even a
        // click triggered from code prints nothing.
        disconnect(print, &QAbstractButton::clicked, nullptr, nullptr);
        tav::setButtonShown(print, false);
    }
    // The lines go out with the shops the policy applies to, which the lines alone do not name.
    OnClick("cmd", [this] { SharedGridHelper().ExportGridToExcel(*listGrid(), {ChosenShopsSheet()}); });
    deptscope::WireSelectButtons(*this, ListDept());
    // Naming this window as the context ends the connection with the window, so the lambda cannot
    // run on a destroyed object.
    connect(listGrid(), &tav::Grid::rowColChanged, this, [this] { LineCellEntered(); });
}

frmPolicyBill::~frmPolicyBill() = default;

// Builds the sheet from what the grid shows now, saved or not: one row of captions, then code and
// name of each ticked department. Without the grid or one of its three columns the sheet keeps its
// title and has no rows.
tav::WorkbookSheet frmPolicyBill::ChosenShopsSheet() const
{
    tav::Grid* depts = ListDept();
    const int tick = depts ? depts->columnIndex(QStringLiteral("selected")) : -1;
    const int code = depts ? depts->columnIndex(QStringLiteral("dept_no")) : -1;
    const int name = depts ? depts->columnIndex(QStringLiteral("dept_name")) : -1;
    tav::WorkbookSheet sheet{QStringLiteral("适用门店"), {}};
    if (tick < 0 || code < 0 || name < 0)
        return sheet;
    // The headings come from the grid's own captions, so the workbook names the columns as the
    // window does.
    sheet.rows << tav::WorkbookRow{tav::WorkbookCell::fromText(depts->column(code)->caption()),
                                   tav::WorkbookCell::fromText(depts->column(name)->caption())};
    const tav::GridModel& m = *depts->model();
    for (int r = 0; r < m.rowCount(); ++r) {
        // A tick is a number other than zero; a cell that yields no number counts as unticked. A
        // ticked row whose code is blank is left out too, as it names no department.
        const auto ticked = m.number(r, tick);
        if (ticked && !ticked->isZero() && !m.text(r, code).trimmed().isEmpty())
            sheet.rows << tav::WorkbookRow{tav::WorkbookCell::fromText(m.text(r, code).trimmed()),
                                           tav::WorkbookCell::fromText(m.text(r, name).trimmed())};
    }
    return sheet;
}

// Looked up at each call instead of being kept in a member; the constructor and ChosenShopsSheet
// allow for a null result.
tav::Grid* frmPolicyBill::ListDept() const
{
    return GridNamed(DeptGridName);
}

void frmPolicyBill::AfterNew()
{
    Helper& helper = SharedHelper();
    tav::BoundCombo* dept = Combo(0);
    // The department comes from the signed-in user, not from a choice, and is set before the combo
    // is locked.
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
    helper.GetDeptByEmplToGrid(ListDept());
    // A policy bill belongs to the department of the user who made it, for good.
    dept->setEnabled(false);
    Date(0)->setDate(QDate::currentDate());
    Date(0)->setFocus();
}

void frmPolicyBill::OnEdit()
{
    // Locked on both sides of the base's work: the second call keeps the department fixed even if
    // the base enables the header fields for the edit.
    Combo(0)->setEnabled(false);
    BillWindow::OnEdit();
    Combo(0)->setEnabled(false);
}

// Entering a line's goods-id cell offers the goods ids of that line's goods type, metal, kind and
// stone; other cells leave the list as it is.
void frmPolicyBill::LineCellEntered()
{
    // Runs on each move of the current cell, so it leaves early unless the cell is in the goods
    // name column of a real row.
    tav::Grid* grid = listGrid();
    const tav::GridColumn* column = grid->column(grid->currentColumn());
    const int row = grid->currentRow();
    if (!column || column->dataField() != GoodsIdName || row < 0)
        return;
    const auto cell = [grid, row](const char* field) {
        return tav::cellText(*grid, row, QString::fromLatin1(field));
    };
    // The codes are read at the moment of entry, so a metal changed in the line shows in the list
    // the next time the cell is entered.
    SharedHelper().GetGoodsId(grid->dropDown(GoodsIdList), cell("goods_type_no"), cell("metal_no"), cell("kind_no"),
                              cell("stone_no"), QString());
}

// Acts on goods_id in the policy lines only; edits in the department grid or in other columns pass
// through untouched.
void frmPolicyBill::CellEdited(tav::Grid& grid, int column)
{
    const tav::GridColumn* col = grid.column(column);
    const int row = grid.currentRow();
    if (&grid != listGrid() || !col || col->dataField() != u"goods_id" || row < 0)
        return;
    // a code typed into 商品编码 names its entry as a name chosen from the list does; an unknown one
    // is said and taken away
    const QString typed = tav::cellText(grid, row, QStringLiteral("goods_id")).trimmed();
    // Both start empty and are filled only by a found entry, so an emptied cell and an unknown
    // code end the same way, with code and name blank.
    QString code;
    QString name;
    if (!typed.isEmpty()) {
        const tav::RecordSetPtr rs = SharedHelper().GetGoodsIDRS(typed, true);
        if (rs && rs->count() > 0) {
            // The first row found decides, and its own spelling of the code replaces what was
            // typed.
            code = rs->value(0, QStringLiteral("goods_id")).toString().trimmed();
            name = rs->value(0, QStringLiteral("goods_name")).toString().trimmed();
        }
    }
    // Code and name are written together, so a line never keeps the name of an earlier code.
    grid.model()->setText(row, grid.columnIndex(QStringLiteral("goods_id")), code);
    grid.model()->setText(row, grid.columnIndex(GoodsIdName), name);
}

#include "moc_frmPolicyBill.cpp"
