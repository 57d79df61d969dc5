#pragma once
// Buttons: command and toolbar push buttons, check boxes and option buttons.

#include "BoundControl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace tav {

// A command button, or a toolbar push button whose Tag may name the module it belongs to.
class BoundButton : public QPushButton, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(bool toolbarButton READ isToolbarButton WRITE setToolbarButton)

public:
    explicit BoundButton(QWidget* parent = nullptr);
    explicit BoundButton(const QString& caption, QWidget* parent = nullptr);
    // A button with the name the bill controller and the form services find it by.
    static BoundButton* create(QWidget* parent, const char* objectName, const QString& caption);

    bool isToolbarButton() const { return kind() == ControlKind::PushButton; }
    void setToolbarButton(bool toolbar) { setKind(toolbar ? ControlKind::PushButton : ControlKind::CommandButton); }
};

// Check box with the values 0 (unchecked), 1 (checked) and 2 (grey).
class BoundCheck : public QCheckBox, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit BoundCheck(QWidget* parent = nullptr);
    explicit BoundCheck(const QString& caption, QWidget* parent = nullptr);

    int value() const;
    void setValue(int value); // other values than 0, 1 and 2 check the box
};

class BoundOption : public QRadioButton, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)

public:
    explicit BoundOption(QWidget* parent = nullptr);
    explicit BoundOption(const QString& caption, QWidget* parent = nullptr);
};

} // namespace tav
