/*
 * Ties a grid's cell editing and its refusal of a typed text to one object per grid, which
 * remembers the scope that the row's place list was last narrowed to. Beginning to edit a cell
 * loads the list and stores the scope with its row. A refusal then looks the typed text up among
 * all counters or trays and compares the place found with that scope and with the shop to pick the
 * message. An empty answer means that no reason was found here.
 */
#include "LinePlaces.h"

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridHelper.h"
#include "Helper.h"

#include <QObject>

namespace {

namespace line_places {

// One grid's place cells: what their list was narrowed to when it was last loaded, for the words of
// a refusal (the tray cell of a sale's line is emptied before the refusal is said).
class Places : public QObject
{
public:
    // The grid is the QObject parent and deletes this object, so nothing else may delete it.
    Places(tav::Grid& grid, std::function<QString()> shop, bool takesFromStock)
        : QObject(&grid), grid_(grid), shop_(std::move(shop)), takesFromStock_(takesFromStock)
    {
    }

    void Load(int row, int column)
    {
        // The shop is asked for at each load, so a shop changed on the bill counts from the next
        // edit.
        scope_ = SharedHelper().LoadPlaceListOfCell(grid_, row, column, shop_(), takesFromStock_);
        scopeRow_ = row;
    }

    QString Refusal(int row, int column, const QString& typed)
    {
        const tav::GridColumn* col = grid_.column(column);
        const QString field = col ? col->dataField().trimmed().toLower() : QString();
        const bool store = field == u"store_no" || field == u"store_name";
        const bool box = field == u"box_no" || field == u"box_name";
        if ((!store && !box) || typed.isEmpty())
            return {};
        // Only another row's scope is replaced. Loading the same row again would read the line
        // after its tray cell was emptied and lose what the list was narrowed to.
        if (scopeRow_ != row)
            Load(row, column);
        Helper& h = SharedHelper();
        const QString form = GridHelper::FormNameOf(grid_);
        const QString shop = shop_().trimmed();
        const QString line = QString::number(row + 1);
        // the place the text names, by its code first, else by its name
        const tav::RecordSetPtr found = SharedDataAccessor()->Execute(
            QStringLiteral("select p.no, p.name, p.parent_no, coalesce(c.parent_no, p.parent_no) as dept_no "
                           "from tbStoreBox p left join tbStoreBox c on c.no = p.parent_no and c.kind = 0 and p.kind = 1 "
                           "where p.kind = $2 and (p.no = $1 or p.name = $1) order by p.no = $1 desc limit 1"),
            false, {typed, box ? 1 : 0});
        // A failed look-up counts as no place found, so its error must not stay pending.
        tav::Err::clear();
        if (!found || found->isEmpty())
            return {};
        const QString name = found->value(0, QStringLiteral("name")).toString().trimmed();
        const QString parent = found->value(0, QStringLiteral("parent_no")).toString().trimmed();
        // For a tray under counter C1 of shop S1, parent is C1 and dept is S1; for counter C1
        // itself the join finds nothing and both are S1.
        const QString dept = found->value(0, QStringLiteral("dept_no")).toString().trimmed();
        const QString caption = h.GetWordChinese(form, box ? QStringLiteral("box_name") : QStringLiteral("store_name"));
        // The counter is compared before the shop, so a tray that fails both is told by its
        // counter.
        if (box && !scope_.counterNo.isEmpty() && parent.compare(scope_.counterNo, Qt::CaseInsensitive) != 0)
            return h.BuildMessage(QStringLiteral("main.line.notUnder"),
                                  {line, caption, name, h.GetWordChinese(form, QStringLiteral("store_name")),
                                   scope_.counterName.isEmpty() ? scope_.counterNo : scope_.counterName});
        if (dept.compare(shop, Qt::CaseInsensitive) != 0)
            return h.BuildMessage(QStringLiteral("main.line.notUnder"),
                                  {line, caption, name, h.GetWordChinese(form, QStringLiteral("dept_name")), ShopName(shop)});
        if (box && !scope_.piece.isEmpty())
            return h.BuildMessage(QStringLiteral("stock.line.notInTray"), {line, caption, name, scope_.piece});
        return {};
    }

private:
    static QString ShopName(const QString& shop)
    {
        // Falls back to the shop's code when the query fails or finds no row.
        const tav::RecordSetPtr rs =
            SharedDataAccessor()->Execute(QStringLiteral("select dept_name from tbDept where dept_no = $1"), false, {shop});
        tav::Err::clear();
        return rs && !rs->isEmpty() ? rs->value(0, 0).toString().trimmed() : shop;
    }

    tav::Grid& grid_;
    std::function<QString()> shop_;
    bool takesFromStock_;
    HelperLookups::PlaceScope scope_;
    // No row is -1, so a refusal that comes before any edit loads the scope first.
    int scopeRow_ = -1;
};

} // namespace line_places

} // namespace

namespace lineplaces {

void Wire(tav::Grid& grid, std::function<QString()> shop, bool takesFromStock)
{
    auto* places = new line_places::Places(grid, std::move(shop), takesFromStock);
    QObject::connect(&grid, &tav::Grid::beforeColEdit, places,
                     [places](int row, int column, bool*) { places->Load(row, column); });
    GridHelper::SetCellRefusal(grid, [places](int row, int column, const QString& typed) {
        return places->Refusal(row, column, typed);
    });
}

} // namespace lineplaces
