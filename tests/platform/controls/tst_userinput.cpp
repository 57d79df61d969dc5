// The typing helper of the window tests: it reaches what a user reaches, through keys and clicks, and
// refuses what he cannot (hidden, disabled, read-only fields).

#include "BoundCombo.h"
#include "Grid.h"
#include "GridModel.h"
#include "RecordSet.h"
#include "UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace tav;

// Each test builds its own small window on the stack and checks both what a helper returns and
// what the control holds afterwards.
class TestUserInput : public QObject
{
    Q_OBJECT
private slots:
    void refusesWhatAUserCannotReach()
    {
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        auto* shown = new QLineEdit(&w);
        auto* disabled = new QLineEdit(&w);
        auto* readOnly = new QLineEdit(&w);
        auto* hidden = new QLineEdit(&w);
        for (QLineEdit* e : {shown, disabled, readOnly, hidden})
            layout->addWidget(e);
        // The four fields differ in one state each, so a refusal can have only one cause.
        disabled->setEnabled(false);
        readOnly->setReadOnly(true);
        w.show();
        hidden->hide();
        // The answer is the reason for a refusal, empty when there is none. The second argument is
        // true when typing is meant: the read-only field is refused with true and accepted with
        // false.
        QVERIFY(user::whyNotUsable(shown, true).isEmpty());
        QVERIFY(user::whyNotUsable(disabled, true).contains(QStringLiteral("disabled")));
        QVERIFY(user::whyNotUsable(readOnly, true).contains(QStringLiteral("read-only")));
        QVERIFY(user::whyNotUsable(readOnly, false).isEmpty()); // a read-only field can be clicked
        QVERIFY(user::whyNotUsable(hidden, false).contains(QStringLiteral("not shown")));

        shown->setObjectName(QStringLiteral("txtName"));
        shown->setText(QStringLiteral("old"));
        // The field is found by its object name, and the typing replaces what was there: "old" is
        // gone, not added to.
        QVERIFY(user::type(&w, QStringLiteral("txtName"), QStringLiteral("新值 12")));
        QCOMPARE(shown->text(), QStringLiteral("新值 12"));
        // The field typed into keeps the focus.
        QCOMPARE(user::focusedName(), QStringLiteral("txtName"));
    }

    void picksFromBothKindsOfList()
    {
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        auto* combo = new BoundCombo(&w);
        auto* plain = new QComboBox(&w);
        layout->addWidget(combo);
        layout->addWidget(plain);
        auto rs = RecordSet::create({{QStringLiteral("kind_no")}, {QStringLiteral("kind_name")}});
        rs->addRow({QStringLiteral("01"), QStringLiteral("戒指")});
        rs->addRow({QStringLiteral("02"), QStringLiteral("项链")});
        combo->setRowSource(rs);
        combo->setListField(QStringLiteral("kind_name"));
        combo->setBoundColumn(QStringLiteral("kind_no"));
        plain->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        w.show();
        QApplication::setActiveWindow(&w);

        // The row is named by what the list shows; boundText then gives the code of the same row,
        // "02".
        QVERIFY(user::pick(combo, QStringLiteral("项链")));
        QCOMPARE(combo->text(), QStringLiteral("项链"));
        QCOMPARE(combo->boundText(), QStringLiteral("02"));
        QVERIFY(user::pick(plain, QStringLiteral("丙")));
        // Counted from 0, so the third entry is 2.
        QCOMPARE(plain->currentIndex(), 2);
    }

    void editsAGridCellThroughItsEditor()
    {
        Grid grid;
        grid.addColumn(QStringLiteral("ser_no"));
        grid.addColumn(QStringLiteral("wgt"));
        // Set before the edit, as the cell is to be changed through its editor and not by writing
        // to the model.
        grid.setAllowUpdate(true);
        grid.model()->setRowCount(2);
        grid.resize(400, 200);
        grid.show();
        QApplication::setActiveWindow(&grid);
        // Rows count from 0, so this is the second and last row; the column is given by name.
        QVERIFY(user::editCell(&grid, 1, QStringLiteral("wgt"), QStringLiteral("3.25")));
        // Read from the model and then through the helper, so that the stored value and the one
        // the helper reports must agree.
        QCOMPARE(grid.model()->text(1, grid.columnIndex(QStringLiteral("wgt"))), QStringLiteral("3.25"));
        QCOMPARE(user::cellText(&grid, 1, QStringLiteral("wgt")), QStringLiteral("3.25"));
    }
};

// Makes a main with a QApplication, which the widgets above need.
QTEST_MAIN(TestUserInput)
#include "tst_userinput.moc"
