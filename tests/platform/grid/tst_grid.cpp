#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "GridSplit.h"
#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QScopeGuard>
#include <QTest>

using namespace tav;

namespace {

Decimal dec_grid(const char* s)
{
    return *Decimal::parse(s);
}

// A bill window's detail grid: line number, serial number, a code and name pair served by a
// drop-down of the window, two numbers and a date.
struct Window
{
    QWidget window;
    Grid* grid;
    GridDropDown* metals;
    int seq, ser, metalName, metalNo, wgt, amt, date;

    Window()
    {
        window.resize(900, 400);
        grid = new Grid(&window);
        grid->setObjectName(QStringLiteral("listGrid"));
        grid->setGeometry(0, 0, 900, 400);
        seq = grid->addColumn(QStringLiteral("seq_no"))->index();
        ser = grid->addColumn(QStringLiteral("ser_no"))->index();
        metalName = grid->addColumn(QStringLiteral("metal_name"))->index();
        metalNo = grid->addColumn(QStringLiteral("metal_no"))->index();
        wgt = grid->addColumn(QStringLiteral("wgt"))->index();
        amt = grid->addColumn(QStringLiteral("amt"))->index();
        date = grid->addColumn(QStringLiteral("sale_date"))->index();
        grid->column(seq)->setAllowFocus(false);
        grid->column(metalName)->setDropDown(QStringLiteral("tdd_metal"));
        for (int c : {wgt, amt}) {
            grid->column(c)->setNumeric(true);
            grid->column(c)->setNumberFormat(c == wgt ? QStringLiteral("###,###,##0.000")
                                                      : QStringLiteral("###,###,##0.00"));
        }
        grid->column(date)->setEditor(GridEditor::Date);
        grid->column(date)->setNumberFormat(QStringLiteral("yyyy/mm/dd"));
        grid->setAllowUpdate(true);
        grid->setLook(GridLook::Edit);
        grid->model()->clear(3);

        metals = new GridDropDown(QStringLiteral("tdd_metal"), &window);
        auto rows = RecordSet::create({{QStringLiteral("metal_no")}, {QStringLiteral("metal_name")}});
        rows->addRow({QStringLiteral("01"), QStringLiteral("足金")});
        rows->addRow({QStringLiteral("02"), QStringLiteral("铂金")});
        metals->setRows(rows);
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QTableView* view(int split = 0) const { return grid->split(split)->view(); }

    void click(int row, int column, int split = 0, Qt::KeyboardModifiers mods = {})
    {
        QTableView* v = view(split);
        const QModelIndex i = grid->model()->index(row, column);
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(i).center());
    }

    // Typed as a user types: each key goes to whatever has the focus at that moment.
    static void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), k, mods); }

    // The open cell editor of that type: the focus is on it or on a part of it.
    template <class T> static T* editor()
    {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto* e = qobject_cast<T*>(w))
                return e;
        return nullptr;
    }

    QString shown(int row, int column) const { return grid->model()->displayText(row, column); }

    // What the grid services do after an edit of the name column: a code or a name in, name and code
    // out (the window's update event).
    void fillNamesFromTheList()
    {
        QObject::connect(grid, &Grid::afterColUpdate, grid, [this](int row, int column) {
            if (column != metalName)
                return;
            const QString typed = grid->model()->text(row, column);
            int r = metals->findCode(typed);
            if (r < 0)
                r = metals->findName(typed);
            grid->setValue(metalName, r < 0 ? QString() : metals->name(r));
            grid->model()->setValue(row, metalNo, r < 0 ? QString() : metals->code(r));
        });
    }
};

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT
private slots:
    void typedNumberIsCommittedAsDecimal_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("commitKey");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("format"); // the column's own when empty
        QTest::newRow("grouped, by Tab") << "amt" << "1234.5" << int(Qt::Key_Tab) << "1234.5" << "1,234.50" << "";
        QTest::newRow("extra decimals refused, by Enter") << "wgt" << "12.3456" << int(Qt::Key_Return) << "12.345"
                                                         << "12.345" << "";
        QTest::newRow("negative") << "amt" << "-3" << int(Qt::Key_Tab) << "-3" << "-3.00" << "";
        // a whole number takes a point with zeros; a digit after the point is refused, not joined to it
        QTest::newRow("whole number typed with its zeros") << "amt" << "1.000" << int(Qt::Key_Tab) << "1" << "1"
                                                          << "###,###,##0";
        QTest::newRow("whole number, a digit after the point") << "amt" << "1.5" << int(Qt::Key_Tab) << "1" << "1"
                                                              << "###,###,##0";
    }
    void typedNumberIsCommittedAsDecimal()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(int, commitKey);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QFETCH(QString, format);
        Window w;
        QVERIFY(w.show());
        const int c = w.grid->columnIndex(column);
        if (!format.isEmpty())
            w.grid->column(c)->setNumberFormat(format);
        QList<GridCellUpdate> before;
        QList<QPair<int, int>> after;
        connect(w.grid, &Grid::beforeColUpdate, w.grid, [&](GridCellUpdate* u) { before << *u; });
        connect(w.grid, &Grid::afterColUpdate, w.grid, [&](int r, int col) { after << qMakePair(r, col); });

        w.click(1, c);
        Window::type(typed);
        QVERIFY(w.grid->isEditing());
        Window::key(Qt::Key(commitKey));
        QVERIFY(!w.grid->isEditing());

        const QVariant stored = w.grid->model()->value(1, c);
        QCOMPARE(stored.metaType(), QMetaType::fromType<Decimal>());
        QCOMPARE(stored.value<Decimal>(), *Decimal::parse(value));
        QCOMPARE(w.shown(1, c), shown);
        QCOMPARE(before.size(), 1);
        QVERIFY(!before[0].oldValue.isValid());
        QCOMPARE(before[0].newValue.value<Decimal>(), *Decimal::parse(value));
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first(), qMakePair(1, c));
        QCOMPARE(w.grid->currentRow(), 1);
        // Enter moves on to the next cell; Tab leaves the grid from the cell (here nothing else takes
        // the keyboard)
        QCOMPARE(w.grid->currentColumn() != c, commitKey == Qt::Key_Return);
    }

    // A number cell holds a number: a text that reads as none is refused where it was typed (the
    // program told line, column and text, the keyboard in the cell with the text selected, nothing
    // entered and no update event); a cell emptied by Space, Delete or Backspace gets back what it
    // held (a blank is no 0), and an empty cell left empty stays so.
    void numberCellHoldsANumber_data()
    {
        QTest::addColumn<QString>("before"); // "" = an empty cell
        QTest::addColumn<QString>("keys");   // "space", "delete", "backspace" or the text typed
        QTest::addColumn<QString>("refused"); // the text refused; "" = taken or given back
        QTest::addColumn<QString>("after");  // what the cell then shows
        QTest::newRow("letters before digits") << "" << "Q00700" << "Q00700" << "";
        QTest::newRow("letters after digits") << "5" << "7x" << "7x" << "5.00";
        QTest::newRow("a lone sign") << "5" << "-" << "-" << "5.00";
        QTest::newRow("a blank inside") << "" << "1 2" << "1 2" << "";
        QTest::newRow("Space over a price") << "6249.7" << "space" << "" << "6,249.70";
        QTest::newRow("Delete in the editor") << "6249.7" << "delete" << "" << "6,249.70";
        QTest::newRow("Backspace in the editor") << "6249.7" << "backspace" << "" << "6,249.70";
        QTest::newRow("Space over an empty cell") << "" << "space" << "" << "";
        QTest::newRow("a number still taken") << "5" << "12.5" << "" << "12.50";
    }
    void numberCellHoldsANumber()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, refused);
        QFETCH(QString, after);
        Window w;
        QVERIFY(w.show());
        if (!before.isEmpty())
            w.grid->model()->setNumber(0, w.amt, dec_grid(qPrintable(before)));
        static QStringList told;
        told.clear();
        Grid::setNumberRefusalNotice([](const Grid&, int row, int column, const QString& value) {
            told << QStringLiteral("%1:%2:%3").arg(row).arg(column).arg(value);
        });
        const auto untold = qScopeGuard([] { Grid::setNumberRefusalNotice(nullptr); });
        QSignalSpy updates(w.grid, &Grid::beforeColUpdate);

        w.click(0, w.amt);
        if (keys == u"space") {
            Window::key(Qt::Key_Space);
        } else if (keys == u"delete" || keys == u"backspace") {
            Window::key(Qt::Key_F2);
            QVERIFY(w.grid->isEditing());
            Window::key(Qt::Key_A, Qt::ControlModifier);
            Window::key(keys == u"delete" ? Qt::Key_Delete : Qt::Key_Backspace);
        } else {
            Window::type(keys);
        }
        Window::key(Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(w.shown(0, w.amt), after);
        if (refused.isEmpty()) {
            QVERIFY(told.isEmpty());
            QVERIFY(!w.grid->isEditing());
            QVERIFY(w.grid->currentColumn() != w.amt); // Enter moved on
            QCOMPARE(updates.count(), keys.front().isDigit() ? 1 : 0);
            return;
        }
        QCOMPARE(told, QStringList{QStringLiteral("0:%1:%2").arg(w.amt).arg(refused)});
        QCOMPARE(updates.count(), 0);
        QVERIFY(w.grid->isEditing());
        QCOMPARE(w.grid->currentRow(), 0);
        QCOMPARE(w.grid->currentColumn(), w.amt);
        auto* edit = Window::editor<QLineEdit>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), refused);
        QCOMPARE(edit->selectedText(), refused);
        // the next keys replace it; Esc gives it up
        Window::type(QStringLiteral("8"));
        Window::key(Qt::Key_Return);
        QCOMPARE(w.shown(0, w.amt), QStringLiteral("8.00"));
    }

    // A cell's drop-down list answers the keys of a list: Home and End its first and last row, PgDn
    // and PgUp a page down and up.
    void dropDownListAnswersHomeEndAndPages()
    {
        Window w;
        auto rows = RecordSet::create({{QStringLiteral("metal_no")}, {QStringLiteral("metal_name")}});
        for (int i = 0; i < 60; ++i)
            rows->addRow({QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("金料%1").arg(i)});
        w.metals->setRows(rows);
        QVERIFY(w.show());
        w.click(0, w.metalName);
        Window::key(Qt::Key_F4);
        auto* combo = Window::editor<QComboBox>();
        QVERIFY(combo);
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        const auto keyOnList = [&](Qt::Key k) {
            QTest::keyClick(list, k);
            return list->currentIndex().row();
        };
        QCOMPARE(keyOnList(Qt::Key_End), 59);
        QCOMPARE(keyOnList(Qt::Key_Home), 0);
        const int page = keyOnList(Qt::Key_PageDown);
        QVERIFY2(page > 1 && page < 59, qPrintable(QString::number(page)));
        QCOMPARE(keyOnList(Qt::Key_PageUp), 0);
        Window::key(Qt::Key_Escape);
    }

    void escapeCancelsThePendingEdit()
    {
        Window w;
        QVERIFY(w.show());
        w.grid->model()->setNumber(0, w.amt, dec_grid("5"));
        QSignalSpy updates(w.grid, &Grid::beforeColUpdate);
        w.click(0, w.amt);
        Window::type(QStringLiteral("9"));
        QCOMPARE(w.grid->value(w.amt).value<Decimal>(), Decimal(9)); // the pending edit is readable
        QCOMPARE(w.grid->model()->value(0, w.amt).value<Decimal>(), Decimal(5));
        Window::key(Qt::Key_Escape);
        QVERIFY(!w.grid->isEditing());
        QCOMPARE(w.grid->value(w.amt).value<Decimal>(), Decimal(5));
        QCOMPARE(w.shown(0, w.amt), QStringLiteral("5.00"));
        QCOMPARE(updates.count(), 0);

        // Opening and leaving an editor without a change is no update either.
        w.click(0, w.amt);
        QVERIFY(w.grid->editCurrentCell());
        Window::key(Qt::Key_Tab);
        QCOMPARE(updates.count(), 0);
    }

    void beforeUpdateHandlerDecides_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("afterCount");
        QTest::newRow("cancel keeps the old value") << true << "5" << 0;
        QTest::newRow("a replaced value is stored") << false << "100" << 1;
    }
    void beforeUpdateHandlerDecides()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, stored);
        QFETCH(int, afterCount);
        Window w;
        QVERIFY(w.show());
        w.grid->model()->setNumber(0, w.amt, dec_grid("5"));
        connect(w.grid, &Grid::beforeColUpdate, w.grid, [&](GridCellUpdate* u) {
            if (cancel)
                u->cancel = true;
            else
                u->newValue = Decimal(100).toVariant();
        });
        QSignalSpy after(w.grid, &Grid::afterColUpdate);
        w.click(0, w.amt);
        Window::type(QStringLiteral("42"));
        QCOMPARE(w.grid->commitEdit(), !cancel);
        QVERIFY(!w.grid->isEditing());
        QCOMPARE(w.grid->model()->value(0, w.amt).value<Decimal>(), *Decimal::parse(stored));
        QCOMPARE(after.count(), afterCount);
    }

    void dropDownFillsCodeAndName_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("picked from the list") << true;
        QTest::newRow("code typed") << false;
    }
    void dropDownFillsCodeAndName()
    {
        QFETCH(bool, pick);
        Window w;
        QVERIFY(w.show());
        QCOMPARE(w.grid->dropDown(QStringLiteral("tdd_metal")), w.metals);
        // What the grid services do after an edit of a name column: code in, name and code out,
        // the name written through the current row while the edit is still being committed.
        connect(w.grid, &Grid::afterColUpdate, w.grid, [&](int row, int column) {
            if (column != w.metalName)
                return;
            GridDropDown* list = w.grid->dropDown(w.grid->column(column)->dropDown());
            const QString code = w.grid->model()->text(row, column);
            const int r = list->findCode(code);
            w.grid->setValue(w.metalName, r < 0 ? QString() : list->name(r));
            if (r >= 0)
                w.grid->model()->setValue(row, w.metalNo, list->code(r));
        });

        w.click(0, w.metalName);
        QVERIFY(w.grid->editCurrentCell());
        auto* combo = Window::editor<QComboBox>();
        QVERIFY(combo);
        QCOMPARE(combo->model()->columnCount(), 2); // code and name shown side by side
        if (pick) {
            combo->showPopup();
            auto* list = qobject_cast<QTableView*>(combo->view());
            QVERIFY(list && list->isVisible());
            const QModelIndex second = combo->model()->index(1, 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
            QTRY_VERIFY(!w.grid->isEditing()); // the pick is the cell's value
        } else {
            Window::type(QStringLiteral("02"));
            Window::key(Qt::Key_Return);
        }
        QCOMPARE(w.grid->model()->text(0, w.metalName), QStringLiteral("铂金"));
        QCOMPARE(w.grid->model()->text(0, w.metalNo), QStringLiteral("02"));
    }

    // A list that brings its line numbers and ticks (the departments') offers the code and the name.
    void dropDownHidesTheListsOwnColumns()
    {
        Window w;
        auto rows = RecordSet::create({{QStringLiteral("dept_no")}, {QStringLiteral("dept_name")},
                                       {QStringLiteral("seq_no")}, {QStringLiteral("selected")}});
        rows->addRow({QStringLiteral("D1"), QStringLiteral("总部"), 1, 0});
        w.metals->setRows(rows);
        QVERIFY(w.show());
        w.click(0, w.metalName);
        QVERIFY(w.grid->editCurrentCell());
        auto* combo = Window::editor<QComboBox>();
        QVERIFY(combo);
        auto* list = qobject_cast<QTableView*>(combo->view());
        QStringList shown;
        for (int c = 0; c < combo->model()->columnCount(); ++c)
            if (!list->isColumnHidden(c))
                shown << rows->field(c).name;
        QCOMPARE(shown, QStringList({"dept_no", "dept_name"}));
    }

    // A window's update handler that takes a value typed into the entry row out again (a serial
    // refused) leaves that row the entry row: one empty row, not two.
    void valueClearedByTheHandlerLeavesOneEntryRow()
    {
        Window w;
        w.grid->setAllowAddNew(true);
        w.grid->model()->clear(1);
        w.grid->model()->setText(0, w.ser, QStringLiteral("A1"));
        w.grid->model()->setKeepEntryRow(true);
        QCOMPARE(w.grid->model()->rowCount(), 2);
        QVERIFY(w.show());
        connect(w.grid, &Grid::afterColUpdate, w.grid, [&](int row, int column) {
            if (column == w.ser && w.grid->model()->text(row, column) == QLatin1String("BAD"))
                w.grid->model()->clearCell(row, column);
        });
        w.click(1, w.ser);
        QVERIFY(w.grid->editCurrentCell());
        Window::type(QStringLiteral("BAD"));
        Window::key(Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(w.grid->model()->rowCount(), 2);
        QCOMPARE(w.grid->model()->dataRowCount(), 1);

        // a value the handler keeps makes a line and the next entry row
        w.click(1, w.ser);
        QVERIFY(w.grid->editCurrentCell());
        Window::type(QStringLiteral("A2"));
        Window::key(Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(w.grid->model()->rowCount(), 3);
        QCOMPARE(w.grid->model()->dataRowCount(), 2);
    }

    // A key typed onto a cell that holds a value replaces it, as in a spreadsheet, whatever the cell's
    // kind; a tick takes no typed text (a click or Space changes it).
    void typingOntoAFilledCellReplacesIt_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("text") << "ser_no" << "2401AU00000000001" << "2401AU00000000002" << "2401AU00000000002";
        QTest::newRow("number") << "amt" << "3071.97" << "2800" << "2,800.00";
        QTest::newRow("date") << "sale_date" << "2024-02-29" << "2025/03/01" << "2025/03/01";
        QTest::newRow("drop-down, a code") << "metal_name" << "足金" << "02" << "铂金";
        QTest::newRow("drop-down, a name") << "metal_name" << "足金" << "铂金" << "铂金";
        QTest::newRow("flag") << "selected" << "0" << "-1" << "-1"; // the click ticks it; "-1" typed is lost
    }
    void typingOntoAFilledCellReplacesIt()
    {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Window w;
        const int tick = w.grid->addColumn(QStringLiteral("selected"))->index();
        w.grid->column(tick)->setEditor(GridEditor::CheckBox);
        w.fillNamesFromTheList();
        QVERIFY(w.show());
        const int c = w.grid->columnIndex(field);
        if (field == u"amt")
            w.grid->model()->setNumber(0, c, dec_grid(qPrintable(before)));
        else
            w.grid->model()->setText(0, c, before);
        if (c == tick) {
            QVERIFY(user::clickCell(w.grid, 0, field));
            QVERIFY(user::typeHere(typed));
            QVERIFY(!w.grid->isEditing());
            QVERIFY(user::press(Qt::Key_Tab));
        } else {
            QVERIFY(user::typeCell(w.grid, 0, field, typed, Qt::Key_Tab));
        }
        QCOMPARE(w.shown(0, c), shown);
        QVERIFY(!w.grid->isEditing());
    }

    // A grid is one stop of Tab: Tab from any cell goes on to the window's next field, Shift+Tab back
    // to the one before, a value being typed taken first and a refused one kept in its cell; Enter
    // walks the cells and stays in the grid at its end (the entry row is where the next line is
    // typed). A grid whose cells take no typing is passed by Tab too.
    void tabLeavesTheGridFromAnyCell()
    {
        Window w;
        auto* before = new QLineEdit(&w.window);
        before->setObjectName(QStringLiteral("before"));
        auto* after = new QLineEdit(&w.window);
        after->setObjectName(QStringLiteral("after"));
        QWidget::setTabOrder(before, w.view());
        QWidget::setTabOrder(w.view(), after);
        w.grid->model()->clear(3);
        QVERIFY(w.show());
        QVERIFY(user::clickCell(w.grid, 2, QStringLiteral("sale_date")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(w.grid->isAncestorOf(QApplication::focusWidget()));
        for (const char* field : {"ser_no", "wgt", "sale_date"}) {
            QVERIFY(user::clickCell(w.grid, 0, QString::fromLatin1(field)));
            QVERIFY(user::press(Qt::Key_Tab));
            QVERIFY2(user::focusedName() == u"after", field);
            QVERIFY(user::clickCell(w.grid, 1, QString::fromLatin1(field)));
            QVERIFY(user::press(Qt::Key_Tab, Qt::ShiftModifier));
            QVERIFY2(user::focusedName() == u"before", field);
        }
        // from a cell being typed in: the value goes in, then the keyboard goes on
        QVERIFY(user::typeCell(w.grid, 1, QStringLiteral("amt"), QStringLiteral("7"), Qt::Key_Tab));
        QCOMPARE(user::focusedName(), QStringLiteral("after"));
        QCOMPARE(w.shown(1, w.amt), QStringLiteral("7.00"));
        QVERIFY(!w.grid->isEditing());
        // a value the window refuses keeps the keyboard in its cell, to be corrected
        const auto refuse =
            connect(w.grid, &Grid::beforeColUpdate, w.grid, [](GridCellUpdate* u) { u->cancel = true; });
        QVERIFY(user::typeCell(w.grid, 1, QStringLiteral("amt"), QStringLiteral("8"), Qt::Key_Tab));
        QVERIFY(w.grid->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(w.grid->isEditing());
        QCOMPARE(w.grid->currentColumn(), w.amt);
        QVERIFY(user::press(Qt::Key_Escape));
        disconnect(refuse);

        for (int c = 0; c < w.grid->columnCount(); ++c)
            w.grid->column(c)->setAllowFocus(false);
        w.view()->setFocus();
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(user::focusedName(), QStringLiteral("after"));
    }

    // A row picked from a list cell's list, by Enter or a click, is the cell's value at once: the
    // editor closes, the arrows move between cells again, and Esc has nothing left to take it back.
    void pickFromTheListIsTheCellsValue_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("F4, arrow, Enter") << false;
        QTest::newRow("F4, click") << true;
    }
    void pickFromTheListIsTheCellsValue()
    {
        QFETCH(bool, byClick);
        Window w;
        w.fillNamesFromTheList();
        QVERIFY(w.show());
        QVERIFY(user::clickCell(w.grid, 0, QStringLiteral("metal_name")));
        QVERIFY(user::press(Qt::Key_F4));
        auto* combo = Window::editor<QComboBox>();
        QVERIFY(combo);
        QAbstractItemView* list = combo->view();
        QTRY_VERIFY(list->isVisible());
        if (byClick) {
            const QModelIndex second = combo->model()->index(1, 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        } else {
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        }
        QTRY_VERIFY(!w.grid->isEditing());
        QCOMPARE(w.shown(0, w.metalName), QStringLiteral("铂金"));
        QCOMPARE(w.shown(0, w.metalNo), QStringLiteral("02"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.view()));
        QVERIFY(user::press(Qt::Key_Escape));
        QCOMPARE(w.shown(0, w.metalName), QStringLiteral("铂金"));
        QVERIFY(user::press(Qt::Key_Right));
        QCOMPARE(w.grid->currentColumn(), w.metalNo);
        QVERIFY(user::press(Qt::Key_Down));
        QCOMPARE(w.grid->currentRow(), 1);
        QCOMPARE(w.shown(0, w.metalName), QStringLiteral("铂金"));

        // arrows in a list cell still being typed in step its value; the edit goes on until it is left
        QVERIFY(user::clickCell(w.grid, 1, QStringLiteral("metal_name")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(user::press(Qt::Key_Down));
        QVERIFY(w.grid->isEditing());
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(!w.grid->isEditing());
        QCOMPARE(w.shown(1, w.metalName), QString());
    }

    // F2, and a double-click where the window gives it no use of its own, edit the value in place.
    void editingInPlaceKeepsTheValue()
    {
        Window w;
        QVERIFY(w.show());
        w.grid->model()->setText(0, w.ser, QStringLiteral("A1"));
        QVERIFY(user::clickCell(w.grid, 0, QStringLiteral("ser_no")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(user::typeHere(QStringLiteral("B")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w.shown(0, w.ser), QStringLiteral("A1B"));
        QVERIFY(user::doubleClickCell(w.grid, 0, QStringLiteral("ser_no")));
        QVERIFY(w.grid->isEditing());
        QVERIFY(user::typeHere(QStringLiteral("C")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w.shown(0, w.ser), QStringLiteral("A1BC"));

        // a window that gives the double-click a use of its own gets it, and no editor opens
        QList<int> doubles;
        connect(w.grid, &Grid::cellDoubleClicked, w.grid, [&](int row, int) { doubles << row; });
        QVERIFY(user::doubleClickCell(w.grid, 0, QStringLiteral("ser_no")));
        QCOMPARE(doubles, QList<int>{0});
        QVERIFY(!w.grid->isEditing());
    }

    // A value typed again runs the window's chain again; an editor opened and left untouched does not.
    void aRetypedValueRunsTheUpdateEvents()
    {
        Window w;
        QVERIFY(w.show());
        w.grid->model()->setNumber(0, w.wgt, dec_grid("1.5"));
        QSignalSpy before(w.grid, &Grid::beforeColUpdate);
        QSignalSpy after(w.grid, &Grid::afterColUpdate);
        QVERIFY(user::typeCell(w.grid, 0, QStringLiteral("wgt"), QStringLiteral("1.5"), Qt::Key_Return));
        QCOMPARE(before.count(), 1);
        QCOMPARE(after.count(), 1);
        QVERIFY(user::editCell(w.grid, 0, QStringLiteral("wgt"), QStringLiteral("1.500")));
        QCOMPARE(after.count(), 2);
        QVERIFY(user::clickCell(w.grid, 0, QStringLiteral("wgt")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(after.count(), 2);
    }

    // Today typed into an empty date cell is a date like any other; an empty cell whose editor is
    // opened and left stays empty.
    void todayTypedIntoAnEmptyDateCellIsKept()
    {
        Window w;
        QVERIFY(w.show());
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        QVERIFY(user::typeCell(w.grid, 0, QStringLiteral("sale_date"), today, Qt::Key_Tab));
        QCOMPARE(w.grid->model()->text(0, w.date), today);
        QVERIFY(user::clickCell(w.grid, 1, QStringLiteral("sale_date")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(w.grid->model()->kind(1, w.date), GridModel::CellKind::Empty);
    }

    // Footers follow every line as it is typed: the line-number column counts the lines (never adds
    // their numbers), numbers add up, ticks add nothing.
    void footersFollowEveryTypedEdit()
    {
        Window w;
        const int tick = w.grid->addColumn(QStringLiteral("selected"))->index();
        w.grid->column(tick)->setEditor(GridEditor::CheckBox);
        w.grid->column(tick)->setNumeric(true);
        w.grid->setAllowAddNew(true);
        w.grid->model()->clear(1);
        w.grid->model()->setKeepEntryRow(true);
        QVERIFY(w.show());
        const auto footer = [&](int c) { return w.grid->column(c)->footerText(); };
        QVERIFY(user::typeCell(w.grid, 0, QStringLiteral("ser_no"), QStringLiteral("A1"), Qt::Key_Tab));
        QVERIFY(user::typeCell(w.grid, 0, QStringLiteral("amt"), QStringLiteral("2"), Qt::Key_Tab));
        QCOMPARE(footer(w.seq) + u'|' + footer(w.amt), QStringLiteral("1行|2.00"));
        w.grid->model()->setNumber(0, w.seq, Decimal(1));
        QVERIFY(user::typeCell(w.grid, 1, QStringLiteral("ser_no"), QStringLiteral("A2"), Qt::Key_Tab));
        w.grid->model()->setNumber(1, w.seq, Decimal(2));
        QVERIFY(user::typeCell(w.grid, 1, QStringLiteral("amt"), QStringLiteral("3.5"), Qt::Key_Tab));
        QVERIFY(user::clickCell(w.grid, 1, QStringLiteral("selected")));
        QCOMPARE(footer(w.seq) + u'|' + footer(w.amt) + u'|' + footer(tick), QStringLiteral("2行|5.50|"));
        // a line taken away: the footers follow once the program is back in its loop
        w.grid->setCurrentCell(0, w.ser);
        w.grid->removeSelectedRows();
        QCoreApplication::processEvents();
        QCOMPARE(footer(w.seq) + u'|' + footer(w.amt), QStringLiteral("1行|3.50"));
    }

    // The count stands under the first visible column alone, wherever the user moves or hides columns;
    // a column the program's rule does not sum shows nothing, its numbers whatever they are.
    void footerCountFollowsTheFirstVisibleColumn()
    {
        Window w;
        QVERIFY(w.show());
        Grid::setFooterSumRule([](const Grid&, const GridColumn& c) { return c.dataField() != u"wgt"; });
        const auto ruleBack = qScopeGuard([] { Grid::setFooterSumRule(nullptr); });
        GridModel* m = w.grid->model();
        m->setText(0, w.ser, QStringLiteral("A1"));
        m->setNumber(0, w.wgt, dec_grid("1.5"));
        m->setNumber(0, w.amt, dec_grid("2"));
        w.grid->refreshFooters();
        const auto footers = [&] {
            QStringList out;
            for (int c : {w.seq, w.ser, w.wgt, w.amt})
                out << w.grid->column(c)->footerText();
            return out.join(u'|');
        };
        QCOMPARE(footers(), QStringLiteral("1行|||2.00"));
        w.grid->setColumnVisible(w.seq, false);
        QCoreApplication::processEvents();
        QCOMPARE(footers(), QStringLiteral("|1行||2.00"));
        w.grid->setColumnVisible(w.seq, true);
        w.grid->setColumnOrder(w.amt, 0);
        QCoreApplication::processEvents();
        QCOMPARE(footers(), QStringLiteral("|||1行"));
    }

    // A column counted in what each line names (here the first column stands for a metal) adds
    // lines of one unit only: a second metal empties its footer, a line of 0 mixes in nothing, a grid
    // without the unit's column has no total; the other columns add as before.
    void footerAddsOneUnitOnly()
    {
        Window w;
        QVERIFY(w.show());
        static QString unitField;
        unitField = QStringLiteral("ser_no");
        Grid::setFooterUnitRule([](const Grid&, const GridColumn& c) {
            return c.dataField() == u"wgt" ? unitField : QString();
        });
        const auto ruleBack = qScopeGuard([] { Grid::setFooterUnitRule(nullptr); });
        GridModel* m = w.grid->model();
        m->setRowCount(3);
        const auto line = [&](int row, const char* metal, const char* wgt, const char* amt) {
            m->setText(row, w.ser, QString::fromLatin1(metal));
            m->setNumber(row, w.wgt, dec_grid(wgt));
            m->setNumber(row, w.amt, dec_grid(amt));
        };
        const auto footers = [&] {
            w.grid->refreshFooters();
            return w.grid->column(w.wgt)->footerText() + u'|' + w.grid->column(w.amt)->footerText();
        };
        line(0, "AU", "29.9", "100");
        line(1, "au", "-0.05", "1");
        QCOMPARE(footers(), QStringLiteral("29.850|101.00"));
        line(2, "AU750", "0", "2");
        QCOMPARE(footers(), QStringLiteral("29.850|103.00"));
        line(2, "AU750", "0.1", "2");
        QCOMPARE(footers(), QStringLiteral("|103.00"));
        line(2, "AU", "0.1", "2");
        unitField = QStringLiteral("material_no");
        QCOMPARE(footers(), QStringLiteral("|103.00"));
    }

    // A date held as text shows in the column's date format, without one as every date is shown; the
    // cell keeps its text.
    void datesShowInTheColumnsFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << "yyyy/mm/dd" << "2026-12-15" << "2026/12/15";
        QTest::newRow("moment as a date") << "yyyy/mm/dd" << "2026-12-15 10:30:05" << "2026/12/15";
        QTest::newRow("moment") << "yyyy/mm/dd hh:nn:ss" << "2026-12-15T10:30:05" << "2026/12/15 10:30:05";
        QTest::newRow("bare date in a moment's format") << "yyyy/mm/dd hh:nn:ss" << "2026-12-15" << "2026/12/15";
        QTest::newRow("no format") << "" << "2026-12-15" << "2026/12/15";
        QTest::newRow("no format, a moment") << "" << "2026-12-15 10:30:05" << "2026/12/15 10:30:05";
        QTest::newRow("no format, a date in words") << "" << "2026-12-15 前" << "2026-12-15 前";
        QTest::newRow("not a date") << "yyyy/mm/dd" << "2026-13-45" << "2026-13-45";
        QTest::newRow("text") << "yyyy/mm/dd" << "备注" << "备注";
    }
    void datesShowInTheColumnsFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, held);
        QFETCH(QString, shown);
        Window w;
        w.grid->column(w.ser)->setDateFormat(format);
        w.grid->model()->setText(0, w.ser, held);
        QCOMPARE(w.grid->model()->index(0, w.ser).data().toString(), shown);
        QCOMPARE(w.grid->model()->text(0, w.ser), held);
    }

    void footerRowShowsColumnTotals()
    {
        Window w;
        QVERIFY(w.show());
        GridModel* m = w.grid->model();
        m->setNumber(0, w.amt, dec_grid("1.5"));
        m->setNumber(1, w.amt, dec_grid("2.25"));
        m->setValue(2, w.amt, QStringLiteral("abc"));
        GridColumn* amt = w.grid->column(w.amt);
        amt->setFooterText(amt->format().format(m->sum(w.amt)));
        w.grid->column(w.seq)->setFooterText(QStringLiteral("3行"));
        QCOMPARE(amt->footerText(), QStringLiteral("3.75"));

        auto* footer = w.grid->findChild<QWidget*>(QStringLiteral("footer"));
        QVERIFY(footer && footer->isVisible());
        QVERIFY(footer->height() > 0);
        // Lined up under the table: nothing of the view lies below the footer's top.
        QVERIFY(footer->mapTo(w.grid, QPoint(0, 0)).y() >= w.view()->mapTo(w.grid, QPoint(0, w.view()->height())).y());
        w.grid->setFooterVisible(false);
        QVERIFY(!footer->isVisible());
    }

    // A footer's figure is read whole: its column grows to hold it; a column the user narrows after
    // shows its start and "…", never the figure less its first digits. A heading with its unit that
    // is too wide for its column shows the unit on a line of its own, and the header grows to hold it.
    void figuresAndHeadingsReadWhole()
    {
        Window w;
        QVERIFY(w.show());
        const int margin = w.view()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, w.view());
        GridColumn* amt = w.grid->column(w.amt);
        w.grid->setColumnWidth(w.amt, 60);
        w.grid->model()->setNumber(0, w.amt, dec_grid("1507283.54"));
        w.grid->refreshFooters();
        QCOMPARE(amt->footerText(), QStringLiteral("1,507,283.54"));
        const QFontMetrics fm = w.grid->findChild<QWidget*>(QStringLiteral("footer"))->fontMetrics();
        QVERIFY(w.grid->columnWidth(w.amt) - 2 * margin >= fm.horizontalAdvance(amt->footerText()));
        QCOMPARE(w.grid->shownFooter(w.amt), amt->footerText());
        w.grid->setColumnWidth(w.amt, 50);
        const QString narrowed = w.grid->shownFooter(w.amt);
        QVERIFY2(narrowed.startsWith(u'1') && narrowed.endsWith(u'…'), qPrintable(narrowed));

        QHeaderView* header = w.view()->horizontalHeader();
        const int oneLine = header->height();
        w.grid->column(w.wgt)->setCaption(QStringLiteral("主石重（克拉）"));
        w.grid->setColumnWidth(w.wgt, header->fontMetrics().horizontalAdvance(QStringLiteral("主石重（克")) + 2 * margin);
        QCOMPARE(w.grid->shownHeading(w.wgt), QStringLiteral("主石重\n（克拉）"));
        QTRY_VERIFY(header->height() >= header->fontMetrics().size(0, w.grid->shownHeading(w.wgt)).height() + 2 * margin);
        const int twoLines = header->height();
        QVERIFY(twoLines > oneLine);
        // wide enough again: one line, and the header shrinks back
        w.grid->setColumnWidth(w.wgt, 200);
        QCOMPARE(w.grid->shownHeading(w.wgt), QStringLiteral("主石重（克拉）"));
        QTRY_VERIFY(header->height() < twoLines);
    }

    // A column scrolled partly out of sight draws its footer cell only where the column shows: the
    // row-number strip beside it stays as it is without that footer.
    void footerCellsClippedAtTheGridsEdge()
    {
        Window w;
        w.grid->column(w.seq)->setVisible(false);
        GridColumn* ser = w.grid->column(w.ser);
        ser->setFooterFixed(true);
        w.grid->setColumnWidth(w.ser, 160);
        w.window.resize(360, 300);
        w.grid->setGeometry(0, 0, 360, 300);
        QVERIFY(w.show());
        auto* footer = w.grid->findChild<QWidget*>(QStringLiteral("footer"));
        QVERIFY(footer && footer->isVisible());
        w.view()->horizontalScrollBar()->setValue(40);
        QCOMPARE(w.view()->horizontalScrollBar()->value(), 40);
        const int edge = w.view()->viewport()->mapTo(&w.window, QPoint(0, 0)).x() - footer->mapTo(&w.window, QPoint(0, 0)).x();
        QVERIFY2(edge > 0, "the row-number strip stands left of the cells");
        const auto strip = [&](const QString& text) {
            ser->setFooterText(text);
            QCoreApplication::processEvents();
            return footer->grab().toImage().copy(0, 0, edge * footer->devicePixelRatioF(), footer->height());
        };
        const QImage without = strip(QString());
        QCOMPARE(strip(QStringLiteral("WWWWWWWWWWWWWWWWWW")), without);
    }

    // Enter from a line's last cell begins the next line at its first cell that takes typing, the
    // grid scrolled back to its left edge: the line number before it shows whole, not cut.
    void enterBeginsTheNextLineAtTheGridsLeftEdge()
    {
        Window w;
        w.window.resize(300, 300);
        w.grid->setGeometry(0, 0, 300, 300);
        QVERIFY(w.show());
        w.click(0, w.date);
        QVERIFY(w.view()->horizontalScrollBar()->value() > 0);
        Window::key(Qt::Key_Return);
        QCOMPARE(w.grid->currentRow(), 1);
        QCOMPARE(w.grid->currentColumn(), w.ser);
        QCOMPARE(w.view()->horizontalScrollBar()->value(), 0);
    }

    void splitsScrollTogetherAndShareTheCurrentRow()
    {
        Window w;
        GridSplit* left = w.grid->split(0);
        GridSplit* right = w.grid->addSplit();
        QCOMPARE(w.grid->splitCount(), 2);
        for (int c = 0; c < w.grid->columnCount(); ++c) {
            left->setColumnVisible(c, c == w.seq || c == w.ser);
            right->setColumnVisible(c, c != w.seq && c != w.ser);
        }
        w.grid->model()->clear(500);
        QVERIFY(w.show());
        QVERIFY(w.grid->isColumnVisible(w.amt));
        QVERIFY(!left->isColumnVisible(w.amt));

        w.view(1)->verticalScrollBar()->setValue(200);
        QCOMPARE(w.view(0)->verticalScrollBar()->value(), 200);
        w.view(0)->verticalScrollBar()->setValue(120);
        QCOMPARE(w.view(1)->verticalScrollBar()->value(), 120);

        w.click(125, w.wgt, 1);
        QCOMPARE(w.grid->currentRow(), 125);
        QCOMPARE(w.view(0)->currentIndex().row(), 125);
        QCOMPARE(w.grid->currentSplit(), 1);

        // Enter leaves the first split at its last column for the first column of the next one.
        w.click(130, w.ser, 0);
        Window::key(Qt::Key_Return);
        QCOMPARE(w.grid->currentSplit(), 1);
        QCOMPARE(w.grid->currentColumn(), w.metalName);
        QCOMPARE(QApplication::focusWidget(), w.view(1));
    }

    void hiddenMovedAndLockedColumnsSteerTheCursor()
    {
        Window w;
        QVERIFY(w.show());
        GridModel* m = w.grid->model();
        w.grid->column(w.metalNo)->setVisible(false);
        w.grid->column(w.amt)->setOrder(1); // right after seq_no
        QCOMPARE(w.grid->column(w.amt)->order(), 1);
        QCOMPARE(w.grid->split(0)->columnAt(1), w.amt);

        // seq_no takes no typing: a click on it makes it the cell the user sees, what he types there
        // lands nowhere (never in a neighbour), and Enter moves on from it.
        w.click(0, w.amt);
        w.click(1, w.seq);
        QCOMPARE(w.grid->currentRow(), 1);
        QCOMPARE(w.grid->currentColumn(), w.seq);
        // what is typed there is refused with a word (the program says why), once a key
        QSignalSpy refused(w.grid, &Grid::typingRefused);
        Window::type(QStringLiteral("7"));
        QVERIFY(!w.grid->isEditing());
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first(), (QVariantList{1, w.seq}));
        for (int c = 0; c < m->columnCount(); ++c)
            QVERIFY(m->isBlank(1, c));
        QList<int> visited;
        for (int i = 0; i < 6; ++i) {
            Window::key(Qt::Key_Return);
            visited << w.grid->currentColumn();
        }
        QCOMPARE(visited, QList<int>({w.amt, w.ser, w.metalName, w.wgt, w.date, w.amt}));
        QCOMPARE(w.grid->currentRow(), 2); // wrapped to the next row, skipping the hidden column
        w.grid->setCurrentCell(1, w.seq);  // the program's moves still pass such a column
        QCOMPARE(w.grid->currentColumn(), w.amt);

        // A column is locked for the row being entered: pieces with a serial number keep their weight.
        m->setValue(0, w.ser, QStringLiteral("A1"));
        m->setNumber(0, w.wgt, dec_grid("1.5"));
        connect(w.grid, &Grid::beforeColEdit, w.grid, [&](int row, int column, bool*) {
            if (column == w.wgt)
                w.grid->column(w.wgt)->setLocked(!m->isBlank(row, w.ser));
        });
        w.click(0, w.wgt);
        Window::type(QStringLiteral("9"));
        QVERIFY(!w.grid->isEditing());
        QCOMPARE(m->value(0, w.wgt).value<Decimal>(), dec_grid("1.5"));
        QCOMPARE(refused.count(), 2);
        QCOMPARE(refused.last(), (QVariantList{0, w.wgt}));
        w.click(1, w.wgt);
        Window::type(QStringLiteral("9"));
        QVERIFY(w.grid->isEditing());
        QVERIFY(w.grid->commitEdit());
        QCOMPARE(m->value(1, w.wgt).value<Decimal>(), Decimal(9));

        // A read-only grid opens no editor at all, and says nothing of a single cell.
        w.grid->setAllowUpdate(false);
        w.click(2, w.wgt);
        Window::type(QStringLiteral("9"));
        QVERIFY(!w.grid->isEditing());
        QCOMPARE(refused.count(), 2);
    }

    // The cell typed onto comes into sight, however far the grid was scrolled away from it.
    void editedCellComesIntoView()
    {
        Window w;
        w.window.resize(260, 300);
        w.grid->setGeometry(0, 0, 260, 300);
        QVERIFY(w.show());
        w.click(0, w.ser);
        QScrollBar* bar = w.view()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum()); // the user scrolled to the last column
        const QModelIndex cell = w.grid->model()->index(0, w.ser);
        QVERIFY(!w.view()->viewport()->rect().contains(w.view()->visualRect(cell)));
        Window::type(QStringLiteral("A9"));
        QVERIFY(w.grid->isEditing());
        QVERIFY(w.view()->viewport()->rect().contains(w.view()->visualRect(cell)));
        QVERIFY(w.grid->commitEdit());
        QCOMPARE(w.shown(0, w.ser), QStringLiteral("A9"));
    }

    void splitLayoutKeepsWidthsOfHiddenColumnsAndClampsOrder()
    {
        Window w;
        GridSplit* s = w.grid->split(0);
        s->setColumnWidth(w.ser, 140);
        s->setColumnVisible(w.ser, false);
        QCOMPARE(s->columnWidth(w.ser), 140);
        s->setColumnVisible(w.ser, true);
        QCOMPARE(s->view()->columnWidth(w.ser), 140);
        s->setColumnOrder(w.ser, 12);
        QCOMPARE(s->columnOrder(w.ser), w.grid->columnCount() - 1);
        s->setSize(300);
        QCOMPARE(s->size(), 300);

        // A new split starts from the layout of the last one.
        s->setColumnVisible(w.amt, false);
        GridSplit* second = w.grid->addSplit();
        QVERIFY(!second->isColumnVisible(w.amt));
        QCOMPARE(second->columnWidth(w.ser), 140);
        QCOMPARE(second->columnOrder(w.ser), w.grid->columnCount() - 1);
        second->setColumnVisible(w.amt, true);
        QVERIFY(!s->isColumnVisible(w.amt));
        w.grid->removeSplit(1);
        QCOMPARE(w.grid->splitCount(), 1);
    }

    void rowColChangeReportsThePreviousCellAndMayBeRefused()
    {
        Window w;
        QVERIFY(w.show());
        QList<QPair<int, int>> changes;
        connect(w.grid, &Grid::rowColChanged, w.grid, [&](int r, int c) { changes << qMakePair(r, c); });
        QVERIFY(w.grid->setCurrentCell(0, w.ser));
        w.click(2, w.amt);
        QCOMPARE(changes.last(), qMakePair(0, w.ser));

        // The pending edit is committed before the move is asked for.
        bool refuse = true;
        QVariant seenWhileAsked;
        connect(w.grid, &Grid::beforeRowColChange, w.grid, [&](int, int, bool* cancel) {
            seenWhileAsked = w.grid->model()->value(2, w.amt);
            *cancel = refuse;
        });
        Window::type(QStringLiteral("8"));
        w.click(1, w.ser);
        QCOMPARE(seenWhileAsked.value<Decimal>(), Decimal(8));
        QCOMPARE(w.grid->currentRow(), 2);
        QCOMPARE(w.grid->currentColumn(), w.amt);
        refuse = false;
        QVERIFY(w.grid->setCurrentCell(1, w.ser));
        QCOMPARE(changes.last(), qMakePair(2, w.amt));
    }

    void keyAndCellButtonEvents()
    {
        Window w;
        w.grid->column(w.ser)->setButton(true);
        QVERIFY(w.show());
        QList<GridKeyEvent> keys;
        connect(w.grid, &Grid::keyPressed, w.grid, [&](GridKeyEvent* k) {
            keys << *k;
            k->handled = k->key == Qt::Key_F5 || k->text == QStringLiteral("x");
        });
        QSignalSpy buttons(w.grid, &Grid::buttonClicked);

        w.click(1, w.ser);
        Window::key(Qt::Key_F5);
        QCOMPARE(keys.last().key, int(Qt::Key_F5));
        QVERIFY(!keys.last().editing);
        QCOMPARE(keys.last().row, 1);
        Window::type(QStringLiteral("A"));
        QVERIFY(w.grid->isEditing());
        QCOMPARE(keys.size(), 2); // F5, then A once though it opened the editor
        Window::type(QStringLiteral("x")); // swallowed by the handler
        QVERIFY(keys.last().editing);
        Window::key(Qt::Key_Return);
        QCOMPARE(w.grid->model()->text(1, w.ser), QStringLiteral("A"));

        const QRect cell = w.view()->visualRect(w.grid->model()->index(2, w.ser));
        QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(buttons.count(), 0);
        QTest::mouseClick(w.view()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(buttons.first().first().toInt(), w.ser);

        // Header clicks (sorting) and the header's menu (column settings) name the column.
        QSignalSpy heads(w.grid, &Grid::headerClicked);
        QSignalSpy menus(w.grid, &Grid::headerMenuRequested);
        QHeaderView* header = w.view()->horizontalHeader();
        const QPoint onAmt(header->sectionViewportPosition(w.amt) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onAmt);
        QCOMPARE(heads.count(), 1);
        QCOMPARE(heads.first().first().toInt(), w.amt);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, onAmt, header->viewport()->mapToGlobal(onAmt));
        QApplication::sendEvent(header->viewport(), &menu);
        QCOMPARE(menus.count(), 1);
        QCOMPARE(menus.first().at(1).toInt(), w.amt);

        QSignalSpy doubles(w.grid, &Grid::cellDoubleClicked);
        const QRect wgtCell = w.view()->visualRect(w.grid->model()->index(2, w.wgt));
        QTest::mouseDClick(w.view()->viewport(), Qt::LeftButton, {}, wgtCell.center());
        QCOMPARE(doubles.count(), 1);
        QCOMPARE(doubles.first().at(0).toInt(), 2);
        QCOMPARE(doubles.first().at(1).toInt(), w.wgt);
    }

    // A tick column: a click on the cell or Space ticks and unticks it, storing -1 and 0 through the
    // update events (a handler may refuse); no text editor opens; a grid that takes no edits keeps it.
    void tickCellsToggleByClickAndSpace()
    {
        Window w;
        const int tick = w.grid->addColumn(QStringLiteral("selected"))->index();
        w.grid->column(tick)->setNumeric(true);
        w.grid->column(tick)->setEditor(GridEditor::CheckBox);
        w.grid->model()->setValue(0, tick, 0);
        QVERIFY(w.show());
        QSignalSpy updates(w.grid, &Grid::afterColUpdate);

        w.click(0, tick);
        QCOMPARE(w.grid->model()->text(0, tick), QStringLiteral("-1"));
        QVERIFY(!w.grid->isEditing());
        Window::key(Qt::Key_Space);
        QCOMPARE(w.grid->model()->text(0, tick), QStringLiteral("0"));
        Window::key(Qt::Key_Space);
        QCOMPARE(w.grid->model()->text(0, tick), QStringLiteral("-1"));
        QCOMPARE(updates.count(), 3);
        Window::key(Qt::Key_F2);
        QVERIFY(!w.grid->isEditing());

        // an empty cell counts as unticked; a refusing handler leaves it
        w.click(1, tick);
        QCOMPARE(w.grid->model()->text(1, tick), QStringLiteral("-1"));
        auto refuse = connect(w.grid, &Grid::beforeColUpdate, w.grid, [](GridCellUpdate* u) { u->cancel = true; });
        Window::key(Qt::Key_Space);
        QCOMPARE(w.grid->model()->text(1, tick), QStringLiteral("-1"));
        disconnect(refuse);

        w.grid->setAllowUpdate(false);
        w.click(0, tick);
        Window::key(Qt::Key_Space);
        QCOMPARE(w.grid->model()->text(0, tick), QStringLiteral("-1"));
    }

    void viewLookHighlightsTheWholeCurrentRow()
    {
        Window w;
        w.grid->setLook(GridLook::View);
        w.grid->setAllowUpdate(false);
        QVERIFY(w.show());
        QVERIFY(w.grid->setCurrentCell(1, w.ser));
        QTableView* v = w.view();
        auto pixelAt = [&](int row, int column) {
            const QImage img = v->viewport()->grab().toImage();
            const QRect r = v->visualRect(w.grid->model()->index(row, column));
            return img.pixelColor(r.left() + 3, r.center().y());
        };
        QCOMPARE(pixelAt(1, w.wgt), QColor(124, 190, 243));
        QCOMPARE(pixelAt(2, w.wgt), QColor(Qt::white));
        w.grid->setLook(GridLook::Edit);
        QVERIFY(pixelAt(1, w.wgt) != QColor(124, 190, 243));
    }

    void recordSelectorsChooseSeveralRows()
    {
        Window w;
        w.grid->model()->clear(6);
        QVERIFY(w.show());
        for (int r = 0; r < 6; ++r)
            w.grid->model()->setValue(r, w.ser, QStringLiteral("S%1").arg(r));
        QHeaderView* selectors = w.view()->verticalHeader();
        auto clickSelector = [&](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(selectors->viewport(), Qt::LeftButton, mods,
                              QPoint(selectors->width() / 2, selectors->sectionViewportPosition(row) + 3));
        };
        clickSelector(4, {});
        clickSelector(1, Qt::ControlModifier);
        clickSelector(3, Qt::ControlModifier);
        QCOMPARE(w.grid->selectedRows(), QList<int>({4, 1, 3}));
        clickSelector(1, Qt::ControlModifier);
        QCOMPARE(w.grid->selectedRows(), QList<int>({4, 3}));

        w.grid->setAllowDelete(true);
        w.view()->setFocus();
        Window::key(Qt::Key_Delete);
        QCOMPARE(w.grid->rowCount(), 4);
        QCOMPARE(w.grid->model()->text(3, w.ser), QStringLiteral("S5"));
        QVERIFY(w.grid->selectedRows().isEmpty());
    }

    // A grid taking lines shows one empty row after them; typing into it makes a line and the next
    // empty row. Moving with the keys or the mouse never adds rows; hidden columns do not make lines.
    void entryRowTakesTheNextLine()
    {
        Window w;
        w.grid->model()->clear(0);
        w.grid->setAllowAddNew(true);
        QCOMPARE(w.grid->rowCount(), 1);
        QVERIFY(w.show());
        w.click(0, w.ser);
        Window::key(Qt::Key_Down);
        QCOMPARE(w.grid->rowCount(), 1);
        Window::type(QStringLiteral("A1"));
        QVERIFY(w.grid->commitEdit());
        QCOMPARE(w.grid->rowCount(), 2);
        QCOMPARE(w.grid->model()->dataRowCount(), 1);
        Window::key(Qt::Key_Down);
        QCOMPARE(w.grid->currentRow(), 1);
        Window::key(Qt::Key_Down);
        QCOMPARE(w.grid->currentRow(), 1);
        QCOMPARE(w.grid->rowCount(), 2);
        // Tab past the last cell of the entry row goes nowhere
        QVERIFY(w.grid->setCurrentCell(1, w.date));
        Window::key(Qt::Key_Tab);
        QCOMPARE(w.grid->rowCount(), 2);
        QCOMPARE(w.grid->currentRow(), 1);
        // a mark in a hidden column is no line; a pick from a drop-down is
        w.grid->setColumnVisible(w.metalNo, false);
        w.grid->model()->setText(1, w.metalNo, QStringLiteral("01"));
        QCOMPARE(w.grid->rowCount(), 2);
        QVERIFY(w.grid->setCurrentCell(1, w.wgt));
        Window::type(QStringLiteral("2.5"));
        QVERIFY(w.grid->commitEdit());
        QCOMPARE(w.grid->rowCount(), 3);
        QCOMPARE(w.grid->model()->dataRowCount(), 2);
        // out of entry the grid keeps its rows and adds none
        w.grid->setAllowUpdate(false);
        QCOMPARE(w.grid->rowCount(), 3);
        QCOMPARE(w.grid->model()->dataRowCount(), 3);
    }

    // Code writing every row of a grid taking lines ends, and the grid then shows one empty row
    // after them; what the user types into that row makes a line and the next empty row at once.
    void entryRowGrowsForTheUserNotInsideALoop()
    {
        Window w;
        w.grid->setAllowAddNew(true);
        QVERIFY(w.show());
        GridModel& m = *w.grid->model();
        const int rows = m.rowCount();
        for (int r = 0; r < m.rowCount(); ++r)
            m.setText(r, w.ser, QStringLiteral("S%1").arg(r));
        QCOMPARE(m.rowCount(), rows);
        QCoreApplication::processEvents();
        QCOMPARE(m.rowCount(), rows + 1);
        QCOMPARE(m.dataRowCount(), rows);
        QVERIFY(m.isRowBlank(rows));

        w.click(rows, w.ser);
        Window::type(QStringLiteral("N1"));
        Window::key(Qt::Key_Return);
        QCOMPARE(m.text(rows, w.ser), QStringLiteral("N1"));
        QCOMPARE(m.rowCount(), rows + 2);
        QCOMPARE(m.dataRowCount(), rows + 1);
        QVERIFY(m.isRowBlank(rows + 1));
    }

    void dateEditorLeavesEmptyCellsEmpty()
    {
        Window w;
        QVERIFY(w.show());
        w.click(0, w.date);
        QVERIFY(w.grid->editCurrentCell());
        Window::key(Qt::Key_Tab);
        QCOMPARE(w.grid->model()->kind(0, w.date), GridModel::CellKind::Empty);

        w.grid->model()->setValue(1, w.date, QDate(2024, 2, 29));
        w.click(1, w.date);
        QVERIFY(w.grid->editCurrentCell());
        auto* edit = Window::editor<QDateEdit>();
        QVERIFY(edit);
        QCOMPARE(edit->date(), QDate(2024, 2, 29));
        edit->setDate(QDate(2024, 3, 1));
        QVERIFY(w.grid->commitEdit());
        QCOMPARE(w.grid->model()->text(1, w.date), QStringLiteral("2024/03/01"));
    }

    void hundredThousandRows()
    {
        Window w;
        GridModel* m = w.grid->model();
        const int rows = 100000;
        m->clear(rows);
        {
            GridModel::Batch batch(*m);
            for (int r = 0; r < rows; ++r) {
                m->setValue(r, w.ser, QStringLiteral("S%1").arg(r));
                m->setNumber(r, w.amt, Decimal::fromMantissa(r, 2));
            }
        }
        QVERIFY(w.show());
        w.click(0, w.amt);
        Window::key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w.grid->currentRow(), rows - 1);
        QCOMPARE(w.view()->verticalScrollBar()->value(), w.view()->verticalScrollBar()->maximum());
        QVERIFY(w.grid->setCurrentCell(rows - 1, w.amt));
        Window::type(QStringLiteral("1000"));
        Window::key(Qt::Key_Return);
        QCOMPARE(m->displayText(rows - 1, w.amt), QStringLiteral("1,000.00"));
        QCOMPARE(m->text(rows - 2, w.ser), QStringLiteral("S99998"));
        // 0.00 + 0.01 + ... + 999.98, and 1000 in the last row
        QCOMPARE(m->sum(w.amt, 2), dec_grid("49999500") - dec_grid("999.99") + dec_grid("1000"));
        QCOMPARE(m->findText(w.ser, u"S99990"), 99990);
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
