#pragma once

#include "ErrorState.h"
#include "RecordSet.h"

namespace tav {

// The outcome of one statement on a server or local database.
struct StatementResult
{
    bool ok = false;
    ErrorInfo error;   // when !ok
    RecordSetPtr rows; // rows and fields; no fields for commands
    bool hasColumns() const { return rows && rows->fieldCount() > 0; }
};

} // namespace tav
