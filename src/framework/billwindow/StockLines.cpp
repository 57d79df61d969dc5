/*
 * Gives stock bill windows their line columns, their shop and date, and the ways to add lines. The
 * window's hooks take the first combo as the shop and hand its code to the scan, the picker and
 * the filter. The picker windows are created by name and called through Qt's meta-object system,
 * so this code needs none of their headers.
 */
#include "StockLines.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "Helper.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QSet>

namespace stocklines {

QList<bill::Button> PickerButtons(const QString& pickerCaption)
{
    return {{"cmdInputSerNo", pickerCaption}, {"cmdFilterSerNo", QStringLiteral("条码筛选")}};
}

void AddColumns(tav::Grid& grid, const QStringList& fields)
{
    // The names match with letter case, and the set is built once for every grid. A field not
    // listed still gets its column, only without the numeric setting; a new amount field has to be
    // added here as well.
    static const QSet<QString> numeric = {
        QStringLiteral("seq_no"),       QStringLiteral("goods_out_seq_no"), QStringLiteral("qty"),
        QStringLiteral("wgt"),          QStringLiteral("metal_prc"),        QStringLiteral("metal_wgt"),
        QStringLiteral("metal_cost"),   QStringLiteral("mstone_qty"),       QStringLiteral("mstone_wgt"),
        QStringLiteral("astone_qty"),   QStringLiteral("astone_wgt"),       QStringLiteral("stone_cost"),
        QStringLiteral("wage"),         QStringLiteral("unit_qty_cost"),    QStringLiteral("unit_wgt_cost"),
        QStringLiteral("cost"),         QStringLiteral("sale_wage"),        QStringLiteral("p_label_price"),
        QStringLiteral("label_prc"),    QStringLiteral("sale_type_no"),     QStringLiteral("stock_manage_no")};
    for (const QString& field : fields)
        grid.addColumn(field)->setNumeric(numeric.contains(field));
}

void DefaultShopAndDate(tav::BoundCombo* shop, tav::BoundDate* date)
{
    Helper& helper = SharedHelper();
    // The argument is evaluated first, so the list is bound before the user's shop is looked for
    // in it.
    helper.SetComboText(shop, helper.GetDeptByEmpl(shop).trimmed());
    date->setValue(QDateTime::currentDateTime());
    date->setFocus();
}

void FixShop(tav::BoundCombo* shop)
{
    // Code and text are read before the list is bound again, since binding may change what the
    // combo holds.
    const QString code = shop->tag();
    const QString shown = shop->text();
    SharedHelper().GetDeptByEmpl(shop);
    SharedHelper().SetComboText(shop, code);
    // The bill's shop may be missing from the user's own list. If choosing code "05" leaves the
    // text empty, the name shown before is put back, so the bill does not appear to have no shop.
    if (shop->text().isEmpty())
        shop->setText(shown);
    shop->setEnabled(false);
}

} // namespace stocklines

StockLineWindow::StockLineWindow(const bill::Plan& plan, QWidget* parent) : BillWindow(plan, parent)
{
}

// Call it once per window: a second call would connect the buttons again and each click would run
// its step twice. A button the plan leaves out is skipped.
void StockLineWindow::LoadStockLines()
{
    if (auto* b = Button("cmdInputSerNo"))
        connect(b, &QAbstractButton::clicked, this, [this] { InputSerNo(); });
    if (auto* b = Button("cmdFilterSerNo"))
        connect(b, &QAbstractButton::clicked, this, [this] { FilterSerNo(); });
}

QString StockLineWindow::ShopNo() const
{
    // The shop is found by position, so it has to be the first combo of the window.
    return Combo(0)->tag().trimmed();
}

void StockLineWindow::AfterNew()
{
    stocklines::DefaultShopAndDate(Combo(0), Date(0));
}

void StockLineWindow::AfterEdit()
{
    stocklines::FixShop(Combo(0));
}

void StockLineWindow::Scan()
{
    ScanStockPiece(ShopNo());
}

// The stock picker and the serial filter belong to the stock windows' common ground: they are reached
// by name, registered there when the program starts.
static QWidget* stockLinePicker(const QString& name)
{
    // A name the registry cannot create gives a message with the form's caption and nullptr, and
    // the callers then do nothing more.
    QWidget* picker = FormRegistry::instance().Create(name);
    if (!picker)
        SharedHelper().ShowMessage(QStringLiteral("main.function.notAvailable"),
                                   {SharedHelper().GetFormCaption(name)});
    return picker;
}

void StockLineWindow::InputSerNo()
{
    // ShowForm is looked up by name and argument types at run time, so changing its signature
    // breaks no build but stops the call from finding it. The direct connection runs it before
    // this method returns.
    if (QWidget* picker = stockLinePicker(QStringLiteral("frmGoodsStockShow")))
        QMetaObject::invokeMethod(picker, "ShowForm", Qt::DirectConnection, Q_ARG(tav::Grid*, listGrid()),
                                  Q_ARG(QString, ShopNo()));
}

void StockLineWindow::FilterSerNo()
{
    // The filter's ShowForm takes three more strings than the picker's. They are passed empty but
    // have to be there for the signature to match.
    if (QWidget* filter = stockLinePicker(QStringLiteral("frmSerFilter")))
        QMetaObject::invokeMethod(filter, "ShowForm", Qt::DirectConnection, Q_ARG(tav::Grid*, listGrid()),
                                  Q_ARG(QString, ShopNo()), Q_ARG(QString, QString()), Q_ARG(QString, QString()),
                                  Q_ARG(QString, QString()));
}

#include "moc_StockLines.cpp"
