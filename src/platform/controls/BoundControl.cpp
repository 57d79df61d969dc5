/*
 * Answers kind, data field, Tag, caption and colours for any widget, whether or not it derives
 * from BoundControl. The readers first cast to BoundControl and take its members; failing that,
 * they fall back to the dynamic properties or, for captions, to the text of the known Qt classes.
 * The colour functions work on the widget's palette alone.
 */
#include "BoundControl.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

namespace tav {

BoundControl::~BoundControl() = default;

QWidget* BoundControl::widget()
{
    // BoundControl has no QWidget base, so this casts across to the sibling base of the complete
    // object; nullptr when that object is no widget.
    return dynamic_cast<QWidget*>(this);
}

const QWidget* BoundControl::widget() const
{
    return dynamic_cast<const QWidget*>(this);
}

BoundControl* boundControl(QWidget* w)
{
    return dynamic_cast<BoundControl*>(w);
}

const BoundControl* boundControl(const QWidget* w)
{
    return dynamic_cast<const BoundControl*>(w);
}

ControlKind controlKind(const QWidget* w)
{
    if (!w)
        return ControlKind::None;
    if (const BoundControl* c = boundControl(w))
        return c->kind();
    // A property that was never set comes back as an invalid QVariant, which tells a plain widget
    // (None) from one that names its kind.
    const QVariant kind = w->property("controlKind");
    return kind.isValid() ? kindFromTypeName(kind.toString()) : ControlKind::None;
}

QString dataFieldOf(const QWidget* w)
{
    if (!w)
        return {};
    if (const BoundControl* c = boundControl(w))
        return c->dataField();
    return w->property("dataField").toString();
}

QString tagOf(const QWidget* w)
{
    if (!w)
        return {};
    if (const BoundControl* c = boundControl(w))
        return c->tag();
    return w->property("tag").toString();
}

void setTagOf(QWidget* w, const QString& tag)
{
    if (!w)
        return;
    if (BoundControl* c = boundControl(w))
        c->setTag(tag);
    else
        w->setProperty("tag", tag);
}

QString captionOf(const QWidget* w)
{
    // No null check is needed: both kinds of cast turn a null widget into nullptr, so it ends at
    // the empty string.
    if (const BoundControl* c = boundControl(w))
        if (const auto caption = c->ownCaption())
            return *caption;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

bool setCaptionOf(QWidget* w, const QString& caption)
{
    // A kit control that answers false here still gets its caption through the widget's own text
    // below.
    if (BoundControl* c = boundControl(w); c && c->setOwnCaption(caption))
        return true;
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(caption);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(caption);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(caption);
    else
        return false;
    return true;
}

void setForeColor(QWidget* w, const QColor& colour)
{
    if (!w)
        return;
    // the colour of a control that can act: a disabled one keeps the greyed look that says it cannot
    QPalette p = w->palette();
    // Three roles, since widgets draw their text with different ones: labels with WindowText,
    // entry fields with Text, buttons with ButtonText.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, colour);
    w->setPalette(p);
}

void setBackColor(QWidget* w, const QColor& colour)
{
    if (!w)
        return;
    // the colour of a field that takes typing: a disabled field keeps the look of one that refuses it
    QPalette p = w->palette();
    p.setColor(QPalette::Active, QPalette::Base, colour);
    p.setColor(QPalette::Inactive, QPalette::Base, colour);
    w->setPalette(p);
}

QColor backColor(const QWidget* w)
{
    // Reads the colour group the widget is in now, so a disabled widget answers its Disabled Base,
    // which setBackColor leaves alone.
    return w ? w->palette().color(QPalette::Base) : QColor();
}

} // namespace tav
