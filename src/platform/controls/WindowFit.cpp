#include "WindowFit.h"

#include "BoundButton.h"
#include "BoundControl.h"

#include <QAbstractItemView>
#include <QAction>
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

FoldingToolBar::FoldingToolBar(QWidget* parent, const QString& objectName) : QToolBar(parent)
{
    if (!objectName.isEmpty())
        setObjectName(objectName);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // the toolbar takes the width it is given and folds the rest, never more
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

BoundButton* FoldingToolBar::addButton(const char* objectName, const QString& caption)
{
    BoundButton* button = BoundButton::create(this, objectName, caption);
    addItem(button);
    return button;
}

QAction* FoldingToolBar::addItem(QWidget* widget)
{
    QAction* action = addWidget(widget);
    // In the overflow menu the entry stands for the widget: its caption, its state, its click.
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        connect(action, &QAction::triggered, button, [button] {
            if (button->isCheckable())
                button->toggle();
            else
                button->click();
        });
    }
    widget->installEventFilter(this);
    syncAction(widget);
    return action;
}

void FoldingToolBar::syncAction(QWidget* widget)
{
    QAction* action = nullptr;
    for (QAction* a : actions())
        if (widgetForAction(a) == widget)
            action = a;
    if (!action)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        action->setText(button->text());
    else if (auto* label = qobject_cast<QLabel*>(widget))
        action->setText(label->text());
    action->setEnabled(widget->isEnabled());
}

bool FoldingToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        if (auto* w = qobject_cast<QWidget*>(watched))
            syncAction(w);
    return QToolBar::eventFilter(watched, event);
}

void FoldingToolBar::showEvent(QShowEvent* event)
{
    // captions come from the field dictionary after the buttons were made
    for (QAction* a : actions())
        if (QWidget* w = widgetForAction(a))
            syncAction(w);
    QToolBar::showEvent(event);
}

void setButtonShown(QWidget* button, bool shown)
{
    if (!button)
        return;
    if (auto* bar = qobject_cast<QToolBar*>(button->parentWidget())) {
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == button) {
                a->setVisible(shown);
                return;
            }
    }
    button->setVisible(shown);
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
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("body"));
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    return new QVBoxLayout(body);
}

} // namespace tav

#include "moc_WindowFit.cpp"
