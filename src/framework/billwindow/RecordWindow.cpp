/*
 * Builds a window with a tree beside an editable grid from a plan, and hands loading, editing and
 * saving to one form handler. The constructor only creates and connects the controls; Load must
 * follow, once the derived window has done its own wiring, to bind the model and route the
 * toolbar. Clicks on the tree and the edit and save buttons reach virtual methods, so a derived
 * window changes a step by overriding it. The row buttons act on the grid directly through the
 * shared grid helper.
 */
#include "RecordWindow.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

// The plan is copied because Load and the row handlers still read it after the constructor has
// returned.
RecordWindow::RecordWindow(const record::Plan& plan, QWidget* parent) : QWidget(parent), plan_(plan)
{
    setObjectName(plan_.formName);
    setWindowTitle(plan_.title);
    // Closing deletes the window, so it has to be created with new and not be used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    tav::keepEntryWidths(this);
}

RecordWindow::~RecordWindow() = default;

void RecordWindow::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(this, QStringLiteral("toolbar"));
    auto* outer = new QHBoxLayout;
    tav::scrollBody(this, toolbar)->addLayout(outer);

    tvMain_ = new QTreeWidget(this);
    tvMain_->setObjectName(QStringLiteral("tvMain"));
    tvMain_->setProperty("controlKind", QStringLiteral("TreeView"));
    tvMain_->setHeaderHidden(true);
    tvMain_->setMinimumWidth(200);
    outer->addWidget(tvMain_);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);

    cmdedit_ = tav::BoundButton::create(this, "cmdedit", plan_.editCaption);
    toolbar->addItem(cmdedit_);
    toolbar->addItem(tav::BoundButton::create(this, "cmdsave", QStringLiteral("保存")));
    toolbar->addItem(tav::BoundButton::create(this, "cmdcancel", QStringLiteral("撤销")));
    toolbar->addItem(tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出")));

    // The node shown: the key of the document and of its edit lock.
    txtType_no_ = new tav::BoundText(this);
    txtType_no_->setObjectName(QStringLiteral("txtType_no"));
    txtType_no_->setVisible(false);

    auto* body = new QHBoxLayout;
    right->addLayout(body, 1);

    grid_ = new tav::Grid(this);
    grid_->setObjectName(plan_.gridName);
    grid_->setTableName(plan_.tableName);
    // The columns come first: the editors and drop-downs below look them up by field and use the
    // result at once, so each field they name must have been added here.
    if (plan_.columns)
        plan_.columns(*grid_);
    for (const record::CellEditor& cell : plan_.editors) {
        auto* editor = new QLineEdit(this);
        editor->setObjectName(cell.editorName);
        editor->setVisible(false);
        // The column is given the editor's object name, not a pointer, so both must come from the
        // same plan entry.
        grid_->column(cell.field)->setExternalEditor(cell.editorName);
    }
    for (const auto& [column, list] : plan_.dropDowns) {
        new tav::GridDropDown(list, this);
        grid_->column(column)->setDropDown(list);
    }
    body->addWidget(grid_, 1);

    rowFrame_ = new tav::BoundContainer(this);
    rowFrame_->setObjectName(plan_.rowFrame);
    auto* rowButtons = new QVBoxLayout(rowFrame_);
    for (const record::RowButton& row : plan_.rowButtons) {
        auto* b = tav::BoundButton::create(rowFrame_, row.name, row.caption);
        rowButtons->addWidget(b);
        // The step is copied into the handler, while the order field is read from the plan at the
        // click.
        connect(b, &QAbstractButton::clicked, this, [this, step = row.step] {
            GridHelper& grids = SharedGridHelper();
            switch (step) {
            case record::RowStep::MoveUp: grids.MoveGridRow(*grid_, true, plan_.seqField); break;
            case record::RowStep::MoveDown: grids.MoveGridRow(*grid_, false, plan_.seqField); break;
            case record::RowStep::Delete: grids.RemoveCurrentRow(*grid_); break;
            case record::RowStep::Renumber: grids.BuildSeqOnGrid(*grid_, false, false); break;
            }
        });
    }
    rowButtons->addStretch();
    body->addWidget(rowFrame_);

    // The virtual call is made at click time, when the derived window is complete, so its override
    // runs.
    connect(tvMain_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { NodeClicked(node); });
    connect(grid_, &tav::Grid::rowColChanged, this,
            [this] { SharedGridHelper().NumberCurrentRow(*grid_, plan_.seqField); });
}

void RecordWindow::Load()
{
    // The form is loaded before its buttons are routed; cancel and exit get no route here.
    handler_.FormLoad(this, txtType_no_, plan_.model, QString(), true);
    handler_.RouteToolbar({{QStringLiteral("cmdedit"), [this] { OnEdit(); }},
                           {QStringLiteral("cmdsave"), [this] { OnSave(); }}});
}

void RecordWindow::OnEdit()
{
    handler_.EditBill();
}

bool RecordWindow::OnSave()
{
    // The key is local to this call, so the caller learns only whether the save succeeded.
    QString key = QStringLiteral("-1");
    return handler_.SaveBill(key);
}

QAbstractButton* RecordWindow::Button(const char* name) const
{
    // The search goes through nested children too, so it also finds the buttons in the row frame;
    // an unknown name gives null.
    return findChild<QAbstractButton*>(QString::fromLatin1(name));
}

void RecordWindow::ShowNode(QTreeWidgetItem* node, const QString& key)
{
    // Without a node the key, caption and tip all stay as they were.
    if (!node)
        return;
    // Setting the current item does not emit itemClicked, so NodeClicked may call this without
    // being entered again.
    tvMain_->setCurrentItem(node);
    txtType_no_->setText(key);
    // A node named Rings gives the caption "Rings-设置".
    grid_->setCaption(node->text(0) + QStringLiteral("-设置"));
    cmdedit_->setToolTip(cmdedit_->text() + node->text(0));
}

#include "moc_RecordWindow.cpp"
