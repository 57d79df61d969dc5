#pragma once
// How every window of the program meets the width it is given: its toolbar folds the buttons that
// do not fit into an overflow menu, entry fields keep room for eight Chinese characters, and the
// body scrolls where the window is narrower (or lower) than the body needs instead of cutting it off.

#include <QToolBar>

class QVBoxLayout;

namespace tav {

class BoundButton;

// Width that leaves an entry field (text box, number, date, combo) room for eight Chinese characters.
int entryMinWidth(const QWidget* field);
// Gives every visible-to-be entry field below root at least that width (read-only and grid editors
// are left alone).
void keepEntryWidths(QWidget* root);

// A toolbar of named push buttons. What does not fit is hidden and reached through the toolbar's
// overflow button; the buttons keep their names, so the bill controller and the form services find
// them as before.
class FoldingToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit FoldingToolBar(QWidget* parent = nullptr, const QString& objectName = QString());

    BoundButton* addButton(const char* objectName, const QString& caption);
    // Any other widget (a check box, a go-to box); it folds like the buttons.
    QAction* addItem(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncAction(QWidget* widget);
};

// Shows or hides a button wherever it sits: in a toolbar the toolbar's own entry is switched, since a
// toolbar decides for itself which of its widgets are shown.
void setButtonShown(QWidget* button, bool shown);

// Lays the window out as [top] over a scroll area holding the body; returns the body's layout. The
// scroll area lets the body take the window's width and scrolls only where the body's minimum is more.
QVBoxLayout* scrollBody(QWidget* window, QWidget* top = nullptr);

} // namespace tav
