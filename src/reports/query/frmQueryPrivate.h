#pragma once
// The report window's state, shared by the files that make up the window: conditions, running,
// showing and templates.

#include "RecordSet.h"
#include "Report.h"
#include "frmQuery.h"

#include <QPointer>
#include <memory>

class ColumnSettingsPanel;
class ConditionPanel;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;

namespace tav {
class BoundText;
class FoldingToolBar;
class ReportDisplayViewer;
} // namespace tav

// A command button of the report area under its fixed name, added to the row.
QPushButton* queryCommandButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text);
// The same on a row of commands that folds what does not fit behind its "»".
QPushButton* queryCommandButton(tav::FoldingToolBar* bar, const char* name, const QString& text);

struct frmQuery::Private
{
    QString reportProc;
    QString reportModelNo;
    QString reportCaption;
    bool costAllowed = false;
    bool loaded = false;

    // the last answer of the report function; shownRS is what passes the local filter (resultRS
    // itself when there is none)
    tav::RecordSetPtr resultRS;
    tav::RecordSetPtr shownRS;
    std::unique_ptr<tav::Report> reportObject;

    QWidget* elsMain = nullptr;
    ConditionPanel* C1ECondition = nullptr;
    QWidget* c1eAdvanceCondition = nullptr;
    QLineEdit* txtChineseCondition = nullptr;
    tav::BoundText* txtAdvanceCondition = nullptr;
    QLabel* lblInf = nullptr;
    QListWidget* ListView1 = nullptr;
    tav::ReportDisplayViewer* GRDisplayViewer1 = nullptr;
    QLineEdit* txt_report_name = nullptr;
    QWidget* Pic_saveas = nullptr;
    QLineEdit* txt_saveas = nullptr;
    QCheckBox* Check_contect_rao = nullptr; // on the settings panel
    QWidget* C1Elastic1 = nullptr;           // the report area the floating frames stand in
    tav::FoldingToolBar* frameCommand = nullptr;
    ColumnSettingsPanel* Pic_setup = nullptr;
    QPushButton* cmdRepair = nullptr; // records the fields of the last result anew
    QPushButton* cmdshowdetail = nullptr;
    QPushButton* cmdchangecolor = nullptr;
    QPointer<QWidget> advanceDialog;
    // Column widths: the layout built in code fits them to its figures unless the user sized them
    // (on screen or in the settings), whose widths then go on to the next run of that layout.
    bool shownBuiltInCode = false;
    bool autoFitted = false;
    bool widthsByUser = false;
    // The report's printer settings: the template's page when loaded, the preview's page set-up
    // after it; saving a template writes them into the design.
    std::shared_ptr<QPrinter> printer;
};
