/*
 * Takes back from a factory the pieces listed on a send bill. A scanned bill number runs a query,
 * whose rows are checked against the factory and the lines already in the grid, then appended
 * below them. The same rows set the factory and, if they agree, the place. Saving commits the open
 * cell and checks each row before the handler stores the bill. Combos are addressed by their order
 * in the plan: 0 shop, 1 return type, 2 factory, 3 counter, 4 tray.
 */
#include "frmGoodsReturnFactory.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "ReceiptSettlement.h"
#include "ReturnFactoryLines.h"
#include "StockDocPlace.h"

#include <QAbstractButton>
#include <QDate>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr long ReturnNotInEditMode = 12002;
// These two names identify a send line both as grid columns and as fields of the query's rows, so
// the two must agree.
const QString OutBill = QStringLiteral("goods_out_factory_no");
const QString OutLine = QStringLiteral("goods_out_factory_seq_no");

bill::Plan ReturnFactoryPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsReturnFactory");
    plan.title = QStringLiteral("发厂回库单");
    plan.model = QStringLiteral("GoodsReturnFactory");
    plan.prefix = QStringLiteral("FCHK");
    // The order of the Combo entries fixes the indexes used throughout the class; inserting or
    // moving one shifts every Combo(n) after it.
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("goods_return_type_no"), QStringLiteral("goods_return_type_name")},
                   {FieldKind::Combo, QStringLiteral("cust_no"), QStringLiteral("cust_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsReturnFactory_dtl");
    lines.columns = [](tav::Grid& grid) { ReturnFactoryLines::AddLineColumns(grid); };
    lines.dropDowns = {QStringLiteral("tdd_goods_type"), QStringLiteral("tdd_metal"),     QStringLiteral("tdd_kind"),
                       QStringLiteral("tdd_sale_kind"),  QStringLiteral("tdd_sale_type"), QStringLiteral("tdd_stock_manage")};
    plan.grids = {lines};
    plan.scan = true;
    plan.scanCaption = QStringLiteral("out_factory_bill_no"); // a send-to-factory bill's number
    plan.functions = {{"cmdSettlement", QStringLiteral("结算")},
                      {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

// The send-to-factory line a row takes back ("" when none), as a key of the grid.
QString OutLineKey(const tav::Grid& grid, int row)
{
    // The separator keeps bill "A1" line "2" apart from bill "A" line "12". Trimming and upper
    // case make " fc1" and "FC1" one key; the filter in LoadFactoryBillLines must build its key
    // the same way.
    const QString bill = grid.model()->text(row, grid.columnIndex(OutBill)).trimmed().toUpper();
    const QString line = grid.model()->text(row, grid.columnIndex(OutLine)).trimmed();
    return bill.isEmpty() ? QString() : bill + u'\x1f' + line;
}

} // namespace

frmGoodsReturnFactory::frmGoodsReturnFactory(QWidget* parent) : BillWindow(ReturnFactoryPlan(), parent)
{
    // AfterNew and ComboFocused use place_ without a null test, so it is set before Load.
    place_ = new StockDocPlace(Handler(), Combo(0), Combo(3), Combo(4), this);
    AddMessageLine();
    lines_ = std::make_unique<ReturnFactoryLines>(*listGrid());
    Load();
    lines_->Attach();
    connect(Button("cmdSettlement"), &QAbstractButton::clicked, this, [this] { Settlement(); });
}

frmGoodsReturnFactory::~frmGoodsReturnFactory() = default;

void frmGoodsReturnFactory::AfterNew()
{
    place_->StartNew();
    // The window is reused from bill to bill, so the locks left by AfterEdit or by a loaded send
    // bill are lifted here.
    Combo(0)->setEnabled(true);
    Combo(2)->setEnabled(true);
    Date(0)->setDate(QDate::currentDate());
    Date(0)->setFocus();
}

void frmGoodsReturnFactory::AfterEdit()
{
    // The lines were fetched for this shop and belong to this factory, so neither may change under
    // them.
    Combo(0)->setEnabled(false);
    Combo(2)->setEnabled(false);
}

void frmGoodsReturnFactory::ComboFocused(tav::BoundCombo* combo)
{
    if (combo == Combo(2))
        SharedHelper().GetSupplier(combo, QString()); // the factories: partners that process or supply
    else
        place_->Focused(combo);
}

void frmGoodsReturnFactory::LoadFactoryBillLines()
{
    tav::BoundText* input = ScanBox();
    const QString typed = input->text();
    auto backToInput = [input] {
        input->setFocus();
        input->selectAll();
    };
    // A shown bill keeps the lines the server holds.
    if (Handler().isView()) {
        SharedHelper().ShowLocalMessage(ReturnNotInEditMode);
        backToInput();
        return;
    }
    // The send bill is found by its number alone: the factory shown is what the lines bring, not a
    // filter that hides the bill.
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_GoodsReturnFactory_Get"),
        {QStringLiteral("bill_no"), typed, QStringLiteral("dept_no"), Combo(0)->tag().trimmed(), QStringLiteral("cust_no"),
         QString()});
    // A null result ends without a message here; an empty one tells the clerk that the bill has
    // nothing to take back.
    if (!rows) {
        backToInput();
        return;
    }
    if (rows->isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("GoodsReturnFactory.BillNo.IsReturened"), {typed});
        backToInput();
        return;
    }
    // Lines already taken are not taken twice, and lines typed before are kept: the new ones follow
    // the last line that holds anything.
    tav::Grid* grid = listGrid();
    // A cell still open in its editor must reach the model first, or the scan of the rows below
    // would miss it.
    grid->commitEdit();
    QSet<QString> present;
    // Ends up one past the last row holding one of the four fields tested below. With rows 0 and 2
    // filled and row 1 blank it is 3: gaps are not filled.
    int next = 0;
    bool fromFactory = false;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QString key = OutLineKey(*grid, row);
        if (!key.isEmpty()) {
            present.insert(key);
            fromFactory = true;
        }
        for (const char* field : {"ser_no", "goods_id", "goods_out_factory_no", "goods_name"})
            if (!grid->model()->isBlank(row, grid->columnIndex(QString::fromLatin1(field))))
                next = row + 1;
    }
    // One bill, one factory: lines of another factory's send bill do not join them.
    const QString factory = rows->value(0, QStringLiteral("factory_no")).toString().trimmed();
    // Only rows that name a send bill bind the factory. With hand-typed lines alone, the factory
    // chosen so far gives way to the one of the loaded bill.
    if (fromFactory && factory.compare(Combo(2)->tag().trimmed(), Qt::CaseInsensitive) != 0) {
        SharedHelper().ShowMessage(QStringLiteral("GoodsReturnFactory.otherFactory"),
                                   {typed, rows->value(0, QStringLiteral("factory_name")).toString().trimmed()});
        backToInput();
        return;
    }
    const tav::RecordSetPtr fresh = rows->filtered([&present](const tav::RecordSet& rs, int r) {
        const QString bill = rs.value(r, OutBill).toString().trimmed().toUpper();
        return !present.contains(bill + u'\x1f' + rs.value(r, OutLine).toString().trimmed());
    });
    {
        // The block ends the batch before the sums are calculated.
        tav::GridModel::Batch batch(*grid->model());
        if (fresh)
            fresh->moveFirst();
        // FillRsToArrayRow gets no row number of the record set and copies its current record, so
        // moveNext has to keep step with r and next.
        for (int r = 0; fresh && r < fresh->count(); ++r, ++next, fresh->moveNext()) {
            if (grid->rowCount() <= next)
                grid->model()->setRowCount(next + 1);
            SharedGridHelper().FillRsToArrayRow(*grid, next, *fresh);
            // Written after the fill, so that a number copied from the record does not stay; grid
            // row 3 gets 4.
            grid->model()->setNumber(next, grid->columnIndex(QStringLiteral("seq_no")), tav::Decimal(next + 1));
        }
    }
    SharedGridHelper().CalculateSumOnGrid(*grid);
    // the bill's factory is the one the lines came from
    SharedHelper().GetSupplier(Combo(2), QString());
    // The list is fetched just before, so that the factory can be found in it. This also runs when
    // every line was already present.
    SharedHelper().SetComboText(Combo(2), factory);
    Combo(2)->setEnabled(false);
    DefaultPlaceFrom(*rows);
    backToInput();
}

// A counter already chosen is kept, so loading a second send bill does not move the place.
void frmGoodsReturnFactory::DefaultPlaceFrom(const tav::RecordSet& rows)
{
    // Pieces come back where they were sent from, when they all came from one counter and tray of
    // this shop; otherwise the clerk chooses (both are required).
    if (!place_->StoreNo().isEmpty() || rows.count() == 0)
        return;
    // Gives the common value of a field, or "" when rows differ: "B1" and "b1" give "B1", "B1" and
    // "B2" give "". It reads row 0, hence the count test above.
    const auto same = [&rows](const QString& field) {
        const QString first = rows.value(0, field).toString().trimmed();
        for (int r = 1; r < rows.count(); ++r)
            if (rows.value(r, field).toString().trimmed().compare(first, Qt::CaseInsensitive) != 0)
                return QString();
        return first;
    };
    const QString dept = same(QStringLiteral("from_dept_no"));
    const QString store = same(QStringLiteral("from_store_no"));
    const QString box = same(QStringLiteral("from_box_no"));
    if (store.isEmpty() || dept.compare(place_->DeptNo(), Qt::CaseInsensitive) != 0)
        return;
    Helper& h = SharedHelper();
    // Each list depends on the choice before it: counters on the shop, trays on the counter. A
    // mixed tray leaves only the tray open.
    h.GetStore(Combo(3), place_->DeptNo());
    h.SetComboText(Combo(3), store);
    if (box.isEmpty())
        return;
    h.GetBox(Combo(4), place_->DeptNo(), store);
    h.SetComboText(Combo(4), box);
}

bool frmGoodsReturnFactory::CheckLines()
{
    // Stops at the first row that fails; the metal price is checked only once the row has passed
    // the shared check.
    for (int row = 0; row < listGrid()->rowCount(); ++row)
        if (!lines_->Shared().CheckLineForSave(row, false, true) || !lines_->CheckMetalPrice(row))
            return false;
    return true;
}

bool frmGoodsReturnFactory::Save()
{
    if (Handler().isView())
        return false;
    // Puts the last typed value into the model, so that it is checked and saved with the rest.
    listGrid()->commitEdit();
    if (!CheckLines())
        return false;
    QString billNo = QStringLiteral("-1");
    return Handler().SaveBill(billNo);
}

void frmGoodsReturnFactory::OnCheck(long value)
{
    // Zero means taking the check back, which goes through the receipt settlement instead of the
    // base class.
    if (value == 0)
        Uncheck();
    else
        BillWindow::OnCheck(value);
}

void frmGoodsReturnFactory::Uncheck()
{
    ReceiptSettlement::Uncheck(Handler(), BillNo());
}

void frmGoodsReturnFactory::Settlement()
{
    // The statement finds the bill only while its check_status is 1.
    ReceiptSettlement::Open(
        BillNo(), QStringLiteral("select bill_no from tbgoodsReturnFactory_view where bill_no = $1 and check_status = 1"));
}

#include "moc_frmGoodsReturnFactory.cpp"
