#pragma once
// The report windows' shared building blocks on top of the report kit: report fields and detail
// columns from a record set, the records of a record set fed into a report, cost columns hidden
// from users without the cost right, and page settings exchanged with the printer.

#include "RecordSet.h"
#include "Report.h"

#include <functional>

class QPrinter;

class ReportHelper
{
public:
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
};

// The program's one ReportHelper.
ReportHelper& SharedReportHelper();
