/*
 * Reads a spreadsheet into a grid, completes its rows, stores them on the server as one batch and
 * hands the batch key to an open receipt window. Import and ImportFile both end in AfterImport,
 * which refreshes the rows and creates serials when the box is ticked. The grid is the shared
 * state that import, serials and saving work on. SaveMaterial looks for a receipt before it stores
 * anything, and passes it the batch key, not the rows.
 */
#include "frmEntrustInImport.h"

#include "BoundButton.h"
#include "BoundText.h"
#include "EntrustImportRows.h"
#include "ErrorState.h"
#include "ExcelImport.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "SetData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

namespace entrust_window {

const QString FormName = QStringLiteral("frmEntrustInImport");
const QString ReceiptForm = QStringLiteral("frmGoodsIn");
constexpr long ServerRefused = 43001;

// The open receipt that takes the batch: the one the user worked in last when several are open.
QWidget* OpenReceipt()
{
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::allWidgets()) {
        // The signature is checked as well as the name, because SaveMaterial calls
        // ImportBackToForm by name and a widget without it could not take the batch.
        if (w->objectName() == ReceiptForm && w->metaObject()->indexOfMethod("ImportBackToForm(QString)") >= 0)
            if (!found || w->isVisible())
                found = w;
    }
    return found;
}

} // namespace entrust_window

} // namespace

namespace ew = entrust_window;

class frmEntrustInImport::Private
{
public:
    tav::Grid* grid = nullptr;
    tav::BoundText* txtMsg = nullptr;
    QCheckBox* chkCreateSerNo = nullptr;
    // Kept as a member because QueryCount asks it after the import; dropping blank rows and
    // creating serials are static and need only the grid.
    EntrustImportRows rows;

    void AfterImport(const QString& result);
};

frmEntrustInImport::frmEntrustInImport(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(ew::FormName);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);
    const std::initializer_list<std::pair<const char*, QString>> buttons = {
        {"cmdexeclimport", QStringLiteral("导入")},       {"cmdAutoCreateSerNo", QStringLiteral("生成条码")},
        {"cmdsaveMaterial", QStringLiteral("保存并返回")}, {"cmdDerivedMeter", QStringLiteral("导出模板")},
        {"cmdConfigGrid", QStringLiteral("列设置")}, {"cmdExit", QStringLiteral("退出")}};
    for (const auto& [name, caption] : buttons)
        bar->addWidget(tav::BoundButton::create(this, name, caption));
    d->chkCreateSerNo = new QCheckBox(QStringLiteral("导入后生成条码"), this);
    d->chkCreateSerNo->setObjectName(QStringLiteral("chkCreateSerNo"));
    bar->addWidget(d->chkCreateSerNo);
    bar->addStretch();

    d->grid = new tav::Grid(this);
    d->grid->setObjectName(QStringLiteral("listGrid"));
    d->grid->setTableName(QStringLiteral("tbEntrustInImport_dtl"));
    EntrustImportRows::AddColumns(*d->grid);
    // These are made before QueryDropDownDataToForm runs below, which is given the window and no
    // list of them.
    for (const char* list : {"goods_type", "metal", "kind", "stone", "sale_kind", "sale_type", "stock_manage",
                             "metalmtr_type", "stonemtr_type", "wagemtr_type"})
        new tav::GridDropDown(QStringLiteral("tdd_") + QString::fromLatin1(list), this);
    outer->addWidget(d->grid, 1);

    d->txtMsg = new tav::BoundText(this);
    d->txtMsg->setObjectName(QStringLiteral("txt_msg"));
    d->txtMsg->setReadOnly(true);
    outer->addWidget(d->txtMsg);

    auto route = [this](const char* name, auto slot) {
        // The button is found by its object name, so each name routed below has to be spelled as
        // in the list above; a name that is not found leaves its button without effect.
        connect(findChild<QAbstractButton*>(QString::fromLatin1(name)), &QAbstractButton::clicked, this, slot);
    };
    route("cmdexeclimport", [this] { Import(); });
    route("cmdAutoCreateSerNo", [this] { CreateSerials(); });
    route("cmdsaveMaterial", [this] { SaveMaterial(); });
    route("cmdDerivedMeter", [this] { SharedGridHelper().GetGridCaptionToExcel(*d->grid); });
    route("cmdConfigGrid", [this] { SharedGridHelper().ShowColumnSettings(*d->grid); });
    // as the tab's close box
    route("cmdExit", [this] { close(); });

    // Cost columns stay hidden here whatever the user's rights: the sheet's costs go to the receipt.
    SharedFormHelper().FormatForm(this, false);
    SharedFormHelper().QueryDropDownDataToForm(this);
    // The rows come from the sheet; only the look-ups and the serial step change them.
    SharedGridHelper().SetGridStatus(*d->grid, false, false);
    // Starts with a single empty row; if it stays blank, SaveMaterial drops it before storing.
    d->grid->model()->setRowCount(1);
    d->chkCreateSerNo->setChecked(true);
    resize(1200, 600);
}

frmEntrustInImport::~frmEntrustInImport() = default;

tav::Grid* frmEntrustInImport::listGrid() const
{
    return d->grid;
}

int frmEntrustInImport::QueryCount() const
{
    return d->rows.QueryCount();
}

void frmEntrustInImport::Import()
{
    d->AfterImport(SetData::ImportExcelToGrid(*d->grid, QStringLiteral("seq_no")));
}

void frmEntrustInImport::ImportFile(const QString& fileName, const QString& sheetName)
{
    d->AfterImport(SetData::ImportExcelToGrid(*d->grid, QStringLiteral("seq_no"), fileName, sheetName));
}

void frmEntrustInImport::Private::AfterImport(const QString& result)
{
    // A cancelled import leaves the message and the rows as they were.
    if (result == QLatin1String("Cancel"))
        return;
    txtMsg->setText(result);
    // Lets the result text appear before the row look-ups start. User input is held back, so no
    // button can start another step halfway through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The look-ups come before the serials, so that serials are created on rows already completed.
    rows.RefreshRowInfo(*grid);
    if (chkCreateSerNo->isChecked())
        EntrustImportRows::CreateSerials(*grid);
    grid->update();
}

void frmEntrustInImport::CreateSerials()
{
    EntrustImportRows::CreateSerials(*d->grid);
}

bool frmEntrustInImport::SaveMaterial()
{
    // A batch that no receipt takes would only wait on the server: without one nothing is stored.
    if (!ew::OpenReceipt()) {
        SharedHelper().ShowMessage(QStringLiteral("entrustInImport.noReceipt"));
        return false;
    }
    // Blank rows are no pieces: they are neither stored nor handed back.
    EntrustImportRows::DropBlankRows(*d->grid);
    // Built after the blank rows are gone, since the document is made from what the grid then
    // holds.
    const QString document = SharedGridHelper().BuildDTLXML(*d->grid);
    // Each attempt gets a new key. The same key goes to the server and to the receipt, and it is
    // the only link between the receipt and the stored rows.
    const QString batch = Helper::GetGUID();
    // Drops any older error, so that one pending after the call belongs to this call.
    tav::Err::clear();
    const DataSetPtr answer = SharedHelper().ExecuteQuery(
        QStringLiteral("sp_EntrustInImport_oprt"),
        {QStringLiteral("OPERATOR"), OperatorNo(), QStringLiteral("KEYVALUE"), batch, QStringLiteral("GRID"), document});
    // A store the server refused hands nothing back: the receipt keeps the lines it has.
    if (!answer) {
        if (tav::Err::pending()) {
            SetData::ShowResourceMessage(ew::ServerRefused, {tav::Err::current().description});
            tav::Err::clear();
        }
        // The window stays open with its rows, so the user can try again without another import.
        return false;
    }
    // A direct call: the receipt has finished taking the batch before this window closes.
    QMetaObject::invokeMethod(ew::OpenReceipt(), "ImportBackToForm", Qt::DirectConnection, Q_ARG(QString, batch));
    // The window deletes itself on close, but only once control is back in the event loop, so the
    // return below still runs on a live object.
    close();
    return true;
}

#include "moc_frmEntrustInImport.cpp"
