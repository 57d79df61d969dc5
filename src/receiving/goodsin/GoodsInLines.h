#pragma once
// What happens while a clerk fills the lines of a goods receipt: the look-ups that fill a line from
// the catalogue, the styles or the stock, the look-up state of each line (goods_status) and the
// read-only cells it decides, the costing chain from weights, prices, stones and labour to the label
// price, the label price by rate, the refresh of lines read from a workbook and the goods-id finder.
//
// The service works on one line grid (the receipt's listGrid) and is driven by the grid's events;
// every operation that concerns "the line" takes the row index of the row array, so the rules hold
// whatever the grid shows.

#include "Decimal.h"
#include "RecordSet.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tav {
class Grid;
struct GridCellUpdate;
} // namespace tav

class GoodsInLines : public QObject
{
    Q_OBJECT
public:
    using HeaderMetalPrice = std::function<tav::Decimal()>;
    using GoodsIdQuery = std::function<tav::RecordSetPtr(const QString& prefix)>;

    // Does not connect anything yet: Attach() hooks the grid's events.
    GoodsInLines(tav::Grid& grid, HeaderMetalPrice headerMetalPrice, QObject* parent = nullptr);
    ~GoodsInLines() override;

    // The 60 line columns of a receipt grid, in their order, numeric where they hold numbers.
    static void AddLineColumns(tav::Grid& grid);
    static const QStringList& LineColumns();
    // The numeric line columns a new goods id resets (every number of the line but seq_no and goods_status).
    static const QStringList& ResetColumns();

    void Attach();

    // ---- events ----
    void BeforeColUpdate(const tav::GridCellUpdate& update);
    void AfterColUpdate(int row, int column);
    void CellMoved(); // the current cell moved
    void BeforeColEdit(int row, int column);

    // ---- costing (each on one row of the row array) ----
    // The costing chain from one step down to the label price: loss weight, then weight and metal
    // cost, labour, cost, label price.
    enum class CostStep { LossWeight, Weight, Wage, Cost, LabelPrice };
    void CostFrom(int row, CostStep from);
    void CalculateMetalLossWgt(int row);
    void CalculateWgt(int row);
    void CalculateStoneCost(int row);
    void CalculateStoneWage(int row);
    void CalculateMetalCost(int row);
    void CalculateWage(int row);
    void CalculateCost(int row);
    void CalculateLabelPrice(int row);

    // ---- save checks ----
    // What a save asks of a line that holds a serial or a goods id: the serial, the goods id, (with
    // saleKindAndType the sale kind and sale type,) the stock management and the name, then a quantity
    // or, for goods kept by weight, a weight that is not 0 (with positiveAmount: above 0). A single
    // piece's quantity becomes 1 on the way. The first fault is told with the line's number and its
    // cell gets the focus: false then. An empty line passes.
    bool CheckLineForSave(int row, bool saleKindAndType, bool positiveAmount);

    // ---- look-ups ----
    void LookUpGoodsId(int row);
    void LookUpStyleNo(int row);
    void LookUpSerialNo(int row);
    void FillGoodsType(int row);
    void ResetLineNumbers(int row);
    void CheckSinglePieceQty(int row);
    void BuildGoodsName(int row);

    // Label price by rate on every priced line; a rate that is not above 0 does nothing.
    void ApplyLabelPriceRate(const tav::Decimal& rate);
    // label_prc = unit_label_prc × qty on every line up to the last one with a goods id (after the
    // unit prices were rounded to their price tails).
    void RefreshLabelPrices();
    // The rows from firstRow to the last filled from the catalogue by their goods id (one query per
    // run of equal ids), each given a new line key. Rows before firstRow keep theirs.
    void RefreshImportedLines(int firstRow);

    // The goods-id finder: the rows it shows for the typed text (see the .cpp for when it asks).
    tav::RecordSetPtr RefreshGoodsIdList(const QString& text);
    tav::RecordSetPtr GoodsIdListRows() const { return finderRows_; }
    void SetGoodsIdQuery(GoodsIdQuery query) { goodsIdQuery_ = std::move(query); }

    // Cell helpers by data field on a row of the row array.
    QString Text(int row, const QString& field) const; // trimmed; "" for an empty cell
    tav::Decimal Number(int row, const QString& field) const; // leading numeric text; 0 otherwise
    bool IsEmpty(int row, const QString& field) const;
    void SetText(int row, const QString& field, const QString& text);
    void SetNumber(int row, const QString& field, const tav::Decimal& value);
    void Clear(int row, const QString& field);
    // The formula ({field} places) evaluated on the row into target, rounded as target's column is.
    void Formula(int row, const QString& target, const QString& formula);
    // A line of a single piece holds one.
    void OneOfSinglePiece(int row);

signals:
    // The finder's rows changed (the window shows them in its list).
    void goodsIdListChanged();

private:
    void ResolveDropDown(int row, int column);
    std::optional<qint16> Status(int row) const;
    void SetStatus(int row, qint16 status);
    bool FillFromRecord(int row, const tav::RecordSetPtr& rs);

    tav::Grid& grid_;
    HeaderMetalPrice headerMetalPrice_;
    GoodsIdQuery goodsIdQuery_;
    tav::RecordSetPtr finderRows_;
    QString goodsIdBefore_; // the goods id a line held before the edit being dispatched
    QString importGoodsId_; // the last goods id the import refresh asked for, and its rows
    tav::RecordSetPtr importRows_;
    bool importAsked_ = false;
};
