#include "frmKind.h"

#include "BoundControl.h"
#include "BoundText.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "Helper.h"
#include "KindTree.h"
#include "frmGoodsType.h"
#include "frmGridListSet.h"

#include <QTreeWidget>

namespace {

const QString GoodsTypeList = QStringLiteral("goods_type");

record::Plan KindPlan()
{
    record::Plan plan;
    plan.formName = QStringLiteral("frmKind");
    plan.title = QStringLiteral("分类字典");
    plan.model = QStringLiteral("kind");
    plan.tableName = QStringLiteral("tbKind_dtl");
    plan.columns = [](tav::Grid& grid) {
        for (const char* field : {"seq_no", "kind_no", "kind_name", "remark"})
            grid.addColumn(QString::fromLatin1(field));
        grid.column(QStringLiteral("seq_no"))->setNumeric(true);
    };
    plan.editors = {{QStringLiteral("kind_no"), QStringLiteral("txtKindNo")},
                    {QStringLiteral("kind_name"), QStringLiteral("txtKindName")},
                    {QStringLiteral("remark"), QStringLiteral("txtRemark")}};
    plan.rowFrame = QStringLiteral("Frame3");
    plan.rowButtons = {{"PushButton1", QStringLiteral("MoveDown"), record::RowStep::MoveDown},
                       {"PushButton2", QStringLiteral("MoveUp"), record::RowStep::MoveUp},
                       {"PushButton3", QStringLiteral("DelRow"), record::RowStep::Delete}};
    return plan;
}

} // namespace

frmKind::frmKind(QWidget* parent) : RecordWindow(KindPlan(), parent)
{
    connect(RecordGrid(), &tav::Grid::cellDoubleClicked, this, [this] { ListGrid_DblClick(); });
    Form_Load();
}

frmKind::~frmKind() = default;

void frmKind::Form_Load()
{
    // Edit and save go by the list chosen in the tree, which must be the list shown.
    Load();
    kindtree::AddKindNodes(Tree(), &kindtree::ServerTypeRows);
    // The first answer showed the first top-level list, which is the tree's first node.
    if (!Handler().IsEmpty())
        ShowList(Tree()->topLevelItem(0));
}

void frmKind::ShowList(QTreeWidgetItem* node)
{
    if (node)
        ShowNode(node, kindtree::NodeKey(node));
}

void frmKind::NodeClicked(QTreeWidgetItem* node)
{
    // While a list is being edited its entries stay on the window.
    if (!node || !Handler().isView())
        return;
    // Only a list the server showed becomes the list that edit and save act on.
    tav::setTagOf(this, QString());
    Handler().MoveBillByNo(kindtree::NodeKey(node));
    if (!Handler().IsEmpty())
        ShowList(node);
}

QString frmKind::ChosenList() const
{
    const QString key = kindtree::NodeKey(Tree()->currentItem()).trimmed();
    return !key.isEmpty() && key == KeyControl()->text().trimmed() ? key : QString();
}

void frmKind::OnEdit()
{
    if (ChosenList().isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("kind.list.notChosen"));
        return;
    }
    Handler().EditBill();
}

bool frmKind::OnSave()
{
    QString key = ChosenList();
    // Entries saved under no list, or under another list than the one shown, would be lost.
    if (key.isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("kind.list.notChosen"));
        return false;
    }
    return Handler().SaveBill(key);
}

void frmKind::ListGrid_DblClick()
{
    // A cell being edited keeps the double click for itself; while the list is edited the double
    // click edits the cell clicked, as in any grid: the window stays on its tab with the edit.
    if (RecordGrid()->isEditing())
        return;
    if (!Handler().isView()) {
        RecordGrid()->editCurrentCell();
        return;
    }
    QTreeWidgetItem* node = Tree()->currentItem();
    if (!node)
        return;
    if (kindtree::NodeKey(node) == GoodsTypeList) {
        if (!goodsType_)
            goodsType_ = new frmGoodsType;
        FormRegistry::instance().Present(goodsType_);
        goodsType_->raise();
        goodsType_->activateWindow();
        return;
    }
    frmGridListSet dialog(this);
    dialog.ShowForm(*RecordGrid());
}

#include "moc_frmKind.cpp"
