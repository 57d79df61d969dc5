#include "frmFinanceCatalogue.h"

#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundControl.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString CatalogueSeq = QStringLiteral("seq_no");

} // namespace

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

FinanceCatalogue FinanceCatalogue::Account()
{
    return {QStringLiteral("frmAccount"), QStringLiteral("财务账户"), QStringLiteral("FAccount"),
            QStringLiteral("fAccount_type"), QStringLiteral("F"), QStringLiteral("fAccount_no"),
            QStringLiteral("fAccount_name"), QStringLiteral("FAccountNo"), true};
}

frmFinanceCatalogue::frmFinanceCatalogue(const FinanceCatalogue& catalogue, QWidget* parent)
    : QWidget(parent), def_(catalogue)
{
    setObjectName(def_.formName);
    setWindowTitle(def_.title);
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    tav::keepEntryWidths(this);
    Form_Load();
}

frmFinanceCatalogue::~frmFinanceCatalogue() = default;

void frmFinanceCatalogue::BuildLayout()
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

    cmdedit = tav::BoundButton::create(this, "cmdedit", QStringLiteral("编辑"));
    auto* cmdsave = tav::BoundButton::create(this, "cmdsave", QStringLiteral("保存"));
    auto* cmdcancel = tav::BoundButton::create(this, "cmdcancel", QStringLiteral("撤销"));
    auto* cmdExit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    for (QWidget* b : {static_cast<QWidget*>(cmdedit), static_cast<QWidget*>(cmdsave),
                       static_cast<QWidget*>(cmdcancel), static_cast<QWidget*>(cmdExit)})
        toolbar->addItem(b);

    // The kind shown: the key of the document and of its edit lock.
    txtType_no = new tav::BoundText(this);
    txtType_no->setObjectName(QStringLiteral("txtType_no"));
    txtType_no->setVisible(false);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    listGrid = new tav::Grid(this);
    listGrid->setObjectName(QStringLiteral("listGrid"));
    listGrid->setTableName(QStringLiteral("tb") + def_.model);
    listGrid->addColumn(CatalogueSeq)->setNumeric(true);
    listGrid->addColumn(def_.noColumn);
    listGrid->addColumn(def_.nameColumn);
    if (def_.bindCustomer)
        listGrid->addColumn(QStringLiteral("isBindCustomer"))->setNumeric(true);
    listGrid->addColumn(QStringLiteral("remark"));
    for (const auto& [field, editor] : {std::pair{def_.noColumn, "txtKindNo"}, std::pair{def_.nameColumn, "txtKindName"},
                                        std::pair{QStringLiteral("remark"), "txtRemark"}}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(editor));
        e->setVisible(false);
        listGrid->column(field)->setExternalEditor(e->objectName());
    }
    body->addWidget(listGrid, 1);

    Frame1 = new tav::BoundContainer(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* rowButtons = new QVBoxLayout(Frame1);
    auto* up = tav::BoundButton::create(Frame1, "PushButton2", QStringLiteral("上移"));
    auto* down = tav::BoundButton::create(Frame1, "PushButton1", QStringLiteral("下移"));
    auto* del = tav::BoundButton::create(Frame1, "PushButton3", QStringLiteral("删除行"));
    for (QWidget* b : {up, down, del})
        rowButtons->addWidget(b);
    rowButtons->addStretch();
    body->addWidget(Frame1);

    connect(up, &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().MoveGridRow(*listGrid, true, CatalogueSeq); });
    connect(down, &QAbstractButton::clicked, this,
            [this] { SharedGridHelper().MoveGridRow(*listGrid, false, CatalogueSeq); });
    connect(del, &QAbstractButton::clicked, this, [this] { SharedGridHelper().RemoveCurrentRow(*listGrid); });
    connect(tvMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tvMain_NodeClick(node); });
    connect(listGrid, &tav::Grid::rowColChanged, this,
            [this] { SharedGridHelper().NumberCurrentRow(*listGrid, CatalogueSeq); });
    connect(listGrid, &tav::Grid::afterColUpdate, this, [this](int row, int) { NumberItem(row); });
}

void frmFinanceCatalogue::Form_Load()
{
    // The first answer shows the first kind by number, the tree's first node; a cancel reads the kind
    // again, so unsaved rows never stay on screen as if they were stored.
    handler_.FormLoad(this, txtType_no, def_.model, QString(), true);
    handler_.RouteToolbar({{QStringLiteral("cmdedit"), [this] { cmdedit_Click(); }},
                           {QStringLiteral("cmdsave"), [this] { cmdsave_Click(); }}});
    RefreshKindTree();
    if (!handler_.IsEmpty())
        ShowKind(tvMain->topLevelItem(0));
}

void frmFinanceCatalogue::RefreshKindTree()
{
    tvMain->clear();
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select kind_no, kind_name from tbKind_dtl where coalesce(visible, 0) <> 0 and type_no = $1 "
                       "order by kind_no"),
        false, {def_.kindList});
    for (int i = 0; rs && i < rs->count(); ++i) {
        const QString no = rs->value(i, QStringLiteral("kind_no")).toString().trimmed();
        auto* node = new QTreeWidgetItem(tvMain, {no + QStringLiteral("-") + rs->value(i, QStringLiteral("kind_name")).toString()});
        node->setData(0, Qt::UserRole, def_.keyPrefix + no);
    }
}

void frmFinanceCatalogue::ShowKind(QTreeWidgetItem* node)
{
    if (!node)
        return;
    shown_ = node;
    tvMain->setCurrentItem(node);
    txtType_no->setText(node->data(0, Qt::UserRole).toString().mid(1));
    listGrid->setCaption(node->text(0) + QStringLiteral("-设置"));
    cmdedit->setToolTip(cmdedit->text() + node->text(0));
}

QString frmFinanceCatalogue::KindNo() const
{
    return handler_.IsEmpty() ? QString() : txtType_no->text().trimmed();
}

void frmFinanceCatalogue::tvMain_NodeClick(QTreeWidgetItem* node)
{
    // While items are edited they stay on the window.
    if (!node || !handler_.isView())
        return;
    tav::setTagOf(this, QString());
    handler_.MoveBillByNo(node->data(0, Qt::UserRole).toString().mid(1));
    if (!handler_.IsEmpty()) {
        ShowKind(node);
        return;
    }
    // No kind came back: the rows on screen belong to no kind any more, and none may be saved
    // under the kind clicked or the one shown before.
    SharedGridHelper().ClearGrid(*listGrid);
    if (shown_)
        tvMain->setCurrentItem(shown_);
}

void frmFinanceCatalogue::cmdedit_Click()
{
    if (KindNo().isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("finance.kind.notShown"));
        return;
    }
    handler_.EditBill();
}

bool frmFinanceCatalogue::cmdsave_Click()
{
    QString key = KindNo();
    if (key.isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("finance.kind.notShown"));
        return false;
    }
    return handler_.SaveBill(key);
}

void frmFinanceCatalogue::NumberItem(int row)
{
    const int noColumn = listGrid->columnIndex(def_.noColumn);
    if (handler_.isView() || row < 0 || noColumn < 0 || !listGrid->model()->text(row, noColumn).trimmed().isEmpty())
        return;
    // A number that cannot be had leaves the cell empty; the next committed edit tries again.
    if (!SharedDataAccessor()->OpenConnection())
        return;
    const QString no = SharedHelper().CreateUniqueNo(def_.series, txtType_no->text().trimmed(), 2);
    SharedDataAccessor()->CloseConnection();
    if (!no.isEmpty())
        listGrid->model()->setText(row, noColumn, no);
}

#include "moc_frmFinanceCatalogue.cpp"
