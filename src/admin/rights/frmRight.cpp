#include "frmRight.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "GridSplit.h"
#include "KeyTree.h"
#include "WindowFit.h"
#include "frmGridListSet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString RightSeqNo = QStringLiteral("seq_no");

// The columns that copying leaves alone: the key column first, then the role and its scope.
const QStringList CopyExcept = {QStringLiteral("seq_no"), QStringLiteral("role_no"), QStringLiteral("role_name"),
                                QStringLiteral("right_level"), QStringLiteral("right_level_name")};

// The column naming the role of a row: it stands in a pane of its own, so it stays in sight however
// far the rights are scrolled (the rest scrolls: at 1024x768 the window leaves the grid little room).
const QStringList RoleColumns = {QStringLiteral("role_name")};

// The visible modules grouped by their parent (in lower case), in their order; a module below a
// hidden one is never reached from the top. Empty when the statement failed (the data layer said why).
QHash<QString, QList<tav::KeyTreeRow>> visibleModules()
{
    QHash<QString, QList<tav::KeyTreeRow>> byParent;
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select model_no, model_name, parent_model_no from tbModel where coalesce(visible, 0) <> 0 "
                       "order by seq_no, model_no"),
        false);
    for (int r = 0; rs && r < rs->count(); ++r) {
        byParent[rs->value(r, QStringLiteral("parent_model_no")).toString().trimmed().toLower()].append(
            {rs->value(r, QStringLiteral("model_no")).toString().trimmed(),
             rs->value(r, QStringLiteral("model_name")).toString(), false});
    }
    return byParent;
}

} // namespace

struct frmRight::Private
{
    frmRight* q;
    formHandler handler;

    QTreeWidget* tvMain = nullptr;
    tav::Grid* ListGrid = nullptr;
    tav::BoundText* txtType_no = nullptr;
    tav::BoundButton* cmdedit = nullptr;

    explicit Private(frmRight* w) : q(w) {}

    void BuildLayout();
    void Form_Load();
    void LoadTree();
    void NodeClick(QTreeWidgetItem* node);
    void cmdsave_Click();
    void Copy(bool alongTheRow);
    void ListGrid_DblClick(int column);
    void FreezeRoleColumns();
};

frmRight::frmRight(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("frmRight"));
    setWindowTitle(QStringLiteral("角色权限"));
    setAttribute(Qt::WA_DeleteOnClose);
    d->BuildLayout();
    tav::keepEntryWidths(this);
    d->Form_Load();
}

frmRight::~frmRight() = default;

formHandler& frmRight::Handler()
{
    return d->handler;
}

void frmRight::Private::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(q, QStringLiteral("toolbar"));
    cmdedit = toolbar->addButton("cmdedit", QStringLiteral("修改"));
    toolbar->addButton("cmdsave", QStringLiteral("保存"));
    toolbar->addButton("cmdcancel", QStringLiteral("撤销"));
    toolbar->addButton("cmdExit", QStringLiteral("退出"));
    auto* outer = new QHBoxLayout;
    tav::scrollBody(q, toolbar)->addLayout(outer);

    tvMain = tav::NewKeyTreeView(q, 200);
    outer->addWidget(tvMain);

    // The module shown: the edit lock and the save are keyed by it.
    txtType_no = new tav::BoundText(q);
    txtType_no->setObjectName(QStringLiteral("txtType_no"));
    txtType_no->setVisible(false);

    ListGrid = new tav::Grid(q);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setTableName(QStringLiteral("tbRoleRight"));
    for (const char* field : {"seq_no", "role_no", "role_name", "right_level", "right_level_name", "allow_run",
                              "allow_add", "allow_edit", "allow_dele", "allow_print", "allow_check", "allow_uncheck",
                              "allow_autocheck", "allow_cost", "allow_data"})
        ListGrid->addColumn(QString::fromLatin1(field));
    ListGrid->column(RightSeqNo)->setNumeric(true);
    ListGrid->column(QStringLiteral("right_level_name"))->setDropDown(QStringLiteral("tdd_right_level"));
    new tav::GridDropDown(QStringLiteral("tdd_right_level"), q);
    outer->addWidget(ListGrid, 1);

    // The copy buttons, usable only while the rights are edited.
    auto* Frame3 = new tav::BoundContainer(q);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* buttons = new QVBoxLayout(Frame3);
    auto* right = tav::BoundButton::create(Frame3, "PusRightIdentical", QStringLiteral("RightIdentical"));
    auto* down = tav::BoundButton::create(Frame3, "PusDownIdentical", QStringLiteral("DownIdentical"));
    buttons->addWidget(right);
    buttons->addWidget(down);
    buttons->addStretch();
    outer->addWidget(Frame3);

    connect(right, &QAbstractButton::clicked, q, [this] { Copy(true); });
    connect(down, &QAbstractButton::clicked, q, [this] { Copy(false); });
    connect(tvMain, &QTreeWidget::itemClicked, q, [this](QTreeWidgetItem* node) { NodeClick(node); });
    connect(ListGrid, &tav::Grid::afterColUpdate, q,
            [this](int, int column) { SharedGridHelper().FillListOnGrid(*ListGrid, column); });
    connect(ListGrid, &tav::Grid::rowColChanged, q, [this] { SharedGridHelper().NumberCurrentRow(*ListGrid, RightSeqNo); });
    connect(ListGrid, &tav::Grid::cellDoubleClicked, q, [this](int, int column) { ListGrid_DblClick(column); });
}

void frmRight::Private::Form_Load()
{
    // the pane of the roles beside that of the rights; the field dictionary and the user's layout
    // dress both, then each keeps its own columns
    if (ListGrid->splitCount() < 2)
        ListGrid->addSplit();
    handler.FormLoad(q, txtType_no, QStringLiteral("right"), QString(), true);
    handler.RouteToolbar({{QStringLiteral("cmdsave"), [this] { cmdsave_Click(); }}});
    FreezeRoleColumns();
    LoadTree();
}

void frmRight::Private::FreezeRoleColumns()
{
    tav::GridSplit* roles = ListGrid->split(0);
    tav::GridSplit* rights = ListGrid->split(ListGrid->splitCount() - 1);
    int rolesWidth = roles->view()->verticalHeader()->width() + 2 * roles->view()->frameWidth();
    for (int c = 0; c < ListGrid->columnCount(); ++c) {
        const bool shown = roles->isColumnVisible(c) || rights->isColumnVisible(c);
        const bool role = RoleColumns.contains(ListGrid->column(c)->dataField());
        for (int i = 0; i < ListGrid->splitCount(); ++i)
            ListGrid->split(i)->setColumnVisible(c, shown && (role ? i == 0 : i == ListGrid->splitCount() - 1));
        if (shown && role)
            rolesWidth += roles->columnWidth(c);
    }
    // the roles' pane as wide as its columns; what the window gains or loses goes to the rights
    roles->setStretch(0);
    rights->setStretch(1);
    roles->setSize(rolesWidth);
    rights->setSize(std::max(ListGrid->width() - rolesWidth, rolesWidth));
}

void frmRight::Private::LoadTree()
{
    tvMain->clear();
    const QHash<QString, QList<tav::KeyTreeRow>> modules = visibleModules();
    tav::FillKeyTree(tvMain, QString(), [&modules](const QString& key) -> std::optional<QList<tav::KeyTreeRow>> {
        return modules.value(key.toLower());
    });
}

void frmRight::Private::NodeClick(QTreeWidgetItem* node)
{
    if (!node || !handler.isView())
        return;
    const QString key = tav::KeyTreeNodeKey(node);
    handler.MoveBillByNo(key);
    txtType_no->setText(key);
    ListGrid->setCaption(node->text(0) + QStringLiteral("-设置"));
    cmdedit->setToolTip(cmdedit->text() + node->text(0));
}

void frmRight::Private::cmdsave_Click()
{
    // The tree is locked while editing, so its choice is the module shown.
    QString key = tav::KeyTreeNodeKey(tvMain->currentItem());
    if (key.isEmpty())
        key = txtType_no->text();
    handler.SaveBill(key);
}

void frmRight::Private::Copy(bool alongTheRow)
{
    GridHelper& gh = SharedGridHelper();
    if (!gh.IsAllowUpdate(*ListGrid, true))
        return;
    if (alongTheRow)
        gh.KeepRowIdentical(*ListGrid, CopyExcept);
    else
        gh.KeepColumnIdentical(*ListGrid, CopyExcept);
}

void frmRight::Private::ListGrid_DblClick(int column)
{
    // A cell being edited keeps the double click for itself; so does a right's tick (a double-click
    // there changes it as a click does).
    const tav::GridColumn* col = ListGrid->column(column);
    if (ListGrid->isEditing() || !tvMain->currentItem() || (col && col->editor() == tav::GridEditor::CheckBox))
        return;
    frmGridListSet dialog(q);
    dialog.ShowForm(*ListGrid);
}

#include "moc_frmRight.cpp"
