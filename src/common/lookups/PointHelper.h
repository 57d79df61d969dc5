#pragma once
// The member points calculator: the points that sale lines earn one member, looked up per piece on the
// server (the amount that earns one point for that piece, member and the member's department), and the
// lines computed so far with their total. The sale windows compute their points with
// Helper::GetVipPoints; this class keeps a list of lines for callers that want one.

#include "Decimal.h"
#include "RecordSet.h"

#include <QString>

class PointHelper
{
public:
    PointHelper();

    const QString& vipNo() const { return vipNo_; }
    // Affects later look-ups only: lines already recorded keep their points.
    void SetVipNo(const QString& no);

    // The points of that amount of the piece (amount ÷ rate, unrounded; 0 without a rate), recorded
    // nowhere. A negative amount (a return) gives negative points.
    tav::Decimal GetSumPoints(const QString& serNo, const tav::Decimal& sumAmt) const;
    // The same, and the line (ser_no, amt, points) is recorded.
    tav::Decimal GetPoints(const QString& serNo, const tav::Decimal& amt);
    // The points of every recorded line added up exactly, then rounded to a whole number with halves
    // going to the even neighbour (2.5 gives 2, 3.5 gives 4, -2.5 gives -2).
    long long GetAllPoints() const;

    // The recorded lines, in the order they were computed.
    const tav::RecordSet& Lines() const { return *lines_; }

private:
    tav::Decimal GetPointRate(const QString& serNo) const;

    QString vipNo_;
    // Passed as the department of every look-up; nothing sets it, so the server takes the member's.
    QString deptNo_;
    tav::RecordSetPtr lines_;
};
