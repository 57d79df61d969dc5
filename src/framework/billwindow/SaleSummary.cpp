#include "SaleSummary.h"

#include "BillWindow.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "EntryBehaviour.h"
#include "Decimal.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperServices.h"
#include "SetData.h"
#include "SetDataForms.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {
namespace sale_summary {

// The card box: a card typed and taken with Enter (or left by Tab or a click) finds its member, whose
// name follows. A card that finds nobody is said so and the box goes back to the member it held when
// the user came in (a scan that went into the card box never drops the bill's member); emptied, the
// box leaves the bill without a member.
class CardBox : public QObject
{
public:
    CardBox(BillWindow& window, const salesummary::Fields& fields) : QObject(&window), fields_(fields) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != fields_.vipNo)
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::FocusIn:
            if (tav::isFieldFocusChange(fields_.vipNo, static_cast<QFocusEvent*>(event)))
                Remember();
            break;
        case QEvent::FocusOut:
            // Leaving the box by Tab or a click takes the card as Enter does; a card of nobody brings
            // the keyboard back to the box the message was about.
            if (tav::isFieldFocusChange(fields_.vipNo, static_cast<QFocusEvent*>(event)) && !checking_
                && Typed() != card_ && !Typed().isEmpty() && !Take())
                QTimer::singleShot(0, fields_.vipNo, [box = fields_.vipNo] {
                    HelperServices::SetFocus(box);
                    box->selectAll();
                });
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (!enter || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                break;
            if (Typed().isEmpty() || (Typed() == card_ && !fields_.vipName->text().isEmpty()) || Take())
                SetData::EnterToTab(key);
            else
                HelperServices::SetFocus(fields_.vipNo);
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString Typed() const { return fields_.vipNo->text().trimmed(); }

    void Remember()
    {
        card_ = Typed();
        name_ = fields_.vipName->text();
    }

    // Finds the member of the typed card; a card of nobody gives the box back its member.
    bool Take()
    {
        checking_ = true;
        // the bill's member is the card's whose name showed when the user came in
        const bool member = !name_.isEmpty();
        const bool found = salesummary::FindMemberByCard(fields_, member ? card_ : QString(), member ? name_ : QString());
        checking_ = false;
        if (found)
            Remember();
        else
            fields_.vipNo->selectAll();
        return found;
    }

    salesummary::Fields fields_;
    QString card_; // the card, and its member's name, as they stood when the user came into the box
    QString name_;
    bool checking_ = false;
};

} // namespace sale_summary
} // namespace

namespace salesummary {

QList<bill::Field> HeaderFields()
{
    using bill::FieldKind;
    return {{FieldKind::Date, QStringLiteral("bill_date")},
            {FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name")},
            // card number, name, remark on the screen and for Tab; the controls keep their numbers
            {FieldKind::Text, QStringLiteral("vip_no"), {}, {}, 5},
            {FieldKind::Text, QStringLiteral("vip_name"), {}, {}, 2},
            {FieldKind::Text, QStringLiteral("remark"), {}, {}, 1},
            {FieldKind::Number, QStringLiteral("sum_qty")},
            {FieldKind::Number, QStringLiteral("sum_wgt")},
            {FieldKind::Number, QStringLiteral("sum_discount_amt")},
            {FieldKind::Number, QStringLiteral("sum_sale_amt")},
            {FieldKind::Number, QStringLiteral("sum_amt")},
            {FieldKind::Number, QStringLiteral("sum_points")}};
}

Fields Bind(BillWindow& window)
{
    Fields f;
    f.remark = window.Text(1);
    f.vipName = window.Text(2);
    f.vipNo = window.Text(3); // txtData(5)
    for (int i = 0; i < 6; ++i)
        f.totals << window.Number(i);
    f.vipNo->setEnterMovesOn(false);
    f.vipNo->installEventFilter(new sale_summary::CardBox(window, f));
    // a name belongs to the card it was found for
    QObject::connect(f.vipNo, &QLineEdit::textEdited, f.vipName, [name = f.vipName] { name->clear(); });
    // What the window computes takes no typing in any mode: the member's name comes with his card, the
    // totals from the lines (a figure typed there would stand beside the lines' until the save).
    BillWindow::ShowsComputed(f.vipName);
    for (tav::BoundNumber* total : f.totals)
        BillWindow::ShowsComputed(total);
    return f;
}

bool FindMemberByCard(const Fields& fields, const QString& keptCard, const QString& keptName)
{
    const QString card = fields.vipNo->text().trimmed();
    Helper& h = SharedHelper();
    // the picker's own query (the user's departments); its card condition matches parts of numbers
    const tav::RecordSetPtr found =
        h.ExecuteQueryWithParamArray(QStringLiteral("sp_vip_query"), {QStringLiteral("vip_no"), card});
    int row = -1;
    for (int r = 0; found && r < found->count() && row < 0; ++r)
        if (found->value(r, QStringLiteral("vip_no")).toString().trimmed().compare(card, Qt::CaseInsensitive) == 0)
            row = r;
    if (row < 0 || card.isEmpty()) {
        // a card of nobody never takes the bill's member away: the box gets his card back
        if (!keptCard.isEmpty())
            SetMember(fields, keptCard, keptName);
        else
            fields.vipName->clear();
        if (!found)
            SetData::ShowErrorDescription();
        else if (!keptCard.isEmpty())
            h.ShowMessage(QStringLiteral("goodsSale.vip.kept"), {card, keptCard, keptName});
        else
            h.ShowMessage(QStringLiteral("main.goods.noVIP"));
        return false;
    }
    SetMember(fields, found->value(row, QStringLiteral("vip_no")).toString().trimmed(),
              found->value(row, QStringLiteral("vip_name")).toString().trimmed());
    return true;
}

bool ConfirmSalesmen(const tav::Grid& lines, const QString& lineKey, const tav::Grid& salesmen)
{
    const auto filled = [](const tav::Grid& grid, const QString& key) {
        const int c = grid.columnIndex(key);
        const tav::GridModel& m = *grid.model();
        for (int r = 0; c >= 0 && r < m.rowCount(); ++r)
            if (!m.text(r, c).trimmed().isEmpty())
                return true;
        return false;
    };
    if (!filled(lines, lineKey) || filled(salesmen, QStringLiteral("empl_no")))
        return true;
    return SharedHelper().ShowYesNoMessageByID(QStringLiteral("goodsSale.saleMan.none"));
}

void SetEditable(BillWindow& window, const Fields& fields, bool on)
{
    if (auto* sure = window.Button("cmdsure"))
        sure->setEnabled(on);
    for (tav::BoundNumber* n : fields.totals)
        n->setEnabled(on);
    for (QWidget* w : {static_cast<QWidget*>(fields.vipNo), static_cast<QWidget*>(fields.vipName),
                       static_cast<QWidget*>(fields.remark)})
        w->setEnabled(on);
}

void SetMember(const Fields& fields, const QString& vipNo, const QString& vipName)
{
    fields.vipNo->setText(vipNo);
    fields.vipName->setText(vipName);
}

void ShowTotals(const Fields& fields, const QList<tav::Decimal>& values)
{
    for (int i = 0; i < fields.totals.size() && i < values.size(); ++i)
        fields.totals[i]->setValue(values[i]);
}

} // namespace salesummary
