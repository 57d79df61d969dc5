#pragma once
// The advanced-condition dialog of a report window: five rows of field, operator and value, rows 2
// to 5 joined to the row above, from the report's choice lists. It hands the report window the
// condition in words and, to run or filter with, the rows as a condition document; the where
// fragment the rows would make is kept only for the record and never sent or run.

#include <QDialog>
#include <QPointer>

class QComboBox;

class frmAdvanceConditon : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ConditionRows = 5;

    explicit frmAdvanceConditon(QWidget* parent = nullptr);
    ~frmAdvanceConditon() override;

    // Keeps the calling report window and its model number and shows the dialog modally; the lists
    // are loaded at the first opening, after the close box, and while they offer no field.
    Q_INVOKABLE void ShowForm(QWidget* pForm, const QString& model_no);
    void reject() override;

    QString BuildAdvanceCondition() const;
    QString BuildChineseCondition() const;
    QString BuildConditionDocument() const;

    // The buttons: the condition kept for the next run, the shown rows filtered, everything emptied.
    void OK();
    void FilterLocal();
    void Clear();

    QComboBox* FieldBox(int row) const;
    QComboBox* ConditionBox(int row) const;
    QComboBox* ValueBox(int row) const;
    QComboBox* RelationBox(int row) const; // row 1 … 4
    void SetValueChoices(int row);

private:
    void LoadConditionChoices();
    QString FieldKind(const QString& field) const;
    QString ValueOf(int row) const;
    void CallBack(const char* method, const QString& chinese, const QString& document);

    struct Private;
    std::unique_ptr<Private> d;
};
