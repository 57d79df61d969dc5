/*
 * Collects pieces to dismantle, reads the materials they yield from the server and saves pieces,
 * metals and stones as one bill. ReadMaterial turns the piece grid into a request and passes the
 * two named results to the metal and stone grids. Edits in those grids arrive in CellEdited, which
 * looks up names and recomputes costs. The place object, created before the bill is loaded,
 * handles the shop, store and box combos and gives the scan its shop.
 */
#include "frmGoodsSplit.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "SplitMaterials.h"
#include "StockDocPlace.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>

namespace {

const QString SplitSeqNo = QStringLiteral("seq_no");

bill::GridPlan splitGrid(const char* name, const char* table, QStringList columns)
{
    bill::GridPlan g;
    g.name = QString::fromLatin1(name);
    g.tableName = QString::fromLatin1(table);
    // The list is captured by value because the plan keeps this function and runs it after
    // splitGrid has returned.
    g.columns = [columns](tav::Grid& grid) { SplitMaterials::AddColumns(grid, columns); };
    return g;
}

bill::Plan splitPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsSplit");
    plan.title = QStringLiteral("拆货单");
    plan.model = QStringLiteral("GoodsSplit");
    plan.prefix = QStringLiteral("CH");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    // These names are the ones listMetal() and listStone() search for; renaming a grid here means
    // renaming it there.
    plan.grids = {splitGrid("listGrid", "tbGoodsSplit_dtl", SplitMaterials::PieceColumns()),
                  splitGrid("listMetal", "tbGoodsSplit_metal", SplitMaterials::MetalColumns()),
                  splitGrid("listStone", "tbGoodsSplit_stone", SplitMaterials::StoneColumns())};
    plan.functions = {{"cmdReadMeterial", QStringLiteral("读取原料")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.scan = true;
    return plan;
}

} // namespace

frmGoodsSplit::frmGoodsSplit(QWidget* parent) : BillWindow(splitPlan(), parent)
{
    // The combo indexes follow the header order of the plan: 0 shop, 1 store, 2 box.
    place_ = new StockDocPlace(Handler(), Combo(0), Combo(1), Combo(2), this);
    // The pieces above, the materials they yield below them side by side.
    auto* materials = new QHBoxLayout;
    for (tav::Grid* g : {listMetal(), listStone()}) {
        // A grid must leave the shared row before it joins the new layout, as a widget belongs in
        // one layout at a time.
        GridRow()->removeWidget(g);
        materials->addWidget(g, 1);
    }
    Body()->addLayout(materials, 1);
    Load();
    for (tav::Grid* g : {listMetal(), listStone()}) {
        // Used without a null check, so both material column lists must keep is_read. It is also
        // barred from the column settings, where the user could otherwise show it.
        tav::GridColumn* mark = g->column(u"is_read");
        mark->setVisible(false);
        mark->setConfigurable(false);
        connect(g, &tav::Grid::rowColChanged, this, [g] { SharedGridHelper().NumberCurrentRow(*g, SplitSeqNo); });
    }
    connect(Button("cmdReadMeterial"), &QAbstractButton::clicked, this, [this] { ReadMaterial(); });
}

frmGoodsSplit::~frmGoodsSplit() = default;

void frmGoodsSplit::AfterNew()
{
    Combo(0)->setEnabled(true); // an edit before may have fixed it
    place_->StartNew();
    Date(0)->setValue(QDateTime::currentDateTime());
    Date(0)->setFocus();
}

void frmGoodsSplit::AfterEdit()
{
    // An existing bill keeps its shop; AfterNew unlocks the combo again.
    Combo(0)->setEnabled(false);
}

bool frmGoodsSplit::OnSave()
{
    // A cell still open in any of the three grids would otherwise be missing from what is saved.
    for (tav::Grid* g : {listGrid(), listMetal(), listStone()})
        g->commitEdit();
    // Only the pieces are renumbered here. Material lines get their numbers when their row becomes
    // current or when a read rebuilds the grid.
    SharedGridHelper().BuildSeqOnGrid(*listGrid(), true, true);
    QString billNo = QStringLiteral("-1");
    return Handler().SaveBill(billNo);
}

void frmGoodsSplit::ComboFocused(tav::BoundCombo* combo)
{
    place_->Focused(combo);
}

void frmGoodsSplit::Scan()
{
    ScanStockPiece(place_->DeptNo());
}

void frmGoodsSplit::ReadMaterial()
{
    // A serial still being typed has to reach the model first, because the request is built from
    // there.
    listGrid()->commitEdit();
    const DataSetPtr answer = SharedHelper().ExecuteQuery(
        QStringLiteral("sp_goodsSplit_material_Read"),
        {QStringLiteral("serXML"), SplitMaterials::BuildSerNoXML(*listGrid())});
    // A failed read leaves both material grids as they are, including the lines of an earlier
    // read.
    if (!answer)
        return;
    // Each grid is replaced on its own, so a null result for one does not keep the other from
    // being updated.
    SplitMaterials::ReplaceReadLines(*listMetal(), answer->GetResult(QStringLiteral("metal")));
    SplitMaterials::ReplaceReadLines(*listStone(), answer->GetResult(QStringLiteral("stone")));
}

void frmGoodsSplit::CellEdited(tav::Grid& grid, int column)
{
    // The piece grid has no material codes or costs to follow up, so its edits end here.
    if (&grid == listGrid())
        return;
    const QString field = grid.column(column)->dataField();
    const QString value = grid.value(column).toString().trimmed();
    if (field.compare(u"metalMtr_no", Qt::CaseInsensitive) == 0)
        FillMaterialName(grid, QStringLiteral("metalMtr_name"), value);
    else if (field.compare(u"stoneMtr_no", Qt::CaseInsensitive) == 0)
        FillMaterialName(grid, QStringLiteral("stoneMtr_name"), value);
    // A code edit yields no cost column and stops after the name. An edit of "stoneMtr_qty" yields
    // "stoneMtr_cost", whose formula then adds the weight part and the quantity part.
    const QString cost = SplitMaterials::CostColumnFor(field);
    if (!cost.isEmpty()) {
        QString formula = SplitMaterials::CostFormula(cost);
        SharedGridHelper().CalculateFormulaInGrid(grid, cost, formula);
    }
}

void frmGoodsSplit::FillMaterialName(tav::Grid& grid, const QString& nameColumn, const QString& code)
{
    const int name = grid.columnIndex(nameColumn);
    tav::RecordSetPtr rs = SharedHelper().GetGoodsSerNoRS(code, false);
    // Only an empty answer leads to the second lookup. A null one means the question was not
    // answered, so it goes to the return below without calling the code unknown.
    if (rs && rs->isEmpty()) {
        // The material read answers material kinds, which the save turns into new material pieces.
        rs = SharedDataAccessor()->Execute(QStringLiteral("select goods_name from tbMaterialKind_View where goods_id = $1"),
                                           false, {code});
        if (rs && rs->isEmpty())
            SharedHelper().ShowMessage(QStringLiteral("main.serNo.notExists"), {code});
    }
    if (!rs || rs->isEmpty() || name < 0)
        return;
    grid.setValue(name, rs->value(0, QStringLiteral("goods_name")).toString());
}

#include "moc_frmGoodsSplit.cpp"
