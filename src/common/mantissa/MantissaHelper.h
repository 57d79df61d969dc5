#pragma once
// The price-tail engine: finds the price section of a value on the server (the latest checked
// setting that selects the operator's department), keeps the sections it found with their rules,
// and replaces the tails of single values or of a whole grid column.
//
// The sections it keeps serve until the login changes, or until this program saves, checks or
// unchecks a setting or a rule (Reset): a setting changed on another workstation takes effect here
// for sections not yet kept, and for all of them after the next login.

#include "Decimal.h"

#include <QString>
#include <memory>
#include <set>
#include <vector>

class CMantissaSection;

namespace tav {
class Grid;
}

class MantissaHelper
{
public:
    MantissaHelper();
    ~MantissaHelper();
    MantissaHelper(const MantissaHelper&) = delete;
    MantissaHelper& operator=(const MantissaHelper&) = delete;

    // The value with its tail replaced by the rules of its section; unchanged when it is 0 or lies
    // in no section.
    tav::Decimal Calculate(const tav::Decimal& value);
    // Replaces the value of columnName in every row of the grid by Calculate of it. Empty cells stay
    // empty; a cell that holds no number is left as it is and named at the end of the pass.
    void AdjustMantissInGrid(tav::Grid& grid, const QString& columnName);
    // Forgets every section kept: the next value asks the server again.
    void Reset();

    // Calls to the server since the engine was made (for tests and measurements).
    int ServerCalls() const { return serverCalls_; }

private:
    const CMantissaSection* GetSection(const tav::Decimal& value);
    const CMantissaSection* FindSection(const tav::Decimal& value) const;
    const CMantissaSection* CreateSection(const tav::Decimal& value);
    void ReportInitializeFailure();
    // Shown once per grid pass: the rows after the first failure would only repeat it.
    void ReportFailure(const QString& text);

    std::vector<std::unique_ptr<CMantissaSection>> sections_;
    QString sessionToken_; // the login the kept sections were found for
    int serverCalls_ = 0;
    // Within one grid pass: values the server had no section for, and whether a section that could not
    // be loaded was reported already, so a column of equal prices costs one question and one message.
    bool inPass_ = false;
    bool failureShown_ = false;
    std::set<tav::Decimal> misses_;
};

// The program's one engine, made on first use.
MantissaHelper& SharedMantissaHelper();
