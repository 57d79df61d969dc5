#pragma once
// Fields and grid columns that hold a serial number (the bar code of a piece: the date, the metal
// code and a running number, seventeen characters as the numbering makes them) are wide enough to
// show a whole one by default; a cut serial reads as another piece's.

#include <QStringView>

class QFontMetrics;
class QWidget;

namespace tav {

// ser_no and its kin (original_ser_no, begin_ser_no, out_factory_ser_no …), letter case ignored.
bool holdsSerial(QStringView dataField);
// A text as wide as the longest serial: digits for the date and the number, the metal code's two
// letters as wide as letters come.
const QString& longestSerial();
// Pixels that show the longest serial in that font, with a field's margins.
int serialTextWidth(const QFontMetrics& fm);
// An entry field (a text box, a scan box) that holds serials gets at least that width.
void fitSerial(QWidget* field);

} // namespace tav
