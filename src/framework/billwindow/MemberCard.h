#pragma once
// The member card box of a bill (会员卡号): a card number typed into it and taken with Enter finds its
// member, as the member picker finds members (the user's departments, the whole card number, case
// ignored), and the bill takes the member as it takes the picker's choice. A card that finds nobody is
// said ("main.goods.noVIP") and stays in the box, selected, to be corrected; an empty box moves on.
// Typing in the box lets go of the member found before, so no name or points stand beside a card
// they do not belong to. The member button opens the picker with the card typed so far.

#include <QString>
#include <functional>
#include <optional>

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

// The member of that card number; nullopt after the message that says why (none, or the failure).
std::optional<Member> Find(const QString& card);

// Wires the card box of a bill: Enter finds the member and hands it to taken (then moves on as Enter
// does); typing in the box calls released.
void Attach(tav::BoundText* card, std::function<void(const Member&)> taken, std::function<void()> released);

// The member picker over the bill, with the bill as its caller (it hands the member back through
// SetVIP) and the card typed so far in its card box, looked up when there is one.
void OpenPicker(QWidget* bill, const QString& card);

} // namespace membercard
