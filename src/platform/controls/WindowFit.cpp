#include "WindowFit.h"

#include "EntryBehaviour.h"

#include "BoundButton.h"
#include "BoundControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace tav {

namespace {

bool insideItemView(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// Whatever takes the keyboard in the body is scrolled into sight, however it got there (Tab, Shift+Tab,
// Enter, the window's own steps): no field of the window has the keyboard while the user cannot see it.
class FocusInSight : public QObject
{
public:
    explicit FocusInSight(QScrollArea* area) : QObject(area), area_(area)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Show(now); });
    }

private:
    void Show(QWidget* now)
    {
        QWidget* body = area_ ? area_->widget() : nullptr;
        if (!now || !body || !body->isAncestorOf(now) || !now->isVisible())
            return;
        const QSize room = area_->viewport()->size();
        if (now->width() <= room.width() && now->height() <= room.height()) {
            // the whole field, with a little of what stands around it
            const QPoint centre = now->mapTo(body, now->rect().center());
            const int margin = 4;
            const int xMargin = std::min(now->width() / 2 + margin, room.width() / 2);
            const int yMargin = std::min(now->height() / 2 + margin, room.height() / 2);
            area_->ensureVisible(centre.x(), centre.y(), xMargin, yMargin);
        } else {
            // a list larger than the view: the part the keyboard works in (a grid's current cell)
            area_->ensureWidgetVisible(now);
        }
    }

    QPointer<QScrollArea> area_;
};

} // namespace

int entryMinWidth(const QWidget* field)
{
    const QFontMetrics fm = field ? field->fontMetrics() : QFontMetrics(QFont());
    int width = fm.horizontalAdvance(QString(8, QChar(0x4E2D))) + 12;
    // A combo's drop-down button takes its share besides the text.
    if (field && (qobject_cast<const QComboBox*>(field) || field->inherits("tav::BoundCombo")
                  || field->inherits("tav::BoundDate")))
        width += field->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    return width;
}

void keepEntryWidths(QWidget* root)
{
    if (!root)
        return;
    QList<QWidget*> fields;
    for (QLineEdit* e : root->findChildren<QLineEdit*>())
        fields << e;
    for (QComboBox* c : root->findChildren<QComboBox*>())
        fields << c;
    for (QWidget* w : fields) {
        // the line edit inside a combo box is sized by its combo
        if (qobject_cast<QComboBox*>(w->parentWidget()) || insideItemView(w) || w->isWindow())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly() && !boundControl(e))
            continue;
        w->setMinimumWidth(std::max(w->minimumWidth(), entryMinWidth(w)));
    }
}

struct FoldingToolBar::Item
{
    QWidget* widget = nullptr;
    bool shown = true;
    bool folds = true; // buttons and tick boxes; anything else stays in sight
    bool folded = false;
};

namespace {

constexpr int BarMargin = 1;
constexpr int BarSpacing = 2;

// The room an item takes in the row: what it asks for, within the bounds set on it.
int itemWidth(const QWidget* w)
{
    return std::clamp(w->sizeHint().width(), w->minimumWidth(), std::max(w->minimumWidth(), w->maximumWidth()));
}

// The caption a menu entry shows for a folded item (without the mnemonic marks of a button text).
QString menuCaption(const QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    text.remove(QLatin1Char('&'));
    if (text.trimmed().isEmpty())
        text = w->toolTip();
    return text;
}

} // namespace

FoldingToolBar::FoldingToolBar(QWidget* parent, const QString& objectName) : QWidget(parent)
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
    // the bar takes the width it is given and folds the rest, never more; never less than what does
    // not fold and the "»" (refit)
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* overflow = new QToolButton(this);
    overflow->setObjectName(QStringLiteral("overflow"));
    overflow->setText(QStringLiteral("»"));
    overflow->setToolTip(QStringLiteral("更多命令"));
    overflow->setAutoRaise(true);
    overflow->hide();
    // a command bar is reached by the mouse, Tab or a command's key, never by Enter walking the fields
    setPassedByEnter(overflow);
    overflow_ = overflow;
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("overflowMenu"));
    connect(overflow, &QToolButton::clicked, this, &FoldingToolBar::showOverflowMenu);
}

FoldingToolBar::~FoldingToolBar()
{
    // the items go with the bar: their last signals must not reach a bar already half gone
    for (const Item& i : items_)
        i.widget->disconnect(this);
}

BoundButton* FoldingToolBar::addButton(const char* objectName, const QString& caption)
{
    BoundButton* button = BoundButton::create(this, objectName, caption);
    addItem(button);
    return button;
}

void FoldingToolBar::addItem(QWidget* widget)
{
    if (!widget || itemOf(widget))
        return;
    if (widget->parentWidget() != this)
        widget->setParent(this);
    setPassedByEnter(widget);
    Item item;
    item.widget = widget;
    item.folds = qobject_cast<QAbstractButton*>(widget) != nullptr;
    items_ << item;
    connect(widget, &QObject::destroyed, this, [this, widget] {
        items_.removeIf([widget](const Item& i) { return i.widget == widget; });
        refit();
    });
    refit();
}

const FoldingToolBar::Item* FoldingToolBar::itemOf(const QWidget* widget) const
{
    for (const Item& i : items_)
        if (i.widget == widget)
            return &i;
    return nullptr;
}

void FoldingToolBar::setItemShown(QWidget* item, bool shown)
{
    for (Item& i : items_)
        if (i.widget == item && i.shown != shown) {
            i.shown = shown;
            refit();
        }
}

bool FoldingToolBar::isItemShown(const QWidget* item) const
{
    const Item* i = itemOf(item);
    return i && i->shown;
}

bool FoldingToolBar::isFolded(const QWidget* item) const
{
    const Item* i = itemOf(item);
    return i && i->shown && i->folded;
}

QList<QWidget*> FoldingToolBar::foldedItems() const
{
    QList<QWidget*> folded;
    for (const Item& i : items_)
        if (i.shown && i.folded)
            folded << i.widget;
    return folded;
}

QAbstractButton* FoldingToolBar::overflowButton() const
{
    return overflow_;
}

QMenu* FoldingToolBar::overflowMenu() const
{
    return menu_;
}

QSize FoldingToolBar::sizeHint() const
{
    int width = 0, height = 0, count = 0;
    for (const Item& i : items_) {
        if (!i.shown)
            continue;
        width += itemWidth(i.widget);
        height = std::max(height, i.widget->sizeHint().height());
        ++count;
    }
    if (count > 1)
        width += (count - 1) * BarSpacing;
    height = std::max(height, overflow_->sizeHint().height());
    return {width + 2 * BarMargin, height + 2 * BarMargin};
}

QSize FoldingToolBar::minimumSizeHint() const
{
    // what never folds, and the overflow button for the rest
    int width = overflow_->sizeHint().width();
    for (const Item& i : items_)
        if (i.shown && !i.folds)
            width += itemWidth(i.widget) + BarSpacing;
    return {width + 2 * BarMargin, sizeHint().height()};
}

void FoldingToolBar::refit()
{
    // a layout ignores the minimum size hint of a widget whose size policy is Ignored, but not a
    // minimum width of its own
    setMinimumWidth(minimumSizeHint().width());
    updateGeometry();
    fold();
}

bool FoldingToolBar::event(QEvent* event)
{
    // An item whose size changed (a caption from the field dictionary) asks its parent for a new
    // layout; a bar just shown lays out what changed while it was hidden.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        refit();
    return QWidget::event(event);
}

void FoldingToolBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fold();
}

void FoldingToolBar::fold()
{
    const int avail = width() - 2 * BarMargin;
    const int height = this->height() - 2 * BarMargin;
    int needed = 0, pinned = 0, count = 0;
    for (const Item& i : items_) {
        if (!i.shown)
            continue;
        const int w = itemWidth(i.widget);
        needed += w + (count++ ? BarSpacing : 0);
        if (!i.folds)
            pinned += w + BarSpacing;
    }
    const bool overflowing = needed > avail;
    // Items stand in their order while they fit; from the first that does not, every foldable item
    // goes behind the overflow button (the pinned ones keep their room).
    const int room = overflowing ? avail - pinned - overflow_->sizeHint().width() - BarSpacing : avail;
    int used = 0;
    bool folding = false;
    for (Item& i : items_) {
        i.folded = false;
        if (!i.shown || !i.folds)
            continue;
        const int w = itemWidth(i.widget);
        if (folding || (overflowing && used + w > room)) {
            folding = true;
            i.folded = true;
            continue;
        }
        used += w + BarSpacing;
    }
    int x = BarMargin;
    for (const Item& i : items_) {
        const bool inSight = i.shown && !i.folded;
        if (inSight) {
            const int w = itemWidth(i.widget);
            i.widget->setGeometry(x, BarMargin, w, height);
            x += w + BarSpacing;
        }
        if (i.widget->isVisibleTo(this) != inSight)
            i.widget->setVisible(inSight);
    }
    if (overflowing) {
        const int w = overflow_->sizeHint().width();
        overflow_->setGeometry(std::max(x, width() - BarMargin - w), BarMargin, w, height);
    }
    overflow_->setVisible(overflowing && !foldedItems().isEmpty());
}

void FoldingToolBar::fillMenu()
{
    menu_->clear();
    for (QWidget* w : foldedItems()) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!button)
            continue;
        QString text = menuCaption(button);
        const QKeySequence key = button->property(CommandKeyProperty).value<QKeySequence>();
        // the text after the tab is the key column of the menu
        if (!key.isEmpty())
            text += QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
        QAction* action = menu_->addAction(text);
        action->setObjectName(button->objectName());
        action->setEnabled(button->isEnabled());
        action->setToolTip(button->toolTip());
        if (button->isCheckable()) {
            action->setCheckable(true);
            action->setChecked(button->isChecked());
        }
        connect(action, &QAction::triggered, button, [button = QPointer<QAbstractButton>(button)] {
            if (button && button->isEnabled())
                button->click();
        });
    }
}

void FoldingToolBar::showOverflowMenu()
{
    fillMenu();
    if (menu_->isEmpty())
        return;
    menu_->popup(overflow_->mapToGlobal(QPoint(0, overflow_->height())));
}

void setButtonShown(QWidget* button, bool shown)
{
    if (!button)
        return;
    if (auto* bar = qobject_cast<FoldingToolBar*>(button->parentWidget())) {
        bar->setItemShown(button, shown);
        return;
    }
    button->setVisible(shown);
}

bool commandReachable(const QAbstractButton* button)
{
    if (!button || !button->isEnabled())
        return false;
    if (const auto* bar = qobject_cast<const FoldingToolBar*>(button->parentWidget()))
        return bar->isItemShown(button) && (button->isVisible() || bar->isFolded(button)) && bar->isVisible();
    return button->isVisible();
}

QVBoxLayout* scrollBody(QWidget* window, QWidget* top)
{
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (top)
        outer->addWidget(top);
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("scrollBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // the frame around the window's controls is no stop of Tab or Enter
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("body"));
    scroll->setWidget(body);
    new FocusInSight(scroll);
    outer->addWidget(scroll, 1);
    return new QVBoxLayout(body);
}

} // namespace tav

#include "moc_WindowFit.cpp"
