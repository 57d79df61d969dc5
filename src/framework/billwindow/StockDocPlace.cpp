#include "StockDocPlace.h"

#include "BoundCombo.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormBinding.h"
#include "Helper.h"
#include "formHandler.h"

StockDocPlace::StockDocPlace(formHandler& handler, tav::BoundCombo* dept, tav::BoundCombo* store,
                             tav::BoundCombo* box, QObject* parent)
    : QObject(parent), handler_(handler), dept_(dept), store_(store), box_(box)
{
    connect(dept_, &tav::BoundCombo::rowChosen, this, [this] {
        if (handler_.isView())
            return;
        SharedHelper().ClearTDBCombo(store_, true);
        SharedHelper().ClearTDBCombo(box_, true);
    });
    connect(store_, &tav::BoundCombo::rowChosen, this, [this] {
        if (!handler_.isView())
            SharedHelper().ClearTDBCombo(box_, true);
    });
    // a tray typed that is another counter's (or another shop's) is told as such, not as unknown
    FormBinding::SetNotUnder(box_, [this](const QString& typed) -> std::pair<QString, QString> {
        const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
            QStringLiteral("select b.parent_no from tbStoreBox b where b.kind = 1 and (b.no = $1 or b.name = $1) "
                           "order by b.no = $1 desc limit 1"),
            false, {typed});
        tav::Err::clear();
        if (!rs || rs->isEmpty())
            return {};
        rs->moveFirst();
        if (!StoreNo().isEmpty())
            return {FormBinding::CaptionOf(store_), store_->text().trimmed()};
        return {FormBinding::CaptionOf(dept_), dept_->text().trimmed()};
    });
}

void StockDocPlace::StartNew() const
{
    Helper& h = SharedHelper();
    h.SetComboText(dept_, h.GetDeptByEmpl(dept_).trimmed());
    h.ClearTDBCombo(store_, true);
    h.ClearTDBCombo(box_, true);
}

void StockDocPlace::Focused(tav::BoundCombo* combo) const
{
    if (combo == store_)
        SharedHelper().GetStore(store_, DeptNo());
    else if (combo == box_)
        SharedHelper().GetBox(box_, DeptNo(), StoreNo());
}

QString StockDocPlace::DeptNo() const
{
    return dept_->tag().trimmed();
}

QString StockDocPlace::StoreNo() const
{
    return store_->tag().trimmed();
}

QString StockDocPlace::BoxNo() const
{
    return box_->tag().trimmed();
}

#include "moc_StockDocPlace.cpp"
