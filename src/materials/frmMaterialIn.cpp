#include "frmMaterialIn.h"

#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridModel.h"
#include "GridHelper.h"
#include "Helper.h"
#include "MaterialInLines.h"
#include "MaterialInSave.h"
#include "MaterialVariant.h"
#include "SetData.h"
#include "StockDocPlace.h"

#include <QAbstractButton>
#include <QDateTime>
#include <cmath>

namespace {

bill::Plan materialInPlan(const MaterialVariant& v)
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = v.formName;
    plan.title = v.title;
    plan.model = v.model;
    plan.prefix = v.prefix;
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("supplier_no"), QStringLiteral("supplier_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name")},
                   {FieldKind::Combo, QStringLiteral("material_in_type_no"), QStringLiteral("material_in_type_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = v.model == u"MetalMtrIn" ? QStringLiteral("tbMetalMtrIn_dtl") : QStringLiteral("tbStoneMtrIn_dtl");
    lines.columns = [&v](tav::Grid& grid) { MaterialInLines::AddColumns(grid, v); };
    lines.dropDowns = {QStringLiteral("tdd_sale_type")};
    lines.resolvesLists = false; // the metal window leaves its id column out of the fill-in
    plan.grids = {lines};
    plan.functions = {{v.autoCreateButton, QStringLiteral("生成条码")},
                      {"cmdMultiCopyRow", QStringLiteral("复制行")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.cancelName = "cmdCancel";
    return plan;
}

// The copy count as the input box's answer reads: a whole number of 1 to 32767 (a decimal answer
// rounded half to even); nothing for anything else.
std::optional<int> copyCount(const QString& answer)
{
    bool ok = false;
    const double n = answer.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    const double rounded = std::nearbyint(n);
    if (rounded < 1 || rounded > 32767)
        return std::nullopt;
    return int(rounded);
}

} // namespace

frmMaterialIn::frmMaterialIn(const MaterialVariant& variant, QWidget* parent)
    : BillWindow(materialInPlan(variant), parent), v_(variant)
{
    place_ = new StockDocPlace(Handler(), Combo(0), Combo(2), Combo(3), this);
    AddMessageLine();
    lines_ = std::make_unique<MaterialInLines>(*listGrid(), v_);
    Load();
    connect(listGrid(), &tav::Grid::rowColChanged, this, [this] { lines_->CellMoved(); });
    connect(Button(v_.autoCreateButton), &QAbstractButton::clicked, this, [this] { AutoCreate(); });
    connect(Button("cmdMultiCopyRow"), &QAbstractButton::clicked, this, [this] { MultiCopyRow(); });
}

frmMaterialIn::~frmMaterialIn() = default;

void frmMaterialIn::AfterNew()
{
    Combo(0)->setEnabled(true); // an edit before may have fixed it
    place_->StartNew();
    Date(0)->setValue(QDateTime::currentDateTime());
    Date(0)->setFocus();
}

void frmMaterialIn::AfterEdit()
{
    // the department of a saved bill is not changed
    Combo(0)->setEnabled(false);
}

void frmMaterialIn::ComboFocused(tav::BoundCombo* combo)
{
    place_->Focused(combo);
}

void frmMaterialIn::CellEdited(tav::Grid& grid, int column)
{
    if (&grid != listGrid())
        return;
    const tav::GridColumn* col = grid.column(column);
    if (v_.resolvesOnIdEdit || !col || col->dataField().compare(v_.idColumn, Qt::CaseInsensitive) != 0)
        SharedGridHelper().FillListOnGrid(grid, column);
    lines_->AfterEdit(grid.currentRow(), column);
}

void frmMaterialIn::AutoCreate()
{
    listGrid()->commitEdit();
    MaterialInSave::AutoCreateMaterialNo(*listGrid(), v_);
    MaterialInSave::FillEmptyMaterialQty(*listGrid(), v_);
}

void frmMaterialIn::MultiCopyRow()
{
    const QString answer =
        SharedHelper().ShowInputBox(QStringLiteral("goodsIn.copyRow.message"), {CommandTip(Button("cmddele"))});
    if (const std::optional<int> n = copyCount(answer))
        lines_->CopyRows(*n);
}

bool frmMaterialIn::OnSave()
{
    return Save();
}

bool frmMaterialIn::Save()
{
    if (Handler().isView())
        return false;
    tav::Grid& grid = *listGrid();
    grid.commitEdit();
    // New pieces take their bar codes from the server once the save's checks have passed: a code drawn
    // here would be spent by a save the server then refuses (the auto-create button draws on request).
    return SaveCodedLines(v_.codeColumn,
                          [this, &grid] {
                              // a material receipt is stored in bar-code order (the duplicate check
                              // keeps every other bill's lines as typed); lines still without a code
                              // come first and get theirs in that order
                              QString id = v_.idColumn;
                              const int last = SharedGridHelper().FindFirstEmptyRow(grid, 0, id) - 1;
                              if (const int c = grid.columnIndex(v_.codeColumn); c >= 0 && last > 0)
                                  grid.model()->sortRows(0, last, {tav::GridSortKey{c, true, false}});
                              return CheckMaterialNoOnServer();
                          },
                          [this, &grid] { return MaterialInSave::ValidateMaterialRows(grid, v_); });
}

bool frmMaterialIn::CheckMaterialNoOnServer()
{
    const std::optional<QString> doc = MaterialInSave::BuildMaterialNoXml(*listGrid(), v_);
    return doc && CodesAcceptedByServer(v_.checkProcedure, *doc, v_.checkRefusalKey);
}

#include "moc_frmMaterialIn.cpp"
