// Measures the grid layer:
//  (a) filling 30,000 rows of 20 columns from a record set and computing the footer sums (target < 1 s);
//  (b) scrolling: one repaint per page over the whole grid;
//  (c) the model's answer to a display request.

#include "BenchSize.h"
#include "Grid.h"
#include "GridModel.h"
#include "GridSplit.h"
#include "RecordSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <cstdio>

using namespace tav;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rows = bench::size(30000, 3000);
    constexpr int columns = 20;

    // A server answer: even fields are numbers, odd fields texts; the first is the line number.
    QVector<FieldInfo> fields;
    for (int c = 0; c < columns; ++c)
        fields.push_back({c == 0 ? QStringLiteral("seq_no") : QStringLiteral("f%1").arg(c),
                          c % 2 == 0 ? FieldType::Numeric : FieldType::Text});
    auto rs = RecordSet::create(fields);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> v(columns);
        for (int c = 0; c < columns; ++c)
            v[c] = c % 2 == 0 ? Decimal::fromMantissa(r * 1000 + c, 3).toVariant()
                              : QVariant(QStringLiteral("text %1-%2 ").arg(r).arg(c));
        rs->addRow(v);
    }

    Grid grid;
    grid.resize(1200, 700);
    for (int c = 0; c < columns; ++c) {
        GridColumn* col = grid.addColumn(fields[c].name);
        if (c % 2 == 0) {
            col->setNumeric(true);
            col->setNumberFormat(QStringLiteral("###,###,##0.00"));
        }
    }
    grid.show();
    app.processEvents();

    QElapsedTimer t;
    t.start();
    GridModel* m = grid.model();
    m->clear(rs->count() + 1); // one row per record and the empty row for the next line
    {
        GridModel::Batch batch(*m);
        for (int c = 0; c < columns; ++c) {
            const int field = rs->fieldIndex(grid.column(c)->dataField());
            const bool seq = grid.column(c)->dataField() == QLatin1String("seq_no");
            const bool numeric = grid.column(c)->isNumeric();
            for (int r = 0; r < rs->count(); ++r) {
                if (seq)
                    m->setNumber(r, c, Decimal(r + 1));
                else if (numeric)
                    m->setNumber(r, c, toDecimal(rs->value(r, field)).value_or(Decimal()));
                else
                    m->setText(r, c, rs->value(r, field).toString().trimmed());
            }
        }
    }
    for (int c = 0; c < columns; ++c) {
        GridColumn* col = grid.column(c);
        if (col->isNumeric())
            col->setFooterText(col->format().format(m->sum(c)));
    }
    app.processEvents();
    const double fillMs = t.nsecsElapsed() / 1e6;
    std::printf("(a) fill 30,000 x 20 from a record set and footer sums: %.0f ms (target < 1000 ms)\n", fillMs);

    QTableView* view = grid.split(0)->view();
    QScrollBar* bar = view->verticalScrollBar();
    const int pages = 300;
    const int step = std::max(1, bar->maximum() / pages);
    t.restart();
    int painted = 0;
    for (int v = 0; v <= bar->maximum(); v += step, ++painted) {
        bar->setValue(v);
        view->viewport()->repaint();
    }
    const double perPage = t.nsecsElapsed() / 1e6 / std::max(painted, 1);
    std::printf("(b) scrolling: %d pages repainted, %.2f ms per page (smooth below 16 ms)\n", painted, perPage);

    const int calls = 1000000;
    t.restart();
    qsizetype chars = 0;
    for (int i = 0; i < calls; ++i)
        chars += m->data(m->index(i % rows, i % columns)).toString().size();
    std::printf("(c) data() for display: %.0f ns per call (%lld characters)\n", double(t.nsecsElapsed()) / calls,
                static_cast<long long>(chars));
    return (fillMs < 1000) || bench::quick() ? 0 : 1; // a quick run shows that it runs, not its speed
}
