#pragma once
// Fee items: a serial number of its own for a fee, tied to a catalogue entry and sold at its label
// price without stock, kept as records of model "FeeManagement" whose key is the typed serial. A record
// is saved only with a goods id the catalogue knows: one confirmed in this record (the field still shows
// it), or the stored one of a record shown and edited.

#include "BillWindow.h"

class frmFeeManagement : public BillWindow
{
    Q_OBJECT

public:
    explicit frmFeeManagement(QWidget* parent = nullptr);
    ~frmFeeManagement() override;

    // Leaving the serial: a serial that stock holds is told, and the focus goes back to it. True then.
    bool CheckSerNo();
    // Leaving the goods id: the catalogue entry fills the fields named like its columns and confirms the
    // id, or the unknown id is told.
    void CheckGoodsID();
    // Whether the goods id on the window may be saved.
    bool GoodsIdConfirmed() const;

protected:
    void AfterNew() override;
    void AfterEdit() override;
    bool OnSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString confirmedGoodsId_; // found in the catalogue while this record is entered
    QString storedGoodsId_;    // the goods id of the record shown when Edit began
    // The focus is on its way back to the serial: the field it passed through on the way out was not
    // left by the user and is not checked.
    bool backToSerial_ = false;
};
