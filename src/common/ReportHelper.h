#pragma once
// The report windows' shared building blocks on top of the report kit: report fields and detail
// columns from a record set, the records of a record set fed into a report, cost columns hidden
// from users without the cost right, and page settings exchanged with the printer.

#include "RecordSet.h"
#include "Report.h"

#include <QStringList>
#include <QVariantList>
#include <functional>

class QComboBox;
class QPrinter;

class ReportHelper
{
public:
    // The template folder: the program folder's "rp/" unless set otherwise (tests, other folders).
    static QString ReportFolder();
    static void SetReportFolder(const QString& folder);

    // The fixed list entry that stands for a family's base template.
    static const QString& DefaultEntry();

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

private:
    QStringList params_; // flat: name, value, name, value …
};

// The program's one ReportHelper.
ReportHelper& SharedReportHelper();
