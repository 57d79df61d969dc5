#pragma once
// The serial filter: one shared dialog that a bill window opens for its grid and department to take
// in one step every piece of the department's stock matching a range of serials, a bill, a counter,
// a tray or a goods name. The pieces found are appended after the grid's lines; pieces the grid
// holds already are skipped. Each opening re-targets the dialog; it writes only while that grid
// takes rows for the entry it was opened for (tested at opening and again at each OK).
//
//   frmSerFilter::Instance().ShowForm(listGrid(), deptNo, {}, {}, {});

#include "PickTarget.h"

#include <QWidget>

namespace tav {
class BoundCombo;
class BoundText;
} // namespace tav

class frmSerFilter : public QWidget
{
    Q_OBJECT

public:
    ~frmSerFilter() override;

    // The one dialog, made on first use.
    static frmSerFilter& Instance();
    // The dialog is not shown when the grid does not take rows ("main.searchSerNo.message").
    // goods_id_type is accepted and not used.
    Q_INVOKABLE void ShowForm(tav::Grid* grid, const QString& dept_no, const QString& store_no,
                              const QString& box_no, const QString& goods_id_type);

    tav::BoundText* Text(int index) const;
    tav::BoundCombo* Combo(int index) const;
    tav::Grid* TargetGrid() const { return target_.grid(); }

    // The buttons' steps.
    void OK();
    void Clear();

protected:
    void changeEvent(QEvent* event) override;

private:
    frmSerFilter();

    PickTarget target_;
    QString deptNo_;
    QList<tav::BoundText*> texts_;
    tav::BoundCombo* store_ = nullptr;
    tav::BoundCombo* box_ = nullptr;
};
