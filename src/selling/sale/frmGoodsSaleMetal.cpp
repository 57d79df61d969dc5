#include "frmGoodsSaleMetal.h"

#include "BillWindow.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperFormats.h"
#include "HelperServices.h"
#include "HelperWindow.h"
#include "MessageSeam.h"
#include "SaleDialogParts.h"
#include "StockDocPlace.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace tradein_dialog {

constexpr int MetalMaterial = 3;
// sale type bits of a goods line priced by the gram
constexpr int MetalByWeight = 1;
constexpr int LabelPlusMetal = 16;

} // namespace tradein_dialog

} // namespace

frmGoodsSaleMetal::frmGoodsSaleMetal(QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* outer = nullptr;
    auto* frame = sale_dialog::Frame(*this, "frmGoodsSaleMetal", QStringLiteral("旧料回收"), &outer);
    auto* form = new QFormLayout(frame);
    const char* const texts[] = {"ser_no", "goods_name", "goods_sale_metal_id"};
    for (int i = 0; i < 3; ++i) {
        texts_ << tav::createEntry<tav::BoundText>(frame, "txtData", i, QString::fromLatin1(texts[i]));
        form->addRow(new tav::BoundLabel(QString::fromLatin1(texts[i]), frame), texts_.last());
    }
    texts_[1]->setReadOnly(true);
    texts_[2]->setReadOnly(true);
    texts_[0]->setEnterMovesOn(false);
    texts_[0]->installEventFilter(this);
    // Enter walks the code, the weights and prices, then the counter and the tray, then 确定: the
    // figures are what the cashier has in hand, the place last before the line is taken
    const char* const numbers[] = {"wgt", "loss_rate", "return_wgt", "sale_wage", "sale_prc"};
    for (int i = 0; i < 5; ++i) {
        numbers_ << tav::createEntry<tav::BoundNumber>(frame, "numdata", i, QString::fromLatin1(numbers[i]));
        form->addRow(new tav::BoundLabel(QString::fromLatin1(numbers[i]), frame), numbers_.last());
    }
    const std::pair<const char*, const char*> combos[] = {{"store_no", "store_name"}, {"box_no", "box_name"}};
    for (int i = 0; i < 2; ++i) {
        combos_ << tav::createEntry<tav::BoundCombo>(frame, "tcbData", i, QString::fromLatin1(combos[i].first));
        combos_.last()->setLayoutName(QString::fromLatin1(combos[i].second));
        combos_.last()->installEventFilter(this);
        form->addRow(new tav::BoundLabel(QString::fromLatin1(combos[i].first), frame), combos_.last());
    }
    for (int i : {0, 1})
        connect(numbers_[i], &tav::BoundNumber::focusLeft, this, [this] { CalculateReturnWeight(); });
    // a code left by Tab or the mouse presets the price as Enter does, when it names a metal item
    connect(texts_[0], &tav::BoundText::focusLeft, this, [this] {
        const QString code = texts_[0]->text().trimmed();
        if (code.isEmpty())
            return;
        const tav::RecordSetPtr item = SharedHelper().GetGoodsSerNoRS(code, false);
        if (item && item->count() > 0
            && item->value(0, QStringLiteral("stock_manage_no")).toInt() == tradein_dialog::MetalMaterial)
            PresetForMetal(code);
        tav::Err::clear();
    });
    // the name shown belongs to the code it was found for: a code typed anew has none until it is taken
    connect(texts_[0], &QLineEdit::textEdited, this, [this] { texts_[1]->clear(); });
    // another counter has other trays
    connect(combos_[0], &tav::BoundCombo::rowChosen, this, [this] { SharedHelper().ClearTDBCombo(combos_[1], true); });
    // a tray typed that is another counter's or another shop's is told as such
    StockDocPlace::TellTrayElsewhere(combos_[1], combos_[0], [this] { return StockDocPlace::ShopPlace(objectName(), dept_); });
    sale_dialog::SureAndCancel(*this, outer, [this] { Confirm(); });
    SharedFormHelper().FormatForm(this, false);
    sale_dialog::EnterMovesOn(*this);
}

frmGoodsSaleMetal::~frmGoodsSaleMetal() = default;

frmGoodsSaleMetal& frmGoodsSaleMetal::Instance()
{
    static QPointer<frmGoodsSaleMetal> dialog;
    if (!dialog)
        dialog = new frmGoodsSaleMetal;
    return *dialog;
}

tav::BoundText* frmGoodsSaleMetal::Field(int index) const { return texts_.value(index); }
tav::BoundNumber* frmGoodsSaleMetal::Number(int index) const { return numbers_.value(index); }
tav::BoundCombo* frmGoodsSaleMetal::Combo(int index) const { return combos_.value(index); }

void frmGoodsSaleMetal::ShowForm(tav::Grid* grid, const QString& deptNo)
{
    // over the window it serves, which takes the keyboard back whatever the answer
    const tav::DialogOwner owner(this, grid);
    grid_ = grid;
    dept_ = deptNo.trimmed();
    SharedFormHelper().ClearControlsOnContainer(this, QStringLiteral("C1Elastic1"));
    for (tav::BoundCombo* c : combos_)
        SharedHelper().ClearTDBCombo(c, true);
    linePrice_ = LinePricePerGram(grid, &lineMetal_);
    presetCode_.clear();
    // until the code names its metal, the day's gold price: a line of another metal is no measure of it
    ShowPreset(GoldPriceOfTheDay());
    Helper::SetFocus(texts_[0]);
    tav::dialogs().exec(*this);
}

void frmGoodsSaleMetal::BackToCode()
{
    // the code refused stays selected in its box: the next one typed or scanned replaces it
    texts_[0]->setFocus(Qt::OtherFocusReason);
    texts_[0]->selectAll();
}

std::optional<tav::Decimal> frmGoodsSaleMetal::LinePricePerGram(tav::Grid* grid, QString* metal) const
{
    metal->clear();
    // a price per piece is no price for a gram of old metal
    BillWindow* sale = sale_dialog::SaleWindowOf(grid);
    if (!sale || !sale->listGrid())
        return std::nullopt;
    tav::Grid* goods = sale->listGrid();
    const int row = goods->currentRow();
    const int price = goods->columnIndex(QStringLiteral("sale_prc"));
    const int type = goods->columnIndex(QStringLiteral("sale_type_no"));
    const int ser = goods->columnIndex(QStringLiteral("ser_no"));
    if (row < 0 || row >= goods->model()->rowCount() || price < 0 || type < 0 || ser < 0
        || goods->model()->text(row, ser).trimmed().isEmpty())
        return std::nullopt;
    const auto bits = goods->model()->number(row, type);
    const int saleType = bits ? int(bits->toDouble()) : 0;
    if (!(saleType & (tradein_dialog::MetalByWeight | tradein_dialog::LabelPlusMetal)))
        return std::nullopt;
    if (const int col = goods->columnIndex(QStringLiteral("metal_no")); col >= 0)
        *metal = goods->model()->text(row, col).trimmed();
    return goods->model()->number(row, price);
}

std::optional<tav::Decimal> frmGoodsSaleMetal::GoldPriceOfTheDay()
{
    const tav::RecordSetPtr gold = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_goldPrice_get"), {});
    if (!gold || gold->count() == 0) {
        tav::Err::clear();
        return std::nullopt;
    }
    const auto price = tav::toDecimal(gold->value(0, QStringLiteral("price")));
    if (!price || *price <= tav::Decimal(0))
        return std::nullopt; // no price known: the cashier types it
    return price;
}

void frmGoodsSaleMetal::ShowPreset(const std::optional<tav::Decimal>& price)
{
    numbers_[4]->setValue(price);
    preset_ = numbers_[4]->value();
}

void frmGoodsSaleMetal::PresetForMetal(const QString& serNo)
{
    if (numbers_[4]->value() != preset_ || serNo.trimmed().compare(presetCode_, Qt::CaseInsensitive) == 0)
        return;
    presetCode_ = serNo.trimmed();
    // the sale's own day: a sale of another day buys at that day's price (without one, today's)
    QVariantList params{QStringLiteral("ser_no"), serNo.trimmed()};
    if (BillWindow* sale = sale_dialog::SaleWindowOf(grid_); sale && sale->Date(0))
        if (const auto when = sale->Date(0)->value())
            params << QStringLiteral("sale_date") << when->date();
    const tav::RecordSetPtr rs =
        SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSale_TradeInPrice"), params);
    if (!rs || rs->count() == 0) {
        // the day's price of its metal is not known here: no preset that the server may refuse
        tav::Err::clear();
        ShowPreset(std::nullopt);
        return;
    }
    const auto metalPrice = tav::toDecimal(rs->value(0, QStringLiteral("price")));
    if (!metalPrice) {
        ShowPreset(std::nullopt); // a metal without a day's price: what it is bought at is the cashier's to type
        return;
    }
    // the goods line's price only for a gram of the same metal, and only where it is lower
    const bool sameMetal = !lineMetal_.isEmpty()
                           && lineMetal_.compare(rs->value(0, QStringLiteral("metal_no")).toString().trimmed(),
                                                 Qt::CaseInsensitive) == 0;
    ShowPreset(sameMetal && linePrice_ && *linePrice_ < *metalPrice ? linePrice_ : metalPrice);
}

bool frmGoodsSaleMetal::CheckTradeInSerial(const QString& serNo)
{
    // a code refused names nothing: no name of an earlier code stays beside it
    const tav::RecordSetPtr item = SharedHelper().GetGoodsSerNoRS(serNo.trimmed(), true);
    if (!item || item->count() == 0) {
        texts_[1]->clear();
        return false;
    }
    if (item->value(0, QStringLiteral("stock_manage_no")).toInt() != tradein_dialog::MetalMaterial) {
        texts_[1]->clear();
        SharedHelper().ShowErrorMessage(QStringLiteral("goodsSale.returnMetal.errorStockManage"), {serNo.trimmed()});
        return false;
    }
    texts_[1]->setText(item->value(0, QStringLiteral("goods_name")).toString().trimmed());
    return true;
}

void frmGoodsSaleMetal::CalculateReturnWeight()
{
    const tav::Decimal wgt = numbers_[0]->value().value_or(tav::Decimal(0));
    const tav::Decimal loss = numbers_[1]->value().value_or(tav::Decimal(0));
    numbers_[2]->setValue(wgt * (tav::Decimal(1) - loss / tav::Decimal(100)));
}

bool frmGoodsSaleMetal::Confirm()
{
    if (!CheckTradeInSerial(texts_[0]->text())) {
        BackToCode();
        return false;
    }
    if (combos_[1]->tag().trimmed().isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("goodsSale.return.selectBox"));
        // to the counter when none is chosen yet, else to its tray
        Helper::SetFocus(combos_[0]->tag().trimmed().isEmpty() ? combos_[0] : combos_[1]);
        return false;
    }
    const auto value = [this](int i) { return numbers_[i]->value().value_or(tav::Decimal(0)); };
    // a figure in a message reads as its box shows it: money as money, a weight as a weight
    const auto shown = [this](int i, const tav::Decimal& v) {
        const QString format = numbers_[i]->displayFormat();
        return format.isEmpty() ? v.normalized().toString() : HelperFormats::FormatNumber(v, format);
    };
    const tav::Decimal zero(0);
    const QString line = QString::number(grid_ ? SharedGridHelper().FindFirstEmptyRow(*grid_) + 1 : 1);
    // a loss above 100 would credit a negative weight; negative weights or prices pay the customer twice
    // each refusal names the value at fault and hands the keyboard to its box
    const auto refuse = [this](int box, const QString& key, const QStringList& args) {
        SharedHelper().ShowMessage(key, args);
        Helper::SetFocus(numbers_[box]);
        return false;
    };
    if (value(1) < zero || value(1) > tav::Decimal(100))
        return refuse(1, QStringLiteral("goodsSale.tradeIn.lossRate"), {line});
    if (value(0) <= zero)
        return refuse(0, QStringLiteral("goodsSale.tradeIn.wgtValue"), {line, shown(0, value(0))});
    if (value(2) < zero || value(2) > value(0))
        return refuse(2, QStringLiteral("goodsSale.tradeIn.returnWgtValue"),
                      {line, shown(2, value(2)), shown(0, value(0))});
    if (value(3) < zero)
        return refuse(3, QStringLiteral("goodsSale.tradeIn.wageValue"), {line, shown(3, value(3))});
    if (value(4) < zero)
        return refuse(4, QStringLiteral("goodsSale.tradeIn.priceValue"), {line, shown(4, value(4))});
    // labour above the price would have the customer pay to hand his metal in
    if (value(3) > value(4)) {
        SharedHelper().ShowMessage(QStringLiteral("goodsSale.tradeIn.wageAbovePrice"),
                                   {line, texts_[0]->text().trimmed(), shown(3, value(3)), shown(4, value(4))});
        Helper::SetFocus(numbers_[3]);
        return false;
    }
    // the weight credited may be typed below what the loss leaves, not above it (the server refuses it)
    const tav::Decimal left = (value(0) * (tav::Decimal(1) - value(1) / tav::Decimal(100))).rounded(4);
    if (value(2) > left + *tav::Decimal::parse("0.0005"))
        return refuse(2, QStringLiteral("goodsSale.tradeIn.returnWgt"), {line, shown(2, value(2)), shown(2, left)});
    if (!grid_)
        return false;
    const auto data = SharedDataAccessor();
    if (!data->OpenConnection())
        return false;
    const QString id = SharedHelper().CreateUniqueNo(QStringLiteral("goodsSaleMetalID"), QStringLiteral("M"), 12).trimmed();
    data->CloseConnection();
    if (id.isEmpty())
        return false; // the numbering service has told why; a line without identifier is not added
    texts_[2]->setText(id);

    QString key = QStringLiteral("ser_no");
    const int row = SharedGridHelper().FindFirstEmptyRow(*grid_, 0, key);
    tav::GridModel& m = *grid_->model();
    if (m.rowCount() <= row)
        m.setRowCount(row + 1);
    const auto put = [&](const char* field, const QVariant& v) {
        const int c = grid_->columnIndex(QString::fromLatin1(field));
        if (c >= 0)
            m.setValue(row, c, v);
    };
    // the line is numbered as it is added, as every grid line a user starts is
    put("seq_no", row + 1);
    put("ser_no", texts_[0]->text().trimmed());
    put("goods_name", texts_[1]->text().trimmed());
    put("goods_sale_metal_id", id);
    put("store_no", combos_[0]->tag().trimmed());
    put("store_name", combos_[0]->text().trimmed());
    put("box_no", combos_[1]->tag().trimmed());
    put("box_name", combos_[1]->text().trimmed());
    const char* const numbers[] = {"wgt", "loss_rate", "return_wgt", "sale_wage", "sale_prc"};
    for (int i = 0; i < 5; ++i)
        put(numbers[i], value(i).toVariant());
    SharedGridHelper().CalculateSumOnGrid(*grid_);
    accept();
    if (BillWindow* sale = sale_dialog::SaleWindowOf(grid_))
        QMetaObject::invokeMethod(sale, "CalculateAmt", Qt::DirectConnection);
    return true;
}

bool frmGoodsSaleMetal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == texts_.value(0) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // only a metal item lets the cashier move on, its price preset by its own metal
            if (CheckTradeInSerial(texts_[0]->text())) {
                PresetForMetal(texts_[0]->text());
                // on to the counter, past the name and identifier the dialog fills itself
                tav::moveOnAsEnter(texts_[0]);
            } else {
                BackToCode();
            }
            return true;
        }
    }
    // Tab from a code of nothing (or of no old metal) is refused as Enter is; a click elsewhere is left
    // to OK, which refuses it then (a box here would swallow the click)
    if (watched == texts_.value(0) && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && isVisible()
            && !texts_[0]->text().trimmed().isEmpty() && texts_[1]->text().trimmed().isEmpty()) {
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && texts_[1]->text().trimmed().isEmpty() && !texts_[0]->text().trimmed().isEmpty()
                    && !CheckTradeInSerial(texts_[0]->text()))
                    BackToCode();
            });
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == combos_.value(0))
            SharedHelper().GetStore(combos_[0], dept_);
        else if (watched == combos_.value(1))
            SharedHelper().GetBox(combos_[1], dept_, combos_[0]->tag().trimmed());
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_frmGoodsSaleMetal.cpp"
