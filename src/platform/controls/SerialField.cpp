/*
 * Recognises serial number fields by the end of their name and widens entry widgets so that a
 * sample serial, measured in the widget's own font, fits.
 */
#include "SerialField.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

namespace tav {

bool holdsSerial(QStringView dataField)
{
    return dataField.trimmed().endsWith(u"ser_no", Qt::CaseInsensitive);
}

const QString& longestSerial()
{
    // Seventeen characters; W stands for the letters because it is among the widest in
    // proportional fonts.
    static const QString longest = QStringLiteral("0000WW00000000000");
    return longest;
}

int serialTextWidth(const QFontMetrics& fm)
{
    return fm.horizontalAdvance(longestSerial()) + 12;
}

void fitSerial(QWidget* field)
{
    if (!field)
        return;
    int width = serialTextWidth(field->fontMetrics());
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        // the frame and the text margins of the box come on top of the text
        QStyleOptionFrame frame;
        frame.initFrom(edit);
        frame.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
        const QMargins text = edit->textMargins();
        width += 2 * frame.lineWidth + text.left() + text.right();
    }
    // The width is only ever raised, so a larger minimum set earlier survives and repeated calls
    // change nothing.
    field->setMinimumWidth(std::max(field->minimumWidth(), width));
}

} // namespace tav
