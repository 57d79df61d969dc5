/*
 * Lists label pieces in a read-only grid and passes them on to a print window or an outside
 * program. The constructor builds the controls and then reads the user's cost right, which later
 * decides what the label rows may contain. Queries add to the grid until it is cleared, and both
 * output routes take their rows from the grid as it stands, not from a new query. Moving to
 * another grid row also shows that row's picture.
 */
#include "frmLabelPrint.h"

#include "AppHelp.h"
#include "BoundButton.h"
#include "BoundLabel.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "FormState.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "LabelProgram.h"
#include "LabelRows.h"
#include "frmImage.h"
#include "frmPrint.h"
#include "modMain.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace label_window {

// Becomes the window's object name, which Form_Load uses to look up the user's rights, so changing
// it changes which rights are found.
const char* const FormName = "frmLabelPrint";

// The grid's columns in the order of the server's answer.
constexpr const char* Columns[] = {
    "seq_no",     "ser_no",     "cust_no",      "goods_id",   "metal_name",  "kind_name",  "stone_name", "goods_name",
    "style_no",   "original_ser_no", "certificate", "image_id", "description", "size",       "wgt",        "metal_wgt",
    "metal_prc",  "metal_cost", "mstone_qty",   "mstone_wgt", "color",       "clarity",    "cut",        "astone_name",
    "astone_qty", "astone_wgt", "stone_cost",   "wage",       "sale_wage",   "sale_rate",  "label_prc",  "wgt_str"};

int twips(int value)
{
    // Multiplies before dividing, because 96 / 1440 alone is 0 in integers. A width of 1635 gives
    // 156960 / 1440 = 109 pixels.
    return value * 96 / 1440;
}

} // namespace label_window
} // namespace

frmLabelPrint::frmLabelPrint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(label_window::FormName));
    setWindowTitle(QStringLiteral("标签打印"));
    // Closing destroys the window together with its list and query texts, so a pointer to it must
    // not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* outer = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    auto* Label1 = new tav::BoundLabel(QStringLiteral("bill_no"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* Label2 = new tav::BoundLabel(QStringLiteral("ser_no"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (int i = 0; i < 3; ++i) {
        txtData_[i] = new QLineEdit(this);
        txtData_[i]->setObjectName(QStringLiteral("txtData%1").arg(i));
        txtData_[i]->setFixedWidth(label_window::twips(1635));
    }
    boxes->addWidget(Label1, 0, 0);
    boxes->addWidget(txtData_[0], 0, 1);
    boxes->addWidget(Label2, 1, 0);
    boxes->addWidget(txtData_[1], 1, 1);
    boxes->addWidget(new QLabel(QStringLiteral("--"), this), 1, 2);
    boxes->addWidget(txtData_[2], 1, 3);
    auto* cmdOK = tav::BoundButton::create(this, "cmdOK", QStringLiteral("Query"));
    boxes->addWidget(cmdOK, 1, 4);
    // The empty sixth column takes all spare width, which keeps the boxes and the query button
    // together at the left.
    boxes->setColumnStretch(5, 1);
    outer->addLayout(boxes);

    auto* buttons = new QHBoxLayout;
    auto* cmdClearGrid = tav::BoundButton::create(this, "cmdClearGrid", QStringLiteral("ClearGrid"));
    auto* cmdPrintAll = tav::BoundButton::create(this, "cmdPrintAll", QStringLiteral("PrintAll"));
    auto* cmdPrintCurrent = tav::BoundButton::create(this, "cmdPrintCurrent", QStringLiteral("PrintCurrent"));
    auto* cmdShell = tav::BoundButton::create(this, "cmdShellLabelProgram", QStringLiteral("ShellLabelProgram"));
    auto* cmdConfigGrid = tav::BoundButton::create(this, "cmdConfigGrid", QStringLiteral("ConfigGrid"));
    auto* cmdExit = tav::BoundButton::create(this, "cmdExit", QStringLiteral("退出"));
    for (QWidget* b : {static_cast<QWidget*>(cmdClearGrid), static_cast<QWidget*>(cmdPrintAll),
                       static_cast<QWidget*>(cmdPrintCurrent), static_cast<QWidget*>(cmdShell),
                       static_cast<QWidget*>(cmdConfigGrid), static_cast<QWidget*>(cmdExit)})
        buttons->addWidget(b);
    buttons->addStretch();
    outer->addLayout(buttons);

    listGrid_ = new tav::Grid(this);
    listGrid_->setObjectName(QStringLiteral("listGrid"));
    for (const char* f : label_window::Columns)
        listGrid_->addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    // With adding, editing and deleting off, the user cannot alter the listed pieces before they
    // are printed.
    listGrid_->setAllowAddNew(false);
    listGrid_->setAllowUpdate(false);
    listGrid_->setAllowDelete(false);
    outer->addWidget(listGrid_, 1);
    resize(label_window::twips(8730) + 12, label_window::twips(6900));

    connect(cmdOK, &QPushButton::clicked, this, &frmLabelPrint::QueryLabels);
    connect(cmdClearGrid, &QPushButton::clicked, this, &frmLabelPrint::ClearGrid);
    connect(cmdPrintAll, &QPushButton::clicked, this, &frmLabelPrint::PrintAll);
    connect(cmdPrintCurrent, &QPushButton::clicked, this, &frmLabelPrint::PrintCurrent);
    connect(cmdShell, &QPushButton::clicked, this, &frmLabelPrint::ShellLabelProgram);
    connect(cmdConfigGrid, &QPushButton::clicked, this, &frmLabelPrint::ConfigGrid);
    // as the tab's close box
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    // The signal also comes for a move between columns; comparing rows keeps the picture from
    // being loaded again within the same row.
    connect(listGrid_, &tav::Grid::rowColChanged, this, [this] {
        if (listGrid_->currentRow() != lastPictureRow_)
            ShowLinePicture();
    });
    // Comes last, since it needs the object name, the grid and the other controls to exist.
    Form_Load();
}

frmLabelPrint::~frmLabelPrint() = default;

void frmLabelPrint::Form_Load()
{
    // When the lookup gives nothing or an empty set, allowCost_ keeps its initial false and costs
    // stay hidden.
    const tav::RecordSetPtr rights = SharedFormHelper().GetButtonRight(objectName());
    // Drops any error the lookup left behind, so that it is not taken for the failure of a later
    // step.
    tav::Err::clear();
    if (rights && rights->count() > 0) {
        rights->moveFirst();
        allowCost_ = FormState::IsRightGranted(*rights, QStringLiteral("allow_cost"));
    }
    // Must follow the reading of the right, because allowCost_ is passed on here.
    SharedFormHelper().FormatForm(this, allowCost_);
    SharedGridHelper().ClearGrid(*listGrid_);
}

frmPrint* frmLabelPrint::PrintWindow() const
{
    // A QPointer, so this turns to nullptr again once the print window has been destroyed.
    return printWindow_;
}

QLineEdit* frmLabelPrint::txtData(int index) const
{
    return index >= 0 && index < 3 ? txtData_[index] : nullptr;
}

void frmLabelPrint::ShowForm(const QString& billNo, const QString& beginSerNo, const QString& endSerNo)
{
    FormRegistry::instance().Present(this);
    txtData_[0]->setText(billNo);
    txtData_[1]->setText(beginSerNo);
    txtData_[2]->setText(endSerNo);
    // Needed before the query because QueryLabels adds to the list; otherwise the pieces of the
    // previous caller would be printed with the new ones.
    ClearGrid();
    QueryLabels();
}

void frmLabelPrint::QueryLabels()
{
    // The array alternates parameter names and values, so an added parameter needs both, in that
    // order.
    const tav::RecordSetPtr rows = SharedHelper().ExecuteQueryWithParamArray(
        QStringLiteral("sp_labelPrint_query"),
        {QStringLiteral("bill_no"), txtData_[0]->text(), QStringLiteral("begin_ser_no"), txtData_[1]->text(),
         QStringLiteral("end_ser_no"), txtData_[2]->text()});
    tav::Err::clear();
    // a failed query keeps what the list holds; a good one adds its pieces below
    if (rows)
        SharedGridHelper().FillRSToGrid(*listGrid_, rows, QStringLiteral("seq_no"));
}

void frmLabelPrint::ClearGrid()
{
    SharedGridHelper().ClearGrid(*listGrid_);
    // Forgets the row whose picture was shown. If that was row 0, row 0 of the next list would
    // otherwise count as unchanged and its picture would be skipped.
    lastPictureRow_ = -1;
}

void frmLabelPrint::ConfigGrid()
{
    SharedGridHelper().ShowColumnSettings(*listGrid_);
}

void frmLabelPrint::PrintAll()
{
    PrintRows(true);
}

void frmLabelPrint::PrintCurrent()
{
    PrintRows(false);
}

void frmLabelPrint::PrintRows(bool allPieces)
{
    // Both row sets pass through HiddenCost, so the printed labels obey the cost right whichever
    // button was used.
    const tav::RecordSetPtr rows =
        allPieces ? LabelRows::AllPieces(*listGrid_, HiddenCost()) : LabelRows::CurrentPiece(*listGrid_, HiddenCost());
    // The table is written before the print window is shown or refreshed, and a failure ends the
    // print, so old rows are not shown as if they were the new ones.
    if (!SharedDataAccessor()->CreateLocalTable(QStringLiteral("LabelPrint"), rows))
        return;
    // one print window for the labels, made at the first print and shown again afterwards
    if (!printWindow_) {
        // Also reached after an earlier print window was destroyed, since the pointer is null
        // again then. The window gets no parent, so it is not deleted along with this one.
        printWindow_ = new frmPrint;
        printWindow_->ShowForm(this, QStringLiteral("LabelPrint"), {});
        return;
    }
    // the open window reads the new rows in the template it shows
    printWindow_->ShowForm(this, QStringLiteral("LabelPrint"), {});
    // Passing the selected report name keeps the template the user has chosen in the open window.
    printWindow_->RefreshReport(printWindow_->GetSelectedReportName());
}

LabelRows::CostTest frmLabelPrint::HiddenCost() const
{
    // without the cost right the cost columns reach the labels empty, not only hidden
    return [allowCost = allowCost_](const QString& field) { return !allowCost && SharedHelper().IsCostField(field); };
}

void frmLabelPrint::ShellLabelProgram()
{
    const modMain::RunState& s = modMain::State();
    // Checked before anything is written, so an unusable program setting leaves the label database
    // as it was.
    if (!LabelProgram::IsUsableProgram(s.CfgLabelProgram)) {
        SharedHelper().ShowLocalMessage(32004);
        return;
    }
    // The program is started only after the rows are stored, because it receives no arguments and
    // has to find them in the database.
    if (!LabelProgram::SaveRows(s.CfgDbName, LabelRows::AllPieces(*listGrid_, HiddenCost())))
        return;
    // The result can be dropped: Start has already shown its own failure.
    LabelProgram::Start(s.CfgLabelProgram);
}

void frmLabelPrint::ShowLinePicture()
{
    // Stored before the bounds check, so that an invalid row such as -1 is remembered too and the
    // next real row counts as a change.
    lastPictureRow_ = listGrid_->currentRow();
    const int column = listGrid_->columnIndex(u"image_id");
    if (column < 0 || lastPictureRow_ < 0 || lastPictureRow_ >= listGrid_->rowCount())
        return;
    frmImage::ShowForm(listGrid_->model()->text(lastPictureRow_, column).trimmed());
}

void frmLabelPrint::changeEvent(QEvent* event)
{
    // This event comes both when the window gains and when it loses activation; the second test
    // lets only the gain set the help file.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppHelp::SetHelpFile(AppHelp::DefaultHelpFile());
    // The base class still gets every change event, including the one handled above.
    QWidget::changeEvent(event);
}

#include "moc_frmLabelPrint.cpp"
