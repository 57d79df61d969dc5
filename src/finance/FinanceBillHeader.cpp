/*
 * Builds the header layout common to the finance bills and enforces which financial accounts a
 * bill's lines may use. The department combo is the shared state: its tag holds the shop code, and
 * the list look-ups and the refusal check read it at the moment they run, so a later change of
 * shop takes effect without rewiring. AccountList and UntypedAccountList describe a line's account
 * columns, WireLines hooks those descriptions to the grid, and from there BindShopAccounts fills
 * the drop-down while AccountRefusal words the answer to a typed account.
 */
#include "FinanceBillHeader.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"

#include <QDate>
#include <QPointer>

namespace finance {

bill::Plan BillPlan(const QString& formName, const QString& title, const QString& model, const QString& prefix,
                    const QString& customerShownFrom)
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = formName;
    plan.title = title;
    plan.model = model;
    plan.prefix = prefix;
    // The order here fixes the positions by which a window reaches its controls: department is the
    // first combo, customer the second.
    plan.header = {{FieldKind::Combo, QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("dept_name")},
                   {FieldKind::Combo, QStringLiteral("cust_no"), customerShownFrom, QStringLiteral("cust_name")},
                   {FieldKind::Date, QStringLiteral("bill_date")},
                   {FieldKind::Text, QStringLiteral("remark")}};
    plan.functions = {{"cmdDelRow", QStringLiteral("删除行")}, {"cmdConfigGrid", QStringLiteral("列设置")}};
    return plan;
}

void NewBillHeader(tav::BoundCombo* dept, tav::BoundCombo* cust, tav::BoundDate* date)
{
    Helper& helper = SharedHelper();
    dept->setEnabled(true);
    // GetDeptByEmpl both fills the combo's list and returns the code to select, so the selection
    // has to follow it.
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
    // Text and tag are cleared together, since the tag carries the code behind the shown name and
    // would otherwise keep the previous bill's customer.
    cust->setText(QString());
    cust->setTag(QString());
    date->setDate(QDate::currentDate());
}

void EditBillHeader(tav::BoundCombo* dept)
{
    // The stored code is read before the list is filled again, because refilling may change the
    // combo's tag; it is then selected from the new list.
    const QString code = dept->tag();
    SharedHelper().GetDeptByEmpl(dept);
    SharedHelper().SetComboText(dept, code);
    dept->setEnabled(false);
}

void BindShopAccounts(QObject* list, const QString& shop, const QString& type, bool everyType)
{
    // An account with an empty dept_no belongs to every shop. For shop "S1" and type "02" the flag
    // $3 is '0', so only type 02 accounts of S1 or of no department come back; with everyType it
    // is '1' and the type test passes for every row.
    const tav::RecordSetPtr accounts = SharedDataAccessor()->Execute(
        QStringLiteral("select faccount_no, faccount_name from tbFAccount "
                       "where ($3::text = '1' or faccount_type_no = $1::citext) "
                       "and dept_no in ($2::citext, '') order by seq_no, faccount_no"),
        false, {type.trimmed(), shop.trimmed(), everyType ? QStringLiteral("1") : QStringLiteral("0")});
    // The error state is emptied whether or not the query worked, so a failed read does not linger
    // there; the null result is dealt with below.
    tav::Err::clear();
    // a list that could not be read offers nothing, never what it offered for another shop
    SharedHelper().SetDataSource(list, accounts ? accounts : tav::RecordSet::create());
}

DependentList AccountList(const QString& side, tav::BoundCombo* dept)
{
    // With side "out_" the columns become out_fAccount_type_name, out_fAccount_name and so on,
    // served by tdd_out_fAccount. The combo is held through a QPointer because the look-up may
    // outlive it; once it is gone the shop is empty and only accounts of no department are listed.
    return {side + QStringLiteral("fAccount_type_name"), side + QStringLiteral("fAccount_type_no"),
            side + QStringLiteral("fAccount_name"), side + QStringLiteral("fAccount_no"),
            QStringLiteral("tdd_") + side + QStringLiteral("fAccount"),
            [dept = QPointer<tav::BoundCombo>(dept)](QObject* dd, const QString& type) {
                BindShopAccounts(dd, dept ? dept->tag() : QString(), type);
            },
            true};
}

DependentList UntypedAccountList(const QString& stem, tav::BoundCombo* dept)
{
    // The empty kind columns tell RebindDependent to call the look-up without a type, and
    // everyType then lifts the type test. Stem "account_id" gives account_id_name, account_id_no
    // and tdd_account_id.
    return {QString(), QString(), stem + QStringLiteral("_name"), stem + QStringLiteral("_no"),
            QStringLiteral("tdd_") + stem,
            [dept = QPointer<tav::BoundCombo>(dept)](QObject* dd, const QString&) {
                BindShopAccounts(dd, dept ? dept->tag() : QString(), QString(), true);
            },
            true};
}

QString AccountRefusal(const tav::Grid& grid, int row, const DependentList& list, tav::BoundCombo* dept,
                       const QString& typed)
{
    // The typed text may be a code or a name. The ordering puts a code match first, so a text that
    // is one account's code and another's name is judged as the code.
    const tav::RecordSetPtr found = SharedDataAccessor()->Execute(
        QStringLiteral("select a.faccount_no, a.faccount_name, a.faccount_type_no, a.dept_no "
                       "from tbFAccount a where a.faccount_no = $1 or a.faccount_name = $1 "
                       "order by a.faccount_no = $1 desc limit 1"),
        false, {typed.trimmed()});
    tav::Err::clear();
    // An empty answer means there is nothing to explain: the text names no account, the query
    // failed, or the row is outside the grid.
    if (!found || found->isEmpty() || row < 0 || row >= grid.rowCount())
        return {};
    Helper& h = SharedHelper();
    const QString form = GridHelper::FormNameOf(grid);
    const QString line = QString::number(row + 1);
    const QString name = found->value(0, QStringLiteral("faccount_name")).toString().trimmed();
    const QString caption = h.GetWordChinese(form, list.nameColumn);
    const QString shop = dept ? dept->tag().trimmed() : QString();
    // The message names the shop as the combo shows it, falling back to the code when the combo
    // has no text.
    const QString shopName = dept && !dept->text().trimmed().isEmpty() ? dept->text().trimmed() : shop;
    const QString owner = found->value(0, QStringLiteral("dept_no")).toString().trimmed();
    // Department is checked before type, so an account wrong in both is refused for its
    // department. An owner "s1" passes for shop "S1", and an account without an owner passes for
    // any shop.
    if (!owner.isEmpty() && owner.compare(shop, Qt::CaseInsensitive) != 0)
        return h.BuildMessage(QStringLiteral("main.line.notUnder"),
                              {line, caption, name, h.GetWordChinese(form, QStringLiteral("dept_name")), shopName});
    const auto cell = [&](const QString& field) {
        const int c = grid.columnIndex(field);
        return c >= 0 ? grid.model()->text(row, c).trimmed() : QString();
    };
    const QString type = list.kindCode.isEmpty() ? QString() : cell(list.kindCode);
    // A line with no type yet, or a list without a type column, skips this test. The message shows
    // the type's name from the row, or its code if the name cell is blank.
    if (!type.isEmpty()
        && found->value(0, QStringLiteral("faccount_type_no")).toString().trimmed().compare(type, Qt::CaseInsensitive) != 0)
        return h.BuildMessage(QStringLiteral("main.line.notUnder"),
                              {line, caption, name, h.GetWordChinese(form, list.kindName),
                               cell(list.kindName).isEmpty() ? type : cell(list.kindName)});
    return {};
}

void WireLines(QWidget* window, tav::Grid& grid, const QList<DependentList>& lists, tav::BoundCombo* dept)
{
    // The window is the connection's context, so the handler goes with it. The lists are copied
    // into the lambdas, but the grid is held by reference and must live as long as they can be
    // called.
    QObject::connect(&grid, &tav::Grid::rowColChanged, window, [&grid, lists] { RebindDependent(grid, lists); });
    // the list is the line's type's and the shop's as the cell opens, whatever was chosen since
    QObject::connect(&grid, &tav::Grid::beforeColEdit, window, [&grid, lists](int, int, bool*) { RebindDependent(grid, lists); });
    // Name and code columns are both matched, so an account typed either way is checked. An empty
    // string comes back for a column that belongs to no shop account list.
    GridHelper::SetCellRefusal(grid, [&grid, lists, dept = QPointer<tav::BoundCombo>(dept)](int row, int column,
                                                                                           const QString& typed) {
        const tav::GridColumn* col = grid.column(column);
        for (const DependentList& list : lists)
            if (col && list.shopAccounts
                && (col->dataField().compare(list.nameColumn, Qt::CaseInsensitive) == 0
                    || col->dataField().compare(list.codeColumn, Qt::CaseInsensitive) == 0))
                return AccountRefusal(grid, row, list, dept, typed);
        return QString();
    });
}

} // namespace finance
