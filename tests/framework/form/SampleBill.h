#pragma once
// A small bill window as the bill windows are built: bound header controls named as they name them,
// two data grids, a display-only grid and the toolbar buttons the form services look for. Its key
// handlers and focus handlers call the entry-field procedures, as every window's do.

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "BoundPlainCombo.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridDropDown.h"

#include <QWidget>

struct SampleBill : QObject
{
    QWidget window;
    tav::BoundLabel* lblbill_no;
    tav::BoundText* txtbill_no;
    tav::BoundDate* txtbill_date;
    tav::BoundCombo* cbodept_no;
    tav::BoundNumber* txtamount;
    tav::BoundMemo* txtmemo;
    tav::BoundPlainCombo* cboKind;
    tav::BoundCheck* Chkok;
    tav::BoundText* txtcreate_man;
    tav::BoundImage* imgcheck;
    tav::BoundImage* Locked;
    tav::BoundContainer* frameMain;
    tav::BoundText* txtgoods_name; // in frameMain
    tav::BoundNumber* txtprice;    // in frameMain
    tav::BoundCombo* cbokind_no;   // in frameMain
    tav::BoundContainer* frameInner; // in frameMain
    tav::BoundText* txtinner;      // in frameInner
    tav::Grid* listGrid;
    tav::Grid* ListDept;
    tav::Grid* list_show;
    tav::GridDropDown* tdd_dept;
    tav::BoundButton* cmdedit;
    tav::BoundButton* cmddele;
    tav::BoundButton* cmdfirst;
    tav::BoundButton* cmdCancel;
    tav::BoundButton* cmdcancel;
    tav::BoundButton* cmdshown;  // toolbar button of a module that is switched on
    tav::BoundButton* cmdhidden; // toolbar button of a module that is switched off

    SampleBill();
    // Two departments, code and name, as a drop-down source gives them.
    static tav::RecordSetPtr depts();
    void show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
