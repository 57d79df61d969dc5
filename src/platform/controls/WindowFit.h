#pragma once
// How every window of the program meets the width it is given: its toolbar folds the buttons that
// do not fit into an overflow menu, entry fields keep room for eight Chinese characters, and the
// body scrolls where the window is narrower (or lower) than the body needs instead of cutting it off.

#include <QList>
#include <QWidget>

class QAbstractButton;
class QMenu;
class QVBoxLayout;

namespace tav {

class BoundButton;

// Width that leaves an entry field (text box, number, date, combo) room for eight Chinese characters.
int entryMinWidth(const QWidget* field);
// Gives every visible-to-be entry field below root at least that width (read-only and grid editors
// are left alone).
void keepEntryWidths(QWidget* root);

// The dynamic property under which a command button keeps its key (a QKeySequence): its tip and the
// overflow menu show it.
inline constexpr const char* CommandKeyProperty = "commandKey";

// A row of named push buttons. What does not fit is folded behind the overflow button "»" at the
// row's right end, whose menu lists the folded commands with their captions, states and keys; a
// command run there is the same as a click on its button. The buttons keep their names, so the
// bill controller and the form services find them as before.
class FoldingToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit FoldingToolBar(QWidget* parent = nullptr, const QString& objectName = QString());
    ~FoldingToolBar() override;

    BoundButton* addButton(const char* objectName, const QString& caption);
    // Any other widget. A button or tick box folds like the buttons (a tick box is ticked from the
    // menu); anything else (running totals, a box to type in) never folds, so it stays in sight.
    void addItem(QWidget* widget);

    // Whether the window uses the item at all: one it does not use stands neither in the row nor in
    // the menu.
    void setItemShown(QWidget* item, bool shown);
    bool isItemShown(const QWidget* item) const;
    // Folded behind the overflow button for want of room (shown, but only through the menu).
    bool isFolded(const QWidget* item) const;
    QList<QWidget*> foldedItems() const;
    // The "»" button; shown only while something is folded.
    QAbstractButton* overflowButton() const;
    // The menu of the folded commands as the overflow button opens it.
    QMenu* overflowMenu() const;
    // Opens that menu under the overflow button (what a click on it does).
    void showOverflowMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item;
    void fold();
    void refit();
    void fillMenu();
    const Item* itemOf(const QWidget* widget) const;

    QList<Item> items_;
    QAbstractButton* overflow_ = nullptr;
    QMenu* menu_ = nullptr;
};

// Shows or hides a button wherever it sits: in a folding toolbar the toolbar's own entry is switched,
// since the toolbar decides for itself which of its widgets are in sight.
void setButtonShown(QWidget* button, bool shown);

// Whether a user can run the command of this button: enabled, and in sight or folded into its
// toolbar's overflow menu (what its key may press; a button the window does not use is not).
bool commandReachable(const QAbstractButton* button);

// Lays the window out as [top] over a scroll area holding the body; returns the body's layout. The
// scroll area lets the body take the window's width and scrolls only where the body's minimum is more;
// it scrolls whatever in the body takes the keyboard into sight.
QVBoxLayout* scrollBody(QWidget* window, QWidget* top = nullptr);

} // namespace tav
