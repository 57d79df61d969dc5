/*
 * Fills combos and grid drop-downs with short code lists and fetches single catalogue rows. A list
 * method asks the server through a stored procedure or an SQL statement and hands the rows to
 * SetDataSource, which tells the kinds of control apart and passes combos on to SetComboRowSource.
 * The row methods return the record set instead, and some of them can tell the user that a code
 * found nothing. LoadPlaceListOfCell goes further and reads the edited grid line to narrow its
 * list. Nothing is kept between calls: the helper holds only references to the procedure runner
 * and the messages.
 */
#include "HelperLookups.h"

#include "BoundCombo.h"
#include "DataAccessor.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "HelperMessages.h"
#include "HelperProcedures.h"
#include "LookupGrids.h"

namespace {

// The values are matched by position, the first to $1, the second to $2, so their order must
// follow the numbering in the SQL text.
tav::RecordSetPtr statement(const QString& sql, const QVariantList& values)
{
    return SharedDataAccessor()->Execute(sql, false, values);
}

// params alternates parameter name and value, so an entry left out would shift every pair after
// it.
tav::RecordSetPtr procedure(const HelperProcedures& p, const QString& name, const QVariantList& params)
{
    return p.ExecuteQueryWithParamArray(name, params);
}

// A like pattern that takes the typed text literally and matches everything that begins with it.
QString prefixPattern(const QString& typed)
{
    QString escaped = typed;
    // The backslash has to be doubled first; done last, it would also double the backslashes that
    // the next two replacements put in. Typed A_1% becomes A\_1\% and, with the closing wildcard,
    // A\_1\%%, which matches only texts that begin with A_1%.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return escaped + QLatin1Char('%');
}

} // namespace

// Both helpers are kept as references and not copied, so they must outlive this object.
HelperLookups::HelperLookups(const HelperProcedures& procedures, const HelperMessages& messages)
    : procedures_(procedures), messages_(messages)
{
}

// ---- binding ----------------------------------------------------------------------------------------

void HelperLookups::SetDataSource(QObject* tdd, const tav::RecordSetPtr& rs) const
{
    // A null record set means the call failed, and the control then keeps the list it had. An
    // empty record set is a real answer and clears the control further down.
    if (!rs || !tdd)
        return;
    if (auto* dropDown = qobject_cast<tav::GridDropDown*>(tdd)) {
        // A grid drop-down takes the rows as they are, with no choice of shown and bound column;
        // an empty list is passed on as no list at all.
        dropDown->setRows(rs->isEmpty() ? nullptr : rs);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(tdd);
    if (tav::controlKind(widget) != tav::ControlKind::TDBCombo)
        return;
    auto* combo = dynamic_cast<tav::RowSourceControl*>(widget);
    if (!combo)
        return;
    // The empty case is handled here because SetComboRowSource would bind the empty set and name
    // its columns; here the combo ends with neither fields nor a row source.
    if (rs->isEmpty()) {
        combo->clearFields();
        combo->setRowSource(nullptr);
        return;
    }
    SetComboRowSource(combo, rs);
}

void HelperLookups::SetComboRowSource(tav::RowSourceControl* combo, const tav::RecordSetPtr& rs) const
{
    if (!combo)
        return;
    // The old layout goes before the new rows are bound, and the columns are read only afterwards,
    // so the field names below belong to the new list. A list with a single column gets neither a
    // list field nor a bound column from here.
    combo->clearFields();
    combo->setRowSource(rs);
    if (combo->columnCount() >= 2) {
        combo->setListField(combo->column(1).dataField);
        combo->setBoundColumn(combo->column(0).dataField);
    }
}

void HelperLookups::SetListRowSource(tav::RowSourceControl* combo, const tav::RecordSetPtr& rs) const
{
    SetComboRowSource(combo, rs);
    // The code column is hidden only after binding, since SetComboRowSource clears the column
    // layout. It stays the bound column, so a choice still yields the code.
    if (combo && combo->columnCount() > 0)
        combo->setColumnVisible(0, false);
}

void HelperLookups::SetComboText(tav::BoundCombo* comb, const QString& no) const
{
    if (!comb)
        return;
    comb->setTag(no);
    comb->setBoundText(no);
}

// With isClearTag false the Tag outlives the text and the rows, so the code last chosen can still
// be read from a combo that looks empty.
void HelperLookups::ClearTDBCombo(tav::BoundCombo* combo, bool isClearTag) const
{
    if (!combo)
        return;
    // An open list would otherwise stay on screen showing rows that are gone.
    combo->hideDropDown(false);
    combo->setRowSource(nullptr);
    combo->setText(QString());
    combo->setSecondTag(QString());
    if (isClearTag)
        combo->setTag(QString());
}

// ---- pairs of grid cells ----------------------------------------------------------------------------

void HelperLookups::ClearSaleTypeOnGrid(tav::Grid* list) const
{
    // Code and name are cleared in one call, here and in the methods below, so that no name is
    // left standing beside an emptied code. Only the current row is touched.
    LookupGrids::clearCurrentRow(list, {QStringLiteral("sale_type_no"), QStringLiteral("sale_type_name")});
}

void HelperLookups::ClearAccountTypeOnGrid(tav::Grid* list) const
{
    LookupGrids::clearCurrentRow(list, {QStringLiteral("account_type_no"), QStringLiteral("account_type_name")});
}

void HelperLookups::ClearAccountItemOnGrid(tav::Grid* list) const
{
    LookupGrids::clearCurrentRow(list, {QStringLiteral("account_item_no"), QStringLiteral("account_item_name")});
}

void HelperLookups::ClearDeptOnGrid(tav::Grid* list) const
{
    LookupGrids::clearCurrentRow(list, {QStringLiteral("dept_no"), QStringLiteral("dept_name")});
}

void HelperLookups::ClearStoreOnGrid(tav::Grid* list) const
{
    LookupGrids::clearCurrentRow(list, {QStringLiteral("store_no"), QStringLiteral("store_name")});
}

void HelperLookups::ClearBoxOnGrid(tav::Grid* list) const
{
    LookupGrids::clearCurrentRow(list, {QStringLiteral("box_no"), QStringLiteral("box_name")});
}

void HelperLookups::ClearFAccount(tav::Grid* list) const
{
    LookupGrids::clearCurrentRow(list, {QStringLiteral("fAccount_no"), QStringLiteral("fAccount_name")});
}

void HelperLookups::ClearIncome(tav::Grid* list) const
{
    LookupGrids::clearCurrentRow(list, {QStringLiteral("income_no"), QStringLiteral("income_name")});
}

void HelperLookups::ClearOutlay(tav::Grid* list) const
{
    LookupGrids::clearCurrentRow(list, {QStringLiteral("outlay_no"), QStringLiteral("outlay_name")});
}

// ---- lists ------------------------------------------------------------------------------------------

void HelperLookups::GetStore(QObject* tdd, const QString& deptNo) const
{
    SetDataSource(tdd, procedure(procedures_, QStringLiteral("sp_store_get"), {QStringLiteral("dept_no"), deptNo}));
}

void HelperLookups::GetBox(QObject* tdd, const QString& deptNo, const QString& storeNo) const
{
    // storeNo may be empty: LoadPlaceListOfCell passes it so for a line that names no counter, to
    // get the trays of the whole shop.
    SetDataSource(tdd, procedure(procedures_, QStringLiteral("sp_box_get"),
                                 {QStringLiteral("dept_no"), deptNo, QStringLiteral("store_no"), storeNo}));
}

// Works in three steps: find the drop-down that serves the cell, work out the counter of the line,
// then load either the trays holding the piece or the trays of the counter or shop. The returned
// scope stays empty when the cell is no place cell, has no list, or is a counter cell, since the
// counters are narrowed by shop alone.
HelperLookups::PlaceScope HelperLookups::LoadPlaceListOfCell(tav::Grid& grid, int row, int column, const QString& shop,
                                                              bool takesFromStock) const
{
    PlaceScope scope;
    const tav::GridColumn* col = grid.column(column);
    if (!col)
        return scope;
    const QString field = col->dataField().trimmed().toLower();
    const bool store = field == u"store_no" || field == u"store_name";
    const bool box = field == u"box_no" || field == u"box_name";
    if (!store && !box)
        return scope;
    // a code cell without a list of its own is checked against its name cell's list
    QString listName = col->dropDown();
    // For store_no the last three characters are cut off and _name is added, which gives
    // store_name; the list of that column is then used.
    if (listName.isEmpty() && field.endsWith(u"_no"))
        if (const tav::GridColumn* name = grid.column(grid.columnIndex(field.chopped(3) + QStringLiteral("_name"))))
            listName = name->dropDown();
    tav::GridDropDown* list = grid.dropDown(listName);
    if (!list)
        return scope;
    if (store) {
        GetStore(list, shop);
        return scope;
    }
    const bool inRow = row >= 0 && row < grid.rowCount();
    // A column the grid lacks and a row out of range both read as empty text, so the rules below
    // treat them like an unfilled cell.
    const auto cell = [&](const char* name) {
        const int c = grid.columnIndex(QString::fromLatin1(name));
        return c >= 0 && inRow ? grid.model()->text(row, c).trimmed() : QString();
    };
    // the line's counter: its own cell, else, on a line that takes its piece from stock, the counter of
    // the tray the line came with (the piece stands there); a line that names none has the shop's trays
    const QString ser = cell("ser_no");
    // A line that names a sale bill, or whose quantity begins with a minus sign such as -1, brings
    // a piece back. That piece is not looked for in stock, and the line is offered the ordinary
    // trays.
    const bool returned = !cell("goods_sale_no").isEmpty() || cell("qty").startsWith(u'-');
    const bool fromStock = takesFromStock && !ser.isEmpty() && !returned;
    scope.counterNo = cell("store_no");
    // The tray is asked for its counter only when the counter cell is empty. The join accepts a
    // tray (kind 1) whose parent is a counter (kind 0) of this very shop; a tray from another shop
    // leaves the counter empty, and the search below then covers the whole shop.
    if (scope.counterNo.isEmpty() && fromStock && !cell("box_no").isEmpty())
        if (const tav::RecordSetPtr tray = statement(
                QStringLiteral("select s.no from tbStoreBox b join tbStoreBox s on s.no = b.parent_no and s.kind = 0 "
                               "where b.no = $1 and b.kind = 1 and s.parent_no = $2"),
                {cell("box_no"), shop});
            tray && !tray->isEmpty())
            scope.counterNo = tray->value(0, 0).toString().trimmed();
    // The name is only for the caller's information. When the code is not found the name stays
    // empty, but the code still narrows the list.
    if (!scope.counterNo.isEmpty())
        if (const tav::RecordSetPtr c = statement(QStringLiteral("select name from tbStoreBox where no = $1 and kind = 0"),
                                                  {scope.counterNo});
            c && !c->isEmpty())
            scope.counterName = c->value(0, 0).toString().trimmed();
    // a piece sold from stock is taken from a tray it stands on: the trays of its counter holding it
    if (fromStock) {
        // Grouping by box_no lists a tray once even if the piece has several stock rows on it,
        // with min(box_name) supplying the one name. Rows in transit or without a tray are left
        // out. An empty $3 switches the counter condition off.
        const tav::RecordSetPtr trays = statement(
            QStringLiteral("select box_no, min(box_name) as box_name from tbGoodsStock_View "
                           "where ser_no = $1 and dept_no = $2 and in_transit_no = '' and box_no <> '' "
                           "and ($3::text = '' or store_no = $3::citext) group by box_no order by box_no"),
            {ser, shop, scope.counterNo});
        // scope.piece is set only when such trays were found. If the piece stands on none, or the
        // statement failed, the general tray list is loaded below and piece stays empty, which
        // tells the caller that the list was not narrowed to the serial.
        if (trays && !trays->isEmpty()) {
            scope.piece = ser;
            SetDataSource(list, trays);
            return scope;
        }
    }
    GetBox(list, shop, scope.counterNo);
    return scope;
}

void HelperLookups::GetCust(QObject* tdd, const QString& deptNo) const
{
    SetDataSource(tdd, procedure(procedures_, QStringLiteral("sp_cust_get"), {QStringLiteral("dept_no"), deptNo}));
}

void HelperLookups::GetSupplier(QObject* tdd, const QString& supplierNo) const
{
    SetDataSource(tdd,
                  procedure(procedures_, QStringLiteral("sp_Supplier_get"), {QStringLiteral("supplier_no"), supplierNo}));
}

void HelperLookups::GetCheckBill(QObject* tdd, const QString& deptNo, const QString& OutDeptNO) const
{
    SetDataSource(tdd, procedure(procedures_, QStringLiteral("sp_checkbill_get"),
                                 {QStringLiteral("dept_no"), deptNo, QStringLiteral("out_dept_no"), OutDeptNO}));
}

void HelperLookups::GetGoodsId(QObject* tdd, const QString& goods_type_no, const QString& metal_no,
                               const QString& kind_no, const QString& stone_no, const QString& goods_id) const
{
    SetDataSource(tdd, QueryGoodsID(goods_type_no, metal_no, kind_no, stone_no, goods_id));
}

void HelperLookups::GetEmpl(QObject* tdd, const QString& deptNo) const
{
    SetDataSource(tdd, statement(QStringLiteral("select empl_no, empl_name from tbEmployee where dept_no = $1"),
                                 {deptNo}));
}

void HelperLookups::GetKind(QObject* tdd, const QString& typeNo) const
{
    // Binding is kept apart from the query, so callers that need the entries without a control can
    // use GetKindRS directly.
    SetDataSource(tdd, GetKindRS(typeNo));
}

tav::RecordSetPtr HelperLookups::GetKindRS(const QString& typeNo) const
{
    return statement(QStringLiteral("select kind_no, kind_name from tbKind_dtl where type_no = $1"), {typeNo});
}

void HelperLookups::GetFAccount(QObject* tdd, const QString& fAccount_type_no, const QString& deptNo) const
{
    // an account without a department serves every one
    SetDataSource(tdd, statement(QStringLiteral("select faccount_no, faccount_name from tbFAccount "
                                                "where faccount_type_no = $1 and ($2::text = '' or dept_no in ($2::citext, '')) "
                                                "order by seq_no, faccount_no"),
                                 {fAccount_type_no.trimmed(), deptNo.trimmed()}));
}

void HelperLookups::GetIncome(QObject* tdd, const QString& income_type_no) const
{
    SetDataSource(tdd, statement(QStringLiteral("select income_no, income_name from tbIncome "
                                                "where income_type_no = $1"),
                                 {income_type_no.trimmed()}));
}

void HelperLookups::Getoutlay(QObject* tdd, const QString& outlay_type_no) const
{
    SetDataSource(tdd, statement(QStringLiteral("select outlay_no, outlay_name from tbOutlay "
                                                "where outlay_type_no = $1"),
                                 {outlay_type_no.trimmed()}));
}

void HelperLookups::GetAccountTypeItem(QObject* tdd, const QString& type_no) const
{
    SetDataSource(tdd, procedure(procedures_, QStringLiteral("sp_AccountTypeItem_get"), {QStringLiteral("type_no"), type_no}));
}

// ---- catalogue rows ---------------------------------------------------------------------------------

tav::RecordSetPtr HelperLookups::QueryGoodsID(const QString& goods_type_no, const QString& metal_no,
                                              const QString& kind_no, const QString& stone_no,
                                              const QString& goods_id) const
{
    return procedure(procedures_, QStringLiteral("sp_GoodsId_Get"),
                     {QStringLiteral("goods_type_no"), goods_type_no, QStringLiteral("metal_no"), metal_no,
                      QStringLiteral("kind_no"), kind_no, QStringLiteral("stone_no"), stone_no,
                      QStringLiteral("goods_id"), goods_id});
}

namespace {
// The rows of a look-up by code; with isShowMsg an empty answer is told by the message key.
tav::RecordSetPtr byCode(const HelperMessages& h, const QString& sql, const QString& code, bool isShowMsg,
                         const QString& messageKey)
{
    // A failed statement gives null and is not reported as an unknown code; only an answer without
    // rows brings up the message, with the code as its argument.
    tav::RecordSetPtr rs = statement(sql, {code});
    if (rs && rs->isEmpty() && isShowMsg)
        h.ShowMessage(messageKey, {code});
    return rs;
}
} // namespace

tav::RecordSetPtr HelperLookups::GetGoodsIDRS(const QString& goodsId, bool isShowMsg) const
{
    return byCode(messages_, QStringLiteral("select * from tbGoodsKind_View where goods_id = $1"), goodsId,
                  isShowMsg, QStringLiteral("main.GoodsID.notExists"));
}

tav::RecordSetPtr HelperLookups::FindGoodsIDRS(const QString& goodsId) const
{
    // The sort comes before the limit, so the 20 lowest matching ids are returned. An empty text
    // turns into the pattern % and gives the first 20 ids of the catalogue.
    return statement(QStringLiteral("select goods_id, goods_name from tbGoodsKind_View where goods_id like $1 "
                                    "order by goods_id limit 20"),
                     {prefixPattern(goodsId)});
}

tav::RecordSetPtr HelperLookups::GetMaterialIDRS(const QString& materialId, bool isShowMsg) const
{
    return byCode(messages_, QStringLiteral("select * from tbMaterialKind_View where goods_id = $1"), materialId,
                  isShowMsg, QStringLiteral("main.materialId.notExists"));
}

tav::RecordSetPtr HelperLookups::GetGoodsStyleNoRS(const QString& styleNo, bool isShowMsg) const
{
    // A style number is no serial number: it has a message of its own.
    return byCode(messages_, QStringLiteral("select * from tbGoodsInStyle_View where style_no = $1"), styleNo,
                  isShowMsg, QStringLiteral("main.styleNo.notExists"));
}

namespace {
// Shared by the metal and stone look-ups, which differ only in procedure and message number. It
// follows the same rule as byCode, but the message is a local one chosen by number and not by key.
tav::RecordSetPtr materialInfo(const HelperProcedures& p, const HelperMessages& messages, const QString& proc, const QString& mtrNo,
                               const QString& deptNo, const QString& supplierNo, bool isShowMsg, long messageNo)
{
    tav::RecordSetPtr rs = procedure(p, proc,
                                     {QStringLiteral("mtr_no"), mtrNo, QStringLiteral("dept_no"), deptNo,
                                      QStringLiteral("supplier_no"), supplierNo});
    if (rs && rs->isEmpty() && isShowMsg)
        messages.ShowLocalMessage(messageNo, {mtrNo});
    return rs;
}
} // namespace

tav::RecordSetPtr HelperLookups::GetMetalMtrNoRS(const QString& metalMtrNo, const QString& deptNo,
                                                 const QString& supplierNo, bool isShowMsg) const
{
    return materialInfo(procedures_, messages_, QStringLiteral("sp_MetalMtrInfo_Get"), metalMtrNo, deptNo, supplierNo, isShowMsg, 44001);
}

tav::RecordSetPtr HelperLookups::GetStoneMtrNoRS(const QString& stoneMtrNo, const QString& deptNo,
                                                 const QString& supplierNo, bool isShowMsg) const
{
    return materialInfo(procedures_, messages_, QStringLiteral("sp_StoneMtrInfo_Get"), stoneMtrNo, deptNo, supplierNo, isShowMsg, 44002);
}

tav::RecordSetPtr HelperLookups::GetVipRS(const QString& vipNo) const
{
    // The fixed points type keeps the member's rows for other points types out of the answer.
    tav::RecordSetPtr rs =
        statement(QStringLiteral("select * from tbvip_search where vip_no = $1 and points_type_no = '99'"), {vipNo});
    if (rs)
        rs->moveFirst();
    return rs;
}
