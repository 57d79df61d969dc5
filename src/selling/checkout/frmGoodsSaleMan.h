#pragma once
// The salesmen of a sale: the selling shop's employees, ticked ones sharing the sale equally (shares
// may be typed over). OK writes the ticked rows into the calling bill's salesman grid; Cancel leaves it.
// One picker serves the program and keeps the last shop's list, so the same shop asks the server once.

#include "RecordSet.h"

#include <QDialog>
#include <QPointer>

namespace tav {
class BoundText;
class Grid;
} // namespace tav

class frmGoodsSaleMan : public QDialog
{
    Q_OBJECT

public:
    explicit frmGoodsSaleMan(QWidget* parent = nullptr);
    ~frmGoodsSaleMan() override;

    // Loads the shop's salesmen (from the server only for another shop than last time), shows them
    // with the server's ticks and shares, and waits for OK or Cancel.
    Q_INVOKABLE void ShowForm(const QString& deptNo, tav::Grid* list);

    // Every ticked row gets the equal share, every other row 0.
    void ShareSalesEqually();
    // Ticks the first row of that employee number and shares again; nothing for an unknown number.
    void TickSalesmanByNumber(const QString& emplNo);
    // The ticked rows into the caller's grid (emptied when none is ticked), then hides the picker.
    void Confirm();

    tav::Grid* ListMan() const { return listMan_; }
    tav::BoundText* EmplBox() const { return txtempl_no_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<tav::Grid> caller_;
    QString dept_;
    tav::RecordSetPtr salesmen_;
    tav::Grid* listMan_ = nullptr;
    tav::BoundText* txtempl_no_ = nullptr;
};
