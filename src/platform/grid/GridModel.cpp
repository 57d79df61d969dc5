/*
 * Holds a grid's cells and tells the attached views about changes. Each column pairs a GridColumn
 * with a Cells record at the same index, and the kind bits in `meta` decide which of a cell's
 * stores is read. Writes to single cells end in cellChanged(), which notifies at once or, inside a
 * Batch, only marks the batch dirty. Structural changes go through the begin/end calls Qt's model
 * contract demands, and they drop the cached display texts because those are keyed by row. The
 * trailing entry row is restored by settleEntryRow(), either directly or through a queued call.
 */
#include "GridModel.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <numeric>

namespace tav {
namespace {

// An empty string counts as blank too, since the loop then finds nothing to object to.
bool blankText(const QString& s)
{
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

// The text is tried as it stands first; only when that fails are its commas dropped, so "1,234.50"
// is retried as "1234.50". Where the commas stand is not checked.
std::optional<Decimal> readNumber(const QString& s)
{
    if (auto d = Decimal::parse(QStringView(s)))
        return d;
    if (s.contains(u',')) { // a number written with thousands separators
        QString plain = s;
        plain.remove(u',');
        return Decimal::parse(QStringView(plain));
    }
    return std::nullopt;
}

} // namespace

// The header colour is wrapped in a QVariant once, so headerData() can hand it out without
// building one per call.
GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent), mandatoryColor_(QColor(Qt::red))
{
    Decimal::registerMetaType();
}

GridModel::~GridModel() = default;

// ---- columns ----

GridColumn* GridModel::addColumn(const QString& dataField, const QString& caption)
{
    const int c = columnCount();
    // The index range must be announced before either vector grows, and both must grow before
    // endInsertColumns(), because views may query the model from inside that call.
    beginInsertColumns({}, c, c);
    columns_.push_back(std::unique_ptr<GridColumn>(new GridColumn(this, c, dataField, caption)));
    // `meta` has an entry per row from the start (0 is Empty), while `numbers` and `texts` wait
    // for the first cell that needs them.
    cells_.emplace_back().meta.resize(size_t(rows_), 0);
    endInsertColumns();
    return columns_.back().get();
}

GridColumn* GridModel::column(int index) const
{
    return index >= 0 && index < columnCount() ? columns_[size_t(index)].get() : nullptr;
}

// A field that is not found gives index -1, which the index overload turns into nullptr.
GridColumn* GridModel::column(QStringView dataField) const
{
    return column(columnIndex(dataField));
}

// The comparison is case-sensitive, and with duplicate field names the first column wins.
int GridModel::columnIndex(QStringView dataField) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i]->dataField() == dataField)
            return int(i);
    return -1;
}

void GridModel::columnPropertyChanged(int column, GridColumn::Change what)
{
    // Cached number texts were made with the old format, so they must go before the views are told
    // to repaint.
    if (what == GridColumn::Change::Display) {
        cells_[size_t(column)].shown.clear();
        if (rows_ > 0)
            emit dataChanged(index(0, column), index(rows_ - 1, column));
    } else if (what == GridColumn::Change::Header) {
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    emit columnChanged(column, what);
}

// Needed whenever rows shift or trade places: a text cached for row 5 would otherwise be painted
// for whatever row stands there now.
void GridModel::forgetShown()
{
    for (Cells& c : cells_)
        c.shown.clear();
}

// ---- rows ----

void GridModel::clear(int rows)
{
    beginResetModel();
    // With an entry row kept, clear(0) still leaves one row to type in. clear(5) leaves five, the
    // last of which serves as the entry row.
    rows_ = std::max(rows, keepEntry_ ? 1 : 0);
    for (Cells& c : cells_) {
        c.meta.assign(size_t(rows_), 0);
        // Swapping with an empty vector gives the memory back, which clear() on the vector would
        // not do, and returns the column to its state before any number or text was stored.
        std::vector<__int128>().swap(c.numbers);
        std::vector<QString>().swap(c.texts);
        c.shown.clear();
    }
    endResetModel();
}

// Cutting off the end also removes the entry row; removeRows() then schedules a new one, so a kept
// entry row reappears after setRowCount(0).
void GridModel::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows > rowCount())
        insertRows(rowCount(), rows - rowCount());
    else if (rows < rowCount())
        removeRows(rows, rowCount() - rows);
}

int GridModel::appendRows(int count)
{
    // Taken before the insert, since rowCount() has moved on afterwards. With a count of 0 or less
    // nothing is added and the result is one past the last row.
    const int first = rowCount();
    insertRows(first, count);
    return first;
}

bool GridModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // A row equal to rowCount() is allowed and appends. Cells have no children, so a valid parent
    // is refused.
    if (parent.isValid() || count <= 0 || row < 0 || row > rowCount())
        return false;
    beginInsertRows({}, row, row + count - 1);
    for (Cells& c : cells_) {
        c.meta.insert(c.meta.begin() + row, size_t(count), 0);
        // Invariant: `numbers` and `texts` are either empty or exactly as long as `meta`. An
        // unused store stays empty here and is sized on its first write.
        if (!c.numbers.empty())
            c.numbers.insert(c.numbers.begin() + row, size_t(count), 0);
        if (!c.texts.empty())
            c.texts.insert(c.texts.begin() + row, size_t(count), QString());
    }
    rows_ += count;
    forgetShown();
    endInsertRows();
    return true;
}

bool GridModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // A range that reaches past the end is refused as a whole, not clipped.
    if (parent.isValid() || count <= 0 || row < 0 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    for (Cells& c : cells_) {
        c.meta.erase(c.meta.begin() + row, c.meta.begin() + row + count);
        if (!c.numbers.empty())
            c.numbers.erase(c.numbers.begin() + row, c.numbers.begin() + row + count);
        if (!c.texts.empty())
            c.texts.erase(c.texts.begin() + row, c.texts.begin() + row + count);
    }
    rows_ -= count;
    forgetShown();
    endRemoveRows();
    if (row + count > rows_) // the entry row went with them
        settleLater();
    return true;
}

void GridModel::setKeepEntryRow(bool keep)
{
    keepEntry_ = keep;
    settleEntryRow();
}

// Expects a valid column index. Without a layout each column counts as visible, so only the two
// line number fields are left out.
bool GridModel::makesLine(int column) const
{
    const QString& field = columns_[size_t(column)]->dataField();
    if (field.compare(QLatin1String("seq"), Qt::CaseInsensitive) == 0 ||
        field.compare(QLatin1String("seq_no"), Qt::CaseInsensitive) == 0)
        return false;
    return !layout_ || layout_->isColumnVisible(column);
}

// A row outside the grid reads as blank in each column, so the answer for it is false.
bool GridModel::holdsLine(int row) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (!isBlank(row, c) && makesLine(c))
            return true;
    return false;
}

int GridModel::dataRowCount() const
{
    // With three lines and an empty entry row, rows_ is 4 and the result 3. Once a value makes the
    // last row a line the result is 4, even before the next entry row is added.
    return keepEntry_ && rows_ > 0 && !holdsLine(rows_ - 1) ? rows_ - 1 : rows_;
}

// Calling this again adds nothing, because the row just appended is blank and therefore no line.
void GridModel::settleEntryRow()
{
    if (keepEntry_ && (rows_ == 0 || holdsLine(rows_ - 1)))
        appendRows(1);
}

void GridModel::settleLater()
{
    // Inside a batch its end settles; else once, when the code now running has returned.
    if (!keepEntry_ || batchDepth_ > 0 || settlePending_)
        return;
    // The flag folds any number of requests into one queued call. It is cleared before settling,
    // so a write triggered by the new row can queue another.
    settlePending_ = true;
    // Passing `this` as context makes Qt drop the call if the model is destroyed first. The state
    // is tested again when it runs, as rows may have changed meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            settlePending_ = false;
            settleEntryRow();
        },
        Qt::QueuedConnection);
}

namespace {
// `order` holds offsets from `first`: with first 2 and order {1, 0}, rows 2 and 3 trade places.
// Each offset occurs once, so no element is moved from twice.
template <class T> void permute(std::vector<T>& v, size_t first, const std::vector<size_t>& order)
{
    // A store this column never used has nothing to reorder and must stay empty.
    if (v.empty())
        return;
    std::vector<T> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(std::move(v[first + i]));
    std::move(sorted.begin(), sorted.end(), v.begin() + qsizetype(first));
}
} // namespace

void GridModel::sortRows(int first, int last, const std::vector<GridSortKey>& keys)
{
    first = std::max(first, 0);
    // Stopping at the last line keeps the empty entry row at the bottom.
    last = std::min(last, dataRowCount() - 1);
    if (last <= first || keys.empty())
        return;
    const size_t n = size_t(last - first + 1);
    // Keys are read once per row, not once per comparison.
    std::vector<std::vector<Decimal>> numbers(keys.size());
    std::vector<std::vector<QString>> texts(keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        // One key with an unknown column cancels the whole sort; no cell has been moved at this
        // point.
        if (keys[k].column < 0 || keys[k].column >= columnCount())
            return;
        for (size_t i = 0; i < n; ++i) {
            if (keys[k].numeric)
                numbers[k].push_back(number(first + int(i), keys[k].column).value_or(Decimal()));
            else
                texts[k].push_back(text(first + int(i), keys[k].column));
        }
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    // Only offsets are sorted, against the keys read above; the cells move afterwards, column by
    // column in the same order, so rows stay whole.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            int c = 0;
            if (keys[k].numeric) {
                const auto o = numbers[k][a] <=> numbers[k][b];
                c = o < 0 ? -1 : (o > 0 ? 1 : 0);
            } else {
                c = texts[k][a].compare(texts[k][b]);
            }
            // Later keys count only when the earlier ones tie. Rows equal in all keys return
            // false, as a strict ordering requires, and keep their sequence.
            if (c != 0)
                return keys[k].ascending ? c < 0 : c > 0;
        }
        return false;
    });
    for (Cells& c : cells_) {
        permute(c.meta, size_t(first), order);
        permute(c.numbers, size_t(first), order);
        permute(c.texts, size_t(first), order);
    }
    forgetShown();
    if (batchDepth_ > 0)
        batchDirty_ = true;
    else
        emit dataChanged(index(first, 0), index(last, std::max(columnCount() - 1, 0)));
}

// Stricter than holdsLine(): line numbers and values in hidden columns count here too.
bool GridModel::isRowBlank(int row) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (!isBlank(row, c))
            return false;
    return true;
}

// ---- cells ----

Decimal GridModel::numberAt(const Cells& c, int row) const
{
    // Valid only for a cell of kind Number, as `numbers` may be empty otherwise. Mantissa 1250 at
    // scale 2 has meta 2 | (2 << 2) = 10: the low bits give Number, and 10 >> 2 gives the scale
    // back.
    return Decimal::fromMantissa(c.numbers[size_t(row)], c.meta[size_t(row)] >> 2);
}

GridModel::CellKind GridModel::kind(int row, int column) const
{
    // A position outside the grid reads as Empty, which is what lets the readers below take any
    // row and column without a check of their own.
    return valid(row, column) ? kindOf(cells_[size_t(column)].meta[size_t(row)]) : CellKind::Empty;
}

bool GridModel::isBlank(int row, int column) const
{
    switch (kind(row, column)) {
    case CellKind::Number:
        return false;
    case CellKind::Text:
        return blankText(cells_[size_t(column)].texts[size_t(row)]);
    default:
        return true;
    }
}

QVariant GridModel::value(int row, int column) const
{
    switch (kind(row, column)) {
    case CellKind::Number:
        return QVariant::fromValue(numberAt(cells_[size_t(column)], row));
    case CellKind::Text:
        return cells_[size_t(column)].texts[size_t(row)];
    default:
        return {};
    }
}

QString GridModel::text(int row, int column) const
{
    switch (kind(row, column)) {
    case CellKind::Number:
        return numberAt(cells_[size_t(column)], row).toString();
    case CellKind::Text:
        return cells_[size_t(column)].texts[size_t(row)];
    default:
        return {};
    }
}

std::optional<Decimal> GridModel::number(int row, int column) const
{
    switch (kind(row, column)) {
    case CellKind::Number:
        return numberAt(cells_[size_t(column)], row);
    case CellKind::Text:
        return readNumber(cells_[size_t(column)].texts[size_t(row)]);
    default:
        return std::nullopt;
    }
}

QString GridModel::displayText(int row, int column) const
{
    const CellKind k = kind(row, column);
    if (k == CellKind::Text) {
        // A number a window put in as text (a preset price read from a record set) reads in the
        // column's format from the start, as a typed one does.
        const GridColumn& col = *columns_[size_t(column)];
        const QString& text = cells_[size_t(column)].texts[size_t(row)];
        // Both the column and its format must be numeric, so a code made of digits in a text
        // column keeps its leading zeros. Text that does not read as a number falls through to the
        // column's own rendering.
        if (col.isNumeric() && col.format().isNumeric())
            if (const auto figure = number(row, column))
                return col.format().format(*figure);
        return col.shownText(text);
    }
    if (k != CellKind::Number)
        return QString();
    const Cells& c = cells_[size_t(column)];
    // `shown` is mutable so that this const method can fill it. Writes to the cell remove its
    // entry, which makes a hit always current.
    auto it = c.shown.constFind(row);
    if (it != c.shown.constEnd())
        return *it;
    // Texts are kept for the cells that were shown; scrolling through a long grid starts afresh
    // now and then rather than keeping one for every row.
    if (c.shown.size() >= 16384)
        c.shown.clear();
    return *c.shown.insert(row, columns_[size_t(column)]->format().format(numberAt(c, row)));
}

void GridModel::setValue(int row, int column, const QVariant& v)
{
    if (!v.isValid()) {
        clearCell(row, column);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::QString:
        setText(row, column, v.toString());
        return;
    case QMetaType::Nullptr:
        clearCell(row, column);
        return;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        // Booleans and binary numbers share one conversion; when it yields no Decimal the cell is
        // emptied instead of keeping its old value.
        if (auto d = toDecimal(v))
            setNumber(row, column, *d);
        else
            clearCell(row, column);
        return;
    case QMetaType::QDate:
        // An invalid date gives an empty string, which setText() turns into an empty cell.
        setText(row, column, v.toDate().toString(Qt::ISODate));
        return;
    case QMetaType::QDateTime:
        setText(row, column, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return;
    default:
        break;
    }
    // Decimal's type id is assigned at run time, so it cannot be a case label above.
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        setNumber(row, column, v.value<Decimal>());
        return;
    }
    if (v.isNull())
        clearCell(row, column);
    else
        setText(row, column, v.toString());
}

void GridModel::setText(int row, int column, const QString& text)
{
    if (!valid(row, column))
        return;
    // An empty string is never stored as Text, so a cell has one empty state and kind() can be
    // relied on for it.
    if (text.isEmpty()) {
        clearCell(row, column);
        return;
    }
    Cells& c = cells_[size_t(column)];
    if (c.texts.empty())
        c.texts.resize(size_t(rows_));
    c.texts[size_t(row)] = text;
    // The old mantissa may stay in `numbers`; it is not read again while the kind is Text.
    c.meta[size_t(row)] = quint8(CellKind::Text);
    c.shown.remove(row);
    cellChanged(row, column);
}

void GridModel::setNumber(int row, int column, const Decimal& number)
{
    if (!valid(row, column))
        return;
    if (number.isOverflow()) { // no number to hold: the cell must not keep a stale one
        clearCell(row, column);
        return;
    }
    Cells& c = cells_[size_t(column)];
    if (c.numbers.empty())
        c.numbers.resize(size_t(rows_), 0);
    c.numbers[size_t(row)] = number.mantissa();
    c.meta[size_t(row)] = quint8(quint8(CellKind::Number) | (number.scale() << 2));
    // Drops the old string to free its memory; the kind set above already hides it.
    if (!c.texts.empty())
        c.texts[size_t(row)] = QString();
    c.shown.remove(row);
    cellChanged(row, column);
}

void GridModel::clearCell(int row, int column)
{
    if (!valid(row, column))
        return;
    Cells& c = cells_[size_t(column)];
    c.meta[size_t(row)] = quint8(CellKind::Empty);
    if (!c.texts.empty())
        c.texts[size_t(row)] = QString();
    c.shown.remove(row);
    cellChanged(row, column);
}

void GridModel::cellChanged(int row, int column)
{
    if (batchDepth_ > 0) {
        batchDirty_ = true;
        return;
    }
    // The views hear of the value first. Only then may a line value in the last row request the
    // next entry row, and that request is queued, so no row appears while the caller is still
    // writing.
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
    if (keepEntry_ && row == rows_ - 1 && !isBlank(row, column) && makesLine(column))
        settleLater();
}

Decimal GridModel::sum(int column, int places) const
{
    if (column < 0 || column >= columnCount())
        return {};
    places = std::clamp(places, 0, int(Decimal::MaxScale));
    const Cells& c = cells_[size_t(column)];
    __int128 total = 0;
    const int lines = dataRowCount();
    for (int r = 0; r < lines; ++r) {
        const CellKind k = kindOf(c.meta[size_t(r)]);
        std::optional<Decimal> d;
        if (k == CellKind::Number)
            d = numberAt(c, r);
        else if (k == CellKind::Text)
            d = readNumber(c.texts[size_t(r)]);
        if (!d)
            continue;
        // With all mantissas at one scale they add up as plain integers: at 2 places 1.234 and
        // 2.341 give 123 + 234 = 357, so 3.57, where rounding the exact sum 3.575 would differ.
        const Decimal x = d->withScale(places);
        // One cell or a running total that does not fit makes the whole result an overflow, never
        // a partial sum.
        if (x.isOverflow() || __builtin_add_overflow(total, x.mantissa(), &total))
            return Decimal::overflow();
    }
    return Decimal::fromMantissa(total, places);
}

int GridModel::findText(int column, QStringView text, int fromRow) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    const Cells& c = cells_[size_t(column)];
    for (int r = std::max(fromRow, 0); r < rows_; ++r) {
        const CellKind k = kindOf(c.meta[size_t(r)]);
        // Numbers are compared by their plain decimal text, not as displayed. An empty search text
        // matches empty cells, the entry row's included, but not a cell holding only spaces.
        const bool match = k == CellKind::Text     ? c.texts[size_t(r)] == text
                           : k == CellKind::Number ? numberAt(c, r).toString() == text
                                                   : text.isEmpty();
        if (match)
            return r;
    }
    return -1;
}

int GridModel::findNumber(int column, const Decimal& value, int fromRow) const
{
    if (column < 0 || column >= columnCount())
        return -1;
    // Uses number(), so a text such as "1,234" can match as well as a stored number.
    for (int r = std::max(fromRow, 0); r < rows_; ++r) {
        const auto n = number(r, column);
        if (n && *n == value)
            return r;
    }
    return -1;
}

GridModel::Batch::Batch(GridModel& model) : model_(model)
{
    // Batches may nest; only the outermost one, bringing the depth back to 0, notifies and
    // settles.
    ++model_.batchDepth_;
}

GridModel::Batch::~Batch()
{
    if (--model_.batchDepth_ == 0 && model_.batchDirty_) {
        // Cleared before the signal, so a handler that writes or opens a batch of its own starts
        // from a fresh state.
        model_.batchDirty_ = false;
        // The batch does not record which cells changed, so the whole grid is reported.
        if (model_.rowCount() > 0 && model_.columnCount() > 0)
            emit model_.dataChanged(model_.index(0, 0),
                                    model_.index(model_.rowCount() - 1, model_.columnCount() - 1));
    }
    // Runs even when no cell changed, since settleLater() skips its request inside a batch and
    // relies on this call.
    if (model_.batchDepth_ == 0)
        model_.settleEntryRow();
}

// ---- QAbstractItemModel ----

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount();
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        if (kind(index.row(), index.column()) == CellKind::Empty)
            return {};
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const GridColumn* col = column(index.column());
        return col ? int(col->alignment() | Qt::AlignVCenter) : QVariant();
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !valid(index.row(), index.column()))
        return false;
    // The write sends dataChanged itself, or leaves it to the open batch. An invalid value empties
    // the cell and still counts as success.
    setValue(index.row(), index.column(), value);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const GridColumn* col = column(section);
    if (!col)
        return {};
    if (role == Qt::DisplayRole)
        return col->caption();
    if (role == Qt::ForegroundRole && col->isMandatory())
        return mandatoryColor_;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    const GridColumn* col = column(index.column());
    if (!col || !index.isValid())
        return Qt::NoItemFlags;
    // A column that takes no focus stays enabled, so it is not greyed out, but its cells can be
    // neither selected nor edited.
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (col->allowFocus())
        f |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
    return f;
}

} // namespace tav

#include "moc_GridModel.cpp"
