// Bill answers into the window: header controls from "main", data grids from their own results,
// copies in the working database, and the empty values of a new bill.

#include "FormBinding.h"
#include "FormBindingPrivate.h"
#include "WaitCursor.h"
#include "GridCalls.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundNumber.h"
#include "DataAccessor.h"
#include "Grid.h"
#include "Helper.h"
#include "OperatorNo.h"
#include "ValueFormats.h"

#include <QApplication>

using namespace formbinding;

namespace {

// The answer's result of that name; nullptr when absent (without leaving a failed look-up pending).
tav::RecordSetPtr resultOf(const DataSetPtr& answer, const QString& name)
{
    return answer && answer->HasResult(name) ? answer->GetResult(name) : nullptr;
}

// A window without the named control is passed over, so callers may list buttons that not every
// window has.
void disable(QWidget* window, const QString& name)
{
    if (QWidget* w = tav::findControl(window, name))
        w->setEnabled(false);
}

bool isDateTimeField(const tav::FieldInfo& f)
{
    return f.type == tav::FieldType::DateTime || f.type == tav::FieldType::Time;
}

} // namespace

// Sends the call as name and value pairs and leaves the answer, even a missing one, to
// FillQueryResultToForm. An action code outside ShowAction goes out as an empty OPERATEMODE.
void FormBinding::QueryDataToForm(QWidget* currentForm, const QString& queryName, int actionMode, const QString& keyNo)
{
    tav::WaitCursor busy;
    const DataSetPtr answer = SharedHelper().ExecuteQuery(
        queryName, {QStringLiteral("OPERATEMODE"), ActionText(actionMode), QStringLiteral("KEYVALUE"), keyNo,
                    QStringLiteral("OPERATOR"), OperatorNo()});
    FillQueryResultToForm(currentForm, answer, actionMode);
}

// There are four outcomes. No answer changes nothing; a "main" without rows goes to
// ConfigFormWithNoMainData and fills no control; a "main" with rows fills header and grids. An
// answer that has no "main" at all still fills the grids, while the header controls stay as they
// were.
void FormBinding::FillQueryResultToForm(QWidget* currentForm, const DataSetPtr& answer, int actionMode)
{
    if (!currentForm)
        return;
    // A call that gave no answer leaves the window as it was, its tag included: it still shows
    // what it showed before, and no more.
    if (!answer)
        return;
    // The tag is set before any control is filled, so code that runs on their changes already
    // finds it. It stays "Data" for a bill shown and is emptied again when "main" has no rows.
    tav::setTagOf(currentForm, QStringLiteral("Data"));
    tav::WaitCursor busy;
    const tav::RecordSetPtr main = resultOf(answer, QStringLiteral("main"));
    if (main && main->count() == 0) {
        ConfigFormWithNoMainData(currentForm, actionMode);
        tav::setTagOf(currentForm, QString());
        return;
    }
    // The header's copy carries the form name alone: frmGoodsIn gives "frmGoodsIn_view".
    if (main)
        SharedDataAccessor()->CreateLocalTable(currentForm->objectName() + QStringLiteral("_view"), main);
    // Starts with "main" because its copy is made above; otherwise the last loop would copy it
    // again under a second name.
    QStringList shown{QStringLiteral("main")};
    for (const tav::ControlEntry& e : tav::boundControls(currentForm)) {
        if (e.kind == tav::ControlKind::TDBGrid) {
            if (tav::Grid* grid = DataGrid(e.widget)) {
                const QString name = gridResultName(grid);
                // A grid whose result is absent from the answer keeps its rows and is not counted
                // as shown.
                if (const tav::RecordSetPtr rs = resultOf(answer, name)) {
                    FillDetailGrid(grid, name, rs);
                    shown << name;
                }
            }
            continue;
        }
        FillDataToMainControl(e.widget, main);
    }
    // Results no grid shows (a sale's payments) are the bill's as well: its printouts read them from
    // the working database beside the grids' tables.
    for (int i = 0; i < answer->Count(); ++i) {
        // Names are compared without letter case, so a result "grid" is not copied again after a
        // grid has shown "Grid". A result "pay" of form frmSale would become "frmSale_pay_view".
        const QString name = answer->NameAt(i);
        if (!name.isEmpty() && !shown.contains(name, Qt::CaseInsensitive))
            if (const tav::RecordSetPtr rs = resultOf(answer, name))
                SharedDataAccessor()->CreateLocalTable(
                    currentForm->objectName() + QLatin1Char('_') + name + QStringLiteral("_view"), rs);
    }
}

// Decides by the action what an empty "main" means to the user. FIRST, LAST and BYSER pass without
// a message.
void FormBinding::ConfigFormWithNoMainData(QWidget* currentForm, int actionMode)
{
    switch (actionMode) {
    case BYNO:
        // the message names the bill; the number asked for is not at hand here
        SharedHelper().ShowMessage(QStringLiteral("main.moveBillByNo.error"), {QString()});
        break;
    case PRE:
    case NEXT:
        SharedHelper().ShowMessage(QStringLiteral("main.moveBill.error"));
        break;
    // On opening, having no bill is no error: the buttons that need one are disabled and no
    // message is shown.
    case INI:
        for (const char* name : {"cmdfirst", "cmdlast", "cmdPrevious", "cmdnext", "cmdedit", "cmddele", "cmdprint",
                                 "Chkok"})
            disable(currentForm, QString::fromLatin1(name));
        break;
    default:
        break;
    }
}

// Puts one field of the first row on one control, chosen by the control's kind. Without a record
// set, a row or a field name the control keeps its content.
void FormBinding::FillDataToMainControl(QWidget* ctl, const tav::RecordSetPtr& rs)
{
    const QString field = tav::dataFieldOf(ctl).trimmed();
    if (!rs || field.isEmpty() || rs->count() == 0)
        return;
    // This moves the record set's own cursor, which the caller shares, although the values below
    // are read by row number.
    rs->moveFirst();
    const int column = rs->fieldIndex(field);
    if (column < 0)
        return; // a field the answer lacks leaves the control as it was
    const QVariant v = rs->value(0, column);
    QWidget* form = FormOf(ctl);

    switch (tav::controlKind(ctl)) {
    case tav::ControlKind::TextBox:
        // A plain text box has no date format of its own, so the value is formatted here. A value
        // that cannot be read as a date is shown as its trimmed text.
        if (isDateTimeField(rs->field(column)) && !isNullValue(v)) {
            const auto dt = dateTimeOf(v);
            setEntryText(ctl, dt ? dt->toString(tav::qtDateTimePattern(tav::DateTimeKindPattern)) : textOf(v).trimmed());
        } else {
            setEntryText(ctl, textOf(v).trimmed());
        }
        break;
    case tav::ControlKind::TDBText:
        setEntryText(ctl, textOf(v).trimmed());
        break;
    case tav::ControlKind::Label:
        // Only a label with a tag shows data; one with a blank tag keeps its caption even if it
        // names a field.
        if (!tav::tagOf(ctl).trimmed().isEmpty()) {
            tav::setCaptionOf(ctl, textOf(v).trimmed());
            tav::setForeColor(ctl, QColor(0, 0, 64));
        }
        break;
    case tav::ControlKind::TDBNumber:
        // A null or unreadable number is shown as 0, so the control cannot keep the previous
        // bill's amount.
        if (auto* n = dynamic_cast<tav::BoundNumber*>(ctl))
            n->setValue(numberOf(v).value_or(tav::Decimal(0)));
        break;
    case tav::ControlKind::TDBDate:
        if (auto* d = dynamic_cast<tav::BoundDate*>(ctl))
            d->setValue(dateTimeOf(v));
        break;
    case tav::ControlKind::TDBCombo:
        if (auto* c = dynamic_cast<tav::BoundCombo*>(ctl)) {
            // The code goes to the tag and the words come from the field that layoutName() gives.
            // With dept_no bound and dept_name as layout, the tag becomes "01" and the text that
            // shop's name. If the answer lacks the layout field, the text stays as it was.
            c->setTag(textOf(v).trimmed());
            const int display = rs->fieldIndex(c->layoutName());
            if (display >= 0)
                c->setText(textOf(rs->value(0, display)).trimmed());
        }
        break;
    case tav::ControlKind::CheckBox:
        if (auto* c = dynamic_cast<tav::BoundCheck*>(ctl)) {
            const auto n = numberOf(v);
            // For Chkok any number but zero counts as checked, so -1 becomes 1, and the imgcheck
            // picture follows it. Other check boxes take the whole number itself: 2 stays 2, and
            // null becomes 0.
            if (ctl->objectName().toUpper() == QLatin1String("CHKOK")) {
                const bool checked = n && !n->isZero();
                c->setValue(checked ? 1 : 0);
                if (auto* img = tav::findControl<tav::BoundImage>(form, QStringLiteral("imgcheck"))) {
                    if (checked)
                        img->setPictureFile(QCoreApplication::applicationDirPath() + QStringLiteral("/check.jpg"));
                    else
                        img->clearPicture();
                }
            } else {
                c->setValue(n ? int(n->toInt64()) : 0);
            }
        }
        break;
    case tav::ControlKind::Image:
        // The image doubles as the lock of a checked bill: a number other than zero shows it and
        // disables checking, editing and deleting. Zero or null hides it and leaves the buttons as
        // they are.
        if (field.toLower() == QLatin1String("check_status")) {
            const auto n = numberOf(v);
            const bool checked = n && !n->isZero();
            ctl->setVisible(checked);
            if (checked) {
                disable(form, QStringLiteral("Chkok"));
                disable(form, QStringLiteral("cmdedit"));
                disable(form, QStringLiteral("cmddele"));
            }
        }
        break;
    default:
        break;
    }
}

// Fills the header alone; grids are passed over because they take their rows from results of their
// own.
void FormBinding::FillMainDataToForm(QWidget* currentForm, const tav::RecordSetPtr& rs)
{
    for (const tav::ControlEntry& e : tav::boundControls(currentForm)) {
        if (e.kind != tav::ControlKind::TDBGrid)
            FillDataToMainControl(e.widget, rs);
    }
}

void FormBinding::FillDetailGrid(tav::Grid* grid, const QString& resultName, const tav::RecordSetPtr& rs)
{
    if (!grid || !rs)
        return;
    // The working copy is written from the server's rows before the grid gets them. Result "Grid"
    // of frmGoodsIn is stored as "frmGoodsIn_Grid_view".
    if (QWidget* form = FormOf(grid))
        SharedDataAccessor()->CreateLocalTable(form->objectName() + QLatin1Char('_') + resultName + QStringLiteral("_view"),
                                               rs);
    gridFill(grid, rs, QStringLiteral("seq_no"));
}

bool FormBinding::NamesPersonOrPartner(const QString& dataField)
{
    static const QStringList stems{QStringLiteral("cust"),     QStringLiteral("supplier"), QStringLiteral("factory"),
                                   QStringLiteral("empl"),     QStringLiteral("sale_man"), QStringLiteral("in_dept"),
                                   QStringLiteral("salesman")};
    // The whole stem has to match, after trimming, lowering the case and cutting one "_no".
    // "Cust_No" becomes "cust" and matches, as does "in_dept_no"; "dept_no" becomes "dept" and
    // does not, so a plain shop field may still take its list's first row. "cust_name" is not cut
    // and does not match.
    QString stem = dataField.trimmed().toLower();
    if (stem.endsWith(QLatin1String("_no")))
        stem.chop(3);
    return stems.contains(stem);
}

// Gives a control its value for a new record, by kind. Kinds not named here, labels and images
// among them, are left untouched.
void FormBinding::SetControlDefault(QWidget* ctl)
{
    switch (tav::controlKind(ctl)) {
    case tav::ControlKind::TextBox:
    case tav::ControlKind::TDBText:
        setEntryText(ctl, QString());
        break;
    case tav::ControlKind::TDBCombo:
        if (auto* c = dynamic_cast<tav::BoundCombo*>(ctl)) {
            // A person or partner is the user's to choose: the first row of a list is nobody's
            // default (a window whose user is one of the choices puts him in itself).
            if (NamesPersonOrPartner(tav::dataFieldOf(ctl))) {
                c->clearChoice();
            } else if (c->rowCount() > 0) {
                // The row is selected first because boundText() then gives that row's code. The
                // tag has to be set from it, since the tag is where other code reads the choice.
                c->setSelectedRow(0);
                c->setTag(c->boundText());
            } else {
                // No first row to take: the combo is emptied rather than left with an old code.
                c->clearChoice();
            }
        }
        break;
    case tav::ControlKind::TDBNumber:
        if (auto* n = dynamic_cast<tav::BoundNumber*>(ctl))
            n->setValue(tav::Decimal(0));
        break;
    case tav::ControlKind::TDBDate:
        // The date is left empty, not set to today; BuildMainXMl puts today in for a date still
        // empty when it reads the control.
        if (auto* d = dynamic_cast<tav::BoundDate*>(ctl))
            d->clearValue();
        break;
    case tav::ControlKind::CheckBox:
        if (auto* c = dynamic_cast<tav::BoundCheck*>(ctl))
            c->setValue(0);
        break;
    case tav::ControlKind::TDBGrid:
        gridClear(qobject_cast<tav::Grid*>(ctl));
        break;
    default:
        break;
    }
}
