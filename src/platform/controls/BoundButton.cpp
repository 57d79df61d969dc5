/*
 * Joins Qt's push button, check box and radio button to BoundControl, each constructor passing its
 * control kind, and translates the check box's state to and from a number.
 */
#include "BoundButton.h"

namespace tav {

BoundButton::BoundButton(QWidget* parent) : QPushButton(parent), BoundControl(ControlKind::CommandButton)
{
}

BoundButton::BoundButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), BoundControl(ControlKind::CommandButton)
{
}

BoundButton* BoundButton::create(QWidget* parent, const char* objectName, const QString& caption)
{
    // The parent deletes the button; without one the caller must.
    auto* b = new BoundButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    return b;
}

BoundCheck::BoundCheck(QWidget* parent) : QCheckBox(parent), BoundControl(ControlKind::CheckBox)
{
}

BoundCheck::BoundCheck(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), BoundControl(ControlKind::CheckBox)
{
}

int BoundCheck::value() const
{
    // Qt numbers PartiallyChecked 1 and Checked 2, the reverse of the values here, so a plain cast
    // would swap them.
    switch (checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Checked:
        return 1;
    }
    return 0;
}

void BoundCheck::setValue(int value)
{
    if (value == 2) {
        // Tristate stays on when 0 or 1 is set later, so clicks can still reach grey.
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
    } else {
        setCheckState(value == 0 ? Qt::Unchecked : Qt::Checked);
    }
}

BoundOption::BoundOption(QWidget* parent) : QRadioButton(parent), BoundControl(ControlKind::OptionButton)
{
}

BoundOption::BoundOption(const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent), BoundControl(ControlKind::OptionButton)
{
}

} // namespace tav

#include "moc_BoundButton.cpp"
