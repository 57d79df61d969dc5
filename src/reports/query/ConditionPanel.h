#pragma once
// The condition panel of the report window: one control per parameter of the report function, in
// the function's order, of the kind its dictionary row names (text, date, number or list; any other
// kind is a text box), each with its caption before it. It places the controls in rows that rewrap
// when it is resized, fixes the department choices the user's data rights allow him no other value
// in, chains the department, counter, tray and account choices to the choice above them, and
// clears the conditions back to their defaults.

#include "RecordSet.h"

#include <QVector>
#include <QWidget>

class QLabel;

namespace tav {
class BoundCombo;
}

class ConditionPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ConditionPanel(QWidget* parent = nullptr);
    ~ConditionPanel() override;

    // The report module whose dictionary rows, list sources and rights the panel uses.
    void SetReportModelNo(const QString& modelNo) { modelNo_ = modelNo; }

    // Adds the control of the next parameter: kind "TDBDate", "TDBNumber", "TDBCombo", otherwise a
    // text box; set to its default (today, 0, empty, a loaded list without choice).
    QWidget* AddCondition(const QString& param, const QString& caption, const QString& kind);
    // Takes a control of the window as the next parameter's (the hidden advanced-condition box):
    // it counts in the order and takes no place.
    void AdoptCondition(QWidget* control);

    int conditionCount() const { return int(controls_.size()); }
    QWidget* conditionControl(int i) const { return controls_.value(i); }
    // The condition control whose data field is name (exact); nullptr when none.
    QWidget* FindConditionControl(const QString& name) const;
    tav::BoundCombo* FindConditionCombo(const QString& name) const;
    // The chosen code of the list condition name; empty when the parameter is missing.
    QString GetComboCode(const QString& name) const;
    // Empties the list condition name: list, text and code.
    void ClearConditionCombo(const QString& name);
    // The combo's code and text become code; it is disabled and hidden, so it keeps that value.
    static void FixConditionCombo(tav::BoundCombo* combo, const QString& code);
    static bool IsFixed(const QWidget* control);

    // Binds a list condition to its source (the data field without "_no").
    void BindConditionCombo(tav::BoundCombo* combo);
    // The department rights of the user's rights row (right_level rounded half to even; 1 or less
    // all, 2 fixes the group, 3 also the level, 4 or more also the department). No row fixes every
    // department choice to an empty code, which the server reads as "within the user's scope".
    void ApplyDataRights(const tav::RecordSetPtr& rights);
    // The list of a chained condition from the code of the condition above it.
    void ReloadDependentCombo(const QString& name);
    // Empties the conditions below a changed one.
    void ClearDependentCombos(const QString& name);
    // Defaults again; the fixed choices and the advanced condition stay.
    void ClearConditions();

    // Places the visible controls in rows and gives the condition area's height, in twips.
    void LayoutConditionPanel();
    int areaHeightTwips() const { return areaHeight_; }

signals:
    void areaHeightChanged(int twips);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Enter in a condition moves on to the next condition, as Tab does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChainCombo(tav::BoundCombo* combo);

    QString modelNo_;
    QVector<QWidget*> controls_;
    QVector<QLabel*> captions_; // nullptr for adopted controls
    int areaHeight_ = 0;
    bool laying_ = false;
};
