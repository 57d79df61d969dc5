#pragma once
// The shared service object of the client: procedure calls, numbering, look-ups and drop-down
// sources, messages, the field dictionary, number formats, formulas, the form registry and run rights.
// Exactly one exists in a run (SharedHelper), created on first use. Its members are grouped by
// concern into the base classes below, each in files of its own.

#include "HelperCaches.h"
#include "HelperDepts.h"
#include "HelperFormats.h"
#include "HelperFormulas.h"
#include "HelperLookups.h"
#include "HelperMessages.h"
#include "HelperProcedures.h"
#include "HelperRegistry.h"
#include "HelperServices.h"
#include "HelperStock.h"

class Helper : public HelperCaches,
               public HelperMessages,
               public HelperFormats,
               public HelperProcedures,
               public HelperServices,
               public HelperRegistry,
               public HelperFormulas,
               public HelperStock,
               public HelperLookups,
               public HelperDepts
{
public:
    Helper();
    ~Helper();
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
};

// The program's one Helper, created on first use; creating it loads its caches from the server
// (module table, cost fields, field dictionary, messages, format kinds, serial-number prefix).
Helper& SharedHelper();
// The shared Helper when one exists already; nullptr otherwise (never creates one).
Helper* ExistingSharedHelper();
// Drops the shared Helper; the next use creates a new one (after the connection settings change).
void ReleaseSharedHelper();
