/*
 * Shows one goods style with its reference weights, costs, stones, texts and three grids, and lets
 * it be entered, edited and saved. The constructor builds the controls, wires their signals, then
 * hands the window to the form controller and replaces part of its toolbar routing. Leaving a
 * filled goods id or style number outside view mode queries the database and remembers a value
 * that passed; Save compares both fields with the remembered values before it calls the
 * controller. New and Edit set which fields are locked, and Edit fills both remembered values
 * itself. Moves, searches and saves end by showing the current style's picture.
 */
#include "frmGoodsStyle.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "SetData.h"
#include "frmImage.h"
#include "WindowFit.h"
#include "FieldFlowLayout.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>
#include <map>

namespace {

const QString FormName = QStringLiteral("frmGoodsStyle");
const QString SeqNo = QStringLiteral("seq_no");

// Ties a control's index to its data field, so the loops in BuildLayout can list fields in display
// order while the index stays whatever the rest of the class looks up.
struct IndexedField
{
    int index;
    const char* field;
};

// The name matters beyond the toolbar: Form_Load finds several of these buttons again by the same
// string, so a rename has to be made in both places.
tav::BoundButton* makeButton(QWidget*, tav::FoldingToolBar* toolbar, const char* name, const QString& caption)
{
    return toolbar->addButton(name, caption);
}

// The name becomes the object name. LookUpGoodsId passes "FrameMain" as a string to have that
// frame filled, so it must keep matching.
tav::BoundContainer* makeFrame(QWidget* parent, const char* name, const char* captionKey)
{
    auto* frame = new tav::BoundContainer(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setCaption(QString::fromLatin1(captionKey));
    return frame;
}

// A field with its label (the label's design caption is the field's dictionary key) at the next
// place of a two-pairs-per-row grid layout, or of a layout that flows into as many pairs as fit.
void place(QLayout* layout, QWidget* frame, QWidget* field, const QString& dataField)
{
    auto* label = new tav::BoundLabel(dataField, frame);
    if (auto* flow = qobject_cast<tav::FieldFlowLayout*>(layout)) {
        flow->addPair(label, field);
        return;
    }
    // Callers pass either a flow layout, handled above, or a QGridLayout; the cast is unchecked,
    // so a third layout type would need its own branch.
    auto* grid = static_cast<QGridLayout*>(layout);
    // Each pair adds two items, so half the count is the number of pairs already placed. With 5
    // pairs present count is 10 and n is 5: row 2, label in column 2, field in column 3.
    const int n = grid->count() / 2;
    const int row = n / 2;
    const int col = (n % 2) * 2;
    grid->addWidget(label, row, col);
    grid->addWidget(field, row, col + 1);
}

// Columns appear in the order of the list, and the table name ties the grid to its detail table.
tav::Grid* makeGrid(QWidget* parent, const char* name, const char* table, std::initializer_list<const char*> columns)
{
    auto* grid = new tav::Grid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setTableName(QString::fromLatin1(table));
    for (const char* c : columns)
        grid->addColumn(QString::fromLatin1(c));
    return grid;
}

// An empty first code matches nothing, not even an empty second one. That is how clearing a
// remembered value makes its check fail. Case is ignored, so "ab1" matches "AB1".
bool sameCode(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Holds the window's controls, its form controller and the two remembered check results. The
// control pointers are not owned here: the widgets are created with a Qt parent, which deletes
// them.
struct frmGoodsStyle::Private
{
    frmGoodsStyle* q;
    formHandler handler;

    // Keyed by control index, with gaps allowed. The at() calls throw for an index that was not
    // built, so BuildLayout must run before anything reads these maps.
    std::map<int, tav::BoundText*> txtData;
    std::map<int, tav::BoundCombo*> tcbData;
    std::map<int, tav::BoundNumber*> txtNum;
    tav::BoundContainer* FrameMain = nullptr;
    tav::BoundContainer* FrameNo = nullptr;
    tav::BoundContainer* FrameCost = nullptr;
    tav::BoundContainer* FrameStone = nullptr;
    tav::BoundContainer* FrameInfo = nullptr;
    tav::Grid* listMetalMtr = nullptr;
    tav::Grid* listStoneMtr = nullptr;
    tav::Grid* listSupplier = nullptr;
    tav::BoundText* bill_no = nullptr;

    // The goods id whose catalogue look-up found an entry and the style number found free. A flag
    // holds only while its field still shows that value, so a new style must pass its own checks
    // rather than ride on those of a style entered before it.
    QString foundGoodsId;
    QString freeStyleNo;

    explicit Private(frmGoodsStyle* w) : q(w) {}

    void BuildLayout();
    void Wire();
    void Form_Load();

    // Compares with the field as it is now, so typing another id after a successful look-up makes
    // this false until the new id has been looked up.
    bool GoodsIdFound() const { return sameCode(foundGoodsId, txtData.at(1)->text().trimmed()); }
    bool IsStyleNoFree() const { return sameCode(freeStyleNo, txtData.at(0)->text().trimmed()); }

    void LockCatalogueFields(bool locked);
    void EnableDetailFrames(bool enabled);
    void SetPriceFieldsLocked(bool locked);
    void PrepareStyleEdit();
    void LookUpGoodsId(const QString& goodsId);
    void CheckStyleNoFree(const QString& styleNo);
    void ShowStylePicture(const QString& imageId) { frmImage::ShowForm(imageId); }
    // Text field 6 is image_id, so this follows whatever record the controller has put into the
    // controls.
    void ShowCurrentPicture() { ShowStylePicture(txtData.at(6)->text()); }

    void cmdadd_Click();
    void cmdedit_Click();
    void cmdsave_Click();
    void Redirect();
    tav::RecordSetPtr Lookup(const QString& sql, const QString& value);
};

// The order is fixed: BuildLayout fills the control maps, Wire connects to those controls, and
// Form_Load needs both the controls and the named toolbar buttons. Closing the window deletes it,
// so a pointer to it must not be used after that.
frmGoodsStyle::frmGoodsStyle(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    setObjectName(FormName);
    setWindowTitle(QStringLiteral("款式资料"));
    setAttribute(Qt::WA_DeleteOnClose);
    d->BuildLayout();
    tav::keepEntryWidths(this);
    d->Wire();
    d->Form_Load();
}

// Defined here rather than inline because Private must be a complete type where its owning pointer
// destroys it.
frmGoodsStyle::~frmGoodsStyle() = default;

formHandler& frmGoodsStyle::Handler()
{
    return d->handler;
}

// The picture is read from the image_id field, so the move has to come first; the other way round
// would show the picture of the style being left.
void frmGoodsStyle::ShowBill(const QString& billNo)
{
    d->handler.MoveBillByNo(billNo);
    d->ShowCurrentPicture();
}

// ---- layout -----------------------------------------------------------------------------------------

void frmGoodsStyle::Private::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(q, QStringLiteral("toolbar"));
    auto* outer = tav::scrollBody(q, toolbar);
    makeButton(q, toolbar, "cmdfirst", QStringLiteral("首单"));
    makeButton(q, toolbar, "cmdPrevious", QStringLiteral("上一单"));
    makeButton(q, toolbar, "cmdnext", QStringLiteral("下一单"));
    makeButton(q, toolbar, "cmdlast", QStringLiteral("末单"));
    toolbar->addItem(new tav::BoundLabel(QStringLiteral("styleGoTo"), q));
    bill_no = new tav::BoundText(q);
    bill_no->setObjectName(QStringLiteral("bill_no"));
    bill_no->setEnterMovesOn(false); // Enter here goes to the style typed
    bill_no->setMaximumWidth(140);
    toolbar->addItem(bill_no);
    makeButton(q, toolbar, "redirect", QStringLiteral("转到"));
    makeButton(q, toolbar, "cmdadd", QStringLiteral("新建"));
    makeButton(q, toolbar, "cmdedit", QStringLiteral("修改"));
    makeButton(q, toolbar, "cmdsave", QStringLiteral("保存"));
    makeButton(q, toolbar, "cmddele", QStringLiteral("删除"));
    makeButton(q, toolbar, "cmdcancel", QStringLiteral("撤销"));
    makeButton(q, toolbar, "cmdprint", QStringLiteral("打印"));
    makeButton(q, toolbar, "cmdRefreshData", QStringLiteral("刷新"));
    makeButton(q, toolbar, "cmdsearch", QStringLiteral("查询"));
    makeButton(q, toolbar, "cmd_exit", QStringLiteral("退出"));

    // These three helpers create a control, bind it to its field, enter it in its map and place it
    // with a label. All controls of a kind share one object name, so the index tells them apart.
    // Reusing an index would replace the earlier map entry and leave that control on screen but
    // out of reach.
    const auto text = [this](QWidget* frame, QLayout* layout, int index, const char* field) {
        auto* t = new tav::BoundText(frame);
        t->setObjectName(QStringLiteral("txtData"));
        t->setIndex(index);
        t->setDataField(QString::fromLatin1(field));
        txtData[index] = t;
        place(layout, frame, t, QString::fromLatin1(field));
    };
    // The data field carries the code, such as sale_kind_no, while the layout name is the matching
    // name field, such as sale_kind_name.
    const auto combo = [this](QWidget* frame, QLayout* layout, int index, const char* field, const char* nameField) {
        auto* c = new tav::BoundCombo(frame);
        c->setObjectName(QStringLiteral("tcbData"));
        c->setIndex(index);
        c->setDataField(QString::fromLatin1(field));
        c->setLayoutName(QString::fromLatin1(nameField));
        tcbData[index] = c;
        place(layout, frame, c, QString::fromLatin1(field));
    };
    const auto number = [this](QWidget* frame, QLayout* layout, int index, const char* field) {
        auto* n = new tav::BoundNumber(frame);
        n->setObjectName(QStringLiteral("txtNum"));
        n->setIndex(index);
        n->setDataField(QString::fromLatin1(field));
        txtNum[index] = n;
        place(layout, frame, n, QString::fromLatin1(field));
    };

    // Display order and index order differ: supplier_style_no is text 3 but stands after combo 6.
    // Other methods rely on the indexes: texts 0 and 1 are the two checked keys, text 2 and combos
    // 3 to 6 come from the catalogue entry, and combos 0 and 1 are sale kind and sale type.
    FrameMain = makeFrame(q, "FrameMain", "styleMain");
    auto* mainLayout = new tav::FieldFlowLayout(FrameMain);
    text(FrameMain, mainLayout, 0, "style_no");
    text(FrameMain, mainLayout, 1, "goods_id");
    text(FrameMain, mainLayout, 2, "goods_name");
    combo(FrameMain, mainLayout, 0, "sale_kind_no", "sale_kind_name");
    combo(FrameMain, mainLayout, 1, "sale_type_no", "sale_type_name");
    combo(FrameMain, mainLayout, 2, "stock_manage_no", "stock_manage_name");
    combo(FrameMain, mainLayout, 3, "goods_type_no", "goods_type_name");
    combo(FrameMain, mainLayout, 4, "metal_no", "metal_name");
    combo(FrameMain, mainLayout, 5, "kind_no", "kind_name");
    combo(FrameMain, mainLayout, 6, "stone_no", "stone_name");
    text(FrameMain, mainLayout, 3, "supplier_style_no");
    combo(FrameMain, mainLayout, 7, "supplier_no", "supplier_name");
    outer->addWidget(FrameMain);

    auto* middle = new QHBoxLayout;
    FrameNo = makeFrame(q, "FrameNo", "styleRef");
    // Six pairs at two to a row give three rows. Of these, sale_wage and label_prc are the two
    // that SetPriceFieldsLocked can lock separately from the frame.
    auto* noLayout = new QGridLayout(FrameNo);
    for (const IndexedField& f : {IndexedField{3, "ref_wgt"}, IndexedField{9, "ref_metal_wgt"}, IndexedField{10, "ref_metal_prc"},
                               IndexedField{12, "sale_wage"}, IndexedField{13, "label_prc"}, IndexedField{2, "ref_cost"}})
        number(FrameNo, noLayout, f.index, f.field);
    middle->addWidget(FrameNo);

    FrameCost = makeFrame(q, "FrameCost", "styleCost");
    // the costs and the texts flow into as many pairs to a row as the window's width holds, so the
    // window fits beside the module tree at 1024 wide
    auto* costLayout = new tav::FieldFlowLayout(FrameCost);
    for (const IndexedField& f : {IndexedField{1, "ref_metal_cost"}, IndexedField{0, "ref_stone_cost"}, IndexedField{11, "ref_wage"},
                               IndexedField{6, "ref_metal_wage"}, IndexedField{14, "ref_process_wage"},
                               IndexedField{15, "ref_astone_wage"}, IndexedField{16, "ref_mstone_wage"},
                               IndexedField{17, "ref_plating_wage"}})
        number(FrameCost, costLayout, f.index, f.field);
    middle->addWidget(FrameCost);
    outer->addLayout(middle);

    auto* lower = new QHBoxLayout;
    FrameStone = makeFrame(q, "FrameStone", "styleStone");
    auto* stoneLayout = new QGridLayout(FrameStone);
    for (const IndexedField& f : {IndexedField{4, "ref_mstone_qty"}, IndexedField{5, "ref_mstone_wgt"}, IndexedField{7, "ref_astone_qty"},
                               IndexedField{8, "ref_astone_wgt"}})
        number(FrameStone, stoneLayout, f.index, f.field);
    // A text among numbers: it continues the txtData numbering, after the texts 6 to 11 of
    // FrameInfo. Being in FrameStone, it is enabled and disabled with the stone figures.
    text(FrameStone, stoneLayout, 12, "astone_name");
    lower->addWidget(FrameStone);

    FrameInfo = makeFrame(q, "FrameInfo", "styleInfo");
    auto* infoLayout = new tav::FieldFlowLayout(FrameInfo);
    for (const IndexedField& f : {IndexedField{6, "image_id"}, IndexedField{7, "size"}, IndexedField{8, "description"},
                               IndexedField{9, "color"}, IndexedField{10, "clarity"}, IndexedField{11, "cut"}})
        text(FrameInfo, infoLayout, f.index, f.field);
    lower->addWidget(FrameInfo);
    outer->addLayout(lower);

    auto* grids = new QHBoxLayout;
    auto* tabs = new tav::BoundTab(q);
    tabs->setObjectName(QStringLiteral("tabMaterial"));
    // The first column, seq_no, is the one Wire has numbered when the current row changes, so its
    // name must stay equal to SeqNo.
    listMetalMtr = makeGrid(tabs, "listMetalMtr", "tbGoodsStyle_metal",
                            {"seq_no", "metalMtr_type_no", "metalMtr_type_name", "metalMtr_no", "metalMtr_name",
                             "metalMtr_wgt", "remark"});
    listStoneMtr = makeGrid(tabs, "listStoneMtr", "tbGoodsStyle_stone",
                            {"seq_no", "stoneMtr_type_no", "stoneMtr_type_name", "stoneMtr_no", "stoneMtr_name",
                             "stoneMtr_qty", "stoneMtr_wgt", "stoneMtr_size", "remark"});
    tabs->addTab(listMetalMtr, QStringLiteral("styleMetalMtr"));
    tabs->addTab(listStoneMtr, QStringLiteral("styleStoneMtr"));
    // The material tabs get twice the width share of the supplier grid.
    grids->addWidget(tabs, 2);
    listSupplier = makeGrid(q, "listSupplier", "tbGoodsStyle_supplier",
                            {"seq_no", "supplier_name", "supplier_no", "supplier_style_no"});
    listSupplier->setCaption(QStringLiteral("styleSupplier"));
    grids->addWidget(listSupplier, 1);
    // Only this row has a stretch factor among the rows added here, so spare height goes to the
    // grids rather than the field frames.
    outer->addLayout(grids, 1);

    // Lists of the grids' code columns (filled by the framework when editing starts) and the
    // hidden editors of the typed columns.
    for (const char* list : {"tdd_metalmtr_type", "tdd_metalMtr", "tdd_stonemtr_type", "tdd_stoneMtr", "tdd_supplier"})
        new tav::GridDropDown(QString::fromLatin1(list), q);
    for (const char* editor : {"ete_metalmtr_wgt", "ete_metalmtr_qty", "ete_stonemtr_qty", "ete_stonemtr_wgt",
                               "ete_stonemtr_size", "ete_supplier_style_no"}) {
        // No pointer is kept; the window owns each editor as a child, and its object name is the
        // only handle set on it here.
        auto* e = new QLineEdit(q);
        e->setObjectName(QString::fromLatin1(editor));
        e->setVisible(false);
    }
}

// Connects the field and grid signals. The handlers that look up or clear a value first test for
// view mode, so moving through stored styles does not run checks or empty fields.
void frmGoodsStyle::Private::Wire()
{
    connect(txtData.at(1), &tav::BoundText::focusLeft, q, [this] {
        if (!handler.isView())
            LookUpGoodsId(txtData.at(1)->text().trimmed());
    });
    // The number is trimmed before the check, as it is in IsStyleNoFree, so surrounding blanks do
    // not make a checked number look different.
    connect(txtData.at(0), &tav::BoundText::focusLeft, q, [this] {
        if (!handler.isView())
            CheckStyleNoFree(txtData.at(0)->text().trimmed());
    });
    // A sale kind chosen anew leaves no sale type of the old kind behind.
    connect(tcbData.at(0), &tav::BoundCombo::selectedRowChanged, q, [this] {
        if (!handler.isView())
            SharedHelper().ClearTDBCombo(tcbData.at(1), true);
    });
    // The sale type list is requested when its field is entered, using the code in the sale kind's
    // tag at that moment, so it follows the latest sale kind.
    connect(tcbData.at(1), &tav::BoundCombo::focusEntered, q,
            [this] { SharedHelper().GetKind(tcbData.at(1), tcbData.at(0)->tag().trimmed()); });
    // Enter does the same as the redirect button, then puts the focus back so that another style
    // number can be typed at once.
    connect(bill_no, &QLineEdit::returnPressed, q, [this] {
        Redirect();
        HelperServices::SetFocus(bill_no);
    });
    // Each lambda captures its own grid pointer by value, because the loop variable is gone by the
    // time a signal arrives.
    for (tav::Grid* grid : {listMetalMtr, listStoneMtr, listSupplier}) {
        connect(grid, &tav::Grid::rowColChanged, q,
                [grid] { SharedGridHelper().NumberCurrentRow(*grid, SeqNo); });
        connect(grid, &tav::Grid::afterColUpdate, q,
                [grid](int, int column) { SharedGridHelper().FillListOnGrid(*grid, column); });
    }
}

// RouteToolbar must run before the disconnects below, since they remove connections to the
// controller. Buttons not listed there, such as cmddele and cmdcancel, keep whatever routing the
// controller gave them.
void frmGoodsStyle::Private::Form_Load()
{
    handler.FormLoad(q, txtData.at(0), QStringLiteral("GoodsStyle"), QString(), true);
    handler.RouteToolbar();
    const auto button = [this](const char* name) {
        return q->findChild<QAbstractButton*>(QString::fromLatin1(name));
    };
    // New, Edit and Save carry the window's own steps around the controller's.
    for (const char* name : {"cmdadd", "cmdedit", "cmdsave", "redirect"})
        QObject::disconnect(button(name), &QAbstractButton::clicked, &handler, nullptr);
    // With the controller's connection removed, one click runs only the window's step, which calls
    // the controller itself. If both stayed connected, a save could reach the controller without
    // passing the checks in cmdsave_Click.
    connect(button("cmdadd"), &QAbstractButton::clicked, q, [this] { cmdadd_Click(); });
    connect(button("cmdedit"), &QAbstractButton::clicked, q, [this] { cmdedit_Click(); });
    connect(button("cmdsave"), &QAbstractButton::clicked, q, [this] { cmdsave_Click(); });
    connect(button("redirect"), &QAbstractButton::clicked, q, [this] { Redirect(); });
    // Connected after the controller's own steps, so the picture follows the style now shown.
    for (const char* name : {"cmdfirst", "cmdPrevious", "cmdnext", "cmdlast", "cmdsearch", "cmdRefreshData"})
        connect(button(name), &QAbstractButton::clicked, q, [this] { ShowCurrentPicture(); });

    // The catalogue fields start locked, and cmdadd_Click locks them again for a new style; their
    // values arrive through LookUpGoodsId.
    LockCatalogueFields(true);
    ShowCurrentPicture();
}

// ---- field states -----------------------------------------------------------------------------------

void frmGoodsStyle::Private::LockCatalogueFields(bool locked)
{
    // Type, metal, kind, stone and name come with the goods id from its catalogue entry.
    for (int i = 3; i <= 6; ++i)
        tcbData.at(i)->setLocked(locked);
    txtData.at(2)->setLocked(locked);
}

// Switches the four reference frames together. FrameMain is left out because it holds the style
// number and goods id. The casts give the braced list one element type.
void frmGoodsStyle::Private::EnableDetailFrames(bool enabled)
{
    for (QWidget* frame : {static_cast<QWidget*>(FrameNo), static_cast<QWidget*>(FrameStone),
                           static_cast<QWidget*>(FrameCost), static_cast<QWidget*>(FrameInfo)})
        frame->setEnabled(enabled);
}

// Picks the two fields by data field name, not by index, so renumbering the controls does not
// affect it. The other numbers in FrameNo keep their state.
void frmGoodsStyle::Private::SetPriceFieldsLocked(bool locked)
{
    for (const auto& [index, field] : txtNum) {
        const QString data = field->dataField();
        if (data == QLatin1String("sale_wage") || data == QLatin1String("label_prc"))
            field->setLocked(locked);
    }
}

void frmGoodsStyle::Private::PrepareStyleEdit()
{
    // A stored style keeps its sale labour and label price; its stones and description stay as they are.
    SetPriceFieldsLocked(true);
    // With FrameNo enabled and two of its six fields locked, the reference weights, metal price
    // and cost remain open to editing. cmdadd_Click undoes all of this through EnableDetailFrames
    // and SetPriceFieldsLocked.
    FrameNo->setEnabled(true);
    FrameCost->setEnabled(true);
    FrameStone->setEnabled(false);
    FrameInfo->setEnabled(false);
}

// ---- checks of the two key fields --------------------------------------------------------------------

tav::RecordSetPtr frmGoodsStyle::Private::Lookup(const QString& sql, const QString& value)
{
    // A server that cannot be reached is told and the field's value counts as unchecked.
    try {
        // The value is passed separately as parameter $1, so the SQL text stays the same whatever
        // was typed. A null result means the query gave no answer; an empty record set means it
        // ran and found nothing. Callers must keep the two apart.
        tav::RecordSetPtr rs = SharedDataAccessor()->Execute(sql, false, {value});
        tav::Err::clear(); // a failed statement has shown its own box
        return rs;
    } catch (const std::exception& e) {
        // The exception is reported by the box below, so the error state is reset here and does
        // not linger for later code to find.
        tav::Err::clear();
        SetData::ShowErrorDescription(QString::fromUtf8(e.what()));
        return nullptr;
    }
}

// There are three outcomes: an entry found fills FrameMain and is remembered, no entry shows a
// message and empties the field, and a failed query leaves the typed text but forgets the earlier
// result, so Save stops.
void frmGoodsStyle::Private::LookUpGoodsId(const QString& goodsId)
{
    // Leaving an empty field is no error. A remembered id may stay, but it cannot match an empty
    // field, so GoodsIdFound is still false.
    if (goodsId.isEmpty())
        return;
    const tav::RecordSetPtr rs =
        Lookup(QStringLiteral("select * from tbGoodsKind_view where goods_id = $1"), goodsId);
    if (!rs) {
        foundGoodsId.clear();
        return;
    }
    if (rs->count() > 0) {
        SharedFormHelper().FillRsToContainer(q, QStringLiteral("FrameMain"), rs, true);
        // Read from the field after the fill rather than taken from the argument, so the
        // remembered id is the one FrameMain now shows.
        foundGoodsId = txtData.at(1)->text().trimmed();
        return;
    }
    foundGoodsId.clear();
    SharedHelper().ShowMessage(QStringLiteral("goods.check.noGoodsId"), {goodsId});
    // Emptying the field means the next time it is left blank nothing is queried, and the same
    // message does not repeat.
    txtData.at(1)->clear();
}

// The reverse of LookUpGoodsId: here finding no row is success. For example, if "A100" has no row
// it is remembered and may be saved; if it has one, the user is told and the field is emptied.
void frmGoodsStyle::Private::CheckStyleNoFree(const QString& styleNo)
{
    if (styleNo.isEmpty())
        return;
    const tav::RecordSetPtr rs =
        Lookup(QStringLiteral("select style_no from tbGoodsStyle_view where style_no = $1"), styleNo);
    if (!rs) {
        // Without an answer the number counts as unchecked. The text stays, so leaving the field
        // again repeats the query.
        freeStyleNo.clear();
        return;
    }
    if (rs->count() == 0) {
        freeStyleNo = styleNo;
        return;
    }
    freeStyleNo.clear();
    SharedHelper().ShowMessage(QStringLiteral("goods.check.GoodsStyleIsexist"), {styleNo});
    txtData.at(0)->clear();
}

// ---- toolbar ----------------------------------------------------------------------------------------

void frmGoodsStyle::Private::cmdadd_Click()
{
    // The controller may not enter the new state, so the fields are touched only after IsNew
    // confirms it; otherwise the style on screen would lose its choices.
    handler.NewBill();
    if (!handler.IsNew())
        return;
    tav::BoundText* styleNo = txtData.at(0);
    // Enabled before the focus is set, because Qt does not give keyboard focus to a disabled
    // widget.
    styleNo->setEnabled(true);
    HelperServices::SetFocus(styleNo);
    // A new style starts with nothing chosen for it: no sale kind, sale type, stock management,
    // classification or supplier is the first of its list (the catalogue entry brings its own).
    for (const auto& [index, combo] : tcbData)
        combo->clearChoice();
    LockCatalogueFields(true);
    // Reopens the stone and info frames that an earlier edit may have disabled through
    // PrepareStyleEdit.
    EnableDetailFrames(true);
    // Sale labour and label price of a new style are typed, whatever an earlier edit locked.
    SetPriceFieldsLocked(false);
}

void frmGoodsStyle::Private::cmdedit_Click()
{
    // An empty style number means there is no style to edit. The number is read before EditBill
    // and remembered once the edit has been granted.
    const QString styleNo = txtData.at(0)->text().trimmed();
    if (styleNo.isEmpty())
        return;
    handler.EditBill();
    // Refused (another user holds the style): the window stays as it was in VIEW.
    if (!handler.IsUpdate())
        return;
    PrepareStyleEdit();
    // The stored style passed both checks when it was saved.
    foundGoodsId = txtData.at(1)->text().trimmed();
    // The number being edited already has a row, so a fresh check would call it taken. Remembering
    // it here lets IsStyleNoFree pass and the style be saved under its own number.
    freeStyleNo = styleNo;
}

// Checks in order: a style number is present, it is the one found free, and the goods id is the
// one found. The first failure stops the save, and the latter two show a message and move the
// focus to the field concerned.
void frmGoodsStyle::Private::cmdsave_Click()
{
    tav::BoundText* styleNo = txtData.at(0);
    const QString number = styleNo->text().trimmed();
    if (number.isEmpty())
        return;
    // Nothing is queried here; the field is compared with the remembered number. If "A100" was
    // found free and the field now reads "A200", the save stops, while "a100" still passes.
    if (!IsStyleNoFree()) {
        SharedHelper().ShowMessage(QStringLiteral("goods.check.GoodsStyleIsexist"), {number});
        HelperServices::SetFocus(styleNo);
        return;
    }
    if (!GoodsIdFound()) {
        SharedHelper().ShowMessage(QStringLiteral("goods.check.noGoodsId"), {txtData.at(1)->text().trimmed()});
        HelperServices::SetFocus(txtData.at(1));
        return;
    }
    QString key = QStringLiteral("-1");
    handler.SaveBill(key);
    // The image id may have been edited, so the picture is shown again from the field after the
    // save.
    ShowCurrentPicture();
}

// Shared by the redirect button and by Enter in bill_no. The picture comes after the move because
// it is read from the newly shown style's image_id.
void frmGoodsStyle::Private::Redirect()
{
    handler.MoveBillByNo(bill_no->text());
    ShowCurrentPicture();
}

#include "moc_frmGoodsStyle.cpp"
