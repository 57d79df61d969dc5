#include "MemberCard.h"

#include "BoundText.h"
#include "EntryBehaviour.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "RecordSet.h"
#include "SetData.h"

#include <QLineEdit>

namespace membercard {

std::optional<Member> Find(const QString& card)
{
    const QString typed = card.trimmed();
    Helper& h = SharedHelper();
    // the picker's own query (the user's departments); its card condition matches parts of numbers
    const tav::RecordSetPtr found =
        h.ExecuteQueryWithParamArray(QStringLiteral("sp_vip_query"), {QStringLiteral("vip_no"), typed});
    if (!found) {
        SetData::ShowErrorDescription();
        return std::nullopt;
    }
    for (int r = 0; r < found->count() && !typed.isEmpty(); ++r) {
        const QString vipNo = found->value(r, QStringLiteral("vip_no")).toString().trimmed();
        if (vipNo.compare(typed, Qt::CaseInsensitive) == 0)
            return Member{vipNo, found->value(r, QStringLiteral("vip_name")).toString().trimmed()};
    }
    h.ShowMessage(QStringLiteral("main.goods.noVIP"));
    return std::nullopt;
}

void Attach(tav::BoundText* card, std::function<void(const Member&)> taken, std::function<void()> released)
{
    card->setEnterAction([card, taken] {
        if (card->text().trimmed().isEmpty()) {
            tav::moveOnAsEnter(card);
            return;
        }
        if (const std::optional<Member> member = Find(card->text())) {
            taken(*member);
            tav::moveOnAsEnter(card);
            return;
        }
        Helper::SetFocus(card);
    });
    QObject::connect(card, &QLineEdit::textEdited, card, [released = std::move(released)] { released(); });
}

void OpenPicker(QWidget* bill, const QString& card)
{
    FormRegistry::instance().OpenShowForm(QStringLiteral("frmQueryVIP"), false, Q_ARG(QWidget*, bill),
                                          Q_ARG(QString, card.trimmed()));
}

} // namespace membercard
