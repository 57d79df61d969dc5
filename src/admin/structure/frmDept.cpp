/*
 * Couples a tree to three stacked frames of which at most one is visible: a click on a node reads
 * its record into the matching frame, and the toolbar acts on the tree's current node. The shared
 * field `kind` picks the frame, the key field and the stored procedures, so it must be set before
 * any of them is used. The handler's mode keeps viewing and editing apart: clicks on nodes count
 * only while viewing, saves only while not. A successful save or delete returns to viewing,
 * rebuilds the tree from the server and finds its node again by key.
 */
#include "frmDept.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundLabel.h"
#include "BoundText.h"
#include "DeptTree.h"
#include "ErrorState.h"
#include "FieldFlowLayout.h"
#include "FormHelper.h"
#include "Helper.h"
#include "KeyTree.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {

// These strings also form the frames' object names and the procedure names: "Dept" gives
// "frameDept", "sp_Dept_show" and "sp_Dept_oprt". They must equal what depttree::KindOfTag
// returns, too.
const QString KindLevel = QStringLiteral("DeptLevel");
const QString KindDept = QStringLiteral("Dept");
const QString KindBox = QStringLiteral("StoreBox");

} // namespace

struct frmDept::Private
{
    frmDept* q;
    formHandler handler;
    QString kind; // the kind shown or edited last

    QTreeWidget* tvMain = nullptr;
    QLabel* lblWarn = nullptr;
    tav::BoundText* txtType_no = nullptr;
    // Keyed by control index. The numbers run across all three frames, so an index used twice
    // would replace the earlier entry; the combos count separately, and 0 and 1 occur in both
    // maps.
    std::map<int, tav::BoundText*> txtData;
    std::map<int, tav::BoundCombo*> tcbData;
    std::map<QString, tav::BoundContainer*> frames;
    tav::BoundButton* cmdadd = nullptr;
    tav::BoundButton* cmdedit = nullptr;
    tav::BoundButton* cmdsave = nullptr;
    tav::BoundButton* cmddele = nullptr;
    tav::BoundButton* cmdcancel = nullptr;

    explicit Private(frmDept* w) : q(w) {}

    void BuildLayout();
    void Wire();
    void Form_Load();

    void LoadTree();
    tav::BoundText* KeyField(const QString& kind) const;
    static QString FrameName(const QString& kind) { return QStringLiteral("frame") + kind; }
    void ShowFrameOfTag(const QString& tag);
    void TitleBoxFrame(bool tray);
    void ReadRecord(const QString& key, const QString& mode);
    void NodeClick(QTreeWidgetItem* node);
    void SelectNode(const QString& key);
    // The node chosen when the frame shows its record: the record that edit and delete act on.
    bool FrameShowsNode(QTreeWidgetItem* node) const;

    void cmdadd_Click();
    void Add(QTreeWidgetItem* node);
    void cmdedit_Click();
    void cmdsave_Click();
    void cmddele_Click();
    void cmdcancel_Click();
    void LevelNoLeft();
};

frmDept::frmDept(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("frmDept"));
    setWindowTitle(QStringLiteral("组织结构"));
    // Closing the window deletes it, so a pointer kept by whoever opened it is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The layout comes first because Wire and Form_Load dereference the controls it creates.
    d->BuildLayout();
    tav::keepEntryWidths(this);
    d->Wire();
    d->Form_Load();
}

// Defined here, where Private is complete; std::unique_ptr cannot delete the type that the header
// only declares.
frmDept::~frmDept() = default;

// The reference points into Private and is valid only as long as the window lives.
formHandler& frmDept::Handler()
{
    return d->handler;
}

QString frmDept::CurrentKind() const
{
    return d->kind;
}

// ---- layout -----------------------------------------------------------------------------------------

void frmDept::Private::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(q, QStringLiteral("toolbar"));
    cmdadd = toolbar->addButton("cmdadd", QStringLiteral("新建"));
    cmdedit = toolbar->addButton("cmdedit", QStringLiteral("修改"));
    cmdsave = toolbar->addButton("cmdsave", QStringLiteral("保存"));
    cmddele = toolbar->addButton("cmddele", QStringLiteral("删除"));
    cmdcancel = toolbar->addButton("cmdcancel", QStringLiteral("撤销"));
    // No pointer is kept and Form_Load routes no handler for this button, unlike the five above.
    toolbar->addButton("cmdExit", QStringLiteral("退出"));

    auto* outer = new QHBoxLayout;
    tav::scrollBody(q, toolbar)->addLayout(outer);

    tvMain = tav::NewKeyTreeView(q, 240);
    outer->addWidget(tvMain, 1);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);

    // The framework's first key control; the frame shown later lends it its key field.
    txtType_no = new tav::BoundText(q);
    txtType_no->setObjectName(QStringLiteral("txtType_no"));
    txtType_no->setVisible(false);

    // Makes a hidden frame and files it under its kind. The object name matters, since filling a
    // frame and building the document to save both address it by FrameName(kind).
    const auto frame = [this, right](const QString& kind, const QString& caption) {
        auto* f = new tav::BoundContainer(q);
        f->setObjectName(FrameName(kind));
        f->setCaption(caption);
        f->setVisible(false);
        frames[kind] = f;
        right->addWidget(f);
        return f;
    };
    const auto text = [this](tav::BoundContainer* f, tav::FieldFlowLayout* layout, int index, const char* field) {
        auto* t = tav::createEntry<tav::BoundText>(f, "txtData", index, QString::fromLatin1(field));
        txtData[index] = t;
        layout->addPair(new tav::BoundLabel(QString::fromLatin1(field), f), t);
    };
    // A combo carries two values: Add puts a node's key in its tag and the caption in its text.
    // The tag of combo 0 is also what limits the levels offered by combo 1.
    const auto combo = [this](tav::BoundContainer* f, tav::FieldFlowLayout* layout, int index, const char* field,
                              const char* nameField) {
        auto* c = tav::createEntry<tav::BoundCombo>(f, "tcbData", index, QString::fromLatin1(field));
        c->setLayoutName(QString::fromLatin1(nameField));
        tcbData[index] = c;
        layout->addPair(new tav::BoundLabel(QString::fromLatin1(field), f), c);
    };

    auto* level = frame(KindLevel, QStringLiteral("级别设置"));
    auto* levelLayout = new tav::FieldFlowLayout(level);
    text(level, levelLayout, 3, "level_no");
    text(level, levelLayout, 6, "level_name");
    text(level, levelLayout, 5, "parent_level_no");

    auto* dept = frame(KindDept, QStringLiteral("部门信息"));
    auto* deptLayout = new tav::FieldFlowLayout(dept);
    text(dept, deptLayout, 1, "dept_no");
    text(dept, deptLayout, 0, "dept_name");
    combo(dept, deptLayout, 0, "dept_level1", "dept_level1_name");
    combo(dept, deptLayout, 1, "dept_level", "dept_level_name");
    text(dept, deptLayout, 4, "address");

    auto* box = frame(KindBox, QStringLiteral("柜台设置"));
    auto* boxLayout = new tav::FieldFlowLayout(box);
    text(box, boxLayout, 2, "no");
    text(box, boxLayout, 8, "name");
    text(box, boxLayout, 7, "parent_no");

    // The parents are set from the tree when a record is added, never typed.
    txtData.at(5)->setEnabled(false);
    txtData.at(7)->setEnabled(false);

    // Sits below all the frames in the same column; hidden frames take no room, so the tip moves
    // up directly under the one that shows.
    lblWarn = new QLabel(q);
    lblWarn->setObjectName(QStringLiteral("lblWarn"));
    lblWarn->setWordWrap(true);
    right->addWidget(lblWarn);
    right->addStretch(1);
}

void frmDept::Private::Wire()
{
    // itemClicked comes from the mouse only. Moving through the tree by keyboard, or calling
    // setCurrentItem, changes the current node without reading its record, which is why
    // FrameShowsNode exists and SelectNode calls NodeClick itself.
    connect(tvMain, &QTreeWidget::itemClicked, q, [this](QTreeWidgetItem* node) { NodeClick(node); });
    // Entering the level combo offers the levels of the group chosen; a group chosen anew takes
    // the level of the old group away.
    connect(tcbData.at(1), &tav::BoundCombo::focusEntered, q,
            [this] { SharedHelper().GetDeptLevel(tcbData.at(1), tcbData.at(0)->tag().trimmed()); });
    // While viewing, a changed group leaves the level alone, so a record being read into the frame
    // does not lose its level.
    connect(tcbData.at(0), &tav::BoundCombo::selectedRowChanged, q, [this] {
        if (!handler.isView())
            SharedHelper().ClearTDBCombo(tcbData.at(1), true);
    });
    connect(txtData.at(3), &tav::BoundText::focusLeft, q, [this] { LevelNoLeft(); });
}

void frmDept::Private::Form_Load()
{
    handler.FormLoad(q, txtType_no, QStringLiteral("dept"), QString(), true);
    // The names must match those given to addButton in BuildLayout, as they link each button to
    // its action.
    handler.RouteToolbar({{QStringLiteral("cmdadd"), [this] { cmdadd_Click(); }},
                          {QStringLiteral("cmdedit"), [this] { cmdedit_Click(); }},
                          {QStringLiteral("cmdsave"), [this] { cmdsave_Click(); }},
                          {QStringLiteral("cmddele"), [this] { cmddele_Click(); }},
                          {QStringLiteral("cmdcancel"), [this] { cmdcancel_Click(); }}});
    // Choosing the root afterwards emits no itemClicked, so no frame opens and `kind` stays empty
    // until the first click or Add.
    LoadTree();
    // the root is chosen, so that Add at once creates a first-level group
    tvMain->setCurrentItem(tvMain->topLevelItem(0));
}

// ---- tree and frames --------------------------------------------------------------------------------

void frmDept::Private::LoadTree()
{
    // A read that gives no rows object is treated as an empty list, so the tree is still built
    // under its title.
    const std::optional<depttree::Rows> rows = depttree::ReadServerRows();
    depttree::Build(tvMain, SetData::MessageTitle(), rows.value_or(depttree::Rows{}));
}

// Gives null for a kind without a frame, including the empty one before the first record;
// FrameShowsNode tests for that, the other callers run with a kind already set.
tav::BoundText* frmDept::Private::KeyField(const QString& kind) const
{
    if (kind == KindLevel)
        return txtData.at(3);
    if (kind == KindDept)
        return txtData.at(1);
    if (kind == KindBox)
        return txtData.at(2);
    return nullptr;
}

void frmDept::Private::ShowFrameOfTag(const QString& tag)
{
    for (auto& entry : frames)
        entry.second->setVisible(false);
    const QString k = depttree::KindOfTag(tag);
    // Such a tag, the root's for one, leaves every frame hidden but `kind` at its earlier value,
    // so `kind` alone does not tell whether a frame is visible.
    if (k.isEmpty())
        return;
    frames.at(k)->setVisible(true);
    kind = k;
    if (k == KindBox)
        TitleBoxFrame(tag == QLatin1String("StoreBox1"));
    // The handler must follow the frame, because its key control is the one of the record being
    // shown.
    handler.SetKeyObj(KeyField(k));
}

// One frame edits counters and the trays inside them; its title says which the record is.
void frmDept::Private::TitleBoxFrame(bool tray)
{
    frames.at(KindBox)->setCaption(tray ? QStringLiteral("托盘设置") : QStringLiteral("柜台设置"));
}

// Depends on `kind` matching the key: for "StoreBox" it runs sp_StoreBox_show and fills
// frameStoreBox. The query's pending error is cleared without a message.
void frmDept::Private::ReadRecord(const QString& key, const QString& mode)
{
    const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_") + kind + QStringLiteral("_show"),
        {QStringLiteral("OPERATEMODE"), mode, QStringLiteral("OPERATOR"), OperatorNo(), QStringLiteral("KEYVALUE"), key});
    tav::Err::clear();
    SharedFormHelper().FillRsToContainer(q, FrameName(kind), rs, true);
    handler.SetButtonRight();
}

void frmDept::Private::NodeClick(QTreeWidgetItem* node)
{
    // A click while adding or editing is ignored, so it cannot overwrite what has been typed.
    if (!node || !handler.isView())
        return;
    // More than decoration: cmddele_Click puts the delete button's tooltip, its text plus the
    // node's caption, into the confirmation question.
    cmdedit->setToolTip(cmdedit->text() + node->text(0));
    cmddele->setToolTip(cmddele->text() + node->text(0));
    const QString tag = depttree::NodeTag(node);
    ShowFrameOfTag(tag);
    // The root has no record to read. It is tested by tag because `kind` may still hold the kind
    // of the node chosen before.
    const bool root = tag == depttree::RootKey;
    if (!root && !kind.isEmpty())
        ReadRecord(depttree::NodeKey(node), handler.OperateMode());
    // The tip is looked up by tag, not by kind, so counters and trays can differ:
    // "dept.StoreBox0.Tip" and "dept.StoreBox1.Tip".
    lblWarn->setText(SharedHelper().BuildMessage(QStringLiteral("dept.") + tag + QStringLiteral(".Tip"), {node->text(0)}));
    // the buttons a node before this one took away come back by the user's rights
    handler.SetButtonRight();
    if (root)
        cmdedit->setEnabled(false);
    // A tray holds nothing, and rows deeper than the window makes are only shown.
    if (tag == QLatin1String("StoreBox1") || (!root && depttree::KindOfTag(tag).isEmpty())) {
        // Has to follow SetButtonRight, which would otherwise hand the buttons back.
        cmdadd->setEnabled(false);
        cmdedit->setEnabled(false);
        cmddele->setEnabled(false);
    }
}

// Chooses a node by key after a rebuild and opens its frame. An unknown key changes nothing, and
// NodeClick acts only in view mode, so callers must leave edit mode first.
void frmDept::Private::SelectNode(const QString& key)
{
    QTreeWidgetItem* node = depttree::FindNode(tvMain, key);
    if (!node)
        return;
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    tvMain->setCurrentItem(node);
    NodeClick(node);
}

// Guards edit and delete against a current node that differs from the record on screen. Kind and
// key must both agree; the key is compared trimmed and without regard to case, so " d01" in the
// field matches node "D01".
bool frmDept::Private::FrameShowsNode(QTreeWidgetItem* node) const
{
    tav::BoundText* key = KeyField(kind);
    return node && key && depttree::KindOfTag(depttree::NodeTag(node)) == kind &&
           key->text().trimmed().compare(depttree::NodeKey(node), Qt::CaseInsensitive) == 0;
}

// ---- toolbar ----------------------------------------------------------------------------------------

void frmDept::Private::cmdadd_Click()
{
    QTreeWidgetItem* node = tvMain->currentItem();
    const QString tag = depttree::NodeTag(node);
    // Only the nodes of the table make something below them.
    if (!node || (tag != depttree::RootKey && depttree::KindOfTag(tag).isEmpty()) || tag == QLatin1String("StoreBox1"))
        return;
    // Add runs last, after the new mode, the drop-down data and any waiting events, so its presets
    // are written on top of whatever those steps did to the fields.
    handler.InitNewStatus();
    handler.SetDropDownData();
    QCoreApplication::processEvents();
    Add(node);
}

// Picks the kind of the new record from the node above it: root makes a group, group a level,
// level a department, department a counter, counter a tray. Expects a node that cmdadd_Click has
// let through, since the last branch takes every remaining tag.
void frmDept::Private::Add(QTreeWidgetItem* node)
{
    const QString tag = depttree::NodeTag(node);
    const QString key = depttree::NodeKey(node);
    for (auto& entry : frames)
        entry.second->setVisible(false);
    QString newKind;
    if (tag == depttree::RootKey) {
        newKind = KindLevel;
        txtData.at(5)->setText(depttree::RootKey);
        // A first-level group has the root as parent, yet its number starts from "D" and not from
        // the root's key. One step down, a group with key "D01" would preset both the parent and
        // the new number with "D01".
        txtData.at(3)->setText(QStringLiteral("D"));
    } else if (tag == QLatin1String("DeptLevel0")) {
        newKind = KindLevel;
        txtData.at(5)->setText(key);
        txtData.at(3)->setText(key);
    } else if (tag == QLatin1String("DeptLevel1")) {
        newKind = KindDept;
        QTreeWidgetItem* group = node->parent();
        // The group goes in before the level: a changed group clears the level combo outside view
        // mode, which would wipe a level set earlier.
        tcbData.at(0)->setTag(depttree::NodeKey(group));
        tcbData.at(0)->setText(group ? group->text(0) : QString());
        tcbData.at(1)->setTag(key);
        tcbData.at(1)->setText(node->text(0));
        txtData.at(1)->setText(key);
    } else {
        newKind = KindBox;
        txtData.at(7)->setText(key);
        txtData.at(2)->setText(key);
        // below a shop comes a counter, below a counter a tray
        TitleBoxFrame(tag == QLatin1String("StoreBox0"));
    }
    kind = newKind;
    frames.at(kind)->setVisible(true);
    handler.SetKeyObj(KeyField(kind));
    // the server forms the new key from this preset
    KeyField(kind)->setEnabled(false);
}

void frmDept::Private::cmdedit_Click()
{
    QTreeWidgetItem* node = tvMain->currentItem();
    if (!node) {
        SharedHelper().ShowMessage(QStringLiteral("dept.operands.noChoose"));
        return;
    }
    // Only switches the frame and reads nothing, so a node reached by keyboard may still face
    // another record's key; the check below then stops the edit.
    ShowFrameOfTag(depttree::NodeTag(node));
    // The lock and the save go by the key the frame shows: it must be the record of the node.
    if (!FrameShowsNode(node))
        return;
    handler.EditBill();
}

void frmDept::Private::cmdsave_Click()
{
    // Saving needs a frame and a mode other than viewing; otherwise there is nothing to send.
    if (kind.isEmpty() || handler.isView())
        return;
    FormHelper& fh = SharedFormHelper();
    // Drops older errors, so that one found pending below belongs to this save.
    tav::Err::clear();
    const QString doc = fh.BuildMainXMlOnContainer(q, FrameName(kind));
    tav::RecordSetPtr rs;
    // An empty document skips the server call; rs stays null and the case ends in the same refusal
    // branch as a rejected save.
    if (!doc.isEmpty()) {
        rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_") + kind + QStringLiteral("_oprt"),
            {QStringLiteral("OPERATEMODE"), handler.OperateMode(), QStringLiteral("OPERATOR"), OperatorNo(),
             QStringLiteral("KEYVALUE"), KeyField(kind)->text().trimmed(), QStringLiteral("MAIN"), doc});
    }
    // A refused save keeps the window in its mode with what was typed, and says why.
    if (!rs || rs->isEmpty()) {
        const QString why = tav::Err::pending() ? tav::Err::current().description
                                                : SharedHelper().BuildMessage(QStringLiteral("main.document.invalid"));
        tav::Err::clear();
        SetData::ShowResourceMessage(43001, {why});
        return;
    }
    fh.FillRsToContainer(q, FrameName(kind), rs, true);
    // Read after the fill, not before: for a new record the field held only the preset, and the
    // returned row brings the key to look for in the tree.
    const QString key = KeyField(kind)->text().trimmed();
    // Must precede SelectNode, whose NodeClick returns at once unless the handler is viewing.
    handler.CancelDo();
    LoadTree();
    SelectNode(key);
}

void frmDept::Private::cmddele_Click()
{
    QTreeWidgetItem* node = tvMain->currentItem();
    // The root, which has no parent, cannot be deleted, nor can a node whose record is not the one
    // in the frame.
    if (!node || !node->parent() || !handler.isView() || !FrameShowsNode(node))
        return;
    // Taken before the reload, as the tree is built anew and the deleted node can no longer lead
    // to its parent.
    const QString parentKey = depttree::NodeKey(node->parent());
    if (!SharedHelper().ShowYesNoMessageByID(QStringLiteral("dept.delete.message"), {cmddele->toolTip()}))
        return;
    tav::Err::clear();
    // The mode is the literal "DELE" because the window itself is still viewing; MAIN stays empty,
    // as the key alone names the record.
    const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_") + kind + QStringLiteral("_oprt"),
        {QStringLiteral("OPERATEMODE"), QStringLiteral("DELE"), QStringLiteral("OPERATOR"), OperatorNo(),
         QStringLiteral("KEYVALUE"), KeyField(kind)->text().trimmed(), QStringLiteral("MAIN"), QString()});
    // A refused delete changes nothing: the node and its record stay as they were.
    if (!rs) {
        if (tav::Err::pending())
            SetData::ShowErrorDescription();
        tav::Err::clear();
        return;
    }
    SharedFormHelper().FillRsToContainer(q, FrameName(kind), rs, true);
    handler.CancelDo();
    LoadTree();
    SelectNode(parentKey);
}

// Shows the current node's record again before the handler cancels. After an abandoned Add this
// also sets `kind` back: adding below a level had made it "Dept", and the node's tag returns it to
// "DeptLevel".
void frmDept::Private::cmdcancel_Click()
{
    if (QTreeWidgetItem* node = tvMain->currentItem()) {
        const QString tag = depttree::NodeTag(node);
        ShowFrameOfTag(tag);
        if (tag != depttree::RootKey && !kind.isEmpty())
            ReadRecord(depttree::NodeKey(node), handler.OperateMode());
    }
    handler.CancelBill();
}

// Refuses a level number that reads as a number and puts the focus back into the field; the check
// runs again each time the field is left.
void frmDept::Private::LevelNoLeft()
{
    const QString no = txtData.at(3)->text().trimmed();
    if (!depttree::ReadsAsNumber(no))
        return;
    SharedHelper().ShowMessage(QStringLiteral("dept.levelNo.refuseNumber"), {no});
    HelperServices::SetFocus(txtData.at(3));
}

#include "moc_frmDept.cpp"
