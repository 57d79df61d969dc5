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
#include "UserInput.h"
#include "frmGoodsIn.h"
#include "frmMantissaRule.h"
#include "frmMantissaSetting.h"
#include "mantissa_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

class TestMantissaWindow : public QObject
{
    Q_OBJECT
    QString db;

    static void pressButton(QWidget& w, const char* button)
    {
        QVERIFY(user::click(&w, QString::fromLatin1(button)));
    }

    // Types into a cell through the grid's editor and moves on with Enter.
    static void type(tav::Grid& g, int row, const char* field, const QString& text)
    {
        QVERIFY(user::editCell(&g, row, QString::fromLatin1(field), text));
    }

    // The bill typed into the go-to box, Enter.
    static void showBill(QWidget& w, const QString& bill)
    {
        QVERIFY(user::type(&w, QStringLiteral("bill_no"), bill));
        QVERIFY(user::press(Qt::Key_Return));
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
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(w->Combo(0)->tag().trimmed(), QStringLiteral("D010101"));
        QVERIFY(!w->Combo(0)->isEnabled());
        tav::Grid& depts = *w->GridNamed(QStringLiteral("ListDept"));
        QVERIFY(depts.model()->findText(depts.columnIndex(u"dept_no"), u"D010102") >= 0);
        pressButton(*w, "cmdAllSelect");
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
        QVERIFY(user::clickCell(&sections, 0, QStringLiteral("remark")));
        pressButton(*w, "cmdRuleSetting");
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(61001)});
        QVERIFY(!openedEditor(*w));

        // the refused second section goes again
        QVERIFY(user::clickCell(&sections, 1, QStringLiteral("remark")));
        pressButton(*w, "cmdDelRow");
        QCOMPARE(cell(sections, 1, "section_begin"), QString());
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join('|')));
        QCOMPARE(testdb::superValue(
                     db,
                     QStringLiteral("select count(*) from tbMantissaSetting_section where section_id = $1"),
                     {id})
                     .toInt(),
                 1);
    }

    // A checked bill opens the editor read-only, its section's bounds shown as stored; deleting a
    // section with rules asks first.
    void checkedBillAndSectionsWithRules()
    {
        tav::ScopedRecordingDialogs rec;
        testdb::superExec(db, QStringLiteral("update tbMantissaSetting_section set section_end = 9999.99 where section_id = 'HUN'"));
        const auto restore = qScopeGuard([this] {
            testdb::superExec(db, QStringLiteral("update tbMantissaSetting_section set section_end = 9999 where section_id = 'HUN'"));
        });
        auto w = window();
        showBill(*w, QStringLiteral("WS01"));
        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        QCOMPARE(cell(sections, 1, "section_id"), QStringLiteral("HUN"));
        QVERIFY(user::clickCell(&sections, 1, QStringLiteral("remark")));
        QStringList seen;
        rec->dialogActions.push_back([&seen](QDialog& d) {
            auto& editor = static_cast<frmMantissaRule&>(d);
            seen << cell(*editor.ListRule(), 3, "aim_num") << cell(*editor.ListRule(), 4, "aim_num");
            QStringList bounds;
            for (const QLineEdit* box : editor.findChildren<QLineEdit*>(QStringLiteral("txtNum")))
                bounds << box->text();
            QCOMPARE(bounds, (QStringList{QStringLiteral("1,000.00"), QStringLiteral("9,999.99"), QStringLiteral("2")}));
            // a checked bill's rules: Edit cannot be pressed
            seen << user::whyNotUsable(editor.findChild<QAbstractButton*>(QStringLiteral("cmdedit")), false);
        });
        pressButton(*w, "cmdRuleSetting");
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmMantissaRule")});
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0], QStringLiteral("11.0000"));
        QCOMPARE(seen[1], QString());
        QVERIFY2(seen[2].contains(QStringLiteral("disabled")), qPrintable(seen[2]));
    }

    // Rules moved after scrolling are saved in the order shown; a refused save keeps the edits; the
    // receipt rounds with the saved and checked rules at once.
    void rulesSavedInOrderShownAndUsedAtOnce()
    {
        tav::ScopedRecordingDialogs rec;
        // the shared engine keeps the section it found before the rules change
        QCOMPARE(SharedMantissaHelper().Calculate(tav::Decimal(1250)), tav::Decimal(1278));
        auto w = window();
        showBill(*w, QStringLiteral("WS01"));
        rec->clear();
        pressButton(*w, "cmduncheck");
        QCOMPARE(testdb::superValue(
                     db, QStringLiteral("select check_status from tbMantissaSetting where bill_no = 'WS01'"))
                     .toInt(),
                 0);

        auto receipt = std::make_unique<frmGoodsIn>();
        receipt->setAttribute(Qt::WA_DeleteOnClose, false);
        receipt->show();
        pressButton(*receipt, "cmdadd");
        tav::Grid& lines = *receipt->listGrid();
        for (int r = 0; r < 2; ++r) {
            type(lines, r, "goods_id", QStringLiteral("G1"));
            type(lines, r, "qty", QString::number(r + 1));
            type(lines, r, "unit_label_prc", r == 0 ? QStringLiteral("1234") : QStringLiteral("1250"));
        }

        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        QVERIFY(user::clickCell(&sections, 1, QStringLiteral("remark")));
        QStringList seen;
        rec->dialogActions.push_back([&](QDialog& d) {
            auto& editor = static_cast<frmMantissaRule&>(d);
            pressButton(editor, "cmdedit");
            QVERIFY(editor.Handler().IsUpdate());
            tav::Grid& grid = *editor.ListRule();
            // the last rule (0-99 to 11) to the top, the cursor moved with the grid scrolled away
            QVERIFY(user::clickCell(&grid, 3, QStringLiteral("remark")));
            for (int i = 0; i < 3; ++i)
                pressButton(editor, "PusMoveUp");
            QVERIFY(user::clickCell(&grid, 2, QStringLiteral("remark")));
            QCOMPARE(cell(grid, 0, "aim_num"), QStringLiteral("11.0000"));

            // an overlap the server refuses: said, and the edits and the editing state stay (the save
            // by its key this time, from the grid the user works in)
            const size_t before = rec->shown.size();
            QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
            QCOMPARE(rec->shown.size(), before + 1);
            QVERIFY(editor.Handler().IsUpdate());
            QCOMPARE(cell(grid, 0, "aim_num"), QStringLiteral("11.0000"));
            QCOMPARE(rules(QStringLiteral("HUN")), QStringLiteral("0-39:38 40-79:78 80-99:98 0-99:11"));

            QVERIFY(user::clickCell(&grid, 0, QStringLiteral("remark")));
            pressButton(editor, "PusDelRow"); // the first: 0-99 to 11 leaves
            QVERIFY(user::clickCell(&grid, 0, QStringLiteral("remark")));
            pressButton(editor, "PusMoveDown"); // 0-39 below 40-79
            type(grid, 0, "aim_num", QStringLiteral("77"));
            pressButton(editor, "cmdsave");
            QVERIFY(editor.Handler().isView());
            seen << rules(QStringLiteral("HUN"));
        });
        pressButton(*w, "cmdRuleSetting");
        QCOMPARE(seen, QStringList{QStringLiteral("40-79:77 0-39:38 80-99:98")});

        rec->clear();
        pressButton(*w, "cmdcheck");
        pressButton(*receipt, "cmdMantissaSet");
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
        showBill(*w, QStringLiteral("WS02"));
        pressButton(*w, "cmdedit");
        QVERIFY(w->Handler().IsUpdate());
        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        QVERIFY(user::clickCell(&sections, 0, QStringLiteral("remark")));
        rec->clear();
        rec->replies.push_back(tav::MsgReply::No);
        pressButton(*w, "cmdDelRow");
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(61003)});
        QCOMPARE(cell(sections, 0, "section_id"), QStringLiteral("DRAFT"));
        pressButton(*w, "cmdCancel");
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
        showBill(*w, QStringLiteral("WS02"));
        tav::Grid& sections = *w->GridNamed(QStringLiteral("ListSection"));
        QVERIFY(user::clickCell(&sections, 0, QStringLiteral("remark")));
        rec->clear();
        bool viewing = false;
        rec->dialogActions.push_back([&viewing](QDialog& d) {
            auto& editor = static_cast<frmMantissaRule&>(d);
            pressButton(editor, "cmdedit");
            viewing = editor.Handler().isView();
        });
        pressButton(*w, "cmdRuleSetting");
        QVERIFY(openedEditor(*w));
        QVERIFY(viewing);
        QCOMPARE(rec->shown.size(), size_t(1));
        QVERIFY(rec->texts().constFirst().contains(QStringLiteral("第二工作站")));
    }
};

QTEST_MAIN(TestMantissaWindow)
#include "tst_mantissa_window.moc"
