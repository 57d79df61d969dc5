/*
 * Shows a report as a grid, turning its rows into table cells and its design widths, given in
 * centimetres, into pixels. Starting, stopping and redrawing all pass through Private::show(),
 * which resets the model, works out the total row from the model's columns and then sets the
 * widths, so that order matters. A column has three numbers: its place in the design, its logical
 * index in the model and its visual place in the header. Row numbers differ from record numbers
 * too, since group rows stand between the records. Of the two width flags, fitted survives a new
 * run, and sizing tells the viewer's own resizing from the user's.
 */
#include "ReportDisplayViewer.h"

#include "ReportLayout.h"
#include "ReportRows.h"

#include "HeaderAlignedRow.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tav {
namespace report_display {

constexpr double CmPerInch = 2.54;

// Adapts a report's rows to the cells of its visible detail columns: the records and the group rows
// between them, as the paper and the workbook have them (ReportRows).
class RecordModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Rebuilds the column and row lists from the design as it stands. Without showRecords the
    // columns stay and the rows are empty, which is how a stopped viewer keeps its titles. It has
    // to run again after the design's columns or groups change, because the lists hold positions
    // in them.
    void reset(const Report* report, bool showRecords)
    {
        beginResetModel();
        report_ = report;
        columns_.clear();
        shown_.clear();
        rows_.clear();
        sections_.clear();
        if (report_) {
            const auto& cols = report_->design().detail.columns;
            for (int i = 0; i < cols.size(); ++i)
                if (cols[i].visible) {
                    columns_.append(i);
                    shown_.append(&cols[i]);
                }
            if (showRecords)
                for (const ReportRow& row : reportRows(*report_)) {
                    if (row.isRecord()) {
                        rows_.append(row);
                        // The empty entry keeps sections_ as long as rows_, so that one row number
                        // serves both lists.
                        sections_.append(ReportSectionRow{});
                        continue;
                    }
                    const ReportGroup& g = report_->design().detail.groups[row.group];
                    const bool footer = row.kind == ReportRow::Kind::GroupFooter;
                    ReportSectionRow cells = sectionRow(
                        *report_, footer ? g.footer : g.header, shown_,
                        footer ? ReportSectionRole::GroupFooter : ReportSectionRole::GroupHeader, row.record, row.from,
                        row.to, g.byFields);
                    // A group row without cells to show enters neither list, so the grid has no
                    // blank line for it.
                    if (cells.empty())
                        continue;
                    rows_.append(row);
                    sections_.append(std::move(cells));
                }
        }
        endResetModel();
    }

    // Leads from the model's numbering to the design's, which also counts hidden columns. With
    // columns A, H (hidden) and B, columns_ is {0, 2}: designColumn(1) gives 2, logicalOf(2) gives
    // 1, and logicalOf(1) gives -1.
    int designColumn(int logical) const
    {
        return logical >= 0 && logical < columns_.size() ? columns_[logical] : -1;
    }
    int logicalOf(int designColumn) const { return int(columns_.indexOf(designColumn)); }
    const QVector<int>& designColumns() const { return columns_; }

    // The record a row shows; -1 for a group's row.
    int recordOf(int row) const
    {
        return row >= 0 && row < rows_.size() && rows_[row].isRecord() ? rows_[row].record : -1;
    }
    int rowOf(int record) const
    {
        // A search is needed because group rows push the records down: with header, record 0,
        // record 1, footer, header, record 2, the last stands in row 5. The result is -1 when the
        // record has no row, as in a stopped viewer.
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].isRecord() && rows_[i].record == record)
                return i;
        return -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(columns_.size());
    }

    // Reads the live design, not a copy. The caller must have a report set and pass a logical
    // index below columnCount().
    const ReportColumn& column(int logical) const
    {
        return report_->design().detail.columns[columns_[logical]];
    }

    // Painting, column fitting and currentCellText() all take their text from here, so the widths
    // are measured on what is drawn.
    QString text(int row, int logical) const
    {
        const ReportRow& r = rows_[row];
        if (!r.isRecord())
            return sections_[row].cells[logical].text;
        const ReportColumn& c = column(logical);
        // The workbook export makes the same test, so a cell left blank here is blank there too.
        if (occupiedBlank(*report_, r, c.name))
            return {};
        return report_->displayText(r.record, c.dataField, c.format);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!report_ || !index.isValid())
            return {};
        const ReportColumn& c = column(index.column());
        const ReportRow& r = rows_[index.row()];
        // Stays null for a record; the roles below tell the two kinds of row apart by it.
        const ReportSection* section = nullptr;
        if (!r.isRecord()) {
            const ReportGroup& g = report_->design().detail.groups[r.group];
            section = r.kind == ReportRow::Kind::GroupFooter ? &g.footer : &g.header;
        }
        switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::TextAlignmentRole: {
            if (section) {
                const ReportCell& cell = sections_[index.row()].cells[index.column()];
                return int((cell.total ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            }
            // An alignment set in the design wins. Zero means none was set, and then the field's
            // type decides: integers and floats stand right, the rest left.
            if (c.alignment)
                return c.alignment;
            const ReportField* f = report_->fieldByName(c.dataField);
            const bool numeric =
                f && (f->type == ReportFieldType::Integer || f->type == ReportFieldType::Float);
            return int((numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole: {
            if (section)
                return section->color.isValid() ? QVariant(section->color) : QVariant();
            const QColor alt = report_->design().detail.alternateColor;
            // Banding goes by the row's inGroup and not by its number in the grid, which counts
            // group rows as well.
            if (alt.isValid() && r.inGroup % 2 == 1)
                return alt;
            return {};
        }
        case Qt::FontRole:
            if (section && section->bold) {
                // Only the weight is set on this font; Qt's styled delegate takes family and size
                // from the view's own font.
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && report_ && section < columns_.size())
            return column(section).title;
        // A title alignment of zero falls through to the invalid value at the end, which leaves
        // the header's default in force.
        if (o == Qt::Horizontal && role == Qt::TextAlignmentRole && report_ && section < columns_.size() &&
            column(section).titleAlignment)
            return column(section).titleAlignment;
        // a record is numbered, a group's row is not
        if (o == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < rows_.size())
            return rows_[section].isRecord() ? QVariant(rows_[section].record + 1) : QVariant(QString());
        return {};
    }

private:
    const Report* report_ = nullptr;
    QVector<int> columns_;
    // Points into the design's column list. It is filled and used within one reset() and must not
    // be relied on later, since a change to that list can move its elements.
    QVector<const ReportColumn*> shown_;
    QVector<ReportRow> rows_;
    QVector<ReportSectionRow> sections_; // a group row's cells; empty for a record
};

// The report's total row under the records, lined up under the view's columns as they stand on
// screen.
class TotalsFooter : public HeaderAlignedRow
{
public:
    TotalsFooter(QTableView* view, RecordModel* model, QWidget* parent)
        : HeaderAlignedRow(view, parent), view_(view), model_(model)
    {
    }

    // The texts per logical column of the view, from the report as it stands: the report's total row
    // as the paper and the workbook have it, its caption in the first column without a total as the
    // columns stand on screen.
    void refresh(const Report* report, bool running)
    {
        texts_.clear();
        totals_.clear();
        bool any = false;
        if (report && running && !report->design().reportFooters.isEmpty()) {
            QVector<int> logicals;
            QVector<const ReportColumn*> columns;
            // Columns are gathered in the order they stand on screen, so that sectionRow() places
            // the caption by what the user sees; the results go back under logical indexes. With
            // columns 0, 1, 2 dragged to 2, 0, 1, logicals is {2, 0, 1} and the first cell lands
            // in texts_[2].
            for (int v = 0; v < view_->horizontalHeader()->count(); ++v) {
                const int c = view_->horizontalHeader()->logicalIndex(v);
                if (c >= 0 && c < model_->columnCount()) {
                    logicals.append(c);
                    columns.append(&model_->column(c));
                }
            }
            // The range is half open, [0, n). A report without records passes -1 as the record and
            // an empty range.
            const int n = report->recordCount();
            const ReportSectionRow row = sectionRow(*report, report->design().reportFooters.first(), columns,
                                                    ReportSectionRole::ReportTotal, n - 1, 0, n);
            any = row.hasTotal;
            texts_.resize(model_->columnCount());
            totals_.fill(false, model_->columnCount());
            for (int i = 0; i < columns.size(); ++i) {
                texts_[logicals[i]] = row.cells[i].text;
                totals_[logicals[i]] = row.cells[i].total != nullptr;
            }
        }
        // A caption alone does not bring up the row. Dropping the texts also makes shown() false,
        // since it looks only at whether the list is empty.
        if (!any)
            texts_.clear();
        setVisible(any);
        update();
    }

    bool shown() const { return !texts_.isEmpty(); }
    QString cellText(int logical) const override
    {
        return logical >= 0 && logical < texts_.size() ? texts_[logical] : QString();
    }
    using HeaderAlignedRow::shownText;
    using HeaderAlignedRow::widthNeeded;

protected:
    Qt::Alignment cellAlignment(int logical) const override
    {
        // a total stands right as its figures do, a caption left
        const bool total = logical >= 0 && logical < totals_.size() && totals_[logical];
        return (total ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }

private:
    QTableView* view_;
    RecordModel* model_;
    QStringList texts_;
    QVector<bool> totals_;
};

} // namespace report_display

struct ReportDisplayViewer::Private
{
    // Borrowed, and held by the model as well: a report about to be destroyed must first be
    // detached with setReport(nullptr).
    Report* report = nullptr;
    QTableView* view = nullptr;
    report_display::RecordModel* model = nullptr;
    report_display::TotalsFooter* totals = nullptr;
    // Lets records, group rows and the total row appear; titles and widths are shown without it.
    bool running = false;
    QVector<int> shownWidths; // pixels per logical column as the design gave them
    // Fitted widths stay fitted, whatever is shown next, until the user sizes a column himself.
    bool fitted = false;
    bool sizing = false; // the viewer's own resizing, which is no user's change

    void fit()
    {
        // The former value comes back at the end, not simply false, because fit() also runs inside
        // show(), which has the flag set already.
        const QScopedValueRollback<bool> own(sizing, true);
        QHeaderView* header = view->horizontalHeader();
        QAbstractItemDelegate* delegate = view->itemDelegate();
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        const int rows = model->rowCount();
        for (int c = 0; c < model->columnCount(); ++c) {
            QStringList texts;
            texts.reserve(rows);
            for (int r = 0; r < rows; ++r)
                texts << model->text(r, c);
            // the delegate measures a cell as it draws it, margins included
            int width = report && report->design().detail.titleVisible ? header->sectionSizeHint(c) : 0;
            // Asking the delegate about each cell would be slow on long reports, so only the
            // candidates are measured. Each is struck off when its row is found, and the loop ends
            // once none is left.
            QStringList widest = widestTextCandidates(texts);
            for (int r = 0; r < rows && !widest.isEmpty(); ++r)
                if (widest.removeOne(texts[r]))
                    width = std::max(width, delegate->sizeHint(option, model->index(r, c)).width());
            // the total under the column is one of its figures: the widest of a number column
            header->resizeSection(c, std::max({8, width + 4, totals->widthNeeded(c)}));
        }
    }

    // A column too narrow for its total grows to show it whole; none is made narrower.
    void widenForTotals()
    {
        // Sets no guard of its own: the caller must have sizing on, or this growth would count as
        // the user's and clear fitted.
        if (!totals->shown())
            return;
        QHeaderView* header = view->horizontalHeader();
        for (int c = 0; c < model->columnCount(); ++c)
            if (header->sectionSize(c) < totals->widthNeeded(c))
                header->resizeSection(c, totals->widthNeeded(c));
    }

    double pixelsPerCm() const { return view->logicalDpiX() / report_display::CmPerInch; }

    // Brings the grid in line with the report and the design. Widths dragged on screen are
    // replaced by the design's, so takeColumnChanges() has to come first if they are to be kept.
    void show()
    {
        const QScopedValueRollback<bool> own(sizing, true);
        // The model goes first because the total row reads its columns. With no report both calls
        // still run and empty the grid before the return.
        model->reset(report, running);
        totals->refresh(report, running);
        if (!report)
            return;
        // At 96 dpi a centimetre is about 37.8 pixels, so a column of 2.5 cm becomes 94 pixels.
        const double ppc = pixelsPerCm();
        shownWidths.clear();
        for (int i = 0; i < model->columnCount(); ++i)
            view->horizontalHeader()->resizeSection(i, int(std::lround(model->column(i).width * ppc)));
        widenForTotals();
        // Noted after the widening for totals, so that takeColumnChanges() does not take that
        // growth for a change by the user. Fitting comes later, so fitted widths that differ from
        // these do reach the design.
        for (int i = 0; i < model->columnCount(); ++i)
            shownWidths.append(view->horizontalHeader()->sectionSize(i));
        const ReportDetailGrid& g = report->design().detail;
        view->verticalHeader()->setDefaultSectionSize(std::max(12, int(std::lround(g.rowHeight * ppc))));
        view->setWordWrap(g.rowWordWrap);
        view->horizontalHeader()->setVisible(g.titleVisible);
        if (fitted && running)
            fit();
    }

    QString columnName(int logical) const
    {
        // A column index without a design column gives an empty name. Only a model with a report
        // has columns, so report is not null beyond this test.
        const int dc = model->designColumn(logical);
        return dc < 0 ? QString() : report->design().detail.columns[dc].name;
    }
};

ReportDisplayViewer::ReportDisplayViewer(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->view = new QTableView(this);
    d->model = new report_display::RecordModel(this);
    d->view->setModel(d->model);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->view->setSelectionBehavior(QAbstractItemView::SelectItems);
    d->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->view->horizontalHeader()->setSectionsMovable(true);
    d->view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Both are watched because key presses reach the view itself, while mouse events go to its
    // viewport.
    d->view->installEventFilter(this);
    d->view->viewport()->installEventFilter(this);
    layout->addWidget(d->view);
    d->totals = new report_display::TotalsFooter(d->view, d->model, this);
    d->totals->setObjectName(QStringLiteral("totalRow"));
    // Hidden until refresh() finds a total; otherwise it would appear together with the viewer.
    d->totals->hide();
    layout->addWidget(d->totals);

    // Whatever resizes a column outside fit() and show() counts as the user, including code that
    // reaches the header through view(). A drag reports many steps, so the signal may come
    // repeatedly.
    connect(d->view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!d->sizing) {
            d->fitted = false;
            emit columnSizedByUser();
        }
    });
    connect(d->view, &QTableView::clicked, this,
            [this](const QModelIndex& i) { emit clicked(d->model->recordOf(i.row()), d->columnName(i.column())); });
    connect(d->view, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) {
                emit doubleClicked(d->model->recordOf(i.row()), d->columnName(i.column()));
            });
}

// Defined here because the unique_ptr needs the complete Private to delete it, and the header only
// declares that type.
ReportDisplayViewer::~ReportDisplayViewer() = default;

void ReportDisplayViewer::setReport(Report* report)
{
    d->report = report;
    // A newly attached report shows its titles only, until start() fetches its records. The fitted
    // state is left as it was.
    d->running = false;
    d->show();
}

Report* ReportDisplayViewer::report() const
{
    return d->report;
}

ReportResult ReportDisplayViewer::start()
{
    if (!d->report)
        return ReportResult::failure(QStringLiteral("显示器没有报表。"));
    const ReportResult r = d->report->fetch();
    // The grid shows what the report holds after the fetch, whatever its outcome; the caller
    // learns of a failure from the returned result.
    d->running = true;
    d->show();
    return r;
}

void ReportDisplayViewer::stop()
{
    d->running = false;
    d->show();
}

void ReportDisplayViewer::redraw()
{
    d->show();
}

ReportResult ReportDisplayViewer::reload()
{
    // Record and column must be read before start(), because the model reset clears the current
    // cell. The column is kept by name, not by position.
    const int record = currentRecord();
    const QString column = currentColumn();
    const ReportResult r = start();
    // The record is clamped to the last one: record 7 becomes 4 when five remain. If none remain
    // the clamp gives -1, which setCurrentCell() ignores. A record of 0 or more also implies a
    // report, so the pointer can be used here.
    if (record >= 0)
        setCurrentCell(std::min(record, d->report->recordCount() - 1), column);
    return r;
}

void ReportDisplayViewer::takeColumnChanges()
{
    if (!d->report)
        return;
    auto& cols = d->report->design().detail.columns;
    const QHeaderView* header = d->view->horizontalHeader();
    // Going back to centimetres loses a little: 2.5 cm shown as 94 pixels at 96 dpi would return
    // as 2.49 cm. Hence the comparison with shownWidths below, and the rounding to hundredths for
    // changed columns.
    const double ppc = d->pixelsPerCm();
    const QVector<int> places = d->model->designColumns(); // where visible columns stand in the design
    // Collected as copies first, since writing into the design while still reading from it would
    // overwrite columns not yet taken.
    QVector<ReportColumn> ordered;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        ReportColumn c = cols[d->model->designColumn(logical)];
        // Widths the user left alone keep their design value rather than its pixel rounding.
        if (logical >= d->shownWidths.size() || header->sectionSize(logical) != d->shownWidths[logical])
            c.width = std::round(header->sectionSize(logical) / ppc * 100.0) / 100.0;
        ordered.append(c);
    }
    // Only the places of visible columns are refilled, so hidden ones stay put: A, H (hidden), B,
    // C shown as C, A, B becomes C, H, A, B.
    for (int i = 0; i < places.size() && i < ordered.size(); ++i)
        cols[places[i]] = ordered[i];
    d->show(); // the header's moves are now the model's order
}

void ReportDisplayViewer::fitColumns()
{
    d->fit();
    // From now on show() fits again after each run. Set on a stopped viewer, the flag takes effect
    // on the records at the next start().
    d->fitted = true;
}

bool ReportDisplayViewer::columnsFitted() const
{
    return d->fitted;
}

void ReportDisplayViewer::keepDesignWidths()
{
    d->fitted = false;
    d->show();
}

int ReportDisplayViewer::currentRecord() const
{
    const QModelIndex i = d->view->currentIndex();
    return i.isValid() ? d->model->recordOf(i.row()) : -1;
}

QString ReportDisplayViewer::currentColumn() const
{
    const QModelIndex i = d->view->currentIndex();
    return i.isValid() ? d->columnName(i.column()) : QString();
}

QString ReportDisplayViewer::currentCellText() const
{
    const QModelIndex i = d->view->currentIndex();
    return i.isValid() ? d->model->text(i.row(), i.column()) : QString();
}

void ReportDisplayViewer::setCurrentCell(int record, const QString& column)
{
    if (!d->report || record < 0)
        return;
    // A column that is not shown falls back to the first logical one, so the record still becomes
    // current. A record without a row leaves the current cell as it is.
    const int logical = std::max(0, d->model->logicalOf(d->report->columnIndex(column)));
    const int row = d->model->rowOf(record);
    if (row >= 0)
        d->view->setCurrentIndex(d->model->index(row, logical));
}

QTableView* ReportDisplayViewer::view() const
{
    return d->view;
}

bool ReportDisplayViewer::totalRowShown() const
{
    return d->totals->shown();
}

QString ReportDisplayViewer::totalText(const QString& column) const
{
    if (!d->report)
        return {};
    // A hidden column has the logical index -1, for which cellText() gives an empty text.
    return d->totals->cellText(d->model->logicalOf(d->report->columnIndex(column)));
}

QString ReportDisplayViewer::totalShownText(const QString& column) const
{
    if (!d->report)
        return {};
    return d->totals->shownText(d->model->logicalOf(d->report->columnIndex(column)));
}

QWidget* ReportDisplayViewer::totalRow() const
{
    return d->totals;
}

bool ReportDisplayViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->view && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // The filter runs before the view handles the key, so during this signal the current cell
        // is still the one from before an arrow key moves it.
        emit keyDown(k->key(), k->modifiers());
    } else if (watched == d->view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // told on the release: the press has by then made the cell under the pointer the current one,
        // which is the cell a handler of the button (copy, picture of the row) works on
        const auto* m = static_cast<QMouseEvent*>(event);
        // The event was delivered to the viewport, so its position is already in the coordinates
        // indexAt() expects. A release beside the cells reports -1 and an empty name.
        const QModelIndex i = d->view->indexAt(m->position().toPoint());
        emit mouseButton(m->button(), i.isValid() ? d->model->recordOf(i.row()) : -1,
                         i.isValid() ? d->columnName(i.column()) : QString());
    }
    // The event is not consumed: the view goes on to handle the key or the release, and its own
    // clicked signal follows mouseButton.
    return QWidget::eventFilter(watched, event);
}

} // namespace tav

#include "moc_ReportDisplayViewer.cpp"
