// One panel of a window bound to a record set: filled from its first row, read into a one-row
// record set, emptied.

#include "FormBinding.h"
#include "FormBindingPrivate.h"

#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundList.h"
#include "BoundNumber.h"
#include "ValueFormats.h"

#include <QLabel>

using namespace formbinding;

namespace {

// Moves values between the controls of one named panel and a record set, in both directions, and
// resets the panel. Each function walks containerControls and picks its handling by control kind,
// with the trimmed data field as the column name when filling or reading. Reading goes through
// CreateRSStructureFromContainer first, so the columns exist before CreateRSFromContainer writes
// row 0. A combo carries two columns, its code under the data field and its shown text under the
// layout name. The isTag flag decides where that code lives, so a panel must be filled and read
// with the same flag.
QString layoutNameOf(QWidget* w)
{
    if (auto* c = dynamic_cast<tav::RowSourceControl*>(w))
        return c->layoutName().trimmed();
    return {};
}

// A widget that is not a BoundCheck gives an invalid QVariant, so its column holds no value
// instead of a false 0.
QVariant checkValue(QWidget* w)
{
    if (auto* c = dynamic_cast<tav::BoundCheck*>(w))
        return c->value();
    return {};
}

} // namespace

// Works by column name, not position: the record set may have more columns than the panel has
// controls, and the other way round.
void FormBinding::FillRsToContainer(QWidget* Form, const QString& containerName, const tav::RecordSetPtr& rs,
                                    bool isTag)
{
    // Without a row nothing is touched, so the panel goes on showing its earlier content. A caller
    // that wants it blank has to call ClearControlsOnContainer.
    if (!rs || rs->count() == 0)
        return;
    rs->moveFirst();
    for (const tav::ControlEntry& e : containerControls(Form, containerName)) {
        const QString field = tav::dataFieldOf(e.widget).trimmed();
        // A control whose field is not in the record set keeps its content; it is not blanked.
        if (field.isEmpty() || !rs->hasField(field))
            continue;
        const QVariant v = rs->value(0, field);
        switch (e.kind) {
        case tav::ControlKind::Label:
            tav::setCaptionOf(e.widget, textOf(v).trimmed());
            break;
        case tav::ControlKind::TextBox:
        case tav::ControlKind::TDBText:
            setEntryText(e.widget, textOf(v).trimmed());
            break;
        case tav::ControlKind::TDBNumber:
            if (auto* n = dynamic_cast<tav::BoundNumber*>(e.widget))
                n->setValue(numberOf(v));
            break;
        case tav::ControlKind::TDBDate:
            if (auto* d = dynamic_cast<tav::BoundDate*>(e.widget))
                d->setValue(dateTimeOf(v));
            break;
        case tav::ControlKind::TDBCombo:
            if (auto* c = dynamic_cast<tav::BoundCombo*>(e.widget)) {
                // The shown name comes from the column called after the layout name. If the record
                // set lacks it, the display is empty even though a code is set below.
                const QString display = rs->hasField(c->layoutName()) ? textOf(rs->value(0, c->layoutName())).trimmed()
                                                                      : QString();
                const QString code = textOf(v).trimmed();
                c->setText(display);
                if (isTag)
                    c->setTag(code);
                else
                    c->setBoundText(code);
                // Selecting the row of the code shows that row's text; the record's own name wins.
                c->setText(display);
            }
            break;
        case tav::ControlKind::OptionButton:
            if (auto* o = qobject_cast<QAbstractButton*>(e.widget)) {
                // A value that is no number unchecks the button, as 0 does; any other number, 1 or
                // -1 alike, checks it.
                const auto n = numberOf(v);
                o->setChecked(n && !n->isZero());
            }
            break;
        case tav::ControlKind::CheckBox:
            if (auto* c = dynamic_cast<tav::BoundCheck*>(e.widget)) {
                const auto n = numberOf(v);
                c->setValue(n ? int(n->toInt64()) : 0);
            }
            break;
        default:
            break;
        }
    }
}

// Adds one text column per distinct field, in the order of the controls, and no rows. A combo with
// field cust_no and layout name cust_name gives two columns.
tav::RecordSetPtr FormBinding::CreateRSStructureFromContainer(QWidget* frm, const QString& containerName)
{
    auto rs = tav::RecordSet::create({});
    const auto add = [&rs](const QString& name) {
        // Controls may share a field, as a group of option buttons can; the name is added once, so
        // later controls reuse the column.
        if (!name.isEmpty() && !rs->hasField(name))
            rs->appendField(tav::FieldInfo{name, tav::FieldType::Text});
    };
    for (const tav::ControlEntry& e : containerControls(frm, containerName)) {
        const QString field = tav::dataFieldOf(e.widget).trimmed();
        if (field.isEmpty())
            continue;
        add(field);
        if (e.kind == tav::ControlKind::TDBCombo || e.kind == tav::ControlKind::TDBList)
            add(layoutNameOf(e.widget));
    }
    return rs;
}

// Builds the columns, adds one row and writes each control into it. This walk skips blank fields
// and trims names just as CreateRSStructureFromContainer does; change both together, or setValue
// will name a column that was not made.
tav::RecordSetPtr FormBinding::CreateRSFromContainer(QWidget* frm, const QString& containerName, bool isTag)
{
    tav::RecordSetPtr rs = CreateRSStructureFromContainer(frm, containerName);
    // The row must exist before the setValue calls on row 0. It starts with one invalid value per
    // column, which stays wherever no case below writes.
    rs->addRow(QVector<QVariant>(rs->fieldCount()));
    for (const tav::ControlEntry& e : containerControls(frm, containerName)) {
        const QString field = tav::dataFieldOf(e.widget).trimmed();
        if (field.isEmpty())
            continue;
        switch (e.kind) {
        case tav::ControlKind::Label:
            rs->setValue(0, field, tav::captionOf(e.widget).trimmed());
            break;
        case tav::ControlKind::TextBox:
        case tav::ControlKind::TDBText:
            rs->setValue(0, field, entryText(e.widget).value_or(QString()).trimmed());
            break;
        case tav::ControlKind::TDBNumber:
            if (auto* n = dynamic_cast<tav::BoundNumber*>(e.widget))
                rs->setValue(0, field, n->value() ? QVariant(plainNumberText(*n->value())) : QVariant());
            break;
        case tav::ControlKind::TDBDate:
            if (auto* d = dynamic_cast<tav::BoundDate*>(e.widget))
                rs->setValue(0, field, d->value() ? QVariant(*d->value()) : QVariant());
            break;
        case tav::ControlKind::TDBCombo:
            if (auto* c = dynamic_cast<tav::BoundCombo*>(e.widget)) {
                const QString text = tav::trimSpaces(c->text());
                // The text decides whether there is a code at all: once the text is blank, a code
                // still held in the tag or as bound text is ignored and an empty string is stored.
                rs->setValue(0, field, text.isEmpty() ? QString() : (isTag ? c->tag().trimmed() : c->boundText()));
                if (!c->layoutName().trimmed().isEmpty())
                    rs->setValue(0, c->layoutName().trimmed(), c->text().trimmed());
            }
            break;
        case tav::ControlKind::TDBList:
            if (auto* l = dynamic_cast<tav::BoundList*>(e.widget)) {
                rs->setValue(0, field, l->boundText());
                if (!l->layoutName().trimmed().isEmpty())
                    rs->setValue(0, l->layoutName().trimmed(), l->text().trimmed());
            }
            break;
        case tav::ControlKind::OptionButton:
            if (auto* o = qobject_cast<QAbstractButton*>(e.widget))
                rs->setValue(0, field, o->isChecked());
            break;
        case tav::ControlKind::CheckBox:
            rs->setValue(0, field, checkValue(e.widget));
            break;
        default:
            break;
        }
    }
    rs->moveFirst();
    return rs;
}

// Resets by kind and ignores data fields, so controls without one are cleared as well. Labels and
// lists have no case here and keep what they show.
void FormBinding::ClearControlsOnContainer(QWidget* Form, const QString& containerName)
{
    for (const tav::ControlEntry& e : containerControls(Form, containerName)) {
        switch (e.kind) {
        case tav::ControlKind::TextBox:
        case tav::ControlKind::TDBText:
            setEntryText(e.widget, QString());
            break;
        case tav::ControlKind::TDBNumber:
            if (auto* n = dynamic_cast<tav::BoundNumber*>(e.widget))
                n->setValue(tav::Decimal(0));
            break;
        case tav::ControlKind::TDBDate:
            if (auto* d = dynamic_cast<tav::BoundDate*>(e.widget))
                d->clearValue();
            break;
        case tav::ControlKind::TDBCombo:
            if (auto* c = dynamic_cast<tav::BoundCombo*>(e.widget)) {
                // The bound code is not reset explicitly. The empty text set next is enough for
                // CreateRSFromContainer, which stores no code for a blank text.
                c->setTag(QString());
                c->setText(QString());
            }
            break;
        case tav::ControlKind::OptionButton:
            if (auto* o = qobject_cast<QAbstractButton*>(e.widget)) {
                // Option buttons of one panel exclude each other; switching one off needs that off.
                const bool exclusive = o->autoExclusive();
                o->setAutoExclusive(false);
                o->setChecked(false);
                // The former setting is put back, so a button that was not exclusive before does
                // not become so.
                o->setAutoExclusive(exclusive);
            }
            break;
        case tav::ControlKind::CheckBox:
            if (auto* c = dynamic_cast<tav::BoundCheck*>(e.widget))
                c->setValue(0);
            break;
        default:
            break;
        }
    }
}
