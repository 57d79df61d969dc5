/*
 * Shows one price section's replacement rules in a grid and lets them be edited, reordered and
 * saved. ShowForm takes the section id from the caller's grid, loads the stored rules and runs the
 * dialog; the toolbar then leads to Edit, Save and Cancel. The form handler holds the view or
 * editing state that decides what is allowed, and sectionId_ is the key for reading and saving
 * alike. A save sends the grid to the server as one document, then loads the rules again and
 * resets the shared rounding helper.
 */
#include "frmMantissaRule.h"

#include "BoundButton.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridCells.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperWindow.h"
#include "MantissaHelper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "WindowFit.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shown when the check of num_begin against num_end fails after a cell edit.
constexpr long RuleRangeRefused = 61002;
// Takes one argument: the pending error's description, or an empty text when no error is pending.
constexpr long SaveFailed = 43001;
const QString RuleSeqNo = QStringLiteral("seq_no");
const QString RuleSectionId = QStringLiteral("section_id");

} // namespace

// The layout must come first: Form_Load looks the row buttons up by object name and connects to
// listRule_, which do not exist before BuildLayout has run.
frmMantissaRule::frmMantissaRule(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMantissaRule"));
    setWindowTitle(QStringLiteral("尾数规则"));
    BuildLayout();
    Form_Load();
}

frmMantissaRule::~frmMantissaRule() = default;

// The names given to the buttons here are keys: Form_Load routes the toolbar by them and finds the
// row buttons with findChild. A name changed here must be changed there too.
void frmMantissaRule::BuildLayout()
{
    auto* toolbar = new tav::FoldingToolBar(this, QStringLiteral("toolbar"));
    // Kept in a member because EnableEdit and Edit switch this button themselves.
    cmdedit_ = toolbar->addButton("cmdedit", QStringLiteral("修改"));
    toolbar->addButton("cmdsave", QStringLiteral("保存"));
    toolbar->addButton("cmdCancel", QStringLiteral("撤销"));
    toolbar->addButton("cmd_exit", QStringLiteral("退出"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(toolbar);

    // The section the rules belong to: its id is the key of the rules and of their edit lock.
    auto* header = new QHBoxLayout;
    txtSection_id_ = new tav::BoundText(this);
    txtSection_id_->setObjectName(QStringLiteral("txtSection_id"));
    txtSection_id_->setDataField(RuleSectionId);
    txtSection_id_->setReadOnly(true);
    header->addWidget(new tav::BoundLabel(RuleSectionId, this));
    header->addWidget(txtSection_id_);
    const char* const shown[] = {"section_begin", "section_end", "digital"};
    for (int i = 0; i < 3; ++i) {
        // Shown only: the section's range is the setting bill's.
        txtNum_[i] = new tav::BoundNumber(this);
        txtNum_[i]->setObjectName(QStringLiteral("txtNum"));
        // The three boxes share one object name and differ by index: 0 is section_begin, 1 is
        // section_end, 2 is digital. ShowForm fills them in that same order.
        txtNum_[i]->setIndex(i);
        txtNum_[i]->setReadOnly(true);
        header->addWidget(new tav::BoundLabel(QString::fromLatin1(shown[i]), this));
        header->addWidget(txtNum_[i]);
    }
    header->addStretch();
    outer->addLayout(header);

    auto* rowButtons = new QHBoxLayout;
    for (const auto& [name, caption] :
         {std::pair{"PusDelRow", "删除行"}, std::pair{"PusMoveUp", "上移"}, std::pair{"PusMoveDown", "下移"}})
        rowButtons->addWidget(tav::BoundButton::create(this, name, QString::fromUtf8(caption)));
    rowButtons->addStretch();
    outer->addLayout(rowButtons);

    listRule_ = new tav::Grid(this);
    listRule_->setObjectName(QStringLiteral("ListRule"));
    listRule_->setTableName(QStringLiteral("tbMantissaRule"));
    GridHelper::AddColumns(*listRule_, {"seq_no", "section_id", "num_begin", "num_end", "aim_num", "remark"},
                           {"seq_no", "num_begin", "num_end", "aim_num"});
    // The user cannot type the section id; CellEdited fills it in for a row that has none.
    listRule_->column(RuleSectionId)->setLocked(true);
    outer->addWidget(listRule_, 1);
    resize(720, 420);
}

void frmMantissaRule::Form_Load()
{
    handler_.FormLoad(this, txtSection_id_, QStringLiteral("MantissaRule"), QString(), false);
    handler_.RouteToolbar({{QStringLiteral("cmdedit"), [this] { Edit(); }},
                           {QStringLiteral("cmdsave"), [this] { Save(); }},
                           {QStringLiteral("cmdCancel"), [this] { Cancel(); }},
                           {QStringLiteral("cmd_exit"), [this] { close(); }}});
    // The three row buttons go through RowButton, so the check for a current row and for
    // permission to change the grid stands in one place.
    connect(findChild<QAbstractButton*>(QStringLiteral("PusDelRow")), &QAbstractButton::clicked, this,
            [this] { RowButton([this] { SharedGridHelper().RemoveCurrentRow(*listRule_); }); });
    connect(findChild<QAbstractButton*>(QStringLiteral("PusMoveUp")), &QAbstractButton::clicked, this,
            [this] { RowButton([this] { SharedGridHelper().MoveGridRow(*listRule_, true, RuleSeqNo); }); });
    connect(findChild<QAbstractButton*>(QStringLiteral("PusMoveDown")), &QAbstractButton::clicked, this,
            [this] { RowButton([this] { SharedGridHelper().MoveGridRow(*listRule_, false, RuleSeqNo); }); });
    // The signal's row is dropped; CellEdited works on the grid's current row instead.
    connect(listRule_, &tav::Grid::afterColUpdate, this, [this](int, int column) { CellEdited(column); });
    // The order saved is the order of the rows, wherever the grid is scrolled.
    connect(listRule_, &tav::Grid::rowColChanged, this,
            [this] { SharedGridHelper().NumberCurrentRow(*listRule_, RuleSeqNo); });
}

void frmMantissaRule::ShowForm(tav::Grid& grid, bool isAllowEdit)
{
    // over the window it serves, which takes the keyboard back whatever the answer
    const tav::DialogOwner owner(this, &grid);
    const int row = grid.currentRow();
    const auto cell = [&grid, row](const char* field) {
        return tav::cellText(grid, row, QString::fromLatin1(field));
    };
    // Must be set before LoadRules and EnableEdit, which both read it. An empty id still opens the
    // dialog, but editing stays disabled.
    sectionId_ = cell("section_id");
    allowEdit_ = isAllowEdit;
    const char* const shown[] = {"section_begin", "section_end", "digital"};
    const Helper& h = SharedHelper();
    for (int i = 0; i < 3; ++i) {
        // shown as the section grid shows them: a bound of 9,999.99 is not rounded up to 10,000
        const QString field = QString::fromLatin1(shown[i]);
        // The format is looked up per field, so the two bounds and digital may each be shown
        // differently.
        const QString format =
            h.GetFromatString(h.GetFieldConfig(QStringLiteral("frmMantissaRule"), field).FormatNo());
        txtNum_[i]->setFormat(format);
        txtNum_[i]->setDisplayFormat(format);
        txtNum_[i]->setValue(tav::Decimal::parse(cell(shown[i])));
    }
    LoadRules();
    txtSection_id_->setText(sectionId_);
    EnableEdit();
    // Runs the dialog modally, so the rules and the button state have to be ready before this
    // call.
    tav::dialogs().exec(*this);
}

// Editing needs the caller's permission, a section id and the view state together. The result is
// not kept up to date by itself, so this is called again after loading, saving and cancelling.
void frmMantissaRule::EnableEdit()
{
    cmdedit_->setEnabled(allowEdit_ && !sectionId_.isEmpty() && handler_.isView());
}

// Static, so the rules can be read without opening the dialog. The error state is cleared before
// returning, so a failed read is known to the caller only by the null result.
tav::RecordSetPtr frmMantissaRule::SectionRules(const QString& sectionId)
{
    const DataSetPtr answer =
        SharedHelper().ExecuteQuery(QStringLiteral("sp_MantissaRule_show"),
                                    {QStringLiteral("OPERATEMODE"), QString(), QStringLiteral("OPERATOR"),
                                     OperatorNo(), QStringLiteral("KEYVALUE"), sectionId});
    const tav::RecordSetPtr rules = answer ? answer->GetResult(QStringLiteral("RULE")) : nullptr;
    tav::Err::clear();
    return rules;
}

void frmMantissaRule::LoadRules()
{
    const tav::RecordSetPtr rules = SectionRules(sectionId_);
    if (!rules)
        return;
    SharedGridHelper().ClearGrid(*listRule_);
    SharedGridHelper().FillRSToGrid(*listRule_, rules, RuleSeqNo);
}

// The conditions are tested here as well as on the button, because this method is public and can
// be called without a click.
void frmMantissaRule::Edit()
{
    // Without a section id the rules would belong to no section.
    if (sectionId_.isEmpty() || !allowEdit_)
        return;
    handler_.EditBill();
    cmdedit_->setEnabled(false);
}

// Runs after each cell update: first gives the row its section id, then checks the range if one of
// its two bounds was changed.
void frmMantissaRule::CellEdited(int column)
{
    const tav::GridColumn* col = listRule_->column(column);
    const int row = listRule_->currentRow();
    if (!col || row < 0)
        return;
    tav::GridModel& model = *listRule_->model();
    const int idColumn = listRule_->columnIndex(RuleSectionId);
    // Done before the column test below, so a new row in which only the remark was typed also gets
    // its section id. An id already present is left alone.
    if (model.text(row, idColumn).trimmed().isEmpty())
        model.setText(row, idColumn, sectionId_);
    // Lower case makes the comparison independent of how the column's field is spelled:
    // "Num_Begin" matches num_begin.
    const QString field = col->dataField().toLower();
    if (field != u"num_begin" && field != u"num_end")
        return;
    if (!SharedGridHelper().CheckColumnValue(*listRule_, QStringLiteral("num_begin"),
                                             QStringLiteral("num_end"), field))
        SharedHelper().ShowLocalMessage(RuleRangeRefused);
}

// Runs the given step only with a current row and when the grid may be updated; otherwise the
// click does nothing.
void frmMantissaRule::RowButton(const std::function<void()>& step)
{
    if (listRule_->currentRow() < 0 || !SharedGridHelper().IsAllowUpdate(*listRule_, true))
        return;
    step();
}

// Returns true only when the server has answered the save. In the view state there is nothing to
// save and it returns false without a message.
bool frmMantissaRule::Save()
{
    if (handler_.isView())
        return false;
    // Brings a cell still being typed in into the grid before the document is built; without this
    // its last value could be missing from the save.
    listRule_->commitEdit();
    const QString document = SharedGridHelper().BuildDTLXML(*listRule_);
    // Cleared before the call, so an error pending afterwards belongs to this save and not to an
    // earlier step.
    tav::Err::clear();
    DataSetPtr answer;
    try {
        // A failure can arrive in two ways, as a DbError or as an empty answer; both are shown to
        // the user and leave the editing state untouched.
        answer = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_MantissaRule_oprt"),
            {QStringLiteral("OPERATEMODE"), QStringLiteral("UPDATE"), QStringLiteral("OPERATOR"),
             OperatorNo(), QStringLiteral("KeyValue"), sectionId_, QStringLiteral("Rule"), document});
    } catch (const tav::DbError& e) {
        tav::Err::clear();
        SetData::ShowErrorDescription(e.info().description);
        return false; // the edits stay, to be saved again
    }
    if (!answer) {
        // A refused save is said, and the edits stay on screen in the editing state.
        SetData::ShowResourceMessage(SaveFailed,
                                     {tav::Err::pending() ? tav::Err::current().description : QString()});
        tav::Err::clear();
        return false;
    }
    // Rows sent back by the procedure are shown first; LoadRules below replaces them with the
    // stored rules when that read succeeds.
    if (const tav::RecordSetPtr rows = answer->GetResult(QStringLiteral("result"))) {
        SharedGridHelper().ClearGrid(*listRule_);
        SharedGridHelper().FillRSToGrid(*listRule_, rows, RuleSectionId);
    }
    tav::Err::clear();
    // Ends the editing state. It has to come before EnableEdit, which enables the edit button only
    // in the view state.
    handler_.CancelDo();
    LoadRules();
    EnableEdit();
    // The next rounding of this program must see the rules as saved.
    SharedMantissaHelper().Reset();
    return true;
}

void frmMantissaRule::Cancel()
{
    if (handler_.isView())
        return;
    handler_.CancelBill();
    if (!handler_.isView())
        return; // "No": the edits and the editing state stay
    // Reached only once editing has really ended; the stored rules then replace the abandoned
    // edits in the grid.
    LoadRules();
    EnableEdit();
}

// Qt's QDialog also calls this when a visible dialog is closed, so the exit button's close() and
// the window's own close box meet the same check. Returning without the base call keeps the dialog
// open.
void frmMantissaRule::reject()
{
    // Escape closes like the exit button: never while the rules are being edited.
    if (!handler_.isView()) {
        SharedHelper().ShowMessage(QStringLiteral("main.unloadForm.refuse"), {windowTitle()});
        return;
    }
    QDialog::reject();
}

#include "moc_frmMantissaRule.cpp"
