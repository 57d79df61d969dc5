#include "BillWindow.h"

#include "FittingHint.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "CommandKeys.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FieldFlowLayout.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "KeyboardHome.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "SetDataForms.h"
#include "WindowFit.h"
#include "frmGridListSet.h"
#include "frmImage.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// "不允许此操作，请在编辑或新建状态下进行此操作"
constexpr long NotInEditMode = 12002;

const QString SeqNo = QStringLiteral("seq_no");
const QString ImageId = QStringLiteral("image_id");

// The standard toolbar, in the order the bill windows show it.
const std::pair<const char*, const char*> StandardTools[] = {
    {"cmdadd", "新增"},       {"cmdedit", "修改"},        {"cmdsave", "保存"},    {"cmdcancel", "撤销"},
    {"cmddele", "删除"},      {"cmdcheck", "审核"},       {"cmduncheck", "反审核"}, {"cmdfirst", "首单"},
    {"cmdPrevious", "上一单"}, {"cmdnext", "下一单"},     {"cmdlast", "末单"},    {"cmdsearch", "查询"},
    {"cmdprint", "打印"},     {"cmdRefreshData", "刷新"}, {"cmd_exit", "退出"}};

bool isEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

template <typename T>
T* entry(QWidget* parent, const char* name, int index, const QString& field)
{
    return tav::createEntry<T>(parent, name, index, field);
}

} // namespace

BillWindow::BillWindow(const bill::Plan& plan, QWidget* parent) : QWidget(parent), plan_(plan)
{
    setObjectName(plan_.formName);
    setWindowTitle(plan_.title);
    setAttribute(Qt::WA_DeleteOnClose);
    BuildToolBar();
    body_ = tav::scrollBody(this, toolbar_);
    BuildKeyRow();
    BuildHeader();
    BuildFunctionBar();
    BuildGrids();
    BuildBillInfo();
}

BillWindow::~BillWindow()
{
    // A cell left open (a refused value waiting for its correction) is given up, not committed by the
    // focus leaving it while the window's own parts are already gone.
    for (tav::Grid* grid : findChildren<tav::Grid*>())
        grid->cancelEdit();
}

void BillWindow::BuildToolBar()
{
    toolbar_ = new tav::FoldingToolBar(this, QStringLiteral("toolbar"));
    for (const auto& [name, caption] : StandardTools) {
        const char* spelt = qstrcmp(name, "cmdcancel") == 0 ? plan_.cancelName
                            : qstrcmp(name, "cmd_exit") == 0 ? plan_.exitName
                                                             : name;
        toolbar_->addButton(spelt, QString::fromUtf8(caption));
    }
}

void BillWindow::BuildKeyRow()
{
    keyRow_ = new QHBoxLayout;
    keyRow_->addWidget(new tav::BoundLabel(plan_.keyField, this));
    key_ = entry<tav::BoundText>(this, "txtData", 0, plan_.keyField);
    key_->setMinimumWidth(tav::entryMinWidth(key_));
    texts_ << key_;
    fields_ << key_;
    keyRow_->addWidget(key_);
    if (!plan_.checkField.isEmpty()) {
        chkok_ = entry<tav::BoundCheck>(this, "Chkok", -1, plan_.checkField);
        chkok_->setText(plan_.checkField);
        keyRow_->addWidget(chkok_);
    }
    keyRow_->addStretch();
    auto* goTo = entry<tav::BoundText>(this, "bill_no", -1, QString());
    goTo->setMinimumWidth(tav::entryMinWidth(goTo));
    keyRow_->addWidget(goTo);
    keyRow_->addWidget(tav::BoundButton::create(this, "redirect", QStringLiteral("转到")));
    body_->addLayout(keyRow_);
}

void BillWindow::BuildHeader()
{
    frameMain_ = new tav::BoundContainer(this);
    frameMain_->setObjectName(QStringLiteral("frameMain"));
    auto* flow = new tav::FieldFlowLayout(frameMain_);
    const auto place = [](const bill::Field& f, qsizetype next) { return f.place >= 0 ? int(f.place) : int(next); };
    for (const bill::Field& f : plan_.header) {
        QWidget* control = nullptr;
        switch (f.kind) {
        case bill::FieldKind::Text:
            texts_ << entry<tav::BoundText>(frameMain_, "txtData", place(f, texts_.size()), f.field);
            control = texts_.last();
            break;
        case bill::FieldKind::Number:
            numbers_ << entry<tav::BoundNumber>(frameMain_, "txtNum", place(f, numbers_.size()), f.field);
            control = numbers_.last();
            break;
        case bill::FieldKind::Date:
            dates_ << entry<tav::BoundDate>(frameMain_, "dateData", place(f, dates_.size()), f.field);
            control = dates_.last();
            break;
        case bill::FieldKind::Combo:
            combos_ << entry<tav::BoundCombo>(frameMain_, "tcbData", place(f, combos_.size()), f.field);
            if (!f.listName.isEmpty())
                combos_.last()->setLayoutName(f.listName);
            // a field whose label names what it is for heads its list the same way
            if (!f.captionKey.isEmpty() && f.captionKey != f.field && f.captionKey != f.listName)
                combos_.last()->setProperty(tav::RowSourceControl::CaptionKeyProperty, f.captionKey);
            control = combos_.last();
            break;
        }
        fields_ << control;
        flow->addPair(new tav::BoundLabel(f.captionKey.isEmpty() ? f.field : f.captionKey, frameMain_), control);
    }
    // Text(i), Combo(i) … give the control of array place i, whatever the order of the header.
    const auto byPlace = [](const QWidget* a, const QWidget* b) {
        return tav::boundControl(a)->index() < tav::boundControl(b)->index();
    };
    std::stable_sort(texts_.begin(), texts_.end(), byPlace);
    std::stable_sort(numbers_.begin(), numbers_.end(), byPlace);
    std::stable_sort(dates_.begin(), dates_.end(), byPlace);
    std::stable_sort(combos_.begin(), combos_.end(), byPlace);
    body_->addWidget(frameMain_);
    if (plan_.header.isEmpty())
        frameMain_->setVisible(false);
}

void BillWindow::BuildFunctionBar()
{
    // The scan box is made first: it follows the header fields in the Tab and Enter order, before the
    // function buttons.
    QHBoxLayout* scanRow = nullptr;
    if (plan_.scan) {
        scanRow = new QHBoxLayout;
        auto* label = new tav::BoundLabel(plan_.scanCaption, this);
        label->setObjectName(QStringLiteral("lblInput"));
        txtInput_ = entry<tav::BoundText>(this, "txtInput", -1, QString());
        label->setBuddy(txtInput_);
        // Enter in the scan box scans instead of moving on.
        txtInput_->setEnterMovesOn(false);
        txtInput_->setMinimumWidth(tav::entryMinWidth(txtInput_));
        scanRow->addWidget(label);
        scanRow->addWidget(txtInput_);
        scanRow->addWidget(tav::BoundButton::create(this, "cmdOK", QStringLiteral("确定")));
    }
    functions_ = new tav::FoldingToolBar(this, QStringLiteral("functions"));
    bool delRow = false, configGrid = false;
    for (const bill::Button& b : plan_.functions) {
        functions_->addButton(b.name, b.caption);
        // a window's own line delete (PusDelRow) stands in for the standard one: one 删除行 a window
        delRow |= qstrcmp(b.name, "cmdDelRow") == 0 || qstrcmp(b.name, "PusDelRow") == 0;
        configGrid |= qstrcmp(b.name, "cmdConfigGrid") == 0;
    }
    // the grid buttons only where there is a grid
    if (!plan_.grids.isEmpty()) {
        if (!delRow)
            functions_->addButton("cmdDelRow", QStringLiteral("删除行"));
        if (!configGrid)
            functions_->addButton("cmdConfigGrid", QStringLiteral("列设置"));
    }
    if (scanRow) {
        scanRow->addWidget(functions_, 1);
        body_->addLayout(scanRow);
    } else {
        body_->addWidget(functions_);
    }
}

void BillWindow::BuildGrids()
{
    gridRow_ = new QHBoxLayout;
    for (const bill::GridPlan& g : plan_.grids) {
        auto* grid = new tav::Grid(this);
        grid->setObjectName(g.name);
        if (!g.tableName.isEmpty())
            grid->setTableName(g.tableName);
        if (g.columns)
            g.columns(*grid);
        for (const QString& list : g.dropDowns)
            new tav::GridDropDown(list, this);
        grids_ << grid;
        gridRow_->addWidget(grid, 1);
    }
    body_->addLayout(gridRow_, 1);
}

void BillWindow::BuildBillInfo()
{
    // A bill without a check (a settings document) records no maker or checker.
    if (plan_.checkField.isEmpty())
        return;
    auto* info = new tav::BoundContainer(this);
    info->setObjectName(QStringLiteral("frameBillInfo"));
    info->setCaption(QStringLiteral("单据信息："));
    // Left alone by the mode switch: the boxes are the server's record and stay read-only in every mode.
    info->setTag(QStringLiteral("Frame"));
    auto* flow = new tav::FieldFlowLayout(info);
    // They look as the fields that refuse typing look (greyed), so nobody tries to type into them.
    const auto readOnly = [](QWidget* box) {
        tav::boundControl(box)->setLocked(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setEnabled(false);
        return box;
    };
    // The numbers are kept for the controller and the printout; the user reads the names.
    struct Audit
    {
        const char* man;
        const char* date;
        int dateIndex;
    };
    for (const Audit& a : {Audit{"create_man", "create_date", 0}, Audit{"edit_man", "edit_date", 2},
                           Audit{"check_man", "check_date", 1}}) {
        const QString man = QString::fromLatin1(a.man);
        auto* number = entry<tav::BoundText>(info, qPrintable(QStringLiteral("txt") + man), -1, man);
        number->setVisible(false);
        readOnly(number);
        auto* name = entry<tav::BoundText>(info, qPrintable(QStringLiteral("txt") + man + QStringLiteral("_name")), -1,
                                           man + QStringLiteral("_name"));
        flow->addPair(new tav::BoundLabel(man + QStringLiteral("_name"), info), readOnly(name));
        auto* date = entry<tav::BoundDate>(info, "txtdate", a.dateIndex, QString::fromLatin1(a.date));
        date->setKeepsEmpty(true);
        flow->addPair(new tav::BoundLabel(QString::fromLatin1(a.date), info), readOnly(date));
    }
    body_->addWidget(info);
}

void BillWindow::OnClick(const char* name, std::function<void()> slot)
{
    if (QAbstractButton* b = Button(name))
        connect(b, &QAbstractButton::clicked, this, std::move(slot));
}

void BillWindow::ConfigButton(const char* name, tav::Grid* grid)
{
    OnClick(name, [this, grid] {
        frmGridListSet dialog(this);
        dialog.ShowForm(*grid);
    });
}

void BillWindow::NumberRows(tav::Grid* grid)
{
    connect(grid, &tav::Grid::rowColChanged, this,
            [grid] { SharedGridHelper().NumberCurrentRow(*grid, SeqNo); });
}

QTabWidget* BillWindow::TabGrids(const QString& name, const QList<std::pair<tav::Grid*, QString>>& tabs,
                                 int stretch)
{
    auto* box = new QTabWidget(this);
    box->setObjectName(name);
    // The box is no stop of Tab by itself: it would hand the keyboard to the grid of its tab, and Tab
    // from there would turn in a circle through the lines and the function bar, never reaching the
    // header (its tab bar stays a stop, for the tabs by the arrow keys).
    box->setFocusPolicy(Qt::NoFocus);
    for (const auto& [grid, caption] : tabs) {
        gridRow_->removeWidget(grid);
        box->addTab(grid, caption);
    }
    gridRow_->insertWidget(0, box, stretch);
    return box;
}

tav::Grid* BillWindow::GridNamed(const QString& name) const
{
    for (tav::Grid* g : grids_)
        if (g->objectName() == name)
            return g;
    return nullptr;
}

QWidget* BillWindow::CodeEntry()
{
    return txtInput_;
}

QString BillWindow::BillNo() const
{
    return key_->text().trimmed();
}

tav::BoundText* BillWindow::AddMessageLine()
{
    txtMsg_ = new tav::BoundText(this);
    txtMsg_->setObjectName(QStringLiteral("txt_msg"));
    txtMsg_->setReadOnly(true);
    body_->addWidget(txtMsg_);
    return txtMsg_;
}

bool BillWindow::CodesAcceptedByServer(const QString& procedure, const QString& document, const QString& refusalKey)
{
    const tav::RecordSetPtr answer = SharedHelper().ExecuteQueryWithParamArray(
        procedure, {QStringLiteral("bill_no"), BillNo(), QStringLiteral("grid"), document});
    if (!answer)
        return false;
    const QString info = answer->count() > 0 ? answer->value(0, QStringLiteral("info")).toString().trimmed() : QString();
    if (txtMsg_)
        txtMsg_->setText(info);
    if (info.isEmpty())
        return true;
    SharedHelper().ShowErrorMessage(refusalKey, {info});
    return false;
}

bool BillWindow::SaveCodedLines(const QString& codeColumn, const std::function<bool()>& codesAccepted,
                                const std::function<bool()>& linesValid)
{
    // the header's own refusals and the lines, before the codes are put to the server
    if (!SharedFormHelper().ValidateMustInput(this) || !handler_.HoldsLines())
        return false;
    tav::Grid& grid = *listGrid();
    const QString duplicates = SharedGridHelper().ValidateDuplicate(grid, codeColumn);
    if (!duplicates.isEmpty()) {
        SetData::ShowInfo(duplicates);
        return false;
    }
    if (!codesAccepted())
        return false;
    SharedGridHelper().BuildSeqOnGrid(grid, true, true);
    if (!linesValid())
        return false;
    QString billNo = QStringLiteral("-1");
    return handler_.SaveBill(billNo);
}

void BillWindow::LeaveUnchosen(tav::BoundCombo* combo)
{
    if (combo)
        combo->clearChoice();
}

QAbstractButton* BillWindow::Button(const char* name) const
{
    return findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// ---- load and wiring ----

void BillWindow::Load()
{
    handler_.FormLoad(this, key_, plan_.model, plan_.prefix, plan_.initShow);
    QList<QWidget*> lines;
    for (int i = 0; i < plan_.grids.size() && i < grids_.size(); ++i)
        if (plan_.grids[i].billLines)
            lines << grids_[i];
    handler_.SetLineGrids(lines);
    handler_.RouteToolbar({
        {QStringLiteral("cmdadd"), [this] { OnNew(); }},
        {QStringLiteral("cmdedit"), [this] { OnEdit(); }},
        {QStringLiteral("cmdsave"), [this] { OnSave(); }},
        {QStringLiteral("cmdcancel"), [this] { OnCancel(); }},
        {QStringLiteral("cmdCancel"), [this] { OnCancel(); }},
        {QStringLiteral("cmddele"), [this] { OnDelete(); }},
        {QStringLiteral("cmdcheck"), [this] { OnCheck(1); }},
        {QStringLiteral("cmduncheck"), [this] { OnCheck(0); }},
    });
    if (auto* b = Button("cmdDelRow"))
        connect(b, &QAbstractButton::clicked, this, [this] { DeleteRow(); });
    if (auto* b = Button("cmdConfigGrid"))
        connect(b, &QAbstractButton::clicked, this, [this] {
            if (!listGrid())
                return;
            frmGridListSet dialog(this);
            dialog.ShowForm(*listGrid());
        });
    if (auto* b = Button("cmdOK"))
        connect(b, &QAbstractButton::clicked, this, [this] { RunScan(); });
    if (txtInput_) {
        txtInput_->installEventFilter(this);
        connect(&handler_, &formHandler::modeChanged, this, [this] { FollowModeWithScan(); });
        FollowModeWithScan();
    }
    CommandKeys::Wire(this);
    if (plan_.scanIsHome && txtInput_)
        KeyboardHome::SetHome(this, [box = QPointer<QWidget>(txtInput_)] { return box.data(); });
    PlaceInTabOrder();
    WireFields();
    for (int i = 0; i < grids_.size(); ++i)
        WireGrid(grids_[i], plan_.grids[i]);
}

QString BillWindow::CommandTip(const QAbstractButton* button)
{
    return CommandKeys::TipBeforeKey(button);
}

void BillWindow::ShowsComputed(QWidget* box)
{
    if (tav::BoundControl* control = box ? tav::boundControl(box) : nullptr)
        control->setLocked(true);
    if (box)
        box->setFocusPolicy(Qt::NoFocus);
}

void BillWindow::PlaceInTabOrder()
{
    // The scan box follows the last header field, so Enter there lands in it; the lines come next,
    // before the function buttons, so Enter from the header walks into the lines and never stops on
    // 删除行.
    QWidget* after = fields_.size() > 1 ? fields_.last() : nullptr;
    if (txtInput_ && after) {
        QWidget::setTabOrder(after, txtInput_);
        after = txtInput_;
        if (QAbstractButton* ok = Button("cmdOK")) {
            QWidget::setTabOrder(txtInput_, ok);
            after = ok;
        }
    }
    for (tav::Grid* grid : grids_) {
        if (!after)
            break;
        // The grid is one stop of Tab, its views with it: Tab reaching it goes into the view it shows
        // the focus through. Were only the view moved, the grid itself would stay behind in the order
        // (after the function bar) and Tab would enter the lines there a second time, turning in a
        // circle through the lines and the function bar and never reaching the header.
        if (QWidget* view = grid->focusProxy(); view && grid->focusPolicy() == Qt::NoFocus) {
            // (Qt hands a policy on to the proxy: the view keeps its own, and takes clicks)
            const Qt::FocusPolicy own = view->focusPolicy();
            grid->setFocusPolicy(Qt::TabFocus);
            view->setFocusPolicy(own);
        }
        QWidget::setTabOrder(after, grid);
        after = grid;
    }
    // The go-to box finds another bill; it is no field of this one: it stands last, so Enter in the
    // fields moves on through the bill's own fields and never into it.
    QWidget* goTo = findChild<QWidget*>(QStringLiteral("bill_no"));
    QWidget* last = this;
    for (QWidget* w = nextInFocusChain(); w != this && isAncestorOf(w); w = w->nextInFocusChain())
        last = w;
    if (goTo && last != goTo && last != this) {
        QWidget::setTabOrder(last, goTo);
        if (QAbstractButton* redirect = Button("redirect"))
            QWidget::setTabOrder(goTo, redirect);
    }
}

void BillWindow::WireFields()
{
    for (QWidget* field : fields_)
        field->installEventFilter(this);
}

void BillWindow::WireGrid(tav::Grid* grid, const bill::GridPlan& plan)
{
    connect(grid, &tav::Grid::afterColUpdate, this, [this, grid, resolve = plan.resolvesLists](int, int column) {
        if (resolve) {
            SharedGridHelper().FillListOnGrid(*grid, column);
            // the name came with the code typed: Enter goes on to what is still to be typed
            if (const int named = SharedGridHelper().FillNameOfCode(*grid, column); named >= 0)
                grid->passOverNext(named);
        }
        CellEdited(*grid, column);
    });
    if (grid != listGrid())
        return;
    // The row's place in the bill, whatever part of the grid is scrolled into view.
    connect(grid, &tav::Grid::rowColChanged, this, [this, grid] {
        SharedGridHelper().NumberCurrentRow(*grid, SeqNo);
        if (grid->currentRow() != lastPictureRow_)
            ShowLinePicture();
    });
    connect(grid, &tav::Grid::selectionChanged, this, [this] { ShowLinePicture(); });
}

void BillWindow::ShowLinePicture()
{
    tav::Grid* grid = listGrid();
    lastPictureRow_ = grid->currentRow();
    const int column = grid->columnIndex(ImageId);
    if (column < 0 || lastPictureRow_ < 0 || lastPictureRow_ >= grid->rowCount())
        return;
    frmImage::ShowForm(grid->model()->text(lastPictureRow_, column).trimmed());
}

bool BillWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w == txtInput_) {
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
            RunScan();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (!w || !fields_.contains(w))
        return QWidget::eventFilter(watched, event);
    // Enter, the focus colour and the trimming are the program's entry behaviour; the window adds
    // only its combo steps.
    auto* combo = qobject_cast<tav::BoundCombo*>(w);
    if (!combo)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (tav::isFieldFocusChange(w, static_cast<QFocusEvent*>(event)))
            ComboFocused(combo);
        break;
    case QEvent::FocusOut:
        if (tav::isFieldFocusChange(w, static_cast<QFocusEvent*>(event)))
            ComboLostFocus(combo);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BillWindow::ComboLostFocus(tav::BoundCombo* combo)
{
    // The combo's own restore ignores its failures; what the window's step leaves is shown.
    SetData::ShowLostFocusFailure([this, combo] {
        SetData::RestoreOnLostFocus(combo);
        ComboLeft(combo);
    });
}

// ---- scan ----

bool BillWindow::ScanOpen() const
{
    return plan_.scanStartsBill || !handler_.isView();
}

void BillWindow::FollowModeWithScan()
{
    const bool open = ScanOpen();
    // The closed box says why it takes nothing; what was left in it belongs to no bill any more, nor
    // does it once the bill is saved or given up (a box that starts bills stays open in VIEW).
    if (!open || handler_.isView())
        txtInput_->clear();
    tav::setFittingHint(txtInput_, open ? QString() : SetData::GetResourceText(NotInEditMode));
    txtInput_->setEnabled(open);
    if (auto* ok = Button("cmdOK"))
        ok->setEnabled(open);
}

void BillWindow::RunScan()
{
    // A line scanned into a bill that is only shown would be saved by a later Edit, or never.
    if (!ScanOpen()) {
        SharedHelper().ShowLocalMessage(NotInEditMode);
        return;
    }
    const QPointer<tav::BoundText> box = txtInput_;
    Scan();
    // Whatever the scan's answer (a line, or a code refused: unknown, on the bill already, not in
    // stock here), the box holds what was scanned selected, so that the next scan replaces it and is
    // never joined to a refused one. A window that sent the keyboard elsewhere keeps it there.
    if (box && box->isEnabled())
        box->selectAll();
}

bool BillWindow::ScanStockPiece(const QString& deptNo)
{
    return ScanPiece([this, deptNo](const QString& serNo) {
        SharedHelper().GetGoodsStockDefault(listGrid(), serNo, deptNo);
    });
}

bool BillWindow::ScanPiece(const std::function<void(const QString& serNo)>& lookUp)
{
    tav::BoundText* box = ScanBox();
    const QString serNo = box ? box->text().trimmed() : QString();
    if (serNo.isEmpty() || !listGrid())
        return false;
    const int before = listGrid()->rowCount();
    if (!SharedHelper().CheckSerNoDuplice(listGrid(), serNo, QStringLiteral("ser_no")))
        lookUp(serNo);
    Helper::SetFocus(box); // its text selected by the scan's own rule (RunScan)
    return listGrid()->rowCount() > before;
}

// ---- toolbar steps ----

void BillWindow::ShowBill(const QString& billNo)
{
    handler_.MoveBillByNo(billNo);
}

void BillWindow::InputSerNoCallBack(int, int) {}

void BillWindow::OnNew()
{
    const QPointer<QWidget> before = focusWidget();
    handler_.NewBill();
    if (!handler_.IsNew())
        return;
    AfterNew();
    FocusFirstField(before);
}

void BillWindow::FocusFirstField(const QWidget* before)
{
    // A window whose own steps put the focus in a field of its own keeps it (also while another
    // window is active); otherwise the entry begins where the window names or at the first field
    // that takes typing in the Tab order, whatever field the user was in before.
    QWidget* focused = focusWidget();
    if (focused && focused != before && KeyboardHome::TakesTyping(focused) && isAncestorOf(focused))
        return;
    KeyboardHome::Begin(this);
}

void BillWindow::OnEdit()
{
    const QPointer<QWidget> before = focusWidget();
    handler_.EditBill();
    if (!handler_.IsUpdate())
        return;
    AfterEdit();
    // on to the first field to change, never the box that finds another bill
    FocusFirstField(before);
}

bool BillWindow::OnSave()
{
    for (int i = 0; i < plan_.grids.size() && i < grids_.size(); ++i)
        if (plan_.grids[i].numbersOnSave)
            SharedGridHelper().BuildSeqOnGrid(*grids_[i], true, true);
    QString billNo = QStringLiteral("-1");
    return handler_.SaveBill(billNo);
}

void BillWindow::OnCancel()
{
    handler_.CancelBill();
}

void BillWindow::OnDelete()
{
    QString billNo = QStringLiteral("-1");
    handler_.DeleteBill(billNo);
}

void BillWindow::OnCheck(long value)
{
    handler_.CheckBill(value);
}

void BillWindow::DeleteRow()
{
    tav::Grid* grid = listGrid();
    // A shown bill keeps its lines: what is on screen must stay what the server holds.
    if (grid && SharedGridHelper().IsAllowUpdate(*grid, true))
        SharedGridHelper().RemoveCurrentRow(*grid);
}

#include "moc_BillWindow.cpp"
