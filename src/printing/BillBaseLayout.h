#pragma once
// The base layout of a bill kind that has no template yet, built from the working tables in which
// the bill window keeps the bill on screen: the company name and the bill's name on top, the header
// fields two to a row, the lines of the first grid as the detail grid with their number totals,
// the page number below; fixed texts are field names, shown in the window's words by the print
// window. A shop starts its first template from it in the designer.

#include <QString>
#include <memory>

namespace tav {
class Report;
}

// Nullptr when the window has written no header table (no bill shown yet).
std::unique_ptr<tav::Report> BuildBaseBillLayout(const QString& windowName, const QString& title);
