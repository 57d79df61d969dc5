#include "CashTicketRanges.h"

#include "Decimal.h"
#include "GridModel.h"

#include <QDateTime>

namespace {
namespace ranges_rules {

constexpr long CodeLength = 12007;
constexpr long EndBeforeBegin = 12003;
constexpr long EndCodeBelowBegin = 12004;

// The key a code is compared by: upper-cased, so "q0042" and "Q0042" are one coupon.
QString codeKey(const QString& code)
{
    return code.toUpper();
}

// a <= b among codes of one length
bool notAbove(const QString& a, const QString& b)
{
    return a.size() == b.size() && codeKey(a).compare(codeKey(b), Qt::CaseSensitive) <= 0;
}

bool inside(const QString& code, const cashticket::Range& r)
{
    return !code.isEmpty() && notAbove(r.begin, code) && notAbove(code, r.end);
}

// Both codes typed, of one length, the end not below the begin: a range, not one being typed.
bool complete(const cashticket::Range& r)
{
    return !r.begin.isEmpty() && !r.end.isEmpty() && notAbove(r.begin, r.end);
}

// Both codes typed, of one length, the begin past the end: a row half changed (A000-A050 becoming
// A101-A200, the begin typed first, reads A101-A050). Its codes mean nothing yet; it is judged once the
// other code is typed too, and the save judges every row.
bool reversed(const cashticket::Range& r)
{
    return !r.begin.isEmpty() && !r.end.isEmpty() && r.begin.size() == r.end.size() && !notAbove(r.begin, r.end);
}

QDate cellDate(const tav::GridModel& grid, int row, int column)
{
    if (column < 0)
        return {};
    const QString text = grid.text(row, column).trimmed();
    QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(text, Qt::ISODate).date();
    return d;
}

} // namespace ranges_rules
} // namespace

namespace cashticket {

QList<Range> ReadRanges(const tav::GridModel& grid)
{
    const int begin = grid.columnIndex(u"cash_id_begin");
    const int end = grid.columnIndex(u"cash_id_end");
    const int value = grid.columnIndex(u"cash_value");
    const int beginDate = grid.columnIndex(u"begin_date");
    const int endDate = grid.columnIndex(u"end_date");
    const int remark = grid.columnIndex(u"remark");
    const auto text = [&grid](int row, int column) {
        return column < 0 ? QString() : grid.text(row, column).trimmed();
    };
    QList<Range> rows;
    const int count = grid.keepsEntryRow() ? grid.dataRowCount() : grid.rowCount();
    for (int r = 0; r < count; ++r) {
        Range range;
        range.begin = text(r, begin);
        range.end = text(r, end);
        range.value = text(r, value);
        range.beginDate = ranges_rules::cellDate(grid, r, beginDate);
        range.endDate = ranges_rules::cellDate(grid, r, endDate);
        const auto faceValue = value < 0 ? std::nullopt : grid.number(r, value);
        range.filled = !range.begin.isEmpty() || !range.end.isEmpty() || !text(r, beginDate).isEmpty() ||
                       !text(r, endDate).isEmpty() || (faceValue && !faceValue->isZero()) ||
                       !text(r, remark).isEmpty();
        rows << range;
    }
    return rows;
}

Finding FindOverlap(const QList<Range>& rows)
{
    using namespace ranges_rules;
    for (int later = 1; later < rows.size(); ++later) {
        const Range& k = rows[later];
        if (reversed(k))
            continue;
        for (int earlier = 0; earlier < later; ++earlier) {
            const Range& j = rows[earlier];
            if (!complete(j))
                continue;
            // a code alone is judged as soon as it is typed; lying around a range needs both
            const bool around = complete(k) && inside(j.begin, k) && inside(j.end, k);
            if (!inside(k.begin, j) && !inside(k.end, j) && !around)
                continue;
            Finding f;
            f.row = later;
            f.otherRow = earlier;
            f.messageKey = QStringLiteral("cashTicket.range.overlapInBill");
            return f;
        }
    }
    return {};
}

Finding CheckForSave(const QList<Range>& rows)
{
    using namespace ranges_rules;
    qsizetype length = -1;
    for (int r = 0; r < rows.size(); ++r) {
        const Range& row = rows[r];
        if (!row.filled)
            continue;
        Finding f;
        f.row = r;
        if (row.begin.isEmpty() || row.end.isEmpty()) {
            f.messageKey = QStringLiteral("cashTicket.code.empty");
            return f;
        }
        if (length < 0)
            length = row.begin.size();
        if (row.begin.size() != row.end.size() || row.begin.size() != length) {
            f.localMessage = CodeLength;
            return f;
        }
        if (!notAbove(row.begin, row.end)) {
            f.localMessage = EndCodeBelowBegin;
            return f;
        }
        if (!row.beginDate.isValid() || !row.endDate.isValid()) {
            f.messageKey = QStringLiteral("cashTicket.date.empty");
            return f;
        }
        if (row.endDate < row.beginDate) {
            f.localMessage = EndBeforeBegin;
            return f;
        }
        const auto value = tav::Decimal::parse(row.value);
        if (!value || *value <= tav::Decimal()) {
            f.messageKey = QStringLiteral("cashTicket.value.zero");
            return f;
        }
    }
    return FindOverlap(rows);
}

QStringList Finding::messageArgs() const
{
    QStringList args{QString::number(row + 1)};
    if (otherRow >= 0)
        args << QString::number(otherRow + 1);
    return args;
}

} // namespace cashticket
