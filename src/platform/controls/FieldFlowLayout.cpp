/*
 * Lays out label and field pairs row by row in a grid of equal columns. items_ owns the layout
 * items and gives Qt its flat index, while pairs_ points at the same items and decides the
 * geometry, so adding or taking an item has to update both. The widest label and widest field set
 * one pair width, from which the column count follows. layoutPairs both measures and places, which
 * keeps heightForWidth in step with what setGeometry does.
 */
#include "FieldFlowLayout.h"

#include "WindowFit.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace tav {

namespace {

constexpr int PairSpacing = 16; // between one pair and the next on a row
constexpr int LabelSpacing = 6; // between a label and its field

// A hidden widget makes its item empty, so the pair gives up its cell and its say in the widths.
bool shown(const QLayoutItem* item)
{
    return item && !item->isEmpty();
}

} // namespace

FieldFlowLayout::FieldFlowLayout(QWidget* parent) : QLayout(parent)
{
    setSpacing(6);
}

FieldFlowLayout::~FieldFlowLayout()
{
    // Deletes the items only; the widgets belong to their parent widget.
    qDeleteAll(items_);
}

void FieldFlowLayout::addPair(QWidget* label, QWidget* field)
{
    Pair pair;
    for (auto [widget, slot] : {std::pair{label, &pair.label}, std::pair{field, &pair.field}}) {
        if (!widget)
            continue;
        addChildWidget(widget);
        *slot = new QWidgetItem(widget);
        items_ << *slot;
    }
    // the label names its field (a message that begins with the label's text is about that field)
    if (auto* text = qobject_cast<QLabel*>(label); text && field && !text->buddy())
        text->setBuddy(field);
    // Only raises the minimum of a line edit; a larger one set by the window stays.
    if (field && field->minimumWidth() < entryMinWidth(field) && field->inherits("QLineEdit"))
        field->setMinimumWidth(entryMinWidth(field));
    pairs_ << pair;
    invalidate();
}

void FieldFlowLayout::addItem(QLayoutItem* item)
{
    // Items that come without a pair (added by Qt itself) stand alone as a field.
    items_ << item;
    pairs_ << Pair{nullptr, item};
    invalidate();
}

QLayoutItem* FieldFlowLayout::itemAt(int index) const
{
    // value() gives null past the end, which is how Qt's walks over a layout know to stop.
    return items_.value(index);
}

QLayoutItem* FieldFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    // The caller owns the item now and may delete it, so no pair may keep pointing at it. A pair
    // that still has its other half stays.
    for (Pair& p : pairs_) {
        if (p.label == item)
            p.label = nullptr;
        if (p.field == item)
            p.field = nullptr;
    }
    pairs_.removeIf([](const Pair& p) { return !p.label && !p.field; });
    invalidate();
    return item;
}

int FieldFlowLayout::count() const
{
    return items_.size();
}

int FieldFlowLayout::labelWidth() const
{
    int w = 0;
    // A label without a shown field does not count: it gets the whole column instead of the label
    // strip.
    for (const Pair& p : pairs_)
        if (shown(p.label) && shown(p.field))
            w = std::max(w, p.label->sizeHint().width());
    return w;
}

int FieldFlowLayout::fieldWidth() const
{
    int w = 0;
    for (const Pair& p : pairs_) {
        if (!shown(p.field))
            continue;
        const int own = std::max(p.field->minimumSize().width(), p.field->widget() ? entryMinWidth(p.field->widget()) : 0);
        w = std::max(w, own);
    }
    return w;
}

int FieldFlowLayout::pairWidth() const
{
    const int label = labelWidth();
    return (label > 0 ? label + LabelSpacing : 0) + fieldWidth();
}

int FieldFlowLayout::columnsFor(int width) const
{
    int visible = 0;
    for (const Pair& p : pairs_)
        visible += shown(p.field) || shown(p.label);
    const int pair = std::max(1, pairWidth());
    // n pairs need n * pair + (n - 1) * PairSpacing, hence the one spacing added to the width.
    // With pair 200, width 632 gives 648 / 216 = 3 columns, and 631 gives 2.
    const int fit = (width + PairSpacing) / (pair + PairSpacing);
    return std::clamp(fit, 1, std::max(1, visible));
}

int FieldFlowLayout::layoutPairs(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const int columns = columnsFor(area.width());
    const int label = labelWidth();
    // Spare width is shared out: 700 wide with three columns of pair width 200 gives (700 - 32) /
    // 3 = 222 each.
    const int column = std::max(pairWidth(), (area.width() - (columns - 1) * PairSpacing) / columns);
    int y = area.top();
    int rowHeight = 0;
    int i = 0;
    for (const Pair& p : pairs_) {
        if (!shown(p.field) && !shown(p.label))
            continue;
        // i counts shown pairs only, so hidden ones leave no gap in the grid.
        const int c = i % columns;
        if (c == 0 && i > 0) {
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        const int x = area.left() + c * (column + PairSpacing);
        // A field without a label is indented too, so that the fields of a column line up.
        const int fieldX = label > 0 ? x + label + LabelSpacing : x;
        const int height = std::max(shown(p.label) ? p.label->sizeHint().height() : 0,
                                    shown(p.field) ? p.field->sizeHint().height() : 0);
        if (apply) {
            if (shown(p.label))
                p.label->setGeometry(QRect(x, y, shown(p.field) ? label : column, height));
            if (shown(p.field))
                p.field->setGeometry(QRect(fieldX, y, x + column - fieldX, height));
        }
        rowHeight = std::max(rowHeight, height);
        ++i;
    }
    // The loop adds a row's height only when the next row starts, so the last one is added here.
    return (i > 0 ? y + rowHeight - area.top() : 0) + m.top() + m.bottom();
}

int FieldFlowLayout::heightForWidth(int width) const
{
    return layoutPairs(QRect(0, 0, width, 0), false);
}

QSize FieldFlowLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    const int w = pairWidth() + m.left() + m.right();
    return QSize(w, heightForWidth(w));
}

QSize FieldFlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    int visible = 0;
    for (const Pair& p : pairs_)
        visible += shown(p.field) || shown(p.label);
    // Asks for at most three columns; at exactly this width columnsFor arrives at the same number.
    const int columns = std::clamp(visible, 1, 3);
    const int w = columns * pairWidth() + (columns - 1) * PairSpacing + m.left() + m.right();
    return QSize(w, heightForWidth(w));
}

void FieldFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    columns_ = columnsFor(rect.marginsRemoved(contentsMargins()).width());
    layoutPairs(rect, true);
}

} // namespace tav

#include "moc_FieldFlowLayout.cpp"
