#pragma once
// The bill search window "单据查询": up to five condition rows (field, operator, value, and the
// relation to the next row) over the search view of one bill kind; the server checks and runs the
// conditions, which travel as a condition document, never as SQL text. The bills found are shown in
// the report kit's display viewer with a sum line; a double-click loads one into the bill window
// that asked, a right-click copies a cell, and the result exports as a workbook.

#include "RecordSet.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;

namespace tav {
class Report;
class ReportDisplayViewer;
} // namespace tav

class frmSearchBill : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ConditionRows = 5;

    explicit frmSearchBill(QWidget* parent = nullptr);
    ~frmSearchBill() override;

    // Called by name by the bill controller: the search view ("tb" + model + "_search"), the bill
    // window, and the data field of its key control. The first call loads the window.
    Q_INVOKABLE void ShowForm(const QString& viewName, QWidget* billForm, const QString& keyField);

    QComboBox* FieldBox(int row) const;
    QComboBox* ConditionBox(int row) const;
    QComboBox* ValueBox(int row) const;
    QComboBox* RelationBox(int row) const; // row 0 to 3: joins row to row + 1

    // The condition as text for the user (and the display line under the boxes); the rows up to
    // the first row without a field.
    QString BuildConditionText() const;
    // The condition as the user reads it under the buttons: the captions, operators and relations as
    // their lists show them ("单号 包含 RK0000 并且 …").
    QString ConditionInWords() const;
    // The same rows as the condition document the server reads (field, operator, value, relation
    // to the row before).
    QString BuildConditionDocument() const;

    // The buttons' work. A failed search shows the server's message and keeps the conditions and
    // the rows shown.
    bool QueryBills();
    void ClearConditions();
    bool ExportTo(const QString& fileName) const;
    // The viewer's double-click and right button.
    void LoadBill(int record);
    void CopyCell();
    // The value choices of a row after its field changed.
    void SetValueChoices(int row);

    tav::ReportDisplayViewer* Viewer() const;
    tav::Report* CurrentReport() const;
    tav::RecordSetPtr LastResult() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void LoadSearchChoices();
    bool RunSearch();
    void BuildReport();
    QString FieldKind(const QString& field) const;
    QString ValueOf(int row) const;

    struct Private;
    std::unique_ptr<Private> d;
};
