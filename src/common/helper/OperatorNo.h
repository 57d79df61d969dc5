#pragma once
// The logged-in employee's number, set by the login window when the login succeeds and kept for the
// whole run. Helper passes it as "empl_no" to the server, which checks it against the session.

#include <QString>

const QString& OperatorNo();
void SetOperatorNo(const QString& emplNo);

// The logged-in employee's name, set with the number; shown where a bill names its maker or checker.
const QString& OperatorName();
void SetOperatorName(const QString& name);
