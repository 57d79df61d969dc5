#include "frmCustomer.h"

#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundNumber.h"
#include "Decimal.h"
#include "BoundText.h"
#include "Helper.h"

namespace {

bill::Plan CustomerPlan()
{
    using bill::FieldKind;
    bill::Plan plan;
    plan.formName = QStringLiteral("frmCustomer");
    plan.title = QStringLiteral("往来单位");
    plan.model = QStringLiteral("Customer");
    plan.prefix = QStringLiteral("C");
    plan.keyField = QStringLiteral("cust_no");
    const auto combo = [](const char* code, const char* name) {
        return bill::Field{FieldKind::Combo, QString::fromLatin1(code), QString::fromLatin1(name), QString::fromLatin1(name)};
    };
    const auto text = [](const char* field) { return bill::Field{FieldKind::Text, QString::fromLatin1(field)}; };
    plan.header = {text("cust_alias_no"),
                   text("cust_name"),
                   combo("cust_kind_no", "cust_kind_name"),
                   combo("dept_no", "dept_name"),
                   combo("cust_prop", "cust_prop_name"),
                   combo("cust_prop1", "cust_prop1_name"),
                   combo("zone_no", "zone_name"),
                   text("contact_man"),
                   text("telephone"),
                   text("mobile_phone"),
                   text("fax"),
                   text("e_mail"),
                   text("address"),
                   text("remark"),
                   {FieldKind::Number, QStringLiteral("wholesale_discount"), QString(), QStringLiteral("wholesalediscount")}};
    return plan;
}

} // namespace

frmCustomer::frmCustomer(QWidget* parent) : BillWindow(CustomerPlan(), parent)
{
    // The record's text boxes keep the numbers they have always had: there is no txtData(4), the
    // telephone is txtData(5) and the remark txtData(10).
    for (int i = 4; i <= 9; ++i)
        Text(i)->setIndex(i + 1);
    HeaderFrame()->setProperty("caption", QStringLiteral("cust_info"));
    Load();
}

frmCustomer::~frmCustomer() = default;

void frmCustomer::AfterNew()
{
    Helper& helper = SharedHelper();
    tav::BoundCombo* dept = Combo(1);
    helper.SetComboText(dept, helper.GetDeptByEmpl(dept).trimmed());
    // the wholesale discount is a factor: a new customer pays the full price until one is agreed
    Number(0)->setValue(tav::Decimal(1));
}

void frmCustomer::AfterEdit()
{
    // The department stays changeable, among the departments the user may work for; the record's own
    // stays shown when it is not one of them (the server then refuses the save).
    tav::BoundCombo* dept = Combo(1);
    const QString code = dept->tag();
    const QString shown = dept->text();
    SharedHelper().GetDeptByEmpl(dept);
    SharedHelper().SetComboText(dept, code);
    if (dept->text().isEmpty())
        dept->setText(shown);
}

#include "moc_frmCustomer.cpp"
