#pragma once
// Binding a window's controls and grids to data fields: request documents, bill answers,
// containers and dressing from the field dictionary.
//
// Windows are passed as their top widget; its objectName is the form name (frmGoodsIn …) that keys
// the field dictionary, the module table and the working-database copies. Controls are found by
// kind and name (tav::boundControls); a data grid is a grid control whose name does not begin with
// "list_" in any letter case, and its result set and request parameter are both named by its name
// from the fifth character on ("listGrid" → "Grid").

#include "DataSet.h"
#include "RecordSet.h"

#include <QString>

#include <functional>
#include <utility>
#include <optional>

class QWidget;

namespace tav {
class Grid;
class GridDropDown;
} // namespace tav

class FormBinding
{
public:
    // Actions of sp_<model>_show, passed by their code.
    enum ShowAction { BYNO = 0, FIRST = 1, PRE = 2, NEXT = 3, LAST = 4, INI = 5, BYSER = 6 };
    static QString ActionText(int actionMode);

    // --- request documents and the bill save
    // The header document of every bound control of the window, in control order. Reading the
    // controls may change them: an empty number becomes 0, an empty date today. Empty when a
    // control that claims a value kind cannot be read (the document cannot be built).
    QString BuildMainXMl(QWidget* v_FormName);
    // The same for the controls whose immediate container is named containerName (letter case counts).
    QString BuildMainXMlOnContainer(QWidget* v_FormName, const QString& containerName);
    // True when every control marked "*" holds a value; else shows "main.mustInput.empty" for the
    // first empty one in control order, gives it the focus and answers false.
    bool ValidateMustInput(QWidget* currentForm);
    // The save or delete call of a bill; the answer refills the window as for action INI. False
    // when the server gave no answer (its failure stays pending) or a document could not be built
    // (nothing is sent; the failure is pending as "main.document.invalid").
    bool OperateBillData(QWidget* currentForm, const QString& queryName, const QString& OperateMode,
                         const QString& keyValue);

    // --- bill answers into the window
    void QueryDataToForm(QWidget* currentForm, const QString& queryName, int actionMode, const QString& keyNo);
    // Puts an answer of sp_<model>_show on the window as QueryDataToForm does with the answer it asked for.
    void FillQueryResultToForm(QWidget* currentForm, const DataSetPtr& answer, int actionMode);
    void ConfigFormWithNoMainData(QWidget* currentForm, int actionMode);
    void FillDataToMainControl(QWidget* ctl, const tav::RecordSetPtr& rs);
    void FillMainDataToForm(QWidget* currentForm, const tav::RecordSetPtr& rs);
    void SetControlDefault(QWidget* ctl);
    // A field that names a person or partner (customer, supplier, factory, employee, salesman,
    // receiving shop): it starts a new record without a choice.
    static bool NamesPersonOrPartner(const QString& dataField);

    // --- containers
    void FillRsToContainer(QWidget* Form, const QString& containerName, const tav::RecordSetPtr& rs, bool isTag);
    tav::RecordSetPtr CreateRSStructureFromContainer(QWidget* frm, const QString& containerName);
    tav::RecordSetPtr CreateRSFromContainer(QWidget* frm, const QString& containerName, bool isTag);
    void ClearControlsOnContainer(QWidget* Form, const QString& containerName);

    // --- dressing from the field dictionary
    // The CJK font every control is given.
    static QString DefaultFontName();
    void FormatForm(QWidget* currentForm, bool isAllowCost);
    void FormatControl(QWidget* ctl, bool isAllowCost);
    // What a header field bound to a list answers a text none of its rows shows: the field by its
    // caption and the text typed ("main.list.notListed"); a field without a caption of its own gets
    // the grids' words.
    static void ShowNotListed(QWidget* field, const QString& typed);
    // Where a text a list field refuses names a row of another place (a tray of another counter): the
    // function answers that place's caption and name for such a text ({} when the text names no row
    // at all), and ShowNotListed says "…不属于…" instead of "…不存在".
    using NotUnder = std::function<std::pair<QString, QString>(const QString& typed)>;
    static void SetNotUnder(QWidget* field, NotUnder notUnder);
    // The caption a user reads for a header field: the label the window puts beside it (its own word
    // where two fields share a data field, 移柜单's 目标托盘), else the field dictionary's word for
    // the list's name field or the data field. Messages name header fields by it.
    static QString CaptionOf(QWidget* field);
    void ConfigGrid(QWidget* ctl, const tav::RecordSetPtr& rs);
    void InitGrid(QWidget* ctl);
    tav::RecordSetPtr GetGridConfig(const QString& formName);
    void QueryDropDownDataToForm(QWidget* currentForm);
    // The last grid drop-down of the window named exactly name; nullptr when none.
    tav::GridDropDown* GetTBDropDown(QWidget* form, const QString& name);
    // Gives a panel a caption strip of its own (a title bar above its contents) or takes it away.
    void SetControlCaptionStyle(QWidget* controlName, bool setTrue);

    // The form a control belongs to: its top widget below any window frame or MDI sub-window.
    static QWidget* FormOf(QWidget* ctl);
    // A data grid of a bill window (see above); nullptr for every other control.
    static tav::Grid* DataGrid(QWidget* ctl);

protected:
    FormBinding() = default;
    ~FormBinding() = default;
    FormBinding(const FormBinding&) = delete;
    FormBinding& operator=(const FormBinding&) = delete;

private:
    std::optional<QString> ControlToXmlAttribute(QWidget* ctl);
    void FillDetailGrid(tav::Grid* grid, const QString& resultName, const tav::RecordSetPtr& rs);
    void FormatPushButton(QWidget* button);
};
