#pragma once
#include <optional>
// List combo: shows the name of a row of its row source and keeps the code. Typing completes the
// text from the first row that begins with it (letter case ignored) and selects that row; Up and
// Down step through the rows; F4, Alt+Down or the button open the drop-down, which shows the
// visible columns with their captions and finds rows as their first letters are typed.
//
// The selected row follows the text: a text that no row shows selects none. The chosen code is in
// the Tag the moment a row is chosen (drop-down, arrows or completion); the entry-field behaviour
// sets it again from the bound text on leaving (empty when the text was cleared).

#include "RowSource.h"

#include <QLineEdit>

namespace tav {

class BoundCombo : public QLineEdit, public RowSourceControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked)
    Q_PROPERTY(QString listField READ listField WRITE setListField)
    Q_PROPERTY(QString boundColumn READ boundColumn WRITE setBoundColumn)
    Q_PROPERTY(QString layoutName READ layoutName WRITE setLayoutName)
    Q_PROPERTY(QString boundText READ boundText WRITE setBoundText)
    Q_PROPERTY(QString secondTag READ secondTag WRITE setSecondTag)

public:
    explicit BoundCombo(QWidget* parent = nullptr);
    ~BoundCombo() override;

    // Selects a row and shows its text; -1 clears the selection and keeps the text.
    void setSelectedRow(int row) override;
    // No row chosen: no selection, no text, no code.
    void clearChoice();
    // Selects the row of that code and shows its text; a code no row has empties the text.
    void setBoundText(const QString& code) override;

    // A second code holder beside the Tag (the generic query window keeps its codes there).
    QString secondTag() const { return secondTag_; }
    void setSecondTag(const QString& code) { secondTag_ = code; }

    // Size of the open drop-down in pixels; 0 sizes it to the combo and its rows.
    int dropDownWidth() const { return dropDownWidth_; }
    void setDropDownWidth(int px) { dropDownWidth_ = px; }
    int dropDownHeight() const { return dropDownHeight_; }
    void setDropDownHeight(int px) { dropDownHeight_ = px; }

    bool isDroppedDown() const;
    void showDropDown();
    // Closes the drop-down; with accept the highlighted row becomes the chosen one.
    void hideDropDown(bool accept);
    QWidget* dropDown() const; // the open list's view, for tests and styling; nullptr before first use

    void setLocked(bool locked) override;

    // Only a row of the list may stay: a text that names no row is taken back when the field is left
    // (to the choice it held when entered) and unlistedTextRefused tells the program so, once the
    // focus has moved on, for it to tell the user. Off by default (a condition field may take any
    // text); a list without rows takes any text.
    bool onlyListValues() const { return onlyListValues_; }
    void setOnlyListValues(bool on) { onlyListValues_ = on; }
    // What the field said the last time it took a text back ("" when it never did).
    QString refusalNote() const { return refusalNote_; }
    // After the refusal was told: the refused text back in the field, selected, with the keyboard,
    // so that what the user types next corrects it. No row is chosen meanwhile. Left again with the
    // same text, the field keeps the choice it held before the refused text was typed and lets the
    // keyboard go on. Esc meanwhile gives the refused text up (back to the choice held before) and
    // is not passed on, as the keyboard taken out of the window or a cancel of the entry does
    // (RefusedValue.h). Nothing happens when the field can take no typing now.
    void reenterRefused(const QString& typed);

signals:
    void rowChosen(int row); // the user chose a row: drop-down, arrows or completion
    void selectedRowChanged(int row);
    void focusEntered();
    void focusLeft(); // after the text has been trimmed and the Tag set
    void unlistedTextRefused(const QString& typed);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void selectionChangedHook() override;
    void rowsReplacedHook() override;

private:
    class Popup;
    void enterBeforeDropping();
    void onTextEdited(const QString& typed);
    void followText();
    bool showsCode() const; // the text is the code of the chosen row, not its name
    void showRowText(int row);
    void refuseUnlistedText();
    // The refused text, while the field shows it, is the field's refused value (RefusedValue.h):
    // given up, the field goes back to the choice held before it.
    void followRefusal();
    void giveUpRefusedText();

    Popup* popup_ = nullptr;
    QAction* dropAction_ = nullptr;
    QString secondTag_;
    QString lastTyped_;
    int dropDownWidth_ = 0;
    int dropDownHeight_ = 0;
    bool settingText_ = false;
    bool onlyListValues_ = false;
    int rowOnEntry_ = -1;
    QString refusalNote_;
    std::optional<QString> heldOnReentry_; // the code held before a refused text, kept through its correction
    std::optional<QString> reentered_;     // the refused text the field took back to be corrected
};

} // namespace tav
