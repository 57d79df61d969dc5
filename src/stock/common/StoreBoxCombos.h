#pragma once
// The counter and tray drop-downs of a department as the stock pickers and the serial filter offer
// them: each loads its list when it gets the focus (the counters of the department, the trays of the
// chosen counter), Enter moves on, leaving takes the chosen code (a failure is shown in a critical
// box), and choosing another counter empties the tray.

#include <QObject>
#include <functional>

namespace tav {
class BoundCombo;
}

class StoreBoxCombos : public QObject
{
    Q_OBJECT

public:
    StoreBoxCombos(tav::BoundCombo* store, tav::BoundCombo* box, std::function<QString()> deptNo,
                   QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load(tav::BoundCombo* combo);
    void Leave(tav::BoundCombo* combo);

    tav::BoundCombo* store_;
    tav::BoundCombo* box_;
    std::function<QString()> deptNo_;
};
