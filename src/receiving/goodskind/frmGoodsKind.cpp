/*
 * Runs the goods catalogue window: a query frame fills the grid, an edit frame holds one entry at
 * a time, and handler_ carries the window through its view, new and update modes. An entry goes
 * from the edit frame into a record set, from there into the grid by cmdInsert_Click, and is
 * stored when cmdsave_Click calls the controller. A save first takes in an entry still waiting in
 * the edit frame. Save, delete and cancel all end in AfterBillStep, which brings the query frame
 * and the remembered lock in line with the mode reached.
 */
#include "frmGoodsKind.h"

#include "RowSource.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "SetDataForms.h"
#include "frmGridListSet.h"
#include "WindowFit.h"
#include "FieldFlowLayout.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString Model = QStringLiteral("GoodsKind");
const QString EditFrame = QStringLiteral("Frame2");
const QString GoodsId = QStringLiteral("goods_id");

// Edit-frame combos: index, data field, name field, caption key.
struct EditCombo
{
    int index;
    const char* field;
    const char* nameField;
};
// Other methods use these indexes directly: 5, 8 and 9 make up the goods name, 6 and 7 are sale
// kind and sale type, and 4 brings in the goods type's row. An index changed here has to change
// there too.
constexpr EditCombo kEditCombos[] = {
    {4, "goods_type_no", "goods_type_name"}, {5, "metal_no", "metal_name"},
    {6, "sale_kind_no", "sale_kind_name"},   {7, "sale_type_no", "sale_type_name"},
    {8, "stone_no", "stone_name"},           {9, "kind_no", "kind_name"},
    {10, "stock_manage_no", "stock_manage_name"}};

// Query combos: index, data field (the query's parameter), code list, edit combo it fills.
struct QueryCombo
{
    int index;
    const char* field;
    const char* list;
    int editIndex;
};
// The last number links the frames: a metal picked in query combo 1 is also put into edit combo 5,
// a stone from combo 2 into combo 8.
constexpr QueryCombo kQueryCombos[] = {{0, "goodsTypeNo", "goods_type", 4},
                                       {1, "metalNo", "metal", 5},
                                       {2, "stoneNo", "stone", 8},
                                       {3, "kindNo", "kind", 9}};

// BuildLayout finds seq_no, goods_id and the columns with a drop-down again by these names and
// uses the result at once, so a renamed column has to be renamed there as well.
const char* const kGridColumns[] = {"seq_no",          "goods_id",          "goods_type_name", "goods_type_no",
                                    "metal_no",        "metal_name",        "stone_no",        "stone_name",
                                    "kind_no",         "kind_name",         "sale_type_no",    "goods_name",
                                    "sale_type_name",  "stock_manage_no",   "stock_manage_name", "sale_kind_no",
                                    "sale_kind_name"};

// The query frame's goods-id field shares its data field with the key field of the edit frame. While
// the framework builds the header document or puts an answer on the window, the query field stands
// aside: the document names goods_id once, and the answer's entry does not become a query filter.
class QueryIdAside
{
public:
    explicit QueryIdAside(tav::BoundText* field) : field_(field), dataField_(field->dataField())
    {
        // The name is saved above before it is blanked here. The destructor puts it back when the
        // block ends, also when the guarded step throws.
        field_->setDataField(QString());
    }
    ~QueryIdAside() { field_->setDataField(dataField_); }
    // A copy would give the name back as soon as the first of the two went out of scope, while the
    // other was still meant to hold it aside.
    QueryIdAside(const QueryIdAside&) = delete;
    QueryIdAside& operator=(const QueryIdAside&) = delete;

private:
    tav::BoundText* field_;
    QString dataField_;
};

} // namespace

frmGoodsKind::frmGoodsKind(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGoodsKind"));
    setWindowTitle(QStringLiteral("商品编码"));
    // Closing the window deletes it together with its child widgets, so a pointer to it must not
    // be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Comes before Form_Load, which passes txtData[2] and txtData[3] on and reconnects the toolbar
    // buttons.
    BuildLayout();
    tav::keepEntryWidths(this);
    Form_Load();
}

frmGoodsKind::~frmGoodsKind() = default;

void frmGoodsKind::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(this, QStringLiteral("toolbar"));
    auto* outer = tav::scrollBody(this, toolbar);
    cmdadd = tav::BoundButton::create(this, "cmdadd", QStringLiteral("新增"));
    cmdedit = tav::BoundButton::create(this, "cmdedit", QStringLiteral("修改"));
    cmdsave = tav::BoundButton::create(this, "cmdsave", QStringLiteral("保存"));
    cmddele = tav::BoundButton::create(this, "cmddele", QStringLiteral("删除"));
    cmdcancel = tav::BoundButton::create(this, "cmdcancel", QStringLiteral("撤销"));
    cmdsearch = tav::BoundButton::create(this, "cmdsearch", QStringLiteral("查询"));
    cmdExit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    for (QWidget* b : {cmdadd, cmdedit, cmdsave, cmddele, cmdcancel, cmdsearch, cmdExit})
        toolbar->addItem(b);

    const auto label = [](QWidget* parent, const char* key) { return new tav::BoundLabel(QString::fromLatin1(key), parent); };
    // All combos share the object name tcbData and are told apart by their index, which is also
    // their slot in the array. Query combos pass null as nameField and so get neither a layout
    // name nor a caption key.
    const auto combo = [this](QWidget* parent, int index, const char* field, const char* nameField) {
        auto* c = new tav::BoundCombo(parent);
        c->setObjectName(QStringLiteral("tcbData"));
        c->setIndex(index);
        c->setDataField(QString::fromLatin1(field));
        if (nameField) {
            c->setLayoutName(QString::fromLatin1(nameField));
            // its drop-down is headed by its own list's name, not the code lists' common one
            c->setProperty(tav::RowSourceControl::CaptionKeyProperty, QString::fromLatin1(nameField));
        }
        tcbData[index] = c;
        return c;
    };
    // The text slots are 0 for the hidden goods_ids, 1 for the goods name, 2 for the key goods_id
    // of the edit frame and 3 for the goods_id of the query.
    const auto text = [this](QWidget* parent, int index, const char* field) {
        auto* t = new tav::BoundText(parent);
        t->setObjectName(QStringLiteral("txtData"));
        t->setIndex(index);
        t->setDataField(QString::fromLatin1(field));
        txtData[index] = t;
        return t;
    };

    // The query frame keeps its state whatever the mode ("Frame").
    frameMain = new tav::BoundContainer(this);
    frameMain->setObjectName(QStringLiteral("frameMain"));
    frameMain->setTag(QStringLiteral("Frame"));
    frameMain->setCaption(QStringLiteral("query"));
    auto* query = new QHBoxLayout(frameMain);
    query->setContentsMargins(8, 20, 8, 8);
    auto* queryFields = new tav::FieldFlowLayout;
    query->addLayout(queryFields, 1);
    for (const QueryCombo& q : kQueryCombos)
        queryFields->addPair(label(frameMain, q.field), combo(frameMain, q.index, q.field, nullptr));
    queryFields->addPair(label(frameMain, "goods_id"), text(frameMain, 3, "goods_id"));
    cmdQuery = tav::BoundButton::create(frameMain, "cmdQuery", QStringLiteral("查询"));
    cmdClear = tav::BoundButton::create(frameMain, "cmdClear", QStringLiteral("清除"));
    cmdQuit = tav::BoundButton::create(frameMain, "cmdQuit", QStringLiteral("关闭"));
    for (QWidget* b : {cmdQuery, cmdClear, cmdQuit})
        query->addWidget(b, 0, Qt::AlignTop);
    outer->addWidget(frameMain);

    // The edit frame follows the mode: closed in VIEW, open while entries are added or changed.
    Frame2 = new tav::BoundContainer(this);
    Frame2->setObjectName(EditFrame);
    Frame2->setCaption(QStringLiteral("edit"));
    auto* edit = new tav::FieldFlowLayout(Frame2);
    edit->setContentsMargins(8, 20, 8, 8);
    edit->addPair(label(Frame2, "goods_id"), text(Frame2, 2, "goods_id"));
    edit->addPair(label(Frame2, "goods_name"), text(Frame2, 1, "goods_name"));
    for (const EditCombo& e : kEditCombos)
        edit->addPair(label(Frame2, e.nameField), combo(Frame2, e.index, e.field, e.nameField));
    text(Frame2, 0, "goods_ids")->setVisible(false);
    cmdInsert = tav::BoundButton::create(Frame2, "cmdInsert", QStringLiteral("插入"));
    edit->addPair(nullptr, cmdInsert);
    outer->addWidget(Frame2);

    auto* body = new QHBoxLayout;
    ListGrid = new tav::Grid(this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setTableName(QStringLiteral("tbGoodsKind"));
    for (const char* field : kGridColumns)
        ListGrid->addColumn(QString::fromLatin1(field));
    ListGrid->column(u"seq_no")->setNumeric(true);
    // A hidden editor that the grid uses for the goods_id column; the column knows it by its
    // object name only.
    ete_goods_id = new QLineEdit(this);
    ete_goods_id->setObjectName(QStringLiteral("ete_goods_id"));
    ete_goods_id->setVisible(false);
    ListGrid->column(GoodsId)->setExternalEditor(ete_goods_id->objectName());
    // Column and drop-down are linked by the list's name alone. The drop-down itself is a child of
    // the window, which deletes it.
    for (const auto& [column, list] : {std::pair{"goods_type_name", "tdd_goods_type"}, std::pair{"metal_name", "tdd_metal"},
                                       std::pair{"stone_name", "tdd_stone"}, std::pair{"kind_name", "tdd_kind"},
                                       std::pair{"sale_kind_name", "tdd_sale_kind"},
                                       std::pair{"sale_type_name", "tdd_sale_type"},
                                       std::pair{"stock_manage_name", "tdd_stock_manage"}}) {
        new tav::GridDropDown(QString::fromLatin1(list), this);
        ListGrid->column(QString::fromLatin1(column))->setDropDown(QString::fromLatin1(list));
    }
    body->addWidget(ListGrid, 1);

    frameFunction = new tav::BoundContainer(this);
    frameFunction->setObjectName(QStringLiteral("frameFunction"));
    frameFunction->setTag(QStringLiteral("Frame"));
    auto* functions = new QVBoxLayout(frameFunction);
    cmdDelRow = tav::BoundButton::create(frameFunction, "cmdDelRow", QStringLiteral("删除行"));
    cmdConfigGrid = tav::BoundButton::create(frameFunction, "cmdConfigGrid", QStringLiteral("列设置"));
    functions->addWidget(cmdDelRow);
    functions->addWidget(cmdConfigGrid);
    functions->addStretch();
    body->addWidget(frameFunction);
    outer->addLayout(body, 1);

    // The two combo tables fill slots 0 to 3 and 4 to 10. This loop runs over the whole array, so
    // each slot needs its combo before this point.
    for (tav::BoundCombo* c : tcbData) {
        connect(c, &tav::BoundCombo::focusEntered, this, [this, c] { Combo_GotFocus(c); });
        connect(c, &tav::BoundCombo::focusLeft, this, [this, c] { Combo_LostFocus(c); });
    }
    for (const QueryCombo& q : kQueryCombos) {
        tav::BoundCombo* from = tcbData[q.index];
        tav::BoundCombo* to = tcbData[q.editIndex];
        connect(from, &tav::BoundCombo::selectedRowChanged, this, [this, from, to] { CopyQuerySelection(from, to); });
    }
    connect(ListGrid, &tav::Grid::cellDoubleClicked, this, [this] { ListGrid_DblClick(); });
    // pastLastRow_ holds back the deletion of a row. Moving to another row lifts it; moving
    // between the cells of one row does not.
    connect(ListGrid, &tav::Grid::rowColChanged, this, [this](int lastRow, int) {
        if (lastRow != ListGrid->currentRow())
            pastLastRow_ = false;
    });
    connect(ListGrid, &tav::Grid::headerClicked, this,
            [this](int column) { SharedGridHelper().SortGridByColumn(*ListGrid, column); });
}

void frmGoodsKind::Form_Load()
{
    {
        // Dressed and filled without the query field: it takes neither the key's mandatory mark
        // nor the answer's goods id.
        QueryIdAside aside(txtData[3]);
        handler_.FormLoad(this, txtData[2], Model, QString(), true);
    }
    // The controller's connections have to exist before RouteButtons takes some of them off again
    // and puts the window's own steps in their place.
    handler_.RouteToolbar();
    RouteButtons();
}

// Six toolbar buttons are cut off from the controller first; with its connection left in place,
// one click would run its step and the window's wrapper as well. cmdExit is not among them, so its
// connection stays as it is.
void frmGoodsKind::RouteButtons()
{
    // The toolbar steps of this window wrap the controller's own.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(cmdadd), static_cast<QAbstractButton*>(cmdedit),
                               static_cast<QAbstractButton*>(cmdsave), static_cast<QAbstractButton*>(cmddele),
                               static_cast<QAbstractButton*>(cmdcancel), static_cast<QAbstractButton*>(cmdsearch)})
        disconnect(b, &QAbstractButton::clicked, &handler_, nullptr);
    connect(cmdadd, &QAbstractButton::clicked, this, [this] { cmdadd_Click(); });
    connect(cmdedit, &QAbstractButton::clicked, this, [this] { cmdedit_Click(); });
    connect(cmdsave, &QAbstractButton::clicked, this, [this] { cmdsave_Click(); });
    connect(cmddele, &QAbstractButton::clicked, this, [this] { cmddele_Click(); });
    connect(cmdcancel, &QAbstractButton::clicked, this, [this] { cmdcancel_Click(); });
    connect(cmdsearch, &QAbstractButton::clicked, this, [this] { ToggleQueryFrame(); });
    connect(cmdQuit, &QAbstractButton::clicked, this, [this] { ToggleQueryFrame(); });
    connect(cmdQuery, &QAbstractButton::clicked, this, [this] { cmdQuery_Click(); });
    connect(cmdClear, &QAbstractButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdInsert, &QAbstractButton::clicked, this, [this] { cmdInsert_Click(); });
    connect(cmdDelRow, &QAbstractButton::clicked, this, [this] { cmdDelRow_Click(); });
    connect(cmdConfigGrid, &QAbstractButton::clicked, this, [this] {
        frmGridListSet dialog(this);
        dialog.ShowForm(*ListGrid);
    });
}

void frmGoodsKind::ShowCritical(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

// ---- query frame ------------------------------------------------------------------------------------

void frmGoodsKind::cmdQuery_Click()
{
    Helper& helper = SharedHelper();
    try {
        // The error state is shared, so it is emptied first; an error found after the call then
        // belongs to this query.
        tav::Err::clear();
        const tav::RecordSetPtr rs = helper.ExecuteQueryWithForm(QStringLiteral("sp_goodsKind_query"), this,
                                                                 frameMain->objectName());
        if (tav::Err::pending() || !rs) {
            // The description is copied before clear() wipes it. With no description the method
            // ends without a message, and in both cases the grid keeps its rows.
            const QString why = tav::Err::pending() ? tav::Err::current().description : QString();
            tav::Err::clear();
            if (!why.isEmpty())
                helper.ShowMessage(why);
            return;
        }
        // An empty result is announced and then handed to the grid like a filled one.
        if (rs->count() == 0)
            helper.ShowMessage(QStringLiteral("GoodsKind.goodsKindSearch.null"));
        SharedGridHelper().FillRsToGridNoSplash(*ListGrid, rs);
        pastLastRow_ = false;
    } catch (const std::exception& e) {
        tav::Err::clear();
        // A database error carries its own description; other exceptions are shown by their what()
        // text.
        const auto* db = dynamic_cast<const tav::DbError*>(&e);
        helper.ShowMessage(db ? db->info().description : QString::fromUtf8(e.what()));
    }
}

// The arrays hold the controls of both frames, so the edit fields are emptied along with the query
// fields. The button sits in the query frame, which cmdadd_Click and cmdedit_Click disable, so it
// is out of reach while an entry is being worked on.
void frmGoodsKind::cmdClear_Click()
{
    for (tav::BoundCombo* c : tcbData) {
        c->setText(QString());
        // The tag carries the combo's code; left in place, it would still name a choice that is no
        // longer displayed.
        c->setTag(QString());
    }
    for (tav::BoundText* t : txtData)
        t->setText(QString());
}

void frmGoodsKind::ToggleQueryFrame()
{
    // isVisibleTo asks whether the frame would show if the window did, so the toggle also works
    // while the window itself is not on the screen.
    frameMain->setVisible(!frameMain->isVisibleTo(this));
}

// ---- modes ------------------------------------------------------------------------------------------

void frmGoodsKind::cmdadd_Click()
{
    // The controller may not go into new mode; IsNew tells, and without it the window is left as
    // it was.
    handler_.NewBill();
    if (!handler_.IsNew())
        return;
    // Entries come from the edit frame only: the grid lists them but takes no typing.
    SharedGridHelper().SetGridStatus(*ListGrid, false, false);
    frameMain->setEnabled(false);
    // A double-click on the grid closes the key field, and a new entry needs it open for its id.
    txtData[2]->setEnabled(true);
    pastLastRow_ = false;
    // A new entry starts with nothing chosen for it: no metal, stone or stock management is the
    // first of its list (the goods type's defaults come when a goods type is chosen).
    for (const EditCombo& e : kEditCombos)
        tcbData[e.index]->clearChoice();
}

void frmGoodsKind::cmdedit_Click()
{
    // Read before EditBill, so that lockedId_ names the entry the edit was started on.
    // AfterBillStep needs it to give the lock back when another row has been loaded since.
    const QString id = txtData[2]->text().trimmed();
    handler_.EditBill();
    if (!handler_.IsUpdate())
        return;
    lockedId_ = id;
    SharedGridHelper().SetGridStatus(*ListGrid, false, false);
    frameMain->setEnabled(false);
    pastLastRow_ = false;
}

// Answers whether the save may go on: true when nothing is waiting in the edit frame or the entry
// is found in the grid afterwards. In new mode with G1 typed but not listed, it runs the insert
// and gives true only if G1 then stands in the grid.
bool frmGoodsKind::TakePendingEntry()
{
    if (!handler_.IsNew() && !handler_.IsUpdate())
        return true;
    const QString id = txtData[2]->text().trimmed();
    if (id.isEmpty() && txtData[1]->text().trimmed().isEmpty())
        return true;
    // An empty id counts as not listed and is not searched for, since it could match an empty row.
    const bool listed = !id.isEmpty() && SharedGridHelper().FindStringFromGridByName(*ListGrid, GoodsId, id) >= 0;
    // In new mode a listed id is already in. In update mode, below, an unlisted id has no row to
    // be written back to. What remains is a new id not yet listed, or a listed one being changed.
    if (handler_.IsNew() && listed)
        return true;
    if (handler_.IsUpdate() && !listed)
        return true;
    // the entry on screen goes in as 插入 puts it; what stops it has been said, and nothing is saved
    cmdInsert_Click();
    // cmdInsert_Click has no result, so the grid is asked. An entry with a name but no id gives
    // false here, and the save stops.
    return !id.isEmpty() && SharedGridHelper().FindStringFromGridByName(*ListGrid, GoodsId, id) >= 0;
}

void frmGoodsKind::cmdsave_Click()
{
    if (!TakePendingEntry())
        return;
    {
        // The guard lives in a block of its own, so the query field has its data field back before
        // AfterBillStep runs.
        QueryIdAside aside(txtData[3]);
        QString no = QStringLiteral("-1");
        handler_.SaveBill(no);
    }
    AfterBillStep();
}

void frmGoodsKind::cmddele_Click()
{
    {
        QueryIdAside aside(txtData[3]);
        QString no = QStringLiteral("-1");
        handler_.DeleteBill(no);
    }
    AfterBillStep();
}

// Takes the same steps as save and delete: the controller works with the query field set aside,
// then AfterBillStep looks at the mode reached. A cancel that leaves the mode unchanged therefore
// keeps the query frame closed.
void frmGoodsKind::cmdcancel_Click()
{
    {
        QueryIdAside aside(txtData[3]);
        handler_.CancelBill();
    }
    AfterBillStep();
}

void frmGoodsKind::AfterBillStep()
{
    // The query frame opens again only with the window back in VIEW: a refused save, or a cancel
    // answered no, leaves the entry as it was, and a query then would fill the list under it.
    frameMain->setEnabled(handler_.isView());
    pastLastRow_ = false;
    // While the window stays in update mode the id is kept for the next step; after an add started
    // from view there is no id to give back.
    if (!handler_.isView() || lockedId_.isEmpty())
        return;
    // The controller gave back the lock of the id the key field shows now; a row loaded by
    // double-click may have replaced the one the edit was started on.
    if (lockedId_ != txtData[2]->text().trimmed()) {
        // If the edit began on A and B was loaded by double-click, the key field shows B and A's
        // lock would remain; it is given back here by name.
        SharedFormHelper().DistributedDelete(Model, lockedId_);
        // The bill step is over by now, so an error from giving back the lock is not carried
        // further.
        tav::Err::clear();
    }
    lockedId_.clear();
}

// ---- combos -----------------------------------------------------------------------------------------

void frmGoodsKind::Combo_GotFocus(tav::BoundCombo* combo)
{
    const QString field = combo->dataField();
    try {
        for (const QueryCombo& q : kQueryCombos) {
            // A query combo is recognised by its data field and gets its code list when it is
            // entered. These names differ from those of the edit combos, so an edit combo falls
            // through to the steps below.
            if (field == QLatin1String(q.field)) {
                SharedHelper().GetKind(combo, QString::fromLatin1(q.list));
                return;
            }
        }
        // Kept so that LostFocusSteps can tell a changed sale kind from one the user only passed
        // through.
        if (combo == tcbData[6])
            saleKindOnEntry_ = combo->tag().trimmed();
        // The code of the chosen sale kind names the list to fetch, so the sale types offered
        // follow combo 6.
        if (combo == tcbData[7])
            SharedHelper().GetKind(combo, tcbData[6]->tag().trimmed());
    } catch (const tav::DbError& e) {
        ShowCritical(e.info().description);
    } catch (const std::exception& e) {
        ShowCritical(QString::fromUtf8(e.what()));
    }
}

// Called from a Qt signal. Exceptions are caught here because Qt does not support them passing out
// of a slot into its event handling.
void frmGoodsKind::Combo_LostFocus(tav::BoundCombo* combo)
{
    try {
        LostFocusSteps(combo);
    } catch (const tav::DbError& e) {
        tav::Err::clear();
        ShowCritical(e.info().description);
    } catch (const std::exception& e) {
        tav::Err::clear();
        ShowCritical(QString::fromUtf8(e.what()));
    }
}

void frmGoodsKind::LostFocusSteps(tav::BoundCombo* combo)
{
    // Comes first because the branches below read the combo's text and tag, which have to be
    // settled by then.
    SetData::RestoreOnLostFocus(combo);
    // Query combos carry other names, such as metalNo, so leaving one of them matches no branch.
    const QString field = combo->dataField();
    if (field == QLatin1String("metal_no") || field == QLatin1String("stone_no") || field == QLatin1String("kind_no")) {
        ComposeGoodsName();
    } else if (field == QLatin1String("sale_kind_no")) {
        // The sale types belong to the sale kind: another sale kind asks for the sale type again. Only
        // passing through the field (Enter on the way) keeps the sale type chosen.
        if (combo->tag().trimmed() != saleKindOnEntry_) {
            tcbData[7]->setTag(QString());
            tcbData[7]->setText(QString());
        }
    } else if (field == QLatin1String("goods_type_no")) {
        // Runs each time the field is left, whether the goods type changed or not; an empty code
        // ends the call at once.
        FillGoodsType(tcbData[4]->tag().trimmed());
    }
}

// Joins metal, stone and kind in this order and leaves out what is empty. One of them is enough to
// replace the name in the field, including a name typed by hand.
void frmGoodsKind::ComposeGoodsName()
{
    // a stone of "无" is no stone: 18K金戒指, not 18K金无戒指
    const QString stone = tcbData[8]->text().trimmed();
    const QString composed = tcbData[5]->text().trimmed() + (stone == QStringLiteral("无") ? QString() : stone) +
                             tcbData[9]->text().trimmed();
    // with nothing chosen yet there is nothing to name the entry by: a name typed stays
    if (!composed.isEmpty())
        txtData[1]->setText(composed);
}

// Puts the goods type's row into the edit frame, which is how choosing a type brings its defaults
// into the other fields.
void frmGoodsKind::FillGoodsType(const QString& code)
{
    if (code.isEmpty())
        return;
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select * from tbGoodsType_view where goods_type_no = $1"), false, {code});
    // A failed statement has shown its reason; no row changes nothing.
    if (!rs || rs->count() == 0)
        return;
    SharedFormHelper().FillRsToContainer(this, EditFrame, rs, true);
}

void frmGoodsKind::CopyQuerySelection(tav::BoundCombo* queryCombo, tav::BoundCombo* editCombo)
{
    const int row = queryCombo->selectedRow();
    // The chosen row, not the text typed so far (completion may not have shown it yet).
    const QString code = row >= 0 ? queryCombo->rowCode(row).trimmed() : QString();
    // Without a selected row the typed text is carried over with an empty code.
    const QString shown = row >= 0 ? queryCombo->rowText(row).trimmed() : queryCombo->text().trimmed();
    // Text and code are emptied, then the text is set and the code last, so the chosen code stands
    // at the end whatever setting the text does to the tag.
    editCombo->setTag(QString());
    editCombo->setText(QString());
    editCombo->setText(shown);
    editCombo->setTag(code);
}

// ---- entries ----------------------------------------------------------------------------------------

bool frmGoodsKind::GoodsIdExists(const QString& goodsId)
{
    // The grid is asked first because it can hold entries not saved yet, which the table does not
    // know. The database is queried only for an id the grid lacks.
    bool taken = SharedGridHelper().FindStringFromGridByName(*ListGrid, GoodsId, goodsId) >= 0;
    if (!taken) {
        const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
            QStringLiteral("select goods_id from tbGoodsKind where goods_id = $1"), false, {goodsId});
        if (!rs)
            return true; // the reason has been shown; an id nobody could check is not added
        taken = rs->count() > 0;
    }
    if (taken)
        SharedHelper().ShowMessage(QStringLiteral("GoodsKind.goodsId.exist"), {txtData[2]->text()});
    return taken;
}

// In new mode the edit frame's entry is added to the grid if its id is free; in update mode it
// overwrites the row with the same id. In view mode, or with a mandatory field empty, the grid
// stays as it is.
void frmGoodsKind::cmdInsert_Click()
{
    if (!handler_.IsNew() && !handler_.IsUpdate())
        return;
    FormHelper& fh = SharedFormHelper();
    if (!fh.ValidateMustInput(this))
        return;
    const tav::RecordSetPtr rs = fh.CreateRSFromContainer(this, EditFrame, true);
    const QString id = txtData[2]->text().trimmed();
    GridHelper& gh = SharedGridHelper();
    if (handler_.IsNew()) {
        try {
            // GoodsIdExists gives its own message for a taken id, so the entry is simply not added
            // and the edit frame keeps what was typed.
            if (!GoodsIdExists(id))
                gh.FillRSToGrid(*ListGrid, rs, QStringLiteral("seq_no"));
        } catch (const tav::DbError& e) {
            ShowCritical(e.info().description);
        }
        return;
    }
    const int idColumn = ListGrid->columnIndex(GoodsId);
    const int firstColumn = std::max(idColumn, 0);
    for (int row = 0; row < ListGrid->rowCount(); ++row) {
        if (ListGrid->model()->text(row, idColumn).trimmed() != id)
            continue;
        // FillRsToGridRow is given no row number, so the matching row is made the current one
        // first. The loop goes on after a match, and moveFirst sets the record back for each one.
        ListGrid->setCurrentCell(row, firstColumn);
        rs->moveFirst();
        gh.FillRsToGridRow(*ListGrid, *rs);
    }
    // Set after the loop, because making a row current can emit rowColChanged, whose handler
    // clears the flag. Until it is cleared again, cmdDelRow_Click removes nothing.
    pastLastRow_ = true;
}

// True only when the procedure gave an answer. A refusal can arrive as a pending error or as a
// thrown DbError; both are shown, cleared and turned into false, and the caller then keeps the
// row.
bool frmGoodsKind::DeleteEntryOnServer(const QString& goodsId)
{
    try {
        tav::Err::clear();
        const DataSetPtr answer = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsKind_oprt"), {QStringLiteral("OperateMode"), QStringLiteral("DELE"),
                                                  QStringLiteral("KeyValue"), goodsId, QStringLiteral("Operator"),
                                                  OperatorNo()});
        if (answer)
            return true;
        if (tav::Err::pending())
            SetData::ShowErrorDescription();
        tav::Err::clear();
    } catch (const tav::DbError& e) {
        tav::Err::clear();
        ShowCritical(e.info().description);
    }
    return false;
}

void frmGoodsKind::cmdDelRow_Click()
{
    if (handler_.isView()) {
        SetData::ShowResourceMessage(12002);
        return;
    }
    // The row is taken from the grid's current position and checked against the row count and the
    // column lookup before its id is read.
    const int row = ListGrid->currentRow();
    const int idColumn = ListGrid->columnIndex(GoodsId);
    if (pastLastRow_ || row < 0 || row >= ListGrid->rowCount() || idColumn < 0)
        return;
    const QString id = ListGrid->model()->text(row, idColumn).trimmed();
    if (id.isEmpty())
        return; // the empty row after the last entry
    // In update mode the deletion is confirmed and sent to the server at once, ahead of a save. In
    // new mode the row only leaves the grid, with no question and no server call.
    if (handler_.IsUpdate()) {
        if (!SharedHelper().ShowYesNoMessageByID(QStringLiteral("frmGoodkind.kindDele.message")))
            return;
        // An entry the server kept (in use, someone else's, no right) stays in the list.
        if (!DeleteEntryOnServer(id))
            return;
    }
    ListGrid->model()->removeRows(row, 1);
}

// Loads the clicked row into the edit frame. In update mode this is how the user moves on to
// another entry, and why the key field may later differ from lockedId_.
void frmGoodsKind::ListGrid_DblClick()
{
    pastLastRow_ = false;
    const tav::RecordSetPtr rs = SharedGridHelper().CreateRSFromGridRow(*ListGrid, false);
    if (!rs)
        return;
    SharedFormHelper().FillRsToContainer(this, EditFrame, rs, true);
    // The key stays closed so that the loaded entry keeps the id by which cmdInsert_Click finds
    // its row; cmdadd_Click opens it again.
    txtData[2]->setEnabled(false);
}

#include "moc_frmGoodsKind.cpp"
