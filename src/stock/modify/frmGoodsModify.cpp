/*
 * Runs a bill window whose lines pair each attribute of a piece with a new_ column, and moves such
 * lines in and out through workbooks. The constructor gives the plan to the base class, builds the
 * import message field and calls Form_Load, which connects the buttons. A scan looks the serial up
 * and appends what comes back. Both import paths refuse in view state, note where the new rows
 * will begin, import, and end in AfterImport, which refreshes from that row on. PieceAttributes
 * serves the scan and the refresh alike.
 */
#include "frmGoodsModify.h"

#include "BoundContainer.h"
#include "BoundText.h"
#include "ExcelImport.h"
#include "GoodsModifyRows.h"
#include "Grid.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "SetDataMessages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace {

// Each name makes two grid columns, the attribute and its new_ twin. GoodsModifyRows knows the
// twins by that prefix, so a name added here joins the template (when its column is visible) and
// the refresh without a change there.
const QStringList AttributeFields = {QStringLiteral("style_no"),    QStringLiteral("original_ser_no"),
                                     QStringLiteral("certificate"), QStringLiteral("image_id"),
                                     QStringLiteral("description"), QStringLiteral("size"),
                                     QStringLiteral("color"),       QStringLiteral("clarity"),
                                     QStringLiteral("cut"),         QStringLiteral("dimension")};

bill::Plan AttributeChangePlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmGoodsModify");
    plan.title = QStringLiteral("属性修改单");
    plan.model = QStringLiteral("GoodsModify");
    plan.prefix = QStringLiteral("SX");
    plan.header = {{FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan lines;
    lines.tableName = QStringLiteral("tbGoodsModify_dtl");
    lines.numbersOnSave = true;
    lines.columns = [](tav::Grid& grid) {
        grid.addColumn(QStringLiteral("seq_no"))->setNumeric(true);
        for (const char* f : {"ser_no", "goods_id", "goods_name"})
            grid.addColumn(QString::fromLatin1(f));
        // Gives style_no, new_style_no, original_ser_no, new_original_ser_no and so on, so the old
        // and the new value stand side by side until the user moves a column.
        for (const QString& f : AttributeFields) {
            grid.addColumn(f);
            grid.addColumn(QStringLiteral("new_") + f);
        }
        grid.addColumn(QStringLiteral("remark"));
    };
    plan.grids = {lines};
    plan.functions = {{"cmdFilterSerNo", QStringLiteral("条码筛选")}, {"cmdDelRow", QStringLiteral("删除行")},
                      {"cmdConfigGrid", QStringLiteral("列设置")},    {"cmdLabelPrint", QStringLiteral("标签打印")},
                      {"cmdExeclImport", QStringLiteral("ExeclImport")}, {"cmdDerivedMeter", QStringLiteral("DerivedMeter")}};
    plan.scan = true;
    return plan;
}

// The hourglass for the length of a write, restored on every way out.
class TemplateWaitCursor
{
public:
    TemplateWaitCursor()
    {
        // An override cursor needs a GUI application. Under a plain QCoreApplication, or with
        // none, the guard does nothing, and active_ keeps the destructor from taking back a cursor
        // that was not set here.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            active_ = true;
        }
    }
    ~TemplateWaitCursor()
    {
        if (active_)
            QGuiApplication::restoreOverrideCursor();
    }
    // Qt stacks override cursors, so a copy would restore once too often; the guard cannot be
    // copied.
    TemplateWaitCursor(const TemplateWaitCursor&) = delete;
    TemplateWaitCursor& operator=(const TemplateWaitCursor&) = delete;

private:
    bool active_ = false;
};

} // namespace

frmGoodsModify::frmGoodsModify(QWidget* parent) : ChangeBillWindow(AttributeChangePlan(), parent)
{
    // No Tag: like the header, the import result is enabled only while a bill is entered.
    auto* frame = new tav::BoundContainer(this);
    frame->setObjectName(QStringLiteral("FraImportErrorMessage"));
    frame->setCaption(QStringLiteral("ImportErrorMessage"));
    auto* inside = new QVBoxLayout(frame);
    // The frame owns the field through Qt's parent link, so txtMsg_ is a plain pointer and the
    // destructor has nothing to free.
    txtMsg_ = new tav::BoundText(frame);
    txtMsg_->setObjectName(QStringLiteral("txt_msg"));
    txtMsg_->setReadOnly(true);
    inside->addWidget(txtMsg_);
    Body()->addWidget(frame);
    // Comes last, so the message field exists before a button is connected to an import that
    // writes into it.
    Form_Load();
}

frmGoodsModify::~frmGoodsModify() = default;

void frmGoodsModify::Form_Load()
{
    Load();
    // Connects a button, found by name, to its step. With this as the context object, Qt drops the
    // connection when the window is destroyed.
    auto route = [this](const char* name, auto slot) {
        connect(Button(name), &QAbstractButton::clicked, this, slot);
    };
    route("cmdFilterSerNo", [this] { FilterSerNo(); });
    route("cmdLabelPrint", [this] { LabelPrint(); });
    route("cmdExeclImport", [this] { ExcelImport(); });
    route("cmdDerivedMeter", [this] { ExportTemplate(); });
}

tav::RecordSetPtr frmGoodsModify::PieceAttributes(const QString& serNo) const
{
    return SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsModify_get"),
                                                     {QStringLiteral("SerNo"), serNo});
}

void frmGoodsModify::ScanSerNo()
{
    const QString serNo = ScannedText();
    if (serNo.isEmpty())
        return;
    const tav::RecordSetPtr rows = PieceAttributes(serNo);
    // A null set and an empty one are kept apart: a set without rows means the serial is unknown
    // and is told here, while null goes on without this message.
    if (rows && rows->count() == 0)
        SharedHelper().ShowMessage(QStringLiteral("main.serNo.notExists"), {serNo});
    AppendScanned(rows, serNo, QStringLiteral("GoodsModify.SerNo.repeat"));
}

// ---- workbook ----

void frmGoodsModify::ExportTemplate()
{
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("cdMain"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setNameFilter(QStringLiteral("EXCEL (*.xlsx)"));
    dialog.setWindowTitle(SetData::GetMessageText(QStringLiteral("export")));
    // A dialog that is closed without accepting, or that gives no file, ends the export without a
    // message.
    if (tav::dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ExportTemplate(dialog.selectedFiles().constFirst());
}

void frmGoodsModify::ExportTemplate(const QString& fileName)
{
    // A grid without a serial or new-value column shown has no template to give.
    if (GoodsModifyRows::TemplateColumns(*listGrid()).isEmpty())
        return;
    tav::WorkbookWriteResult written;
    {
        // The inner block ends the wait cursor before one of the message boxes below opens.
        TemplateWaitCursor wait;
        written = GoodsModifyRows::WriteTemplate(*listGrid(), fileName);
    }
    // The writer reports failure through ok and error instead of throwing it here; its reason is
    // shown as it stands, and the completion message is skipped.
    if (!written.ok) {
        tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), written.error});
        return;
    }
    SetData::ShowInfo(QStringLiteral("数据表头导出完毕！"));
}

// True means the import must stop and the user has been told why, so the callers just return. The
// message is filled with the tip of the cmddele button.
bool frmGoodsModify::RefuseImportInView() const
{
    if (!Handler().isView())
        return false;
    const QAbstractButton* dele = Button("cmddele");
    SharedHelper().ShowMessage(QStringLiteral("main.notEditState.message"), {CommandTip(dele)});
    return true;
}

void frmGoodsModify::ExcelImport()
{
    if (RefuseImportInView())
        return;
    // Must be read before the import adds rows; afterwards the grid no longer tells where the old
    // lines ended.
    const int firstRow = SetData::ImportFirstRow(*listGrid());
    AfterImport(SetData::ImportExcelToGrid(*listGrid(), QStringLiteral("ser_no")), firstRow);
}

void frmGoodsModify::ImportLines(const QString& fileName, const QString& sheetName)
{
    if (RefuseImportInView())
        return;
    // Same order as in ExcelImport, with the file and sheet given by the caller.
    const int firstRow = SetData::ImportFirstRow(*listGrid());
    AfterImport(SetData::ImportExcelToGrid(*listGrid(), QStringLiteral("ser_no"), fileName, sheetName), firstRow);
}

void frmGoodsModify::AfterImport(const QString& result, int firstRow)
{
    txtMsg_->setText(result);
    // Lets the result text be painted before the refresh, which may take a while with one server
    // call per run of equal serials.
    QCoreApplication::processEvents();
    // The import reports its outcome as text, so the cases are told apart by comparing it. After
    // "Cancel" the word stays in the message field and no line is refreshed.
    if (result == QLatin1String("Cancel"))
        return;
    // A sheet that could not be used appended nothing: there is nothing to refresh.
    if (result == SetData::GetResourceText(11006)) {
        SharedHelper().ShowMessage(QStringLiteral("GoodsModify.execlImport.ERR"));
        return;
    }
    // Only the appended lines: the lines there before keep what the user typed into them.
    GoodsModifyRows::Refresh(*listGrid(), firstRow, [this](const QString& serNo) { return PieceAttributes(serNo); });
}

#include "moc_frmGoodsModify.cpp"
