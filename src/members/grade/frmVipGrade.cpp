/*
 * Builds the bill window for grade bands and point rules from a plan that names its header fields,
 * three grids and function buttons. The constructor lets the base build the grids from that plan,
 * then rearranges them, loads the window and connects the buttons, in that order, because each
 * step uses what the one before created. Moving and renumbering act on both rule lists, while
 * deleting acts on one. A save first commits open edits, then checks the bands in the grid model,
 * and reaches the base save when no band is refused.
 */
#include "frmVipGrade.h"

#include "BoundCombo.h"
#include "Decimal.h"
#include "DeptScope.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The column definitions, the row moves and the band check share this name, so they cannot drift
// apart.
const QString GradeSeqNo = QStringLiteral("seq_no");

// One band of the grade list as the server keeps it: a row with a grade; an end of 0 leaves it open
// upwards.
struct GradeBand
{
    // Row index in the grid model, kept because rows without a grade are skipped and the position
    // in the band list may differ from it.
    int row;
    // The number the user sees in a message, not an index.
    int seqNo;
    tav::Decimal start;
    tav::Decimal end;
    bool open() const { return end.isZero(); }
    // Both ends belong to a band, so 1000-4999 and 4999-8000 share the point 4999, while 1000-4999
    // and 5000 open upwards share none. An open end drops the comparison on its side; two open
    // bands therefore always overlap. The test relies on each closed band having start <= end.
    bool sharesPointWith(const GradeBand& other) const
    {
        return (other.open() || start <= other.end) && (open() || other.start <= end);
    }
};

// "1000-4999", or "5000以上" for a band open upwards, as the server's message names it.
QString bandText(const GradeBand& b)
{
    return b.start.normalized().toString()
           + (b.open() ? QStringLiteral("以上") : u'-' + b.end.normalized().toString());
}

// A code column with the name column its drop-down fills.
void addListPair(tav::Grid& grid, const char* stem, const char* code = nullptr, const char* name = nullptr)
{
    const QString s = QString::fromLatin1(stem);
    grid.addColumn(code ? QString::fromLatin1(code) : s + QStringLiteral("_no"));
    grid.addColumn(name ? QString::fromLatin1(name) : s + QStringLiteral("_name"))
        ->setDropDown(QStringLiteral("tdd_") + s);
}

void addNumber(tav::Grid& grid, const char* field)
{
    tav::GridColumn* c = grid.addColumn(QString::fromLatin1(field));
    c->setNumeric(true);
    c->setEditor(tav::GridEditor::Number);
}

// The grid names given here are the ones the constructor looks up again with GridNamed, and
// cmdConfigGrid1 is connected by name in Form_Load; a renamed entry has to change in both places.
bill::Plan GradePlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmVipGrade");
    plan.title = QStringLiteral("会员等级及积分规则");
    plan.model = QStringLiteral("VipGrade");
    plan.prefix = QStringLiteral("GZ");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};

    bill::GridPlan bands;
    bands.name = QStringLiteral("ListProd");
    bands.tableName = QStringLiteral("tbVipRule");
    bands.columns = [](tav::Grid& grid) {
        grid.addColumn(GradeSeqNo)->setNumeric(true);
        addListPair(grid, "vip_level");
        addNumber(grid, "start_point");
        addNumber(grid, "end_point");
        grid.addColumn(QStringLiteral("remark"));
    };
    // The grade list serves both rule lists.
    bands.dropDowns = {QStringLiteral("tdd_vip_level")};

    bill::GridPlan rules;
    rules.name = QStringLiteral("ListMark");
    rules.tableName = QStringLiteral("tbPointRule");
    rules.columns = [](tav::Grid& grid) {
        grid.addColumn(GradeSeqNo)->setNumeric(true);
        for (const char* stem : {"vip_level", "goods_type", "metal", "stone", "kind"})
            addListPair(grid, stem);
        addListPair(grid, "goods_id", "goods_id", "goods_id_name");
        addNumber(grid, "point_rate");
        grid.addColumn(QStringLiteral("remark"));
    };
    // The five lists besides the grade list, which the bands already bring; each name must match
    // what addListPair derives from its stem.
    for (const char* list : {"tdd_goods_type", "tdd_metal", "tdd_stone", "tdd_kind", "tdd_goods_id"})
        rules.dropDowns << QString::fromLatin1(list);

    plan.grids = {bands, rules, deptscope::ScopeGrid(QStringLiteral("tbVipGrade_dept"))};
    plan.functions = deptscope::Functions();
    plan.functions.append({"cmdConfigGrid1", QStringLiteral("规则列设置")});
    return plan;
}

} // namespace

frmVipGrade::frmVipGrade(QWidget* parent) : BillWindow(GradePlan(), parent)
{
    // Both pointers have to be set before PlaceRuleTabs, which dereferences them, and Form_Load
    // comes last because it looks up the buttons created there.
    listDept_ = GridNamed(QStringLiteral("ListDept"));
    listMark_ = GridNamed(QStringLiteral("ListMark"));
    PlaceRuleTabs();
    Form_Load();
}

frmVipGrade::~frmVipGrade() = default;

// The departments at the left; the two rule lists on tabs with their four buttons beside them.
void frmVipGrade::PlaceRuleTabs()
{
    // Taking a widget out of a layout neither deletes nor hides it, so the three grids can be
    // placed again in a new arrangement.
    GridRow()->removeWidget(listDept_);
    GridRow()->removeWidget(ListProd());
    GridRow()->removeWidget(listMark_);
    listDept_->setMaximumWidth(320);
    GridRow()->addWidget(listDept_, 0);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab1"));
    tabs_->addTab(ListProd(), QStringLiteral("会员等级"));
    tabs_->addTab(listMark_, QStringLiteral("积分规则"));
    // Stretch 1 against the 0 of the department list: extra width goes to the rules.
    GridRow()->addWidget(tabs_, 1);

    auto* buttons = new QVBoxLayout;
    // The object names are what Form_Load uses to find the buttons; the captions are UTF-8, hence
    // the different conversions below.
    const std::pair<const char*, const char*> rowButtons[] = {{"PushButton1", "下移"},
                                                              {"PushButton2", "上移"},
                                                              {"PushButton3", "删除"},
                                                              {"PushButton6", "重排序号"}};
    for (const auto& [name, caption] : rowButtons) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    }
    buttons->addStretch();
    GridRow()->addLayout(buttons);
}

void frmVipGrade::Form_Load()
{
    Load();
    deptscope::WireSelectButtons(*this, listDept_);
    connect(Button("PushButton1"), &QAbstractButton::clicked, this, [this] { MoveRules(false); });
    connect(Button("PushButton2"), &QAbstractButton::clicked, this, [this] { MoveRules(true); });
    connect(Button("PushButton3"), &QAbstractButton::clicked, this, [this] { DeleteRule(); });
    connect(Button("PushButton6"), &QAbstractButton::clicked, this, [this] { RenumberRules(); });
    ConfigButton("cmdConfigGrid1", listMark_);
    // The base numbers the first list's current row; the point rules get the same.
    NumberRows(listMark_);
}

void frmVipGrade::GetDept(tav::Grid* grid, const QString& level1No, const QString& levelNo,
                          const QString& deptNo)
{
    // Without a grid there is nothing to fill and no query runs; without a result the grid keeps
    // the rows it has. The parameters go to the procedure as name and value in turn.
    if (!grid)
        return;
    const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_dept_get"), {QStringLiteral("level1_no"), level1No, QStringLiteral("level_no"),
                                        levelNo, QStringLiteral("dept_no"), deptNo});
    if (rs)
        SharedGridHelper().FillRsToGridNoSplash(*grid, rs);
}

void frmVipGrade::AfterNew()
{
    deptscope::PresetNew(*this, listDept_);
}

// The bill stays with the department of its author; the scope list keeps the shown bill's rows.
void frmVipGrade::AfterEdit()
{
    Combo(0)->setEnabled(false);
}

tav::Grid* frmVipGrade::ShownRuleList() const
{
    // Any page other than the point rules counts as the grade list, so the result is never null
    // once the tabs are built.
    return tabs_->currentWidget() == listMark_ ? listMark_ : ListProd();
}

// Up and down act on both rule lists, whichever tab is shown, as renumbering does.
void frmVipGrade::MoveRules(bool up)
{
    // Each list is asked for itself, so one that refuses changes does not keep the other from
    // moving.
    for (tav::Grid* list : {ListProd(), listMark_})
        if (SharedGridHelper().IsAllowUpdate(*list, false))
            SharedGridHelper().MoveGridRow(*list, up, GradeSeqNo);
}

void frmVipGrade::RenumberRules()
{
    for (tav::Grid* list : {ListProd(), listMark_})
        if (SharedGridHelper().IsAllowUpdate(*list, false))
            SharedGridHelper().BuildSeqOnGrid(*list, false, false);
}

// One row of one list: the rule of the other list has nothing to do with the row chosen here.
void frmVipGrade::DeleteRule()
{
    tav::Grid* list = ShownRuleList();
    if (SharedGridHelper().IsAllowUpdate(*list, true))
        SharedGridHelper().RemoveCurrentRow(*list);
}

bool frmVipGrade::OnSave()
{
    // BandsValid reads the model, so a value still in a cell editor has to be written there first
    // or the check would judge the old one.
    ListProd()->commitEdit();
    listMark_->commitEdit();
    if (!BandsValid())
        return false;
    return BillWindow::OnSave();
}

// Collects the rows with a grade as bands, then tests each band alone and afterwards each pair.
// The first offence ends the check with a message and the cursor on the start point of the
// offending row. Blank points count as 0, so a blank end means open upwards.
bool frmVipGrade::BandsValid()
{
    tav::Grid& grid = *ListProd();
    const tav::GridModel& rows = *grid.model();
    const int level = grid.columnIndex(u"vip_level_no");
    const int start = grid.columnIndex(u"start_point");
    const int end = grid.columnIndex(u"end_point");
    const int seq = grid.columnIndex(GradeSeqNo);
    // Without the grade or point columns there is nothing to compare, and the save goes on.
    if (level < 0 || start < 0 || end < 0)
        return true;
    QList<GradeBand> bands;
    // A list that keeps a row for new entries is counted by its data rows, so that row is not
    // taken for a band.
    const int count = rows.keepsEntryRow() ? rows.dataRowCount() : rows.rowCount();
    for (int r = 0; r < count; ++r) {
        // a row without a grade is no band: the save leaves it out
        if (rows.text(r, level).trimmed().isEmpty())
            continue;
        // An empty or zero number falls back to the position counted from 1: the third row,
        // unnumbered, is named 3 in messages.
        const auto seqNo = seq < 0 ? std::nullopt : rows.number(r, seq);
        bands << GradeBand{r, seqNo && !seqNo->isZero() ? int(seqNo->toString().toDouble()) : r + 1,
                           rows.number(r, start).value_or(tav::Decimal()), rows.number(r, end).value_or(tav::Decimal())};
    }
    // Returns false so that a caller can show the message, place the cursor and leave in one
    // statement.
    const auto refuse = [&grid, start](const GradeBand& at, const QString& key, const QStringList& args) {
        SharedHelper().ShowMessage(key, args);
        grid.setCurrentCell(at.row, start);
        return false;
    };
    // This pass must finish before the pairs are compared, since the overlap test assumes ordered
    // ends. A band from 5000 to 1000 is refused here; one from 5000 to 0 is open and passes.
    for (const GradeBand& b : bands)
        if (!b.open() && b.end < b.start)
            return refuse(b, QStringLiteral("vipGrade.band.order"), {QString::number(b.seqNo)});
    // Compares each pair once and blames the later row: with 1000-4999 in row 1 and 3000-8000 in
    // row 2, the cursor goes to row 2 and the message names both bands. Bands need not be sorted
    // by points.
    for (qsizetype later = 1; later < bands.size(); ++later)
        for (qsizetype earlier = 0; earlier < later; ++earlier)
            if (bands[later].sharesPointWith(bands[earlier]))
                return refuse(bands[later], QStringLiteral("vipGrade.band.overlap"),
                              {QString::number(bands[later].seqNo), bandText(bands[later]),
                               QString::number(bands[earlier].seqNo), bandText(bands[earlier])});
    return true;
}

// The delete-row button works on the point rules.
void frmVipGrade::DeleteRow()
{
    // The tab shown plays no part here, unlike in DeleteRule.
    if (SharedGridHelper().IsAllowUpdate(*listMark_, true))
        SharedGridHelper().RemoveCurrentRow(*listMark_);
}

#include "moc_frmVipGrade.cpp"
