/*
 * Keeps the shop, counter and tray combos of a stock document in step. Each combo carries its code
 * in the tag and the words shown in the text, so the look-ups read tags while messages read texts.
 * Choosing a row empties the combos below it, and Focused() later fills those with the codes held
 * at that moment. The "elsewhere" check is a callback stored on the tray combo and runs its own
 * query.
 */
#include "StockDocPlace.h"

#include "BoundCombo.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormBinding.h"
#include "Helper.h"
#include "formHandler.h"

#include <QPointer>

// The handler is kept by reference and must outlive this object. The connections name this object
// as context, so they end with it.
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
    TellTrayElsewhere(box_, store_, [this]() -> std::pair<QString, QString> {
        return {FormBinding::CaptionOf(dept_), dept_->text().trimmed()};
    });
}

void StockDocPlace::TellTrayElsewhere(tav::BoundCombo* box, tav::BoundCombo* store,
                                      std::function<std::pair<QString, QString>()> shop)
{
    // The callback lives on the tray combo and may outlast the counter combo, hence the QPointer:
    // a counter combo already destroyed is treated like one with no choice. Whatever the shop
    // function captures must live as long as the tray combo.
    FormBinding::SetNotUnder(box, [store = QPointer<tav::BoundCombo>(store), shop = std::move(shop)](
                                      const QString& typed) -> std::pair<QString, QString> {
        // The text may be a number or a name. Sorting on the comparison puts a match by number
        // before a match by name, and only the existence of a row counts afterwards.
        const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
            QStringLiteral("select b.parent_no from tbStoreBox b where b.kind = 1 and (b.no = $1 or b.name = $1) "
                           "order by b.no = $1 desc limit 1"),
            false, {typed});
        // A failed look-up must not stay pending as an error; it ends like a text that names no
        // row.
        tav::Err::clear();
        if (!rs || rs->isEmpty())
            return {};
        // A counter is chosen only when its tag holds a code. With tag "A1" and text "Ring
        // counter" the answer is the counter's caption and "Ring counter"; with a blank tag the
        // shop is named instead.
        if (store && !store->tag().trimmed().isEmpty())
            return {FormBinding::CaptionOf(store), store->text().trimmed()};
        return shop ? shop() : std::pair<QString, QString>{};
    });
}

std::pair<QString, QString> StockDocPlace::ShopPlace(const QString& form, const QString& deptNo)
{
    const tav::RecordSetPtr rs = SharedDataAccessor()->Execute(
        QStringLiteral("select dept_name from tbDept where dept_no = $1"), false, {deptNo.trimmed()});
    tav::Err::clear();
    // When the shop has no row or could not be read, its number stands in for the name, so " 03 "
    // is answered as "03".
    return {SharedHelper().GetWordChinese(form, QStringLiteral("dept_name")),
            rs && !rs->isEmpty() ? rs->value(0, 0).toString().trimmed() : deptNo.trimmed()};
}

void StockDocPlace::StartNew() const
{
    Helper& h = SharedHelper();
    // GetDeptByEmpl binds the list and answers the user's own shop, so it has to run before the
    // text is set.
    h.SetComboText(dept_, h.GetDeptByEmpl(dept_).trimmed());
    // Emptied here directly, because the rowChosen connection does nothing while the handler is in
    // VIEW.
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
