// The demo shop's price-tail setting as its administrator finds it: opened by its form name, a
// section's rule editor reached through 尾数规则, a rule typed and saved there, and the editor left by
// 退出 and by its title bar, with the setting window working on.

#include "FormRegistry.h"
#include "Grid.h"
#include "GridModel.h"
#include "MantissaRegistration.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmMantissaRule.h"
#include "mantissa_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>

class TestMantissaDemo : public QObject
{
    Q_OBJECT
    QString db;

    static QString cell(tav::Grid& g, int row, const char* field)
    {
        return g.model()->text(row, g.columnIndex(QString::fromLatin1(field))).trimmed();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        RegisterMantissaWindows();
    }

    // The editor unloads itself when it is closed; the setting window that opened it goes on.
    void ruleTypedInTheDemoSettingsEditor()
    {
        tav::ScopedRecordingDialogs rec;
        const QPointer<QWidget> w = FormRegistry::instance().Open(QStringLiteral("frmMantissaSetting"));
        QVERIFY(w);
        w->resize(1200, 700);
        w->show();
        QApplication::setActiveWindow(w);
        auto* sections = w->findChild<tav::Grid*>(QStringLiteral("ListSection"));
        QVERIFY(sections);
        QCOMPARE(cell(*sections, 0, "section_id"), QStringLiteral("WSS000000000001"));
        QCOMPARE(storedRules(db, QStringLiteral("WSS000000000001")), QStringLiteral("0-9:8"));
        // the demo's setting is checked: its rules are edited once it is unchecked
        QVERIFY(user::command(w, QStringLiteral("cmduncheck")));
        QCOMPARE(testdb::superValue(db, QStringLiteral("select check_status from tbMantissaSetting "
                                                       "where bill_no = 'WS00000001'"))
                     .toInt(),
                 0);
        rec->clear();
        QVERIFY(user::clickCell(sections, 0, QStringLiteral("section_id")));

        QStringList seen;
        rec->dialogActions.push_back([&seen](QDialog& d) {
            auto* grid = d.findChild<tav::Grid*>(QStringLiteral("ListRule"));
            QVERIFY(grid);
            seen << cell(*grid, 0, "aim_num");
            QVERIFY(user::command(&d, QStringLiteral("cmdedit")));
            QVERIFY(user::clickCell(grid, 0, QStringLiteral("remark")));
            QVERIFY(user::click(&d, QStringLiteral("PusDelRow")));
            QVERIFY(user::editCell(grid, 0, QStringLiteral("num_begin"), QStringLiteral("0")));
            QVERIFY(user::editCell(grid, 0, QStringLiteral("num_end"), QStringLiteral("9")));
            QVERIFY(user::editCell(grid, 0, QStringLiteral("aim_num"), QStringLiteral("6")));
            QVERIFY(user::command(&d, QStringLiteral("cmdsave")));
            QVERIFY(user::command(&d, QStringLiteral("cmd_exit")));
        });
        QVERIFY(user::command(w, QStringLiteral("cmdRuleSetting")));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmMantissaRule")});
        QVERIFY(rec->dialogActions.empty());
        QCOMPARE(seen, QStringList{QStringLiteral("8.0000")});
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(storedRules(db, QStringLiteral("WSS000000000001")), QStringLiteral("0-9:6"));
        QApplication::processEvents();
        QVERIFY(w);
        QVERIFY(w->findChildren<frmMantissaRule*>().isEmpty());

        // again, the new rule shown, and closed by the title bar this time
        rec->dialogActions.push_back([&seen](QDialog& d) {
            seen << cell(*d.findChild<tav::Grid*>(QStringLiteral("ListRule")), 0, "aim_num");
            d.close();
        });
        QVERIFY(user::command(w, QStringLiteral("cmdRuleSetting")));
        QCOMPARE(seen, (QStringList{QStringLiteral("8.0000"), QStringLiteral("6.0000")}));
        QApplication::processEvents();
        QVERIFY(w);
        QVERIFY(w->findChildren<frmMantissaRule*>().isEmpty());
        QVERIFY(user::command(w, QStringLiteral("cmd_exit")));
        QApplication::processEvents();
        QVERIFY(!w);
    }
};

QTEST_MAIN(TestMantissaDemo)
#include "tst_mantissa_demo.moc"
