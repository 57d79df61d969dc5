#pragma once
// The program's help file: windows make it current when they are activated, F1 opens it with the
// desktop's viewer.

#include <QString>

namespace AppHelp {
// "CorvantideHelp.chm" of the program folder.
QString DefaultHelpFile();
void SetHelpFile(const QString& path);
const QString& HelpFile();
// Opens the current help file; false (and nothing shown) when it is missing or nothing can open it.
bool OpenHelp();
} // namespace AppHelp
