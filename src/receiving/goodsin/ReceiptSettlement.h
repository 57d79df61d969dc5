#pragma once
// The bills a supplier settlement is made on (the goods receipt and the back-from-factory bill): the
// settlement that refers to one, the uncheck that waits while it does, and the settlement window
// opened on a checked bill.

#include <QString>

class formHandler;

namespace ReceiptSettlement {

// The number of the settlement that refers to the bill; "" when none does.
QString Of(const QString& billNo);

// Unchecks the handler's bill unless a settlement refers to it; then the user is told which one.
// The server refuses such an uncheck as well.
void Uncheck(formHandler& handler, const QString& billNo);

// Opens the settlement of a checked bill: the one that refers to it, else a new one on it. The
// statement, with the bill number as $1, answers the bill when it is checked.
void Open(const QString& billNo, const QString& checkedQuery);

} // namespace ReceiptSettlement
