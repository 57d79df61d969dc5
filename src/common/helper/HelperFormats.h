#pragma once
// Rounding, display formats of numbers and format kinds, the recent-date keys of searches, the cost
// right of a window, and the escaping of values written into request documents.
//
// Display formats use the notation of the grids and number controls: "0" a digit always shown,
// "#" a digit shown when significant, "," grouping of thousands, "." the decimal point.

#include "Decimal.h"
#include "RecordSet.h"

#include <QDate>
#include <QString>
#include <QVariant>

class HelperCaches;

class HelperFormats
{
public:
    // The type code the grids and reports know a field by (3 integer, 20 big integer, 5 double,
    // 131 numeric, 6 currency, 14 decimal, 7/133/134/135 dates and times, 2 small integer …).
    static int FieldTypeCode(const tav::FieldInfo& fd);
    static QString FieldNumberFormat(const tav::FieldInfo& fd);
    static bool FieldTypeIsNumeric(const tav::FieldInfo& fd);
    static bool FieldTypeIsDatetime(const tav::FieldInfo& fd);

    // Rounded to D decimals, halves away from zero.
    static tav::Decimal VRound(const tav::Decimal& value, int D);
    // Metal quantities are kept to the milligram: three decimals, the precision of the weight format.
    static constexpr int MetalDecimals = 3;
    static tav::Decimal MetalRound(const tav::Decimal& value);
    // VRound of the number written in S; 0 when S is not a number.
    static tav::Decimal SRound(const QString& S, int D);

    // Characters after the first "." of a format; 0 without one.
    static int GetDotQty(const QString& format);
    // Today and the 30 days before it as "yyyy/mm/dd" in the field kind_name, positioned on the last.
    static tav::RecordSetPtr GetDateKeyValues();
    // Display format of a format kind: "###,###,##0[.00…]", "yyyy/mm/dd" for DTE, empty for none.
    QString GetFromatString(const QString& formatType) const;
    // What a total of a field is, for every total a user reads (grid footers, report totals and
    // subtotals on screen, on paper and in a workbook, the bill search's sum line, a chart's bars):
    // Sum where the field dictionary marks it a quantity, weight, line amount or points (format kinds
    // qty, wgt, amt, point); Last for a running balance (bal), whose total is the last balance, never
    // the balances added (a chart's bar takes it; the footers and report totals show none); None for
    // everything else. A line number or a code (seq, …seq_no, line_no,
    // …_no, …_id) is None whatever its kind; so are a price of one piece (prc), rates and discounts
    // (rate), bounds (bound), levels (level) and ordinal numbers (num). A field without a kind is judged
    // by its name. What a summed field's figures are counted in (a metal, grams or carats) is the field
    // dictionary's unit_of: a total adds rows of one unit only.
    enum class FieldTotal
    {
        None,
        Sum,
        Last
    };
    static FieldTotal TotalOf(const QString& dataField, const QString& formatKind);
    // TotalOf(…) == Sum: the field is added up.
    static bool IsSummedField(const QString& dataField, const QString& formatKind);
    // Escapes &, <, > and " for an attribute value of a request document and trims blanks.
    static QString XMLCodeRepalce(const QString& str);

    // Escapes a value for an attribute of a request document without changing it otherwise:
    // &, <, >, " and the line breaks (which an XML reader would turn into blanks).
    static QString XmlAttributeText(const QString& str);
    // Writes a number with a display format such as "###,###,##0.00", "0.0%" or "##########0.000".
    static QString FormatNumber(const tav::Decimal& value, const QString& format);
    // Writes a date or time with a date format such as "yyyy/mm/dd" or "yyyy-mm-dd hh:nn:ss".
    static QString FormatDate(const QDateTime& value, const QString& format);

protected:
    // Format kinds come from the caches' copy.
    explicit HelperFormats(const HelperCaches& caches) : caches_(caches) {}
    ~HelperFormats() = default;

private:
    const HelperCaches& caches_;

    static QString FormatDateKey(int days);
    int GetFormatDecimals(const QString& formatType) const;
};
