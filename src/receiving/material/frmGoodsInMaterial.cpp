/*
 * Shows and edits the metal, stone and labour lines behind one receipt line and carries their
 * totals back into it. ShowForm ties the window to the receipt's current row, rebuilds the header
 * from the receipt's visible columns and loads the three grids when the line is another one. Edits
 * pass through CellEdited, which does look-ups, has costs computed and marks the page as changed.
 * Those marks decide whether Save has work and whether Cancel, Exit and closing ask or refuse.
 * Save stores the lines first and writes the totals into the receipt only after that succeeded.
 */
#include "frmGoodsInMaterial.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "CommandKeys.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "GridSplit.h"
#include "Helper.h"
#include "MaterialCosts.h"
#include "OperatorNo.h"
#include "SetData.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace {

namespace material_window {

const QString FormName = QStringLiteral("frmGoodsInMaterial");
const QString ShowProcedure = QStringLiteral("sp_GoodsInMaterial_show");
const QString SaveProcedure = QStringLiteral("sp_GoodsInMaterial_oprt");
const QString UniqueId = QStringLiteral("unique_id");
const QString SeqNo = QStringLiteral("seq_no");
constexpr long NotInEditMode = 12002;
constexpr long ServerRefused = 43001;

// Header fields, in twips as the window's layout gives them.
constexpr int FieldWidth = 1800;
constexpr int FieldHeight = 300;
// Also the room kept for the label on the left of each field, so one field with its label takes
// 1400 + 1800 = 3200 twips.
constexpr int FieldLeft = 1400;
constexpr int FieldTop = 165;
constexpr int RowGap = 150;

// Describes one material page. BuildLayout makes a tab with its grid from each plan, and Save
// takes the column for its duplicate check from it.
struct GridPlan
{
    const char* name;
    const char* page;      // the dictionary word of its tab
    const char* keyColumn; // what makes a row a line (duplicates are checked on it)
    QStringList columns;
    // Has to be a subset of columns: BuildLayout looks each name up among the columns it has just
    // added. The same holds for typeColumn.
    QStringList numeric;
    const char* typeColumn; // the name column served by the type drop-down
    const char* dropDown;
};

const std::array<GridPlan, 3>& Plans()
{
    // Built on the first call and shared afterwards, so references into it stay valid.
    static const std::array<GridPlan, 3> plans = {
        GridPlan{"ListMetalMtrDtl",
                 "MetalMtrDetail",
                 "metalmtr_no",
                 {"seq_no", "unique_id", "metalmtr_type_no", "metalmtr_type_name", "metalmtr_no", "metalmtr_name",
                  "metalmtr_qty", "metalmtr_wgt", "metalmtr_wgt_prc", "metalmtr_qty_prc", "metalmtr_cost",
                  "stock_manage_no"},
                 {"seq_no", "metalmtr_qty", "metalmtr_wgt", "metalmtr_wgt_prc", "metalmtr_qty_prc", "metalmtr_cost",
                  "stock_manage_no"},
                 "metalmtr_type_name",
                 "tdd_metalmtr_type"},
        GridPlan{"ListStoneMtrDtl",
                 "StoneMtrDetail",
                 "stonemtr_no",
                 {"seq_no", "unique_id", "stonemtr_no", "stonemtr_type_no", "stonemtr_type_name", "stonemtr_name",
                  "stonemtr_wgt", "stonemtr_qty", "stonemtr_qty_prc", "stonemtr_wgt_prc", "stonemtr_cost",
                  "stock_manage_no"},
                 {"seq_no", "stonemtr_wgt", "stonemtr_qty", "stonemtr_qty_prc", "stonemtr_wgt_prc", "stonemtr_cost",
                  "stock_manage_no"},
                 "stonemtr_type_name",
                 "tdd_stonemtr_type"},
        GridPlan{"ListWageMtrDtl",
                 "WageMtrDetail",
                 "wagemtr_type_no",
                 {"seq_no", "unique_id", "wagemtr_type_no", "wagemtr_type_name", "wagemtr_cost"},
                 {"seq_no", "wagemtr_cost"},
                 "wagemtr_type_name",
                 "tdd_wagemtr_type"}};
    return plans;
}

// The values are indexes into Plans(), grids and changed alike, and the tabs are added in the same
// order. Moving a plan means moving its value here too, or costs would be taken from the wrong
// grid.
enum Page { MetalPage = 0, StonePage = 1, WagePage = 2 };

// The columns whose edit computes the line's cost, and the cost formula of each material grid.
const QStringList MetalCostInputs = {"metalmtr_wgt", "metalmtr_qty", "metalmtr_wgt_prc", "metalmtr_qty_prc"};
const QStringList StoneCostInputs = {"stonemtr_wgt", "stonemtr_qty", "stonemtr_wgt_prc", "stonemtr_qty_prc"};

} // namespace material_window

} // namespace

namespace mw = material_window;

class frmGoodsInMaterial::Private
{
public:
    frmGoodsInMaterial* q = nullptr;
    // Supplied by the caller and not owned here. It turns null by itself when that grid is
    // deleted, so it is tested before use.
    QPointer<tav::Grid> receipt;
    QString supplierNo;
    QString deptNo;
    // The unique_id of the line whose material is loaded. ShowForm compares with it to see whether
    // a load is needed, the queries run by it, and the write-back finds the receipt row through
    // it.
    QString lineKey;
    // One mark per page, set by CellEdited and DeleteRow and cleared after a load or a successful
    // save.
    std::array<bool, 3> changed = {false, false, false};
    tav::RecordSetPtr rights;

    tav::BoundContainer* c1eMain = nullptr;
    tav::BoundContainer* c1eDetail = nullptr;
    QTabWidget* tabs = nullptr;
    std::array<tav::Grid*, 3> grids = {nullptr, nullptr, nullptr};
    tav::BoundButton* cmdSave = nullptr;
    tav::BoundButton* cmdCancel = nullptr;
    tav::BoundButton* cmdExit = nullptr;
    tav::BoundButton* cmdDelRow = nullptr;
    tav::BoundButton* cmdConfigGrid = nullptr;
    tav::BoundContainer* fraBottom = nullptr;
    // Guarded pointers, so an entry that has already been deleted elsewhere is null and deleting
    // it again does nothing.
    QList<QPointer<QWidget>> headerWidgets;

    void BuildLayout();
    void Create();
    void LoadLine(int action);
    bool AnyChanged() const { return changed[0] || changed[1] || changed[2]; }
    void ClearChanged() { changed = {false, false, false}; }
    int PageOf(const tav::Grid* grid) const;
    void RebuildHeader();
    void LayoutHeaderFields(const QList<QWidget*>& fields);
    void ApplyEditState();
    void CellMoved(tav::Grid& grid);
    void CellEdited(tav::Grid& grid, int column);
    void LookUpMaterial(tav::Grid& grid, bool metal);
    void WriteBackMaterialCosts();
    // Also false when the receipt grid is gone, in which case Save refuses and ApplyEditState
    // turns the window read-only.
    bool ReceiptAcceptsEdits() const { return receipt && receipt->allowUpdate(); }
};

frmGoodsInMaterial::frmGoodsInMaterial(QWidget* parent) : QWidget(parent, Qt::Window), d(std::make_unique<Private>())
{
    // Set before BuildLayout and Create, which reach the window through it.
    d->q = this;
    setObjectName(mw::FormName);
    setAttribute(Qt::WA_DeleteOnClose);
    d->BuildLayout();
    d->Create();
    // the keys of every window with commands (Ctrl+Q its 退出), and the keyboard kept in it
    CommandKeys::Wire(this);
}

frmGoodsInMaterial::~frmGoodsInMaterial() = default;

void frmGoodsInMaterial::Private::BuildLayout()
{
    auto* outer = new QVBoxLayout(q);
    c1eMain = new tav::BoundContainer(q);
    c1eMain->setObjectName(QStringLiteral("c1eMain"));
    outer->addWidget(c1eMain);

    c1eDetail = new tav::BoundContainer(q);
    c1eDetail->setObjectName(QStringLiteral("c1eDetail"));
    auto* detail = new QVBoxLayout(c1eDetail);
    detail->setContentsMargins(0, 0, 0, 0);
    tabs = new QTabWidget(c1eDetail);
    tabs->setObjectName(QStringLiteral("C1Tab"));
    tabs->setProperty("controlKind", QStringLiteral("C1Tab"));
    detail->addWidget(tabs, 1);
    outer->addWidget(c1eDetail, 1);

    for (std::size_t i = 0; i < mw::Plans().size(); ++i) {
        const mw::GridPlan& plan = mw::Plans()[i];
        auto* grid = new tav::Grid(tabs);
        grid->setObjectName(QString::fromLatin1(plan.name));
        // Cuts off the leading "List": "ListMetalMtrDtl" gives the table name
        // "tbGoodsInMaterial_MetalMtrDtl".
        grid->setTableName(QStringLiteral("tbGoodsInMaterial_") + QString::fromLatin1(plan.name).mid(4));
        for (const QString& field : plan.columns)
            grid->addColumn(field);
        for (const QString& field : plan.numeric)
            grid->column(field)->setNumeric(true);
        new tav::GridDropDown(QString::fromLatin1(plan.dropDown), q);
        grid->column(QString::fromLatin1(plan.typeColumn))->setDropDown(QString::fromLatin1(plan.dropDown));
        grid->setFooterVisible(true);
        tabs->addTab(grid, QString::fromLatin1(plan.page));
        grids[i] = grid;
        QObject::connect(grid, &tav::Grid::rowColChanged, q, [this, grid] { CellMoved(*grid); });
        // The row the signal brings is dropped; LookUpMaterial reads the grid's current row
        // instead.
        QObject::connect(grid, &tav::Grid::afterColUpdate, q,
                         [this, grid](int, int column) { CellEdited(*grid, column); });
    }

    fraBottom = new tav::BoundContainer(c1eDetail);
    fraBottom->setObjectName(QStringLiteral("fraBottom"));
    auto* bar = new QHBoxLayout(fraBottom);
    cmdSave = tav::BoundButton::create(fraBottom, "cmdSave", QStringLiteral("Save"));
    cmdCancel = tav::BoundButton::create(fraBottom, "cmdCancel", QStringLiteral("Cancel"));
    cmdExit = tav::BoundButton::create(fraBottom, "cmdExit", QStringLiteral("退出"));
    cmdDelRow = tav::BoundButton::create(fraBottom, "cmdDelRow", QStringLiteral("删除行"));
    cmdConfigGrid = tav::BoundButton::create(fraBottom, "cmdConfigGrid", QStringLiteral("列设置"));
    bar->addStretch();
    for (QWidget* b : {static_cast<QWidget*>(cmdSave), static_cast<QWidget*>(cmdCancel),
                       static_cast<QWidget*>(cmdDelRow), static_cast<QWidget*>(cmdConfigGrid),
                       static_cast<QWidget*>(cmdExit)})
        bar->addWidget(b);
    detail->addWidget(fraBottom);

    QObject::connect(cmdSave, &QAbstractButton::clicked, q, [this] { q->Save(); });
    QObject::connect(cmdCancel, &QAbstractButton::clicked, q, [this] { q->Cancel(); });
    QObject::connect(cmdExit, &QAbstractButton::clicked, q, [this] { q->Exit(); });
    QObject::connect(cmdDelRow, &QAbstractButton::clicked, q, [this] { q->DeleteRow(); });
    QObject::connect(cmdConfigGrid, &QAbstractButton::clicked, q,
                     [this] { SharedGridHelper().ShowColumnSettings(*grids[std::size_t(tabs->currentIndex())]); });
    q->resize(1000, 560);
}

void frmGoodsInMaterial::Private::Create()
{
    Helper& helper = SharedHelper();
    cmdSave->setText(helper.GetWordChinese(mw::FormName, QStringLiteral("Save")));
    cmdCancel->setText(helper.GetWordChinese(mw::FormName, QStringLiteral("Cancel")));
    // Read once, before FormatForm below asks for allow_cost. GetRight answers from this set for
    // as long as the window lives.
    rights = SharedFormHelper().GetButtonRight(mw::FormName);
    // The pages are named by dictionary words; the form service translates them.
    SharedFormHelper().FormatForm(q, q->GetRight(QStringLiteral("allow_cost")));
    ClearChanged();
}

bool frmGoodsInMaterial::GetRight(const QString& rightName) const
{
    // Without a rights set, or with an empty one, no right counts as granted.
    if (!d->rights || d->rights->count() == 0)
        return false;
    // The record set keeps a position of its own, so it is put on the first record before each
    // reading.
    d->rights->moveFirst();
    return FormState::IsRightGranted(*d->rights, rightName);
}

QString frmGoodsInMaterial::LineKey() const
{
    return d->lineKey;
}

bool frmGoodsInMaterial::IsChanged() const
{
    return d->AnyChanged();
}

tav::Grid* frmGoodsInMaterial::MetalGrid() const
{
    return d->grids[mw::MetalPage];
}

tav::Grid* frmGoodsInMaterial::StoneGrid() const
{
    return d->grids[mw::StonePage];
}

tav::Grid* frmGoodsInMaterial::WageGrid() const
{
    return d->grids[mw::WagePage];
}

int frmGoodsInMaterial::Private::PageOf(const tav::Grid* grid) const
{
    for (std::size_t i = 0; i < grids.size(); ++i) {
        if (grids[i] == grid)
            return int(i);
    }
    // Not one of the three pages; CellEdited then leaves the edit alone.
    return -1;
}

// ---- opening ----

void frmGoodsInMaterial::ShowForm(tav::Grid* grid, const QString& supplierNo, const QString& deptNo)
{
    if (!grid)
        return;
    const int row = grid->currentRow();
    const int keyColumn = grid->columnIndex(mw::UniqueId);
    // Without a current row or a key column the key is empty. That equals the line key of a new
    // window, so a first opening then loads nothing.
    const QString key = row >= 0 && keyColumn >= 0 ? grid->model()->text(row, keyColumn).trimmed() : QString();
    // Another line replaces the material lines shown: unsaved changes are not dropped unasked.
    if (key.compare(d->lineKey, Qt::CaseInsensitive) != 0 && d->AnyChanged()
        && !SharedHelper().ShowYesNoMessageByID(QStringLiteral("goodsInMaterial.otherLine.discard"))) {
        // The user chose to keep the changes: the window comes forward with the old line, and
        // receipt, supplier and department stay as they were.
        show();
        raise();
        activateWindow();
        return;
    }
    // Taken over even when the line is the same, because the grid, supplier or department may
    // differ from the last call.
    d->receipt = grid;
    d->supplierNo = supplierNo.trimmed();
    d->deptNo = deptNo.trimmed();
    hide();
    // Rebuilt for the same line too, since the receipt's values or its visible columns may have
    // changed in the meantime. The window is hidden meanwhile, so no half-built header is seen.
    d->RebuildHeader();
    if (key.compare(d->lineKey, Qt::CaseInsensitive) != 0) {
        // Has to be set before LoadLine, which queries by it.
        d->lineKey = key;
        d->LoadLine(FormBinding::INI);
        d->ClearChanged();
    }
    // Runs after the header is rebuilt, because it goes over every child widget and has to reach
    // the new fields as well.
    d->ApplyEditState();
    show();
    raise();
    activateWindow();
}

void frmGoodsInMaterial::Private::LoadLine(int action)
{
    SharedFormHelper().QueryDataToForm(q, mw::ShowProcedure, action, lineKey);
}

void frmGoodsInMaterial::Private::RebuildHeader()
{
    // only the fields and labels made here: the panel keeps widgets of its own
    for (const QPointer<QWidget>& w : std::as_const(headerWidgets))
        delete w.data();
    headerWidgets.clear();
    if (!receipt)
        return;
    Helper& helper = SharedHelper();
    const QString receiptForm = GridHelper::FormNameOf(*receipt);
    const int row = receipt->currentRow();
    // The first split gives both order and visibility: fields follow the columns as they stand on
    // the screen, so a column that is moved or hidden in the receipt moves or disappears here at
    // the next opening.
    tav::GridSplit* split = receipt->split(0);
    QList<QWidget*> fields;
    for (int order = 0; order < receipt->columnCount(); ++order) {
        const int c = split->columnAt(order);
        if (c < 0 || !split->isColumnVisible(c))
            continue;
        const tav::GridColumn* column = receipt->column(c);
        const QString field = column->dataField();
        const QString text = row >= 0 ? receipt->model()->text(row, c) : QString();
        QString type = helper.GetControlType(receiptForm, field).trimmed();
        QWidget* w = nullptr;
        // a number column of the receipt is a number field here, in the format the receipt shows it in
        if (type == u"TDBNumber" || column->isNumeric()) {
            auto* n = new tav::BoundNumber(c1eMain);
            n->setDataField(field);
            n->setRange(tav::Decimal(-99999999999LL), tav::Decimal(99999999999LL));
            // The column's own format wins; only when it has none is one looked up by form and
            // field.
            QString format = column->numberFormat();
            if (format.isEmpty())
                format = helper.GetFromatString(helper.GetFormatType(receiptForm, field));
            n->setFormat(format);
            n->setDisplayFormat(format);
            // An empty receipt cell is passed on as no value, not as zero.
            n->setValue(row >= 0 ? receipt->model()->number(row, c) : std::nullopt);
            n->setLocked(true);
            w = n;
        } else if (type == u"TDBCombo") {
            // bound to the code column of the name column shown
            QString code = field;
            if (field.endsWith(u"_name")) {
                // Cuts off the five characters of "_name". For "metal_name" the code column is
                // "metal" if the receipt has it, otherwise "metal_no"; with neither, the field
                // stays bound to its own name.
                const QString stem = field.left(field.size() - 5);
                if (receipt->columnIndex(stem) >= 0)
                    code = stem;
                else if (receipt->columnIndex(stem + QStringLiteral("_no")) >= 0)
                    code = stem + QStringLiteral("_no");
            }
            auto* combo = new tav::BoundCombo(c1eMain);
            combo->setDataField(code);
            helper.SetComboRowSource(combo, helper.ExecuteQueryWithParamArray(
                                                QStringLiteral("sp_query_ini"),
                                                {QStringLiteral("data_field"), code, QStringLiteral("empl_no"), OperatorNo()}));
            combo->setDropDownWidth(tav::twipsToPixels(3600));
            const int codeColumn = receipt->columnIndex(code);
            // The tag takes the code and the text takes the name shown, both straight from the
            // receipt row. Without a row or a code column the tag is empty.
            combo->setTag(row >= 0 && codeColumn >= 0 ? receipt->model()->text(row, codeColumn) : QString());
            combo->setText(text);
            combo->setLocked(true);
            w = combo;
        } else {
            // plain text, and any kind the header has no field of its own for
            auto* t = new tav::BoundText(c1eMain);
            t->setDataField(field);
            t->setText(text);
            t->setReadOnly(true);
            t->setLocked(true);
            w = t;
        }
        w->setObjectName(QStringLiteral("hdr_") + field);
        // Columns that can take the focus in the receipt stand out here in red on pale yellow,
        // although the field itself is locked.
        if (column->allowFocus()) {
            tav::setForeColor(w, QColor(255, 0, 0));
            tav::setBackColor(w, QColor(255, 255, 192));
        }
        auto* label = new QLabel(column->caption().isEmpty() ? field : column->caption(), c1eMain);
        label->setObjectName(QStringLiteral("lbl_") + field);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // LayoutHeaderFields finds the label through this property, so it needs only the list of
        // fields.
        w->setProperty("headerLabel", QVariant::fromValue(static_cast<QObject*>(label)));
        headerWidgets << w << label;
        fields << w;
    }
    for (int i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields[i - 1], fields[i]);
    LayoutHeaderFields(fields);
}

void frmGoodsInMaterial::Private::LayoutHeaderFields(const QList<QWidget*>& fields)
{
    // At least 400 pixels are assumed, so a very narrow window still gets a usable row width.
    const int panelWidth = tav::pixelsToTwips(std::max(q->width() - 20, 400));
    int left = mw::FieldLeft;
    int top = mw::FieldTop;
    for (QWidget* w : fields) {
        w->setGeometry(tav::twipsToPixels(left), tav::twipsToPixels(top), tav::twipsToPixels(mw::FieldWidth),
                       tav::twipsToPixels(mw::FieldHeight));
        // The label lies in the 1400 twips before its field, 60 in from the left and 1400 - 120 =
        // 1280 wide, which leaves a gap of 60 before the field.
        if (auto* label = qobject_cast<QWidget*>(w->property("headerLabel").value<QObject*>()))
            label->setGeometry(tav::twipsToPixels(left - mw::FieldLeft + 60), tav::twipsToPixels(top),
                               tav::twipsToPixels(mw::FieldLeft - 120), tav::twipsToPixels(mw::FieldHeight));
        left += mw::FieldWidth + mw::FieldLeft;
        // Tested after a field is placed, so each row holds at least one. Example: a panel of 9000
        // twips has its limit at 7200; fields go to 1400 and 4600, the next place would be 7800,
        // and the row breaks after two.
        if (left > panelWidth - mw::FieldWidth) {
            top += mw::FieldHeight + mw::RowGap;
            left = mw::FieldLeft;
        }
    }
    // After a full last row, top has already moved on, so only a part-filled row adds its height
    // here. One row of fields gives 165 + 300 + 150 = 615 twips either way, and no fields leave
    // just the top margin of 165.
    const int used = left == mw::FieldLeft ? top : top + mw::FieldHeight + mw::RowGap;
    c1eMain->setFixedHeight(tav::twipsToPixels(used));
}

void frmGoodsInMaterial::Private::ApplyEditState()
{
    const bool edit = ReceiptAcceptsEdits();
    if (edit) {
        for (QWidget* w : q->findChildren<QWidget*>())
            FormState::SetControlStatus(w, false);
        // The lists are fetched only when the lines can be edited; a read-only window does without
        // the query.
        SharedFormHelper().QueryDropDownDataToForm(q);
    }
    for (tav::Grid* grid : grids)
        SharedGridHelper().SetGridStatus(*grid, edit, false);
    // Set after the loop over all child widgets, which includes this bar and its buttons, so that
    // the states given here are the ones that last.
    fraBottom->setEnabled(true);
    cmdSave->setEnabled(edit);
    cmdCancel->setEnabled(edit);
    cmdDelRow->setEnabled(edit);
    // Exit stays usable whatever the receipt's mode: the window must be able to go away.
    cmdExit->setEnabled(true);
    cmdConfigGrid->setEnabled(true);
}

// ---- cells ----

void frmGoodsInMaterial::Private::CellMoved(tav::Grid& grid)
{
    const int row = grid.currentRow();
    if (row < 0)
        return;
    // Filling in the key and the number sets no changed mark here, so this method by itself gives
    // Save nothing to do.
    tav::GridModel& m = *grid.model();
    const int key = grid.columnIndex(mw::UniqueId);
    // A row gets its key on the first visit and keeps it from then on, so later visits do not
    // change which line it is.
    if (key >= 0 && m.isBlank(row, key))
        m.setText(row, key, Helper::GetGUID());
    // The line's place among the rows is its number, however the cursor came there.
    const int seq = grid.columnIndex(mw::SeqNo);
    if (seq >= 0)
        m.setNumber(row, seq, tav::Decimal(row + 1));
}

void frmGoodsInMaterial::Private::CellEdited(tav::Grid& grid, int column)
{
    const int page = PageOf(&grid);
    const tav::GridColumn* col = grid.column(column);
    if (page < 0 || !col)
        return;
    SharedGridHelper().FillListOnGrid(grid, column);
    // The names compared below are in lower case, so the field is brought to the same form.
    const QString field = col->dataField().toLower();
    // The labour page has no branch: it has neither a material code to look up nor a formula, and
    // its cost stays as typed.
    if (page == mw::MetalPage) {
        if (field == u"metalmtr_no")
            LookUpMaterial(grid, true);
        else if (mw::MetalCostInputs.contains(field)) {
            // Example: metalmtr_wgt 2.5 at metalmtr_wgt_prc 40 and metalmtr_qty 3 at
            // metalmtr_qty_prc 10 give 100 + 30 = 130. The stone formula below works the same way.
            QString f = QStringLiteral("{metalmtr_wgt}*{metalmtr_wgt_prc}+{metalmtr_qty}*{metalmtr_qty_prc}");
            SharedGridHelper().CalculateFormulaInGrid(grid, QStringLiteral("metalmtr_cost"), f);
        }
    } else if (page == mw::StonePage) {
        if (field == u"stonemtr_no")
            LookUpMaterial(grid, false);
        else if (mw::StoneCostInputs.contains(field)) {
            QString f = QStringLiteral("{stonemtr_wgt}*{stonemtr_wgt_prc}+{stonemtr_qty}*{stonemtr_qty_prc}");
            SharedGridHelper().CalculateFormulaInGrid(grid, QStringLiteral("stonemtr_cost"), f);
        }
    }
    grid.commitEdit();
    // Set after any edit, even when the value ends up as it was, because old and new are not
    // compared.
    changed[std::size_t(page)] = true;
}

void frmGoodsInMaterial::Private::LookUpMaterial(tav::Grid& grid, bool metal)
{
    const QString codeField = metal ? QStringLiteral("metalmtr_no") : QStringLiteral("stonemtr_no");
    const int column = grid.columnIndex(codeField);
    const int row = grid.currentRow();
    if (column < 0 || row < 0)
        return;
    const QString code = grid.model()->text(row, column).trimmed();
    // Emptying the code looks nothing up, and the other cells of the row keep their content.
    if (code.isEmpty())
        return;
    Helper& helper = SharedHelper();
    const tav::RecordSetPtr rs = metal ? helper.GetMetalMtrNoRS(code, deptNo, supplierNo, true)
                                       : helper.GetStoneMtrNoRS(code, deptNo, supplierNo, true);
    if (!rs)
        return; // the call failed and was reported: the typed code stays for another try
    if (rs->count() > 0) {
        // When several records answer, the set is put on the first before the row is filled from
        // it.
        rs->moveFirst();
        SharedGridHelper().FillRsToGridRow(grid, *rs);
    } else {
        // An answer without records means the code is not known; it is cleared, so the line does
        // not keep a code that nothing stands behind.
        grid.model()->clearCell(row, column);
    }
}

// ---- buttons ----

bool frmGoodsInMaterial::Save()
{
    // With nothing changed the answer is false as well, so a caller cannot read false as a failed
    // save.
    if (!d->AnyChanged())
        return false;
    for (std::size_t i = 0; i < d->grids.size(); ++i) {
        // Input still open in a cell is written first, so that the duplicate check and the store
        // work with what the user sees.
        if (d->changed[i])
            d->grids[i]->commitEdit();
    }
    // Material lines of a receipt that is no longer edited would not reach its saved costs.
    if (!d->ReceiptAcceptsEdits()) {
        SharedHelper().ShowLocalMessage(mw::NotInEditMode);
        return false;
    }
    // All three pages are checked, changed or not, and their findings are joined so that the user
    // gets them in one message. The labour page is checked on its type, so a labour type may occur
    // only once per line.
    QString duplicates;
    for (std::size_t i = 0; i < d->grids.size(); ++i)
        duplicates += SharedGridHelper().ValidateDuplicate(*d->grids[i], QString::fromLatin1(mw::Plans()[i].keyColumn));
    if (!duplicates.isEmpty()) {
        SetData::ShowInfo(duplicates);
        return false;
    }
    // Clears what an earlier call left behind, so that an error pending below was raised by this
    // save.
    tav::Err::clear();
    if (!SharedFormHelper().OperateBillData(this, mw::SaveProcedure, QStringLiteral("UPDATE"), d->lineKey)) {
        if (tav::Err::pending()) {
            SetData::ShowResourceMessage(mw::ServerRefused, {tav::Err::current().description});
            tav::Err::clear();
        }
        // The marks stay set: the user can save again, and leaving the window still asks or
        // refuses.
        return false;
    }
    d->ClearChanged();
    // Waits for the server's acceptance, so a refused save leaves the receipt's costs untouched.
    d->WriteBackMaterialCosts();
    return true;
}

void frmGoodsInMaterial::Private::WriteBackMaterialCosts()
{
    // Without the cost right the answer carries no cost: there is nothing to write back, and the
    // line keeps the totals it includes until someone who sees costs saves it.
    if (!receipt || !q->GetRight(QStringLiteral("allow_cost")))
        return;
    // The row is searched again by key, because the receipt's rows or its cursor may have moved
    // since the window was opened.
    const int row = material::FindLine(*receipt, lineKey);
    if (row < 0)
        return; // the line is gone: its totals go nowhere
    const material::Totals totals = material::TotalsOf(*grids[mw::MetalPage], *grids[mw::StonePage], *grids[mw::WagePage]);
    // On false the costs may already stand in the receipt line; only the refresh of the header
    // below is left out.
    if (!material::WriteBack(*receipt, row, totals))
        return;
    // Brings the header up to date from the same receipt row, so it shows the costs just written.
    SharedFormHelper().FillRsToContainer(q, QStringLiteral("c1eMain"),
                                         SharedGridHelper().CreateRSFromArrayRow(*receipt, row, false), false);
}

void frmGoodsInMaterial::Cancel()
{
    if (!d->AnyChanged())
        return;
    if (!SharedHelper().ShowYesNoMessage(QStringLiteral("是否撤销修改？")))
        return;
    // Loads the line's material again by its key instead of undoing edits one by one, and only
    // then are the marks cleared.
    d->LoadLine(FormBinding::BYNO);
    d->ClearChanged();
}

void frmGoodsInMaterial::Exit()
{
    // Refuses rather than asks: the user has to save or cancel before the window goes away.
    if (d->AnyChanged()) {
        SharedHelper().ShowMessage(QStringLiteral("goodsinmaterials.unloadFrom.refuse"), {windowTitle()});
        return;
    }
    // Hidden, not closed, so the window is not deleted. The loaded line stays in it, and ShowForm
    // can bring the same line back without another load.
    hide();
}

void frmGoodsInMaterial::DeleteRow()
{
    const int page = d->tabs->currentIndex();
    if (page < 0 || page >= int(d->grids.size()))
        return;
    tav::Grid& grid = *d->grids[std::size_t(page)];
    const int row = grid.currentRow();
    // Rows from dataRowCount() on hold no line yet, so there is nothing in them to delete.
    if (!grid.allowDelete() || row < 0 || row >= grid.model()->dataRowCount())
        return;
    // An open edit is dropped before the row goes, so that it cannot end up in the row that takes
    // its place.
    grid.cancelEdit();
    SharedGridHelper().RemoveCurrentRow(grid);
    // A deletion counts as a change like an edit; without the mark Save would return early and the
    // server would keep the line.
    d->changed[std::size_t(page)] = true;
}

void frmGoodsInMaterial::closeEvent(QCloseEvent* event)
{
    // Closing drops the window with its unsaved lines: ask first, unless the program is ending.
    if (d->AnyChanged() && !FormState::IsUnloading(this) && !SharedFormHelper().AllowEnd()
        && !SharedHelper().ShowYesNoMessageByID(QStringLiteral("goodsInMaterial.close.discard"))) {
        // An ignored event keeps the window open and so alive, since an accepted close deletes it
        // together with its unsaved lines.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

#include "moc_frmGoodsInMaterial.cpp"
