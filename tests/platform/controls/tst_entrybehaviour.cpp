/*
 * Drives entry controls with simulated keys and clicks and checks where the focus goes, what text,
 * Tag and back colour remain, and which signals fire. The entry behaviour is installed once,
 * before the first window is built. Each test then makes its own window, so that no text, focus or
 * Tag passes from one test to the next. Controls are told apart by object name: the data rows name
 * them, the window looks them up, and the focus is read back as a name. The window has to be
 * active before the focus is set, since a widget has the keyboard focus only in the active window.
 */
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundPlainCombo.h"
#include "BoundText.h"
#include "EntryBehaviour.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace tav;

namespace {

// Rows for the combo, a code and a name each. Shanghai and Shenzhen both begin with "Sh", so "sh"
// fits two rows and "she" only one. The tests count on the order: Shanghai is row 0, Shenzhen 1,
// Beijing 2.
RecordSetPtr shops()
{
    auto rs = RecordSet::create({{QStringLiteral("dept_no")}, {QStringLiteral("dept_name")}});
    rs->addRow({QStringLiteral("S01"), QStringLiteral("Shanghai")});
    rs->addRow({QStringLiteral("S02"), QStringLiteral("Shenzhen")});
    rs->addRow({QStringLiteral("B01  "), QStringLiteral("Beijing  ")}); // padded as fixed-width columns come
    return rs;
}

// An entry window with one control of each kind in tab order.
struct EntryWindow
{
    // A plain member, while the controls are raw pointers made without a parent. Adding them to
    // the layout makes this window their parent, and it deletes them when the struct goes.
    QWidget window;
    BoundText* first = new BoundText;
    BoundText* text = new BoundText;
    BoundMemo* memo = new BoundMemo;
    BoundNumber* number = new BoundNumber;
    BoundDate* date = new BoundDate;
    BoundCombo* combo = new BoundCombo;
    BoundPlainCombo* plain = new BoundPlainCombo;
    BoundCheck* check = new BoundCheck(QStringLiteral("check"));
    BoundOption* option = new BoundOption(QStringLiteral("option"));
    BoundText* scan = new BoundText;
    BoundButton* button = new BoundButton(QStringLiteral("ok"));
    BoundText* last = new BoundText;

    EntryWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        // The order here is the tab order, as each control joins the focus chain when the layout
        // gives it its parent. enterKeys_data repeats the names up to txtInput in the same order,
        // so a change here needs one there too.
        const QList<QPair<QWidget*, const char*>> controls{
            {first, "txtFirst"}, {text, "txtData"},  {memo, "txtRemark"}, {number, "txtNum"},
            {date, "dateData"},  {combo, "tcbData"}, {plain, "cboKind"},  {check, "chkFlag"},
            {option, "optA"},    {scan, "txtInput"}, {button, "cmdOK"},   {last, "txtLast"}};
        for (const auto& [w, name] : controls) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
        }
        // Two fixed decimals, which is why the tests expect "12.00" for a typed 12 and "5.00" for
        // the value 5.
        number->setFormat(QStringLiteral("###,###,##0.00"));
        plain->addItems({QStringLiteral("a"), QStringLiteral("b")});
        // The one text field that keeps its Enter, so that returnPressed can be tested on it and
        // the focus stays there.
        scan->setEnterMovesOn(false);
        combo->setRowSource(shops());
        combo->setListField(QStringLiteral("dept_name"));
        // Shown is dept_name, bound is dept_no: setBoundText with "S01" shows "Shanghai", and the
        // tests expect the Tag to take the code and not the name.
        combo->setBoundColumn(QStringLiteral("dept_no"));
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // Null for a name that no control bears, so the data rows must use the names given in the
    // constructor.
    QWidget* byName(const QString& name) { return window.findChild<QWidget*>(name); }
};

// Empty when no widget has the focus, so that a comparison then fails with a readable message
// instead of reading through a null pointer.
QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

} // namespace

// QTest runs the private slots in the order of their declaration, initTestCase ahead of them all.
// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row.
class TestEntryBehaviour : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        installEntryBehaviour();
        // White for the field with the focus, grey for the others; focusSelectsAndColours compares
        // with these same two values, so they must be changed together.
        setEntryBackColors(QColor(Qt::white), QColor(0xe0, 0xe0, 0xe0));
    }

    void enterKeys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focusAfter");

        // Kept as int because the column is declared int, and QTest insists that a value streamed
        // into a row has exactly the type of its column.
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
        const QStringList order{QStringLiteral("txtFirst"), QStringLiteral("txtData"), QStringLiteral("txtRemark"),
                                QStringLiteral("txtNum"),   QStringLiteral("dateData"), QStringLiteral("tcbData"),
                                QStringLiteral("cboKind"),  QStringLiteral("chkFlag"),  QStringLiteral("optA"),
                                QStringLiteral("txtInput")};
        // The first and last names are left out, as each row needs a neighbour on both sides. With
        // ten names i runs from 1 to 8, which makes 24 rows. For i = 1, txtData goes on to
        // txtRemark with Enter, back to txtFirst with Shift, and stays with Ctrl.
        for (int i = 1; i + 1 < order.size(); ++i) {
            const QString& c = order[i];
            QTest::addRow("%s Enter", qPrintable(c)) << c << none << order[i + 1];
            QTest::addRow("%s Shift+Enter", qPrintable(c)) << c << shift << order[i - 1];
            QTest::addRow("%s Ctrl+Enter", qPrintable(c)) << c << ctrl << c;
        }
        // The modifier also picks the key: enterKeys sends Key_Enter for the keypad modifier and
        // Key_Return for the rest.
        QTest::addRow("keypad Enter") << QStringLiteral("txtData") << int(Qt::KeypadModifier) << QStringLiteral("txtRemark");
        // Fields that act on Enter themselves keep it.
        QTest::addRow("scan box Enter") << QStringLiteral("txtInput") << none << QStringLiteral("txtInput");
        QTest::addRow("button Enter") << QStringLiteral("cmdOK") << none << QStringLiteral("cmdOK");
    }

    void enterKeys()
    {
        QFETCH(QString, control);
        QFETCH(int, modifiers);
        QFETCH(QString, focusAfter);

        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.memo->setPlainText(QStringLiteral("ab"));
        w.memo->moveCursor(QTextCursor::End);
        QWidget* target = w.byName(control);
        target->setFocus(Qt::OtherFocusReason);
        // Confirms the starting point, so that a wrong name at the end comes from the key press
        // and not from a control that never got the focus.
        QCOMPARE(focusName(), control);

        const int key = modifiers == Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focusName(), focusAfter);
    }

    // Enter passes over the fields that take no typing (read-only, locked), both ways; Tab still
    // stops in them (a value may be copied from there).
    void enterPassesOverFieldsTakingNoTyping()
    {
        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // These three stand between txtFirst and dateData, so one Enter has to pass them all, and
        // Shift+Enter has to pass them all again on the way back. Both ways of barring input are
        // covered, read-only and locked.
        w.text->setReadOnly(true);
        w.memo->setReadOnly(true);
        w.number->setLocked(true);
        w.first->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("dateData"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("txtFirst"));
        // Tab from txtFirst stops at the very next field, though it is read-only.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("txtData"));
    }

    // Enter on a focused push button presses it, once, in a window and in a dialog alike, by either
    // Enter key; Ctrl+Enter is not a press.
    void enterPressesAFocusedButton_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // The expected count of clicked signals, so that a press made twice fails just as a
        // missing one does.
        QTest::addColumn<int>("presses");
        QTest::newRow("window, Enter") << false << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::newRow("window, keypad Enter") << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("window, Ctrl+Enter") << false << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("dialog, Enter") << true << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::newRow("dialog, keypad Enter") << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    }

    void enterPressesAFocusedButton()
    {
        QFETCH(bool, dialog);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, presses);
        // In a dialog a QPushButton is auto-default and clicks itself on Enter; in a plain window
        // it does not. The same count of 1 therefore checks two things: that the press is made in
        // the window, and that it is not made twice in the dialog.
        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget(nullptr, Qt::Tool));
        auto* layout = new QVBoxLayout(window.get());
        auto* field = new BoundText;
        auto* preview = new QPushButton(QStringLiteral("预览"));
        auto* print = new QPushButton(QStringLiteral("打印"));
        // The casts give the list a single element type; with mixed pointer types the loop would
        // not compile.
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(preview), static_cast<QWidget*>(print)})
            layout->addWidget(w);
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QSignalSpy previewed(preview, &QAbstractButton::clicked);
        QSignalSpy printed(print, &QAbstractButton::clicked);
        preview->setFocus(Qt::TabFocusReason);
        QVERIFY(preview->hasFocus());
        QTest::keyClick(preview, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(previewed.count(), presses);
        // The second button is next in the tab order. A click here would mean that the focus moved
        // on and the same key worked on the neighbour.
        QCOMPARE(printed.count(), 0);
    }

    void ctrlEnterBreaksTheLineOfAMemoOnly()
    {
        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.memo->setPlainText(QStringLiteral("ab"));
        w.memo->setFocus();
        // setPlainText leaves the cursor at the start, where the break would give "\nab". The move
        // also drops a selection, which the break would replace.
        w.memo->moveCursor(QTextCursor::End);
        QTest::keyClick(w.memo, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w.memo->toPlainText(), QStringLiteral("ab\n"));

        w.text->setText(QStringLiteral("ab"));
        w.text->setFocus();
        QTest::keyClick(w.text, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(w.text->text(), QStringLiteral("ab"));
    }

    // With setEnterMovesOn(false) the key must get through to the line edit itself, and only once,
    // since a scanned code is ended by it.
    void scanBoxGetsItsEnter()
    {
        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy returned(w.scan, &QLineEdit::returnPressed);
        w.scan->setFocus();
        QTest::keyClick(w.scan, Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
    }

    // Only spaces go, and only at the two ends: "\t12 " loses its last space but keeps the tab in
    // front. The number is formatted as well as trimmed, and text that fits no combo row stays as
    // typed apart from the outer spaces.
    void leavingTrimsSpaces_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("text") << QStringLiteral("txtData") << QStringLiteral("  12  ") << QStringLiteral("12");
        // QString compares a null string equal to an empty one, so this row just asks that nothing
        // is left.
        QTest::newRow("only spaces") << QStringLiteral("txtData") << QStringLiteral("   ") << QString();
        QTest::newRow("tab stays") << QStringLiteral("txtData") << QStringLiteral("\t12 ") << QStringLiteral("\t12");
        QTest::newRow("inner spaces stay") << QStringLiteral("txtData") << QStringLiteral(" a  b ") << QStringLiteral("a  b");
        QTest::newRow("memo") << QStringLiteral("txtRemark") << QStringLiteral("  note ") << QStringLiteral("note");
        QTest::newRow("number") << QStringLiteral("txtNum") << QStringLiteral("  12  ") << QStringLiteral("12.00");
        QTest::newRow("date") << QStringLiteral("dateData") << QStringLiteral(" 2024/03/05 ") << QStringLiteral("2024/03/05");
        QTest::newRow("combo no row") << QStringLiteral("tcbData") << QStringLiteral(" xyz ") << QStringLiteral("xyz");
    }

    void leavingTrimsSpaces()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, shown);

        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QWidget* field = w.byName(control);
        field->setFocus();
        // Lets events posted on entry run before the typing, so that a late selection cannot take
        // in characters already typed.
        QTest::qWait(0);
        if (typed.contains(u'\t')) // a typed tab would move on
            qobject_cast<QLineEdit*>(field)->setText(typed);
        else
            QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Tab);
        // Trimming belongs to leaving, so the focus must really be gone. A QPlainTextEdit takes
        // Tab as a character by default, and the memo must not do so here.
        QVERIFY(!field->hasFocus());
        if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
            QCOMPARE(memo->toPlainText(), shown);
        else
            QCOMPARE(qobject_cast<QLineEdit*>(field)->text(), shown);
    }

    void focusSelectsAndColours()
    {
        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.text->setText(QStringLiteral("abc"));
        w.number->setValue(Decimal(5));
        w.first->setFocus();
        QTest::qWait(0);

        QTest::keyClick(w.first, Qt::Key_Return);
        // The colour is checked at once, the selection only after a turn of the event loop.
        QCOMPARE(backColor(w.text), QColor(Qt::white));
        QTest::qWait(0);
        QCOMPARE(w.text->selectedText(), QStringLiteral("abc"));

        // A mouse click places the cursor first; the whole entry is selected all the same.
        QTest::mouseClick(w.number, Qt::LeftButton, {}, QPoint(2, w.number->height() / 2));
        QTest::qWait(0);
        QVERIFY(w.number->hasFocus());
        QCOMPARE(w.number->selectedText(), QStringLiteral("5.00"));
        // The field just left must turn grey again while the newly entered one turns white.
        QCOMPARE(backColor(w.text), QColor(0xe0, 0xe0, 0xe0));
        QCOMPARE(backColor(w.number), QColor(Qt::white));

        // A plain check box is left as it is.
        const QColor checkBefore = backColor(w.check);
        w.check->setFocus();
        QTest::qWait(0);
        QCOMPARE(backColor(w.check), checkBefore);
    }

    // Completion ignores case and takes the first row that fits: "sh" gives Shanghai, "she" gives
    // Shenzhen. For the padded row the text loses its spaces while the Tag keeps the code as
    // stored, "B01  ". Without a row the text stays and the Tag is emptied.
    void comboTagAfterTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");

        QTest::newRow("completes the first row") << QStringLiteral("sh") << QStringLiteral("Shanghai") << QStringLiteral("S01");
        QTest::newRow("completes further") << QStringLiteral("she") << QStringLiteral("Shenzhen") << QStringLiteral("S02");
        QTest::newRow("padded row") << QStringLiteral("bei") << QStringLiteral("Beijing") << QStringLiteral("B01  ");
        QTest::newRow("no row") << QStringLiteral("xyz") << QStringLiteral("xyz") << QString();
    }

    void comboTagAfterTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, tag);

        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // A leftover value, so that the "no row" case proves the Tag is cleared and was not merely
        // empty from the start.
        w.combo->setTag(QStringLiteral("old"));
        w.combo->setFocus();
        QTest::keyClicks(w.combo, typed);
        QTest::keyClick(w.combo, Qt::Key_Return);
        QCOMPARE(focusName(), QStringLiteral("cboKind"));
        QCOMPARE(w.combo->text(), text);
        QCOMPARE(w.combo->tag(), tag);
    }

    void comboTagAfterChoosingFromTheList()
    {
        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.combo->setFocus();
        QTest::keyClick(w.combo, Qt::Key_F4);
        QVERIFY(w.combo->isDroppedDown());
        // The open list takes the keyboard focus, so the next keys go to it and not to the combo.
        QWidget* list = QApplication::focusWidget();
        QCOMPARE(list, w.combo->dropDown());
        // One step from the first row, which brings the list to Shenzhen.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return); // chooses the row and moves on
        QVERIFY(!w.combo->isDroppedDown());
        QCOMPARE(w.combo->text(), QStringLiteral("Shenzhen"));
        QCOMPARE(w.combo->tag(), QStringLiteral("S02"));
        QCOMPARE(focusName(), QStringLiteral("cboKind"));

        // Up and Down step through the rows without opening the list.
        w.combo->setFocus();
        // Shenzhen is still chosen from above, so one step down gives the third row, Beijing.
        QTest::keyClick(w.combo, Qt::Key_Down);
        QTest::keyClick(w.combo, Qt::Key_Tab);
        QCOMPARE(w.combo->text(), QStringLiteral("Beijing")); // trimmed, and still the row's name
        QCOMPARE(w.combo->tag(), QStringLiteral("B01  "));
    }

    void clearedComboLosesItsTag()
    {
        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.combo->setBoundText(QStringLiteral("S01"));
        // Set by hand so that there is a code to lose; the checks below would prove nothing with
        // an empty Tag.
        w.combo->setTag(QStringLiteral("S01"));
        QCOMPARE(w.combo->text(), QStringLiteral("Shanghai"));

        w.combo->setFocus();
        // The selection on entry comes only with the event loop. Without this wait Backspace could
        // take away just the last letter.
        QTest::qWait(0);
        QTest::keyClick(w.combo, Qt::Key_Backspace); // the whole text is selected on entry
        QCOMPARE(w.combo->text(), QString());
        QTest::keyClick(w.combo, Qt::Key_Tab);
        // The text is empty already while the focus is in the field; the Tag is looked at once it
        // has been left.
        QCOMPARE(w.combo->tag(), QString());

        // Only spaces count as empty too.
        w.combo->setBoundText(QStringLiteral("S02"));
        w.combo->setFocus();
        QTest::qWait(0);
        QTest::keyClicks(w.combo, QStringLiteral("   "));
        QTest::keyClick(w.combo, Qt::Key_Tab);
        QCOMPARE(w.combo->text(), QString());
        QCOMPARE(w.combo->tag(), QString());
    }

    void comboFilledByAnAnswerKeepsItsCode()
    {
        // An answer puts the code into the Tag and the name into the text; passing through the
        // field leaves the code as it was.
        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.combo->setTag(QStringLiteral("S02"));
        w.combo->setText(QStringLiteral("shenzhen"));
        // Setting the text finds the row whatever the case: "shenzhen" fits Shenzhen, row 1
        // counted from 0.
        QCOMPARE(w.combo->selectedRow(), 1);
        w.combo->setFocus();
        QTest::keyClick(w.combo, Qt::Key_Tab);
        QCOMPARE(w.combo->tag(), QStringLiteral("S02"));
    }

    void turningAwayIsNoLeaving()
    {
        // Opening the list or another window is no leaving: the typed text is neither trimmed nor
        // read meanwhile, and coming back is no new entry.
        EntryWindow w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy left(w.combo, &BoundCombo::focusLeft);
        w.combo->setFocus();
        // The space at the end is the probe: any leaving would trim it, so "x " in the checks
        // below shows that none took place.
        QTest::keyClicks(w.combo, QStringLiteral("x "));
        QTest::keyClick(w.combo, Qt::Key_F4);
        QVERIFY(w.combo->isDroppedDown());
        QCOMPARE(w.combo->text(), QStringLiteral("x "));
        QCOMPARE(left.count(), 0);
        // Escape closes the list without choosing a row and gives the focus back to the combo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(w.combo->hasFocus());
        QCOMPARE(w.combo->text(), QStringLiteral("x "));

        // Made only now, so that the first, real entry is not counted and a count of 0 speaks of
        // the coming back alone.
        QSignalSpy entered(w.combo, &BoundCombo::focusEntered);
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QApplication::setActiveWindow(&w.window);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Gives a selection made on entry the time to show, or the empty selectedText below would
        // prove nothing.
        QTest::qWait(0);
        QVERIFY(w.combo->hasFocus());
        QCOMPARE(w.combo->text(), QStringLiteral("x "));
        QCOMPARE(w.combo->selectedText(), QString());
        QCOMPARE(left.count(), 0);
        QCOMPARE(entered.count(), 0);

        // The first real leaving: focusLeft fires once and the space is trimmed.
        QTest::keyClick(w.combo, Qt::Key_Tab);
        QCOMPARE(left.count(), 1);
        QCOMPARE(w.combo->text(), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestEntryBehaviour)
#include "tst_entrybehaviour.moc"
