#pragma once
// What the sale's coupon and trade-in dialogs share: their frame (a fixed dialog with the entry
// container C1Elastic1), their OK and Cancel buttons, and the sale window behind the grid they write to.

#include <functional>

class BillWindow;
class QDialog;
class QVBoxLayout;
class QString;
class QWidget;

namespace tav {
class BoundContainer;
}

namespace sale_dialog {

// Names and titles the dialog and gives it the container its fields go into; *outer is its layout.
tav::BoundContainer* Frame(QDialog& dialog, const char* name, const QString& title, QVBoxLayout** outer);
// cmdsure runs sure; cmdCancel closes without writing anything.
void SureAndCancel(QDialog& dialog, QVBoxLayout* outer, const std::function<void()>& sure);
// Enter moves on like Tab in every entry field of the dialog that does not act on Enter itself, so
// that Enter never reaches the dialog's default button; a field that gets the focus shows its text
// selected.
void EnterMovesOn(QDialog& dialog);
// The bill window that holds the grid (the retail sale), or nullptr.
BillWindow* SaleWindowOf(QWidget* grid);

} // namespace sale_dialog
