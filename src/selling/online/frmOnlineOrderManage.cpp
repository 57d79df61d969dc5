/*
 * Runs a worklist of orders: a query fills the upper grid, moving to a row loads that order's
 * lines, payments and history, and three buttons ask the server to move the order. The field
 * shownOrder ties these together. It names the order the lower grids hold, spares a reload while
 * the row still stands for it, and is cleared when the grids no longer count as current. A row is
 * changed locally only after the server has confirmed the move, so no new query is needed. The
 * stock panel is separate and is filled when it is opened.
 */
#include "frmOnlineOrderManage.h"

#include "ValueFormats.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "ControlKind.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "FieldFlowLayout.h"
#include "CommandKeys.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "OnlineOrderState.h"
#include "SetData.h"
#include "WindowFit.h"
#include "frmGridListSet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
namespace online_desk {

const QString QueryFrame = QStringLiteral("frmMain");
// Used both as the column name in the order grid and as the parameter name of the detail query, so
// the two have to stay the same.
const QString OrderNumber = QStringLiteral("OrderNumber");

// The query conditions: data field (the query's parameter) and whether it holds a date.
struct Condition
{
    const char* field;
    bool date;
};
// The sequence here is the sequence on screen, and an entry's position becomes the index of its
// label and its field. OrderBeginDate is third, so it becomes dateData with index 2.
constexpr Condition kConditions[] = {{"OrderNumber", false},   {"OnlineOrderReference", false},
                                     {"OrderBeginDate", true}, {"OrderEndDate", true},
                                     {"RecipientName", false}, {"RecipientTel", false}};

// RunOperation finds isAudited, isCompleted, isScraped and StatusName by name. Without the flag
// column of a move, its button does nothing.
const char* const kOrderColumns[] = {
    "seq_no",          "isScraped",          "isAudited",       "isCompleted",   "isBuildedSalingBill",
    "OrderNumber",     "OnlineOrderReference", "OrderDate",     "ShippingMethod", "DeliveryDateFrom",
    "DeliveryDateTo",  "RecipientName",      "RecipientTel",    "DeliveryAddress", "DeliveryCity",
    "DeliveryState",   "DeliveryPostalCode", "DeliveryCountry", "CustomerNum",   "CustomerName",
    "CustomerTel",     "CustomerAddress",    "OrderRemark",     "CurrencyCode",  "AmountBeforeTax",
    "TaxAmount",       "TotalAmount",        "StatusName"};
const char* const kDetailColumns[] = {"seq", "ItemCode", "Quantity", "UOM", "UnitPrice", "LineAmount", "Remark"};
const char* const kPaymentColumns[] = {"seq", "PaymentMethod", "PaymentReference", "PaymentCurrencyCode", "PaidAmount"};
const char* const kOperatorColumns[] = {"operatorName", "operateTime", "operateName"};
const char* const kStockColumns[] = {"seq_no", "style_no", "box_name", "qty"};

// Taking the array by reference lets the compiler deduce N, so a column added to a list needs no
// count changed elsewhere. Columns are added in array order.
template <std::size_t N>
tav::Grid* makeGrid(QWidget* parent, const char* name, const char* table, const char* const (&fields)[N],
                    const QString& caption)
{
    auto* grid = new tav::Grid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setTableName(QString::fromLatin1(table));
    for (const char* field : fields)
        grid->addColumn(QString::fromLatin1(field));
    grid->setCaption(caption);
    return grid;
}

// The pending error is cleared first, because the exception is what gets reported and a later
// pending test must not report it again. A database error shows its own description, any other
// exception its what() text.
void showFailure(const std::exception& e)
{
    tav::Err::clear();
    const auto* db = dynamic_cast<const tav::DbError*>(&e);
    SetData::ShowErrorDescription(db ? db->info().description : QString::fromUtf8(e.what()));
}

} // namespace online_desk
} // namespace

class frmOnlineOrderManage::Private
{
public:
    explicit Private(frmOnlineOrderManage* window) : q(window) {}

    void BuildLayout();
    void Form_Load();
    void cmdQuery_Click();
    void cmdClear_Click();
    void listResult_RowColChange(int lastRow);
    void ShowCurrentOrder();
    void LoadOrderDetail(const QString& orderNumber);
    void ClearOrderDetail();
    void RunOperation(const onlineorder::Operation& op);
    void cmdCompareStock_Click();
    QString CurrentOrderNumber() const;

    // Points back to the window, which owns this object through d and must not be deleted from
    // here.
    frmOnlineOrderManage* q;
    // The widgets are null until BuildLayout has run. Qt's parent and child ownership deletes
    // them, so nothing here does.
    tav::BoundContainer* frmMain = nullptr;
    tav::BoundContainer* picCompareStock = nullptr;
    tav::Grid* listResult = nullptr;
    tav::Grid* listDetail = nullptr;
    tav::Grid* listPayment = nullptr;
    tav::Grid* listOperator = nullptr;
    tav::Grid* listStock = nullptr;
    tav::BoundButton* cmdQuery = nullptr;
    tav::BoundButton* cmdClear = nullptr;
    tav::BoundButton* cmdCheck = nullptr;
    tav::BoundButton* cmdComplete = nullptr;
    tav::BoundButton* cmdScraping = nullptr;
    tav::BoundButton* cmdCompareStock = nullptr;
    tav::BoundButton* cmdConfigListResult = nullptr;
    // An empty value forces the next ShowCurrentOrder on a real order to load. It changes together
    // with the contents of the three lower grids.
    tav::BoundButton* cmdExit = nullptr;
    // The order whose lines, payments and history the grids below hold ("" when none).
    QString shownOrder;
};

frmOnlineOrderManage::frmOnlineOrderManage(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("frmOnlineOrderManage"));
    setWindowTitle(QStringLiteral("网络订单处理"));
    // Closing the window also deletes it, so a plain pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The layout comes first: Form_Load formats the controls, captions the stock panel and enables
    // buttons, all through pointers that BuildLayout sets.
    d->BuildLayout();
    tav::keepEntryWidths(this);
    d->Form_Load();
}

// Defined here because the unique_ptr needs the complete Private type to delete it, and the header
// only declares that type.
frmOnlineOrderManage::~frmOnlineOrderManage() = default;

void frmOnlineOrderManage::Private::BuildLayout()
{
    using namespace online_desk;
    auto* toolbar = new tav::FoldingToolBar(q, QStringLiteral("toolbar"));
    cmdCheck = toolbar->addButton("cmdCheck", QStringLiteral("审核"));
    cmdComplete = toolbar->addButton("cmdComplete", QStringLiteral("完成"));
    cmdScraping = toolbar->addButton("cmdScraping", QStringLiteral("作废"));
    cmdCompareStock = toolbar->addButton("cmdCompareStock", QStringLiteral("库存对比"));
    cmdConfigListResult = toolbar->addButton("cmdConfigListResult", QStringLiteral("列设置"));
    cmdExit = toolbar->addButton("cmdExit", QStringLiteral("退出"));
    // The body layout returned here takes the condition frame first and the lists below it.
    auto* outer = tav::scrollBody(q, toolbar);

    // The conditions keep their state whatever the window does ("Frame").
    frmMain = new tav::BoundContainer(q);
    frmMain->setObjectName(QueryFrame);
    frmMain->setTag(QStringLiteral("Frame"));
    frmMain->setCaption(QStringLiteral("查询条件"));
    auto* query = new QHBoxLayout(frmMain);
    query->setContentsMargins(8, 20, 8, 8);
    auto* fields = new tav::FieldFlowLayout;
    query->addLayout(fields, 1);
    int index = 0;
    // Labels share one object name, and so do the text fields and the date fields. The index is
    // what tells them apart, and it counts across both field types: text 0 and 1, dates 2 and 3,
    // text 4 and 5.
    for (const Condition& c : kConditions) {
        auto* label = new tav::BoundLabel(QString::fromLatin1(c.field), frmMain);
        label->setObjectName(QStringLiteral("lblCaption"));
        label->setIndex(index);
        QWidget* field = nullptr;
        if (c.date) {
            auto* date = new tav::BoundDate(frmMain);
            date->setDisplayFormat(tav::DateKindPattern);
            date->setDataField(QString::fromLatin1(c.field));
            date->setObjectName(QStringLiteral("dateData"));
            date->setIndex(index);
            field = date;
        } else {
            auto* text = new tav::BoundText(frmMain);
            text->setDataField(QString::fromLatin1(c.field));
            text->setObjectName(QStringLiteral("txtData"));
            text->setIndex(index);
            field = text;
        }
        fields->addPair(label, field);
        ++index;
    }
    cmdQuery = tav::BoundButton::create(frmMain, "cmdQuery", QStringLiteral("查询"));
    cmdClear = tav::BoundButton::create(frmMain, "cmdClear", QStringLiteral("清除"));
    // Top alignment keeps both buttons beside the first line of fields when the frame grows
    // taller.
    query->addWidget(cmdQuery, 0, Qt::AlignTop);
    query->addWidget(cmdClear, 0, Qt::AlignTop);
    outer->addWidget(frmMain);

    // Orders above, the current order's lines, payments and history below; the stock comparison
    // panel at the side, shown on demand.
    listResult = makeGrid(q, "listResult", "tbOnlineOrder", kOrderColumns, QStringLiteral("listResult"));
    listDetail = makeGrid(q, "listDetail", "tbOnlineOrder_dtl", kDetailColumns, QStringLiteral("订单明细"));
    listPayment = makeGrid(q, "listPayment", "tbOnlineOrder_payment", kPaymentColumns, QStringLiteral("付款信息"));
    listOperator = makeGrid(q, "listOperator", "tbOnlineOrder_log", kOperatorColumns, QStringLiteral("操作记录"));
    auto* details = new QSplitter(Qt::Horizontal, q);
    for (tav::Grid* g : {listDetail, listPayment, listOperator})
        details->addWidget(g);
    // The order lines weigh more than payments and history when the width is shared out, 3 to 2 to
    // 2.
    details->setStretchFactor(0, 3);
    details->setStretchFactor(1, 2);
    details->setStretchFactor(2, 2);
    auto* lists = new QSplitter(Qt::Vertical, q);
    lists->addWidget(listResult);
    lists->addWidget(details);
    lists->setStretchFactor(0, 3);
    lists->setStretchFactor(1, 2);

    picCompareStock = new tav::BoundContainer(q, tav::ControlKind::PictureBox);
    picCompareStock->setObjectName(QStringLiteral("picCompareStock"));
    auto* stock = new QVBoxLayout(picCompareStock);
    listStock = makeGrid(picCompareStock, "listStock", "tbGoodsStock", kStockColumns, QString());
    stock->addWidget(listStock);
    picCompareStock->setMinimumWidth(320);
    // Hidden at the start, so opening the window asks for no stock figures.
    picCompareStock->setVisible(false);

    auto* body = new QHBoxLayout;
    // Only the lists stretch, so extra width goes to them while the stock panel keeps at least its
    // 320 pixels.
    body->addWidget(lists, 1);
    body->addWidget(picCompareStock);
    outer->addLayout(body, 1);

    // The lambdas capture the Private object; with q as the context object, Qt drops the
    // connections when the window is destroyed.
    connect(cmdQuery, &QAbstractButton::clicked, q, [this] { cmdQuery_Click(); });
    connect(cmdClear, &QAbstractButton::clicked, q, [this] { cmdClear_Click(); });
    connect(cmdCheck, &QAbstractButton::clicked, q, [this] { RunOperation(onlineorder::Audit); });
    connect(cmdComplete, &QAbstractButton::clicked, q, [this] { RunOperation(onlineorder::Complete); });
    connect(cmdScraping, &QAbstractButton::clicked, q, [this] { RunOperation(onlineorder::Scrap); });
    connect(cmdCompareStock, &QAbstractButton::clicked, q, [this] { cmdCompareStock_Click(); });
    connect(cmdConfigListResult, &QAbstractButton::clicked, q, [this] {
        frmGridListSet dialog(q);
        dialog.ShowForm(*listResult);
    });
    connect(cmdExit, &QAbstractButton::clicked, q, [this] { SharedFormHelper().FormUnLoad(q); });
    // Only the row that was left is passed on, because a move between columns does not change the
    // order.
    connect(listResult, &tav::Grid::rowColChanged, q, [this](int lastRow, int) { listResult_RowColChange(lastRow); });
    // Sorting puts another order under the current row.
    connect(listResult, &tav::Grid::headerClicked, q, [this](int column) {
        SharedGridHelper().SortGridByColumn(*listResult, column);
        ShowCurrentOrder();
    });
}

void frmOnlineOrderManage::Private::Form_Load()
{
    FormHelper& fh = SharedFormHelper();
    try {
        fh.FormatForm(q, false);
        // 查询 and 退出 have the keys of every window's toolbar
        CommandKeys::Wire(q);
        picCompareStock->setCaption(SharedHelper().GetWordChinese(q->objectName(), picCompareStock->objectName()));
        fh.SetControlCaptionStyle(picCompareStock, true);
        // The moves are offered to those who may make them; the server checks again.
        const tav::RecordSetPtr rights = fh.GetButtonRight(q->objectName());
        // An error left by reading the rights is dropped without a message. If no rights came
        // back, granted gives false and all three moves stay disabled.
        tav::Err::clear();
        const auto granted = [&rights](const char* right) {
            return rights && FormState::IsRightGranted(*rights, QString::fromLatin1(right));
        };
        cmdCheck->setEnabled(granted("allow_check"));
        // Completing goes by the same right as auditing, while scrapping goes by the right to
        // delete.
        cmdComplete->setEnabled(granted("allow_check"));
        cmdScraping->setEnabled(granted("allow_dele"));
    } catch (const std::exception& e) {
        online_desk::showFailure(e);
    }
}

// ---- query ------------------------------------------------------------------------------------------

void frmOnlineOrderManage::Private::cmdQuery_Click()
{
    GridHelper& gh = SharedGridHelper();
    try {
        tav::Err::clear();
        // The frame name limits the query to the controls inside frmMain, whose data fields name
        // the parameters.
        const tav::RecordSetPtr rs =
            SharedHelper().ExecuteQueryWithForm(QStringLiteral("sp_onlineOrder_query"), q, online_desk::QueryFrame);
        // A new answer replaces the list and whatever order it showed, also when it failed.
        gh.ClearGrid(*listResult);
        listResult->setCaption(QString());
        // This also empties shownOrder. The new list may begin with the order shown before, and
        // without the clearing ShowCurrentOrder would skip loading it.
        ClearOrderDetail();
        // The error is tested before the record set, so it is told whether or not a set came back.
        // No set and no error ends quietly with an empty list.
        if (tav::Err::pending()) {
            SetData::ShowErrorDescription();
            tav::Err::clear();
            return;
        }
        if (!rs)
            return;
        gh.FillRSToGrid(*listResult, rs, QStringLiteral("seq_no"));
        // A missing order number column gives -1, which max turns into column 0, so the cell asked
        // for has a valid column.
        if (listResult->rowCount() > 0)
            listResult->setCurrentCell(0, std::max(0, listResult->columnIndex(online_desk::OrderNumber)));
        // Called directly because the cell change need not signal a new row. If a signal has
        // already loaded the order, shownOrder ends this call early.
        ShowCurrentOrder();
    } catch (const std::exception& e) {
        online_desk::showFailure(e);
    }
}

void frmOnlineOrderManage::Private::cmdClear_Click()
{
    // Empties the conditions only; the list and the order shown stay as they are until the next
    // query.
    SharedFormHelper().ClearControlsOnContainer(q, online_desk::QueryFrame);
}

// ---- the current order -----------------------------------------------------------------------------

QString frmOnlineOrderManage::Private::CurrentOrderNumber() const
{
    const int row = listResult->currentRow();
    const int column = listResult->columnIndex(online_desk::OrderNumber);
    if (row < 0 || row >= listResult->rowCount() || column < 0)
        return {};
    return listResult->model()->text(row, column).trimmed();
}

void frmOnlineOrderManage::Private::listResult_RowColChange(int lastRow)
{
    // Moving within the row keeps the order shown.
    if (lastRow != listResult->currentRow())
        ShowCurrentOrder();
}

void frmOnlineOrderManage::Private::ShowCurrentOrder()
{
    const QString order = CurrentOrderNumber();
    // Set before the early returns, so the caption follows the current row even when nothing has
    // to be loaded.
    listResult->setCaption(order);
    // Two empty values are equal as well: no order is current and the lower grids were already
    // cleared.
    if (order == shownOrder)
        return;
    if (order.isEmpty()) {
        ClearOrderDetail(); // the empty row after the last order
        return;
    }
    LoadOrderDetail(order);
}

// Grids and name are cleared together. If the name stayed, returning to that order would count as
// already shown and leave the grids empty.
void frmOnlineOrderManage::Private::ClearOrderDetail()
{
    GridHelper& gh = SharedGridHelper();
    for (tav::Grid* g : {listDetail, listPayment, listOperator})
        gh.ClearGrid(*g);
    shownOrder.clear();
}

// Marks the order as shown only after all three grids are done. A failed load leaves shownOrder
// empty, so the next move onto the row tries again.
void frmOnlineOrderManage::Private::LoadOrderDetail(const QString& orderNumber)
{
    GridHelper& gh = SharedGridHelper();
    try {
        tav::Err::clear();
        const DataSetPtr answer = SharedHelper().ExecuteQuery(QStringLiteral("sp_onlineOrder_detail_query"),
                                                              {online_desk::OrderNumber, orderNumber});
        if (!answer) {
            // No rows of the order shown before may stay under this order's number.
            ClearOrderDetail();
            if (tav::Err::pending())
                SetData::ShowErrorDescription();
            tav::Err::clear();
            return;
        }
        // One server call answers for all three grids, and each grid is paired with the name of
        // its result in that answer.
        const std::pair<tav::Grid*, const char*> results[] = {
            {listDetail, "detail"}, {listPayment, "payment"}, {listOperator, "operator"}};
        for (const auto& [grid, name] : results) {
            const QString result = QString::fromLatin1(name);
            // a result the answer lacks empties its grid rather than leaving the previous order's rows
            if (answer->HasResult(result))
                gh.FillRsToGridNoSplash(*grid, answer->GetResult(result));
            else
                gh.ClearGrid(*grid);
        }
        tav::Err::clear();
        shownOrder = orderNumber;
    } catch (const std::exception& e) {
        // The exception may have come after one or two grids were filled, so all three are emptied
        // rather than mixing rows of two orders.
        ClearOrderDetail();
        online_desk::showFailure(e);
    }
}

// ---- audit, complete, scrap ------------------------------------------------------------------------

void frmOnlineOrderManage::Private::RunOperation(const onlineorder::Operation& op)
{
    const int row = listResult->currentRow();
    const QString order = CurrentOrderNumber();
    const int flagColumn = listResult->columnIndex(QString::fromLatin1(op.flag));
    // Without an order in the list there is nothing to move, and nothing to say.
    if (order.isEmpty() || flagColumn < 0)
        return;
    Helper& helper = SharedHelper();
    // The value is optional: an empty flag counts as not done, just like 0.
    const auto flag = listResult->model()->number(row, flagColumn);
    if (flag && !flag->isZero()) {
        helper.ShowLocalMessage(op.doneMessage, {order});
        return;
    }
    // a completed order cannot be scrapped: said before the user is asked to type the word
    if (op.state == onlineorder::Scrap.state) {
        const int completed = listResult->columnIndex(QStringLiteral("isCompleted"));
        // Without the isCompleted column this is nullopt, and the request goes on for the server
        // to decide.
        const auto done = completed >= 0 ? listResult->model()->number(row, completed) : std::nullopt;
        if (done && !done->isZero()) {
            helper.ShowMessage(QStringLiteral("onlineOrder.state.error"), {order, QStringLiteral("已完成")});
            return;
        }
    }
    if (op.state == onlineorder::Scrap.state) {
        const QString word = QString::fromLatin1(onlineorder::ScrapWord);
        // The word is used twice, inside the prompt and as the text the input must match. A false
        // result ends the move before any server call.
        if (!HelperServices::ValidateInputString(helper.GetLocalMessage(onlineorder::ScrapPrompt, {word, order}), word))
            return;
    }
    if (!onlineorder::SetOrderState(order, op.state))
        return;
    // Writing the flag by hand spares a new query, which would rebuild the list and move the
    // current row. After an audit isAudited is 1, so a second click stops at the flag test above.
    listResult->model()->setNumber(row, flagColumn, tav::Decimal(1));
    // States 2 and 8 have their own words; the last branch is left for state 1, scrapped.
    if (const int status = listResult->columnIndex(QStringLiteral("StatusName")); status >= 0)
        listResult->model()->setText(row, status,
                                     op.state == onlineorder::Audit.state      ? QStringLiteral("已审核")
                                     : op.state == onlineorder::Complete.state ? QStringLiteral("已完成")
                                                                               : QStringLiteral("已作废"));
    listResult->commitEdit();
    // the move is in the order's history and in the list's counts at once
    SharedGridHelper().CalculateSumOnGrid(*listResult);
    // Until the reload succeeds no order counts as shown, so the old history is not taken for
    // current.
    shownOrder.clear();
    LoadOrderDetail(order);
    // The caption is read from the button itself, so the message uses the word on screen; if the
    // button is not found, the caption stays empty.
    const auto* button = q->findChild<QWidget*>(QString::fromLatin1(op.button));
    helper.ShowLocalMessage(onlineorder::DoneMessage, {order, button ? tav::captionOf(button) : QString()});
}

// ---- stock comparison ------------------------------------------------------------------------------

void frmOnlineOrderManage::Private::cmdCompareStock_Click()
{
    // Asks about the panel relative to the window, so the toggle follows the panel's own state
    // even while the window itself is not visible.
    const bool show = !picCompareStock->isVisibleTo(q);
    picCompareStock->setVisible(show);
    // Only the panel just shown asks the server; hiding it asks nothing.
    if (!show)
        return;
    try {
        tav::Err::clear();
        // The order is the one current at the click. Moving to another row does not refresh the
        // panel; hiding and showing it asks again.
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_onlineOrder_compareStock"), {QStringLiteral("orderNumber"), CurrentOrderNumber()});
        if (!rs) {
            if (tav::Err::pending())
                SetData::ShowErrorDescription();
            tav::Err::clear();
            return;
        }
        SharedGridHelper().FillRsToGridNoSplash(*listStock, rs);
    } catch (const std::exception& e) {
        online_desk::showFailure(e);
    }
}

#include "moc_frmOnlineOrderManage.cpp"
