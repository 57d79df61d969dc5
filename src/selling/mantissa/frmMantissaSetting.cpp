/*
 * Builds a bill window from a plan of three header fields and two grids, then adds section ids,
 * range checks and the way into the rule editor. The base window carries out saving and checking,
 * and the overrides here add their own steps around it. A section row gets its id when its digital
 * cell is edited. Rules are looked up under that id, so deleting a row and opening the editor both
 * read it first. A successful save and each check reset the shared mantissa helper.
 */
#include "frmMantissaSetting.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "DataAccessor.h"
#include "DeptScope.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MantissaHelper.h"
#include "SetData.h"
#include "frmMantissaRule.h"

#include <QAbstractButton>
#include <QDate>
#include <QPointer>

namespace {

constexpr long BillBeingEdited = 61001;
constexpr long RangeRefused = 61002;
constexpr long SectionHasRulesQuestion = 61003;

const QString SectionId = QStringLiteral("section_id");

bill::Plan SettingPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmMantissaSetting");
    plan.title = QStringLiteral("尾数设置单");
    plan.model = QStringLiteral("MantissaSetting");
    plan.prefix = QStringLiteral("WS");
    plan.cancelName = "cmdCancel";
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    // The sections first: they are the grid the row buttons and the column settings work on.
    bill::GridPlan sections;
    sections.name = QStringLiteral("ListSection");
    sections.tableName = QStringLiteral("tbMantissaSetting_section");
    // The columns are set up in a callback that is handed the grid, because the plan is complete
    // before the base constructor receives it.
    sections.columns = [](tav::Grid& grid) {
        for (const char* field :
             {"seq_no", "section_id", "section_begin", "section_end", "digital", "remark"})
            grid.addColumn(QString::fromLatin1(field));
        for (const char* field : {"seq_no", "section_begin", "section_end", "digital"})
            grid.column(QString::fromLatin1(field))->setNumeric(true);
        // The id is written by NewSectionId alone; typing another one would cut the row off from
        // its rules.
        grid.column(SectionId)->setLocked(true);
    };
    sections.resolvesLists = false;
    plan.grids = {sections,
                  deptscope::ScopeGrid(QStringLiteral("tbMantissaSetting_dept"), deptscope::AddOpenColumns)};
    plan.functions = deptscope::Functions({{"cmdRuleSetting", QStringLiteral("尾数规则")}});
    return plan;
}

} // namespace

frmMantissaSetting::frmMantissaSetting(QWidget* parent) : BillWindow(SettingPlan(), parent)
{
    // The base constructor has had the plan by now, so the grids can be fetched by name. Form_Load
    // needs both pointers for its connections and must come after them.
    listSection_ = GridNamed(QStringLiteral("ListSection"));
    listDept_ = GridNamed(QStringLiteral("ListDept"));
    Form_Load();
}

frmMantissaSetting::~frmMantissaSetting() = default;

void frmMantissaSetting::Form_Load()
{
    Load();
    deptscope::WireSelectButtons(*this, listDept_);
    connect(Button("cmdRuleSetting"), &QAbstractButton::clicked, this, [this] { OpenRuleEditor(true); });
    connect(listSection_, &tav::Grid::cellDoubleClicked, this, [this] { OpenRuleEditor(false); });
}

// Gives the trimmed text, or an empty string when the row or the column does not exist, so callers
// treat a missing cell like a blank one.
QString frmMantissaSetting::SectionText(int row, const QString& field) const
{
    const int column = listSection_->columnIndex(field);
    if (row < 0 || column < 0 || row >= listSection_->rowCount())
        return {};
    return listSection_->model()->text(row, column).trimmed();
}

// ---- new and edit: the department is always the creator's ----

void frmMantissaSetting::AfterNew()
{
    deptscope::PresetNew(*this, listDept_);
    // the setting is dated by the day alone
    Date(0)->setDate(QDate::currentDate());
}

void frmMantissaSetting::AfterEdit()
{
    // The plan has one combo, dept_no, so index 0 is the department, and an existing bill keeps
    // the one it was made with.
    Combo(0)->setEnabled(false);
}

bool frmMantissaSetting::OnSave()
{
    // Both grids commit first, so that a cell still open for editing goes into the save.
    listSection_->commitEdit();
    listDept_->commitEdit();
    const bool saved = BillWindow::OnSave();
    // A save may check the bill at once (automatic check): the engine finds its sections anew.
    if (saved)
        SharedMantissaHelper().Reset();
    return saved;
}

void frmMantissaSetting::OnCheck(long value)
{
    // The reset follows the base call so that the helper does not pick up the state from before
    // it. It runs whatever the outcome, since the base call returns none.
    BillWindow::OnCheck(value);
    SharedMantissaHelper().Reset();
}

// ---- sections ----

void frmMantissaSetting::CellEdited(tav::Grid& grid, int column)
{
    if (&grid != listSection_)
        return;
    const tav::GridColumn* col = grid.column(column);
    const int row = grid.currentRow();
    if (!col || row < 0)
        return;
    const QString field = col->dataField();
    if (field == u"digital") {
        // Only a row without an id gets one. Changing the digit later keeps the id, and with it
        // the rules filed under it.
        if (SectionText(row, SectionId).isEmpty())
            NewSectionId(row);
    } else if (field == u"section_begin" || field == u"section_end") {
        // Either bound may be the one just changed, so the check gets both column names and the
        // edited field.
        if (!SharedGridHelper().CheckColumnValue(grid, QStringLiteral("section_begin"),
                                                 QStringLiteral("section_end"), field))
            SharedHelper().ShowLocalMessage(RangeRefused);
    }
}

// Without a connection, or with an empty number, the row stays without an id, and the next edit of
// its digital cell tries again.
void frmMantissaSetting::NewSectionId(int row)
{
    const auto data = SharedDataAccessor();
    if (!data->OpenConnection())
        return;
    const QString id = SharedHelper().CreateUniqueNo(QStringLiteral("Mantissa"), QStringLiteral("WSS"), 12);
    data->CloseConnection();
    if (!id.isEmpty())
        listSection_->model()->setText(row, listSection_->columnIndex(SectionId), id);
}

bool frmMantissaSetting::SectionHasRules(const QString& sectionId) const
{
    // a failed look-up counts as no rules
    const tav::RecordSetPtr rules = frmMantissaRule::SectionRules(sectionId);
    return rules && rules->count() > 0;
}

void frmMantissaSetting::DeleteRow()
{
    GridHelper& grids = SharedGridHelper();
    const int row = listSection_->currentRow();
    if (row < 0 || !grids.IsAllowUpdate(*listSection_, true))
        return;
    const QString id = SectionText(row, SectionId);
    // A row without an id skips the look-up and the question. With rules present, answering no
    // keeps the row.
    if (!id.isEmpty() && SectionHasRules(id) &&
        !SharedHelper().ShowYesNoMessage(SetData::GetResourceText(SectionHasRulesQuestion)))
        return;
    grids.RemoveCurrentRow(*listSection_);
}

void frmMantissaSetting::OpenRuleEditor(bool fromButton)
{
    const int row = listSection_->currentRow();
    if (row < 0 || row >= listSection_->rowCount())
        return;
    if (!Handler().isView()) {
        SharedHelper().ShowLocalMessage(BillBeingEdited);
        return;
    }
    // Rules hang on the section id: a row without one has no rules to edit.
    if (SectionText(row, SectionId).isEmpty()) {
        if (!fromButton)
            SharedHelper().ShowMessage(QStringLiteral("Mantissa.Rule.noSection"));
        return;
    }
    // Rules may change while the shown bill may still be checked by this user.
    const QAbstractButton* check = Button("cmdcheck");
    // The check button's state decides whether rules may be changed; without such a button the
    // editor opens with editing off.
    const bool allowEdit = check && check->isEnabled();
    // Closing the editor by 退出 or its title bar unloads it, and an unloaded window deletes itself:
    // it may be gone by the time the modal loop returns here.
    const QPointer<frmMantissaRule> editor = new frmMantissaRule(this);
    editor->ShowForm(*listSection_, allowEdit);
    // The guarded pointer is null if the editor has deleted itself. Otherwise it is deleted here,
    // or it would stay on as a child of this window.
    if (editor)
        editor->deleteLater();
}

#include "moc_frmMantissaSetting.cpp"
