#pragma once
// What every control of a window carries besides its widget: its kind, the data field it is bound
// to, its Tag and its place in a control array. The widget's objectName is the control's name and
// its toolTip is the tool-tip text ("*" marks a mandatory field).
//
// Widgets of other layers (the grid) take part without deriving from BoundControl by carrying the
// dynamic properties "controlKind" (a type name such as "TDBGrid"), "dataField" and "tag"; the free
// functions below read both.

#include "ControlKind.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tav {

class BoundControl
{
public:
    virtual ~BoundControl();
    BoundControl(const BoundControl&) = delete;
    BoundControl& operator=(const BoundControl&) = delete;

    ControlKind kind() const { return kind_; }
    QString typeName() const { return tav::typeName(kind_); }

    QString dataField() const { return dataField_; }
    void setDataField(const QString& field) { dataField_ = field; }
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    // Place in a control array: txtData(2) is objectName "txtData" with index 2; -1 outside arrays.
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

    // A locked field shows its value but takes no change from the user.
    bool isLocked() const { return locked_; }
    virtual void setLocked(bool locked) { locked_ = locked; }

    // Enter moves on like Tab in entry fields, check boxes and option buttons. A field that acts on
    // Enter itself (a scan box) turns this off and gets the key.
    bool enterMovesOn() const { return enterMovesOn_; }
    void setEnterMovesOn(bool on) { enterMovesOn_ = on; }
    // The step Enter runs in this field instead of moving on, where the window has one (the one field
    // of a dialog saves, a card number finds its member); none by default.
    const std::function<void()>& enterAction() const { return enterAction_; }
    void setEnterAction(std::function<void()> action) { enterAction_ = std::move(action); }

    // Leaving a field trims the blanks around its text; a field whose text is taken as typed keeps them.
    bool keepsBlanks() const { return keepsBlanks_; }
    void setKeepsBlanks(bool keep) { keepsBlanks_ = keep; }

    QWidget* widget();
    const QWidget* widget() const;

    // A control that carries a caption of its own beside its widget's text (a container) answers
    // it here; captionOf and setCaptionOf ask this before the widget's own text.
    virtual std::optional<QString> ownCaption() const { return std::nullopt; }
    virtual bool setOwnCaption(const QString&) { return false; }

protected:
    explicit BoundControl(ControlKind kind) : kind_(kind) {}
    void setKind(ControlKind kind) { kind_ = kind; }

private:
    ControlKind kind_;
    QString dataField_;
    QString tag_;
    int index_ = -1;
    bool locked_ = false;
    bool enterMovesOn_ = true;
    std::function<void()> enterAction_;
    bool keepsBlanks_ = false;
};

// A control of the kit as an entry of a window's control array: named, indexed ("txtData", 3) and
// bound to its data field when one is given.
template <typename T>
T* createEntry(QWidget* parent, const char* name, int index, const QString& dataField)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setIndex(index);
    if (!dataField.isEmpty())
        w->setDataField(dataField);
    return w;
}

// nullptr for widgets that are not controls of the kit
BoundControl* boundControl(QWidget* w);
const BoundControl* boundControl(const QWidget* w);

// Readers that work on any widget (kit controls and widgets carrying the dynamic properties).
ControlKind controlKind(const QWidget* w);
QString dataFieldOf(const QWidget* w);  // empty when the control has none
QString tagOf(const QWidget* w);        // also the Tag of a window ("Data" while it shows a bill)
void setTagOf(QWidget* w, const QString& tag);

// Caption of labels, buttons, check boxes, option buttons and containers; empty for other widgets.
QString captionOf(const QWidget* w);
bool setCaptionOf(QWidget* w, const QString& caption); // false when the widget has no caption

// Text and back colours of one control (the control's own palette; children follow). A disabled
// control keeps the style's greyed text, so what cannot act looks so.
void setForeColor(QWidget* w, const QColor& colour);
void setBackColor(QWidget* w, const QColor& colour);
QColor backColor(const QWidget* w);

// Sizes in the window definitions are twips: 15 to a pixel at 96 dots per inch.
constexpr int twipsToPixels(int twips) { return twips / 15; }
constexpr int pixelsToTwips(int pixels) { return pixels * 15; }

} // namespace tav
