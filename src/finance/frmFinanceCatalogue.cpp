/*
 * Shows and edits the items of one kind at a time, with the kinds as a tree. Form_Load loads the
 * window, fills the tree from tbKind_dtl and shows the first node; later a click loads the
 * document whose key is the node's kind number. The key control, read through KindNo(), decides
 * which kind is edited and saved, while shown_ keeps the node last shown so that a click without a
 * result can return to it. While a document is edited, NumberItem gives rows without a number one
 * from the catalogue's series.
 */
#include "frmFinanceCatalogue.h"

#include "BoundControl.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"

#include <QTreeWidget>

namespace {

record::Plan CataloguePlan(const FinanceCatalogue& def)
{
    record::Plan plan;
    plan.formName = def.formName;
    plan.title = def.title;
    plan.model = def.model;
    plan.editCaption = QStringLiteral("编辑");
    plan.gridName = QStringLiteral("listGrid");
    // The table follows from the model: "Income" gives tbIncome, "FAccount" gives tbFAccount.
    plan.tableName = QStringLiteral("tb") + def.model;
    // def is captured by value because the plan carries this function out of the call, while def
    // itself is only a reference to the caller's object.
    plan.columns = [def](tav::Grid& grid) {
        grid.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
        grid.addColumn(def.noColumn);
        grid.addColumn(def.nameColumn);
        if (def.bindCustomer)
            grid.addColumn(QStringLiteral("isBindCustomer"))->setNumeric(true);
        grid.addColumn(QStringLiteral("remark"));
    };
    plan.editors = {{def.noColumn, QStringLiteral("txtKindNo")},
                    {def.nameColumn, QStringLiteral("txtKindName")},
                    {QStringLiteral("remark"), QStringLiteral("txtRemark")}};
    plan.rowFrame = QStringLiteral("Frame1");
    plan.rowButtons = {{"PushButton2", QStringLiteral("上移"), record::RowStep::MoveUp},
                       {"PushButton1", QStringLiteral("下移"), record::RowStep::MoveDown},
                       {"PushButton3", QStringLiteral("删除行"), record::RowStep::Delete}};
    return plan;
}

} // namespace

// The values stand in the field order of FinanceCatalogue. The ninth is left out, so bindCustomer
// keeps its default of false and the grid gets no isBindCustomer column.
FinanceCatalogue FinanceCatalogue::Income()
{
    return {QStringLiteral("frmIncome"), QStringLiteral("收入项目"), QStringLiteral("Income"), QStringLiteral("Income_type"),
            QStringLiteral("I"), QStringLiteral("income_no"), QStringLiteral("income_name"), QStringLiteral("IncomeNo")};
}

FinanceCatalogue FinanceCatalogue::Outlay()
{
    return {QStringLiteral("frmOutlay"), QStringLiteral("支出项目"), QStringLiteral("Outlay"), QStringLiteral("Outlay_type"),
            QStringLiteral("I"), QStringLiteral("outlay_no"), QStringLiteral("outlay_name"), QStringLiteral("OutlayNo")};
}

// Sets the ninth field, bindCustomer, to true, which adds the isBindCustomer column between the
// name and the remark.
FinanceCatalogue FinanceCatalogue::Account()
{
    return {QStringLiteral("frmAccount"), QStringLiteral("财务账户"), QStringLiteral("FAccount"),
            QStringLiteral("fAccount_type"), QStringLiteral("F"), QStringLiteral("fAccount_no"),
            QStringLiteral("fAccount_name"), QStringLiteral("FAccountNo"), true};
}

// Numbering is connected before the first load. The slot ignores which column was committed, so
// any cell of a row can bring its number.
frmFinanceCatalogue::frmFinanceCatalogue(const FinanceCatalogue& catalogue, QWidget* parent)
    : RecordWindow(CataloguePlan(catalogue), parent), def_(catalogue)
{
    connect(RecordGrid(), &tav::Grid::afterColUpdate, this, [this](int row, int) { NumberItem(row); });
    Form_Load();
}

frmFinanceCatalogue::~frmFinanceCatalogue() = default;

void frmFinanceCatalogue::Form_Load()
{
    // The first answer shows the first kind by number, the tree's first node; a cancel reads the kind
    // again, so unsaved rows never stay on screen as if they were stored.
    Load();
    RefreshKindTree();
    // With a document loaded but no kinds in the tree, topLevelItem(0) is null, which ShowKind
    // ignores.
    if (!Handler().IsEmpty())
        ShowKind(Tree()->topLevelItem(0));
}

// clear() deletes the nodes, and shown_ points at one of them. Form_Load calls this before any
// ShowKind, while shown_ is still null; a call at a later time would have to reset shown_ first.
void frmFinanceCatalogue::RefreshKindTree()
{
    QTreeWidget* tvMain = Tree();
    tvMain->clear();
    // A kind whose visible is null counts as hidden, like one with 0.
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select kind_no, kind_name from tbKind_dtl where coalesce(visible, 0) <> 0 and type_no = $1 "
                       "order by kind_no"),
        false, {def_.kindList});
    for (int i = 0; rs && i < rs->count(); ++i) {
        const QString no = rs->value(i, QStringLiteral("kind_no")).toString().trimmed();
        auto* node = new QTreeWidgetItem(tvMain, {no + QStringLiteral("-") + rs->value(i, QStringLiteral("kind_name")).toString()});
        // The node's key is the prefix and the number: kind "01" under prefix "I" is stored as
        // "I01". ShowKind and NodeClicked cut off one character with mid(1) to get "01" back, so
        // the prefix must stay exactly one character long.
        node->setData(0, Qt::UserRole, def_.keyPrefix + no);
    }
}

void frmFinanceCatalogue::ShowKind(QTreeWidgetItem* node)
{
    if (!node)
        return;
    shown_ = node;
    ShowNode(node, node->data(0, Qt::UserRole).toString().mid(1));
}

// Read from the loaded document, not from the tree, whose current node may already be another one.
// Empty means no kind is loaded, and OnEdit and OnSave refuse on that.
QString frmFinanceCatalogue::KindNo() const
{
    return Handler().IsEmpty() ? QString() : KeyControl()->text().trimmed();
}

void frmFinanceCatalogue::NodeClicked(QTreeWidgetItem* node)
{
    // While items are edited they stay on the window.
    if (!node || !Handler().isView())
        return;
    tav::setTagOf(this, QString());
    Handler().MoveBillByNo(node->data(0, Qt::UserRole).toString().mid(1));
    // Whether the kind was found shows only in the handler's state after the move. shown_ changes
    // only on success, through ShowKind.
    if (!Handler().IsEmpty()) {
        ShowKind(node);
        return;
    }
    // No kind came back: the rows on screen belong to no kind any more, and none may be saved
    // under the kind clicked or the one shown before.
    SharedGridHelper().ClearGrid(*RecordGrid());
    // Puts the tree back on the last kind shown; before any was shown, the clicked node stays
    // current.
    if (shown_)
        Tree()->setCurrentItem(shown_);
}

void frmFinanceCatalogue::OnEdit()
{
    if (KindNo().isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("finance.kind.notShown"));
        return;
    }
    Handler().EditBill();
}

bool frmFinanceCatalogue::OnSave()
{
    QString key = KindNo();
    if (key.isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("finance.kind.notShown"));
        return false;
    }
    return Handler().SaveBill(key);
}

// Numbers a row only while the document is edited and its number cell is blank, so a number once
// given or typed is never replaced.
void frmFinanceCatalogue::NumberItem(int row)
{
    tav::Grid* listGrid = RecordGrid();
    const int noColumn = listGrid->columnIndex(def_.noColumn);
    if (Handler().isView() || row < 0 || noColumn < 0
        || !listGrid->model()->text(row, noColumn).trimmed().isEmpty())
        return;
    // A number that cannot be had leaves the cell empty; the next committed edit tries again.
    if (!SharedDataAccessor()->OpenConnection())
        return;
    // Needs the connection opened above, which is closed again whether or not a number came back.
    const QString no = SharedHelper().CreateUniqueNo(def_.series, KeyControl()->text().trimmed(), 2);
    SharedDataAccessor()->CloseConnection();
    if (!no.isEmpty())
        listGrid->model()->setText(row, noColumn, no);
}

#include "moc_frmFinanceCatalogue.cpp"
