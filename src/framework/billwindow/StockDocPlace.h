#pragma once
// The shop, counter and tray of a stock document's header: the counter list is the chosen shop's and
// the tray list the chosen counter's, loaded when the combo gets the focus; outside VIEW another shop
// empties the counter and the tray, another counter the tray, so that a counter of one shop never
// narrows the stock of another.

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

class formHandler;

namespace tav {
class BoundCombo;
}

class StockDocPlace : public QObject
{
    Q_OBJECT

public:
    StockDocPlace(formHandler& handler, tav::BoundCombo* dept, tav::BoundCombo* store, tav::BoundCombo* box,
                  QObject* parent);

    // A new bill: the shops the user may work for with his own chosen, no counter and no tray (what
    // a new bill may carry over belongs to another shop's stock).
    void StartNew() const;
    // The header combo got the focus: loads the counters or trays it offers (nothing for the others).
    void Focused(tav::BoundCombo* combo) const;
    // A tray combo beside its counter combo: a tray typed that is another counter's (or another
    // shop's) is told as not belonging to the counter chosen, or with none chosen to the shop `shop`
    // names (its caption and name), not as one that does not exist. The one rule of every tray field.
    static void TellTrayElsewhere(tav::BoundCombo* box, tav::BoundCombo* store,
                                  std::function<std::pair<QString, QString>()> shop);
    // A shop as a place of window `form` names it: the caption of its department and the shop's name.
    static std::pair<QString, QString> ShopPlace(const QString& form, const QString& deptNo);
    // The codes chosen, trimmed.
    QString DeptNo() const;
    QString StoreNo() const;
    QString BoxNo() const;

private:
    formHandler& handler_;
    tav::BoundCombo* dept_;
    tav::BoundCombo* store_;
    tav::BoundCombo* box_;
};
