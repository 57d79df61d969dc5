/*
 * Runs the outgoing bill of metal or stone material, with a MaterialOutVariant supplying what
 * differs. materialOutPlan turns the variant into the plan that BillWindow is constructed with. A
 * scanned code is looked up, compared with the bill's material type, and then either appended from
 * stock or handed to the stock picker when it goes by weight. The picker and the serial filter
 * work on the same grid, and DeptNo gives the department to them and to the stock queries.
 */
#include "frmMaterialOut.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "Grid.h"
#include "Helper.h"
#include "PickTarget.h"
#include "StockManage.h"
#include "frmMaterialStockShow.h"
#include "frmSerFilter.h"

#include <QAbstractButton>
#include <QDateTime>

namespace {

// Reads the variant before the window's own v_ is set, which is why it is a free function taking
// the variant as a parameter.
bill::Plan materialOutPlan(const MaterialOutVariant& v)
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = v.formName;
    plan.title = v.title;
    plan.model = v.model;
    plan.prefix = v.prefix;
    // The order of the fields matters: the rest of the class reaches them by index and takes
    // Combo(0) as the department and Date(0) as the bill date.
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("out_dept_name")},
                   {FieldKind::Combo, QStringLiteral("material_out_type_no"), QStringLiteral("material_out_type_name")},
                   {FieldKind::Combo, QStringLiteral("supplier_no"), QStringLiteral("supplier_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    // Any model other than MetalMtrOut gets the stone table, so a third variant would need its own
    // case here.
    lines.tableName = v.model == u"MetalMtrOut" ? QStringLiteral("tbMetalMtrOut_dtl") : QStringLiteral("tbStoneMtrOut_dtl");
    const QStringList columns = v.columns;
    // The lambda holds its own copy of the column list, so it does not depend on the variant when
    // it is called. Fields missing from the numeric list below become text columns.
    lines.columns = [columns](tav::Grid& grid) {
        static const QStringList numeric = {"seq_no", "qty", "wgt", "cost", "sale_type_no", "stock_manage_no"};
        for (const QString& field : columns)
            grid.addColumn(field)->setNumeric(numeric.contains(field));
    };
    plan.grids = {lines};
    plan.functions = {{v.pickerButton, QStringLiteral("原料库存")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {v.filterButton, QStringLiteral("条码筛选")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    plan.scan = true;
    plan.scanCaption = v.codeColumn; // the material number column of the variant
    plan.cancelName = "cmdCancel";
    return plan;
}

} // namespace

const MaterialOutVariant& MaterialOutVariant::Metal()
{
    // Filled by position, so the order must follow the struct's members. The object lives until
    // the program ends, which lets each window keep a plain reference in v_.
    static const MaterialOutVariant v{
        QStringLiteral("frmMetalMtrOut"), QStringLiteral("金料出库单"), QStringLiteral("MetalMtrOut"), QStringLiteral("JLCK"),
        QStringLiteral("metalmtr"), QStringLiteral("metalmtr_no"), "cmdInputMetalMtrNo", "cmdFilterMetalMtrNo",
        {"seq_no", "metalmtr_no", "metalmtr_name", "qty", "wgt", "cost", "sale_type_no", "sale_type_name",
         "stock_manage_no", "stock_manage_name", "remark", "box_no", "box_name"}};
    return v;
}

const MaterialOutVariant& MaterialOutVariant::Stone()
{
    static const MaterialOutVariant v{
        QStringLiteral("frmStoneMtrOut"), QStringLiteral("石料出库单"), QStringLiteral("StoneMtrOut"), QStringLiteral("SLCK"),
        QStringLiteral("stonemtr"), QStringLiteral("stonemtr_no"), "cmdInputStoneMtrNo", "cmdFilterSerNo",
        {"seq_no", "stonemtr_no", "original_ser_no", "stonemtr_name", "qty", "wgt", "cost", "style_no", "certificate",
         "size", "color", "cut", "clarity", "image_id", "sale_type_no", "sale_type_name", "stock_manage_no",
         "stock_manage_name", "description", "remark", "box_no", "box_name"}};
    return v;
}

frmMaterialOut::frmMaterialOut(const MaterialOutVariant& variant, QWidget* parent)
    : BillWindow(materialOutPlan(variant), parent), v_(variant)
{
    Load();
    // The button names come from the same variant that put them into the plan's functions, so both
    // sides change together.
    connect(Button(v_.pickerButton), &QAbstractButton::clicked, this, [this] { OpenStockPicker(); });
    connect(Button(v_.filterButton), &QAbstractButton::clicked, this, [this] { OpenSerialFilter(); });
}

frmMaterialOut::~frmMaterialOut() = default;

// Read afresh at each call, so a stock query or picker opened later uses the department set at
// that moment.
QString frmMaterialOut::DeptNo() const
{
    return Combo(0)->tag().trimmed();
}

void frmMaterialOut::AfterNew()
{
    Helper& helper = SharedHelper();
    Combo(0)->setEnabled(true); // an edit before may have fixed it
    // Starts the bill with the department that GetDeptByEmpl returns, trimmed before it is set.
    helper.SetComboText(Combo(0), helper.GetDeptByEmpl(Combo(0)).trimmed());
    Date(0)->setValue(QDateTime::currentDateTime());
    Date(0)->setFocus();
}

void frmMaterialOut::AfterEdit()
{
    // the department of a saved bill is not changed
    Combo(0)->setEnabled(false);
}

// Handles one scanned code. Paths that end here give the focus back to the scan box for the next
// scan, except an empty code, which changes nothing, and the hand-over to the picker.
void frmMaterialOut::Scan()
{
    const QString code = ScanBox()->text().trimmed();
    if (code.isEmpty())
        return;
    Helper& h = SharedHelper();
    const tav::RecordSetPtr piece = h.GetGoodsSerNoRS(code, true);
    // A true result ends the scan without adding a line. The type and stock management code are
    // read from the piece only after this check.
    if (!h.CheckSerNoDuplice(listGrid(), code, v_.codeColumn, piece)) {
        // a goods piece or the other material is no line of this bill
        if (piece->value(0, QStringLiteral("type")).toString().compare(v_.materialType, Qt::CaseInsensitive) != 0) {
            h.ShowMessage(QStringLiteral("main.MaterialNo.notExists"), {code});
        } else if (const int manage = StockManage::Code(piece->value(0, QStringLiteral("stock_manage_no"))).value_or(0);
                   StockManage::ByWeight(manage) && !StockManage::SinglePiece(manage)) {
            // the scan box takes no weight: the picker's weight box does, so the code goes there once
            // the shop holds some of it (none is said as for any code)
            const tav::RecordSetPtr held = h.GetGoodsStock(code, DeptNo(), 0, tav::Decimal(), QString(), QString());
            if (!held || held->isEmpty()) {
                Helper::SetFocus(ScanBox());
                return;
            }
            h.ShowMessage(QStringLiteral("materialOut.weight.inPicker"), {code});
            frmMaterialStockShow* picker = frmMaterialStockShow::Open(listGrid(), DeptNo(), v_.materialType);
            // Without a picker there is nothing to fill in, and the scan ends after the message.
            if (picker) {
                picker->txtInput()->setText(code);
                // empty, so that what is typed is the weight whenever the box takes the focus
                picker->txtWgt()->clearValue();
                Helper::SetFocus(picker->txtWgt());
            }
            // Leaving here keeps the focus in the picker's weight box; running on to the end would
            // pull it back to the scan box.
            return;
        } else {
            const tav::RecordSetPtr rows = h.GetGoodsStock(code, DeptNo(), 1, tav::Decimal(), QString(), QString());
            // Scanned lines go after the lines already there: replacing the grid at every scan, as
            // the old window did, would drop the lines scanned before, so a bill could hold one number.
            if (rows && !rows->isEmpty())
                PickTarget(listGrid()).Append(PickRows::AsMaterial(rows, v_.materialType), v_.codeColumn);
        }
    }
    Helper::SetFocus(ScanBox());
}

void frmMaterialOut::OpenStockPicker()
{
    frmMaterialStockShow::Open(listGrid(), DeptNo(), v_.materialType);
}

void frmMaterialOut::OpenSerialFilter()
{
    frmSerFilter::Instance().ShowForm(listGrid(), DeptNo(), {}, {}, {});
}

#include "moc_frmMaterialOut.cpp"
