/*
 * Runs the goods receipt window on top of BillWindow: a plan describes the header, grid and
 * buttons, BuildLayout picks up the controls made from it, and Form_Load loads the window and
 * connects its buttons. Line work goes to GoodsInLines, serials to GoodsInSerNo, and the
 * department, store and box combos to StockDocPlace. A save commits the cell being typed, creates
 * serials and then passes two checks to SaveCodedLines. A cancel also discards the material lines
 * of abandoned line keys.
 */
#include "frmGoodsIn.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "ExcelImport.h"
#include "GoodsInLines.h"
#include "GoodsInSerNo.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridEvents.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MantissaHelper.h"
#include "OperatorNo.h"
#include "ReceiptSettlement.h"
#include "SetData.h"
#include "WindowFit.h"
#include "StockDocPlace.h"
#include "StockManage.h"
#include "frmGridListSet.h"
#include "frmImage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString SerNo = QStringLiteral("ser_no");
const QString GoodsId = QStringLiteral("goods_id");
// The caption of the outsourced-processing import window: while it is open the receipt neither
// saves nor cancels, because the import hands its lines back into this bill.
const QString ImportWindowCaption = QStringLiteral("委外入库导入");
constexpr long NotInEditMode = 12002;
constexpr long ImportWindowIsOpen = 11004;

// The receipt as a bill window: its header fields, its line grid and the buttons of its own.
bill::Plan ReceiptPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsIn");
    plan.title = QStringLiteral("入库单");
    plan.model = QStringLiteral("GoodsIn");
    plan.prefix = QStringLiteral("RK");
    // The order within each kind sets the index BuildLayout uses: dept_no is Combo(0), supplier_no
    // Combo(1), and so on to goods_in_type_no as Combo(4). A combo inserted or moved here shifts
    // those indexes, and the members would then point at the wrong fields.
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("supplier_no"), QStringLiteral("supplier_name")},
                   {FieldKind::Combo, QStringLiteral("store_no"), QStringLiteral("store_name")},
                   {FieldKind::Combo, QStringLiteral("box_no"), QStringLiteral("box_name")},
                   {FieldKind::Combo, QStringLiteral("goods_in_type_no"), QStringLiteral("goods_in_type_name")},
                   {FieldKind::Number, QStringLiteral("metal_prc")},
                   {FieldKind::Text, QStringLiteral("relation_no")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsIn_dtl_tmp");
    lines.columns = [](tav::Grid& grid) { GoodsInLines::AddLineColumns(grid); };
    lines.dropDowns = {QStringLiteral("tdd_goods_type"), QStringLiteral("tdd_metal"),     QStringLiteral("tdd_kind"),
                       QStringLiteral("tdd_sale_kind"),  QStringLiteral("tdd_sale_type"), QStringLiteral("tdd_stock_manage")};
    lines.resolvesLists = false; // the lines resolve their codes themselves
    plan.grids = {lines};
    // Form_Load looks most of these buttons up again by name, so a name changed here has to change
    // there too.
    plan.functions = {{"cmdAutoCreateSerNo", QStringLiteral("生成条码")}, {"cmdMultiCopyRow", QStringLiteral("复制行")},
                      {"cmdDelRow", QStringLiteral("删除行")},          {"cmdCalLabPrc", QStringLiteral("倍率计价")},
                      {"cmdMantissaSet", QStringLiteral("尾数处理")},   {"cmdGoodsMtrDetail", QStringLiteral("用料明细")},
                      {"cmdGoodsMtrDtlImport", QStringLiteral("委外导入")}, {"cmdexeclimport", QStringLiteral("Excel导入")},
                      {"cmdDerivedMeter", QStringLiteral("导出模板")},  {"cmdLabelPrint", QStringLiteral("标签打印")},
                      {"cmdSettlement", QStringLiteral("结算")},        {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

} // namespace

frmGoodsIn::frmGoodsIn(QWidget* parent) : BillWindow(ReceiptPlan(), parent)
{
    // The order is fixed: Form_Load uses lines_, the finder frame and its check box, which
    // BuildLayout creates.
    BuildLayout();
    Form_Load();
}

// Defined here because the header only declares GoodsInLines; unique_ptr needs the complete type
// to delete it.
frmGoodsIn::~frmGoodsIn() = default;

void frmGoodsIn::BuildLayout()
{
    dateBill_ = Date(0);
    tcbDept_ = Combo(0);
    tcbSupplier_ = Combo(1);
    tcbStore_ = Combo(2);
    tcbBox_ = Combo(3);
    tcbInType_ = Combo(4);
    txtMetalPrc_ = Number(0);
    listGrid_ = listGrid();
    // Kept for its caption: the prompts for row copies and for the price rate put
    // CommandTip(cmddele_) into their text.
    cmddele_ = Button("cmddele");
    place_ = new StockDocPlace(Handler(), tcbDept_, tcbStore_, tcbBox_, this);

    chkShowGoodsID_ = new QCheckBox(QStringLiteral("编码查找"), this);
    chkShowGoodsID_->setObjectName(QStringLiteral("chkShowGoodsID"));
    FunctionBar()->addItem(chkShowGoodsID_);

    // The finder keeps its own title bar and is never switched by the bill's modes.
    frameGoodsID_ = new tav::BoundContainer(this);
    frameGoodsID_->setObjectName(QStringLiteral("frameGoodsID"));
    frameGoodsID_->setTag(QStringLiteral("Frame"));
    auto* finder = new QVBoxLayout(frameGoodsID_);
    lstGoodsId_ = new QTableWidget(0, 2, frameGoodsID_);
    lstGoodsId_->setObjectName(QStringLiteral("lst_goods_id"));
    lstGoodsId_->setHorizontalHeaderLabels({SharedHelper().GetWordChinese(objectName(), QStringLiteral("goods_id")),
                                            SharedHelper().GetWordChinese(objectName(), QStringLiteral("goods_name"))});
    lstGoodsId_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstGoodsId_->verticalHeader()->setVisible(false);
    finder->addWidget(lstGoodsId_);
    frameGoodsID_->setVisible(false);
    GridRow()->addWidget(frameGoodsID_);

    txtMsg_ = AddMessageLine();

    // The metal price goes in as a callback, so the lines get what the field holds when they ask
    // and not a copy from the time of construction. An empty field counts as 0.
    lines_ = std::make_unique<GoodsInLines>(*listGrid_, [this] { return txtMetalPrc_->value().value_or(tav::Decimal(0)); });
}

void frmGoodsIn::Form_Load()
{
    Load();
    SharedFormHelper().SetControlCaptionStyle(frameGoodsID_, true);
    // The name must be that of an existing button: for an unknown one findChild gives null, and
    // connect would then only print a warning and make no connection.
    auto route = [this](const char* name, auto slot) {
        connect(findChild<QAbstractButton*>(QString::fromLatin1(name)), &QAbstractButton::clicked, this, slot);
    };
    route("cmdSettlement", [this] { Settlement(); });
    route("cmdGoodsMtrDetail", [this] { GoodsMaterialDetail(); });
    route("cmdGoodsMtrDtlImport", [this] { OutsourcedImport(); });
    route("cmdexeclimport", [this] { ExcelImport(); });
    route("cmdDerivedMeter", [this] { SharedGridHelper().GetGridCaptionToExcel(*listGrid_); });
    route("cmdLabelPrint", [this] { LabelPrint(); });
    route("cmdMultiCopyRow", [this] { MultiCopyRow(); });
    route("cmdCalLabPrc", [this] { CalLabelPrice(); });
    route("cmdMantissaSet", [this] { PriceTail(); });
    route("cmdAutoCreateSerNo", [this] { AutoCreateSerNo(); });
    connect(chkShowGoodsID_, &QCheckBox::toggled, this, [this](bool on) { ShowGoodsIdFinder(on); });

    lines_->Attach();
    connect(lines_.get(), &GoodsInLines::goodsIdListChanged, this, [this] { ShowGoodsIdRows(); });
    connect(listGrid_, &tav::Grid::keyPressed, this, [this](tav::GridKeyEvent* key) {
        const tav::GridColumn* col = listGrid_->column(key->column);
        // The zero timer lets the key event finish first, so the refresh reads the cell as it
        // stands after this key. Without an edit in goods_id and a ticked check box no lookup is
        // started.
        if (key->editing && col && col->dataField() == GoodsId && chkShowGoodsID_->isChecked())
            QTimer::singleShot(0, this, [this] { RefreshGoodsIdFinder(); });
    });
}

// True means the caller has to stop; the user has been told why by then.
bool frmGoodsIn::RefuseInView() const
{
    if (!Handler().isView())
        return false;
    SharedHelper().ShowLocalMessage(NotInEditMode);
    return true;
}

// Looks for the import window by its exact caption among the visible widgets of the whole
// application.
bool frmGoodsIn::ImportWindowOpen() const
{
    for (QWidget* w : QApplication::allWidgets()) {
        if (w == this || !w->isVisible() || w->windowTitle() != ImportWindowCaption)
            continue;
        // Only a top-level window or the content of an MDI sub-window counts, so an inner widget
        // that happens to carry the same title does not block the bill.
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return true;
    }
    return false;
}

// ---- new bill and header ----

void frmGoodsIn::AfterNew()
{
    place_->StartNew();
    dateBill_->setDate(QDate::currentDate());
    dateBill_->setFocus();
}

void frmGoodsIn::ComboFocused(tav::BoundCombo* combo)
{
    place_->Focused(combo);
}

// ---- save, cancel, check ----

bool frmGoodsIn::OnSave()
{
    return Save();
}

void frmGoodsIn::OnCancel()
{
    Cancel();
}

// Only 0, the uncheck, leaves the base's path, because a settlement may hold it back;
// ReceiptSettlement::Uncheck itself ends in CheckBill(0). Other values go to the base unchanged.
void frmGoodsIn::OnCheck(long value)
{
    if (value == 0)
        Uncheck();
    else
        BillWindow::OnCheck(value);
}

// Gives false without saving while the import window is open, with a message, and in view mode,
// without one. Otherwise the result is that of SaveCodedLines.
bool frmGoodsIn::Save()
{
    if (ImportWindowOpen()) {
        SharedHelper().ShowLocalMessage(ImportWindowIsOpen);
        return false;
    }
    if (Handler().isView())
        return false;
    // The cell being typed has to be in the grid first, since serial creation and both checks read
    // the lines from there.
    listGrid_->commitEdit();
    GoodsInSerNo::CreateSerialNumbers(*listGrid_);
    // The checks go in as callbacks, so SaveCodedLines decides when each one runs. They see the
    // serials created just above.
    return SaveCodedLines(SerNo, [this] { return CheckSerialsOnServer(); }, [this] { return CheckLines(); });
}

void frmGoodsIn::Cancel()
{
    if (ImportWindowOpen()) {
        SharedHelper().ShowLocalMessage(ImportWindowIsOpen);
        return;
    }
    // Mode and keys are both taken before CancelBill, which can change the mode and drop the
    // lines. Outside entry mode, or without a unique_id column, the key list stays empty and
    // nothing is discarded.
    const bool entering = Handler().IsNew() || Handler().IsUpdate();
    QStringList keys;
    const int keyColumn = listGrid_->columnIndex(u"unique_id");
    for (int row = 0; entering && keyColumn >= 0 && row < listGrid_->model()->dataRowCount(); ++row) {
        const QString key = listGrid_->model()->text(row, keyColumn).trimmed();
        if (!key.isEmpty())
            keys << key;
    }
    Handler().CancelBill();
    // Material lines saved for lines the cancel dropped would stay on the server with no line to
    // carry them; the server removes only those of keys no stored line or batch holds.
    if (entering && !keys.isEmpty() && !Handler().IsNew() && !Handler().IsUpdate()) {
        // Reached only when entry mode has really been left, so a cancel that keeps the bill open
        // discards nothing. The keys travel as one text joined by commas: k1 and k2 become
        // "k1,k2".
        SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsInMaterial_discard"),
                                                  {QStringLiteral("operator"), OperatorNo(),
                                                   QStringLiteral("keyvalue"), keys.join(u',')});
        // The cancel is done by now, so an error left by the discard is dropped here and not
        // carried into the next step.
        tav::Err::clear();
    }
}

// Builds the XML text for the server's serial check, with one DETAIL element for each single-piece
// line and none for the others. Of three lines where two are single pieces, the ROOT element holds
// two entries; with no single piece it is empty.
QString frmGoodsIn::BuildSingleSerialDocument() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString doc = QStringLiteral("<ROOT>") + crlf;
    for (int row = 0; row < listGrid_->rowCount(); ++row) {
        if (!StockManage::SinglePiece(lines_->Text(row, QStringLiteral("stock_manage_no"))))
            continue;
        // The serial goes through XMLCodeRepalce because a quote or an ampersand in it would break
        // the attribute.
        doc += QStringLiteral("<DETAIL ser_no=\"") + Helper::XMLCodeRepalce(lines_->Text(row, SerNo))
               + QStringLiteral("\"></DETAIL>") + crlf;
    }
    return doc + QStringLiteral("</ROOT>");
}

bool frmGoodsIn::CheckSerialsOnServer()
{
    return CodesAcceptedByServer(QStringLiteral("sp_GoodsInSerNo_check"), BuildSingleSerialDocument(),
                                 QStringLiteral("goodsIn.save.SerNoERR"));
}

bool frmGoodsIn::CheckLines()
{
    // from the last line up: the fault told is that of the lowest line
    for (int row = listGrid_->rowCount() - 1; row >= 0; --row)
        if (!lines_->CheckLineForSave(row, true, false))
            return false;
    return true;
}

void frmGoodsIn::Uncheck()
{
    ReceiptSettlement::Uncheck(Handler(), BillNo());
}

void frmGoodsIn::Settlement()
{
    // The condition on check_status lets the query answer a row only for a checked bill; Open
    // turns a count other than one into a message.
    ReceiptSettlement::Open(BillNo(),
                            QStringLiteral("select bill_no from tbgoodsin_view where bill_no = $1 and check_status = 1"));
}

// ---- line tools ----

void frmGoodsIn::GoodsMaterialDetail()
{
    const int row = listGrid_->currentRow();
    if (row >= 0 && !lines_->Text(row, GoodsId).isEmpty()) {
        // Material lines hang on unique_id, so a line without one gets its key now. It is
        // committed before the window opens, because that window is handed the grid itself.
        if (lines_->Text(row, QStringLiteral("unique_id")).isEmpty()) {
            lines_->SetText(row, QStringLiteral("unique_id"), Helper::GetGUID());
            listGrid_->commitEdit();
        }
        if (!FormRegistry::instance().OpenShowForm(QStringLiteral("frmGoodsInMaterial"), false,
                                                  Q_ARG(tav::Grid*, listGrid_),
                                                  Q_ARG(QString, tcbSupplier_->tag().trimmed()),
                                                  Q_ARG(QString, tcbDept_->tag().trimmed())))
            return;
    }
    // Covers a grid with no current line as well as a line without a goods id. The id is read
    // anew, so the test also applies after the material window was opened.
    if (row < 0 || lines_->Text(row, GoodsId).isEmpty())
        SharedHelper().ShowMessage(QStringLiteral("main.GoodsIn.noGoodsId"));
}

void frmGoodsIn::OutsourcedImport()
{
    if (RefuseInView())
        return;
    FormRegistry::instance().Open(QStringLiteral("frmEntrustInImport"));
}

void frmGoodsIn::ImportBackToForm(const QString& goodsInImportUID)
{
    // A null answer ends the method before a grid is cleared, so the present lines stay.
    const DataSetPtr answer = SharedHelper().ExecuteQuery(QStringLiteral("SP_GoodsInEntrustImportData_show"),
                                                          {QStringLiteral("KEYVALUE"), goodsInImportUID});
    if (!answer)
        return;
    for (tav::Grid* grid : findChildren<tav::Grid*>()) {
        const QString name = grid->objectName().trimmed();
        if (name.toUpper().startsWith(QLatin1String("LIST_")))
            continue;
        // Grids and results are matched by name: the first four characters of the grid's name are
        // dropped, so a grid called abc_lines would take the result called lines. A grid without a
        // matching result keeps its rows.
        const tav::RecordSetPtr rows = answer->GetResult(name.mid(4));
        if (!rows)
            continue;
        SharedGridHelper().ClearGrid(*grid);
        SharedGridHelper().FillRSToGrid(*grid, rows, QStringLiteral("seq_no"));
    }
}

void frmGoodsIn::ExcelImport()
{
    if (RefuseInView())
        return;
    // Read in a statement of its own before the import appends lines. Inside the call below it
    // could be evaluated after the import, as C++ leaves the order of arguments open.
    const int firstRow = SetData::ImportFirstRow(*listGrid_);
    AfterExcelImport(SetData::ImportExcelToGrid(*listGrid_, GoodsId), firstRow);
}

// Takes the same path as ExcelImport, with the file and the sheet named by the caller.
void frmGoodsIn::ImportLines(const QString& fileName, const QString& sheetName)
{
    if (RefuseInView())
        return;
    const int firstRow = SetData::ImportFirstRow(*listGrid_);
    AfterExcelImport(SetData::ImportExcelToGrid(*listGrid_, GoodsId, fileName, sheetName), firstRow);
}

// Handles the text the import answers with. "Cancel" ends the method with the message line as it
// was; other texts are shown there, and the lines from firstRow on are refreshed unless the text
// is that of resource 11006.
void frmGoodsIn::AfterExcelImport(const QString& result, int firstRow)
{
    if (result == QLatin1String("Cancel"))
        return;
    txtMsg_->setText(result);
    // Only the appended lines are refreshed: lines typed or saved before keep their keys. A sheet
    // that could not be used appended nothing.
    if (result != SetData::GetResourceText(11006))
        lines_->RefreshImportedLines(firstRow);
    listGrid_->update();
}

void frmGoodsIn::LabelPrint()
{
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmLabelPrint"), true, Q_ARG(QString, BillNo()),
                                         Q_ARG(QString, QString()), Q_ARG(QString, QString()));
}

void frmGoodsIn::MultiCopyRow()
{
    const QString answer =
        SharedHelper().ShowInputBox(QStringLiteral("goodsIn.copyRow.message"), {CommandTip(cmddele_)}).trimmed();
    if (answer.isEmpty())
        return; // cancelled
    // More copies than a receipt holds would only freeze the window and lose the lines typed so far.
    constexpr int MaxCopies = 999;
    bool ok = false;
    const int count = answer.toInt(&ok);
    // "3" makes three copies; "0", "1000", "2.5" and "abc" are all turned down with a message that
    // names the limit of 999.
    if (!ok || count < 1 || count > MaxCopies) {
        SharedHelper().ShowMessage(QStringLiteral("goodsIn.copyRow.count"), {QString::number(MaxCopies)});
        return;
    }
    CopyLines(count);
}

void frmGoodsIn::CopyLines(int count)
{
    // Callers other than the button come here directly, so the count is tested again; without a
    // current line there is nothing to copy.
    if (count <= 0 || listGrid_->currentRow() < 0)
        return;
    listGrid_->commitEdit();
    // The answer is the row of the first copy. With first = 5 and count = 3 the loop below gives
    // rows 5, 6 and 7 new keys; a negative answer gives none.
    const int first = SharedGridHelper().CopyRow(*listGrid_, count, {GoodsId, SerNo});
    // Each copy is a piece of its own: its material detail must not hang on the source line's key.
    for (int row = first; row >= 0 && row < first + count && row < listGrid_->rowCount(); ++row)
        lines_->SetText(row, QStringLiteral("unique_id"), Helper::GetGUID());
}

void frmGoodsIn::CalLabelPrice()
{
    const QString answer =
        SharedHelper().ShowInputBox(QStringLiteral("goodsIn.calLabPrc.message"), {CommandTip(cmddele_)}).trimmed();
    // An answer that yields no number, or a rate of 0 or less, changes nothing and brings no
    // message.
    const auto rate = tav::Decimal::parse(answer);
    if (rate && *rate > tav::Decimal(0))
        lines_->ApplyLabelPriceRate(*rate);
}

void frmGoodsIn::PriceTail()
{
    if (RefuseInView())
        return;
    // The adjustment works on the unit_label_prc cells of the grid; the refresh has to follow so
    // that the lines take up the changed prices.
    SharedMantissaHelper().AdjustMantissInGrid(*listGrid_, QStringLiteral("unit_label_prc"));
    lines_->RefreshLabelPrices();
}

// Does the serial step of Save without saving, then sets default quantities, a step Save does not
// call itself.
void frmGoodsIn::AutoCreateSerNo()
{
    listGrid_->commitEdit();
    GoodsInSerNo::CreateSerialNumbers(*listGrid_);
    GoodsInSerNo::DefaultLineQuantities(*listGrid_);
}

// ---- goods-id finder ----

void frmGoodsIn::ShowGoodsIdFinder(bool show)
{
    frameGoodsID_->setVisible(show);
}

// Runs from the zero timer set in Form_Load, so the user may have left the cell since the key
// press. The list is refreshed only if the current column is still goods_id.
void frmGoodsIn::RefreshGoodsIdFinder()
{
    const int column = listGrid_->columnIndex(GoodsId);
    if (column < 0 || listGrid_->currentColumn() != column)
        return;
    // The rows do not come back from this call: goodsIdListChanged reports them, and
    // ShowGoodsIdRows then fills the table.
    lines_->RefreshGoodsIdList(listGrid_->value(column).toString());
}

void frmGoodsIn::ShowGoodsIdRows()
{
    const tav::RecordSetPtr rows = lines_->GoodsIdListRows();
    // A null record set empties the table, so rows of an earlier lookup do not stay behind.
    lstGoodsId_->setRowCount(rows ? rows->count() : 0);
    for (int r = 0; rows && r < rows->count(); ++r) {
        // The table takes ownership of each item and deletes the one it replaces, so nothing has
        // to be freed here.
        lstGoodsId_->setItem(r, 0, new QTableWidgetItem(rows->value(r, QStringLiteral("goods_id")).toString()));
        lstGoodsId_->setItem(r, 1, new QTableWidgetItem(rows->value(r, QStringLiteral("goods_name")).toString()));
    }
}

#include "moc_frmGoodsIn.cpp"
