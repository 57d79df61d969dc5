#include "MemberCard.h"

#include "BoundText.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FieldFocus.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "KeyboardHome.h"
#include "RecordSet.h"
#include "RefusedValue.h"
#include "SetData.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {
namespace member_card {

enum class Lookup { Found, Nobody, Failed, NotUsable };

// Why the server will not have a card used today: the message key of the rule (not found, not
// checked, expired, not yet valid) and its values.
struct Refusal
{
    QString key;
    QStringList values;
};

// What the server says of a card used today: Found, NotUsable (with the rule that stops it), or
// Failed (the error pending).
Lookup usable(const QString& vipNo, Refusal* why = nullptr)
{
    const tav::RecordSetPtr card = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_vip_card_valid"),
                                                                             {QStringLiteral("vip_no"), vipNo});
    if (!card)
        return Lookup::Failed;
    if (card->count() > 0 && !card->value(0, QStringLiteral("valid_vip_no")).toString().trimmed().isEmpty())
        return Lookup::Found;
    if (why) {
        const QString key = card->count() > 0 ? card->value(0, QStringLiteral("refusal")).toString().trimmed() : QString();
        const QString date = card->count() > 0 ? card->value(0, QStringLiteral("refusal_value")).toString().trimmed()
                                               : QString();
        why->key = key.isEmpty() ? QStringLiteral("goodsSale.vip.notExists") : key;
        why->values = {vipNo};
        if (!date.isEmpty())
            why->values << date;
    }
    return Lookup::NotUsable;
}

// The picker's own query (the user's departments); its card condition matches parts of numbers, so
// the whole card is looked for among its answer.
Lookup lookUp(const QString& typed, membercard::Member& member)
{
    const tav::RecordSetPtr found = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_vip_query"),
                                                                              {QStringLiteral("vip_no"), typed});
    if (!found)
        return Lookup::Failed;
    for (int r = 0; r < found->count() && !typed.isEmpty(); ++r) {
        const QString vipNo = found->value(r, QStringLiteral("vip_no")).toString().trimmed();
        if (vipNo.compare(typed, Qt::CaseInsensitive) == 0) {
            member = {vipNo, found->value(r, QStringLiteral("vip_name")).toString().trimmed()};
            return Lookup::Found;
        }
    }
    return Lookup::Nobody;
}

// Keeps the bill's member while the card box is typed in: the member is the card and name the boxes
// showed together last (set by a look-up, the picker or a bill shown), until the bill empties the name
// itself (a new bill).
class CardKeeper : public QObject
{
public:
    CardKeeper(tav::BoundText* card, tav::BoundText* name, std::function<void(const membercard::Member&)> taken,
               std::function<void()> released, std::function<QWidget*()> onward)
        : QObject(card), card_(card), name_(name), taken_(std::move(taken)), released_(std::move(released)),
          onward_(std::move(onward))
    {
        QObject::connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.trimmed().isEmpty())
                held_ = membercard::Member{card_->text().trimmed(), text.trimmed()};
            else if (!releasing_)
                held_.reset();
        });
        QObject::connect(card, &QLineEdit::textEdited, this, [this] {
            tav::releaseRefused(card_); // the refused card is being corrected
            releasing_ = true;
            released_();
            releasing_ = false;
        });
        card->setEnterAction([this] { Enter(); });
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Leaving the box by Tab or a click takes the card as Enter does; a card of nobody brings the
        // keyboard back to the box the message was about. Left empty, the bill has no member.
        if (watched == card_ && event->type() == QEvent::FocusOut && !checking_
            && tav::isFieldFocusChange(card_, static_cast<QFocusEvent*>(event))) {
            if (Typed().isEmpty())
                held_.reset();
            else if (Pending() && !Take())
                QTimer::singleShot(0, card_, [box = QPointer<tav::BoundText>(card_)] {
                    if (box) {
                        Helper::SetFocus(box);
                        box->selectAll();
                    }
                });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString Typed() const { return card_->text().trimmed(); }

    // A card typed that names no member yet.
    bool Pending() const
    {
        return !Typed().isEmpty() && (name_->text().trimmed().isEmpty() || !held_ || held_->vipNo != Typed());
    }

    void Enter()
    {
        if (Typed().isEmpty())
            held_.reset(); // the box emptied and taken: the bill has no member
        if (!Pending() || Take()) {
            // a member taken: the work goes on where the bill says; an empty box walks the header on
            QWidget* next = !Typed().isEmpty() && onward_ ? onward_() : nullptr;
            if (next && KeyboardHome::TakesTyping(next))
                Helper::SetFocus(next);
            else
                tav::moveOnAsEnter(card_);
            return;
        }
        Helper::SetFocus(card_);
    }

    bool Take()
    {
        checking_ = true;
        const QString typed = Typed();
        membercard::Member found;
        Refusal why;
        Lookup result = lookUp(typed, found);
        // a card that may not be used is refused here, as one of nobody is, not only at the save
        if (result == Lookup::Found)
            result = usable(found.vipNo, &why);
        if (result == Lookup::Found) {
            tav::releaseRefused(card_);
            taken_(found);
            checking_ = false;
            return true;
        }
        const std::optional<membercard::Member> kept = held_;
        if (kept) {
            taken_(*kept); // the box gets the bill's member back
        } else {
            card_->selectAll();
            // the card stays to be corrected; stepping back from it empties the box (the bill had no
            // member), without the card being looked up again
            tav::holdRefused(card_, [box = QPointer<tav::BoundText>(card_)] {
                if (box)
                    box->clear();
            });
        }
        Helper& h = SharedHelper();
        if (result == Lookup::Failed)
            SetData::ShowErrorDescription();
        else if (result == Lookup::NotUsable)
            h.ShowMessage(why.key, why.values);
        else if (kept)
            h.ShowMessage(QStringLiteral("goodsSale.vip.kept"), {typed, kept->vipNo, kept->vipName});
        else
            h.ShowMessage(QStringLiteral("member.card.notFound"), {typed});
        checking_ = false;
        return false;
    }

    tav::BoundText* card_;
    tav::BoundText* name_;
    std::function<void(const membercard::Member&)> taken_;
    std::function<void()> released_;
    std::optional<membercard::Member> held_;
    bool releasing_ = false;
    bool checking_ = false;
    std::function<QWidget*()> onward_;
};

} // namespace member_card
} // namespace

namespace membercard {

void Attach(tav::BoundText* card, tav::BoundText* name, std::function<void(const Member&)> taken,
            std::function<void()> released, std::function<QWidget*()> onward)
{
    new member_card::CardKeeper(card, name, std::move(taken), std::move(released), std::move(onward));
}

bool Usable(const QString& vipNo)
{
    member_card::Refusal why;
    switch (member_card::usable(vipNo.trimmed(), &why)) {
    case member_card::Lookup::Found:
        return true;
    case member_card::Lookup::Failed:
        SetData::ShowErrorDescription();
        tav::Err::clear();
        return false;
    default:
        SharedHelper().ShowMessage(why.key, why.values);
        return false;
    }
}

void OpenPicker(QWidget* bill, const QString& card)
{
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmQueryVIP"), false, Q_ARG(QWidget*, bill),
                                          Q_ARG(QString, card.trimmed()));
}

} // namespace membercard
