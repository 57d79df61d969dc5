#include "frmGoods.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "EntryBehaviour.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "SetDataForms.h"
#include "WindowFit.h"
#include "FieldFlowLayout.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString FrameMain = QStringLiteral("FrameMain");
const QString SerNoFlowForm = QStringLiteral("frmSerNoFlow");

// One entry of a frame: the control's array name and index, its data field and, for a combo, the
// field that holds the name shown.
struct Entry
{
    const char* name;
    int index;
    const char* field;
    const char* nameField = nullptr;
};

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

struct frmGoods::Private
{
    formHandler handler;

    tav::BoundText* serNo = nullptr;   // txtData(0), the key
    tav::BoundText* goodsId = nullptr; // txtData(1)
    tav::BoundText* goodsName = nullptr;
    tav::BoundCombo* saleKind = nullptr; // tcbData(0)
    tav::BoundCombo* saleType = nullptr; // tcbData(1)
    QList<tav::BoundCombo*> catalogueCombos; // tcbData(3) … tcbData(6)
    tav::BoundCheck* chkok = nullptr;
    tav::BoundText* goTo = nullptr; // bill_no
    tav::BoundContainer* frameNo = nullptr;
    tav::BoundContainer* frameStone = nullptr;
    tav::BoundContainer* frameCost = nullptr;

    // The goods id that the last catalogue look-up found, in the catalogue's spelling; empty after a
    // failed look-up and for a new record. Save trusts the goods id only while the field still
    // holds this id, so an id checked for another record or since changed is never taken on trust.
    QString foundGoodsId;
};

frmGoods::frmGoods(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("frmGoods"));
    BuildLayout();
    tav::keepEntryWidths(this);
    Form_Load();
}

frmGoods::~frmGoods() = default;

formHandler& frmGoods::Handler()
{
    return d->handler;
}

void frmGoods::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(this, QStringLiteral("toolbar"));
    auto* outer = tav::scrollBody(this, toolbar);
    const auto button = [this, toolbar](const char* name, const QString& caption) {
        return toolbar->addButton(name, caption);
    };
    button("cmdadd", QStringLiteral("新增"));
    button("cmdedit", QStringLiteral("修改"));
    button("cmdsave", QStringLiteral("保存"));
    button("cmddele", QStringLiteral("删除"));
    button("cmdcancel", QStringLiteral("撤销"));
    tav::setButtonShown(button("cmdprint", QStringLiteral("打印")), false);
    button("cmdRefreshData", QStringLiteral("刷新"))->setToolTip(QStringLiteral("刷新连接"));
    button("cmdsearch", QStringLiteral("查询"));
    button("cmd_exit", QStringLiteral("退出"));
    // The go-to box stays in sight whatever the toolbar folds away.
    auto* goToRow = new QHBoxLayout;
    goToRow->addWidget(new tav::BoundLabel(QStringLiteral("转到"), this));
    d->goTo = new tav::BoundText(this);
    d->goTo->setObjectName(QStringLiteral("bill_no"));
    // Enter in the go-to box shows the record instead of moving on.
    d->goTo->setEnterMovesOn(false);
    goToRow->addWidget(d->goTo);
    goToRow->addWidget(tav::BoundButton::create(this, "redirect", QStringLiteral("转到")));
    auto* flow = tav::BoundButton::create(this, "cmdSerNoFlow", QStringLiteral("条码流水"));
    goToRow->addWidget(flow);
    goToRow->addStretch();
    outer->addLayout(goToRow);

    const auto frame = [this](const char* name, const QString& caption) {
        auto* f = new tav::BoundContainer(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setCaption(caption);
        return f;
    };
    // Lays out the entries of a frame in label/control pairs, `columns` pairs to a row; a frame of
    // three or more columns takes as many as its width holds.
    const auto fill = [](tav::BoundContainer* f, std::initializer_list<Entry> entries, int columns,
                         bool numbers) -> QLayout* {
        auto* flow = columns >= 3 ? new tav::FieldFlowLayout(f) : nullptr;
        auto* grid = flow ? nullptr : new QGridLayout(f);
        int i = 0;
        for (const Entry& e : entries) {
            const QString field = QString::fromLatin1(e.field);
            auto* label = new tav::BoundLabel(field, f);
            label->setObjectName(QStringLiteral("lbl") + field);
            QWidget* control = nullptr;
            if (e.nameField) {
                auto* c = new tav::BoundCombo(f);
                c->setLayoutName(QString::fromLatin1(e.nameField));
                c->setDataField(field);
                c->setIndex(e.index);
                control = c;
            } else if (numbers) {
                auto* n = new tav::BoundNumber(f);
                n->setDataField(field);
                n->setIndex(e.index);
                control = n;
            } else {
                auto* t = new tav::BoundText(f);
                t->setDataField(field);
                t->setIndex(e.index);
                control = t;
            }
            control->setObjectName(QString::fromLatin1(e.name));
            if (flow) {
                flow->addPair(label, control);
            } else {
                grid->addWidget(label, i / columns, 2 * (i % columns));
                grid->addWidget(control, i / columns, 2 * (i % columns) + 1);
            }
            ++i;
        }
        return flow ? static_cast<QLayout*>(flow) : grid;
    };

    auto* frameMain = frame("FrameMain", QStringLiteral("基本资料"));
    auto* mainFlow = static_cast<tav::FieldFlowLayout*>(fill(frameMain,
                                 {{"txtData", 0, "ser_no"},
                                  {"txtData", 1, "goods_id"},
                                  {"txtData", 2, "goods_name"},
                                  {"tcbData", 0, "sale_kind_no", "sale_kind_name"},
                                  {"tcbData", 1, "sale_type_no", "sale_type_name"},
                                  {"tcbData", 2, "stock_manage_no", "stock_manage_name"},
                                  {"tcbData", 3, "goods_type_no", "goods_type_name"},
                                  {"tcbData", 4, "metal_no", "metal_name"},
                                  {"tcbData", 5, "kind_no", "kind_name"},
                                  {"tcbData", 6, "stone_no", "stone_name"},
                                  {"tcbData", 7, "supplier_no", "supplier_name"}},
                                 3, false));
    // The status box: ticked, the piece is not held in stock. The framework reads a box of this
    // name as the record's checked flag, which stops Edit and Delete.
    d->chkok = new tav::BoundCheck(QStringLiteral("NoStock"), frameMain);
    d->chkok->setObjectName(QStringLiteral("Chkok"));
    d->chkok->setDataField(QStringLiteral("status"));
    mainFlow->addPair(nullptr, d->chkok);
    outer->addWidget(frameMain);

    auto* middle = new QHBoxLayout;
    d->frameNo = frame("FrameNo", QStringLiteral("重量"));
    fill(d->frameNo,
         {{"txtNum", 3, "wgt"}, {"txtNum", 9, "metal_wgt"}, {"txtNum", 10, "metal_prc"},
          {"txtNum", 11, "metal_loss_rate"}, {"txtNum", 12, "metal_loss_wgt"}},
         1, true);
    middle->addWidget(d->frameNo);
    d->frameStone = frame("FrameStone", QStringLiteral("石料"));
    auto* stoneGrid = static_cast<QGridLayout*>(fill(d->frameStone,
                                  {{"txtNum", 4, "mstone_qty"}, {"txtNum", 5, "mstone_wgt"}, {"txtNum", 7, "astone_qty"},
                                   {"txtNum", 8, "astone_wgt"}},
                                  1, true));
    {
        // the stone texts sit below the stone amounts
        int row = stoneGrid->rowCount();
        for (const Entry& e : {Entry{"txtData", 12, "astone_name"}, Entry{"txtData", 9, "color"},
                               Entry{"txtData", 10, "clarity"}, Entry{"txtData", 11, "cut"}}) {
            const QString field = QString::fromLatin1(e.field);
            auto* label = new tav::BoundLabel(field, d->frameStone);
            label->setObjectName(QStringLiteral("lbl") + field);
            auto* t = new tav::BoundText(d->frameStone);
            t->setObjectName(QString::fromLatin1(e.name));
            t->setDataField(field);
            t->setIndex(e.index);
            stoneGrid->addWidget(label, row, 0);
            stoneGrid->addWidget(t, row, 1);
            ++row;
        }
    }
    middle->addWidget(d->frameStone);
    d->frameCost = frame("FrameCost", QStringLiteral("成本与价格"));
    fill(d->frameCost,
         {{"txtNum", 1, "metal_cost"}, {"txtNum", 0, "stone_cost"}, {"txtNum", 6, "process_wage"},
          {"txtNum", 16, "plating_wage"}, {"txtNum", 17, "stone_wage"}, {"txtNum", 14, "astone_wage"},
          {"txtNum", 15, "mstone_wage"}, {"txtNum", 13, "metal_wage"}, {"txtNum", 19, "wage"},
          {"txtNum", 18, "sale_wage"}, {"txtNum", 2, "cost"}, {"txtNum", 21, "sale_rate"},
          {"txtNum", 20, "label_prc"}},
         3, true); // as many pairs to a row as the window's width holds: one at 1024 wide beside the tree
    middle->addWidget(d->frameCost);
    outer->addLayout(middle);

    auto* frame3 = frame("Frame3", QStringLiteral("其他资料"));
    fill(frame3,
         {{"txtData", 3, "style_no"}, {"txtData", 4, "original_ser_no"}, {"txtData", 5, "certificate"},
          {"txtData", 6, "image_id"}, {"txtData", 7, "size"}, {"txtData", 8, "description"},
          {"txtData", 13, "dimension"}, {"txtData", 14, "remark"}},
         4, false);
    outer->addWidget(frame3);
    outer->addStretch();

    d->serNo = tav::findControl<tav::BoundText>(this, QStringLiteral("txtData"), 0);
    d->goodsId = tav::findControl<tav::BoundText>(this, QStringLiteral("txtData"), 1);
    d->goodsName = tav::findControl<tav::BoundText>(this, QStringLiteral("txtData"), 2);
    d->saleKind = tav::findControl<tav::BoundCombo>(this, QStringLiteral("tcbData"), 0);
    d->saleType = tav::findControl<tav::BoundCombo>(this, QStringLiteral("tcbData"), 1);
    // the sale types are a code list under the sale kind, whose columns every code list shares
    // (kind_no, kind_name): the list is headed by the field it fills, never as the list of kinds
    d->saleType->setProperty(tav::RowSourceControl::CaptionKeyProperty, QStringLiteral("sale_type_name"));
    for (int i : {3, 4, 5, 6})
        d->catalogueCombos << tav::findControl<tav::BoundCombo>(this, QStringLiteral("tcbData"), i);

    connect(flow, &QAbstractButton::clicked, this, [this] { cmdSerNoFlow_Click(); });
    connect(d->saleKind, &tav::BoundCombo::selectedRowChanged, this, [this] { SaleKindChanged(); });

    // Enter moves on, the field with the focus is highlighted and a field left is restored; the
    // serial and goods-id fields run their look-ups first.
    for (const tav::ControlEntry& e : tav::boundControls(this)) {
        switch (e.kind) {
        case tav::ControlKind::TDBText:
        case tav::ControlKind::TextBox:
        case tav::ControlKind::TDBNumber:
        case tav::ControlKind::TDBCombo:
        case tav::ControlKind::CheckBox:
            e.widget->installEventFilter(this);
            break;
        default:
            break;
        }
    }
}

void frmGoods::Form_Load()
{
    formHandler& h = d->handler;
    h.FormLoad(this, d->serNo, QStringLiteral("Goods"), QString(), true);
    h.RouteToolbar();
    // New, Edit and Save take steps of their own around the framework's.
    for (const char* name : {"cmdadd", "cmdedit", "cmdsave"}) {
        auto* b = findChild<QAbstractButton*>(QString::fromLatin1(name));
        disconnect(b, &QAbstractButton::clicked, &h, nullptr);
    }
    connect(findChild<QAbstractButton*>(QStringLiteral("cmdadd")), &QAbstractButton::clicked, this,
            [this] { cmdadd_Click(); });
    connect(findChild<QAbstractButton*>(QStringLiteral("cmdedit")), &QAbstractButton::clicked, this,
            [this] { cmdedit_Click(); });
    connect(findChild<QAbstractButton*>(QStringLiteral("cmdsave")), &QAbstractButton::clicked, this,
            [this] { cmdsave_Click(); });
    LockCatalogueFields(true);
}

void frmGoods::ShowBill(const QString& billNo)
{
    d->handler.MoveBillByNo(billNo);
}

// The goods name and the classification of the catalogue entry are only ever filled from the entry.
void frmGoods::LockCatalogueFields(bool locked)
{
    for (tav::BoundCombo* c : d->catalogueCombos)
        c->setLocked(locked);
    d->goodsName->setLocked(locked);
}

void frmGoods::EnableDetailFrames(bool enabled)
{
    for (QWidget* f : {static_cast<QWidget*>(d->frameNo), static_cast<QWidget*>(d->frameStone),
                       static_cast<QWidget*>(d->frameCost)})
        f->setEnabled(enabled);
}

bool frmGoods::GoodsIdFound() const
{
    return !d->foundGoodsId.isEmpty()
           && d->foundGoodsId.compare(d->goodsId->text().trimmed(), Qt::CaseInsensitive) == 0;
}

void frmGoods::LookUpGoodsId(const QString& goodsId)
{
    Helper& helper = SharedHelper();
    const tav::RecordSetPtr rs = helper.GetGoodsIDRS(goodsId, false);
    if (!rs) {
        // the data layer has told why the statement failed
        d->foundGoodsId.clear();
        return;
    }
    if (rs->count() == 0) {
        helper.ShowMessage(QStringLiteral("goods.check.noGoodsId"), {goodsId});
        d->foundGoodsId.clear();
        return;
    }
    SharedFormHelper().FillRsToContainer(this, FrameMain, rs, true);
    d->foundGoodsId = rs->value(0, QStringLiteral("goods_id")).toString().trimmed();
}

bool frmGoods::CheckSerialInStock(const QString& serNo)
{
    const QString ser = serNo.trimmed();
    if (ser.isEmpty())
        return false;
    const tav::RecordSetPtr rs =
        SharedDataAccessor()->Execute(QStringLiteral("select * from tbGoodsStock_View where ser_no = $1"), false, {ser});
    if (!rs || rs->count() == 0)
        return false;
    SharedHelper().ShowMessage(QStringLiteral("goods.check.SerNo"), {ser});
    // back to the serial once the focus change that led here is over
    QTimer::singleShot(0, d->serNo, [field = d->serNo] { HelperServices::SetFocus(field); });
    return true;
}

void frmGoods::cmdadd_Click()
{
    d->handler.NewBill();
    if (!d->handler.IsNew())
        return;
    d->foundGoodsId.clear();
    // Nothing is chosen for the new piece: no sale kind, sale type, stock management, classification or
    // supplier is the first of its list (the catalogue entry of its goods id brings its own).
    for (tav::BoundCombo* c : findChildren<tav::BoundCombo*>())
        c->clearChoice();
    d->serNo->setEnabled(true);
    d->serNo->setFocus();
    d->chkok->setEnabled(true);
    LockCatalogueFields(true);
    EnableDetailFrames(true);
}

void frmGoods::cmdedit_Click()
{
    // A piece marked as not in stock is not edited here (the button is closed for it as well).
    if (d->chkok->value() != 0)
        return;
    d->handler.EditBill();
    if (!d->handler.IsUpdate())
        return;
    EnableDetailFrames(false);
    d->chkok->setEnabled(false);
}

void frmGoods::cmdsave_Click()
{
    const QString ser = d->serNo->text().trimmed();
    if (ser.isEmpty())
        return;
    // A new record for a serial that is in stock is refused here too, not only when the field is left.
    if (d->handler.IsNew() && CheckSerialInStock(ser))
        return;
    if (GoodsIdFound()) {
        QString no = QStringLiteral("-1");
        d->handler.SaveBill(no);
        return;
    }
    SharedHelper().ShowMessage(QStringLiteral("goods.check.noGoodsId"), {d->goodsId->text().trimmed()});
    HelperServices::SetFocus(d->goodsId);
}

void frmGoods::cmdSerNoFlow_Click()
{
    // the history of the record on the window, whatever the go-to box holds
    const QString ser = d->serNo->text().trimmed();
    if (ser.isEmpty())
        return;
    QWidget* window = FormRegistry::instance().Open(SerNoFlowForm, false);
    if (!window)
        return;
    if (window->metaObject()->indexOfMethod("ShowForm(QString)") >= 0)
        QMetaObject::invokeMethod(window, "ShowForm", Qt::DirectConnection, Q_ARG(QString, ser));
    else
        FormRegistry::instance().Present(window);
}

void frmGoods::GoodsIdLeft()
{
    // A field left empty names no entry: nothing to look up (Save still asks for a found id). This
    // is also what passing through it on the way back to a refused serial does.
    const QString id = d->goodsId->text().trimmed();
    if (id.isEmpty())
        d->foundGoodsId.clear();
    else
        LookUpGoodsId(id);
}

void frmGoods::bill_no_Enter()
{
    d->handler.MoveBillByNo(d->goTo->text().trimmed());
    HelperServices::SetFocus(d->goTo);
}

void frmGoods::SaleKindChanged()
{
    if (!d->handler.isView())
        SharedHelper().ClearTDBCombo(d->saleType, true);
}

void frmGoods::SaleTypeFocused()
{
    SharedHelper().GetKind(d->saleType, d->saleKind->tag().trimmed());
}

bool frmGoods::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (w == d->goTo) {
            if (isEnter(key) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                bill_no_Enter();
                return true;
            }
            return false;
        }
        return SetData::EnterToTab(key);
    }
    case QEvent::FocusIn:
        if (!tav::isFieldFocusChange(w, static_cast<QFocusEvent*>(event)))
            return false;
        if (w == d->saleType)
            SaleTypeFocused();
        SetData::HighlightOnFocus(w);
        return false;
    case QEvent::FocusOut:
        if (!tav::isFieldFocusChange(w, static_cast<QFocusEvent*>(event)))
            return false;
        if (w == d->serNo)
            CheckSerialInStock(d->serNo->text());
        else if (w == d->goodsId)
            GoodsIdLeft();
        SetData::RestoreOnLostFocus(w);
        return false;
    default:
        return false;
    }
}

#include "moc_frmGoods.cpp"
