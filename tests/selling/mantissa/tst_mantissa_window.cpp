// The price-tail setting bill and its rule editor on their road: a new bill with the creator's
// department, sections numbered and range-checked as they are typed, the rule editor refused while
// the bill is edited and read-only on a checked bill, rules moved and saved in the order shown, a
// refused save that keeps the edits, another workstation's lock; and the receipt's price-tail button
// rounding with rules changed through these windows, without a restart.

#include "BoundCombo.h"
#include "DataAccessor.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MantissaHelper.h"
#include "MantissaRegistration.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "TestDb.h"
#include "frmGoodsIn.h"
#include "frmMantissaRule.h"
#include "frmMantissaSetting.h"
#include "mantissa_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TestMantissaWindow : public QObject
{
    Q_OBJECT
    QString db;

    static void click(QWidget& w, const char* button)
    {
        auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        QVERIFY2(b->isEnabled(), button);
        b->click();
    }

    // Types into a cell through the grid's editor and moves on with Enter.
    static void type(tav::Grid& g, int row, const char* field, const QString& text)
    {
        if (row >= g.rowCount())
            g.model()->setRowCount(row + 1);
        QVERIFY(g.setCurrentCell(row, g.columnIndex(QString::fromLatin1(field))));
        QVERIFY(g.editCurrentCell());
        QWidget* editor = QApplication::focusWidget();
        if (!editor || !g.isAncestorOf(editor))
            for (QLineEdit* e : g.findChildren<QLineEdit*>())
                if (e->isVisible())
                    editor = e;
        QVERIFY(editor && g.isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    static QString cell(tav::Grid& g, int row, const char* field)
    {
        return g.model()->text(row, g.columnIndex(QString::fromLatin1(field))).trimmed();
    }

    static std::unique_ptr<frmMantissaSetting> window()
    {
        auto w = std::make_unique<frmMantissaSetting>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 700);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }

    // The rule editor the setting window opened last (the test's dialogs return at once).
    static frmMantissaRule* openedEditor(frmMantissaSetting& w)
    {
        const auto editors = w.findChildren<frmMantissaRule*>();
        return editors.isEmpty() ? nullptr : editors.last();
    }

    QString rules(const QString& sectionId) { return storedRules(db, sectionId); }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kMantissaFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
    }

    // The module tree opens the setting bill by its form name; the rule editor is reached only from it.
    void registeredForTheModuleTree()
    {
        RegisterMantissaWindows();
        QVERIFY(FormRegistry::instance().IsRegistered(QStringLiteral("frmMantissaSetting")));
        QVERIFY(!FormRegistry::instance().IsRegistered(QStringLiteral("frmMantissaRule")));
    }

    // A new bill: the creator's department, fixed; the departments he may use; sections numbered when
    // their digits are typed and refused when their ranges overlap; the rule editor refused meanwhile.
    void newSettingBill()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        click(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(w->Combo(0)->tag().trimmed(), QStringLiteral("D010101"));
        QVERIFY(!w->Combo(0)->isEnabled());
        tav::Grid& depts = *w->GridNamed(QStringLiteral("ListDept"));
        QVERIFY(depts.model()->findText(depts.columnIndex(u"dept_no"), u"D010102") >= 0);
        click(*w, "cmdAllSelect");
        QCOMPARE(cell(depts, 0, "selected"), QStringLiteral("-1"));

        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        type(sections, 0, "section_begin", QStringLiteral("1000"));
        type(sections, 0, "section_end", QStringLiteral("1999"));
        type(sections, 0, "digital", QStringLiteral("2"));
        const QString id = cell(sections, 0, "section_id");
        QVERIFY(id.startsWith(QStringLiteral("WSS")));
        type(sections, 0, "digital", QStringLiteral("1"));
        QCOMPARE(cell(sections, 0, "section_id"), id);

        rec->clear();
        type(sections, 1, "section_begin", QStringLiteral("1500"));
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(61002)});
        QCOMPARE(cell(sections, 1, "section_begin"), QString());
        type(sections, 1, "section_begin", QStringLiteral("3000"));
        type(sections, 1, "section_end", QStringLiteral("2000"));
        QCOMPARE(cell(sections, 1, "section_end"), QString());

        rec->clear();
        QVERIFY(sections.setCurrentCell(0, sections.columnIndex(u"remark")));
        click(*w, "cmdRuleSetting");
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(61001)});
        QVERIFY(!openedEditor(*w));

        sections.model()->setRowCount(1);
        click(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join('|')));
        QCOMPARE(testdb::superValue(
                     db,
                     QStringLiteral("select count(*) from tbMantissaSetting_section where section_id = $1"),
                     {id})
                     .toInt(),
                 1);
    }

    // A checked bill opens the editor read-only; deleting a section with rules asks first.
    void checkedBillAndSectionsWithRules()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        w->ShowBill(QStringLiteral("WS01"));
        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        QCOMPARE(cell(sections, 1, "section_id"), QStringLiteral("HUN"));
        QVERIFY(sections.setCurrentCell(1, sections.columnIndex(u"remark")));
        click(*w, "cmdRuleSetting");
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmMantissaRule")});
        frmMantissaRule* editor = openedEditor(*w);
        QVERIFY(editor);
        QCOMPARE(cell(*editor->ListRule(), 3, "aim_num"), QStringLiteral("11.0000"));
        QCOMPARE(cell(*editor->ListRule(), 4, "aim_num"), QString());
        QVERIFY(!editor->findChild<QAbstractButton*>(QStringLiteral("cmdedit"))->isEnabled());
    }

    // Rules moved after scrolling are saved in the order shown; a refused save keeps the edits; the
    // receipt rounds with the saved and checked rules at once.
    void rulesSavedInOrderShownAndUsedAtOnce()
    {
        tav::ScopedRecordingDialogs rec;
        // the shared engine keeps the section it found before the rules change
        QCOMPARE(SharedMantissaHelper().Calculate(tav::Decimal(1250)), tav::Decimal(1278));
        auto w = window();
        w->ShowBill(QStringLiteral("WS01"));
        rec->clear();
        click(*w, "cmduncheck");
        QCOMPARE(testdb::superValue(
                     db, QStringLiteral("select check_status from tbMantissaSetting where bill_no = 'WS01'"))
                     .toInt(),
                 0);

        auto receipt = std::make_unique<frmGoodsIn>();
        receipt->setAttribute(Qt::WA_DeleteOnClose, false);
        receipt->show();
        click(*receipt, "cmdadd");
        tav::Grid& lines = *receipt->listGrid();
        tav::GridModel& lm = *lines.model();
        lm.setRowCount(2);
        for (int r = 0; r < 2; ++r) {
            lm.setText(r, lines.columnIndex(u"goods_id"), QStringLiteral("G1"));
            lm.setNumber(r, lines.columnIndex(u"qty"), tav::Decimal(r + 1));
            lm.setNumber(r, lines.columnIndex(u"unit_label_prc"), tav::Decimal(r == 0 ? 1234 : 1250));
        }

        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        QVERIFY(sections.setCurrentCell(1, sections.columnIndex(u"remark")));
        click(*w, "cmdRuleSetting");
        frmMantissaRule* editor = openedEditor(*w);
        QVERIFY(editor);
        click(*editor, "cmdedit");
        QVERIFY(editor->Handler().IsUpdate());
        tav::Grid& grid = *editor->ListRule();
        // the last rule (0-99 to 11) to the top, the cursor moved with the grid scrolled away
        QVERIFY(grid.setCurrentCell(3, grid.columnIndex(u"remark")));
        for (int i = 0; i < 3; ++i)
            click(*editor, "PusMoveUp");
        QVERIFY(grid.setCurrentCell(2, grid.columnIndex(u"remark")));
        QCOMPARE(cell(grid, 0, "aim_num"), QStringLiteral("11.0000"));

        // an overlap the server refuses: said, and the edits and the editing state stay
        rec->clear();
        QVERIFY(!editor->Save());
        QCOMPARE(rec->shown.size(), size_t(1));
        QVERIFY(editor->Handler().IsUpdate());
        QCOMPARE(cell(grid, 0, "aim_num"), QStringLiteral("11.0000"));
        QCOMPARE(rules(QStringLiteral("HUN")), QStringLiteral("0-39:38 40-79:78 80-99:98 0-99:11"));

        QVERIFY(grid.setCurrentCell(0, grid.columnIndex(u"remark")));
        click(*editor, "PusDelRow"); // the first: 0-99 to 11 leaves
        QVERIFY(grid.setCurrentCell(0, grid.columnIndex(u"remark")));
        click(*editor, "PusMoveDown"); // 0-39 below 40-79
        editor->show();                // the test's dialogs return at once: shown here to be typed into
        QApplication::setActiveWindow(editor);
        type(grid, 0, "aim_num", QStringLiteral("77"));
        QVERIFY(editor->Save());
        QVERIFY(editor->Handler().isView());
        QCOMPARE(rules(QStringLiteral("HUN")), QStringLiteral("40-79:77 0-39:38 80-99:98"));

        rec->clear();
        click(*w, "cmdcheck");
        click(*receipt, "cmdMantissaSet");
        QCOMPARE(cell(lines, 0, "unit_label_prc"), QStringLiteral("1238"));
        QCOMPARE(cell(lines, 1, "unit_label_prc"), QStringLiteral("1277"));
        QCOMPARE(tav::Decimal::parse(cell(lines, 1, "label_prc")), tav::Decimal(2554));
        receipt->Handler().CancelBill();
    }

    // Deleting a section that has rules asks first; "No" keeps it.
    void deletingASectionWithRulesAsks()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        w->ShowBill(QStringLiteral("WS02"));
        click(*w, "cmdedit");
        QVERIFY(w->Handler().IsUpdate());
        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        QVERIFY(sections.setCurrentCell(0, sections.columnIndex(u"remark")));
        rec->clear();
        rec->replies.push_back(tav::MsgReply::No);
        click(*w, "cmdDelRow");
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(61003)});
        QCOMPARE(cell(sections, 0, "section_id"), QStringLiteral("DRAFT"));
        click(*w, "cmdCancel");
        QVERIFY(w->Handler().isView());
    }

    // A second workstation holding a section's rules: Edit says who, and the editor stays viewing.
    void secondWorkstationGets41001()
    {
        testdb::logout();
        const QString second = testdb::login(QStringLiteral("E2"), QStringLiteral("secondpass123456"));
        QVERIFY(!second.isEmpty());
        QVERIFY(!testdb::login().isEmpty());
        const auto held =
            testdb::concurrently(db, {{second,
                                       QStringLiteral("select * from sp_distributed_limit($1, $2, $3, $4)"),
                                       {"MantissaRule", "DRAFT", 0, "E2"}}});
        QVERIFY(held.at(0).ok);

        tav::ScopedRecordingDialogs rec;
        auto w = window();
        w->ShowBill(QStringLiteral("WS02"));
        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        QVERIFY(sections.setCurrentCell(0, sections.columnIndex(u"remark")));
        click(*w, "cmdRuleSetting");
        frmMantissaRule* editor = openedEditor(*w);
        QVERIFY(editor);
        rec->clear();
        click(*editor, "cmdedit");
        QVERIFY(editor->Handler().isView());
        QCOMPARE(rec->shown.size(), size_t(1));
        QVERIFY(rec->texts().constFirst().contains(QStringLiteral("第二工作站")));
    }
};

QTEST_MAIN(TestMantissaWindow)
#include "tst_mantissa_window.moc"
