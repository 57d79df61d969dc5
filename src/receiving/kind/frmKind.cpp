#include "frmKind.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundControl.h"
#include "BoundText.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "KindTree.h"
#include "frmGoodsType.h"
#include "frmGridListSet.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString SeqNo = QStringLiteral("seq_no");
const QString GoodsTypeList = QStringLiteral("goods_type");

} // namespace

frmKind::frmKind(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmKind"));
    setWindowTitle(QStringLiteral("分类字典"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    tav::keepEntryWidths(this);
    Form_Load();
}

frmKind::~frmKind() = default;

void frmKind::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(this, QStringLiteral("toolbar"));
    auto* outer = new QHBoxLayout;
    tav::scrollBody(this, toolbar)->addLayout(outer);

    tvMain = new QTreeWidget(this);
    tvMain->setObjectName(QStringLiteral("tvMain"));
    tvMain->setProperty("controlKind", QStringLiteral("TreeView"));
    tvMain->setHeaderHidden(true);
    tvMain->setMinimumWidth(200);
    outer->addWidget(tvMain);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);

    cmdedit = tav::BoundButton::create(this, "cmdedit", QStringLiteral("修改"));
    cmdsave = tav::BoundButton::create(this, "cmdsave", QStringLiteral("保存"));
    cmdcancel = tav::BoundButton::create(this, "cmdcancel", QStringLiteral("撤销"));
    cmdExit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    for (QWidget* b : {cmdedit, cmdsave, cmdcancel, cmdExit})
        toolbar->addItem(b);

    // The list shown: the edit lock is keyed by it.
    txtType_no = new tav::BoundText(this);
    txtType_no->setObjectName(QStringLiteral("txtType_no"));
    txtType_no->setVisible(false);

    auto* body = new QHBoxLayout;
    right->addLayout(body, 1);

    ListGrid = new tav::Grid(this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setTableName(QStringLiteral("tbKind_dtl"));
    for (const char* field : {"seq_no", "kind_no", "kind_name", "remark"})
        ListGrid->addColumn(QString::fromLatin1(field));
    ListGrid->column(SeqNo)->setNumeric(true);
    for (const auto& [field, editor] : {std::pair{"kind_no", "txtKindNo"}, std::pair{"kind_name", "txtKindName"},
                                        std::pair{"remark", "txtRemark"}}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(editor));
        e->setVisible(false);
        ListGrid->column(QString::fromLatin1(field))->setExternalEditor(e->objectName());
    }
    body->addWidget(ListGrid, 1);

    Frame3 = new tav::BoundContainer(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* rowButtons = new QVBoxLayout(Frame3);
    auto* down = tav::BoundButton::create(Frame3, "PushButton1", QStringLiteral("MoveDown"));
    auto* up = tav::BoundButton::create(Frame3, "PushButton2", QStringLiteral("MoveUp"));
    auto* del = tav::BoundButton::create(Frame3, "PushButton3", QStringLiteral("DelRow"));
    for (QWidget* b : {down, up, del})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    body->addWidget(Frame3);

    connect(down, &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().MoveGridRow(*ListGrid, false, SeqNo); });
    connect(up, &QAbstractButton::clicked, this, [this] { SharedGridHelper().MoveGridRow(*ListGrid, true, SeqNo); });
    connect(del, &QAbstractButton::clicked, this, [this] { SharedGridHelper().RemoveCurrentRow(*ListGrid); });

    connect(tvMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tvMain_NodeClick(node); });
    connect(ListGrid, &tav::Grid::rowColChanged, this,
            [this] { SharedGridHelper().NumberCurrentRow(*ListGrid, SeqNo); });
    connect(ListGrid, &tav::Grid::cellDoubleClicked, this, [this] { ListGrid_DblClick(); });
}

void frmKind::Form_Load()
{
    handler_.FormLoad(this, txtType_no, QStringLiteral("kind"), QString(), true);
    handler_.RouteToolbar();
    // Edit and save go by the list chosen in the tree, which must be the list shown.
    disconnect(cmdedit, &QAbstractButton::clicked, &handler_, nullptr);
    connect(cmdedit, &QAbstractButton::clicked, this, [this] { cmdedit_Click(); });
    disconnect(cmdsave, &QAbstractButton::clicked, &handler_, nullptr);
    connect(cmdsave, &QAbstractButton::clicked, this, [this] { cmdsave_Click(); });
    LoadKindTree();
    // The first answer showed the first top-level list, which is the tree's first node.
    if (!handler_.IsEmpty())
        ShowList(tvMain->topLevelItem(0));
}

void frmKind::LoadKindTree()
{
    kindtree::AddKindNodes(tvMain, &kindtree::ServerTypeRows);
}

void frmKind::ShowList(QTreeWidgetItem* node)
{
    if (!node)
        return;
    tvMain->setCurrentItem(node);
    txtType_no->setText(kindtree::NodeKey(node));
    ListGrid->setCaption(node->text(0) + QStringLiteral("-设置"));
    cmdedit->setToolTip(cmdedit->text() + node->text(0));
}

void frmKind::tvMain_NodeClick(QTreeWidgetItem* node)
{
    // While a list is being edited its entries stay on the window.
    if (!node || !handler_.isView())
        return;
    // Only a list the server showed becomes the list that edit and save act on.
    tav::setTagOf(this, QString());
    handler_.MoveBillByNo(kindtree::NodeKey(node));
    if (!handler_.IsEmpty())
        ShowList(node);
}

QString frmKind::ChosenList() const
{
    const QString key = kindtree::NodeKey(tvMain->currentItem()).trimmed();
    return !key.isEmpty() && key == txtType_no->text().trimmed() ? key : QString();
}

void frmKind::cmdedit_Click()
{
    if (ChosenList().isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("kind.list.notChosen"));
        return;
    }
    handler_.EditBill();
}

bool frmKind::cmdsave_Click()
{
    QString key = ChosenList();
    // Entries saved under no list, or under another list than the one shown, would be lost.
    if (key.isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("kind.list.notChosen"));
        return false;
    }
    return handler_.SaveBill(key);
}

void frmKind::ListGrid_DblClick()
{
    // A cell being edited keeps the double click for itself.
    if (ListGrid->isEditing())
        return;
    QTreeWidgetItem* node = tvMain->currentItem();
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
    dialog.ShowForm(*ListGrid);
}

#include "moc_frmKind.cpp"
