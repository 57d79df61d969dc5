#pragma once
// The member card box of a bill (会员卡号) and the name box beside it: a card number typed into the card
// box and taken with Enter (or by leaving the box with Tab or a click) finds its member, as the member
// picker finds members (the user's departments, the whole card number, case ignored), and the bill takes
// the member as it takes the picker's choice. Typing in the card box lets go of the name (no name or
// points stand beside a card they do not belong to). A card that finds nobody never takes the bill's
// member away: when the bill held one, the box gets his card back and the message names what was typed
// and the member kept ("goodsSale.vip.kept"), so a scan that went into the card box by mistake costs the
// sale nothing; when it held none, "member.card.notFound" is said, naming the card, and the card stays,
// selected, to be corrected. An empty box moves on. The member button opens the picker with the card typed so far.
// Every bill takes only a card that may be used today (known, checked, within its dates): another is
// refused at once as a card of nobody is, in the words of the rule it fails (unchecked; expired or not
// yet valid, with the date), which are the server's words at the save and the check. A card taken by
// Enter hands the keyboard on: to the place the bill names (a sale's scan box), else to the next field.

#include <QString>
#include <functional>

class QWidget;

namespace tav {
class BoundText;
}

namespace membercard {

struct Member
{
    QString vipNo;
    QString vipName;
};

// Wires the card box of a bill and the name box that shows its member: a member found (or kept) is
// handed to taken, which writes both boxes as the bill does; typing in the card box calls released,
// which empties the name (and whatever else belongs to the member). A card taken by Enter sends the
// keyboard to the place onward names when it is given and that place takes typing (a sale's scan box
// or the cell its next line's code is typed into: the code typed next adds a line), else on; Enter in
// an empty box moves on.
void Attach(tav::BoundText* card, tav::BoundText* name, std::function<void(const Member&)> taken,
            std::function<void()> released, std::function<QWidget*()> onward = {});

// The card may be used today: the server knows it, it is checked and within its dates. A card that
// may not is said by the rule it fails (or why the server could not be asked). Every window that is
// handed a card (the member picker's SetVIP) asks it before it takes the card.
bool Usable(const QString& vipNo);

// The member picker over the bill, with the bill as its caller (it hands the member back through
// SetVIP) and the card typed so far in its card box, looked up when there is one.
void OpenPicker(QWidget* bill, const QString& card);

} // namespace membercard
