/*
 * Tells a workbook's format from its first bytes and hands it to the matching reader, and supplies
 * cell values with their text forms, the used range, date formatting and sheet names. A number has
 * two text forms: text() rounds to 15 digits for display, while plainText() keeps every digit by
 * passing the shortest scientific form through plainNumberText(). For dates, isDateFormat() judges
 * a format code, and formatSerialDate() splits it into tokens, settles which m means minutes,
 * rounds the time and then prints token by token.
 */
#include "Workbook.h"
#include "WorkbookPrivate.h"

#include <QDate>
#include <QFile>

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tav {

// An empty string still makes a Text cell, not an Empty one: isEmpty() stays false, so usedRange()
// counts the cell and trimSheet() keeps it.
WorkbookCell WorkbookCell::fromText(const QString& text)
{
    WorkbookCell cell;
    cell.m_type = Type::Text;
    cell.m_text = text;
    return cell;
}

WorkbookCell WorkbookCell::fromNumber(double number)
{
    WorkbookCell cell;
    cell.m_type = Type::Number;
    cell.m_number = number;
    return cell;
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3" here, where plainText()
// gives "0.30000000000000004".
QString WorkbookCell::text() const
{
    switch (m_type) {
    case Type::Empty:
        return {};
    case Type::Text:
        return m_text;
    case Type::Number:
        break;
    }
    if (m_number == 0)
        return QStringLiteral("0"); // also -0
    QString s = QString::number(m_number, 'g', 15);
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        s[e] = u'E';
        // the spreadsheet writes at least two exponent digits: 1E+20, 1.5E-05
        const qsizetype digits = s.size() - e - 2;
        // The exponent digits start two places after the E, behind its sign, so a lone digit gets
        // its zero there.
        if (digits == 1)
            s.insert(e + 2, u'0');
    }
    return s;
}

// The types must match first, so the text "1" never equals the number 1. Numbers compare without
// tolerance: two cells that both show "0.3" can differ, and a NaN cell is unequal even to itself.
bool WorkbookCell::operator==(const WorkbookCell& other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Empty:
        return true;
    case Type::Text:
        return m_text == other.m_text;
    case Type::Number:
        return m_number == other.m_number;
    }
    return false;
}

int WorkbookSheet::columnCount() const
{
    qsizetype widest = 0;
    for (const WorkbookRow& row : rows)
        widest = std::max(widest, row.size());
    return int(widest);
}

// -1 marks a bound not found yet. Rows are visited in ascending order, so the first hit fixes the
// top and the latest hit is the bottom, while columns need min and max across rows. With only B2
// and D5 filled the result is {1, 1, 4, 3}: four rows by three columns.
WorkbookRange usedRange(const WorkbookSheet& sheet)
{
    int first = -1, last = -1, left = -1, right = -1;
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const WorkbookRow& row = sheet.rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            if (row.at(c).isEmpty())
                continue;
            if (first < 0)
                first = r;
            last = r;
            left = left < 0 ? c : std::min(left, c);
            right = std::max(right, c);
        }
    }
    if (first < 0)
        return {};
    return {first, left, last - first + 1, right - left + 1};
}

// The digits on both sides of the point are joined into one string, and the exponent only moves
// the point. "1.25E-3" gives "125" and point 1 - 3 = -2, so two zeros go in front and the result
// is "0.00125". Leading zeros go as well, so "007" becomes "7". Text that does not match comes
// back as it was, outer blanks included.
QString plainNumberText(const QString& text)
{
    // Done on the digits themselves, so no binary or fixed-width step can drop or round any.
    static const QRegularExpression number(QStringLiteral(R"(^([+-]?)([0-9]*)(?:\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?$)"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    // Both digit groups may be empty in the pattern, so "." or "E5" would match without being a
    // number. The pattern's limit of four exponent digits also bounds how many zeros the padding
    // below can add.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return text;
    QString digits = m.captured(2) + m.captured(3);
    // where the point goes, counted from the first digit
    qsizetype point = m.capturedLength(2) + (m.capturedLength(4) ? m.captured(4).toInt() : 0);
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    } else if (point > digits.size()) {
        digits.append(QString(point - digits.size(), u'0'));
    }
    QString whole = digits.left(point), fraction = digits.mid(point);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString plain = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    // Zero loses its sign: "-0.00" becomes "0".
    if (m.captured(1) == u"-" && plain != u"0")
        plain.prepend(u'-');
    return plain;
}

QString WorkbookCell::plainText() const
{
    if (m_type != Type::Number)
        return text();
    if (!std::isfinite(m_number))
        return text();
    // The shortest scientific form of a double takes about two dozen characters at most, so 64
    // leave room to spare.
    char buffer[64];
    // the shortest digits that read back as this double (fixed notation would print every binary
    // digit of a large one instead)
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, m_number, std::chars_format::scientific);
    if (ec != std::errc())
        return text();
    // to_chars() writes no terminating zero, so the length has to come from the end pointer.
    return plainNumberText(QString::fromLatin1(buffer, end - buffer));
}

// Indexes may be negative or too large. The row is checked before the column because the column
// limit is that row's own length.
WorkbookCell WorkbookSheet::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    return rows[row][column];
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const WorkbookSheet& s : sheets)
        names << s.name;
    return names;
}

// The pointer leads into sheets, so it is good only while that list is neither changed nor
// destroyed. Among duplicate names the first sheet wins.
const WorkbookSheet* Workbook::sheet(const QString& name) const
{
    for (const WorkbookSheet& s : sheets) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

WorkbookReadResult readWorkbook(const QString& fileName)
{
    WorkbookReadResult result;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString());
        return result;
    }
    // Eight bytes cover the longer of the two signatures; a shorter file cannot match that one.
    // The file is closed again because both readers take the name, not the open file.
    const QByteArray head = file.read(8);
    file.close();
    // An .xlsx is a ZIP archive, a legacy .xls an OLE compound file, and each kind starts with its
    // own mark. The mark only picks the reader, which can still refuse the file.
    if (head.startsWith("PK\x03\x04"))
        return workbook_detail::readXlsx(fileName);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return workbook_detail::readXls(fileName);
    result.error = QStringLiteral("%1 is not an Excel workbook").arg(fileName);
    return result;
}

namespace workbook_detail {

// Cells go first: a row of nothing but empty cells becomes an empty row only then, and the second
// loop can drop it. Gaps between filled cells and rows stay, since list positions are sheet
// coordinates.
void trimSheet(WorkbookSheet& sheet)
{
    for (WorkbookRow& row : sheet.rows) {
        while (!row.isEmpty() && row.last().isEmpty())
            row.removeLast();
    }
    while (!sheet.rows.isEmpty() && sheet.rows.last().isEmpty())
        sheet.rows.removeLast();
}

// The Chinese unit characters are quoted so that formatSerialDate() copies them as literals, while
// the bare letters around them become fields. isDateFormat() answers false to the empty default.
QString builtInDateFormat(int formatId)
{
    // Built-in ids carry no code in the file; these are the codes a Chinese-locale spreadsheet
    // shows for them.
    switch (formatId) {
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 27: case 36: case 50: case 57:
        return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: case 52: case 53: case 54: case 58:
        return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: case 55: case 56:
        return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    default: return {};
    }
}

// Looks for a date or time letter while stepping over quoted text, escapes and bracketed blocks.
// Without that, "[Red]0.00" would pass for a date because of the d in the colour name.
bool isDateFormat(const QString& formatCode)
{
    const QString code = formatCode.toLower();
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Each of these marks takes the next character as its argument, so a letter there is
            // no field: "0_d" stays a plain number format.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                return false;
            const QString inner = code.mid(i + 1, end - i - 1);
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's')
                && inner.count(inner[0]) == inner.size())
                return true; // elapsed time: [h], [mm], [ss]
            i = end;
        } else if (c == u';') {
            // Only the first section decides, which is also the only one formatSerialDate()
            // prints.
            break;
        } else if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's') {
            return true;
        } else if (c == u'e' && formatCode.indexOf(u'0') < 0 && formatCode.indexOf(u'#') < 0) {
            return true; // era year, as in "e/m/d"; not the exponent of "0.00E+00"
        }
    }
    return false;
}

namespace {

// Indexed by QDate::month() - 1. The names are English whatever the locale.
const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday; another order would
// shift the names.
const char* const kDayShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kDayLong[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// One piece of a format code. For a field, width is the number of repeated letters and picks the
// form, as "d", "dd" and "ddd" do. Minutes are first stored as Month and sorted out once the
// neighbours are known.
struct Token
{
    enum Kind { Literal, Year, Month, Minute, Day, Hour, Second, Fraction, AmPm, Elapsed } kind;
    int width = 0;
    QString text; // literal text, or the AM/PM pair, or the elapsed unit
};

// The width is a minimum: a longer value is not cut, so callers that want two year digits take the
// remainder by 100 first.
QString pad(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString formatSerialDate(double serial, const QString& formatCode, bool date1904)
{
    // Whole milliseconds from the serial, rounded the way the spreadsheet rounds to display.
    const qint64 totalMs = qint64(std::llround(serial * 86400000.0));
    // Division truncates towards zero, so a negative serial needs a correction to get a time
    // within the day: -0.25 gives day 0 and -6 hours, which becomes day -1 at 18:00.
    qint64 days = totalMs / 86400000;
    qint64 msOfDay = totalMs % 86400000;
    if (msOfDay < 0) {
        msOfDay += 86400000;
        --days;
    }
    // The two 1900 bases differ by one day to step over the phantom date: serial 59 is 28 February
    // 1900 and serial 61 is 1 March 1900.
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60) // the 1900 system counts a 29 February 1900 that never was
        date = QDate(1899, 12, 31).addDays(days);
    else
        date = QDate(1899, 12, 30).addDays(days);

    // Tokenise the first section.
    QList<Token> tokens;
    // Holds for the whole code: an AM/PM mark switches every hour token to twelve hours, even one
    // that stands before the mark.
    bool twelveHour = false;
    const QString code = formatCode;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar lc = c.toLower();
        // Counts how often the letter repeats from i on, in either case, and leaves i on the last
        // one, since the loop's own step moves past it.
        auto run = [&](QChar ch) {
            qsizetype n = 0;
            while (i + n < code.size() && code[i + n].toLower() == ch)
                ++n;
            i += n - 1;
            return int(n);
        };
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            // Without a closing quote the rest of the code counts as literal text.
            const qsizetype stop = end < 0 ? code.size() : end;
            tokens.append({Token::Literal, 0, code.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'\\') {
            if (i + 1 < code.size())
                tokens.append({Token::Literal, 0, QString(code[++i])});
        } else if (c == u'_') {
            // The mark asks for a gap as wide as the next character; plain text can only give one
            // blank and drop that character.
            ++i;
            tokens.append({Token::Literal, 0, QStringLiteral(" ")});
        } else if (c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            const qsizetype stop = end < 0 ? code.size() : end;
            const QString inner = code.mid(i + 1, stop - i - 1).toLower();
            // Only a run of one time letter is kept, as in [hh]; other bracketed blocks, such as
            // colours and locales, print nothing.
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's')
                && inner.count(inner[0]) == inner.size())
                tokens.append({Token::Elapsed, int(inner.size()), QString(inner[0])});
            i = stop;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            // The AM/PM marks are tested before the single letters, or the M in them would be read
            // as a month. Four steps here and one from the loop pass the five characters.
            tokens.append({Token::AmPm, 0, QStringLiteral("AM/PM")});
            twelveHour = true;
            i += 4;
        } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            tokens.append({Token::AmPm, 0, QStringLiteral("A/P")});
            twelveHour = true;
            i += 2;
        } else if (code.mid(i, 5) == QStringLiteral("上午/下午")) {
            tokens.append({Token::AmPm, 0, QStringLiteral("上午/下午")});
            twelveHour = true;
            i += 4;
        } else if (lc == u'y' || lc == u'e') {
            tokens.append({Token::Year, run(lc), {}});
        } else if (lc == u'm') {
            tokens.append({Token::Month, run(u'm'), {}});
        } else if (lc == u'd') {
            tokens.append({Token::Day, run(u'd'), {}});
        } else if (lc == u'h') {
            tokens.append({Token::Hour, run(u'h'), {}});
        } else if (lc == u's') {
            tokens.append({Token::Second, run(u's'), {}});
        } else if (c == u'.' && i + 1 < code.size() && code[i + 1] == u'0' && !tokens.isEmpty()
                   && (tokens.last().kind == Token::Second || tokens.last().kind == Token::Elapsed)) {
            // A point counts as a fraction only directly after seconds or an elapsed field and
            // before a zero; elsewhere it is a literal. Stepping over it puts i on the first zero,
            // so the width is the number of zeros.
            ++i;
            tokens.append({Token::Fraction, run(u'0'), {}});
        } else {
            tokens.append({Token::Literal, 0, QString(c)});
        }
    }
    // "m" means minutes right after an hour or right before a second.
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        // Three or more letters are always a month name. Literals are skipped on both sides, so
        // separators and quoted units do not hide the neighbour. In "yyyy/m/d h:mm" the first m
        // stands between year and day and stays a month, while the second follows the hour and
        // becomes minutes.
        if (tokens[t].kind != Token::Month || tokens[t].width > 2)
            continue;
        qsizetype prev = t - 1;
        while (prev >= 0 && tokens[prev].kind == Token::Literal)
            --prev;
        qsizetype next = t + 1;
        while (next < tokens.size() && tokens[next].kind == Token::Literal)
            ++next;
        const bool afterHour = prev >= 0 && (tokens[prev].kind == Token::Hour
                                             || (tokens[prev].kind == Token::Elapsed && tokens[prev].text == u"h"));
        const bool beforeSecond = next < tokens.size() && tokens[next].kind == Token::Second;
        if (afterHour || beforeSecond)
            tokens[t].kind = Token::Minute;
    }
    const bool hasFraction = std::any_of(tokens.begin(), tokens.end(),
                                         [](const Token& t) { return t.kind == Token::Fraction; });
    // Without a fraction field the time is rounded to whole seconds before it is split, so that
    // seconds, minutes and hours carry together: 10:59:59.700 shows as 11:00:00, not 10:59:60.
    qint64 ms = msOfDay;
    if (!hasFraction)
        ms = (ms + 500) / 1000 * 1000; // shown to the second
    if (ms >= 86400000) { // rounding reached midnight
        ms -= 86400000;
        date = date.addDays(1);
    }
    const int hour = int(ms / 3600000);
    const int minute = int(ms / 60000 % 60);
    const int second = int(ms / 1000 % 60);
    const qint64 elapsedMs = days * 86400000 + ms;

    QString out;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Year:
            out += t.width <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        case Token::Month:
            // Five letters give only the first letter of the name, so "mmmmm" prints J for
            // January; four, or more than five, give the full name.
            if (t.width == 1) out += QString::number(date.month());
            else if (t.width == 2) out += pad(date.month(), 2);
            else if (t.width == 3) out += QLatin1String(kMonthShort[date.month() - 1]);
            else if (t.width == 5) out += QLatin1String(kMonthLong[date.month() - 1]).left(1);
            else out += QLatin1String(kMonthLong[date.month() - 1]);
            break;
        case Token::Minute:
            out += t.width == 1 ? QString::number(minute) : pad(minute, 2);
            break;
        case Token::Day:
            if (t.width == 1) out += QString::number(date.day());
            else if (t.width == 2) out += pad(date.day(), 2);
            else if (t.width == 3) out += QLatin1String(kDayShort[date.dayOfWeek() - 1]);
            else out += QLatin1String(kDayLong[date.dayOfWeek() - 1]);
            break;
        case Token::Hour: {
            // On the twelve-hour clock 0 and 12 both show as 12, and 13 shows as 1. The AM/PM
            // token tests the 24-hour value instead, since this one no longer tells the halves
            // apart.
            int h = hour;
            if (twelveHour) {
                h = hour % 12;
                if (h == 0)
                    h = 12;
            }
            out += t.width == 1 ? QString::number(h) : pad(h, 2);
            break;
        }
        case Token::Second:
            out += t.width == 1 ? QString::number(second) : pad(second, 2);
            break;
        case Token::Fraction: {
            // Time is kept in milliseconds, so there are at most three digits to show. For fewer,
            // the last ones are dropped: 789 ms at width 1 gives ".7".
            const int digits = std::min(t.width, 3);
            int frac = int(ms % 1000);
            for (int k = 3; k > digits; --k)
                frac /= 10;
            out += u'.' + pad(frac, digits);
            break;
        }
        case Token::AmPm: {
            const bool pm = hour >= 12;
            if (t.text == u"AM/PM") out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            else if (t.text == u"A/P") out += pm ? QStringLiteral("P") : QStringLiteral("A");
            else out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
            break;
        }
        case Token::Elapsed: {
            // Elapsed fields include the whole days and do not wrap: serial 1.5 is 129600 seconds,
            // so "[h]:mm" prints "36:00".
            qint64 v = elapsedMs / 1000;
            if (t.text == u"h") v /= 3600;
            else if (t.text == u"m") v /= 60;
            out += pad(v, t.width);
            break;
        }
        }
    }
    return out;
}

} // namespace workbook_detail

// Different titles can end up with the same name, so a caller that names several sheets must make
// them unique itself. "Bill: 3/2024" becomes "Bill 3 2024", because simplified() folds the blanks
// left by replaced characters.
QString sheetNameOf(const QString& title)
{
    QString name = title;
    for (QChar& c : name)
        if (QStringView(u"[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            c = u' ';
    name = name.simplified();
    // Removing an apostrophe can bare a blank with another apostrophe behind it, hence the trim in
    // each round.
    while (name.startsWith(u'\'') || name.endsWith(u'\'')) {
        name = name.startsWith(u'\'') ? name.mid(1) : name.chopped(1);
        name = name.trimmed();
    }
    // Trimmed again because the cut can fall right after a blank.
    name = name.left(31).trimmed();
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

} // namespace tav
