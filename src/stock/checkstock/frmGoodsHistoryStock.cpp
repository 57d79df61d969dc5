/*
 * Takes and deletes stock snapshots through two server procedures, each of which answers with the
 * list to show. SaveStock and DeleteStock check their input and hand over to ShowAnswer, which
 * adds the operator, runs the procedure and fills the grid from the answer, so no second query
 * follows a change. Only the constructor reads the list separately, through LoadList. A null
 * record set means failure throughout and leaves the grid's rows alone.
 */
#include "frmGoodsHistoryStock.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SetData.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace history_stock {

// Both are message ids and not wording; the constructor has BuildMessage turn them into the text
// shown.
const QString LabelCaption = QStringLiteral("goodsHistoryStock.label.Caption");
const QString GridCaption = QStringLiteral("goodsHistoryStock.Grid.Caption");

} // namespace history_stock

frmGoodsHistoryStock::frmGoodsHistoryStock(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGoodsHistoryStock"));
    setWindowTitle(QStringLiteral("库存快照"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new tav::BoundLabel(QStringLiteral("stock_name"), this));
    txtName_ = tav::createEntry<tav::BoundText>(this, "txtData", 0, QString());
    // the snapshot is named as typed, blanks around the name and all
    txtName_->setKeepsBlanks(true);
    // the window's one field: Enter takes the snapshot, as 保存快照 does, and the field stays for the next
    txtName_->setEnterAction([this] {
        SaveStock();
        Helper::SetFocus(txtName_);
    });
    nameRow->addWidget(txtName_, 1);
    auto* save = tav::BoundButton::create(this, "cmdSaveStock", QStringLiteral("SaveStock"));
    nameRow->addWidget(save);
    auto* exit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    nameRow->addWidget(exit);
    layout->addLayout(nameRow);
    lblMessage_ = new tav::BoundLabel(history_stock::LabelCaption, this);
    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    lblMessage_->setWordWrap(true);
    layout->addWidget(lblMessage_);
    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    listGrid_->setCaption(history_stock::GridCaption);
    // stock_no must stay among the columns even when it is hidden, because DeleteStock finds the
    // snapshot's number there by name.
    for (const char* f : {"stock_no", "stock_name", "stock_date", "create_man_name"})
        listGrid_->addColumn(QString::fromLatin1(f));
    layout->addWidget(listGrid_, 1);
    connect(save, &QAbstractButton::clicked, this, [this] { SaveStock(); });
    connect(exit, &QAbstractButton::clicked, this, [this] { close(); });
    // The signal also brings the column, which is dropped: a double-click on any cell stands for
    // its whole row.
    connect(listGrid_, &tav::Grid::cellDoubleClicked, this, [this](int row, int) { DeleteStock(row); });

    SharedFormHelper().FormatForm(this, false);
    // Set again after FormatForm, so that this text stands whatever the formatting did to the
    // button. The label and the grid caption below are filled in after it as well.
    exit->setText(QStringLiteral("退出"));
    Helper& helper = SharedHelper();
    lblMessage_->setText(helper.BuildMessage(history_stock::LabelCaption));
    listGrid_->setCaption(helper.BuildMessage(history_stock::GridCaption));
    // Comes before the widths are added up, so that they are measured with the list filled.
    LoadList();
    // opens wide enough for every column of its list, the snapshot's maker included
    int columns = 0;
    for (int c = 0; c < listGrid_->columnCount(); ++c)
        if (listGrid_->isColumnVisible(c))
            columns += listGrid_->columnWidth(c);
    // The visible widths get 96 pixels on top, and 560 is the least the window opens with: columns
    // of 400 give 496 and so 560, columns of 600 give 696.
    resize(std::max(columns + 96, 560), 440);
}

frmGoodsHistoryStock::~frmGoodsHistoryStock() = default;

void frmGoodsHistoryStock::LoadList()
{
    // Sorting by stock_no downwards before the limit keeps the 20 highest numbers; without the
    // order the server could return any 20.
    const tav::RecordSetPtr rows = SharedDataAccessor()->Execute(
        QStringLiteral("select * from tbGoodsHistoryStock_view order by stock_no desc limit 20"), false);
    if (rows)
        SharedGridHelper().FillRsToGridNoSplash(*listGrid_, rows);
    else
        SetData::ShowErrorDescription();
}

void frmGoodsHistoryStock::SaveStock()
{
    Helper& helper = SharedHelper();
    // the name travels as typed; only a name of blanks is refused
    const QString name = txtName_->text();
    // Trimming serves this test alone: a name of three blanks is refused, while one with a leading
    // blank is sent with it.
    if (name.trimmed().isEmpty()) {
        helper.ShowErrorMessage(QStringLiteral("goodsHistoryStock.stockName.refuseEmpty"));
        return;
    }
    // Success is told only for a snapshot the server answered with.
    if (ShowAnswer(QStringLiteral("sp_goodsHistoryStock_save"), {QStringLiteral("stock_name"), name}))
        helper.ShowMessage(QStringLiteral("goodsHistoryStock.save.success"), {name});
}

void frmGoodsHistoryStock::DeleteStock(int row)
{
    // The column is looked up by name and may be missing, which gives a negative index. A row
    // outside 0 to rowCount - 1, a missing column or a row without a number ends the call before
    // the user is asked anything.
    const int column = listGrid_->columnIndex(u"stock_no");
    if (row < 0 || row >= listGrid_->rowCount() || column < 0)
        return;
    const QString stockNo = listGrid_->model()->text(row, column).trimmed();
    if (stockNo.isEmpty())
        return;
    Helper& helper = SharedHelper();
    // Nothing has been sent up to here, so a No leaves both server and list as they were.
    if (!helper.ShowYesNoMessageByID(QStringLiteral("goodsHistoryStock.delete.askMessage"), {stockNo}))
        return;
    // The result is not needed: a refusal has been shown by then, and success is seen in the new
    // list.
    ShowAnswer(QStringLiteral("sp_goodsHistoryStock_delete"), {QStringLiteral("stock_no"), stockNo});
}

bool frmGoodsHistoryStock::ShowAnswer(const QString& procName, QVariantList params)
{
    // params is a copy, so the added pair stays out of the caller's list. Saving the name May
    // sends stock_name, May, OPERATOR and the operator's number, in that order.
    params << QStringLiteral("OPERATOR") << OperatorNo();
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(procName, params);
    // a refusal is shown and the list keeps what it showed
    if (!rows) {
        // Without a pending error nothing is shown here, yet the caller still gets false, so
        // SaveStock tells no success.
        if (tav::Err::pending())
            SetData::ShowErrorDescription();
        return false;
    }
    SharedGridHelper().FillRsToGridNoSplash(*listGrid_, rows);
    return true;
}

void frmGoodsHistoryStock::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    QWidget::changeEvent(event);
}

#include "moc_frmGoodsHistoryStock.cpp"
