#pragma once
// The report window: one window per report module, whose conditions are the parameters of the
// module's report function. It shows the conditions (with the user's department rights and the
// chained choices), the report's template list and the result area.

#include <QWidget>
#include <memory>

class ConditionPanel;
class QListWidget;

namespace tav {
class BoundText;
class ReportDisplayViewer;
} // namespace tav

class frmQuery : public QWidget
{
    Q_OBJECT
    // the key under which the main window finds an open report window again
    Q_PROPERTY(QString reportModelNo READ reportModelNo)

public:
    explicit frmQuery(QWidget* parent = nullptr);
    ~frmQuery() override;

    // Keeps the report's model number, caption and function and loads the window: conditions,
    // rights, template list. The report is not run.
    Q_INVOKABLE void ShowForm(const QString& model_no, const QString& caption, const QString& proc);
    Q_INVOKABLE void Query();
    void ClearConditions();

    const QString& reportModelNo() const;
    const QString& reportCaption() const;
    const QString& reportProc() const;
    bool costAllowed() const;
    ConditionPanel* conditionPanel() const;
    QListWidget* templateList() const;
    tav::BoundText* advanceConditionBox() const;
    QWidget* advanceConditionStrip() const;
    // The condition area's height in twips (the conditions' rows plus their margin).
    int conditionAreaTwips() const;

private:
    void Form_Load();
    void BuildConditionPanel();
    void ApplyDataRights();
    void OpenAdvanceCondition();
    void OpenChart();
    void Exit();

    struct Private;
    std::unique_ptr<Private> d;
};
