/*
 * Keeps fee records whose serial and goods id are checked as the focus leaves their fields. The
 * event filter sends the serial to a stock lookup and the goods id to a catalogue lookup, which
 * remembers the id it found. Saving makes no lookup of its own: it accepts the id remembered, or
 * the one stored when the edit began. Both memories are therefore reset whenever a new record or
 * an edit starts.
 */
#include "frmFeeManagement.h"

#include "BoundContainer.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "EntryBehaviour.h"
#include "FormHelper.h"
#include "Helper.h"
#include "HelperServices.h"
#include "WindowFit.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QTimer>

namespace {

bill::Plan FeePlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmFeeManagement");
    plan.title = QStringLiteral("费用项目");
    plan.model = QStringLiteral("FeeManagement");
    plan.keyField = QStringLiteral("ser_no");
    plan.checkField.clear();
    plan.header = {{FieldKind::Text, QStringLiteral("goods_id")},
                   {FieldKind::Text, QStringLiteral("goods_name")},
                   {FieldKind::Number, QStringLiteral("label_prc")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    return plan;
}

} // namespace

frmFeeManagement::frmFeeManagement(QWidget* parent) : BillWindow(FeePlan(), parent)
{
    // the label price and the remark have always been txtNum(13) and txtData(13)
    Number(0)->setIndex(13);
    Text(3)->setIndex(13);
    HeaderFrame()->setObjectName(QStringLiteral("FrameMain"));
    // a record has no check and is reached through the go-to box or the search, not by stepping
    for (const char* name : {"cmdcheck", "cmduncheck", "cmdfirst", "cmdPrevious", "cmdnext", "cmdlast"})
        if (QAbstractButton* b = Button(name))
            tav::setButtonShown(b, false);
    Load();
}

frmFeeManagement::~frmFeeManagement() = default;

void frmFeeManagement::AfterNew()
{
    confirmedGoodsId_.clear();
    storedGoodsId_.clear();
    KeyControl()->setEnabled(true);
    KeyControl()->setFocus();
}

void frmFeeManagement::AfterEdit()
{
    confirmedGoodsId_.clear();
    storedGoodsId_ = Text(1)->text().trimmed();
}

bool frmFeeManagement::GoodsIdConfirmed() const
{
    const QString shown = Text(1)->text().trimmed();
    // Both remembered ids can be empty, and an empty field would compare equal to them.
    if (shown.isEmpty())
        return false;
    if (shown.compare(confirmedGoodsId_, Qt::CaseInsensitive) == 0)
        return true;
    // With "F01" stored, an edit that shows "f01" passes without a lookup, while "F02" has to be
    // confirmed first.
    return Handler().IsUpdate() && shown.compare(storedGoodsId_, Qt::CaseInsensitive) == 0;
}

bool frmFeeManagement::CheckSerNo()
{
    const QString ser = KeyControl()->text().trimmed();
    if (ser.isEmpty() || !Handler().IsNew())
        return false;
    const tav::RecordSetPtr rs =
        SharedDataAccessor()->Execute(QStringLiteral("select * from tbGoodsStock_View where ser_no = $1"), false, {ser});
    if (!rs || rs->count() == 0)
        return false;
    SharedHelper().ShowMessage(QStringLiteral("goods.check.SerNo"), {ser});
    // back to the serial once the focus change that led here is over
    backToSerial_ = true;
    // The zero delay lets the current focus change finish first. The flag drops only after
    // SetFocus returns, so the goods id losing the focus on the way back still finds it set.
    QTimer::singleShot(0, KeyControl(), [this, field = KeyControl()] {
        HelperServices::SetFocus(field);
        backToSerial_ = false;
    });
    return true;
}

void frmFeeManagement::CheckGoodsID()
{
    const QString id = Text(1)->text().trimmed();
    const tav::RecordSetPtr rs = SharedHelper().GetGoodsIDRS(id, false);
    // Either way the old confirmation goes, but only an empty answer is told as an unknown id; a
    // null one is no proof of that.
    if (!rs || rs->count() == 0) {
        confirmedGoodsId_.clear();
        if (rs)
            SharedHelper().ShowMessage(QStringLiteral("goods.check.noGoodsId"), {id});
        return;
    }
    SharedFormHelper().FillRsToContainer(this, QStringLiteral("FrameMain"), rs, true);
    // The catalogue's own spelling is remembered, which is why GoodsIdConfirmed ignores case.
    confirmedGoodsId_ = rs->value(0, QStringLiteral("goods_id")).toString().trimmed();
}

bool frmFeeManagement::OnSave()
{
    if (KeyControl()->text().trimmed().isEmpty())
        return false;
    if (GoodsIdConfirmed())
        return BillWindow::OnSave();
    SharedHelper().ShowMessage(QStringLiteral("goods.check.noGoodsId"), {Text(1)->text().trimmed()});
    HelperServices::SetFocus(Text(1));
    return false;
}

bool frmFeeManagement::eventFilter(QObject* watched, QEvent* event)
{
    // A record that is only viewed is not checked. The type test also makes the cast to
    // QFocusEvent below valid, and the event goes on to the base window in every case.
    if (event->type() == QEvent::FocusOut && !Handler().isView()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && tav::isFieldFocusChange(w, static_cast<QFocusEvent*>(event))) {
            if (w == KeyControl())
                CheckSerNo();
            else if (w == Text(1) && !backToSerial_)
                CheckGoodsID();
        }
    }
    return BillWindow::eventFilter(watched, event);
}

#include "moc_frmFeeManagement.cpp"
