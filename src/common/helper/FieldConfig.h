#pragma once
// One row of the field dictionary handed to a caller: how a window presents one data field.
// A snapshot: later changes of the dictionary do not reach objects already handed out.

#include "RecordSet.h"

#include <QString>

class FieldConfig
{
public:
    FieldConfig() = default; // every text empty, every flag false

    // The window name, "global", or empty when no row was found.
    const QString& modelNo() const { return modelNo_; }
    const QString& FiledName() const { return filedName_; }
    const QString& ChineseName() const { return chineseName_; }
    const QString& EnglishName() const { return englishName_; }
    const QString& controlType() const { return controlType_; }
    const QString& FormatNo() const { return formatNo_; }
    // For a running balance: the field of the account it runs per; empty otherwise.
    const QString& BalanceOf() const { return balanceOf_; }
    // For a quantity or weight counted in what each row names (a metal, grams or carats): the field
    // that names it; a total adds rows of one value of it only. Empty otherwise.
    const QString& UnitOf() const { return unitOf_; }
    bool IsVisible() const { return isVisible_; }
    void setIsVisible(bool v) { isVisible_ = v; }
    bool IsMustInput() const { return isMustInput_; }
    bool IsAllowFocus() const { return isAllowFocus_; }
    void setIsAllowFocus(bool v) { isAllowFocus_ = v; }

    // "ete_" + field name for a field that may take the focus, else empty.
    QString ExtrEditer() const;
    // "tdd_" + field name without its "_name" or "_no" ending, for combo fields only.
    QString DropDown() const;

    // Fills the object from the current row of rs (or the given row).
    void Init(const tav::RecordSet& rs);
    void Init(const tav::RecordSet& rs, int row);

private:
    QString modelNo_, filedName_, chineseName_, englishName_, controlType_, formatNo_, balanceOf_, unitOf_;
    bool isVisible_ = false;
    bool isMustInput_ = false;
    bool isAllowFocus_ = false;
};
