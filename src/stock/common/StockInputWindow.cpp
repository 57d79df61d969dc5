#include "StockInputWindow.h"

#include "HelperWindow.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "EntryBehaviour.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "LookupGrids.h"
#include "StockManage.h"
#include "StoreBoxCombos.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString StockStoreNo = QStringLiteral("store_no");
const QString StockBoxNo = QStringLiteral("box_no");

bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
           && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

StockInputWindow::StockInputWindow(const QString& formName, const QString& title, const QString& codeCaption,
                                   const QString& listKey, const QStringList& listColumns)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), listKey_(listKey)
{
    setObjectName(formName);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    // A picker left open must not keep the program running once the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* outer = new QVBoxLayout(this);
    frameCondition_ = new tav::BoundContainer(this);
    frameCondition_->setObjectName(QStringLiteral("frameCondition"));
    // The condition stays usable whatever state the window's controls are put in.
    frameCondition_->setTag(QStringLiteral("Frame"));
    frameCondition_->setCaption(QStringLiteral("重量和数量都为0时，查询本部门相应条码的所有库存情况。"));
    auto* fields = new QGridLayout(frameCondition_);

    txtInput_ = tav::createEntry<tav::BoundText>(frameCondition_, "txtInput", -1, QString());
    txtQty_ = tav::createEntry<tav::BoundNumber>(frameCondition_, "txt_qty", -1, QString());
    txtWgt_ = tav::createEntry<tav::BoundNumber>(frameCondition_, "txt_wgt", -1, QString());
    store_ = tav::createEntry<tav::BoundCombo>(frameCondition_, "tcbData", 0, StockStoreNo);
    store_->setLayoutName(QStringLiteral("store_name"));
    box_ = tav::createEntry<tav::BoundCombo>(frameCondition_, "tcbData", 1, StockBoxNo);
    box_->setLayoutName(QStringLiteral("box_name"));
    txtQty_->setFormat(QStringLiteral("##########0"));
    txtWgt_->setFormat(QStringLiteral("##########0.000"));
    // Enter in these three does the window's own step, never moves on.
    for (tav::BoundControl* c : std::initializer_list<tav::BoundControl*>{txtInput_, txtQty_, txtWgt_})
        c->setEnterMovesOn(false);

    fields->addWidget(new tav::BoundLabel(codeCaption, frameCondition_), 0, 0);
    fields->addWidget(txtInput_, 0, 1);
    fields->addWidget(new tav::BoundLabel(QStringLiteral("qty"), frameCondition_), 0, 2);
    fields->addWidget(txtQty_, 0, 3);
    fields->addWidget(new tav::BoundLabel(QStringLiteral("wgt"), frameCondition_), 0, 4);
    fields->addWidget(txtWgt_, 0, 5);
    fields->addWidget(new tav::BoundLabel(StockStoreNo, frameCondition_), 1, 0);
    fields->addWidget(store_, 1, 1);
    fields->addWidget(new tav::BoundLabel(StockBoxNo, frameCondition_), 1, 2);
    fields->addWidget(box_, 1, 3);
    outer->addWidget(frameCondition_);

    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, const char*> captions[] = {
        {"cmdOK", "确定"}, {"cmdClear", "清除"}, {"cmdCurrentRow", "当前托盘"}, {"cmdAllRow", "全部"}};
    for (const auto& [name, caption] : captions)
        buttons->addWidget(tav::BoundButton::create(this, name, QString::fromUtf8(caption)));
    buttons->addStretch();
    auto* exit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    buttons->addWidget(exit);
    connect(exit, &QAbstractButton::clicked, this, &QWidget::close);
    outer->addLayout(buttons);
    // what the last hand-over put on the bill behind the picker
    lblTaken_ = new QLabel(this);
    lblTaken_->setObjectName(QStringLiteral("lblTaken"));
    lblTaken_->setTextFormat(Qt::PlainText);
    lblTaken_->setWordWrap(true);
    outer->addWidget(lblTaken_);

    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    for (const QString& f : listColumns)
        listGrid_->addColumn(f)->setNumeric(f == u"qty" || f == u"wgt" || f == u"sale_wage" || f == u"label_prc");
    outer->addWidget(listGrid_, 1);

    connect(findChild<QAbstractButton*>(QStringLiteral("cmdOK")), &QAbstractButton::clicked, this, [this] { OK(); });
    connect(findChild<QAbstractButton*>(QStringLiteral("cmdClear")), &QAbstractButton::clicked, this,
            [this] { Clear(); });
    connect(findChild<QAbstractButton*>(QStringLiteral("cmdAllRow")), &QAbstractButton::clicked, this,
            [this] { AllRows(); });
    connect(findChild<QAbstractButton*>(QStringLiteral("cmdCurrentRow")), &QAbstractButton::clicked, this,
            [this] { CurrentRows(); });
    new StoreBoxCombos(store_, box_, [this] { return deptNo_; }, this);
    for (QWidget* w : std::initializer_list<QWidget*>{txtInput_, txtQty_, txtWgt_})
        w->installEventFilter(this);

    SharedFormHelper().FormatForm(this, false);
    txtQty_->setValue(tav::Decimal());
    txtWgt_->setValue(tav::Decimal());
    resize(640, 420);
}

StockInputWindow::~StockInputWindow() = default;

tav::BoundCombo* StockInputWindow::Combo(int index) const
{
    return index == 0 ? store_ : index == 1 ? box_ : nullptr;
}

void StockInputWindow::Open(tav::Grid* grid, const QString& deptNo)
{
    target_ = PickTarget(grid);
    deptNo_ = deptNo.trimmed();
    // A caller that goes away takes its picker with it: nothing is left to write into.
    if (grid)
        connect(grid, &QObject::destroyed, this, &QWidget::close);
    // over the bill it serves, inside the work area, with the keyboard in the code box
    tav::showHelperWindow(this, grid, txtInput_);
    FocusCode();
}

void StockInputWindow::FocusCode()
{
    HelperServices::SetFocus(txtInput_);
}

void StockInputWindow::AskAmount(int stockManage)
{
    const bool byWeight = StockManage::ByWeight(stockManage);
    txtQty_->setValue(tav::Decimal(byWeight ? 0 : 1));
    HelperServices::SetFocus(byWeight ? txtWgt_ : txtQty_);
}

void StockInputWindow::RequireAmount(const QString& caption)
{
    amountRequired_ = true;
    frameCondition_->setCaption(caption);
}

void StockInputWindow::QtyEntered()
{
    HelperServices::SetFocus(txtWgt_);
}

void StockInputWindow::OK()
{
    const QString code = txtInput_->text().trimmed();
    if (code.isEmpty())
        return;
    // The amount is the one on the window: the check before a look-up presets nothing.
    if (CheckCode(code)) {
        const int qty = int(txtQty_->value().value_or(tav::Decimal()).toInt64());
        const tav::Decimal wgt = txtWgt_->value().value_or(tav::Decimal());
        if (amountRequired_ && qty == 0 && wgt.isZero()) {
            // Nothing taken on a guess: the whole lot of a place is rarely what a till sells. The
            // amount the code's stock management asks is preset for the user to confirm.
            SharedHelper().ShowMessage(QStringLiteral("stockPick.amount.required"), {code});
            ScanCheck(code);
            return;
        }
        tav::RecordSetPtr rows = LookUp(code, qty, wgt, store_->tag().trimmed(), box_->tag().trimmed());
        SharedGridHelper().ClearGrid(*listGrid_);
        heldStock_ = rows && !rows->isEmpty() ? rows : nullptr;
        // Asked with no amount, a lot's stock is shown, never taken unseen: the amount fields are
        // empty again after every hand-over, and an Enter too many must not take a whole place.
        const bool wholeStock = qty == 0 && wgt.isZero() && heldStock_
                                && !StockManage::SinglePiece(
                                    StockManage::Code(heldStock_->value(0, QStringLiteral("stock_manage_no"))).value_or(0));
        if (heldStock_ && heldStock_->count() == 1 && !wholeStock)
            Give(heldStock_);
        else if (heldStock_)
            LookupGrids::appendRecords(listGrid_, heldStock_, listKey_);
    }
    FocusCode();
}

void StockInputWindow::AllRows()
{
    if (heldStock_)
        Give(heldStock_);
}

void StockInputWindow::CurrentRows()
{
    const int row = listGrid_->currentRow();
    const int column = listGrid_->columnIndex(StockBoxNo);
    if (!heldStock_ || row < 0 || column < 0 || row >= listGrid_->rowCount())
        return;
    // The tray compared as a code, in memory: no filter text is built from a cell.
    const tav::RecordSetPtr rows = PickRows::WithCode(heldStock_, StockBoxNo, listGrid_->model()->text(row, column));
    if (rows && !rows->isEmpty())
        Give(rows);
}

void StockInputWindow::Clear()
{
    SharedFormHelper().ClearControlsOnContainer(this, QStringLiteral("frameCondition"));
}

QString StockInputWindow::TakenText() const
{
    return lblTaken_->text();
}

QString StockInputWindow::Taking(const QString& key, const tav::RecordSet& rows)
{
    QStringList parts;
    for (int r = 0; r < rows.count(); ++r) {
        QStringList row;
        for (const QString& f : {key, StockStoreNo, StockBoxNo})
            row << PickRows::CodeKey(rows.value(r, f));
        for (const char* f : {"qty", "wgt"})
            row << tav::toDecimal(rows.value(r, QString::fromLatin1(f))).value_or(tav::Decimal()).normalized().toString();
        parts << row.join(u' ');
    }
    return parts.join(u'|');
}

void StockInputWindow::Give(const tav::RecordSetPtr& rows)
{
    if (!rows || rows->isEmpty() || !target_.Accepts())
        return;
    tav::Decimal qty;
    tav::Decimal wgt;
    for (int r = 0; r < rows->count(); ++r) {
        qty += tav::toDecimal(rows->value(r, QStringLiteral("qty"))).value_or(tav::Decimal());
        wgt += tav::toDecimal(rows->value(r, QStringLiteral("wgt"))).value_or(tav::Decimal());
    }
    // code, name, rows, pieces, weight: what the user reads of this hand-over
    const QStringList what{rows->value(0, listKey_).toString().trimmed(),
                           rows->value(0, QStringLiteral("goods_name")).toString().trimmed(),
                           QString::number(rows->count()), qty.normalized().toString(), wgt.rounded(3).toString()};
    Helper& h = SharedHelper();
    // The same rows twice running is the usual slip (Enter, 确定 and 全部 on one look-up): asked first.
    const QString taking = Taking(listKey_, *rows);
    if (taking == lastTaken_ && !h.ShowYesNoMessageByID(QStringLiteral("stockPick.taken.again"), what))
        return;
    if (!HandOver(rows))
        return;
    lastTaken_ = taking;
    lblTaken_->setText(h.BuildMessage(QStringLiteral("stockPick.taken"), what));
    // The code box waits for the next code: an Enter too many there finds no code to ask an amount
    // for, and takes nothing more. What was taken stays told above.
    txtInput_->clear();
    txtQty_->setValue(tav::Decimal());
    txtWgt_->setValue(tav::Decimal());
}

void StockInputWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && tav::heldModifiers(event) == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void StockInputWindow::closeEvent(QCloseEvent* event)
{
    if (!target_.isGone())
        target_.CallBackOnClose();
    QWidget::closeEvent(event);
}

bool StockInputWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == txtInput_ && isEnterKey(event)) {
        if (!ScanCheck(txtInput_->text().trimmed()))
            FocusCode();
        return true;
    }
    if (w == txtQty_ && isEnterKey(event)) {
        QtyEntered();
        return true;
    }
    if (w == txtWgt_ && isEnterKey(event)) {
        OK();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_StockInputWindow.cpp"
