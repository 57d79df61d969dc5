#include "FinanceBillHeader.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "Grid.h"
#include "Helper.h"

#include <QDate>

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
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
    cust->setText(QString());
    cust->setTag(QString());
    date->setDate(QDate::currentDate());
}

void EditBillHeader(tav::BoundCombo* dept)
{
    const QString code = dept->tag();
    SharedHelper().GetDeptByEmpl(dept);
    SharedHelper().SetComboText(dept, code);
    dept->setEnabled(false);
}

DependentList AccountList(const QString& side)
{
    return {side + QStringLiteral("fAccount_type_name"), side + QStringLiteral("fAccount_type_no"),
            side + QStringLiteral("fAccount_name"), side + QStringLiteral("fAccount_no"),
            QStringLiteral("tdd_") + side + QStringLiteral("fAccount"),
            [](QObject* dd, const QString& type) { SharedHelper().GetFAccount(dd, type); }};
}

void WireLines(QWidget* window, tav::Grid& grid, const QList<DependentList>& lists)
{
    QObject::connect(&grid, &tav::Grid::rowColChanged, window, [&grid, lists] { RebindDependent(grid, lists); });
}

} // namespace finance
