#pragma once
// Old metal handed in on a retail sale: the bar code of a metal item (stock management code 3), the
// counter and tray that take it, its weight and loss rate in percent (the credited weight follows),
// the labour deducted (never above the price) and the price per gram: preset from the current goods
// line where that line is priced by the gram, else the day's gold price, and once the code is known
// lowered to the day's price of the item's own metal (left empty for a metal without one). OK gives the
// line an identifier of its own, appends it to the sale's trade-in grid and has the sale set the metal
// against its goods.

#include "Decimal.h"

#include <QDialog>
#include <QPointer>

#include <optional>

namespace tav {
class BoundCombo;
class BoundNumber;
class BoundText;
class Grid;
} // namespace tav

class frmGoodsSaleMetal : public QDialog
{
    Q_OBJECT

public:
    explicit frmGoodsSaleMetal(QWidget* parent = nullptr);
    ~frmGoodsSaleMetal() override;

    // The one dialog the program's sales use.
    static frmGoodsSaleMetal& Instance();

    // Keeps the sale's trade-in grid and shop, empties the fields, presets the price and shows the
    // dialog modally.
    Q_INVOKABLE void ShowForm(tav::Grid* grid, const QString& deptNo);

    // True when the code names a metal item (its goods name is then filled); a code refused (named in
    // the message) leaves no name.
    bool CheckTradeInSerial(const QString& serNo);
    void CalculateReturnWeight();
    // OK: the code, the tray, the weights (not negative, the credited one not above the weight), the
    // loss rate (0 to 100) and the prices (not negative) are checked, each with its message; a new
    // identifier is drawn (no line without one); the line is appended. True when appended.
    bool Confirm();

    tav::BoundText* Field(int index) const;
    tav::BoundNumber* Number(int index) const;
    tav::BoundCombo* Combo(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The price per gram of the goods line the customer buys, where that line is priced by the gram,
    // and that line's metal (into *metal).
    std::optional<tav::Decimal> LinePricePerGram(tav::Grid* grid, QString* metal) const;
    // The day's gold price the main window shows, where one is known.
    static std::optional<tav::Decimal> GoldPriceOfTheDay();
    // The price preset once the code of a metal item is known: the day's price of the item's own metal,
    // or the line's price per gram where the line is of that same metal and lower; nothing without a
    // day's price. A price the cashier typed himself stays.
    void PresetForMetal(const QString& serNo);
    void ShowPreset(const std::optional<tav::Decimal>& price);
    // The keyboard back in the code box, the code refused selected.
    void BackToCode();

    QPointer<tav::Grid> grid_;
    QString dept_;
    QList<tav::BoundText*> texts_;
    QList<tav::BoundNumber*> numbers_;
    QList<tav::BoundCombo*> combos_;
    std::optional<tav::Decimal> linePrice_; // the goods line's price per gram, where it has one
    QString lineMetal_;                     // the metal of that goods line
    std::optional<tav::Decimal> preset_;    // what the dialog put into 回收单价 last, to tell it from typing
    QString presetCode_;                    // the metal code the price was preset for
};
