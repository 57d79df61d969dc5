#pragma once
// The rules of a coupon batch's code ranges, apart from the window: a code valid in two ranges would be
// money given away twice. Codes compare as the sale's coupon look-up compares them: codes of one length,
// upper-cased, character by character; a range holds its bounds.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tav {
class GridModel;
}

namespace cashticket {

// One row of the range grid as typed (codes trimmed).
struct Range
{
    QString begin;
    QString end;
    QDate beginDate; // invalid when empty
    QDate endDate;
    QString value;   // the face value as typed ("" when empty)
    bool filled = false; // the row holds anything of a range (codes, dates, value or remark)
};

// What a check found. row is -1 when all is well.
struct Finding
{
    int row = -1;
    int otherRow = -1;     // the earlier row a range overlaps
    long localMessage = 0; // a message of the program's string table, or
    QString messageKey;    // a database message whose {0} is the row number (1-based)
    bool ok() const { return row < 0; }
    // The database message's arguments: the row and, for an overlap, the earlier row (both 1-based).
    QStringList messageArgs() const;
};

// The rows of the range grid.
QList<Range> ReadRanges(const tav::GridModel& grid);

// The first later row that shares a code with an earlier one: its begin or end code lies in the earlier
// range, or it lies around it. The earlier range counts once its two codes are typed (of one length, the
// end not below the begin); a begin or an end of the later row counts as soon as it is typed, alone or
// with the other, except in a pair typed in reverse (the begin past the end: a row being changed), which
// is judged once both its codes stand right. The database message "cashTicket.range.overlapInBill" names
// both rows; what was typed stays for the user to put right.
Finding FindOverlap(const QList<Range>& rows);

// Before a save, every row that holds anything: both codes (the database message), codes of the batch's
// one length (12007), end code not below the begin code (12004), both dates (the database message), the
// end date not before the begin date (12003), a face value above zero (the database message), and no two
// ranges sharing a code (the overlap above).
Finding CheckForSave(const QList<Range>& rows);

} // namespace cashticket
