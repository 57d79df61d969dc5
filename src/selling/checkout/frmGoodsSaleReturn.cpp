/*
 * Takes sold goods back onto the bill whose grid is caller_. RunQuery fetches sold lines and
 * deducts what that bill already returns; the result becomes work_, the set of what can still come
 * back, while listGrid_ only displays it. A serial with a single line goes onto the bill at once;
 * otherwise PickReturnLine notes a line in chosen_ and ConfirmReturn has GetGoodsSale split it.
 * Either way the line is negated, appended through AppendToCaller and reported by ShowAdded.
 */
#include "frmGoodsSaleReturn.h"

#include "BillWindow.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "CheckoutRules.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperServices.h"
#include "HelperWindow.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "SetDataForms.h"
#include "StockDocPlace.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

namespace return_dialog {

const QString SerNo = QStringLiteral("ser_no");
constexpr long ListCaption = 14001;
constexpr long TrayHint = 14003;
constexpr long NoSaleLine = 15001;
constexpr long TooMuch = 15002;
constexpr long NothingChosen = 15003;
constexpr long NotInEntry = 15004;

} // namespace return_dialog

} // namespace

// Lays out three parts: the query frame, whose fields are sent to the server, the list of sold
// lines, and the return frame with store, tray, pieces and weight. The event filter is installed
// on each entry separately, so a new entry needs its own call.
frmGoodsSaleReturn::frmGoodsSaleReturn(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGoodsSaleReturn"));
    setWindowTitle(QStringLiteral("退货"));
    auto* outer = new QVBoxLayout(this);

    auto* query = new tav::BoundContainer(this);
    query->setObjectName(QStringLiteral("frameSer"));
    // the query and return frames stay enabled whatever the window formatting does to frames
    query->setTag(QStringLiteral("Frame"));
    auto* q = new QHBoxLayout(query);
    const auto pair = [](QHBoxLayout* row, QWidget* parent, const QString& field, QWidget* entry) {
        row->addWidget(new tav::BoundLabel(field, parent));
        row->addWidget(entry);
    };
    txtInput_ = tav::createEntry<tav::BoundText>(query, "txtInput", -1, return_dialog::SerNo);
    txtInput_->setEnterMovesOn(false);
    txtInput_->installEventFilter(this);
    pair(q, query, return_dialog::SerNo, txtInput_);
    // The position in txtData_ is not the control's index: the department box is txtData_[2] but
    // carries index 1, and bill_no is txtData_[1] with index 4. Code in this class goes by
    // position. txtNum_ below is built in the same way.
    const std::pair<int, const char*> texts[] = {{0, "cust_name"}, {4, "bill_no"}, {1, "dept_no"}};
    for (const auto& [index, field] : texts) {
        txtData_ << tav::createEntry<tav::BoundText>(query, "txtData", index, QString::fromLatin1(field));
        pair(q, query, QString::fromLatin1(field), txtData_.last());
    }
    // The caller's department travels to the server as its code in txtData(1); the user reads its name.
    txtData_[2]->setReadOnly(true);
    txtData_[2]->setVisible(false);
    txtDeptName_ = new QLineEdit(query);
    txtDeptName_->setObjectName(QStringLiteral("txtDeptName"));
    txtDeptName_->setReadOnly(true);
    txtDeptName_->setFocusPolicy(Qt::NoFocus);
    // Inserted right behind the hidden code box, so that the name stands next to the dept_no
    // label.
    q->insertWidget(q->indexOf(txtData_[2]) + 1, txtDeptName_);
    for (tav::BoundText* t : txtData_)
        t->installEventFilter(this);
    const std::pair<int, const char*> numbers[] = {{0, "wgt"}, {2, "amt"}, {3, "metal_wgt"}};
    for (const auto& [index, field] : numbers) {
        txtNum_ << tav::createEntry<tav::BoundNumber>(query, "txtNum", index, QString::fromLatin1(field));
        pair(q, query, QString::fromLatin1(field), txtNum_.last());
        txtNum_.last()->installEventFilter(this);
    }
    auto* cmdQuery = tav::BoundButton::create(query, "cmdQuery", QStringLiteral("查询"));
    q->addWidget(cmdQuery);
    outer->addWidget(query);

    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    GridHelper::AddColumns(*listGrid_,
                           {"bill_no", "seq_no", "ser_no", "goods_name", "qty", "wgt", "metal_wgt",
                            "sale_prc", "amt", "bill_date", "cust_name", "goods_sale_seq_no"},
                           {"seq_no", "qty", "wgt", "metal_wgt", "sale_prc", "amt", "goods_sale_seq_no"});
    // The list is for picking only; the amounts to return are typed in the frame below it.
    listGrid_->setAllowUpdate(false);
    outer->addWidget(listGrid_, 1);

    auto* store = new tav::BoundContainer(this);
    store->setObjectName(QStringLiteral("frameStore"));
    store->setTag(QStringLiteral("Frame"));
    auto* s = new QHBoxLayout(store);
    storeCombo_ = tav::createEntry<tav::BoundCombo>(store, "tcbData", 0, QStringLiteral("store_no"));
    trayCombo_ = tav::createEntry<tav::BoundCombo>(store, "tcbData", 1, QStringLiteral("box_no"));
    for (tav::BoundCombo* c : {storeCombo_, trayCombo_}) {
        c->installEventFilter(this);
        pair(s, store, c->dataField(), c);
    }
    txt_qty_ = new tav::BoundNumber(store);
    txt_qty_->setObjectName(QStringLiteral("txt_qty"));
    txt_wgt_ = new tav::BoundNumber(store);
    txt_wgt_->setObjectName(QStringLiteral("txt_wgt"));
    for (tav::BoundNumber* n : {txt_qty_, txt_wgt_}) {
        n->setEnterMovesOn(false); // Enter here confirms the return
        n->installEventFilter(this);
        pair(s, store, n == txt_qty_ ? QStringLiteral("qty") : QStringLiteral("wgt"), n);
    }
    auto* cmdOk = tav::BoundButton::create(store, "cmdOk", QStringLiteral("确定"));
    s->addWidget(cmdOk);
    outer->addWidget(store);
    auto* hint = new tav::BoundLabel(QString(), this);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setIndex(2);
    outer->addWidget(hint);
    // what the last return put on the bill behind the dialog
    lblAdded_ = new QLabel(this);
    lblAdded_->setObjectName(QStringLiteral("lblAdded"));
    // Serials and bill numbers are shown literally, even if they contain characters that would
    // read as markup.
    lblAdded_->setTextFormat(Qt::PlainText);
    lblAdded_->setWordWrap(true);
    outer->addWidget(lblAdded_);

    connect(cmdQuery, &QAbstractButton::clicked, this, [this] { QueryReturnLines(); });
    connect(cmdOk, &QAbstractButton::clicked, this, [this] { ConfirmReturn(); });
    connect(listGrid_, &tav::Grid::rowColChanged, this, [this] { PickReturnLine(listGrid_->currentRow()); });
    // Trays are loaded for one store, so a tray chosen under another store must not survive the
    // change.
    connect(storeCombo_, &tav::BoundCombo::rowChosen, this, [this] { SharedHelper().ClearTDBCombo(trayCombo_, true); });
    // a tray typed that is another counter's or another shop's is told as such
    StockDocPlace::TellTrayElsewhere(trayCombo_, storeCombo_, [this] { return StockDocPlace::ShopPlace(objectName(), dept_); });
    connect(trayCombo_, &tav::BoundCombo::focusLeft, this, [this] { ApplyTrayToLines(); });
    resize(980, 520);
}

frmGoodsSaleReturn::~frmGoodsSaleReturn() = default;

// The grid must accept edits, or the dialog does not open. All boxes, the list and the working set
// are emptied before the modal loop, so one dialog object can serve bill after bill.
void frmGoodsSaleReturn::ShowForm(tav::Grid* grid, const QString& deptNo, const QString& procedureName)
{
    // over the window it serves, which takes the keyboard back whatever the answer
    const tav::DialogOwner owner(this, grid);
    caller_ = grid;
    dept_ = deptNo.trimmed();
    if (!grid || !grid->allowUpdate()) {
        SharedHelper().ShowLocalMessage(return_dialog::NotInEntry);
        return;
    }
    procedure_ = procedureName.trimmed();
    // Every opening starts from the server's figures: a working set of another bill (or another kind
    // of sale) must never be returned into this one.
    work_.reset();
    chosen_.reset();
    SharedFormHelper().FormatForm(this, false);
    txtInput_->clear();
    for (tav::BoundText* t : txtData_)
        t->clear();
    for (tav::BoundNumber* n : txtNum_)
        n->setValue(std::nullopt);
    for (tav::BoundCombo* c : {storeCombo_, trayCombo_})
        SharedHelper().ClearTDBCombo(c, true);
    txt_qty_->setValue(std::nullopt);
    txt_wgt_->setValue(std::nullopt);
    SharedGridHelper().ClearGrid(*listGrid_);
    lblAdded_->clear();
    // Set after the loop that clears every txtData_ box; earlier, the department would be wiped
    // and the query would go out without it.
    txtData_[2]->setText(dept_);
    txtDeptName_->setText(DeptName(dept_));
    listGrid_->setCaption(SharedHelper().GetLocalMessage(return_dialog::ListCaption));
    if (auto* hint = findChild<tav::BoundLabel*>(QStringLiteral("Label1")))
        hint->setText(SharedHelper().GetLocalMessage(return_dialog::TrayHint));
    Helper::SetFocus(txtInput_);
    tav::dialogs().exec(*this);
}

// Gives the display name for a department code: empty for an empty code, and the code itself when
// the lookup fails or finds nothing.
QString frmGoodsSaleReturn::DeptName(const QString& deptNo)
{
    if (deptNo.isEmpty())
        return {};
    const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_dept_get"), {QStringLiteral("dept_no"), deptNo});
    // A failed name lookup is not worth a message, and its error must not stay pending for later
    // code to report.
    tav::Err::clear();
    // an unknown department still shows what the caller gave
    return rs && !rs->isEmpty() ? rs->value(0, QStringLiteral("dept_name")).toString().trimmed() : deptNo;
}

// Null means the query failed; an empty set means that nothing is left to return. onBill_ is
// renewed at each call and is non-empty exactly when lines dropped out because this bill already
// takes them back, so callers read it right after the call.
tav::RecordSetPtr frmGoodsSaleReturn::RunQuery()
{
    // Clears older errors, so that one found pending afterwards belongs to this query.
    tav::Err::clear();
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithForm(procedure_, this, QStringLiteral("frameSer"));
    // the server knows the checked returns; the bill on screen knows its own, not yet saved
    onBill_.clear();
    if (rows) {
        // DeductOnBill removes rows and answers the positions they had before; the copy still
        // holds the serial and bill number at those positions for the message.
        const tav::RecordSetPtr before = Helper::CopyRs(rows);
        // Of a line with 3 pieces, a return of -1 on the bill leaves 2, and one of -3 removes the
        // line. When several lines go, the message names the first.
        const QList<int> gone = checkout::DeductOnBill(*rows, *ReturnsOnBill());
        if (!gone.isEmpty())
            onBill_ = SharedHelper().BuildMessage(QStringLiteral("goodsSale.return.onBill"),
                                                  {before->value(gone.first(), return_dialog::SerNo).toString().trimmed(),
                                                   before->value(gone.first(), QStringLiteral("bill_no")).toString().trimmed(),
                                                   before->value(gone.first(), QStringLiteral("seq_no")).toString().trimmed()});
    }
    return rows;
}

// Asks the server why a serial cannot be returned. Empty text means there is no known reason, and
// EnterSerial then reports the serial as not existing.
QString frmGoodsSaleReturn::ReturnedAlready(const QString& serNo) const
{
    // the server's own question beside the return query: sp_…Return_Get asks, sp_…Return_done says why not
    if (serNo.isEmpty() || !procedure_.endsWith(QLatin1String("_Get"), Qt::CaseInsensitive))
        return QString();
    // Cuts the four characters of "_Get", whatever their case, and adds "_done": a procedure
    // ending in Return_Get becomes one ending in Return_done.
    const QString procedure = procedure_.chopped(4) + QStringLiteral("_done");
    const tav::RecordSetPtr why =
        SharedHelper().ExecuteQueryWithParamArray(procedure, {QStringLiteral("ser_no"), serNo});
    tav::Err::clear(); // without an answer the serial is said unknown, as before
    return why && why->count() > 0 ? why->value(0, QStringLiteral("refusal")).toString().trimmed() : QString();
}

// Collects the return lines of the calling grid in the shape DeductOnBill expects, with the
// amounts still negative. Without a caller, or without a goods_sale_no column there, the set stays
// empty and nothing is deducted.
tav::RecordSetPtr frmGoodsSaleReturn::ReturnsOnBill() const
{
    const char* const fields[] = {"goods_sale_no", "goods_sale_seq_no", "qty",      "wgt",
                                  "metal_wgt",     "cost",              "amt",      "sale_amt", "sum_wage"};
    QVector<tav::FieldInfo> info;
    // f == fields[0] compares pointers, not text. That holds because f is taken from the same
    // array; a separate "goods_sale_no" literal might not match.
    for (const char* f : fields)
        info.push_back({QString::fromLatin1(f), f == fields[0] ? tav::FieldType::Text : tav::FieldType::Numeric});
    const tav::RecordSetPtr out = tav::RecordSet::create(info);
    if (!caller_)
        return out;
    const tav::GridModel& m = *caller_->model();
    const int sale = caller_->columnIndex(QStringLiteral("goods_sale_no"));
    if (sale < 0)
        return out;
    for (int r = 0; r < m.rowCount(); ++r) {
        // A row without a sale number takes back no sold line and must not reduce one.
        if (m.text(r, sale).trimmed().isEmpty())
            continue;
        const int row = out->addRow();
        // A cell without a number counts as 0; a column the grid lacks leaves the field unset.
        for (const char* f : fields) {
            const int c = caller_->columnIndex(QString::fromLatin1(f));
            if (c >= 0)
                out->setValue(row, QString::fromLatin1(f), f == fields[0] ? QVariant(m.text(r, c).trimmed())
                                                                           : m.number(r, c).value_or(tav::Decimal(0)).toVariant());
        }
    }
    return out;
}

// Expects the line after NegateLines: a quantity of -2 on the bill is reported as 2.
void frmGoodsSaleReturn::ShowAdded(const tav::RecordSet& line)
{
    if (line.count() == 0)
        return;
    const QString bill = line.value(0, QStringLiteral("bill_no")).toString().trimmed();
    const QString seq = line.value(0, QStringLiteral("goods_sale_seq_no")).toString().trimmed();
    const auto figure = [&](const char* field) {
        // the line stands negated on the bill: the pieces and weight taken back are shown as such
        return (-tav::toDecimal(line.value(0, QString::fromLatin1(field))).value_or(tav::Decimal(0))).normalized().toString();
    };
    lblAdded_->setText(SharedHelper().BuildMessage(
        QStringLiteral("goodsSale.return.added"),
        {line.value(0, return_dialog::SerNo).toString().trimmed(), bill, seq, figure("qty"), figure("wgt")}));
    // a listed line with nothing left to return is no longer offered
    if (work_ && work_->count() > 0)
        return;
    tav::GridModel& m = *listGrid_->model();
    const int billCol = listGrid_->columnIndex(QStringLiteral("bill_no"));
    const int seqCol = listGrid_->columnIndex(QStringLiteral("goods_sale_seq_no"));
    // Runs from the bottom up, because removing a row moves the ones below it: going down, the row
    // that slides into the gap would be skipped.
    for (int r = m.rowCount() - 1; r >= 0; --r)
        if (m.text(r, billCol).trimmed().compare(bill, Qt::CaseInsensitive) == 0 && m.text(r, seqCol).trimmed() == seq)
            m.removeRows(r, 1);
}

QString frmGoodsSaleReturn::AddedText() const
{
    return lblAdded_->text();
}

void frmGoodsSaleReturn::ShowList(const tav::RecordSetPtr& rows)
{
    SharedGridHelper().ClearGrid(*listGrid_);
    if (rows && rows->count() > 0)
        SharedGridHelper().FillRsToGridNoSplash(*listGrid_, rows);
    // the list shows sold lines only, not an empty one to pick
    listGrid_->model()->setRowCount(rows ? rows->count() : 0);
}

// Handles a scanned serial. One matching line is returned whole without a further question,
// several are listed for ConfirmReturn, and a serial already on the bill is refused before the
// server is asked.
void frmGoodsSaleReturn::EnterSerial()
{
    const QString ser = txtInput_->text().trimmed();
    if (caller_ && SharedGridHelper().FindStringFromGridByName(*caller_, return_dialog::SerNo, ser) >= 0) {
        SharedHelper().ShowErrorMessage(QStringLiteral("main.singleSerNo.remainExit"), {ser});
        return;
    }
    const tav::RecordSetPtr rows = RunQuery();
    // A failed query shows its error if one is pending and changes neither the list nor the
    // working set.
    if (!rows) {
        if (tav::Err::pending()) {
            SetData::ShowErrorDescription(tav::Err::current().description);
            tav::Err::clear();
        }
        return;
    }
    if (rows->count() == 0) {
        // The reasons are tried in order: already on this bill, refused by the server, unknown.
        // The second costs a query, so it is asked only when the first does not apply.
        const QString done = onBill_.isEmpty() ? ReturnedAlready(ser) : QString();
        if (!onBill_.isEmpty())
            SharedHelper().ShowMessage(onBill_);
        else if (!done.isEmpty())
            SharedHelper().ShowMessage(done);
        else
            SharedHelper().ShowMessage(QStringLiteral("main.serNo.notExists"), {txtInput_->text()});
        // the serial stays selected in its box: the next one scanned replaces it
        Helper::SetFocus(txtInput_);
        txtInput_->selectAll();
        return;
    }
    work_ = Helper::CopyRs(rows);
    chosen_.reset();
    if (work_->count() == 1) {
        // Asked before anything is negated or appended, so a refusal leaves the bill as it was.
        if (!CallerTakesMember(*work_, 0))
            return;
        // the one line comes back whole; nothing of it stays returnable in the working set
        const tav::RecordSetPtr line = Helper::CopyRs(work_);
        checkout::NegateLines(*line);
        AppendToCaller(line, false);
        // Emptied before ShowAdded, which removes the line from the list only when the working set
        // has nothing left.
        work_->clearRows();
        ShowAdded(*line);
        // Lets the new line and the note be painted before the next scan. The focus is set
        // afterwards, so that events handled here cannot take it away.
        QApplication::processEvents();
        Helper::SetFocus(txtInput_);
        txtInput_->selectAll();
        return;
    }
    ShowList(work_);
}

// Unlike EnterSerial this only lists, even when a single line is found; nothing goes onto the bill
// until the user confirms.
void frmGoodsSaleReturn::QueryReturnLines()
{
    const tav::RecordSetPtr rows = RunQuery();
    if (rows && rows->count() > 0) {
        ShowList(rows);
        work_ = Helper::CopyRs(rows);
        chosen_.reset();
        return;
    }
    // An empty result empties the list, while a failed query leaves the old rows standing.
    if (rows)
        ShowList(rows);
    tav::Err::clear();
    // found, but already on this bill: said as such, not as nothing found
    if (rows && !onBill_.isEmpty())
        SharedHelper().ShowMessage(onBill_);
    else
        SharedHelper().ShowMessage(QStringLiteral("main.goods.noRecord"));
}

// Fills the return frame from the working set: the combos take the code as tag and the name as
// text, and pieces and weight propose all that is left of the line.
void frmGoodsSaleReturn::PickReturnLine(int listRow)
{
    const tav::GridModel& m = *listGrid_->model();
    // The current row can also change while the list is cleared or refilled, so a missing set or a
    // row out of range is ignored.
    if (!work_ || listRow < 0 || listRow >= m.rowCount())
        return;
    const QString bill = m.text(listRow, listGrid_->columnIndex(QStringLiteral("bill_no"))).trimmed();
    const auto seq = m.number(listRow, listGrid_->columnIndex(QStringLiteral("goods_sale_seq_no")));
    if (bill.isEmpty() || !seq)
        return;
    // The line is remembered by bill and sequence number and not by row, because a position in
    // work_ shifts when a fully returned line is removed.
    chosen_ = std::make_pair(bill, int(seq->toDouble()));
    const int row = ChosenRow();
    if (row < 0)
        return;
    storeCombo_->setTag(work_->value(row, QStringLiteral("store_no")).toString().trimmed());
    storeCombo_->setText(work_->value(row, QStringLiteral("store_name")).toString().trimmed());
    trayCombo_->setTag(work_->value(row, QStringLiteral("box_no")).toString().trimmed());
    trayCombo_->setText(work_->value(row, QStringLiteral("box_name")).toString().trimmed());
    txt_qty_->setValue(tav::toDecimal(work_->value(row, QStringLiteral("qty"))));
    txt_wgt_->setValue(tav::toDecimal(work_->value(row, QStringLiteral("wgt"))));
}

// Finds the picked line in the working set again, or answers -1 when nothing is picked or the line
// has gone. The list's goods_sale_seq_no is compared with seq_no here, and bill numbers match
// regardless of case.
int frmGoodsSaleReturn::ChosenRow() const
{
    if (!work_ || !chosen_)
        return -1;
    for (int r = 0; r < work_->count(); ++r)
        if (work_->value(r, QStringLiteral("bill_no")).toString().trimmed().compare(chosen_->first, Qt::CaseInsensitive) == 0
            && work_->value(r, QStringLiteral("seq_no")).toInt() == chosen_->second)
            return r;
    return -1;
}

// Writes the tray into work_, from where GetGoodsSale copies it onto the returned line; the tray
// has to be applied before the return is confirmed.
void frmGoodsSaleReturn::ApplyTrayToLines()
{
    if (!work_)
        return;
    const int chosen = ChosenRow();
    for (int r = 0; r < work_->count(); ++r) {
        // With a picked line only that one gets the tray, without one every line does. If the
        // picked line is no longer in the set, chosen is -1 and no row is changed.
        if (chosen_ && r != chosen)
            continue;
        work_->setValue(r, QStringLiteral("box_no"), trayCombo_->tag().trimmed());
        work_->setValue(r, QStringLiteral("box_name"), trayCombo_->text().trimmed());
    }
}

// Returns the typed amounts of the picked line, then drops the pick and brings the list in step
// with work_. This happens after a refusal too, where work_ is unchanged and the same lines are
// listed again.
void frmGoodsSaleReturn::ConfirmReturn()
{
    if (!work_ || !chosen_) {
        SharedHelper().ShowLocalMessage(return_dialog::NothingChosen);
        return;
    }
    // Pieces are whole numbers, with halves going to the even one: 2.5 becomes 2 and 3.5 becomes
    // 4. The weight is used as typed.
    const tav::Decimal qty = txt_qty_->value().value_or(tav::Decimal(0)).rounded(0, tav::Decimal::Rounding::HalfEven);
    const tav::Decimal wgt = txt_wgt_->value().value_or(tav::Decimal(0));
    GetGoodsSale(qty, wgt);
    chosen_.reset();
    // Read after the return and not before, because ShowAdded may already have taken the row out
    // of the list.
    const int listRow = listGrid_->currentRow();
    if (work_->count() > 0)
        ShowList(work_);
    else if (listRow >= 0)
        SharedGridHelper().RemoveCurrentRow(*listGrid_);
}

// Moves part or all of the picked line onto the bill. The checks come first and SplitReturnLine is
// the first step that changes work_, so a false answer leaves both the working set and the bill as
// they were.
bool frmGoodsSaleReturn::GetGoodsSale(const tav::Decimal& qty, const tav::Decimal& wgt)
{
    if (!work_)
        return false;
    const int row = ChosenRow();
    if (row < 0) {
        SharedHelper().ShowLocalMessage(return_dialog::NoSaleLine);
        return false;
    }
    const tav::Decimal zero(0);
    // Nothing was typed, so it ends without a message.
    if (qty + wgt == zero)
        return false;
    // A one-record copy: SplitReturnLine turns it into the returned part while the row in work_
    // keeps the rest.
    const tav::RecordSetPtr line = work_->filtered([row](const tav::RecordSet&, int r) { return r == row; });
    const bool byWeight = checkout::ReturnedByWeight(*work_, row);
    // The measure the goods are kept by must be given: a line kept by weight is refused with 1
    // piece and weight 0, and one kept by pieces with a weight but no piece.
    if ((byWeight && wgt == zero) || (!byWeight && qty == zero)) {
        SharedHelper().ShowMessage(QStringLiteral("main.stockManagement.noMatch"),
                                   {work_->value(row, return_dialog::SerNo).toString()});
        return false;
    }
    // Has to come before the split, which would already have taken the amounts out of the working
    // set when the bill says no.
    if (!CallerTakesMember(*work_, row))
        return false;
    // Negative amounts are caught first, so the split never runs with them. From a row of 3 pieces
    // weighing 12.6, returning 1 and 4.2 leaves 2 and 8.4 in work_; asking for 4 pieces is too
    // much.
    if (qty < zero || wgt < zero
        || checkout::SplitReturnLine(*work_, row, *line, qty, wgt) == checkout::SplitResult::TooMuch) {
        SharedHelper().ShowLocalMessage(return_dialog::TooMuch);
        SharedHelper().ShowErrorMessage(QStringLiteral("main.goodsSale.noSale"));
        return false;
    }
    // Comes after the split, which compares positive amounts with what is left.
    checkout::NegateLines(*line);
    AppendToCaller(line, true);
    ShowAdded(*line);
    return true;
}

// Asks the bill around the caller's grid whether it accepts goods sold to this member. The answer
// is yes when there is no caller, no vip_no in the rows, no BillWindow among the parents or no
// such method on it.
bool frmGoodsSaleReturn::CallerTakesMember(const tav::RecordSet& rows, int row) const
{
    if (!caller_ || !rows.hasField(QStringLiteral("vip_no")))
        return true;
    for (QWidget* w = caller_; w; w = w->parentWidget())
        if (auto* bill = qobject_cast<BillWindow*>(w)) {
            bool takes = true;
            // The method is called by name through Qt's meta-object, so this dialog does not
            // depend on the concrete bill class. It must be invokable with exactly this signature;
            // after a rename the check would quietly answer yes. The direct call is what makes the
            // return value available at once.
            if (bill->metaObject()->indexOfMethod("AcceptReturnMember(QString,QString,QString)") >= 0)
                QMetaObject::invokeMethod(bill, "AcceptReturnMember", Qt::DirectConnection, Q_RETURN_ARG(bool, takes),
                                          Q_ARG(QString, rows.value(row, QStringLiteral("vip_no")).toString()),
                                          Q_ARG(QString, rows.value(row, QStringLiteral("vip_name")).toString()),
                                          Q_ARG(QString, rows.value(row, return_dialog::SerNo).toString()));
            return takes;
        }
    return true;
}

// Appends the negated lines to the bill's grid, with the serial as the key field. withSums only
// selects the fill call; the bill's CalculateAmt runs in both cases when it exists.
void frmGoodsSaleReturn::AppendToCaller(const tav::RecordSetPtr& lines, bool withSums)
{
    if (!caller_)
        return;
    if (withSums)
        SharedGridHelper().FillRSToGrid(*caller_, lines, return_dialog::SerNo);
    else
        SharedGridHelper().FillRSToGridOnlyData(*caller_, lines, return_dialog::SerNo);
    // the sale's totals follow its lines
    for (QWidget* w = caller_; w; w = w->parentWidget())
        if (auto* bill = qobject_cast<BillWindow*>(w)) {
            if (bill->metaObject()->indexOfMethod("CalculateAmt()") >= 0)
                QMetaObject::invokeMethod(bill, "CalculateAmt", Qt::DirectConnection);
            // Only the nearest bill window recalculates, not one that might enclose it.
            break;
        }
}

// Enter means something different in each place: in the serial box it looks up and may return at
// once, in pieces or weight it confirms, and elsewhere it moves to the next field. The handled
// keys are swallowed so that the dialog does not act on them as well.
bool frmGoodsSaleReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == txtInput_) {
            EnterSerial();
            return true;
        }
        if (enter && (watched == txt_qty_ || watched == txt_wgt_)) {
            ConfirmReturn();
            return true;
        }
        // the query's boxes and the combos move on with Enter
        auto* field = qobject_cast<QWidget*>(watched);
        // A key that a child passes up also arrives here; the focus test leaves such keys to the
        // normal handling.
        if (enter && field && field->hasFocus() && SetData::EnterToTab(const_cast<QKeyEvent*>(key)))
            return true;
    }
    // a combo left takes the code of the row it shows (before the tray is applied to the lines)
    if (event->type() == QEvent::FocusOut && (watched == storeCombo_ || watched == trayCombo_)
        && tav::isFieldFocusChange(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)))
        SetData::RestoreOnLostFocus(static_cast<QWidget*>(watched));
    // The lists are fetched on entering a combo, so the trays offered belong to the store whose
    // code is in storeCombo_ at that moment.
    if (event->type() == QEvent::FocusIn) {
        // An exception must not leave a Qt event handler, so a failed load becomes a message and
        // the focus change goes on.
        try {
            if (watched == storeCombo_)
                SharedHelper().GetStore(storeCombo_, dept_);
            else if (watched == trayCombo_)
                SharedHelper().GetBox(trayCombo_, dept_, storeCombo_->tag().trimmed());
        } catch (const std::exception& e) {
            SharedHelper().ShowErrorMessage(QString::fromUtf8(e.what()));
        }
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmGoodsSaleReturn.cpp"
