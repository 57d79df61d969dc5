/*
 * Holds the steps the points bill windows have in common, as free functions working on a window or
 * its boxes. A member reaches a window along two paths, the picker and a typed card, and both end
 * in the window's SetVIP, which may then ask MemberPoints for the balance.
 */
#include "PointsBill.h"

#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "Grid.h"
#include "GridHelper.h"
#include "Helper.h"
#include "MemberCard.h"

#include <QDateTime>

namespace pointsbill {

void OpenMemberPicker(BillWindow& window, const QString& card)
{
    tav::Grid* lines = window.listGrid();
    if (!lines || !SharedGridHelper().IsAllowUpdate(*lines, false)) {
        SharedHelper().ShowMessage(QStringLiteral("main.searchSerNo.message"));
        return;
    }
    membercard::OpenPicker(&window, card);
}

void WireMemberCard(BillWindow& window, tav::BoundText* card, tav::BoundText* name, std::function<void()> released)
{
    // The name follows from the card, so it is marked as a computed box.
    BillWindow::ShowsComputed(name);
    membercard::Attach(
        card, name,
        [w = &window](const membercard::Member& m) {
            // SetVIP is called by name because the base type is all that is known here; the window
            // must declare it invokable with two QString parameters. The direct connection runs it
            // before this call returns.
            QMetaObject::invokeMethod(w, "SetVIP", Qt::DirectConnection, Q_ARG(QString, m.vipNo),
                                      Q_ARG(QString, m.vipName));
        },
        [name, released = std::move(released)] {
            // The name goes first, then the window clears whatever else it derived from the old
            // member; an empty callback is allowed.
            name->clear();
            if (released)
                released();
        });
}

tav::RecordSetPtr MemberPoints(const QString& vipNo)
{
    const tav::RecordSetPtr member = SharedHelper().GetVipRS(vipNo);
    // every member has a type-"99" row; none means the member is gone (or out of reach)
    if (!member || member->isEmpty()) {
        SharedHelper().ShowMessage(QStringLiteral("member.card.notFound"), {vipNo.trimmed()});
        return nullptr;
    }
    return member;
}

// The window's own buttons land between the member button and the two row and column buttons.
QList<bill::Button> Functions(const QList<bill::Button>& own)
{
    return QList<bill::Button>{{"cmdfrmQueryVIP", QStringLiteral("会员")}}
           + own
           + QList<bill::Button>{{"cmdDelRow", QStringLiteral("删除行")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
}

void StampDate(tav::BoundDate* date)
{
    date->setValue(QDateTime::currentDateTime());
    date->setFocus();
}

void OwnDepartment(tav::BoundCombo* dept)
{
    Helper& helper = SharedHelper();
    // GetDeptByEmpl receives the combo and is evaluated first, so the department is chosen after
    // that call has finished with it.
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
}

} // namespace pointsbill
