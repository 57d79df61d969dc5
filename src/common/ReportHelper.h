#pragma once
// The report windows' shared building blocks on top of the report kit: template names and lists,
// report fields and detail columns from a record set, the records of a record set fed into a
// report, cost columns hidden from users without the cost right, page settings exchanged with the
// printer, the pieces of a layout built in code, and the text of a condition grid.

#include "RecordSet.h"
#include "Report.h"

#include <QMap>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

class FieldConfig;
class QComboBox;
class QIcon;
class QListWidget;
class QPrinter;

namespace tav {
class Grid;
class ReportDisplayViewer;
} // namespace tav

class ReportHelper
{
public:
    // The template folder: the program folder's "rp/" unless set otherwise (tests, other folders).
    static QString ReportFolder();
    static void SetReportFolder(const QString& folder);

    // The fixed list entry that stands for a family's base template.
    static const QString& DefaultEntry();
    // The fixed entry of list boxes and list views: the base template, or the layout built in code
    // when there is none.
    static const QString& DefaultListEntry();

    // ReportFolder + reportName + ".grf".
    QString CreateReportFileName(const QString& reportName) const;
    // Whether a typed variant name can become a file of the template folder: not empty, no path
    // separator, no "..", no control characters, so no file outside the folder is ever named.
    static bool IsValidVariantName(const QString& name);
    // The variants of a family in the order of the folder listing: the text between
    // reportName + "-" and ".grf" (case counting) of every entry of the template folder.
    QStringList ReportVariantNames(const QString& reportName) const;
    // Renames a variant's file: refused (with the reason) when either name is not a valid variant
    // name, the variant does not exist, or a file of the new name exists; a failed rename leaves
    // the old file as it was, so no template is ever lost.
    QString RenameReportVariant(const QString& reportName, const QString& from, const QString& to) const;
    // Fills the combo with the variants and "默认格式" after them and selects the first entry,
    // once (a variant with an empty name first stays selected).
    void GetReportListNameIntoCombo(QComboBox* combo, const QString& reportName) const;
    // The list box: the variants and "默认格式-不推荐", the first entry selected.
    void GetReportListName(QListWidget* listbox, const QString& reportName) const;
    // The list view: the variants and "默认格式-不推荐" with icon 1 of its icon store ("image/rpt.png",
    // icon 2 "image/rpt2.png" of the program folder), nothing selected.
    void GetReportListNameToListView(QListWidget* ListView1, const QString& reportName) const;
    // The icons of the template list view, by number (1 or 2); an empty icon when the file is missing.
    static QIcon TemplateIcon(int number);
    // A new report on the template reportName (none after a box when it cannot be loaded).
    std::unique_ptr<tav::Report> CreateReport(const QString& reportName) const;

    // The condition of a grid of conditions (columns key_field, cp_no, key_value, rel_no, leftk,
    // rightk), for showing: each row with a field and a value as one clause, the last relation cut.
    // The text is never sent to a server: it quotes values without doubling quotes inside them.
    QString CreateCondtionSQL(tav::Grid& ListCon) const;
    using ConditionRow = QMap<QString, QString>;
    static QString CreateCondtionSQL(const QList<ConditionRow>& rows);
    // Whether a row of rs has kind_no equal to feildName; rs then stands on it.
    static bool IsHasField(const tav::RecordSetPtr& rs, const QString& feildName);

    // The shared report-parameter table (names and values, 50 entries used).
    void ClearReportParams();
    // Appends name/value pairs; an empty table starts with "companyName" and the company name.
    void FillReportParams(const QVariantList& values);
    // Gives the report's parameters the values of the table (first match wins, names trimmed and
    // compared without case), then empties the table.
    void SetReportParams(tav::Report& report);
    const QStringList& ReportParams() const { return params_; }
    // The rule both the table and the print window follow: pairs is a flat list name, value,
    // name, value …; every report parameter whose trimmed name equals a listed name without regard
    // to case takes the trimmed value of the first such entry; others keep their value.
    static void ApplyReportParameters(tav::Report& report, const QStringList& pairs);

    // Adds a report field and a detail column 1.4 cm wide for every field of rs that the report
    // lacks, from its first field, or its second when isBeginLowBound is false. Numbers become
    // decimal fields, dates date-and-time fields, everything else text. Nothing when rs is none.
    void CreateReportColumnsByRS(tav::Report& report, const tav::RecordSetPtr& rs,
                                 bool isBeginLowBound) const;
    // The field dictionary's dress of the detail columns, by the rows of formName (a window or a
    // report module) or else the global ones: titles, shown or hidden (a field the dictionary does not
    // know is hidden, untitled), number and date formats, check-box fields read as 是/否, a code column
    // titled apart from its name column, and a red total in the first report footer ("sum_" + field,
    // neighbours at two heights) under every column whose field adds up (a running balance as the sum of
    // each account's last balance, where the report holds its account). The totals of an earlier
    // pass go first, so a second pass gives one set, not two.
    void ApplyFieldDictionary(tav::Report& report, const QString& formName) const;
    // Takes out every sum (report and group footers) over a field whose sum means nothing by formName's
    // dictionary (a price of one piece, a rate, a code, a running balance whose account the dictionary
    // does not name), whoever put it there: a saved template, a print template, the column settings. A
    // sum of a balance whose account the report holds becomes the sum of each account's last balance.
    // Gives the captions of the fields whose sums went, each once.
    QStringList DropMeaninglessTotals(tav::Report& report, const QString& formName) const;
    // Makes box the total of field as the dictionary entry says it adds up: a sum, the sum of the last
    // balance of each account (a running balance of an account the report holds); false when the
    // field has no total.
    static bool TotalBoxOf(const tav::Report& report, const QString& field, const FieldConfig& entry,
                           tav::ReportBox& box);
    // A code column and its name column under one title (部门 for dept_no and dept_name) are titled
    // apart ("部门编号"), as the grids tell them; after the titles came from the field dictionary.
    static void TellCodesFromNames(tav::Report& report);
    // Hides every detail column named after a cost field; hidden columns neither show, print nor
    // export, and totals placed under them are left out.
    void HideCostColumn(tav::Report& report) const;
    void HideCostColumn(tav::Report& report, const std::function<bool(const QString&)>& isCostField) const;
    // For the report's record-fetch event: appends one record per row of rs, each report field
    // taking the value of the record-set field of the same name (letter case ignored), converted
    // to the field's type; Null values stay unset. A missing record set shows a box.
    void GRFetchRecordFromRecordset(tav::Report& report, const tav::RecordSetPtr& rs) const;
    // The printer's page settings become the report's; the report's become the printer's and the
    // report prints at once, without a dialog.
    void SavePrintSetting(tav::Report& report, const QPrinter& printer) const;
    bool QuickPrint(tav::Report& report, QPrinter& printer) const;

    // Pieces of a layout built in code: the page footer (page number "/" page count, the date and
    // time), a report header with a bold title, a header with "查询条件：" and the condition.
    void DefinePageFooter(tav::Report& report) const;
    void DefineReportHeader(tav::Report& report, const QString& str) const;
    void CreateConditionHeaderInReport(tav::Report& report, const QString& con) const;
    // The trimmed text of the viewer's current cell becomes the clipboard's text.
    void CopyReportCell(const tav::ReportDisplayViewer& display) const;

private:
    QStringList params_; // flat: name, value, name, value …
};

// The program's one ReportHelper.
ReportHelper& SharedReportHelper();
