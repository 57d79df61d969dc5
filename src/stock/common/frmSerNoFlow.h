#pragma once
// The history of one serial number: every bill that moved or changed the piece, reversals included,
// one row each, from the stock ledger, in date order; each row's amounts are what it did to the stock
// the user sees (in positive, out negative), so the footers are what that stock holds. A double-click opens the row's bill in its own window. The
// main window's serial box and the single-piece record call ShowForm(QString) by name on the one
// window registered as "frmSerNoFlow"; opened from the module tree it asks for the serial in its
// own box (Enter or 查询 shows its history).

#include <QWidget>

namespace tav {
class BoundText;
class Grid;
} // namespace tav

class frmSerNoFlow : public QWidget
{
    Q_OBJECT

public:
    explicit frmSerNoFlow(QWidget* parent = nullptr);
    ~frmSerNoFlow() override;

    // Shows the window (its tab in the main window) and loads the history of the serial.
    Q_INVOKABLE void ShowForm(const QString& ser_no);
    // Opens the bill of a history row in its window (the double-click's step).
    void OpenBill(int row);

    tav::Grid* listGrid() const { return listGrid_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The history of the serial typed into the window's box.
    void ShowTyped();

    tav::BoundText* txtSerNo_ = nullptr;
    tav::Grid* listGrid_ = nullptr;
    QString gridCaption_;
};
