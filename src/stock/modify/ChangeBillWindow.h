#pragma once
// What the two change documents of stock pieces (price adjustment, attribute change) do alike on top
// of the bill-window base: a new bill takes the user's own department and the present time, an edited
// bill keeps its department (the plans number the lines on save); lines come in by scan (each serial
// once) or through the serial filter; labels print through the label window.

#include "BillWindow.h"
#include "RecordSet.h"

class ChangeBillWindow : public BillWindow
{
    Q_OBJECT

public:
    // The plan's header starts with dateData(0) "bill_date" and tcbData(0) "dept_no".
    explicit ChangeBillWindow(const bill::Plan& plan, QWidget* parent = nullptr);
    ~ChangeBillWindow() override;

    // The scan's last step: the found rows go after the lines unless the serial is a line already
    // (repeatKey shown with the serial); the scan box gets the focus back with its text selected.
    // Whether a line holds the serial already.
    bool HasSerial(const QString& serNo) const;
    void AppendScanned(const tav::RecordSetPtr& rows, const QString& serNo, const QString& repeatKey);
    void FilterSerNo();
    void LabelPrint();
    // The Save button's step: false when the bill was not saved.
    bool Save() { return OnSave(); }

protected:
    void AfterNew() override;
    void AfterEdit() override;
    // The scanned text; empty (nothing to do) when the box is empty or the bill is not being edited.
    QString ScannedText() const;
};
