/*
 * Rewrites the cell references in a formula's text while the rest of the formula is copied
 * through. One scanner walks the text, splits it into strings, quoted names, brackets and words,
 * and hands the references to the formula's own sheet to a callback that moves them or rejects
 * them. Row insertion, row deletion, copying and the plain search for the largest row differ just
 * in that callback. Nothing is kept between calls; the largest row goes back through an out
 * parameter.
 */
#include "FormulaRefs.h"

#include <algorithm>

namespace sheetport {

// Letters form a base-26 number without a zero digit, hence the 1 taken off before each division.
// For 28: 27 % 26 = 1 gives B, 27 / 26 = 1 is left and gives A, so AB. Zero or less yields an
// empty name.
QByteArray columnName(int column)
{
    QByteArray name;
    while (column > 0) {
        const int rem = (column - 1) % 26;
        name.prepend(char('A' + rem));
        column = (column - 1) / 26;
    }
    return name;
}

QByteArray cellReference(int row, int column)
{
    return columnName(column) + QByteArray::number(row);
}

namespace {

constexpr int kSheetRows = 1048576;
constexpr int kSheetColumns = 16384;

// One end of a reference: a cell ("$B7") or, in a row range, a whole row ("$7"; col == 0).
struct RefEnd
{
    bool colAbs = false, rowAbs = false;
    int col = 0, row = 0;
};

// The dollar sign counts as part of a word so that $B$7 arrives whole; the dot, underscore,
// backslash and question mark keep a name such as A1.total from being cut into a reference and a
// remainder.
bool isFormulaWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'\\' || c == u'?';
}

// Succeeds just when the whole word is a reference end, so names that merely begin like a cell are
// refused.
bool parseRefEnd(QStringView w, RefEnd& e)
{
    e = RefEnd{};
    qsizetype p = 0;
    bool dollar = false;
    if (p < w.size() && w[p] == u'$') {
        dollar = true;
        ++p;
    }
    int letters = 0;
    while (p < w.size() && w[p].unicode() < 128 && w[p].isLetter()) {
        e.col = e.col * 26 + (w[p].toUpper().unicode() - u'A' + 1);
        // Stopping at the fourth letter also keeps the column sum small, at most 18278 for ZZZ.
        if (++letters > 3)
            return false;
        ++p;
    }
    if (letters == 0) {
        // Without letters the leading dollar belongs to the row, as in $7.
        e.rowAbs = dollar;
    } else {
        e.colAbs = dollar;
        if (e.col > kSheetColumns)
            return false;
        if (p < w.size() && w[p] == u'$') {
            e.rowAbs = true;
            ++p;
        }
    }
    if (p == w.size())
        return false; // no row: a column or a name
    long long row = 0;
    for (; p < w.size(); ++p) {
        if (w[p] < u'0' || w[p] > u'9')
            return false;
        row = row * 10 + (w[p].unicode() - u'0');
        // Tested after each digit, so a long run of digits is refused before the sum can overflow.
        if (row > kSheetRows)
            return false;
    }
    if (row < 1)
        return false;
    e.row = int(row);
    return true;
}

// Builds the text from the numbers, so column letters come out as capitals: $b$7 is written $B$7.
QString formatRefEnd(const RefEnd& e)
{
    QString out;
    if (e.col > 0) {
        if (e.colAbs)
            out += u'$';
        out += QString::fromLatin1(columnName(e.col));
    }
    if (e.rowAbs)
        out += u'$';
    out += QString::number(e.row);
    return out;
}

// Every reference to the sheet itself passes through `change` (the second end is null for a single
// cell); false from it writes #REF!.
template <class Change> QString rewriteRefs(const QString& s, const QString& ownSheet, Change&& change, int& maxRow)
{
    QString out;
    out.reserve(s.size() + 8);
    maxRow = 0;
    bool otherSheet = false; // the next reference is qualified by a sheet name
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Copies from the opening quote at i through its closing one and leaves i behind it; a doubled
    // quote is an escaped quote and does not end the text. When no closing quote follows, the rest
    // is copied and i passes n, which ends the main loop.
    auto copyQuoted = [&](QChar quote) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == quote) {
                if (j + 1 < n && s[j + 1] == quote) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        out += QStringView(s).mid(i, j - i + 1);
        i = j + 1;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'"') {
            copyQuoted(c);
            otherSheet = false;
            continue;
        }
        if (c == u'\'') {
            const qsizetype start = i;
            copyQuoted(c);
            if (i < n && s[i] == u'!') {
                // Takes the text between the quotes, i standing on the exclamation mark, and
                // undoes the doubling, so 'It''s'! is compared as It's.
                const QString name = s.mid(start + 1, i - start - 2).replace(QLatin1String("''"), QLatin1String("'"));
                out += u'!';
                ++i;
                otherSheet = name != ownSheet;
            }
            continue;
        }
        if (c == u'[') { // another workbook, or a table's column
            // Counting the depth finds the bracket that closes the outermost one in forms such as
            // Table1[[#Headers],[Qty]].
            int depth = 0;
            qsizetype j = i;
            for (; j < n; ++j) {
                if (s[j] == u'[')
                    ++depth;
                else if (s[j] == u']' && --depth == 0)
                    break;
            }
            out += QStringView(s).mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (!isFormulaWordChar(c)) {
            out += c;
            otherSheet = false;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isFormulaWordChar(s[j]))
            ++j;
        const QStringView word = QStringView(s).mid(i, j - i);
        if (j < n && s[j] == u'!') { // a sheet name: the reference after it is ours only if it names us
            out += word;
            out += u'!';
            i = j + 1;
            otherSheet = word != ownSheet;
            continue;
        }
        // Has to come before the reference test: LOG10 is also a valid cell, column LOG and row
        // 10.
        if (j < n && s[j] == u'(') { // a function
            out += word;
            i = j;
            continue;
        }
        RefEnd a, b;
        bool range = false;
        qsizetype end = j;
        if (j < n && s[j] == u':') {
            qsizetype k = j + 1;
            while (k < n && isFormulaWordChar(s[k]))
                ++k;
            // Both ends must be cells or both whole rows. A column range such as A:C has no row,
            // fails here and is copied as written.
            if (parseRefEnd(word, a) && parseRefEnd(QStringView(s).mid(j + 1, k - j - 1), b) && (a.col == 0) == (b.col == 0)) {
                range = true;
                end = k;
            }
        }
        // A lone number such as 12 parses as a whole row; requiring a column keeps constants out
        // of the rewriting. The word is parsed again because a failed range test may have left a
        // half filled.
        if (!range && !(parseRefEnd(word, a) && a.col > 0)) {
            out += word;
            i = j;
            otherSheet = false;
            continue;
        }
        // One sheet name governs both ends of a range, so Other!A1:B2 is copied in one go.
        if (otherSheet) {
            out += QStringView(s).mid(i, end - i);
        } else if (!change(a, range ? &b : nullptr)) {
            out += QLatin1String("#REF!");
        } else {
            out += formatRefEnd(a);
            maxRow = std::max(maxRow, a.row);
            if (range) {
                out += u':';
                out += formatRefEnd(b);
                maxRow = std::max(maxRow, b.row);
            }
        }
        otherSheet = false;
        i = end;
    }
    return out;
}

} // namespace

QString applyRowChange(const QString& formula, const RowChange& change, const QString& ownSheet, int& maxRow)
{
    const int k = change.row;
    if (change.kind == RowChange::Insert) {
        return rewriteRefs(
            formula, ownSheet,
            [k](RefEnd& a, RefEnd* b) {
                for (RefEnd* e : {&a, b}) {
                    // Dollar signs play no part here, since an insertion moves the cells
                    // themselves. With k = 5, A5 becomes A6, A$4 stays and A1:A9 grows to A1:A10.
                    if (e && e->row >= k && ++e->row > kSheetRows)
                        return false;
                }
                return true;
            },
            maxRow);
    }
    return rewriteRefs(
        formula, ownSheet,
        [k](RefEnd& a, RefEnd* b) {
            if (!b) {
                if (a.row == k)
                    return false;
                if (a.row > k)
                    --a.row;
                return true;
            }
            // A range is lost just when both its ends lie on the deleted row; otherwise it
            // shrinks.
            if (a.row == k && b->row == k)
                return false;
            if (a.row > k)
                --a.row;
            // The end moves up when it lies on row k itself, while the start stays, because the
            // next row takes its place. With k = 5, A5:A9 becomes A5:A8 and A2:A5 becomes A2:A4.
            if (b->row >= k)
                --b->row;
            return true;
        },
        maxRow);
}

QString translateFormula(const QString& formula, int rows, int columns, const QString& ownSheet, int& maxRow)
{
    return rewriteRefs(
        formula, ownSheet,
        [rows, columns](RefEnd& a, RefEnd* b) {
            for (RefEnd* e : {&a, b}) {
                if (!e)
                    continue;
                if (!e->rowAbs)
                    e->row += rows;
                // Column 0 marks a whole row, which has no column to move.
                if (!e->colAbs && e->col > 0)
                    e->col += columns;
                if (e->row < 1 || e->row > kSheetRows || (e->col != 0 && (e->col < 1 || e->col > kSheetColumns)))
                    return false;
            }
            return true;
        },
        maxRow);
}

int formulaMaxRow(const QString& formula, const QString& ownSheet)
{
    int maxRow = 0;
    // The callback changes nothing and the text is thrown away. Using the same scanner means the
    // rows counted here are the ones applyRowChange would look at.
    rewriteRefs(formula, ownSheet, [](RefEnd&, RefEnd*) { return true; }, maxRow);
    return maxRow;
}

} // namespace sheetport
