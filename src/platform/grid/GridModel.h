#pragma once
// The row array of a grid: rows of cells, each empty, a text or an exact number, one cell per
// column in column index order. Any number of rows. Cells are kept column by column, numbers as
// mantissa and scale, so a large fill touches little memory; display texts of numbers are made
// when a cell is first shown and kept, so painting asks nothing of the allocator.

#include "Decimal.h"
#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QHash>
#include <memory>
#include <optional>
#include <vector>

namespace tav {

struct GridSortKey
{
    int column = 0;
    bool ascending = true;
    bool numeric = false; // by value (cells that are no number count 0), else by text
};

class GridModel : public QAbstractTableModel, private GridColumnOwner
{
    Q_OBJECT
public:
    enum class CellKind : quint8 { Empty, Text, Number };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // Columns
    GridColumn* addColumn(const QString& dataField, const QString& caption = {});
    int columnCount() const { return int(columns_.size()); }
    GridColumn* column(int index) const;
    GridColumn* column(QStringView dataField) const; // exact match; nullptr when none
    int columnIndex(QStringView dataField) const;    // exact match; -1 when none
    void setLayout(GridColumnLayout* layout) { layout_ = layout; }
    GridColumnLayout* layout() const { return layout_; }

    // Rows
    int rowCount() const { return rows_; }
    void clear(int rows = 0); // every cell empty, `rows` rows
    void setRowCount(int rows); // keeps the first rows; new rows are empty
    int appendRows(int count = 1); // index of the first new row
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // Stable sort of rows first..last (clamped); the rows move, the current row index does not.
    void sortRows(int first, int last, const std::vector<GridSortKey>& keys);
    bool isRowBlank(int row) const; // every cell blank

    // The empty entry row of a grid that takes new lines: one row after the lines where the user
    // types the next one. It is no line: sums, documents and counts stop before it (dataRowCount),
    // and a last row that holds a line value is a line whether or not a new entry row followed yet.
    // Line numbers and values of hidden columns (the marks a window puts on the row the cursor
    // enters) make no line. The next entry row follows a value the user commits into the row at
    // once, and the end of a batch; a write from code outside a batch, or removing the entry row,
    // brings it when control returns to the event loop, so a loop over rowCount() ends. It never
    // moves in a sort.
    void setKeepEntryRow(bool keep);
    bool keepsEntryRow() const { return keepEntry_; }
    int dataRowCount() const;
    bool holdsLine(int row) const; // a value in a column that makes a line
    void settleEntryRow(); // a new entry row after the last one, when that one is a line

    // Cells
    CellKind kind(int row, int column) const;
    bool isBlank(int row, int column) const; // empty, or a text of blanks only
    QVariant value(int row, int column) const; // invalid, QString or tav::Decimal
    QString text(int row, int column) const;   // "" when empty; a number as plain decimal text
    std::optional<Decimal> number(int row, int column) const; // a number, or a text that reads as one
    QString displayText(int row, int column) const;            // as the cell shows it
    // Numbers (Decimal, integers, doubles, booleans as -1/0) become numbers, dates ISO texts,
    // null or invalid values empty cells, anything else its text.
    void setValue(int row, int column, const QVariant& value);
    void setText(int row, int column, const QString& text);
    void setNumber(int row, int column, const Decimal& number);
    void clearCell(int row, int column);

    // Sum of a column over the lines, every cell rounded to `places` decimals first; cells that are no
    // number add 0.
    Decimal sum(int column, int places = 4) const;
    int findText(int column, QStringView text, int fromRow = 0) const;      // exact; -1 when none
    int findNumber(int column, const Decimal& number, int fromRow = 0) const; // -1 when none

    // Groups many cell writes into one change notice for the views; the entry row settles at the end.
    class Batch
    {
    public:
        explicit Batch(GridModel& model);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        GridModel& model_;
    };

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void columnChanged(int column, tav::GridColumn::Change what);

private:
    // The cells of one column. `numbers` and `texts` stay empty until the column holds one.
    struct Cells
    {
        std::vector<quint8> meta; // per row: the kind in the low two bits, a number's scale above
        std::vector<__int128> numbers;
        std::vector<QString> texts;
        mutable QHash<int, QString> shown; // display texts of numbers by row, made on first sight
    };

    bool valid(int row, int column) const
    {
        return row >= 0 && row < rows_ && column >= 0 && column < columnCount();
    }
    static CellKind kindOf(quint8 meta) { return CellKind(meta & 3); }
    Decimal numberAt(const Cells& c, int row) const;
    void cellChanged(int row, int column);
    void columnPropertyChanged(int column, GridColumn::Change what) override;
    GridColumnLayout* columnLayout() const override { return layout_; }
    int columnTotal() const override { return columnCount(); }
    void forgetShown();
    bool makesLine(int column) const; // a value in this column turns the entry row into a line
    void settleLater();

    std::vector<std::unique_ptr<GridColumn>> columns_;
    std::vector<Cells> cells_;
    int rows_ = 0;
    GridColumnLayout* layout_ = nullptr;
    int batchDepth_ = 0;
    bool batchDirty_ = false;
    bool keepEntry_ = false;
    bool settlePending_ = false;
    QVariant mandatoryColor_;
};

} // namespace tav
