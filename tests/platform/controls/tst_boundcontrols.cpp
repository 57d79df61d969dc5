/*
 * Exercises the bound form controls and their format helpers through Qt Test, from plain pattern
 * conversion up to whole windows driven by keys and mouse. Table-driven cases take their rows from
 * the matching _data slot, while the rest build their widgets on the spot. Tests that depend on
 * focus first show a window and wait until it is active, then type, press Tab and compare the
 * value and the shown text. The combo and list tests share one small record set of three kinds, in
 * which the code, the name and the price sit in columns 0, 1 and 2. The last tests build a nested
 * form and check how controls are walked, found and configured by name.
 */
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundDate.h"
#include "BoundLabel.h"
#include "BoundList.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "EntryBehaviour.h"
#include "UserInput.h"
#include "ValueFormats.h"

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

using namespace tav;

namespace {

// Builds a new set on each call, so a test may remove rows from its copy without disturbing
// another. Tests rely on the row order: 01 Ring is row 0, 02 Necklace is row 1 and 03 Nose stud is
// row 2.
RecordSetPtr goodsKinds()
{
    auto rs = RecordSet::create({{QStringLiteral("kind_no")}, {QStringLiteral("kind_name")},
                                 {QStringLiteral("price"), FieldType::Numeric}});
    rs->addRow({QStringLiteral("01"), QStringLiteral("Ring"), Decimal::parse("12.5")->toVariant()});
    // The null price lets the drop-down test tell a missing number from a zero.
    rs->addRow({QStringLiteral("02"), QStringLiteral("Necklace"), QVariant()});
    rs->addRow({QStringLiteral("03"), QStringLiteral("Nose stud"), Decimal(3).toVariant()});
    return rs;
}

// The parse result is dereferenced without a check, so the text must be a valid number. Callers
// with data columns that may be empty test for that before they call it.
Decimal dec(const char* text)
{
    return *Decimal::parse(text);
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test itself
// but fills the table for the slot of the same name, which then runs once per row.
class TestBoundControls : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the first test, so the entry behaviour is in place for
    // the tests below that enter and leave fields.
    void initTestCase() { installEntryBehaviour(); }

    // The rows fix rounding by magnitude, so 2.345 becomes 2.35 and -2.345 becomes -2.35, and a
    // result of zero loses its sign, as -0.001 does. A 0 in the pattern forces a digit while a #
    // drops it when it is not needed: 0.5 under #.## shows .5, and 3.10 under 0.0# shows 3.1. An
    // empty pattern keeps the number's own decimals, so 12.50 stays 12.50.
    void numberPatterns_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");

        QTest::newRow("grouped, two decimals") << "1234567.891" << "###,###,##0.00" << "1,234,567.89";
        QTest::newRow("half away from zero") << "2.345" << "###,###,##0.00" << "2.35";
        QTest::newRow("negative half") << "-2.345" << "###,###,##0.00" << "-2.35";
        QTest::newRow("no decimals") << "1234.5" << "###,###,##0" << "1,235";
        QTest::newRow("zero") << "0" << "###,###,##0.00" << "0.00";
        QTest::newRow("small negative rounds to zero") << "-0.001" << "###,###,##0.00" << "0.00";
        QTest::newRow("fraction below one") << "0.5" << "#.##" << ".5";
        QTest::newRow("optional decimals") << "3.10" << "0.0#" << "3.1";
        QTest::newRow("plain record-set format") << "12345.6" << "##########0.000" << "12345.600";
        QTest::newRow("empty pattern") << "12.50" << "" << "12.50";
        QTest::newRow("literal suffix") << "7" << "0.0 g" << "7.0 g";
    }

    // The value travels as text and is parsed straight into a Decimal. Passing it through a double
    // would blur the half cases, because 2.345 has no exact binary form.
    void numberPatterns()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QCOMPARE(formatNumber(*Decimal::parse(value), pattern), shown);
    }

    // In the source patterns mm is ambiguous: it is the month in yyyy/mm/dd but the minutes once
    // hours came before it. Qt tells them apart by case, MM for months and mm for minutes, so the
    // conversion must go by position and not by the case it was given. Literal letters come out in
    // quotes, which makes Qt print them as they are.
    void datePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("qt");
        QTest::newRow("bill windows") << "yyyy/mm/dd" << "yyyy/MM/dd";
        QTest::newRow("minutes after hours") << "yyyy-mm-dd hh:mm:ss" << "yyyy-MM-dd hh:mm:ss";
        QTest::newRow("minutes as n") << "yyyy-mm-dd hh:nn:ss" << "yyyy-MM-dd hh:mm:ss";
        QTest::newRow("upper case minutes") << "yyyy-mm-dd hh:MM:ss" << "yyyy-MM-dd hh:mm:ss";
        QTest::newRow("literal letters") << "yyyy年mm月dd日" << "yyyy'年'MM'月'dd'日'";
    }

    void datePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, qt);
        QCOMPARE(qtDateTimePattern(pattern), qt);
    }

    // An empty field and a zero are different states: the first has no value and no text, the
    // second shows 0.00. Code that reads the field must therefore check the optional before using
    // it.
    void numberFieldMayBeEmpty()
    {
        BoundNumber n;
        n.setFormat(QStringLiteral("###,###,##0.00"));
        QVERIFY(n.isEmpty());
        QCOMPARE(n.text(), QString());

        n.setValue(Decimal(0));
        QCOMPARE(n.value(), std::optional<Decimal>(Decimal(0)));
        QCOMPARE(n.text(), QStringLiteral("0.00"));

        n.setValue(dec("1234.5"));
        QCOMPARE(n.text(), QStringLiteral("1,234.50"));
        // a result beyond 38 digits is no value: never shown or kept as a wrapped number
        n.setValue(*Decimal::parse("99999999999999999999999999999999999999") * Decimal(10));
        QVERIFY(!n.value());
        QCOMPARE(n.text(), QString());
        // Puts a real value back first, since the overflow has already emptied the field and
        // clearValue would have nothing to clear.
        n.setValue(dec("1234.5"));
        n.clearValue();
        QVERIFY(!n.value());
        QCOMPARE(n.text(), QString());
    }

    // The column named before is the value held on entry, and an empty one leaves the field
    // without a value. The rows separate two outcomes: clearing the text is accepted as no value,
    // while a lone sign or a number out of range falls back to the value held before, here 8.
    void numberFieldReadsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value"); // empty: no value
        QTest::addColumn<QString>("shown");

        // The value itself is rounded to the two decimals of the format, not just its display:
        // 1234.567 is read back as 1234.57.
        QTest::newRow("rounded to the format") << "" << "1234.567" << "1234.57" << "1,234.57";
        QTest::newRow("grouping typed") << "" << "1,234" << "1234" << "1,234.00";
        QTest::newRow("negative") << "" << "-3" << "-3" << "-3.00";
        QTest::newRow("point only fraction") << "" << ".5" << "0.5" << "0.50";
        QTest::newRow("emptied") << "8" << "" << "" << "";
        QTest::newRow("sign alone keeps the value") << "8" << "-" << "8" << "8.00";
        QTest::newRow("above the range keeps the value") << "8" << "100000" << "8" << "8.00";
    }

    // Uses a shown, active window with a second field, so that Tab has somewhere to go and leaving
    // the number field settles what was typed. The range of -99999 to 99999 is what makes the row
    // with 100000 fail.
    void numberFieldReadsWhatIsTyped()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, shown);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* n = new BoundNumber;
        auto* next = new BoundText;
        layout->addWidget(n);
        layout->addWidget(next);
        n->setFormat(QStringLiteral("###,###,##0.00"));
        n->setRange(dec("-99999"), dec("99999"));
        if (!before.isEmpty())
            n->setValue(dec(qPrintable(before)));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        n->setFocus();
        // Lets events that are already queued run before the first key arrives.
        QTest::qWait(0);
        // A single Backspace has to empty a field showing 8.00, so the emptied row passes only if
        // the whole text is selected on entry. Otherwise 8.0 would remain and still count as 8.
        QTest::keyClick(n, Qt::Key_Backspace);
        QTest::keyClicks(n, typed);
        // Skips the rows where the typed text is emptied or refused. With a lone sign or 100000
        // the expected value equals the one held before, and that is settled only on leaving the
        // field.
        if (!value.isEmpty() && value != before) // read while still typing, as a toolbar save does
            QCOMPARE(n->value(), std::optional<Decimal>(dec(qPrintable(value))));
        QTest::keyClick(n, Qt::Key_Tab);
        QCOMPARE(n->value(), value.isEmpty() ? std::nullopt : std::optional<Decimal>(dec(qPrintable(value))));
        QCOMPARE(n->text(), shown);
    }

    // A new date field is empty and uses year/month/day with slashes until a display format is
    // set. Setting an invalid QDate is the way to empty it again.
    void dateFieldMayBeEmpty()
    {
        BoundDate d;
        QVERIFY(d.isEmpty());
        QCOMPARE(d.formattedValue(), QString());
        d.setDate(QDate(2024, 3, 5));
        QCOMPARE(d.text(), QStringLiteral("2024/03/05"));
        QCOMPARE(d.formattedValue(), QStringLiteral("2024/03/05"));
        // The format is given in the same notation as in datePatterns_data, where nn means
        // minutes, so 14:07 must appear as such and not as a month.
        d.setDisplayFormat(QStringLiteral("yyyy-mm-dd hh:nn"));
        d.setValue(QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
        QCOMPARE(d.text(), QStringLiteral("2024-03-05 14:07"));
        d.setDate(QDate());
        QVERIFY(d.isEmpty());
        QCOMPARE(d.text(), QString());
    }

    // Input may differ from the display format, but what is shown afterwards is always normalised
    // to it. The last row is refused because February 2024 has only 29 days.
    void dateFieldReadsWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date"); // invalid: no date
        QTest::addColumn<QString>("shown");

        QTest::newRow("display format") << "2024/03/05" << QDate(2024, 3, 5) << "2024/03/05";
        QTest::newRow("dashes, short parts") << "2024-3-5" << QDate(2024, 3, 5) << "2024/03/05";
        QTest::newRow("eight digits") << "20240305" << QDate(2024, 3, 5) << "2024/03/05";
        QTest::newRow("emptied") << "" << QDate() << "";
        QTest::newRow("not a date keeps the old one") << "2024/02/30" << QDate(2023, 12, 31) << "2023/12/31";
    }

    void dateFieldReadsWhatIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, shown);

        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* d = new BoundDate;
        auto* next = new BoundText;
        layout->addWidget(d);
        layout->addWidget(next);
        // Starts from a date that none of the accepted rows uses, so a typed date must really
        // replace it, and the refused row must bring exactly this one back.
        d->setDate(QDate(2023, 12, 31));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        d->setFocus();
        QTest::qWait(0);
        QTest::keyClick(d, Qt::Key_Backspace);
        QTest::keyClicks(d, typed);
        QTest::keyClick(d, Qt::Key_Tab);
        // A field without a value is mapped to an invalid QDate, which compares equal to the
        // invalid date in the emptied row.
        QCOMPARE(d->value() ? d->value()->date() : QDate(), date);
        QCOMPARE(d->text(), shown);
    }

    // Follows one combo through a chain of changes, so each step depends on the state left by the
    // one before. The list field decides what is shown and searched, the bound column which code
    // the row stands for.
    void comboBinding()
    {
        BoundCombo c;
        c.setRowSource(goodsKinds());
        QCOMPARE(c.columnCount(), 3);
        QCOMPARE(c.column(1).dataField, QStringLiteral("kind_name"));

        // Without list field or bound column the first column is shown and is the code.
        c.setSelectedRow(1);
        QCOMPARE(c.text(), QStringLiteral("02"));
        QCOMPARE(c.boundText(), QStringLiteral("02"));

        c.setListField(QStringLiteral("kind_name"));
        c.setBoundColumn(QStringLiteral("kind_no"));
        QCOMPARE(c.selectedRow(), -1); // "02" is no name
        c.setBoundText(QStringLiteral("03"));
        QCOMPARE(c.text(), QStringLiteral("Nose stud"));
        QCOMPARE(c.boundText(), QStringLiteral("03"));
        // Blanks around a code are ignored when its row is looked up, whereas a code that no row
        // has, such as 99 below, clears both the selection and the text.
        c.setBoundText(QStringLiteral(" 01 "));
        QCOMPARE(c.text(), QStringLiteral("Ring"));
        c.setBoundText(QStringLiteral("99"));
        QCOMPARE(c.selectedRow(), -1);
        QCOMPARE(c.text(), QString());

        // A new row source keeps the layout, the text and the row the text names.
        c.setBoundText(QStringLiteral("02"));
        c.setColumnVisible(0, false);
        auto again = goodsKinds();
        // Removing Ring moves Necklace from row 1 to row 0. The selection must follow the text,
        // because keeping the old index would pick Nose stud.
        again->removeRow(0);
        c.setRowSource(again);
        QCOMPARE(c.text(), QStringLiteral("Necklace"));
        QCOMPARE(c.selectedRow(), 0);
        QVERIFY(!c.column(0).visible);

        // Emptied layout: the next source brings its own columns, all shown.
        c.clearFields();
        QCOMPARE(c.columnCount(), 0);
        QCOMPARE(c.selectedRow(), -1);
        c.setRowSource(goodsKinds());
        QCOMPARE(c.columnCount(), 3);
        QVERIFY(c.column(0).visible);
        // In the full set Necklace is row 1 again, so the choice made before the layout was
        // emptied is found anew, not kept by its old index 0.
        QCOMPARE(c.selectedRow(), 1);

        c.setRowSource(nullptr);
        QCOMPARE(c.rowCount(), 0);
        QCOMPARE(c.boundText(), QString());
    }

    // Sets up the layout before the list is first opened, then checks the popup against it: column
    // 0 is hidden, column 1 has its own caption and column 2 falls back to its field name. The
    // second half opens the list again and chooses by mouse and by key.
    void comboDropDownShowsItsColumnsWithTypeAhead()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* c = new BoundCombo;
        layout->addWidget(c);
        c->setRowSource(goodsKinds());
        c->setListField(QStringLiteral("kind_name"));
        c->setBoundColumn(QStringLiteral("kind_no"));
        c->setColumnVisible(0, false);
        c->setColumnCaption(1, QStringLiteral("品种"));
        c->setColumnNumberFormat(2, QStringLiteral("###,###,##0.00"));
        c->setDropDownWidth(400);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        c->setFocus();
        QTest::keyClick(c, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(c->isDroppedDown());
        auto* view = qobject_cast<QTableView*>(c->dropDown());
        QVERIFY(view);
        QVERIFY(view->isColumnHidden(0));
        QVERIFY(!view->isColumnHidden(1) && !view->isColumnHidden(2));
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("品种"));
        QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("price"));
        QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("12.50"));
        // The null price stays blank under a number format that would show a zero as 0.00.
        QCOMPARE(view->model()->index(1, 2).data().toString(), QString());
        QVERIFY(view->window()->width() >= 400);

        // Typing in the open list finds the row by its shown name.
        QTest::keyClicks(view, QStringLiteral("no"));
        // The letter n alone also fits Necklace in row 1, so reaching row 2 needs both letters
        // taken together as one prefix. The match ignores case.
        QCOMPARE(view->currentIndex().row(), 2);
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!c->isDroppedDown());
        QCOMPARE(c->text(), QString()); // escape chooses nothing

        QTest::keyClick(c, Qt::Key_F4);
        QTest::keyClicks(c->dropDown(), QStringLiteral("n"));
        // The view pointer dates from the first opening, so this relies on the combo showing the
        // same table again. The click goes to the viewport because visualRect gives its
        // coordinates there.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
        QVERIFY(!c->isDroppedDown());
        QCOMPARE(c->boundText(), QStringLiteral("02"));
        QCOMPARE(c->text(), QStringLiteral("Necklace"));
        // the chosen code is the Tag at once, before the field is left (a button that takes no focus
        // may read it next), by mouse as by the arrows
        QCOMPARE(c->tag(), QStringLiteral("02"));
        // With the list closed, Down steps from Necklace to the next row and updates the Tag
        // without a Tab key.
        QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->tag(), QStringLiteral("03"));
    }

    // A combo takes the code of a row as the grids do: typed and left, the row is chosen (its code in
    // the Tag at once) and its name shown; a text that is neither chooses nothing.
    void comboTakesACodeOrAName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << "Necklace" << "02" << "Necklace";
        QTest::newRow("code") << "02" << "02" << "Necklace";
        QTest::newRow("code with blanks") << " 03 " << "03" << "Nose stud";
        QTest::newRow("neither") << "77" << "" << "77";
    }
    void comboTakesACodeOrAName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, tag);
        QFETCH(QString, shown);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* c = new BoundCombo;
        auto* next = new BoundText;
        layout->addWidget(c);
        layout->addWidget(next);
        c->setRowSource(goodsKinds());
        c->setListField(QStringLiteral("kind_name"));
        c->setBoundColumn(QStringLiteral("kind_no"));
        QList<int> chosen;
        // Records the rows announced by the signal, so the test can also tell that a text matching
        // nothing announces no choice.
        connect(c, &BoundCombo::rowChosen, c, [&](int row) { chosen << row; });
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(user::type(c, typed));
        QCOMPARE(c->tag(), tag); // the window may read it before the field is left
        // An empty expected tag stands for no choice, so rowChosen must have fired exactly in the
        // rows that expect a code.
        QCOMPARE(!chosen.isEmpty(), !tag.isEmpty());
        QVERIFY(user::press(Qt::Key_Tab));
        // Leaving the field may replace the typed code with the name, as 02 turns into Necklace,
        // but it must not change the code already chosen.
        QCOMPARE(c->tag(), tag);
        QCOMPARE(c->text(), shown);
    }

    // A list its window fills when the field is entered (as the windows load counters, trays …) is
    // full at the first click on the arrow, even when that click is the one that brings its window
    // forward from another; the entry runs once, not again when the window's focus arrives.
    void listFilledBeforeItOpens()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // When a window without a focus widget is activated, Qt focuses the first widget in tab
        // order. That is this text box, so the combo is not entered before the click.
        layout->addWidget(new BoundText(&window));
        auto* c = new BoundCombo(&window);
        layout->addWidget(c);
        int entries = 0;
        // Stands in for a window that loads its list on entry. The counter makes a second entry
        // visible, which would load the list again.
        connect(c, &BoundCombo::focusEntered, c, [c, &entries] {
            ++entries;
            c->setRowSource(goodsKinds());
        });
        QWidget other;
        window.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other.activateWindow();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Confirms the starting point: the click below has to come while the other window is the
        // active one.
        QVERIFY(!window.isActiveWindow());

        QToolButton* arrow = nullptr;
        // The arrow is found as the visible tool button inside the combo, and hidden ones are
        // passed over.
        for (QToolButton* b : c->findChildren<QToolButton*>())
            if (b->isVisible())
                arrow = b;
        QVERIFY(arrow);
        QVERIFY(user::click(arrow));
        QVERIFY(c->isDroppedDown());
        auto* list = qobject_cast<QTableView*>(c->dropDown());
        QVERIFY(list);
        // Three rows in the open list show that the entry handler ran before the list was built,
        // not after.
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(entries, 1);
        c->hideDropDown(false);
        // Activates the window only now, so its focus arrives after the click has already entered
        // the combo. The count must still be 1 once the pending events have run.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        QVERIFY(c->hasFocus());
        QCOMPARE(entries, 1);
    }

    // A list opened near the screen's right edge (or its foot) opens within the screen.
    void dropDownOpensWithinTheScreen()
    {
        // Without a frame the window's position and size are also its outer edges, so it can be
        // placed exactly in the corner.
        QWidget window(nullptr, Qt::FramelessWindowHint);
        auto* c = new BoundCombo(&window);
        c->setRowSource(goodsKinds());
        c->setDropDownWidth(240);
        window.resize(120, c->sizeHint().height());
        const QRect area = window.screen()->availableGeometry();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1. On an area 1920
        // wide starting at 0, the window sits at 1800, and a list 240 wide opened there would
        // reach 2040, so it has to be moved to the left.
        window.move(area.right() + 1 - window.width(), area.bottom() + 1 - window.height());
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        c->setFocus();
        QTest::keyClick(c, Qt::Key_F4);
        QVERIFY(c->isDroppedDown());
        const QWidget* list = c->dropDown()->window();
        QVERIFY2(area.contains(list->frameGeometry()),
                 qPrintable(QStringLiteral("list at %1,%2 %3x%4 outside %5x%6")
                                .arg(list->x()).arg(list->y()).arg(list->width()).arg(list->height())
                                .arg(area.width()).arg(area.height())));
        c->hideDropDown(false);
    }

    // Setting the code from the program comes before the lock. Afterwards Down would step to row 1
    // and F4 would open the list, and both must do nothing.
    void lockedComboTakesNoChange()
    {
        BoundCombo c;
        c.setRowSource(goodsKinds());
        c.setListField(QStringLiteral("kind_name"));
        c.setBoundColumn(QStringLiteral("kind_no"));
        c.setBoundText(QStringLiteral("01"));
        c.setLocked(true);
        QTest::keyClick(&c, Qt::Key_Down);
        QTest::keyClick(&c, Qt::Key_F4);
        QVERIFY(!c.isDroppedDown());
        QCOMPARE(c.selectedRow(), 0);
        QVERIFY(c.isReadOnly());
    }

    // The list follows the same binding rules as the combo, in both directions: a selected row
    // yields its name and code, and a code set from outside moves the current row. The hidden
    // column 0 still supplies the code.
    void listSelection()
    {
        BoundList l;
        l.setRowSource(goodsKinds());
        l.setListField(QStringLiteral("kind_name"));
        l.setBoundColumn(QStringLiteral("kind_no"));
        l.setColumnVisible(0, false);
        QVERIFY(l.isColumnHidden(0));
        QCOMPARE(l.text(), QString());
        l.selectRow(2); // as a click does
        QCOMPARE(l.selectedRow(), 2);
        QCOMPARE(l.text(), QStringLiteral("Nose stud"));
        QCOMPARE(l.boundText(), QStringLiteral("03"));
        l.setBoundText(QStringLiteral("01"));
        QCOMPARE(l.currentIndex().row(), 0);
        QCOMPARE(l.text(), QStringLiteral("Ring"));
    }

    // Covers the three states of the check box. Zero comes last, so it must replace a 2 and cannot
    // pass merely because the box was never touched.
    void checkValues()
    {
        BoundCheck c;
        for (int v : {1, 2, 0}) {
            c.setValue(v);
            QCOMPARE(c.value(), v);
        }
    }

    // Expects a walk in depth, with a container before its contents and siblings in the order they
    // were added. Plain helper widgets and tab pages are not listed, and what they hold is
    // credited to the nearest container above them.
    void controlsInDefinitionOrder()
    {
        // frmGoods
        //   txtData(0)
        //   FrameMain: lblName, Frame2 (in a layout helper): txtNum, tcbKind; chkok
        //   tabMain: page 1: dateData; page 2: c1eInner: optA
        //   listGrid (another layer's widget, with an inside of its own)
        //   cmdsave
        QWidget form;
        form.setObjectName(QStringLiteral("frmGoods"));
        auto* txt = new BoundText(&form);
        txt->setObjectName(QStringLiteral("txtData"));
        txt->setIndex(0);
        auto* frameMain = new BoundContainer(&form);
        frameMain->setObjectName(QStringLiteral("FrameMain"));
        auto* lbl = new BoundLabel(frameMain);
        lbl->setObjectName(QStringLiteral("lblName"));
        auto* helper = new QWidget(frameMain);
        auto* frame2 = new BoundContainer(helper);
        frame2->setObjectName(QStringLiteral("Frame2"));
        auto* inner = new QVBoxLayout(frame2);
        auto* num = new BoundNumber;
        num->setObjectName(QStringLiteral("txtNum"));
        // The number field was created without a parent and becomes a child of frame2 only here,
        // through the layout. This happens before the combo is created, which is why txtNum
        // precedes tcbKind in the expected list.
        inner->addWidget(num);
        auto* combo = new BoundCombo(frame2);
        combo->setObjectName(QStringLiteral("tcbKind"));
        auto* chk = new BoundCheck(frameMain);
        chk->setObjectName(QStringLiteral("chkok"));
        auto* tab = new BoundTab(&form);
        tab->setObjectName(QStringLiteral("tabMain"));
        auto* page1 = new QWidget;
        auto* date = new BoundDate(page1);
        date->setObjectName(QStringLiteral("dateData"));
        tab->addTab(page1, QStringLiteral("one"));
        auto* page2 = new QWidget;
        auto* elastic = new BoundContainer(page2, ControlKind::C1Elastic);
        elastic->setObjectName(QStringLiteral("c1eInner"));
        auto* opt = new BoundOption(elastic);
        opt->setObjectName(QStringLiteral("optA"));
        tab->addTab(page2, QStringLiteral("two"));
        auto* grid = new QWidget(&form);
        grid->setObjectName(QStringLiteral("listGrid"));
        // A plain widget becomes a listed control by naming its kind in this property. The walk
        // reports it and does not go inside.
        grid->setProperty("controlKind", QStringLiteral("TDBGrid"));
        new BoundText(grid); // an editor inside the grid is no control of the window
        auto* save = new BoundButton(&form);
        save->setObjectName(QStringLiteral("cmdsave"));
        // The dialog is a child of the form but a window of its own, so neither it nor its text
        // box belongs to the form's controls.
        auto* dialog = new QWidget(&form, Qt::Dialog);
        new BoundText(dialog);

        QStringList seen;
        // Packs name, container and type into one string, so a single comparison checks the order,
        // the nesting and the kind together.
        for (const ControlEntry& e : boundControls(&form))
            seen << e.widget->objectName() + QLatin1Char('@') + e.container->objectName() + QLatin1Char(':') +
                        typeName(e.kind);
        const QStringList expected{
            "txtData@frmGoods:TDBText",   "FrameMain@frmGoods:Frame",  "lblName@FrameMain:Label",
            "Frame2@FrameMain:Frame",     "txtNum@Frame2:TDBNumber",   "tcbKind@Frame2:TDBCombo",
            "chkok@FrameMain:CheckBox",   "tabMain@frmGoods:C1Tab",    "dateData@tabMain:TDBDate",
            "c1eInner@tabMain:C1Elastic", "optA@c1eInner:OptionButton", "listGrid@frmGoods:TDBGrid",
            "cmdsave@frmGoods:CommandButton"};
        QCOMPARE(seen, expected);

        // The helper widget between Frame2 and FrameMain is skipped, and for a control directly on
        // the form the form itself is the answer.
        QCOMPARE(immediateContainer(num, &form), frame2);
        QCOMPARE(immediateContainer(frame2, &form), frameMain);
        QCOMPARE(immediateContainer(txt, &form), &form);
        QCOMPARE(findControl(&form, QStringLiteral("txtData"), 0), txt);
        // The index is part of the match, so a right name with a wrong index finds nothing. The
        // typed lookup below likewise gives null when the name exists but belongs to another
        // class.
        QCOMPARE(findControl(&form, QStringLiteral("txtData"), 1), nullptr);
        QCOMPARE(findControl<BoundCombo>(&form, QStringLiteral("tcbKind")), combo);
        QCOMPARE(findControl<BoundCombo>(&form, QStringLiteral("txtNum")), nullptr);
    }

    void propertiesByName()
    {
        // Window definitions set the binding through named properties.
        BoundCombo c;
        c.setProperty("dataField", QStringLiteral("kind_no"));
        c.setProperty("layoutName", QStringLiteral("kind_name"));
        c.setProperty("tag", QStringLiteral("01"));
        QCOMPARE(dataFieldOf(&c), QStringLiteral("kind_no"));
        // QObject::setProperty stores an undeclared name as a dynamic property, which an ordinary
        // getter would not see. Reading through the getter shows that the name reaches the control
        // itself.
        QCOMPARE(c.layoutName(), QStringLiteral("kind_name"));
        QCOMPARE(tagOf(&c), QStringLiteral("01"));

        QWidget form;
        // The tag helpers also work on a plain QWidget, so a form can carry a tag without being a
        // bound control.
        setTagOf(&form, QStringLiteral("Data"));
        QCOMPARE(tagOf(&form), QStringLiteral("Data"));

        BoundContainer frame;
        frame.setProperty("containerType", QStringLiteral("PictureBox"));
        QCOMPARE(frame.kind(), ControlKind::PictureBox);
        QVERIFY(setCaptionOf(&frame, QStringLiteral("Main")));
        QCOMPARE(captionOf(&frame), QStringLiteral("Main"));
        BoundButton b;
        // The flag changes the reported kind: a button without it is listed as CommandButton, as
        // cmdsave is in the test above.
        b.setProperty("toolbarButton", true);
        QCOMPARE(typeName(controlKind(&b)), QStringLiteral("PushButton"));
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBoundControls)
#include "tst_boundcontrols.moc"
