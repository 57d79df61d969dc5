#include "frmGoodsType.h"

#include "BoundButton.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString TypeSeqNo = QStringLiteral("seq_no");

} // namespace

frmGoodsType::frmGoodsType(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGoodsType"));
    setWindowTitle(QStringLiteral("商品类型设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    BuildLayout();
    tav::keepEntryWidths(this);
    Form_Load();
}

frmGoodsType::~frmGoodsType() = default;

void frmGoodsType::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(this, QStringLiteral("toolbar"));
    auto* outer = tav::scrollBody(this, toolbar);
    cmdedit = tav::BoundButton::create(this, "cmdedit", QStringLiteral("修改"));
    cmdsave = tav::BoundButton::create(this, "cmdsave", QStringLiteral("保存"));
    cmdcancel = tav::BoundButton::create(this, "cmdcancel", QStringLiteral("撤销"));
    // opened from the classification dictionary, closed as every window is (退出, Ctrl+Q)
    auto* cmdexit = tav::BoundButton::create(this, "cmdexit", QStringLiteral("退出"));
    for (QWidget* b : {cmdedit, cmdsave, cmdcancel, static_cast<tav::BoundButton*>(cmdexit)})
        toolbar->addItem(b);

    // The whole list is one document without a number.
    txtType_no = new tav::BoundText(this);
    txtType_no->setObjectName(QStringLiteral("txtType_no"));
    txtType_no->setVisible(false);

    ListGrid = new tav::Grid(this);
    ListGrid->setObjectName(QStringLiteral("ListGrid"));
    ListGrid->setTableName(QStringLiteral("tbGoodsType"));
    for (const char* field : {"seq_no", "goods_type_no", "goods_type_name", "sale_kind_no", "sale_kind_name",
                              "sale_type_no", "sale_type_name", "stock_manage_no", "stock_manage_name", "remark"})
        ListGrid->addColumn(QString::fromLatin1(field));
    ListGrid->column(TypeSeqNo)->setNumeric(true);
    // Filled from the drop-down sources when editing starts; the sale types again per line.
    for (const char* stem : {"goods_type", "sale_kind", "sale_type", "stock_manage"}) {
        const QString name = QStringLiteral("tdd_") + QLatin1String(stem);
        auto* dd = new tav::GridDropDown(name, this);
        ListGrid->column(QLatin1String(stem) + QStringLiteral("_name"))->setDropDown(name);
        if (name == u"tdd_sale_type")
            tdd_sale_type = dd;
    }
    outer->addWidget(ListGrid, 1);

    connect(ListGrid, &tav::Grid::afterColUpdate, this, [this](int, int column) { ListGrid_AfterColUpdate(column); });
    connect(ListGrid, &tav::Grid::beforeColEdit, this,
            [this](int row, int column, bool*) { ListGrid_BeforeColEdit(row, column); });
    connect(ListGrid, &tav::Grid::rowColChanged, this,
            [this] { SharedGridHelper().NumberCurrentRow(*ListGrid, TypeSeqNo); });
}

void frmGoodsType::Form_Load()
{
    handler_.FormLoad(this, txtType_no, QStringLiteral("GoodsType"), QString(), true);
    handler_.RouteToolbar();
    disconnect(cmdsave, &QAbstractButton::clicked, &handler_, nullptr);
    connect(cmdsave, &QAbstractButton::clicked, this, [this] { cmdsave_Click(); });
    disconnect(cmdcancel, &QAbstractButton::clicked, &handler_, nullptr);
    connect(cmdcancel, &QAbstractButton::clicked, this, [this] { cmdcancel_Click(); });
    // The list can be edited even when it is still empty.
    EnableEdit();
}

void frmGoodsType::EnableEdit()
{
    cmdedit->setEnabled(handler_.isView() && handler_.GetRight(QStringLiteral("allow_edit")));
}

void frmGoodsType::cmdsave_Click()
{
    QString key = QStringLiteral("-1");
    handler_.SaveBill(key);
    EnableEdit();
}

void frmGoodsType::cmdcancel_Click()
{
    handler_.CancelBill();
    EnableEdit();
}

void frmGoodsType::ListGrid_AfterColUpdate(int column)
{
    // The typed value is in the row already; the editor still open over the cell would otherwise
    // take the name written below and drop it when it closes.
    if (ListGrid->isEditing())
        ListGrid->cancelEdit();
    SharedGridHelper().FillListOnGrid(*ListGrid, column);
    const tav::GridColumn* col = ListGrid->column(column);
    // A sale type belongs to its sale kind: another sale kind leaves the line without one.
    if (col && col->dataField().toUpper() == QLatin1String("SALE_KIND_NAME"))
        SharedHelper().ClearSaleTypeOnGrid(ListGrid);
}

void frmGoodsType::ListGrid_BeforeColEdit(int row, int column)
{
    const tav::GridColumn* col = ListGrid->column(column);
    if (!col || col->dataField().toUpper() != QLatin1String("SALE_TYPE_NAME"))
        return;
    const int kind = ListGrid->columnIndex(u"sale_kind_no");
    const QString saleKind = kind >= 0 ? ListGrid->model()->text(row, kind).trimmed() : QString();
    SharedHelper().GetKind(tdd_sale_type, saleKind);
}

#include "moc_frmGoodsType.cpp"
