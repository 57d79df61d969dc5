/*
 * Saves a report design as an XML template and loads it back. Saving builds the whole document in
 * memory through nested write functions and then replaces the file in one step; loading walks the
 * document with a pull reader, one method for each nested element. The two halves share element
 * names, attribute names and enumeration numbers, so a change on one side needs its match on the
 * other. A load stops at the first error, and the caller's design is replaced only when the entire
 * document was accepted.
 */
#include "ReportTemplateFile.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace tav {
namespace report_template_xml {

const QString RootName = QStringLiteral("tavaro-report");

struct KindName
{
    ReportSectionKind kind;
    const char* name;
};
// Section kinds go into the file by name, where the other enumerations go as numbers. Both
// directions use this one table: a kind left out of it would be written without its attribute, and
// the reader would then refuse the section as unknown.
constexpr KindName SectionKinds[] = {
    {ReportSectionKind::ReportHeader, "reportHeader"}, {ReportSectionKind::PageHeader, "pageHeader"},
    {ReportSectionKind::PageFooter, "pageFooter"},     {ReportSectionKind::ReportFooter, "reportFooter"},
    {ReportSectionKind::GroupHeader, "groupHeader"},   {ReportSectionKind::GroupFooter, "groupFooter"},
};

// The shortest text that reads back as the same double, with a point as decimal separator whatever
// the user's locale: 0.1 gives "0.1", not a run of seventeen digits. Loading and saving again
// therefore does not shift the measures.
QString num(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
// Digits, because boolean() reads through integer(): the word "true" would be refused there.
QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}
// An unset colour becomes an empty attribute, which color() turns back into an invalid QColor.
// Alpha comes first, so opaque red is "#ffff0000".
QString colorText(const QColor& c)
{
    return c.isValid() ? c.name(QColor::HexArgb) : QString();
}

// ---- writing ------------------------------------------------------------------------------------

void writeBox(QXmlStreamWriter& w, const ReportBox& b)
{
    w.writeStartElement(QStringLiteral("box"));
    // The enumerator's number is stored, so renumbering ReportBoxKind would change what saved
    // templates mean. The same holds for the summary and systemVar below and for the page's
    // orientation.
    w.writeAttribute(QStringLiteral("kind"), QString::number(int(b.kind)));
    w.writeAttribute(QStringLiteral("name"), b.name);
    w.writeAttribute(QStringLiteral("text"), b.text);
    w.writeAttribute(QStringLiteral("dataField"), b.dataField);
    w.writeAttribute(QStringLiteral("format"), b.format);
    w.writeAttribute(QStringLiteral("summary"), QString::number(int(b.summary)));
    // Left out when empty; text() gives an empty string for a missing attribute, so the box reads
    // back the same. This holds for unitField too.
    if (!b.keyField.isEmpty())
        w.writeAttribute(QStringLiteral("keyField"), b.keyField);
    if (!b.unitField.isEmpty())
        w.writeAttribute(QStringLiteral("unitField"), b.unitField);
    w.writeAttribute(QStringLiteral("alignColumn"), b.alignColumn);
    w.writeAttribute(QStringLiteral("systemVar"), QString::number(int(b.systemVar)));
    w.writeAttribute(QStringLiteral("left"), num(b.left));
    w.writeAttribute(QStringLiteral("top"), num(b.top));
    w.writeAttribute(QStringLiteral("width"), num(b.width));
    w.writeAttribute(QStringLiteral("height"), num(b.height));
    w.writeAttribute(QStringLiteral("fontSize"), num(b.fontSize));
    w.writeAttribute(QStringLiteral("bold"), flag(b.bold));
    w.writeAttribute(QStringLiteral("alignment"), QString::number(b.alignment));
    w.writeAttribute(QStringLiteral("color"), colorText(b.color));
    w.writeAttribute(QStringLiteral("wordWrap"), flag(b.wordWrap));
    // One child element for each pair, so that a key can be text that would not do as an attribute
    // name, such as one with a space.
    for (auto it = b.chart.cbegin(); it != b.chart.cend(); ++it) {
        w.writeStartElement(QStringLiteral("chart"));
        w.writeAttribute(QStringLiteral("key"), it.key());
        w.writeAttribute(QStringLiteral("value"), it.value());
        w.writeEndElement();
    }
    w.writeEndElement();
}

// The kind is passed in by the caller, which knows it from the list or the group member that holds
// the section.
void writeSection(QXmlStreamWriter& w, ReportSectionKind kind, const ReportSection& s)
{
    w.writeStartElement(QStringLiteral("section"));
    for (const KindName& k : SectionKinds)
        if (k.kind == kind)
            w.writeAttribute(QStringLiteral("kind"), QString::fromLatin1(k.name));
    w.writeAttribute(QStringLiteral("height"), num(s.height));
    w.writeAttribute(QStringLiteral("visible"), flag(s.visible));
    w.writeAttribute(QStringLiteral("color"), colorText(s.color));
    w.writeAttribute(QStringLiteral("fontSize"), num(s.fontSize));
    w.writeAttribute(QStringLiteral("bold"), flag(s.bold));
    for (const ReportBox& b : s.boxes)
        writeBox(w, b);
    w.writeEndElement();
}

// The reader takes the children of the root in whatever order they come, but fields, parameters,
// sections, columns and groups are appended as they are met, so the order written within each list
// is the order loaded.
QByteArray designXml(const ReportDesign& d)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // The indentation only adds white space between elements, which readNextStartElement() passes
    // over on loading.
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(RootName);
    // The reader asks for exactly this number, so raising ReportTemplateVersion makes it refuse
    // the files written before.
    w.writeAttribute(QStringLiteral("version"), QString::number(ReportTemplateVersion));
    w.writeAttribute(QStringLiteral("title"), d.title);
    w.writeAttribute(QStringLiteral("fontSize"), num(d.fontSize));
    w.writeAttribute(QStringLiteral("sortFields"), d.sortFields);
    w.writeTextElement(QStringLiteral("query"), d.queryText);

    const ReportPageSettings& p = d.page;
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("leftMargin"), num(p.leftMargin));
    w.writeAttribute(QStringLiteral("topMargin"), num(p.topMargin));
    w.writeAttribute(QStringLiteral("rightMargin"), num(p.rightMargin));
    w.writeAttribute(QStringLiteral("bottomMargin"), num(p.bottomMargin));
    w.writeAttribute(QStringLiteral("paperWidth"), num(p.paperWidth));
    w.writeAttribute(QStringLiteral("paperHeight"), num(p.paperHeight));
    w.writeAttribute(QStringLiteral("paperSize"), QString::number(p.paperSize));
    w.writeAttribute(QStringLiteral("orientation"), QString::number(int(p.orientation)));
    w.writeAttribute(QStringLiteral("duplex"), QString::number(p.duplex));
    w.writeEndElement();

    for (const ReportField& f : d.fields) {
        w.writeStartElement(QStringLiteral("field"));
        w.writeAttribute(QStringLiteral("name"), f.name);
        w.writeAttribute(QStringLiteral("type"), QString::number(int(f.type)));
        w.writeAttribute(QStringLiteral("format"), f.format);
        w.writeEndElement();
    }
    for (const ReportParameter& prm : d.parameters) {
        w.writeStartElement(QStringLiteral("parameter"));
        w.writeAttribute(QStringLiteral("name"), prm.name);
        w.writeAttribute(QStringLiteral("value"), prm.value);
        w.writeEndElement();
    }
    // The four lists share one element name; the kind attribute alone tells the reader which list
    // a section returns to.
    for (const ReportSection& s : d.reportHeaders)
        writeSection(w, ReportSectionKind::ReportHeader, s);
    for (const ReportSection& s : d.pageHeaders)
        writeSection(w, ReportSectionKind::PageHeader, s);
    for (const ReportSection& s : d.pageFooters)
        writeSection(w, ReportSectionKind::PageFooter, s);
    for (const ReportSection& s : d.reportFooters)
        writeSection(w, ReportSectionKind::ReportFooter, s);

    // The presence of the element stands for hasDetailGrid: read() sets the flag when it meets a
    // detail element. Without the flag nothing of d.detail is saved.
    if (d.hasDetailGrid) {
        const ReportDetailGrid& g = d.detail;
        w.writeStartElement(QStringLiteral("detail"));
        w.writeAttribute(QStringLiteral("titleHeight"), num(g.titleHeight));
        w.writeAttribute(QStringLiteral("titleVisible"), flag(g.titleVisible));
        w.writeAttribute(QStringLiteral("titleWordWrap"), flag(g.titleWordWrap));
        w.writeAttribute(QStringLiteral("rowHeight"), num(g.rowHeight));
        w.writeAttribute(QStringLiteral("rowWordWrap"), flag(g.rowWordWrap));
        w.writeAttribute(QStringLiteral("rowVisible"), flag(g.rowVisible));
        w.writeAttribute(QStringLiteral("alternateColor"), colorText(g.alternateColor));
        w.writeAttribute(QStringLiteral("repeatTitle"), flag(g.repeatTitle));
        for (const ReportColumn& c : g.columns) {
            w.writeStartElement(QStringLiteral("column"));
            w.writeAttribute(QStringLiteral("name"), c.name);
            w.writeAttribute(QStringLiteral("title"), c.title);
            w.writeAttribute(QStringLiteral("dataField"), c.dataField);
            w.writeAttribute(QStringLiteral("width"), num(c.width));
            w.writeAttribute(QStringLiteral("visible"), flag(c.visible));
            w.writeAttribute(QStringLiteral("format"), c.format);
            w.writeAttribute(QStringLiteral("alignment"), QString::number(c.alignment));
            w.writeAttribute(QStringLiteral("titleAlignment"), QString::number(c.titleAlignment));
            // Written only when set, as the reader takes a missing barcode attribute for false.
            if (c.barcode)
                w.writeAttribute(QStringLiteral("barcode"), flag(c.barcode));
            w.writeEndElement();
        }
        // The position in the list is the nesting level, the first group being the outermost, so
        // the groups must keep their order.
        for (const ReportGroup& grp : g.groups) {
            w.writeStartElement(QStringLiteral("group"));
            w.writeAttribute(QStringLiteral("name"), grp.name);
            w.writeAttribute(QStringLiteral("occupyColumn"), flag(grp.occupyColumn));
            w.writeAttribute(QStringLiteral("occupiedColumns"), grp.occupiedColumns.join(u';'));
            w.writeAttribute(QStringLiteral("occupyIncludeFooter"), flag(grp.occupyIncludeFooter));
            w.writeAttribute(QStringLiteral("occupySameAsColumn"), flag(grp.occupySameAsColumn));
            w.writeAttribute(QStringLiteral("occupyRepeatOnPage"), flag(grp.occupyRepeatOnPage));
            for (const QString& f : grp.byFields) {
                w.writeStartElement(QStringLiteral("by"));
                w.writeAttribute(QStringLiteral("field"), f);
                w.writeEndElement();
            }
            // Both sections are written even when they are not shown; their visible attribute
            // carries that.
            writeSection(w, ReportSectionKind::GroupHeader, grp.header);
            writeSection(w, ReportSectionKind::GroupFooter, grp.footer);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// ---- reading ------------------------------------------------------------------------------------

class Parser
{
public:
    // The methods share a convention: on entry the reader stands on the start tag of their
    // element, the attributes are taken first because moving on loses them, and without an error
    // the end tag has been reached on return. A method that stopped short of it would make its
    // caller's loop take nested elements for its own children, or end too soon.
    explicit Parser(const QByteArray& data) : r_(data) {}

    // Returns the error text, empty on success. After an error `d` may be partly filled, so it
    // should be a design the caller can throw away.
    QString read(ReportDesign& d)
    {
        // An empty file, or one that does not begin as XML, ends here with the same message as a
        // wrong root element.
        if (!r_.readNextStartElement())
            return failure(QStringLiteral("文件不是报表模板"));
        if (r_.name() != RootName)
            return failure(QStringLiteral("文件不是报表模板"));
        const QString version = r_.attributes().value(QStringLiteral("version")).toString();
        // Compared as text, so a missing version fails too and is shown as "无". The message is
        // returned without fail() and so carries no line number.
        if (version != QString::number(ReportTemplateVersion))
            return QStringLiteral("报表模板的版本（%1）不受支持")
                .arg(version.isEmpty() ? QStringLiteral("无") : version);
        d.title = text(QStringLiteral("title"));
        // A missing size keeps the value the design was constructed with.
        d.fontSize = number(QStringLiteral("fontSize"), d.fontSize);
        d.sortFields = text(QStringLiteral("sortFields"));
        // readNextStartElement() gives false at the root's end tag and also on malformed XML; the
        // check after the loop tells the two apart. error_ is tested first so that nothing more is
        // read once an error is recorded.
        while (error_.isEmpty() && r_.readNextStartElement()) {
            // A view into the reader, good only until it moves on, so the name is compared before
            // a branch advances. For the query, readElementText() runs to the end tag and raises a
            // reader error if it meets a child element.
            const auto n = r_.name();
            if (n == u"query")
                d.queryText = r_.readElementText();
            else if (n == u"page")
                page(d.page);
            else if (n == u"field") {
                ReportField f;
                f.name = text(QStringLiteral("name"));
                f.type = ReportFieldType(integer(QStringLiteral("type"), 1));
                f.format = text(QStringLiteral("format"));
                d.fields.append(f);
                // Moves to the end tag so that the loop goes on with the next sibling. Elements
                // nested in a field are passed over silently, while an unknown child of the root
                // is an error.
                r_.skipCurrentElement();
            } else if (n == u"parameter") {
                d.parameters.append(
                    ReportParameter{text(QStringLiteral("name")), text(QStringLiteral("value"))});
                r_.skipCurrentElement();
            } else if (n == u"section") {
                ReportSectionKind kind;
                ReportSection s;
                section(kind, s);
                switch (kind) {
                case ReportSectionKind::ReportHeader:
                    d.reportHeaders.append(s);
                    break;
                case ReportSectionKind::PageHeader:
                    d.pageHeaders.append(s);
                    break;
                case ReportSectionKind::PageFooter:
                    d.pageFooters.append(s);
                    break;
                case ReportSectionKind::ReportFooter:
                    d.reportFooters.append(s);
                    break;
                // section() accepts the group kinds as well, since they are in the same table;
                // directly under the root they have no group to belong to and are refused.
                default:
                    fail(QStringLiteral("分组节不在分组内"));
                }
            } else if (n == u"detail") {
                d.hasDetailGrid = true;
                detail(d.detail);
            } else
                fail(QStringLiteral("未知的元素 %1").arg(n.toString()));
        }
        // Finds the loop that ended because the XML broke, for example in a file cut short. An
        // error already recorded is the more precise one and stays.
        if (error_.isEmpty() && r_.hasError())
            fail(r_.errorString());
        if (error_.isEmpty()) {
            // Nothing may follow the root element but the end of the document.
            while (!r_.atEnd() && !r_.hasError())
                r_.readNext();
            // Reached, for example, when a second root element follows the first.
            if (r_.hasError())
                fail(r_.errorString());
        }
        return error_;
    }

private:
    // Returns error_ rather than `why`, so the caller gets the text with its line number.
    QString failure(const QString& why)
    {
        fail(why);
        return error_;
    }
    void fail(const QString& why)
    {
        if (error_.isEmpty())
            error_ =
                r_.lineNumber() > 0 ? QStringLiteral("%1（第 %2 行）").arg(why).arg(r_.lineNumber()) : why;
    }

    // A missing attribute and an empty one both give an empty string, and neither counts as an
    // error.
    QString text(const QString& name) const { return r_.attributes().value(name).toString(); }
    // Missing or empty gives the fallback quietly, while text that is no number is an error.
    double number(const QString& name, double fallback)
    {
        const auto v = r_.attributes().value(name);
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            fail(QStringLiteral("属性 %1 的值无效").arg(name));
        return ok ? d : fallback;
    }
    // Works as number() does: "12" gives 12, an empty value the fallback, and "1.5" an error along
    // with the fallback.
    int integer(const QString& name, int fallback)
    {
        const auto v = r_.attributes().value(name);
        if (v.isEmpty())
            return fallback;
        bool ok = false;
        const int i = v.toInt(&ok);
        if (!ok)
            fail(QStringLiteral("属性 %1 的值无效").arg(name));
        return ok ? i : fallback;
    }
    // Checks a number before it is cast to an enumeration: with {1, 2} allowed, 2 passes and 3 is
    // an error. The fallback must itself be in the list, as it is in each call here, or a missing
    // attribute would be reported as invalid.
    int ranged(const QString& name, int fallback, std::initializer_list<int> allowed)
    {
        const int i = integer(name, fallback);
        for (int a : allowed)
            if (a == i)
                return i;
        fail(QStringLiteral("属性 %1 的值无效").arg(name));
        return fallback;
    }
    // Any integer but 0 counts as true, though flag() writes only 1.
    bool boolean(const QString& name, bool fallback) { return integer(name, fallback ? 1 : 0) != 0; }
    QColor color(const QString& name)
    {
        const QString t = text(name);
        if (t.isEmpty())
            return {};
        // Colour names such as "red" are understood too, not only the hexadecimal form colorText()
        // writes.
        QColor c = QColor::fromString(t);
        if (!c.isValid())
            fail(QStringLiteral("属性 %1 的值无效").arg(name));
        return c;
    }

    void page(ReportPageSettings& p)
    {
        // The current value is handed in as the fallback, so a missing attribute leaves the
        // default of the settings in place; orientation and duplex fall back to fixed numbers
        // instead.
        p.leftMargin = number(QStringLiteral("leftMargin"), p.leftMargin);
        p.topMargin = number(QStringLiteral("topMargin"), p.topMargin);
        p.rightMargin = number(QStringLiteral("rightMargin"), p.rightMargin);
        p.bottomMargin = number(QStringLiteral("bottomMargin"), p.bottomMargin);
        p.paperWidth = number(QStringLiteral("paperWidth"), p.paperWidth);
        p.paperHeight = number(QStringLiteral("paperHeight"), p.paperHeight);
        p.paperSize = integer(QStringLiteral("paperSize"), p.paperSize);
        p.orientation = ReportOrientation(ranged(QStringLiteral("orientation"), 1, {1, 2}));
        p.duplex = ranged(QStringLiteral("duplex"), 0, {0, 1, 2});
        r_.skipCurrentElement();
    }

    void box(ReportBox& b)
    {
        // The allowed numbers have to grow with the enumeration: a kind numbered 6 would be
        // written by writeBox() and then refused here.
        b.kind = ReportBoxKind(ranged(QStringLiteral("kind"), 0, {0, 1, 2, 3, 4, 5}));
        b.name = text(QStringLiteral("name"));
        b.text = text(QStringLiteral("text"));
        b.dataField = text(QStringLiteral("dataField"));
        b.format = text(QStringLiteral("format"));
        b.summary = ReportSummaryFn(ranged(QStringLiteral("summary"), 0, {0, 1, 2, 3, 4, 5}));
        b.keyField = text(QStringLiteral("keyField"));
        b.unitField = text(QStringLiteral("unitField"));
        b.alignColumn = text(QStringLiteral("alignColumn"));
        b.systemVar = ReportSystemVar(ranged(QStringLiteral("systemVar"), 3, {1, 2, 3}));
        // Position, width and font size become 0 when absent, while height and alignment keep what
        // a new ReportBox has.
        b.left = number(QStringLiteral("left"), 0);
        b.top = number(QStringLiteral("top"), 0);
        b.width = number(QStringLiteral("width"), 0);
        b.height = number(QStringLiteral("height"), b.height);
        b.fontSize = number(QStringLiteral("fontSize"), 0);
        b.bold = boolean(QStringLiteral("bold"), false);
        b.alignment = integer(QStringLiteral("alignment"), b.alignment);
        b.color = color(QStringLiteral("color"));
        b.wordWrap = boolean(QStringLiteral("wordWrap"), false);
        // The first step of this loop leaves the box's start tag, so every attribute has to be
        // read above it. The loop ends on the box's end tag, and the caller needs no skip.
        while (error_.isEmpty() && r_.readNextStartElement()) {
            if (r_.name() == u"chart") {
                b.chart.insert(text(QStringLiteral("key")), text(QStringLiteral("value")));
                r_.skipCurrentElement();
            } else
                fail(QStringLiteral("未知的元素 %1").arg(r_.name().toString()));
        }
    }

    // Serves the sections under the root and those in a group alike. It accepts every kind in the
    // table and reports it through `kind`; the caller decides which kinds are allowed in its
    // place.
    void section(ReportSectionKind& kind, ReportSection& s)
    {
        const QString k = text(QStringLiteral("kind"));
        bool known = false;
        for (const KindName& kn : SectionKinds)
            if (k == QLatin1String(kn.name))
                kind = kn.kind, known = true;
        if (!known) {
            fail(QStringLiteral("未知的节 %1").arg(k));
            return;
        }
        s.height = number(QStringLiteral("height"), s.height);
        s.visible = boolean(QStringLiteral("visible"), true);
        s.color = color(QStringLiteral("color"));
        s.fontSize = number(QStringLiteral("fontSize"), 0);
        s.bold = boolean(QStringLiteral("bold"), false);
        while (error_.isEmpty() && r_.readNextStartElement()) {
            if (r_.name() == u"box") {
                ReportBox b;
                box(b);
                s.boxes.append(b);
            } else
                fail(QStringLiteral("未知的元素 %1").arg(r_.name().toString()));
        }
    }

    void detail(ReportDetailGrid& g)
    {
        g.titleHeight = number(QStringLiteral("titleHeight"), g.titleHeight);
        // Without attributes the title and the rows are visible, the title repeats and nothing
        // wraps.
        g.titleVisible = boolean(QStringLiteral("titleVisible"), true);
        g.titleWordWrap = boolean(QStringLiteral("titleWordWrap"), false);
        g.rowHeight = number(QStringLiteral("rowHeight"), g.rowHeight);
        g.rowWordWrap = boolean(QStringLiteral("rowWordWrap"), false);
        g.rowVisible = boolean(QStringLiteral("rowVisible"), true);
        g.alternateColor = color(QStringLiteral("alternateColor"));
        g.repeatTitle = boolean(QStringLiteral("repeatTitle"), true);
        // Columns and groups may be mixed in the file; each list keeps the order of its own
        // elements.
        while (error_.isEmpty() && r_.readNextStartElement()) {
            if (r_.name() == u"column") {
                ReportColumn c;
                c.name = text(QStringLiteral("name"));
                c.title = text(QStringLiteral("title"));
                c.dataField = text(QStringLiteral("dataField"));
                c.width = number(QStringLiteral("width"), c.width);
                c.visible = boolean(QStringLiteral("visible"), true);
                c.format = text(QStringLiteral("format"));
                c.alignment = integer(QStringLiteral("alignment"), 0);
                c.titleAlignment = integer(QStringLiteral("titleAlignment"), 0);
                c.barcode = boolean(QStringLiteral("barcode"), false);
                g.columns.append(c);
                r_.skipCurrentElement();
            } else if (r_.name() == u"group") {
                ReportGroup grp;
                grp.name = text(QStringLiteral("name"));
                grp.occupyColumn = boolean(QStringLiteral("occupyColumn"), false);
                const QString occupied = text(QStringLiteral("occupiedColumns"));
                // Splitting an empty string would give a list of one empty name instead of an
                // empty list, so that case is handled apart. "A;B" gives the two names A and B.
                grp.occupiedColumns = occupied.isEmpty() ? QStringList() : occupied.split(u';');
                grp.occupyIncludeFooter = boolean(QStringLiteral("occupyIncludeFooter"), false);
                grp.occupySameAsColumn = boolean(QStringLiteral("occupySameAsColumn"), false);
                grp.occupyRepeatOnPage = boolean(QStringLiteral("occupyRepeatOnPage"), false);
                // Comes after the group's attributes because it moves the reader to the children.
                // It consumes the element up to its end tag, so no skip follows as it does for a
                // column.
                group(grp);
                g.groups.append(grp);
            } else
                fail(QStringLiteral("未知的元素 %1").arg(r_.name().toString()));
        }
    }

    void group(ReportGroup& grp)
    {
        while (error_.isEmpty() && r_.readNextStartElement()) {
            if (r_.name() == u"by") {
                // The fields are appended in file order, which is the order writing gave them.
                grp.byFields.append(text(QStringLiteral("field")));
                r_.skipCurrentElement();
            } else if (r_.name() == u"section") {
                ReportSectionKind kind;
                ReportSection s;
                section(kind, s);
                // A later section of the same kind replaces an earlier one, and a group without
                // one keeps the default section. Kinds that belong under the root are refused
                // here.
                if (kind == ReportSectionKind::GroupHeader)
                    grp.header = s;
                else if (kind == ReportSectionKind::GroupFooter)
                    grp.footer = s;
                else
                    fail(QStringLiteral("分组内的节无效"));
            } else
                fail(QStringLiteral("未知的元素 %1").arg(r_.name().toString()));
        }
    }

    // The reader's position is shared by all the methods: a helper that reads attributes sees
    // those of the element reached last.
    QXmlStreamReader r_;
    // Empty as long as nothing has failed; it is both the result of read() and the signal that
    // stops the loops.
    QString error_;
};

} // namespace report_template_xml

// On failure `design` is left as it was, because the file is parsed into a separate object that is
// moved over only at the end.
ReportResult readReportTemplate(const QString& path, ReportDesign& design)
{
    QFile f(path);
    // Both texts go into one arg() call, which fills the two markers together, so a "%2" that
    // happens to be in the path is not itself replaced.
    if (!f.open(QIODevice::ReadOnly))
        return ReportResult::failure(QStringLiteral("报表模板“%1”无法打开：%2").arg(path, f.errorString()));
    ReportDesign loaded;
    const QString error = report_template_xml::Parser(f.readAll()).read(loaded);
    if (!error.isEmpty())
        return ReportResult::failure(QStringLiteral("报表模板“%1”无法读取：%2").arg(path, error));
    design = std::move(loaded);
    return {};
}

ReportResult writeReportTemplate(const ReportDesign& design, const QString& path)
{
    // QSaveFile writes to a temporary file and puts it in place of the target on commit(), so a
    // failed save leaves an existing template intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return ReportResult::failure(QStringLiteral("报表模板“%1”无法保存：%2").arg(path, f.errorString()));
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false.
    f.write(report_template_xml::designXml(design));
    if (!f.commit())
        return ReportResult::failure(QStringLiteral("报表模板“%1”无法保存：%2").arg(path, f.errorString()));
    return {};
}

} // namespace tav
