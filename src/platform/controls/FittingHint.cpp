/*
 * Shows a line edit's hint as placeholder text only while the whole of it fits. The full text is
 * kept in a property of the box, and fit() decides from it, both when the hint is set and on a
 * resize or font change.
 */
#include "FittingHint.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace tav {

namespace {

const char* const HintProperty = "tavFittingHint";

class HintFitter : public QObject
{
public:
    using QObject::QObject;

    static void fit(QLineEdit* box)
    {
        // Read from the property, since the placeholder may have been blanked by an earlier call.
        const QString hint = box->property(HintProperty).toString();
        QStyleOptionFrame option;
        option.initFrom(box);
        const QRect inside = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        // the box's own margins and the cursor's room come off the text's width
        const int room = inside.width() - box->textMargins().left() - box->textMargins().right() - 4;
        box->setPlaceholderText(box->fontMetrics().horizontalAdvance(hint) <= room ? hint : QString());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                fit(box);
        // The box still has to handle the event itself.
        return false;
    }
};

} // namespace

void setFittingHint(QLineEdit* box, const QString& hint)
{
    if (!box)
        return;
    if (!box->findChild<HintFitter*>(QString(), Qt::FindDirectChildrenOnly))
        box->installEventFilter(new HintFitter(box));
    // Must be set before fit(), which reads it back.
    box->setProperty(HintProperty, hint);
    box->setToolTip(hint);
    HintFitter::fit(box);
}

} // namespace tav
