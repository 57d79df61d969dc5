/*
 * Drives widgets with simulated mouse and key events, so that a test gets through a window the way
 * a person at the screen does. As a rule a call asks whyNotUsable about its target, sends the
 * event through QTest or QApplication, and lets settle run the event queue so that the next step
 * sees the outcome; a refusal goes through fail, which records the test failure and gives false.
 * The state the calls share is Qt's own: the active window, the focus widget and the open popup.
 * Keys follow the focus, so a field must have been clicked or focused before typeHere, compose or
 * press. The grid and list functions find a cell on the screen, click it, and then build on the
 * same typing and picking steps.
 */
#include "UserInput.h"

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "EntryBehaviour.h"
#include "WindowFit.h"

#include "Grid.h"
#include "GridModel.h"
#include "GridSplit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QInputMethodEvent>
#include <QWheelEvent>
#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QHeaderView>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>

namespace {
// as in TestDb.cpp, for test programs that use the hands without a database
void prepareWindowTests()
{
    tav::prepareApplication();
}
} // namespace
// Qt runs the function while the application object is being constructed, so the preparation is
// done before a test creates its first widget, and no test has to call it.
Q_COREAPP_STARTUP_FUNCTION(prepareWindowTests)

namespace user {
namespace {

// qFail records the failure but does not end the test function that called; the false handed back
// is what a QVERIFY around the call stops on. Returning it here lets callers write "return
// fail(...)".
bool fail(const QString& what)
{
    QTest::qFail(qPrintable(QStringLiteral("a user could not do this: %1").arg(what)), __FILE__, __LINE__);
    return false;
}

// Takes a null pointer, because the messages also describe a root that was never found.
QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(no widget)");
    const QString name = w->objectName();
    return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(w->metaObject()->className()),
                                         name.isEmpty() ? QStringLiteral("?") : name);
}

// The Qt input classes are asked directly. Any other widget, such as a drop-down, counts as
// read-only only if it has a "locked" property that is true.
bool readOnly(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (const auto* e = qobject_cast<const QAbstractSpinBox*>(w))
        return e->isReadOnly();
    if (const auto* e = qobject_cast<const QTextEdit*>(w))
        return e->isReadOnly();
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->isReadOnly();
    // A widget without the property gives an invalid QVariant, which means not locked.
    const QVariant locked = w->property("locked");
    return locked.isValid() && locked.toBool();
}

// Delivers what is already queued (layouts, repaints, focus changes). It does not wait for a timer
// that is not yet due, which is why editItem has a wait of its own.
void settle()
{
    QApplication::processEvents();
}

// Key by key, as a keyboard (or an input method, for Chinese) delivers it.
void keys(QWidget* target, const QString& text)
{
    for (const QChar ch : text) {
        // Printable ASCII goes out as a real key with its code. Anything else, such as 演, goes as
        // an unknown key that carries the character as its text; a tab or line break inside the
        // text is therefore not a press of Tab or Enter.
        if (ch.unicode() >= 0x20 && ch.unicode() < 0x7f)
            QTest::keyClick(target, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The view of a grid that shows `column`: the split the user works in first.
QTableView* viewShowing(tav::Grid* grid, int column)
{
    // The index is checked against the split count before use. If the current split hides the
    // column, the first split from the left of the numbering that shows it is taken, and nullptr
    // means no split does.
    const int current = grid->currentSplit();
    if (current >= 0 && current < grid->splitCount() && grid->split(current)->isColumnVisible(column))
        return grid->split(current)->view();
    for (int i = 0; i < grid->splitCount(); ++i)
        if (grid->split(i)->isColumnVisible(column))
            return grid->split(i)->view();
    return nullptr;
}

// Shared by the single and double clicks on a cell and by the functions that edit one. The field
// name is resolved to a column, the column to a split's view, and the click goes to the view's
// viewport, since visualRect gives viewport coordinates.
bool mouseOnCell(tav::Grid* grid, int row, const QString& field, bool twice)
{
    if (!grid)
        return fail(QStringLiteral("no grid"));
    if (const QString why = whyNotUsable(grid, false); !why.isEmpty())
        return fail(why);
    const int column = grid->columnIndex(field);
    if (column < 0)
        return fail(QStringLiteral("%1 has no column %2").arg(describe(grid), field));
    QTableView* view = viewShowing(grid, column);
    if (!view)
        return fail(QStringLiteral("%1 shows no column %2").arg(describe(grid), field));
    // A row outside the model yields an invalid index, so this is also the range check for row.
    const QModelIndex index = view->model()->index(row, column);
    if (!index.isValid())
        return fail(QStringLiteral("%1 has no row %2").arg(describe(grid)).arg(row));
    settle(); // rows just added reach the scroll bar's range first, as on a screen that has drawn them
    view->scrollTo(index);
    settle();
    const QRect rect = view->visualRect(index);
    // A hidden row has an empty rectangle, and a cell that scrolling could not bring in lies
    // outside the viewport; neither can be clicked.
    if (rect.isEmpty() || !view->viewport()->rect().intersects(rect))
        return fail(QStringLiteral("cell %1 of row %2 is not on screen").arg(field).arg(row));
    if (twice) {
        // a double-click is a click followed by a second press
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    } else {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    settle();
    return true;
}

} // namespace

// Gives the first reason that applies, in the order missing, hidden, disabled, read-only. Qt's
// visible and enabled states take the parents into account, so a field in a disabled group is
// refused too. Callers that only click pass forTyping as false, because a read-only field can
// still be clicked and focused.
QString whyNotUsable(const QWidget* w, bool forTyping)
{
    if (!w)
        return QStringLiteral("the widget does not exist");
    if (!w->isVisible())
        return QStringLiteral("%1 is not shown").arg(describe(w));
    if (!w->isEnabled())
        return QStringLiteral("%1 is disabled").arg(describe(w));
    if (forTyping && readOnly(w))
        return QStringLiteral("%1 is read-only").arg(describe(w));
    return {};
}

// Looks at top-level windows only; a child widget of that name is not found here.
QWidget* shownWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == name)
            return w;
    return nullptr;
}

QWidget* find(QWidget* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // the shown one first: a window can hold a hidden twin of a control
    const QList<QWidget*> all = root->findChildren<QWidget*>(name);
    for (QWidget* w : all)
        if (w->isVisible())
            return w;
    // With no shown match a hidden one is still returned, so that the caller reports "is not
    // shown" rather than claiming the control does not exist.
    return all.isEmpty() ? nullptr : all.first();
}

QWidget* find(QWidget* root, const QString& name, int index)
{
    if (!root)
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>(name)) {
        const QVariant i = w->property("index");
        // The validity test matters for index 0: a missing property would also convert to 0, and a
        // control outside the array would be taken for its first member.
        if (i.isValid() && i.toInt() == index)
            return w;
    }
    return nullptr;
}

// The check is made with forTyping false, so read-only fields can be entered; type makes the
// stricter check itself before it comes here.
bool focus(QWidget* field)
{
    if (const QString why = whyNotUsable(field, false); !why.isEmpty())
        return fail(why);
    QWidget* window = field->window();
    // QApplication reports a focus widget only for the active window, so without this step the
    // focus test below would fail for a window that is shown but not active.
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    // The text of an editable combo is held by a child line edit. From here on field means that
    // child, in the click as well as in the failure message.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->isEditable() && combo->lineEdit())
        field = combo->lineEdit();
    // a click where a user would click: inside, away from a trailing button
    const QPoint at(std::min(8, std::max(1, field->width() / 4)), field->height() / 2);
    // The x of the click is a quarter of the width, kept between 1 and 8: a field 100 wide is
    // clicked at 8, one 20 wide at 5, one 2 wide at 1.
    QTest::mouseClick(field, Qt::LeftButton, {}, at);
    settle();
    if (!field->hasFocus() && field->focusPolicy() != Qt::NoFocus)
        field->setFocus(Qt::MouseFocusReason); // what the click does where the offscreen platform drops it
    settle();
    // Focus on a child counts as well, since a compound field may pass it on to an inner editor.
    if (!field->hasFocus() && !field->isAncestorOf(QApplication::focusWidget()))
        return fail(QStringLiteral("%1 does not take the focus").arg(describe(field)));
    return true;
}

bool focus(QWidget* root, const QString& name)
{
    QWidget* w = find(root, name);
    if (!w)
        return fail(QStringLiteral("%1 has no control %2").arg(describe(root), name));
    return focus(w);
}

// A field's or an open cell editor's text replaced by what is typed (all of it selected first, as a
// user overwrites it), then left with leaveKey when one is given.
static bool typeIntoEditor(QWidget* editor, const QString& text, int leaveKey)
{
    // Selecting everything first makes the first typed key replace the old content. With an empty
    // text there is no such key, so Delete clears the selection instead.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        keys(editor, text);
    settle();
    if (leaveKey != 0) {
        QTest::keyClick(editor, Qt::Key(leaveKey));
        settle();
    }
    // True means that the keys were sent. A validator or input mask may have dropped some of them,
    // so a test that cares must read the field afterwards.
    return true;
}

bool type(QWidget* field, const QString& text)
{
    if (const QString why = whyNotUsable(field, true); !why.isEmpty())
        return fail(why);
    if (!focus(field))
        return false;
    // The keys go to the widget that now has the focus, not to field: for an editable combo that
    // is its inner line edit.
    return typeIntoEditor(QApplication::focusWidget(), text, 0);
}

bool type(QWidget* root, const QString& name, const QString& text)
{
    QWidget* w = find(root, name);
    if (!w)
        return fail(QStringLiteral("%1 has no control %2").arg(describe(root), name));
    return type(w, text);
}

// Nothing is selected first, unlike type, so the text goes in at the cursor or over whatever
// selection the window has made. Only the widget focused at the start is checked for being usable.
bool typeHere(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return fail(QStringLiteral("nothing has the focus to type '%1' into").arg(text));
    if (const QString why = whyNotUsable(target, true); !why.isEmpty())
        return fail(why);
    // key by key into whatever has the focus then, as a keyboard types (the first key onto a grid's
    // cell opens its editor, which takes the rest)
    for (const QChar ch : text) {
        // The focus is read again for each character because a key may move it. If it is gone for
        // a moment, the key goes to the widget that had it at the start.
        QWidget* now = QApplication::focusWidget();
        keys(now ? now : target, QString(ch));
    }
    settle();
    return true;
}

bool compose(const QString& preedit)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return fail(QStringLiteral("nothing has the focus to compose '%1' in").arg(preedit));
    if (const QString why = whyNotUsable(target, true); !why.isEmpty())
        return fail(why);
    // Qt sets this attribute on widgets that accept composed text; an event sent to one without it
    // would show nothing, and the test would pass for no reason.
    if (!target->testAttribute(Qt::WA_InputMethodEnabled))
        return fail(QStringLiteral("%1 takes no input method").arg(describe(target)));
    // The event carries preedit text and no commit string, so the field displays the composition
    // while its stored text stays as it was.
    QInputMethodEvent event(preedit, {});
    QApplication::sendEvent(target, &event);
    settle();
    return true;
}

// The event is sent straight to the widget, without a click or a change of focus. One notch is 120
// in Qt's angle units and negative is towards the user: 2 notches give -240, -1 gives 120.
bool wheel(QWidget* widget, int notches)
{
    if (const QString why = whyNotUsable(widget, false); !why.isEmpty())
        return fail(why);
    const QPointF at = QRectF(widget->rect()).center();
    // a notch down turns the wheel towards the user: the contents move up
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    settle();
    return true;
}

// No whyNotUsable check is made, because Enter, Esc or Tab are also pressed in read-only fields.
// An open popup is the target only when no widget has the focus.
bool press(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activePopupWidget();
    if (!target)
        return fail(QStringLiteral("nothing has the focus for key %1").arg(key));
    QTest::keyClick(target, Qt::Key(key), modifiers);
    settle();
    return true;
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

QString focusedName()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        // Names starting with "qt_" belong to Qt's inner parts, such as the viewport of a scroll
        // area. Skipping them lets the walk from a cell editor go on up to a widget the program
        // has named.
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return {};
}

// True means the click was delivered, not that the widget acted on it.
bool click(QWidget* widget)
{
    if (const QString why = whyNotUsable(widget, false); !why.isEmpty())
        return fail(why);
    QWidget* window = widget->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    QPoint at = widget->rect().center();
    if (auto* b = qobject_cast<QAbstractButton*>(widget); b && !b->rect().contains(at))
        at = QPoint(2, 2);
    // a tick box or an option is clicked on its box, which stands at the left of its caption
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
        at = QPoint(qMin(8, widget->width() / 2), widget->height() / 2);
    // A tick box 200 wide is clicked at x = 8, one 10 wide at x = 5. The middle of a wide one may
    // lie to the right of a short caption, where Qt does not count the click as a hit.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    settle();
    return true;
}

bool click(QWidget* root, const QString& name)
{
    QWidget* w = find(root, name);
    if (!w)
        return fail(QStringLiteral("%1 has no control %2").arg(describe(root), name));
    return click(w);
}

bool command(QWidget* root, const QString& name)
{
    auto* button = qobject_cast<QAbstractButton*>(find(root, name));
    if (!button)
        return fail(QStringLiteral("%1 has no command %2").arg(describe(root), name));
    auto* bar = qobject_cast<tav::FoldingToolBar*>(button->parentWidget());
    // A button whose parent is no folding toolbar, or that is not folded at the moment, is clicked
    // directly; only a folded one takes the way through the menu.
    if (!bar || !bar->isFolded(button))
        return click(button);
    if (!click(bar->overflowButton()))
        return false;
    // The menu has to be still open when click returns, so this relies on the overflow button
    // opening it without blocking until a choice is made.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return fail(QStringLiteral("the overflow of %1 opens no menu").arg(describe(bar)));
    QAction* entry = nullptr;
    QStringList offered;
    for (QAction* a : menu->actions()) {
        offered << a->text();
        // The menu entry is recognised by its object name, which must equal that of the button it
        // stands for. The captions are gathered only for the failure message.
        if (a->objectName() == name)
            entry = a;
    }
    const QRect at = entry ? menu->actionGeometry(entry) : QRect();
    if (!entry || !entry->isEnabled() || !entry->isVisible() || at.isEmpty()) {
        // Closes the menu before failing, since an open popup would catch the clicks of the steps
        // that follow.
        QTest::keyClick(menu, Qt::Key_Escape);
        settle();
        return fail(QStringLiteral("the overflow menu of %1 offers no usable %2 (it offers: %3)")
                        .arg(describe(bar), name, offered.join(QStringLiteral(", "))));
    }
    QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
    settle();
    return true;
}

// Sends the double-click alone, without the single click that mouseOnCell and mouseOnItem put
// before it, and does not activate the window.
bool doubleClick(QWidget* widget)
{
    if (const QString why = whyNotUsable(widget, false); !why.isEmpty())
        return fail(why);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
    return true;
}

// The point must be on the part of the widget a user sees; the window comes to the front first.
static bool pointerAt(QWidget* widget, const QPoint& at)
{
    if (const QString why = whyNotUsable(widget, false); !why.isEmpty())
        return fail(why);
    // The visible region is in the widget's own coordinates and leaves out what the surrounding
    // area clips away, so a point scrolled out of sight is refused although it lies inside the
    // widget.
    if (!widget->visibleRegion().contains(at))
        return fail(QStringLiteral("point (%1, %2) of %3 is not on screen").arg(at.x()).arg(at.y()).arg(describe(widget)));
    QWidget* window = widget->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    return true;
}

bool clickAt(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers modifiers)
{
    if (!pointerAt(widget, at))
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, at);
    settle();
    return true;
}

// Only the starting point has to be visible; the end may lie outside the widget, as when something
// is dragged out of it.
bool drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    if (!pointerAt(widget, from))
        return false;
    // the hand moves over the screen, through the points between: a widget that follows it (a
    // floating panel) sees each point where it now stands
    const QPoint start = widget->mapToGlobal(from);
    // Both ends are fixed in screen coordinates before the press, because the widget may move
    // during the drag and its own coordinates would move with it.
    const QPoint end = widget->mapToGlobal(to);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    constexpr int steps = 4;
    // A drag over (40, 20) passes offsets (10, 5), (20, 10), (30, 15) and (40, 20). Each point is
    // mapped back to the widget only when it is sent, so that the widget's present position
    // counts.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(widget, widget->mapFromGlobal(start + (end - start) * i / steps));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(end));
    settle();
    return true;
}

bool pick(QWidget* combo, const QString& rowText)
{
    // Checked as for typing, so a locked drop-down is refused even though it could be clicked.
    if (const QString why = whyNotUsable(combo, true); !why.isEmpty())
        return fail(why);
    if (!focus(combo))
        return false;
    // F4 opens the list of both kinds of drop-down
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    settle();
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return fail(QStringLiteral("%1 opens no list").arg(describe(combo)));
    QAbstractItemView* view = popup->findChild<QAbstractItemView*>();
    if (!view)
        return fail(QStringLiteral("the list of %1 shows no rows").arg(describe(combo)));
    QAbstractItemModel* model = view->model();
    // A view may show only a branch of its model, so rows and columns are counted below its root
    // index.
    const QModelIndex root = view->rootIndex();
    QStringList seen;
    for (int r = 0; r < model->rowCount(root); ++r) {
        for (int c = 0; c < model->columnCount(root); ++c) {
            const QModelIndex index = model->index(r, c, root);
            auto* table = qobject_cast<QTableView*>(view);
            if (table && table->isColumnHidden(c))
                continue;
            // The cell is trimmed but rowText is not, so a caller must pass it without outer
            // blanks. The search goes row by row and the first match wins: with rows "01 | Cash"
            // and "02 | Bank", "Bank" is found in row 1, column 1.
            const QString shown = model->data(index, Qt::DisplayRole).toString().trimmed();
            if (c == 0)
                seen << shown;
            if (shown != rowText)
                continue;
            view->scrollTo(index);
            settle();
            const QRect rect = view->visualRect(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
            settle();
            // If the same popup is still open, the click only moved the selection. The view is
            // touched again only in that case, as a closed list may already have been destroyed.
            if (QApplication::activePopupWidget() == popup) {
                // a list that takes a click as a move only: Enter takes the row
                view->setCurrentIndex(index);
                QTest::keyClick(view, Qt::Key_Return);
                settle();
            }
            return true;
        }
    }
    // Closes the list, so that a failed choice does not leave a popup over the window.
    QTest::keyClick(view, Qt::Key_Escape);
    settle();
    return fail(QStringLiteral("the list of %1 has no row '%2' (it shows: %3)")
                    .arg(describe(combo), rowText, seen.join(QStringLiteral(", "))));
}

bool pick(QWidget* root, const QString& name, const QString& rowText)
{
    QWidget* w = find(root, name);
    if (!w)
        return fail(QStringLiteral("%1 has no control %2").arg(describe(root), name));
    return pick(w, rowText);
}

bool clickHeader(tav::Grid* grid, const QString& field)
{
    if (const QString why = whyNotUsable(grid, false); !why.isEmpty())
        return fail(why);
    const int column = grid->columnIndex(field);
    // An unknown field gives column -1, which must not reach viewShowing; both cases end in the
    // same message.
    QTableView* view = column < 0 ? nullptr : viewShowing(grid, column);
    if (!view)
        return fail(QStringLiteral("%1 shows no column %2").arg(describe(grid), field));
    QHeaderView* header = view->horizontalHeader();
    if (!header->isVisible())
        return fail(QStringLiteral("%1 shows no header").arg(describe(grid)));
    // Scrolls sideways to bring the column in, and up to the first row as a side effect. In a grid
    // without rows the index is invalid and nothing scrolls, so the header must be in view
    // already.
    view->scrollTo(view->model()->index(0, column));
    settle();
    // The middle of the section in viewport coordinates: one that starts at 120 and is 80 wide is
    // clicked at 160.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    if (x < 0 || x >= header->viewport()->width())
        return fail(QStringLiteral("the header of %1 is not on screen").arg(field));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    settle();
    return true;
}

bool clickRowSelector(tav::Grid* grid, int row, Qt::KeyboardModifiers modifiers)
{
    if (const QString why = whyNotUsable(grid, false); !why.isEmpty())
        return fail(why);
    if (row < 0 || row >= grid->rowCount())
        return fail(QStringLiteral("%1 has no row %2").arg(describe(grid)).arg(row));
    QTableView* view = nullptr;
    // Takes the first split that shows its row header, which need not be the current split.
    for (int i = 0; i < grid->splitCount() && !view; ++i)
        if (grid->split(i)->view()->verticalHeader()->isVisible())
            view = grid->split(i)->view();
    if (!view)
        return fail(QStringLiteral("%1 shows no record selectors").arg(describe(grid)));
    QHeaderView* header = view->verticalHeader();
    // Uses the column now at the left edge of the view, so that the scroll is only up or down and
    // the columns stay where they are.
    view->scrollTo(view->model()->index(row, view->horizontalHeader()->logicalIndexAt(0)));
    settle();
    const int y = header->sectionViewportPosition(row) + header->sectionSize(row) / 2;
    if (y < 0 || y >= header->viewport()->height())
        return fail(QStringLiteral("the selector of row %1 is not on screen").arg(row));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, QPoint(header->width() / 2, y));
    settle();
    return true;
}

bool clickCell(tav::Grid* grid, int row, const QString& field)
{
    return mouseOnCell(grid, row, field, false);
}

bool doubleClickCell(tav::Grid* grid, int row, const QString& field)
{
    return mouseOnCell(grid, row, field, true);
}

// Clicks the cell, as the user does before typing, and opens its editor with F2: false when the cell
// does not become current or the grid has no focus; *before is the widget F2 went to, *editor the one
// that has the focus afterwards.
static bool openCellEditor(tav::Grid* grid, int row, const QString& field, QWidget** before, QWidget** editor)
{
    if (!mouseOnCell(grid, row, field, false))
        return false;
    const int column = grid->columnIndex(field);
    // The click alone proves nothing: a window may refuse to leave the old cell, and F2 would then
    // open the editor of the wrong one.
    if (grid->currentRow() != row || grid->currentColumn() != column)
        return fail(QStringLiteral("cell %1 of row %2 does not become current").arg(field).arg(row));
    *before = QApplication::focusWidget();
    if (!*before)
        return fail(QStringLiteral("the grid has no focus"));
    QTest::keyClick(*before, Qt::Key_F2);
    settle();
    *editor = QApplication::focusWidget();
    // True does not mean that an editor opened. The caller has to find that out from *editor,
    // which equals *before when F2 changed nothing.
    return true;
}

bool editCell(tav::Grid* grid, int row, const QString& field, const QString& text, int leaveKey)
{
    QWidget* before = nullptr;
    QWidget* editor = nullptr;
    if (!openCellEditor(grid, row, field, &before, &editor))
        return false;
    // An unchanged focus means no editor opened; a focus outside the grid means something else
    // took it, such as a dialog, and the text must not be typed there.
    if (!editor || editor == before || !grid->isAncestorOf(editor))
        return fail(QStringLiteral("cell %1 of row %2 cannot be edited").arg(field).arg(row));
    return typeIntoEditor(editor, text, leaveKey);
}

bool typeCell(tav::Grid* grid, int row, const QString& field, const QString& text, int leaveKey)
{
    if (!mouseOnCell(grid, row, field, false))
        return false;
    if (grid->currentRow() != row || grid->currentColumn() != grid->columnIndex(field))
        return fail(QStringLiteral("cell %1 of row %2 does not become current").arg(field).arg(row));
    QWidget* before = QApplication::focusWidget();
    // An empty text is refused because there is no first key to open the editor with; editCell can
    // clear a cell.
    if (!before || text.isEmpty())
        return fail(QStringLiteral("nothing to type onto cell %1 of row %2").arg(field).arg(row));
    keys(before, text.left(1)); // the first key opens the cell's editor, which takes the rest
    settle();
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == before || !grid->isAncestorOf(editor))
        return fail(QStringLiteral("cell %1 of row %2 takes no typing").arg(field).arg(row));
    // The rest is typed without selecting first, which would overwrite the opening key: of "Q0050"
    // the grid gets "Q" and the editor "0050".
    keys(editor, text.mid(1));
    settle();
    if (leaveKey != 0) {
        // The focus is read again because the typing may have moved it away from the editor.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : editor, Qt::Key(leaveKey));
        settle();
    }
    return true;
}

bool pickCell(tav::Grid* grid, int row, const QString& field, const QString& rowText, int leaveKey)
{
    QWidget* before = nullptr;
    QWidget* editor = nullptr;
    if (!openCellEditor(grid, row, field, &before, &editor))
        return false;
    QComboBox* combo = nullptr;
    // The focus is often in the line edit inside the combo, so the search climbs from there and
    // stops at the grid, lest a combo around the grid be taken for the cell's.
    for (QWidget* w = editor; w && w != grid && !combo; w = w->parentWidget())
        combo = qobject_cast<QComboBox*>(w);
    if (!combo)
        return fail(QStringLiteral("cell %1 of row %2 opens no drop-down").arg(field).arg(row));
    if (!pick(combo, rowText))
        return false;
    if (leaveKey != 0) {
        // Choosing a row may close the editor and hand the focus back to the grid, so the key goes
        // to whatever has the focus now.
        QWidget* now = QApplication::focusWidget();
        QTest::keyClick(now ? now : combo, Qt::Key(leaveKey));
        settle();
    }
    return true;
}

// An unknown field or a row out of range gives an empty string and reports no failure, so the
// result looks the same as an empty cell. The grid itself must not be null.
QString cellText(const tav::Grid* grid, int row, const QString& field)
{
    const int column = grid->columnIndex(field);
    if (column < 0 || row < 0 || row >= grid->rowCount())
        return {};
    return grid->model()->displayText(row, column);
}

static bool mouseOnItem(QAbstractItemView* view, const QModelIndex& index, bool twice,
                        Qt::MouseButton button = Qt::LeftButton)
{
    if (const QString why = whyNotUsable(view, false); !why.isEmpty())
        return fail(why);
    if (!index.isValid())
        return fail(QStringLiteral("%1 has no such row").arg(describe(view)));
    // Lets rows that were just added enter the view's layout before the scroll position is worked
    // out.
    settle();
    view->scrollTo(index);
    settle();
    const QRect rect = view->visualRect(index);
    if (rect.isEmpty() || !view->viewport()->rect().intersects(rect))
        return fail(QStringLiteral("the row of %1 is not on screen").arg(describe(view)));
    QTest::mouseClick(view->viewport(), button, {}, rect.center());
    if (twice) // the second press of a double-click comes as the double-click itself
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
    return true;
}

bool clickItem(QAbstractItemView* view, const QModelIndex& index)
{
    return mouseOnItem(view, index, false);
}

bool doubleClickItem(QAbstractItemView* view, const QModelIndex& index)
{
    return mouseOnItem(view, index, true);
}

bool rightClickItem(QAbstractItemView* view, const QModelIndex& index)
{
    return mouseOnItem(view, index, false, Qt::RightButton);
}

bool editItem(QAbstractItemView* view, const QModelIndex& index, const QString& text, int leaveKey)
{
    // Has to be read before the click, which itself selects the cell. The view is tested for null
    // here because mouseOnItem makes its own check only afterwards.
    const bool wasChosen = view && view->selectionModel() && view->selectionModel()->isSelected(index) &&
                           (view->editTriggers() & QAbstractItemView::SelectedClicked);
    if (!mouseOnItem(view, index, false))
        return false;
    if (view->currentIndex() != index)
        return fail(QStringLiteral("the cell of %1 does not become current").arg(describe(view)));
    // a click on a row that was already chosen opens its editor once no second click follows, as it
    // does under a hand that pauses before F2
    if (wasChosen)
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    QWidget* before = QApplication::focusWidget();
    if (!before)
        return fail(QStringLiteral("%1 has no focus").arg(describe(view)));
    // When the focus is no longer on the view, the click has already opened the editor, and F2 is
    // left out.
    if (before == view) {
        QTest::keyClick(before, Qt::Key_F2);
        settle();
    }
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == view || !view->isAncestorOf(editor))
        return fail(QStringLiteral("the cell of %1 cannot be edited").arg(describe(view)));
    return typeIntoEditor(editor, text, leaveKey);
}

// The path is copied into the returned function, but offered is kept as a pointer, so its target
// must still exist when the dialog runs. A QVERIFY that fails in there leaves only this function,
// not the test.
std::function<void(QDialog&)> chooseFile(const QString& path, QString* offered)
{
    return [path, offered](QDialog& d) {
        QVERIFY2(qobject_cast<QFileDialog*>(&d), "the dialog is no file dialog");
        // This is the object name Qt gives the name field of its own file dialog; a native dialog
        // of the platform has no such widget.
        QWidget* name = find(&d, QStringLiteral("fileNameEdit"));
        QVERIFY2(name, "the dialog has no file name field");
        // Read before type replaces the name.
        if (offered)
            if (auto* edit = qobject_cast<QLineEdit*>(name))
                *offered = edit->text();
        QVERIFY(type(name, path));
        QVERIFY(press(Qt::Key_Return));
    };
}

bool clickTab(QWidget* root, const QString& tabsName, const QString& tabText)
{
    QWidget* tabs = find(root, tabsName);
    QTabBar* bar = qobject_cast<QTabBar*>(tabs);
    // The name may belong to a tab widget or to a bare tab bar; for the former its bar is the one
    // to click.
    if (auto* widget = qobject_cast<QTabWidget*>(tabs))
        bar = widget->tabBar();
    if (!bar)
        return fail(QStringLiteral("%1 has no tabs %2").arg(describe(root), tabsName));
    if (const QString why = whyNotUsable(bar, false); !why.isEmpty())
        return fail(why);
    for (int i = 0; i < bar->count(); ++i) {
        // The mnemonic marker is removed before comparing, so the caption "&Items" is found as
        // "Items".
        if (bar->tabText(i).remove(u'&') != tabText)
            continue;
        if (!bar->isTabVisible(i) || !bar->isTabEnabled(i))
            return fail(QStringLiteral("the tab %1 of %2 cannot be clicked").arg(tabText, tabsName));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        settle();
        // Checks that the tab really became current, since a window may refuse the change; fail
        // returns false, so the whole expression does too.
        return bar->currentIndex() == i || fail(QStringLiteral("the tab %1 did not open").arg(tabText));
    }
    return fail(QStringLiteral("%1 has no tab %2").arg(tabsName, tabText));
}

bool fillMandatoryFields(QWidget* window)
{
    for (const tav::ControlEntry& e : tav::boundControls(window)) {
        QWidget* c = e.widget;
        // isVisibleTo leaves out fields on tab pages that are not in front; a test has to open
        // such a page and call again to have them filled.
        if (c->toolTip() != QLatin1String("*") || !c->isVisibleTo(window) || !c->isEnabled())
            continue;
        if (auto* combo = dynamic_cast<tav::BoundCombo*>(c)) {
            // A combo counts as filled when its tag holds something other than blanks, whatever
            // text it shows.
            if (!combo->tag().trimmed().isEmpty() || combo->isLocked())
                continue;
            if (!focus(combo)) // a list loaded when its field is entered is there now
                return false;
            if (combo->rowCount() == 0)
                return fail(combo->dataField() + QStringLiteral(" offers no row"));
            // The row text is trimmed because pick compares it with the trimmed text of the cells.
            if (!pick(combo, combo->rowText(0).trimmed()))
                return false;
        } else if (auto* date = dynamic_cast<tav::BoundDate*>(c)) {
            if (!date->isEmpty() || date->isReadOnly())
                continue;
            if (!type(date, QDate::currentDate().toString(Qt::ISODate)))
                return false;
        } else if (auto* number = dynamic_cast<tav::BoundNumber*>(c)) {
            // Zero counts as empty here, just like a missing value.
            if ((number->value() && !number->value()->isZero()) || number->isReadOnly())
                continue;
            if (!type(number, QStringLiteral("1")))
                return false;
        } else if (auto* text = dynamic_cast<tav::BoundText*>(c)) {
            if (!text->text().trimmed().isEmpty() || text->isReadOnly())
                continue;
            if (!type(text, QStringLiteral("演示")))
                return false;
        }
    }
    // Also reached when there was nothing to fill, and a mandatory control of some other class is
    // passed over without a failure.
    return true;
}

} // namespace user
