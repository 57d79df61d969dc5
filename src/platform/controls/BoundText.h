#pragma once
// Text entry fields: a one-line field (a formatted text field or a plain text box) and a multi-line
// text box.

#include "BoundControl.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace tav {

// A field not being typed in shows its text from the start: a text wider than the field reads from
// its first character and is cut at its end, never on the left (where the cursor of a text just set,
// or of the last key typed, would put it, half a character and all).
void showFromStart(QLineEdit* field);
// The same whenever the field's cursor moves while it is not being typed in.
void keepShowingFromStart(QLineEdit* field);

class BoundText : public QLineEdit, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked)
    Q_PROPERTY(bool plainTextBox READ isPlainTextBox WRITE setPlainTextBox)

public:
    explicit BoundText(QWidget* parent = nullptr);

    // A plain text box differs from a formatted text field only in how an answer's date-time
    // values are shown in it.
    bool isPlainTextBox() const { return kind() == ControlKind::TextBox; }
    void setPlainTextBox(bool plain) { setKind(plain ? ControlKind::TextBox : ControlKind::TDBText); }

    void setLocked(bool locked) override;

signals:
    void focusEntered();
    void focusLeft(); // after the field has been trimmed

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// Multi-line text box (a remark): Tab and Enter move on, Ctrl+Enter breaks the line.
class BoundMemo : public QPlainTextEdit, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit BoundMemo(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
    void setLocked(bool locked) override;

signals:
    void focusEntered();
    void focusLeft();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

} // namespace tav
