/*
 * Holds a worksheet's XML in a form whose rows can be copied, deleted and refilled, and writes it
 * back. Parsing splits the text into pieces before the cell table, rows with cells, and pieces
 * after it; what needs no change stays as raw bytes. Row changes move the tracked areas at once,
 * but for formulas they are just logged, and each formula catches up with the log when it is
 * written or copied. Serializing joins the pieces again and derives row numbers, cell references,
 * merges and the dimension from the current state.
 */
#include "SheetXml.h"

#include "Workbook.h"

#include <algorithm>

namespace sheetport {

namespace {

struct Tag
{
    qsizetype begin = -1, end = -1; // the whole tag, [begin, end)
    QByteArray name;                 // as written, with its prefix
    QByteArray local;                // without the prefix
    bool closing = false, selfClosing = false;
    // Span of the attributes in the scanned buffer, without the slash of a self-closing tag.
    qsizetype attrBegin = 0, attrEnd = 0;
};

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The next element tag at or after `from`; comments, processing instructions, CDATA sections and
// declarations are passed over.
bool nextTag(const QByteArray& s, qsizetype from, Tag& t)
{
    const qsizetype n = s.size();
    qsizetype i = from;
    for (;;) {
        i = s.indexOf('<', i);
        if (i < 0 || i + 1 >= n)
            return false;
        // Moves i behind the given terminator, or to -1 when it is missing, which ends the search.
        // The skip steps over the opening mark so that its own characters cannot serve as the
        // terminator.
        auto skipTo = [&](const char* end, qsizetype skip) {
            const qsizetype j = s.indexOf(end, i + skip);
            i = j < 0 ? -1 : j + qsizetype(qstrlen(end));
        };
        // Comments and CDATA sections are tested before the general exclamation mark case, since
        // they may contain a > that does not end them.
        if (s.at(i + 1) == '?')
            skipTo("?>", 2);
        else if (QByteArrayView(s).sliced(i).startsWith("<!--"))
            skipTo("-->", 4);
        else if (QByteArrayView(s).sliced(i).startsWith("<![CDATA["))
            skipTo("]]>", 9);
        else if (s.at(i + 1) == '!')
            skipTo(">", 2);
        else
            break;
        if (i < 0)
            return false;
    }
    t.begin = i;
    qsizetype p = i + 1;
    t.closing = s.at(p) == '/';
    if (t.closing)
        ++p;
    const qsizetype nameStart = p;
    while (p < n && !isXmlSpace(s.at(p)) && s.at(p) != '>' && s.at(p) != '/')
        ++p;
    t.name = s.mid(nameStart, p - nameStart);
    const qsizetype colon = t.name.indexOf(':');
    t.local = colon < 0 ? t.name : t.name.mid(colon + 1);
    t.attrBegin = p;
    // Inside a quoted value a > is plain text, so the quote that opened the value is remembered
    // until it returns.
    char quote = 0;
    while (p < n) {
        const char c = s.at(p);
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
        ++p;
    }
    // A tag cut off by the end of the text is not reported.
    if (p >= n)
        return false;
    // For <c/> the name stops at the slash, so attrBegin is the slash itself and p, on the >, is
    // one further; the attribute span then comes out empty.
    t.selfClosing = !t.closing && p > t.attrBegin && s.at(p - 1) == '/';
    t.attrEnd = t.selfClosing ? p - 1 : p;
    t.end = p + 1;
    return true;
}

// An attribute together with the place of its value in the source, so that the value can be cut
// out and the text around it kept byte for byte.
struct PlacedAttribute
{
    XmlAttribute attribute;
    qsizetype valueBegin = 0, valueEnd = 0;
};

// Values stay escaped as they stand in the source and can therefore be written back without
// escaping. Text that does not fit the pattern ends the list, and the attributes read so far are
// returned.
std::vector<PlacedAttribute> parseAttributes(const QByteArray& s, qsizetype b, qsizetype e)
{
    std::vector<PlacedAttribute> out;
    qsizetype p = b;
    while (p < e) {
        while (p < e && isXmlSpace(s.at(p)))
            ++p;
        const qsizetype nameStart = p;
        while (p < e && s.at(p) != '=' && !isXmlSpace(s.at(p)))
            ++p;
        if (p == nameStart)
            break;
        PlacedAttribute a;
        a.attribute.name = s.mid(nameStart, p - nameStart);
        while (p < e && (isXmlSpace(s.at(p)) || s.at(p) == '='))
            ++p;
        if (p >= e)
            break;
        const char quote = s.at(p);
        const qsizetype valueStart = ++p;
        while (p < e && s.at(p) != quote)
            ++p;
        // The offsets refer to the raw source and remain right even where the value's quotes are
        // replaced below.
        a.valueBegin = valueStart;
        a.valueEnd = p;
        a.attribute.value = s.mid(valueStart, p - valueStart);
        // written back between double quotes
        if (quote == '\'')
            a.attribute.value.replace('"', "&quot;");
        out.push_back(std::move(a));
        ++p;
    }
    return out;
}

QString unescapeXml(QByteArrayView raw)
{
    const QString s = QString::fromUtf8(raw);
    if (!s.contains(u'&'))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out += s[i];
            continue;
        }
        const qsizetype semi = s.indexOf(u';', i);
        // An ampersand with no semicolon after it is no entity; the rest is taken as written.
        if (semi < 0) {
            out += s.mid(i);
            break;
        }
        const QStringView entity = QStringView(s).mid(i + 1, semi - i - 1);
        if (entity == u"amp")
            out += u'&';
        else if (entity == u"lt")
            out += u'<';
        else if (entity == u"gt")
            out += u'>';
        else if (entity == u"quot")
            out += u'"';
        else if (entity == u"apos")
            out += u'\'';
        else if (entity.startsWith(u'#')) {
            bool ok = false;
            // Hexadecimal and decimal forms are both read: #x41 and #65 each give A.
            const uint code = entity.startsWith(u"#x") ? entity.mid(2).toUInt(&ok, 16) : entity.mid(1).toUInt(&ok);
            if (ok) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
            }
        } else {
            // An entity not known here stays in the text with its ampersand and semicolon.
            out += s.mid(i, semi - i + 1);
        }
        i = semi;
    }
    return out;
}

// Text for element content; characters XML cannot hold are written the way spreadsheets write them.
QByteArray escapeText(const QString& text)
{
    // A vertical tab, code 11, becomes _x000B_: the code in capital hex, padded to four digits.
    // Quotes are not escaped, so the result suits element content but not attribute values.
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            out += QStringLiteral("_x%1_").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
        else
            out += ch;
    }
    return out.toUtf8();
}

// Content of the first element of that local name inside `body`, or nothing.
std::optional<QByteArrayView> elementContent(const QByteArray& body, QByteArrayView local, qsizetype from = 0,
                                             qsizetype* after = nullptr)
{
    Tag t;
    qsizetype p = from;
    while (nextTag(body, p, t)) {
        p = t.end;
        if (t.closing || t.local != local)
            continue;
        // A self-closing element yields an empty view that still counts as found, unlike the
        // nullopt for a missing one.
        if (t.selfClosing) {
            if (after)
                *after = t.end;
            return QByteArrayView();
        }
        Tag close;
        qsizetype q = t.end;
        while (nextTag(body, q, close)) {
            if (close.closing && close.local == local) {
                if (after)
                    *after = close.end;
                // The view points into body and is valid just as long as body is neither changed
                // nor destroyed.
                return QByteArrayView(body).sliced(t.end, close.begin - t.end);
            }
            q = close.end;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// "$AB$12" -> row 12, column 28; false for anything else.
bool parseReference(QByteArrayView ref, int& row, int& column)
{
    qsizetype i = 0;
    if (i < ref.size() && ref[i] == '$')
        ++i;
    long long col = 0;
    const qsizetype letters = i;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        col = col * 26 + (QChar::toUpper(char16_t(ref[i])) - 'A' + 1);
        // Testing inside the loop bounds the sum before it can overflow, and likewise for the row
        // below.
        if (col > 16384)
            return false;
        ++i;
    }
    if (i == letters)
        return false;
    if (i < ref.size() && ref[i] == '$')
        ++i;
    // Letters without digits name a whole column, which is no single cell.
    if (i == ref.size())
        return false;
    long long r = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9')
            return false;
        r = r * 10 + (ref[i] - '0');
        if (r > 1048576)
            return false;
    }
    if (r < 1)
        return false;
    // The outputs are set at the very end, so a refused reference leaves them untouched.
    row = int(r);
    column = int(col);
    return true;
}

// One part that cannot be read voids the whole list, and so does an empty list; the callers then
// do not track the attribute at all instead of tracking half of it.
std::optional<std::vector<SheetArea>> parseAreaList(QByteArrayView text)
{
    std::vector<SheetArea> out;
    // simplified() turns any run of white space into one blank, so line breaks between areas do no
    // harm.
    for (const QByteArray& part : text.toByteArray().simplified().split(' ')) {
        if (part.isEmpty())
            continue;
        const qsizetype colon = part.indexOf(':');
        SheetArea a;
        if (!parseReference(QByteArrayView(part).first(colon < 0 ? part.size() : colon), a.firstRow, a.firstColumn))
            return std::nullopt;
        a.lastRow = a.firstRow;
        a.lastColumn = a.firstColumn;
        if (colon >= 0 && !parseReference(QByteArrayView(part).sliced(colon + 1), a.lastRow, a.lastColumn))
            return std::nullopt;
        // Corners may come in any order; B9:A2 is stored as A2:B9, and the row arithmetic relies
        // on first not exceeding last.
        if (a.lastRow < a.firstRow)
            std::swap(a.lastRow, a.firstRow);
        if (a.lastColumn < a.firstColumn)
            std::swap(a.lastColumn, a.firstColumn);
        out.push_back(a);
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

QByteArray areaReference(const SheetArea& a)
{
    QByteArray ref = cellReference(a.firstRow, a.firstColumn);
    // A single cell is written as A1, not as A1:A1.
    if (a.lastRow != a.firstRow || a.lastColumn != a.firstColumn)
        ref += ':' + cellReference(a.lastRow, a.lastColumn);
    return ref;
}

// Writes the values as they are, which is right because parseAttributes left them escaped.
void writeAttributes(QByteArray& out, const std::vector<XmlAttribute>& attributes)
{
    for (const XmlAttribute& a : attributes) {
        out += ' ';
        out += a.name;
        out += "=\"";
        out += a.value;
        out += '"';
    }
}

} // namespace

// Cuts the stretch from `from` to `to` into pieces. `cut` marks how far the source has been taken
// over; a branch that replaces something first flushes the text before it and then sets `cut`
// behind it.
void SheetXml::parseAround(const QByteArray& xml, qsizetype from, qsizetype to, std::vector<Piece>& pieces)
{
    qsizetype cut = from;
    auto text = [&](qsizetype end) {
        if (end > cut)
            pieces.push_back(Piece{Piece::Text, xml.mid(cut, end - cut), {}, {}});
    };
    auto track = [&](const PlacedAttribute& a, AreaKind kind) {
        const auto list = parseAreaList(QByteArrayView(a.attribute.value));
        if (!list)
            return; // whole rows or columns, or names: left as written
        // The flushed text ends with the opening quote of the value, and `cut` then resumes at the
        // closing one, so the piece stands for the value alone.
        text(a.valueBegin);
        Piece piece{Piece::Areas, {}, {}, {}};
        for (const SheetArea& area : *list) {
            // Pieces refer to areas by index, which stays valid while the vector grows; entries
            // are therefore marked as removed and not erased.
            piece.areas.push_back(int(areas_.size()));
            areas_.push_back(TrackedArea{area, kind, false});
        }
        pieces.push_back(std::move(piece));
        cut = a.valueEnd;
    };
    Tag t;
    qsizetype p = from;
    while (p < to && nextTag(xml, p, t) && t.begin < to) {
        p = t.end;
        if (t.closing)
            continue;
        const auto attributes = parseAttributes(xml, t.attrBegin, t.attrEnd);
        if (t.local == "mergeCells") {
            text(t.begin);
            // The piece marks the place and keeps the namespace prefix. The mergeCell elements
            // themselves are not kept: their areas go to the tracked list, and serialize builds
            // the block anew.
            Piece piece{Piece::Merges, t.name.left(t.name.size() - t.local.size()), {}, {}};
            qsizetype end = t.end;
            Tag inner;
            qsizetype q = t.end;
            while (!t.selfClosing && nextTag(xml, q, inner)) {
                q = inner.end;
                if (inner.closing && inner.local == "mergeCells") {
                    end = inner.end;
                    break;
                }
                if (inner.local != "mergeCell" || inner.closing)
                    continue;
                for (const PlacedAttribute& a : parseAttributes(xml, inner.attrBegin, inner.attrEnd)) {
                    if (a.attribute.name != "ref")
                        continue;
                    if (const auto list = parseAreaList(QByteArrayView(a.attribute.value)); list && list->size() == 1)
                        areas_.push_back(TrackedArea{list->front(), AreaKind::Merge, false});
                }
            }
            pieces.push_back(std::move(piece));
            cut = p = end;
            continue;
        }
        // These elements are held as a whole, split around the sqref value, so that they can
        // vanish together with their last area; an element left with an empty sqref would be
        // invalid.
        if (t.local == "conditionalFormatting" || t.local == "dataValidation") {
            const auto sqref = std::find_if(attributes.begin(), attributes.end(),
                                            [](const PlacedAttribute& a) { return a.attribute.name == "sqref"; });
            const auto list = sqref == attributes.end() ? std::nullopt : parseAreaList(QByteArrayView(sqref->attribute.value));
            qsizetype end = t.end;
            Tag inner;
            for (qsizetype q = t.end; !t.selfClosing && nextTag(xml, q, inner); q = inner.end) {
                if (inner.closing && inner.local == t.local) {
                    end = inner.end;
                    break;
                }
            }
            // Without a readable sqref the element falls through to the loop below, where it stays
            // plain text.
            if (list) {
                text(t.begin);
                Piece piece{Piece::FormatElement, xml.mid(t.begin, sqref->valueBegin - t.begin), {},
                            xml.mid(sqref->valueEnd, end - sqref->valueEnd)};
                for (const SheetArea& area : *list) {
                    piece.areas.push_back(int(areas_.size()));
                    areas_.push_back(TrackedArea{area, AreaKind::Format, false});
                }
                pieces.push_back(std::move(piece));
                cut = p = end;
                continue;
            }
        }
        for (const PlacedAttribute& a : attributes) {
            // The old extent is dropped, since it is worked out from the cells when the sheet is
            // written.
            if (t.local == "dimension" && a.attribute.name == "ref") {
                text(a.valueBegin);
                pieces.push_back(Piece{Piece::Dimension, {}, {}, {}});
                cut = a.valueEnd;
            } else if ((t.local == "hyperlink" && a.attribute.name == "ref") ||
                       (a.attribute.name == "sqref" && t.local != "selection")) {
                // The sqref of a selection is left out and stays as written; other elements with
                // one are followed through row changes.
                track(a, AreaKind::Other);
            }
        }
    }
    text(to);
}

// Returns nothing and a message in `error` when the cell table is missing, not closed or
// inconsistent. Cells and rows may omit their references, in which case they follow the previous
// one.
std::optional<SheetXml> SheetXml::parse(const QByteArray& xml, const QString& name, QString& error)
{
    SheetXml sheet;
    sheet.name_ = name;
    Tag t;
    qsizetype p = 0;
    bool found = false;
    while (nextTag(xml, p, t)) {
        p = t.end;
        if (!t.closing && t.local == "sheetData") {
            found = true;
            break;
        }
    }
    if (!found) {
        error = QStringLiteral("工作表中没有单元格表");
        return std::nullopt;
    }
    // The prefix, such as x: in x:sheetData, is reused for the rows and cells written later, so
    // they stay in the same namespace.
    sheet.prefix_ = t.name.left(t.name.size() - t.local.size());
    // The opening tag of the table belongs to the pieces before it and the closing tag to those
    // after it, so rows written between the two land inside the table.
    sheet.parseAround(xml, 0, t.end, sheet.before_);
    if (t.selfClosing) {
        // A self-closing table has no inside: its one tag is already in the first pieces, and the
        // flag records that.
        sheet.emptyTable_ = true;
        sheet.parseAround(xml, t.end, xml.size(), sheet.after_);
        return sheet;
    }

    QHash<QByteArray, SharedMaster> sharedMasters;
    int nextRow = 1;
    // Points into rows_, which may move when it is resized; it is set again right after each
    // resize.
    SheetRow* current = nullptr;
    int currentRow = 0;
    int nextColumn = 1;
    qsizetype tableEnd = -1;
    while (nextTag(xml, p, t)) {
        p = t.end;
        if (t.local == "sheetData" && t.closing) {
            tableEnd = t.begin;
            break;
        }
        if (t.local == "row" && !t.closing) {
            std::vector<XmlAttribute> attributes;
            int number = nextRow;
            for (PlacedAttribute& a : parseAttributes(xml, t.attrBegin, t.attrEnd)) {
                if (a.attribute.name == "r") {
                    bool ok = false;
                    number = a.attribute.value.toInt(&ok);
                    if (!ok || number < 1 || number > 1048576) {
                        error = QStringLiteral("行号不正确：%1").arg(QString::fromUtf8(a.attribute.value));
                        return std::nullopt;
                    }
                } else {
                    attributes.push_back(std::move(a.attribute));
                }
            }
            // Rows are stored densely, row n at index n - 1. If the first row has the number 5,
            // four entries without `present` come before it, and serialize leaves them out.
            if (size_t(number) > sheet.rows_.size())
                sheet.rows_.resize(size_t(number));
            current = &sheet.rows_[size_t(number - 1)];
            current->present = true;
            current->attributes = std::move(attributes);
            currentRow = number;
            nextRow = number + 1;
            nextColumn = 1;
            // A self-closing row takes no cells, so a cell that follows it directly is reported as
            // an error.
            if (t.selfClosing)
                current = nullptr;
            continue;
        }
        if (t.local == "row" && t.closing) {
            current = nullptr;
            continue;
        }
        if (t.local != "c" || t.closing)
            continue;
        if (!current) {
            error = QStringLiteral("单元格不在行内");
            return std::nullopt;
        }
        SheetCell cell;
        cell.column = nextColumn;
        for (PlacedAttribute& a : parseAttributes(xml, t.attrBegin, t.attrEnd)) {
            if (a.attribute.name == "r") {
                int row = 0;
                // The row in a cell's reference must agree with the row around it, because just
                // the column is stored; B7 inside row 6 is refused.
                if (!parseReference(QByteArrayView(a.attribute.value), row, cell.column) || row != currentRow) {
                    error = QStringLiteral("单元格引用不正确：%1").arg(QString::fromUtf8(a.attribute.value));
                    return std::nullopt;
                }
            } else if (a.attribute.name == "t") {
                // The type is kept apart from the other attributes because it changes with the
                // value.
                cell.type = a.attribute.value;
            } else {
                cell.attributes.push_back(std::move(a.attribute));
            }
        }
        nextColumn = cell.column + 1;
        if (!t.selfClosing) {
            Tag close;
            bool closed = false;
            // The end is searched tag by tag, so a closing tag inside a comment or CDATA section
            // does not end the cell and a prefix does not matter.
            while (nextTag(xml, p, close)) {
                if (close.closing && close.local == "c") {
                    cell.body = xml.mid(t.end, close.begin - t.end);
                    p = close.end;
                    closed = true;
                    break;
                }
                p = close.end;
            }
            if (!closed) {
                error = QStringLiteral("单元格没有结束");
                return std::nullopt;
            }
        }
        sheet.readFormula(cell, currentRow, sharedMasters);
        current->cells.push_back(std::move(cell));
    }
    if (tableEnd < 0) {
        error = QStringLiteral("单元格表没有结束");
        return std::nullopt;
    }
    for (SheetRow& row : sheet.rows_) {
        // dimensionText takes the first and last cell of a row as its outermost columns, which
        // needs this order. A stable sort keeps cells of the same column in file order.
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const SheetCell& a, const SheetCell& b) { return a.column < b.column; });
    }
    sheet.parseAround(xml, tableEnd, xml.size(), sheet.after_);
    return sheet;
}

// Moves the cell's first formula out of its body into formulas_, where it can follow row changes.
// On the early returns the cell keeps its body as written and gets no entry there.
void SheetXml::readFormula(SheetCell& cell, int row, QHash<QByteArray, SharedMaster>& sharedMasters)
{
    Tag t;
    qsizetype p = 0;
    while (nextTag(cell.body, p, t)) {
        p = t.end;
        if (t.closing || t.local != "f")
            continue;
        // Set before the formula is examined, so it also covers those left as written.
        anyFormula_ = true;
        QByteArray text;
        qsizetype end = t.end;
        if (!t.selfClosing) {
            const qsizetype close = cell.body.indexOf("</" + t.name + '>', t.end);
            if (close < 0)
                return;
            text = cell.body.mid(t.end, close - t.end);
            // The 3 stands for the characters of the closing tag besides its name: <, / and >.
            end = close + t.name.size() + 3;
        }
        QByteArray type, si;
        bool hasRange = false;
        std::vector<XmlAttribute> kept;
        // The type, shared index and range are taken out, since they would be wrong once the
        // formula stands on its own; other attributes are kept.
        for (PlacedAttribute& a : parseAttributes(cell.body, t.attrBegin, t.attrEnd)) {
            if (a.attribute.name == "t")
                type = a.attribute.value;
            else if (a.attribute.name == "si")
                si = a.attribute.value;
            else if (a.attribute.name == "ref")
                hasRange = true;
            else
                kept.push_back(std::move(a.attribute));
        }
        FormulaState f;
        if (type.isEmpty() || type == "normal") {
            f.text = unescapeXml(QByteArrayView(text));
        } else if (type == "shared" && !si.isEmpty()) {
            // a shared formula becomes a formula of each cell, so that rows can move apart
            if (hasRange && !text.isEmpty()) {
                // The cell with both a range and a text defines the shared formula; its position
                // is stored as the origin for the cells that follow.
                f.text = unescapeXml(QByteArrayView(text));
                sharedMasters.insert(si, SharedMaster{f.text, row, cell.column});
            } else {
                // The defining cell must have come earlier in the table.
                const auto master = sharedMasters.constFind(si);
                if (master == sharedMasters.constEnd())
                    return;
                int ignored = 0;
                // The offset from the defining cell moves the relative references: with A2*2
                // defined in C2, the cell C5 is 3 rows down and gets A5*2.
                f.text = translateFormula(master->text, row - master->row, cell.column - master->column, name_, ignored);
            }
        } else {
            return; // array and data-table formulas stay as written
        }
        writeAttributes(f.attributes, kept);
        // What remains of the body, normally the stored result, is written back as long as the
        // formula does not change.
        f.rest = cell.body;
        f.rest.remove(t.begin, end - t.begin);
        f.maxRow = formulaMaxRow(f.text, name_);
        // Changes logged so far do not concern a formula just read, so it starts level with the
        // log.
        f.settled = changes_.size();
        cell.formula = int(formulas_.size());
        formulas_.push_back(std::move(f));
        return;
    }
}

// Brings a formula up to date with the logged changes. They are applied in the order they
// happened, because each row number refers to the sheet as it stood at that moment.
void SheetXml::settle(FormulaState& f) const
{
    for (; f.settled < changes_.size(); ++f.settled) {
        const RowChange& change = changes_[f.settled];
        // A change below the largest row named cannot alter the formula, so the text is not
        // scanned; the loop still counts the change as done.
        if (f.maxRow < change.row)
            continue;
        // Also renews maxRow, which the test for the next change depends on.
        QString text = applyRowChange(f.text, change, name_, f.maxRow);
        if (text != f.text) {
            f.text = std::move(text);
            f.changed = true;
        }
    }
}

// Empty when no area is left, which serialize uses to drop a format element.
QByteArray SheetXml::areasText(const std::vector<int>& areas) const
{
    QByteArray out;
    for (int i : areas) {
        if (areas_[size_t(i)].removed)
            continue;
        if (!out.isEmpty())
            out += ' ';
        out += areaReference(areas_[size_t(i)].area);
    }
    return out;
}

QByteArray SheetXml::dimensionText() const
{
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    for (size_t r = 0; r < rows_.size(); ++r) {
        const auto& cells = rows_[r].cells;
        // Rows without cells do not count towards the extent, even if they carry attributes.
        if (cells.empty())
            continue;
        if (!firstRow)
            firstRow = int(r + 1);
        lastRow = int(r + 1);
        if (!firstColumn || cells.front().column < firstColumn)
            firstColumn = cells.front().column;
        lastColumn = std::max(lastColumn, cells.back().column);
    }
    // A sheet without cells is given the extent A1.
    if (!firstRow)
        return "A1";
    return areaReference(SheetArea{firstRow, firstColumn, lastRow, lastColumn});
}

// Writes the sheet in its current state. The method is const, yet it settles the formulas on the
// way, so later calls find that work done.
QByteArray SheetXml::serialize() const
{
    QByteArray out;
    out.reserve(qsizetype(rows_.size()) * 200 + 4096);
    auto writePieces = [&](const std::vector<Piece>& pieces) {
        for (const Piece& piece : pieces) {
            switch (piece.kind) {
            case Piece::Text:
                out += piece.text;
                break;
            case Piece::Areas:
                out += areasText(piece.areas);
                break;
            case Piece::FormatElement:
                // The element is written just if an area is left; text ends and tail begins at the
                // quotes of sqref.
                if (const QByteArray areas = areasText(piece.areas); !areas.isEmpty())
                    out += piece.text + areas + piece.tail;
                break;
            case Piece::Dimension:
                out += dimensionText();
                break;
            case Piece::Merges: {
                QByteArray merges;
                int count = 0;
                // Goes through the whole list of areas rather than the piece's own, since merges
                // added by insertCopyBelow belong to no piece.
                for (const TrackedArea& a : areas_) {
                    // A merge that has shrunk to one cell is no merge any more and is left out.
                    if (a.kind != AreaKind::Merge || a.removed ||
                        (a.area.firstRow == a.area.lastRow && a.area.firstColumn == a.area.lastColumn))
                        continue;
                    merges += '<' + piece.text + "mergeCell ref=\"" + areaReference(a.area) + "\"/>";
                    ++count;
                }
                // The count is known after the loop, so the block is put together last; with
                // nothing to merge it is omitted altogether.
                if (count > 0)
                    out += '<' + piece.text + "mergeCells count=\"" + QByteArray::number(count) + "\">" + merges + "</" +
                           piece.text + "mergeCells>";
                break;
            }
            }
        }
    };
    writePieces(before_);
    for (size_t r = 0; r < rows_.size(); ++r) {
        const SheetRow& row = rows_[r];
        if (!row.present)
            continue;
        // The number comes from the row's place in the vector, so inserting or erasing a row
        // renumbers those below it without touching them.
        out += '<' + prefix_ + "row r=\"" + QByteArray::number(qulonglong(r + 1)) + '"';
        writeAttributes(out, row.attributes);
        if (row.cells.empty()) {
            out += "/>";
            continue;
        }
        out += '>';
        for (const SheetCell& cell : row.cells) {
            out += '<' + prefix_ + "c r=\"" + cellReference(int(r + 1), cell.column) + '"';
            writeAttributes(out, cell.attributes);
            if (cell.formula >= 0) {
                FormulaState& f = formulas_[size_t(cell.formula)];
                // Must come before the type and the text are written, since it may change both the
                // text and the `changed` flag.
                settle(f);
                // a value type without its value would be a damaged cell
                if (!cell.type.isEmpty() && !(f.changed && (cell.type == "str" || cell.type == "b" || cell.type == "e")))
                    out += " t=\"" + cell.type + '"';
                out += "><" + prefix_ + 'f' + f.attributes + '>' + escapeText(f.text) + "</" + prefix_ + "f>";
                // The stored result of a changed formula no longer fits and is left out, so a
                // spreadsheet has to calculate it again.
                if (!f.changed)
                    out += f.rest;
                out += "</" + prefix_ + "c>";
                continue;
            }
            if (!cell.type.isEmpty())
                out += " t=\"" + cell.type + '"';
            if (cell.body.isEmpty()) {
                out += "/>";
            } else {
                out += '>';
                out += cell.body;
                out += "</" + prefix_ + "c>";
            }
        }
        out += "</" + prefix_ + "row>";
    }
    writePieces(after_);
    return out;
}

// Inserts a copy of row r directly below it, as row k. Areas are adjusted in two passes: the first
// moves what lies at or below k, the second extends the merges and formats of row r to the copy.
void SheetXml::insertCopyBelow(int r)
{
    const int k = r + 1;
    // Logged before the formulas are settled below, so that the source formula already reads in
    // the new row numbers when it is copied.
    changes_.push_back(RowChange{RowChange::Insert, k});
    for (TrackedArea& a : areas_) {
        if (a.removed)
            continue;
        if (a.area.firstRow >= k) {
            ++a.area.firstRow;
            ++a.area.lastRow;
        } else if (a.area.lastRow >= k) {
            ++a.area.lastRow;
        }
    }
    // The count is fixed beforehand so that the merges appended in the loop are not visited
    // themselves.
    const size_t count = areas_.size();
    for (size_t i = 0; i < count; ++i) {
        TrackedArea& a = areas_[i];
        if (a.removed)
            continue;
        if (a.kind == AreaKind::Merge && a.area.firstRow == r && a.area.lastRow == r) {
            // A merge within row r is repeated in the new row; it is copied to a local first
            // because the append may move the vector that `a` refers to.
            TrackedArea copy = a;
            copy.area.firstRow = copy.area.lastRow = k;
            areas_.push_back(copy);
        } else if (a.kind == AreaKind::Format && a.area.firstRow <= r && a.area.lastRow == r) {
            // A format ending at row r is stretched over the copy: with r = 5, B2:B5 becomes
            // B2:B6. Formats reaching further were already widened in the first pass.
            a.area.lastRow = k;
        }
    }
    if (r < 1 || r > rowCount())
        return; // no row there: nothing below it moves
    SheetRow copy = rows_[size_t(r - 1)];
    for (SheetCell& cell : copy.cells) {
        if (cell.formula < 0)
            continue;
        FormulaState& source = formulas_[size_t(cell.formula)];
        // With r = 5, a reference to A6 in the source first becomes A7 through the insertion; the
        // copy, one row lower, then gets A8, while A5 becomes A6 and A$1 stays.
        settle(source);
        // Taken by value because the push_back below may move formulas_ and leave `source`
        // dangling. The copy inherits the settled count, so the insertion is not applied to it a
        // second time.
        FormulaState moved = source;
        moved.text = translateFormula(source.text, 1, 0, name_, moved.maxRow);
        // If the shift alters nothing, as with purely absolute references, the copy may keep the
        // stored result of its source.
        moved.changed = source.changed || moved.text != source.text;
        cell.formula = int(formulas_.size());
        formulas_.push_back(std::move(moved));
    }
    // r as an offset is the place right after row r, whose index is r - 1.
    rows_.insert(rows_.begin() + r, std::move(copy));
}

// Removes row k and moves up what lies below it. Formulas pointing at the row get their #REF!
// later, when the log reaches them.
void SheetXml::deleteRow(int k)
{
    changes_.push_back(RowChange{RowChange::Delete, k});
    for (TrackedArea& a : areas_) {
        if (a.removed)
            continue;
        if (a.area.firstRow > k) {
            --a.area.firstRow;
            --a.area.lastRow;
        } else if (a.area.lastRow >= k) {
            // An area containing row k loses one row at its end; its start stays, since the next
            // row moves into its place. With k = 5, A5:A8 becomes A5:A7.
            --a.area.lastRow;
            if (a.area.lastRow < a.area.firstRow) {
                // An area that consisted of row k alone is gone, and its merge or format with it.
                // The other kinds sit in attributes that are written in any case and must not
                // become empty, so they keep one row.
                if (a.kind != AreaKind::Other)
                    a.removed = true;
                else
                    a.area.lastRow = a.area.firstRow;
            }
        }
    }
    // The formulas of the erased row stay in formulas_ without a cell, which keeps the indexes
    // held by other cells valid.
    if (k >= 1 && k <= rowCount())
        rows_.erase(rows_.begin() + (k - 1));
}

// Gives a cell's value as text according to its type. For a formula cell the stored result is read
// from the body, so row changes not yet written out do not show here.
QString SheetXml::cellText(const SheetCell& cell, const QStringList& sharedStrings) const
{
    if (cell.type == "inlineStr") {
        // the runs' texts; phonetic guide runs are no part of the value
        QString text;
        // Counts the open phonetic runs; text is collected just while it is zero.
        int phonetic = 0;
        Tag t;
        qsizetype p = 0;
        while (nextTag(cell.body, p, t)) {
            p = t.end;
            if (t.local == "rPh" && !t.selfClosing)
                phonetic += t.closing ? -1 : 1;
            else if (t.local == "t" && !t.closing && !t.selfClosing && phonetic == 0) {
                const qsizetype close = cell.body.indexOf("</" + t.name + '>', t.end);
                if (close < 0)
                    break;
                text += unescapeXml(QByteArrayView(cell.body).sliced(t.end, close - t.end));
                // Goes on from the closing tag, so the text just taken is not scanned for tags.
                p = close;
            }
        }
        return text;
    }
    const auto v = elementContent(cell.body, "v");
    if (!v)
        return {};
    if (cell.type == "s") {
        bool ok = false;
        const int index = QByteArray(v->data(), v->size()).trimmed().toInt(&ok);
        // An index that is no number or lies outside the list gives an empty text instead of
        // reading past its end.
        return ok && index >= 0 && index < sharedStrings.size() ? sharedStrings[index] : QString();
    }
    if (cell.type == "str" || cell.type == "e")
        return unescapeXml(*v);
    if (cell.type == "b")
        return v->trimmed() == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Other types count as numbers. Content that does not parse as one, such as a date in ISO
    // form, is returned as its plain text.
    bool ok = false;
    const double number = QByteArray(v->data(), v->size()).trimmed().toDouble(&ok);
    return ok ? tav::WorkbookCell::fromNumber(number).text() : unescapeXml(*v);
}

namespace {
// A new value replaces what the cell held, formula and metadata included; its style stays.
void dropValueAttributes(SheetCell& cell)
{
    // Just cuts the link; the entry in formulas_ stays, so that other cells' indexes do not shift.
    cell.formula = -1;
    // These attributes point to cell and value metadata, which would describe the old content.
    std::erase_if(cell.attributes, [](const XmlAttribute& a) { return a.name == "cm" || a.name == "vm"; });
}
} // namespace

// Stores the text in the cell itself, so the workbook's shared string table needs no new entry. An
// empty text clears the cell instead of leaving an empty string in it.
void SheetXml::setCellText(SheetCell& cell, const QString& text) const
{
    if (text.isEmpty()) {
        clearCell(cell);
        return;
    }
    dropValueAttributes(cell);
    cell.type = "inlineStr";
    // Without xml:space, blanks at the start and end of the text could be lost on reading.
    cell.body = '<' + prefix_ + "is><" + prefix_ + "t xml:space=\"preserve\">" + escapeText(text) + "</" + prefix_ +
                "t></" + prefix_ + "is>";
}

// The digits are put in without check or escaping, so the caller must pass a number in XML form,
// with a point as decimal sign.
void SheetXml::setCellNumber(SheetCell& cell, const QByteArray& number) const
{
    dropValueAttributes(cell);
    // A cell without a type is numeric; a type left over from a text would make the number be read
    // wrongly.
    cell.type.clear();
    cell.body = '<' + prefix_ + "v>" + number + "</" + prefix_ + "v>";
}

// The cell itself remains with its style and is written as an empty element, so borders and fills
// survive.
void SheetXml::clearCell(SheetCell& cell)
{
    dropValueAttributes(cell);
    cell.type.clear();
    cell.body.clear();
}

} // namespace sheetport
