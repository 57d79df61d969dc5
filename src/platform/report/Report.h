#pragma once
// A report: its design (what a template file holds) and, while it runs, its records. Records come
// either from the design's query on a local working database, run on a read-only connection that
// takes one SELECT and nothing else, or from the caller, who appends them in the fetch event.

#include "RecordSet.h"
#include "ReportModel.h"

#include <QVariant>
#include <functional>

namespace tav {

// The summary box of a footer section that stands under a detail column: the first aligned to it by
// name, or, without an alignment, totalling its field. Nullptr when none.
const ReportBox* totalUnder(const ReportSection& section, const ReportColumn& column);

class Report
{
public:
    Report();

    ReportDesign& design() { return design_; }
    const ReportDesign& design() const { return design_; }
    // Replaces the design; the records are dropped (they belong to the old fields).
    void setDesign(ReportDesign design);

    // Template files. A failed load leaves the report as it was.
    ReportResult loadFromFile(const QString& path);
    ReportResult saveToFile(const QString& path) const;

    // Record-source fields; names compare without regard to case.
    int fieldIndex(const QString& name) const;
    const ReportField* fieldByName(const QString& name) const;
    ReportField& addField(const QString& name, ReportFieldType type, const QString& format = {});

    // Detail grid
    void insertDetailGrid() { design_.hasDetailGrid = true; }
    int columnIndex(const QString& name) const;
    ReportColumn* columnByName(const QString& name);
    const ReportColumn* columnByName(const QString& name) const;
    ReportColumn& addColumn(const QString& name, const QString& title, const QString& dataField,
                            double width);
    void moveColumn(int from, int to);
    ReportGroup& addGroup(const QString& name, const QStringList& byFields);

    // Sections
    ReportSection& insertReportHeader();
    ReportSection& insertReportFooter();
    ReportSection& insertPageHeader();
    ReportSection& insertPageFooter();
    // Any box of any section by name, letter case ignored; nullptr when none.
    ReportBox* boxByName(const QString& name);
    const ReportBox* boxByName(const QString& name) const;

    // Parameters
    const ReportParameter* parameterByName(const QString& name) const;
    void setParameter(const QString& name, const QString& value); // added when missing

    // Record source: the working database file and, when given, a query in place of the design's.
    void setConnection(const QString& databasePath) { connection_ = databasePath; }
    const QString& connection() const { return connection_; }
    void setQueryText(const QString& sql) { queryText_ = sql; }
    const QString& queryText() const { return queryText_; }

    // Raised at the start of every run, then (when set) in place of the query: the handler
    // appends the records.
    std::function<void(Report&)> onInitialize;
    std::function<void(Report&)> onFetchRecord;

    // Fills the records afresh: the fetch handler when there is one, else the query, then puts them
    // in the order of the design's sort fields. A refused or failing query leaves no records and
    // says why.
    ReportResult fetch();
    // Records in the shape of the fields (Text as text, Integer 64-bit, Float exact decimal,
    // Boolean, DateTime); Null where a value was never set.
    const RecordSet& records() const { return *records_; }
    int recordCount() const { return records_->count(); }
    // In the fetch event: appends an empty record and gives its index.
    int appendRecord();
    // Sets a field of a record, converted to the field's type; unknown fields are ignored and a
    // Null value leaves the field unset.
    void setRecordValue(int record, const QString& field, const QVariant& value);
    QVariant recordValue(int record, const QString& field) const;
    void clearRecords();

    // A summary box's total over the records [from, to): Count a whole number, Min and Max the value
    // found, Sum, Average and SumOfLast an exact decimal; invalid when there is nothing to show (a
    // field the report lacks, no value, an average of none, a Sum or SumOfLast of records counted in
    // more than one unit of the box's unit field, a Sum of records none of which holds a figure; a Sum
    // of no records is 0).
    QVariant summaryValue(const ReportBox& box, int from, int to) const;
    // That total as the report shows it: in the box's format, else the field's.
    QString summaryText(const ReportBox& box, int from, int to) const;

    // What a box of a section shows for the record (field and memo boxes) and the records [from, to)
    // (totals): a static text as it stands, a memo with its "[#name#]" filled from the fields and
    // parameters; nothing for page numbers, dates and charts, which only the paper places.
    QString boxText(const ReportBox& box, int record, int from, int to) const;
    QString memoText(const QString& text, int record) const;

    // A value as the report shows it: in the given format, else the field's, else plain.
    QString displayText(int record, const QString& field, const QString& format = {}) const;
    QString formatValue(const QVariant& value, ReportFieldType type, const QString& format) const;
    static QVariant convertValue(const QVariant& value, ReportFieldType type);

private:
    // Whether the records [from, to) that hold a figure other than 0 in field all name one unit in
    // the box's unit field.
    bool oneUnit(const ReportBox& box, int field, int from, int to) const;
    void reshapeRecords();
    void sortRecords();
    ReportResult runQuery();

    ReportDesign design_;
    QString connection_;
    QString queryText_;
    RecordSetPtr records_;
};

} // namespace tav
