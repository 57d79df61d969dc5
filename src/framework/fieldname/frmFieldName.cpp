#include "frmFieldName.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundText.h"
#include "GridDropDown.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "ModuleTree.h"
#include "frmGridListSet.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString SeqNo = QStringLiteral("seq_no");

} // namespace

frmFieldName::frmFieldName(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFieldName"));
    setWindowTitle(QStringLiteral("字段设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    tav::keepEntryWidths(this);
    Form_Load();
}

frmFieldName::~frmFieldName() = default;

void frmFieldName::BuildLayout()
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

    // The module shown; the save and the edit lock are keyed by it.
    txtType_no = new tav::BoundText(this);
    txtType_no->setObjectName(QStringLiteral("txtType_no"));
    txtType_no->setVisible(false);

    auto* body = new QHBoxLayout;
    right->addLayout(body, 1);

    ListGrid = new tav::Grid(this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setTableName(QStringLiteral("tbFieldName"));
    // the dictionary's own columns, captioned in Chinese like every other list
    const std::pair<const char*, const char*> columns[] = {
        {"seq_no", "序号"},           {"field_name", "字段名"},   {"chinese_name", "中文名称"},
        {"english_name", "英文名称"}, {"control_type", "控件类型"}, {"control_type_name", "控件类型名称"},
        {"format_no", "格式"},        {"format_name", "格式名称"}, {"allow_focus", "可获得焦点"},
        {"must_input", "必须输入"},   {"visible", "可见"},        {"remark", "备注"}};
    for (const auto& [field, caption] : columns)
        ListGrid->addColumn(QString::fromLatin1(field))->setCaption(QString::fromUtf8(caption));
    for (const char* field : {"seq_no", "allow_focus", "must_input", "visible"})
        ListGrid->column(QString::fromLatin1(field))->setNumeric(true);
    for (const char* field : {"field_name", "chinese_name", "english_name", "remark"}) {
        const QString name = QStringLiteral("ete_") + QLatin1String(field);
        auto* editor = new QLineEdit(this);
        editor->setObjectName(name);
        editor->setVisible(false);
        ListGrid->column(QString::fromLatin1(field))->setExternalEditor(name);
    }
    // The drop-downs are filled from the server when editing starts ("tdd_" + the list's data field).
    for (const auto& [column, list] : {std::pair{"control_type_name", "tdd_control_type"},
                                       std::pair{"format_name", "tdd_format"}}) {
        new tav::GridDropDown(QString::fromLatin1(list), this);
        ListGrid->column(QString::fromLatin1(column))->setDropDown(QString::fromLatin1(list));
    }
    body->addWidget(ListGrid, 1);

    frameRow = new tav::BoundContainer(this);
    frameRow->setObjectName(QStringLiteral("frameRow"));
    auto* rowButtons = new QVBoxLayout(frameRow);
    auto* up = tav::BoundButton::create(frameRow, "PushButton2", QStringLiteral("上移"));
    auto* down = tav::BoundButton::create(frameRow, "PushButton1", QStringLiteral("下移"));
    auto* del = tav::BoundButton::create(frameRow, "PushButton3", QStringLiteral("删除行"));
    auto* renumber = tav::BoundButton::create(frameRow, "PushButton6", QStringLiteral("重新编号"));
    for (QWidget* b : {up, down, del, renumber})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    body->addWidget(frameRow);

    connect(up, &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().MoveGridRow(*ListGrid, true, SeqNo); });
    connect(down, &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().MoveGridRow(*ListGrid, false, SeqNo); });
    connect(del, &QAbstractButton::clicked, this, [this] { SharedGridHelper().RemoveCurrentRow(*ListGrid); });
    connect(renumber, &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().BuildSeqOnGrid(*ListGrid, false, false); });

    connect(tvMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tvMain_NodeClick(node); });
    connect(ListGrid, &tav::Grid::afterColUpdate, this,
            [this](int, int column) { SharedGridHelper().FillListOnGrid(*ListGrid, column); });
    connect(ListGrid, &tav::Grid::rowColChanged, this,
            [this] { SharedGridHelper().NumberCurrentRow(*ListGrid, SeqNo); });
    connect(ListGrid, &tav::Grid::headerClicked, this,
            [this](int column) { SharedGridHelper().SortGridByColumn(*ListGrid, column); });
    connect(ListGrid, &tav::Grid::cellDoubleClicked, this, [this] { ListGrid_DblClick(); });
}

void frmFieldName::Form_Load()
{
    handler_.FormLoad(this, txtType_no, QStringLiteral("fieldName"), QString(), true);
    handler_.RouteToolbar();
    // The save goes by the module selected in the tree, and the dictionary copy is reloaded after it.
    disconnect(cmdsave, &QAbstractButton::clicked, &handler_, nullptr);
    connect(cmdsave, &QAbstractButton::clicked, this, [this] { cmdsave_Click(); });
    BuildTree();
    // The first query (no key) answered the rows that serve every window: the window says so, so
    // that an edit and a save started now act on those rows.
    if (QTreeWidgetItem* global = tvMain->topLevelItem(0)) {
        tvMain->setCurrentItem(global);
        txtType_no->setText(fieldname::GlobalKey);
        ListGrid->setCaption(global->text(0) + QStringLiteral("-设置"));
        cmdedit->setToolTip(cmdedit->text() + global->text(0));
    }
}

void frmFieldName::BuildTree()
{
    fieldname::FillModuleTree(tvMain, &fieldname::ServerModuleChildren);
}

void frmFieldName::tvMain_NodeClick(QTreeWidgetItem* node)
{
    // While a module is being edited its rows stay on the window.
    if (!node || !handler_.isView())
        return;
    const QString key = fieldname::NodeKey(node);
    handler_.MoveBillByNo(key);
    txtType_no->setText(key);
    ListGrid->setCaption(node->text(0) + QStringLiteral("-设置"));
    cmdedit->setToolTip(cmdedit->text() + node->text(0));
}

bool frmFieldName::cmdsave_Click()
{
    QTreeWidgetItem* node = tvMain->currentItem();
    if (!node)
        return false;
    QString key = fieldname::NodeKey(node);
    if (!handler_.SaveBill(key))
        return false;
    SharedHelper().RefreshFieldName();
    return true;
}

void frmFieldName::ListGrid_DblClick()
{
    // A cell being edited keeps the double click for itself.
    if (!tvMain->currentItem() || ListGrid->isEditing())
        return;
    frmGridListSet dialog(this);
    dialog.ShowForm(*ListGrid);
}

#include "moc_frmFieldName.cpp"
