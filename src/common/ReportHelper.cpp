/*
 * Prepares tav::Report objects for showing and printing. Template files are found by name in
 * ReportFolder and loaded by CreateReport; the loaded design is then changed in place by the
 * methods that add columns, titles, formats, totals, headers and parameters, and
 * GRFetchRecordFromRecordset copies the rows in. Field rules come from the shared Helper's
 * dictionary. Parameters are gathered in params_ by FillReportParams and used up by
 * SetReportParams. Steps that hide columns belong after ApplyFieldDictionary, which sets
 * visibility anew.
 */
#include "ReportHelper.h"

#include "DataAccessor.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperCaches.h"
#include "HelperFormats.h"
#include "MessageSeam.h"
#include "ReportDisplayViewer.h"
#include "ReportPrint.h"
#include "SetData.h"

#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QListWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSignalBlocker>
#include <algorithm>

namespace report_helper_detail {

void showCritical(const QString& text)
{
    tav::dialogs().message({tav::MsgIcon::Critical, tav::MsgButtons::Ok, SetData::MessageTitle(), text});
}

// Hands out a reference to one process-wide value, so SetReportFolder writes through it and
// ReportFolder reads the same string. Empty means that no folder was set.
QString& reportFolderSetting()
{
    static QString folder;
    return folder;
}

// Upper limit of name and value pairs in params_, counting the company name.
constexpr int ReportParamEntries = 50;

// One clause of a condition text: every value quoted as text, the relation to the next clause after it.
QString conditionClause(const QString& field, QString op, QString value, QString relation, const QString& open,
                        const QString& close)
{
    // An empty operator becomes "=" and an empty relation "and": field a with value 5 gives "a =
    // '5' and".
    if (op.isEmpty())
        op = QStringLiteral("=");
    if (relation.isEmpty())
        relation = QStringLiteral("and");
    // The percent signs go on before the trim below, so blanks at the ends of a "like" value stay
    // inside them and take part in the match, while other values lose theirs.
    if (op == u"like")
        value = u'%' + value + u'%';
    return open.trimmed() + field.trimmed() + u' ' + op.trimmed() + QStringLiteral(" '") + value.trimmed() + u'\'' +
           close.trimmed() + u' ' + relation.trimmed();
}

// Sets the vertical place and the look; left and width keep their defaults unless the caller fills
// them in, as DefinePageFooter does for its slash.
tav::ReportBox staticBox(const QString& text, double top, double height, double fontSize, bool bold)
{
    tav::ReportBox box;
    box.kind = tav::ReportBoxKind::StaticText;
    box.text = text;
    box.top = top;
    box.height = height;
    box.fontSize = fontSize;
    box.bold = bold;
    box.alignment = Qt::AlignCenter;
    return box;
}

} // namespace report_helper_detail

// The result ends in a slash in both cases, because CreateReportFileName appends the name
// directly.
QString ReportHelper::ReportFolder()
{
    const QString& set = report_helper_detail::reportFolderSetting();
    if (!set.isEmpty())
        return set.endsWith(u'/') ? set : set + u'/';
    return QCoreApplication::applicationDirPath() + QStringLiteral("/rp/");
}

void ReportHelper::SetReportFolder(const QString& folder)
{
    report_helper_detail::reportFolderSetting() = folder;
}

const QString& ReportHelper::DefaultEntry()
{
    static const QString entry = QStringLiteral("默认格式");
    return entry;
}

const QString& ReportHelper::DefaultListEntry()
{
    static const QString entry = QStringLiteral("默认格式-不推荐");
    return entry;
}

QString ReportHelper::CreateReportFileName(const QString& reportName) const
{
    return ReportFolder() + reportName + QStringLiteral(".grf");
}

// Keeps a variant name a single part of a file name: separators, colons and ".." could lead out of
// the report folder, and control or format characters would make two names look alike in a list.
bool ReportHelper::IsValidVariantName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return false;
    return true;
}

// For report "sale", the file "sale-A.grf" gives "A"; the plain "sale.grf" is the default format
// and does not match. A longer report name with the same start also counts: "sale-x-A.grf" is
// listed as "x-A".
QStringList ReportHelper::ReportVariantNames(const QString& reportName) const
{
    const QString prefix = reportName + u'-';
    const QString suffix = QStringLiteral(".grf");
    QStringList names;
    const QDir dir(ReportFolder());
    // sub-folders and hidden entries count as the listing shows them
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The length test keeps prefix and suffix from overlapping; at exactly the combined length the
    // variant name is empty.
    for (const QString& e : entries)
        if (e.size() >= prefix.size() + suffix.size() && e.startsWith(prefix, Qt::CaseSensitive) &&
            e.endsWith(suffix, Qt::CaseSensitive))
            names << e.mid(prefix.size(), e.size() - prefix.size() - suffix.size());
    return names;
}

// Gives an empty text on success and otherwise the reason to show the user. Both names are checked
// before a path is built from them.
QString ReportHelper::RenameReportVariant(const QString& reportName, const QString& from, const QString& to) const
{
    if (!IsValidVariantName(from) || !IsValidVariantName(to) || to.isEmpty())
        return QStringLiteral("模板名称无效：%1").arg(to);
    const QString source = CreateReportFileName(reportName + u'-' + from);
    const QString target = CreateReportFileName(reportName + u'-' + to);
    if (!QFileInfo(source).isFile())
        return QStringLiteral("模板“%1”不存在").arg(from);
    // also a name that differs only in letter case: on a folder that ignores case it is the same file
    if (QFileInfo::exists(target) || ReportVariantNames(reportName).contains(to, Qt::CaseInsensitive))
        return QStringLiteral("模板“%1”已存在").arg(to);
    // QFile::rename does not overwrite an existing target, so a file that appears after the check
    // above ends in the error text.
    QFile file(source);
    if (!file.rename(target))
        return file.errorString();
    return {};
}

void ReportHelper::GetReportListNameIntoCombo(QComboBox* combo, const QString& reportName) const
{
    if (!combo)
        return;
    // Clearing and refilling would otherwise emit index changes for half-filled states; listeners
    // are also not told of the final choice of entry 0.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(ReportVariantNames(reportName));
    combo->addItem(DefaultEntry());
    combo->setCurrentIndex(0);
}

void ReportHelper::GetReportListName(QListWidget* listbox, const QString& reportName) const
{
    if (!listbox)
        return;
    listbox->clear();
    listbox->addItems(ReportVariantNames(reportName));
    listbox->addItem(DefaultListEntry());
    // Row 0 is the first variant, or the default entry when there are no variants.
    listbox->setCurrentRow(0);
}

// Number 2 picks rpt2.png and any other number rpt.png. A missing picture gives a null icon, so
// the entry shows its text alone.
QIcon ReportHelper::TemplateIcon(int number)
{
    const QString file = QCoreApplication::applicationDirPath() +
                         (number == 2 ? QStringLiteral("/image/rpt2.png") : QStringLiteral("/image/rpt.png"));
    return QFileInfo::exists(file) ? QIcon(file) : QIcon();
}

void ReportHelper::GetReportListNameToListView(QListWidget* ListView1, const QString& reportName) const
{
    if (!ListView1)
        return;
    ListView1->clear();
    const QIcon icon = TemplateIcon(1);
    // The list widget given to the constructor takes ownership of the item, so nothing here has to
    // delete it.
    for (const QString& name : ReportVariantNames(reportName))
        new QListWidgetItem(icon, name, ListView1);
    new QListWidgetItem(icon, DefaultListEntry(), ListView1);
    // Unlike the two lists above, this one starts without a current entry, so a caller must be
    // ready for none being chosen.
    ListView1->setCurrentRow(-1);
}

// A null result means the user has already been told why; callers should just stop.
std::unique_ptr<tav::Report> ReportHelper::CreateReport(const QString& reportName) const
{
    auto report = std::make_unique<tav::Report>();
    // a template that cannot be read is said, not shown as an empty report
    const tav::ReportResult loaded = report->loadFromFile(CreateReportFileName(reportName));
    if (!loaded.ok) {
        tav::dialogs().message(
            {tav::MsgIcon::Exclamation, tav::MsgButtons::Ok, SetData::MessageTitle(), loaded.error});
        return nullptr;
    }
    report->setConnection(SharedDataAccessor()->LocalDatabaseConnectionString());
    return report;
}

QString ReportHelper::CreateCondtionSQL(tav::Grid& ListCon) const
{
    // Commits the cell still being edited first, so that the model texts read below include it.
    ListCon.commitEdit();
    // A column the grid lacks reads as empty text. Without key_field or key_value every row is
    // then skipped; without the others the clause defaults apply.
    const auto cell = [&ListCon](int row, const char* field) {
        const int column = ListCon.columnIndex(QString::fromLatin1(field));
        return column < 0 ? QString() : ListCon.model()->text(row, column);
    };
    QList<ConditionRow> rows;
    for (int r = 0; r < ListCon.rowCount(); ++r) {
        ConditionRow row;
        for (const char* f : {"key_field", "cp_no", "key_value", "rel_no", "leftk", "rightk"})
            row.insert(QLatin1String(f), cell(r, f));
        rows.append(row);
    }
    return CreateCondtionSQL(rows);
}

QString ReportHelper::CreateCondtionSQL(const QList<ConditionRow>& rows)
{
    QString text;
    for (const ConditionRow& row : rows) {
        const QString field = row.value(QStringLiteral("key_field"));
        const QString value = row.value(QStringLiteral("key_value"));
        // A row without a field or a value adds nothing, not even its brackets, so a bracket
        // opened on a skipped row is missing from the text.
        if (field.isEmpty() || value.isEmpty())
            continue;
        text += u' ' + report_helper_detail::conditionClause(field, row.value(QStringLiteral("cp_no")), value,
                                                             row.value(QStringLiteral("rel_no")),
                                                             row.value(QStringLiteral("leftk")),
                                                             row.value(QStringLiteral("rightk")));
    }
    // With no usable row the text is empty and there is no relation to cut off.
    if (text.size() < 4)
        return {};
    text = text.trimmed();
    // "a = '1' and" becomes "a = '1' " with a blank left at the end, and "a = '1' or" becomes "a =
    // '1'". This holds for relations of two or three letters.
    text.chop(3); // the last clause's relation: "and", or " or" with its blank
    return text;
}

// Searches the rows for a kind_no equal to the name; it does not look at the record set's own
// columns. The cursor moves as a side effect: to the row found, or past the last row when there is
// none.
bool ReportHelper::IsHasField(const tav::RecordSetPtr& rs, const QString& feildName)
{
    if (!rs)
        return false;
    const int row = rs->find(QStringLiteral("kind_no"), feildName, 0);
    rs->moveTo(row < 0 ? rs->count() : row);
    return row >= 0;
}

void ReportHelper::ClearReportParams()
{
    params_.clear();
}

// Adds to what earlier calls left in params_; the company name goes in first, and only when the
// list is empty.
void ReportHelper::FillReportParams(const QVariantList& values)
{
    if (params_.isEmpty())
        params_ << QStringLiteral("companyName") << SetData::MessageTitle();
    // Values are read in twos, name then value. A last name without a value gets an empty one: {a,
    // 1, b} gives a = "1" and b = "".
    for (qsizetype j = 0; j < values.size(); j += 2) {
        // The company name takes one of the 50 places, so at most 49 pairs from callers fit;
        // further ones are dropped without a message.
        if (params_.size() / 2 >= report_helper_detail::ReportParamEntries)
            break;
        const QVariant& value = j + 1 < values.size() ? values[j + 1] : QVariant();
        params_ << values[j].toString() << (value.isNull() ? QString() : value.toString());
    }
}

// Clears the list after use, so the values of one report do not reach the next.
void ReportHelper::SetReportParams(tav::Report& report)
{
    ApplyReportParameters(report, params_);
    ClearReportParams();
}

// Names are compared trimmed and without regard to case, and the first matching pair wins. A
// parameter without a pair keeps the value it has in the design.
void ReportHelper::ApplyReportParameters(tav::Report& report, const QStringList& pairs)
{
    for (tav::ReportParameter& p : report.design().parameters) {
        const QString name = p.name.trimmed();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            if (pairs[i].trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                p.value = pairs[i + 1].trimmed();
                break;
            }
    }
}

void ReportHelper::CreateReportColumnsByRS(tav::Report& report, const tav::RecordSetPtr& rs,
                                           bool isBeginLowBound) const
{
    if (!rs)
        return;
    report.insertDetailGrid();
    // With isBeginLowBound false the first column is left out, which suits a record set that
    // starts with a row number such as the "x" of a local table.
    for (int i = isBeginLowBound ? 0 : 1; i < rs->fieldCount(); ++i) {
        const tav::FieldInfo& fd = rs->field(i);
        // A field the report already has is skipped along with its column, so repeated names or a
        // second call do not double them.
        if (report.fieldIndex(fd.name) >= 0)
            continue;
        const tav::ReportFieldType type = HelperFormats::FieldTypeIsNumeric(fd) ? tav::ReportFieldType::Float
                                          : HelperFormats::FieldTypeIsDatetime(fd)
                                              ? tav::ReportFieldType::DateTime
                                              : tav::ReportFieldType::Text;
        report.addField(fd.name, type);
        report.addColumn(fd.name, fd.name, fd.name, 1.4);
    }
}

// Sets titles, visibility, formats and footer totals from the dictionary entries of formName. It
// can be run again on the same report, since the totals it made before are removed first.
void ReportHelper::ApplyFieldDictionary(tav::Report& report, const QString& formName) const
{
    tav::ReportDesign& design = report.design();
    if (design.reportFooters.isEmpty())
        report.insertReportFooter().height = 0.5;
    QVector<tav::ReportBox>& boxes = design.reportFooters.first().boxes;
    // The "sum_" prefix marks the totals appended below; summary boxes with other names, such as a
    // template's own, are kept.
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [](const tav::ReportBox& b) {
                                   return b.kind == tav::ReportBoxKind::Summary &&
                                          b.name.startsWith(QStringLiteral("sum_"), Qt::CaseInsensitive);
                               }),
                boxes.end());
    const Helper& h = SharedHelper();
    // Counts from 1 because the parity of i places the totals below; the column itself is at i -
    // 1.
    for (int i = 1; i <= design.detail.columns.size(); ++i) {
        tav::ReportColumn& column = design.detail.columns[i - 1];
        const QString key = column.dataField;
        const FieldConfig entry = h.GetFieldConfig(formName, key);
        column.title = entry.ChineseName();
        column.visible = entry.IsVisible();
        // Is -1 when the report has no field of that name; the column still gets its title and
        // visibility, but no format or type is set.
        const int at = report.fieldIndex(key);
        if (entry.controlType() == u"CheckBox") {
            // a flag reads as the words a user says, never as the number it is kept as
            if (at >= 0)
                design.fields[at].type = tav::ReportFieldType::Boolean;
            continue;
        }
        if (entry.controlType() == u"TDBDate") {
            // dates read as in the date boxes and the grids: in the dictionary's format, where it gives one
            if (at >= 0 && !entry.FormatNo().trimmed().isEmpty())
                design.fields[at].format = h.GetFromatString(entry.FormatNo());
            continue;
        }
        if (entry.controlType() != u"TDBNumber")
            continue;
        const QString format = h.GetFromatString(entry.FormatNo());
        if (at >= 0)
            design.fields[at].format = format;
        tav::ReportBox sum;
        if (!TotalBoxOf(report, key, entry, sum))
            continue;
        sum.name = QStringLiteral("sum_") + key;
        sum.alignColumn = column.name;
        sum.format = format;
        sum.color = QColor(255, 0, 0);
        // Neighbouring totals are staggered: odd columns start at 0.06 and even ones at 0.01.
        sum.top = (i % 2) * 0.05 + 0.01;
        sum.height = 0.5;
        sum.alignment = Qt::AlignRight | Qt::AlignVCenter;
        boxes.append(sum);
    }
    // Must follow the loop, because it works on the titles set there.
    TellCodesFromNames(report);
}

// Decides whether a field may have a total and fills the box to match. The box is changed even
// when the result is false, so callers must discard it then, as both callers here do.
bool ReportHelper::TotalBoxOf(const tav::Report& report, const QString& field, const FieldConfig& entry,
                              tav::ReportBox& box)
{
    box.kind = tav::ReportBoxKind::Summary;
    box.dataField = field;
    // grams and carats, or one metal and another, are never added into one figure: the report
    // must carry what each row is counted in, or the column has no total
    box.unitField = entry.UnitOf();
    if (!box.unitField.isEmpty() && report.fieldIndex(box.unitField) < 0)
        return false;
    switch (HelperFormats::TotalOf(field, entry.FormatNo())) {
    case HelperFormats::FieldTotal::Sum:
        box.summary = tav::ReportSummaryFn::Sum;
        // The box may come from a template and carry a key from another kind of summary, which a
        // plain sum must not keep.
        box.keyField.clear();
        return true;
    case HelperFormats::FieldTotal::Last:
        // a balance adds up only as the last balance of each account the dictionary says it runs per
        if (entry.BalanceOf().isEmpty() || report.fieldIndex(entry.BalanceOf()) < 0)
            return false;
        // Account A with balances 10 then 15 and account B with 7 give 15 + 7 = 22, where a plain
        // sum would give 32.
        box.summary = tav::ReportSummaryFn::SumOfLast;
        box.keyField = entry.BalanceOf();
        return true;
    case HelperFormats::FieldTotal::None:
        break;
    }
    return false;
}

// Checks the sums already in the design against the dictionary and gives the captions of those
// removed, for the caller to report. Sums that stay are rewritten by TotalBoxOf with the
// dictionary's unit and key fields.
QStringList ReportHelper::DropMeaninglessTotals(tav::Report& report, const QString& formName) const
{
    const Helper& h = SharedHelper();
    QStringList dropped;
    // true when the box goes; a sum of a balance becomes the sum of each account's last balance
    const auto meaningless = [&](tav::ReportBox& b) {
        // Other kinds of box and other summary functions are left as they are.
        if (b.kind != tav::ReportBoxKind::Summary
            || (b.summary != tav::ReportSummaryFn::Sum && b.summary != tav::ReportSummaryFn::SumOfLast))
            return false;
        const FieldConfig entry = h.GetFieldConfig(formName, b.dataField);
        if (TotalBoxOf(report, b.dataField, entry, b))
            return false;
        const QString caption = entry.ChineseName().isEmpty() ? b.dataField : entry.ChineseName();
        // The same field may be summed in several sections, such as a group footer and the report
        // footer; its caption is listed once.
        if (!dropped.contains(caption))
            dropped << caption;
        return true;
    };
    const auto sweep = [&](tav::ReportSection& section) {
        section.boxes.erase(std::remove_if(section.boxes.begin(), section.boxes.end(), meaningless),
                            section.boxes.end());
    };
    tav::ReportDesign& design = report.design();
    for (QVector<tav::ReportSection>* sections :
         {&design.reportHeaders, &design.pageHeaders, &design.pageFooters, &design.reportFooters})
        for (tav::ReportSection& s : *sections)
            sweep(s);
    for (tav::ReportGroup& g : design.detail.groups) {
        sweep(g.header);
        sweep(g.footer);
    }
    return dropped;
}

// Field names and titles are copied into two lists of equal order, since the HelperCaches function
// works on lists; the titles are then written back by position, so their number must not change.
void ReportHelper::TellCodesFromNames(tav::Report& report)
{
    QVector<tav::ReportColumn>& columns = report.design().detail.columns;
    QStringList fields;
    QStringList titles;
    for (const tav::ReportColumn& c : columns) {
        fields << c.dataField;
        titles << c.title;
    }
    HelperCaches::TellCodesFromNames(fields, titles);
    for (qsizetype i = 0; i < columns.size(); ++i)
        columns[i].title = titles[i];
}

void ReportHelper::HideCostColumn(tav::Report& report) const
{
    const Helper& h = SharedHelper();
    HideCostColumn(report, [&h](const QString& name) { return h.IsCostField(name); });
}

// Can hide a column but never shows one. ApplyFieldDictionary assigns visible from the dictionary,
// so running it afterwards could bring a hidden column back. The test is on the column's name, not
// its dataField.
void ReportHelper::HideCostColumn(tav::Report& report,
                                  const std::function<bool(const QString&)>& isCostField) const
{
    for (tav::ReportColumn& c : report.design().detail.columns)
        if (isCostField(c.name))
            c.visible = false;
}

// A missing record set is an error the user sees, while an empty one adds no records and says
// nothing.
void ReportHelper::GRFetchRecordFromRecordset(tav::Report& report, const tav::RecordSetPtr& rs) const
{
    if (!rs) {
        report_helper_detail::showCritical(QStringLiteral("没有可供报表读取的记录集。"));
        return;
    }
    if (rs->isEmpty())
        return;
    struct Pair
    {
        QString field;
        int source;
    };
    // Source columns are looked up once, before the row loop. Report fields the record set does
    // not have are left out, and their values stay unset in the new records.
    QVector<Pair> pairs;
    for (const tav::ReportField& f : report.design().fields) {
        const int source = rs->fieldIndex(f.name);
        if (source >= 0)
            pairs.append({f.name, source});
    }
    for (int r = 0; r < rs->count(); ++r) {
        const int record = report.appendRecord();
        for (const Pair& p : pairs)
            report.setRecordValue(record, p.field, rs->value(r, p.source));
    }
}

// Changes the page settings of the design in memory; the template file is not written here.
void ReportHelper::SavePrintSetting(tav::Report& report, const QPrinter& printer) const
{
    report.design().page = tav::pageSettingsOf(printer);
}

bool ReportHelper::QuickPrint(tav::Report& report, QPrinter& printer) const
{
    const tav::ReportResult r = tav::printReport(report, printer);
    if (!r.ok)
        report_helper_detail::showCritical(r.error);
    return r.ok;
}

// Lays page number, slash and page count edge to edge: 4.78 + 1.4 = 6.18 is where the slash
// starts, and 6.18 + 0.4 = 6.58 where the count starts. The number is right-aligned so that it
// sits against the slash.
void ReportHelper::DefinePageFooter(tav::Report& report) const
{
    tav::ReportSection& footer = report.insertPageFooter();
    const auto variable = [](tav::ReportSystemVar v, double left, double width) {
        tav::ReportBox box;
        box.kind = tav::ReportBoxKind::SystemVar;
        box.systemVar = v;
        box.left = left;
        box.width = width;
        box.top = 0;
        box.height = 0.4;
        return box;
    };
    tav::ReportBox page = variable(tav::ReportSystemVar::PageNumber, 4.78, 1.4);
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
    tav::ReportBox slash = report_helper_detail::staticBox(QStringLiteral("/"), 0, 0.4, 0, false);
    slash.left = 6.18;
    slash.width = 0.4;
    tav::ReportBox date = variable(tav::ReportSystemVar::Date, 2.0, 8.2);
    date.color = Qt::black;
    footer.boxes << page << slash << variable(tav::ReportSystemVar::PageCount, 6.58, 1.4) << date;
}

// The title runs from 0.4 to 0.98 and so fits the section height of 1.0.
void ReportHelper::DefineReportHeader(tav::Report& report, const QString& str) const
{
    tav::ReportSection& header = report.insertReportHeader();
    header.height = 1.0;
    header.boxes << report_helper_detail::staticBox(str, 0.4, 0.58, 15, true);
}

// The box name makes repeated calls work: the first builds the header, later ones find the box and
// replace its text.
void ReportHelper::CreateConditionHeaderInReport(tav::Report& report, const QString& con) const
{
    const QString name = QStringLiteral("stbCondition");
    if (!report.boxByName(name)) {
        tav::ReportSection& header = report.insertReportHeader();
        header.height = 1.0;
        tav::ReportBox box = report_helper_detail::staticBox(QString(), 0.3, 0.3, 9, false);
        box.name = name;
        box.wordWrap = true;
        header.boxes << box;
        // A second, empty header section leaves a gap of 0.3 under the condition text.
        report.insertReportHeader().height = 0.3;
    }
    report.boxByName(name)->text = QStringLiteral("查询条件：") + con;
}

void ReportHelper::CopyReportCell(const tav::ReportDisplayViewer& display) const
{
    QGuiApplication::clipboard()->setText(display.currentCellText().trimmed());
}

// The one instance is made on first use, and its callers share one params_: values filled but not
// yet applied go to whichever report calls SetReportParams next.
ReportHelper& SharedReportHelper()
{
    static ReportHelper instance;
    return instance;
}
