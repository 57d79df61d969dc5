#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "Helper.h"
#include "TestDb.h"

#include <QTest>

class TestHelperForm : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "create function sp_t_form(remark text default null, dept_no text default null, qty numeric default null) "
            "returns table(remark text, dept_no text, qty numeric) language sql security definer "
            "set search_path = public, pg_temp as $$ select $1, $2, $3 $$; "
            "grant execute on function sp_t_form to tavaro_app;"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void takesTheControlsOfOneContainer()
    {
        QWidget window;
        auto* frameMain = new tav::BoundContainer(&window);
        frameMain->setObjectName(QStringLiteral("frameMain"));
        auto* remark = new tav::BoundText(frameMain);
        remark->setDataField(QStringLiteral("remark"));
        remark->setText(QStringLiteral("a'b"));
        auto* qty = new tav::BoundNumber(frameMain);
        qty->setDataField(QStringLiteral("qty"));
        auto* inner = new tav::BoundContainer(frameMain);
        inner->setObjectName(QStringLiteral("frameInner"));
        auto* dept = new tav::BoundText(inner); // inside a frame inside frameMain: not taken
        dept->setDataField(QStringLiteral("dept_no"));
        dept->setText(QStringLiteral("D01"));

        auto rs = SharedHelper().ExecuteQueryWithForm(QStringLiteral("sp_t_form"), &window, QStringLiteral("frameMain"));
        QVERIFY2(rs, qPrintable(tav::Err::current().description));
        QCOMPARE(rs->value(0, QStringLiteral("remark")).toString(), QStringLiteral("a'b"));
        QVERIFY(rs->value(0, QStringLiteral("dept_no")).isNull());
        QVERIFY(rs->value(0, QStringLiteral("qty")).isNull()); // an empty number is Null

        rs = SharedHelper().ExecuteQueryWithForm(QStringLiteral("sp_t_form"), &window, QString());
        QCOMPARE(rs->value(0, QStringLiteral("dept_no")).toString(), QStringLiteral("D01"));
        QVERIFY(HelperProcedures::CheckDataFieldEmpty(frameMain));
        QVERIFY(!HelperProcedures::CheckDataFieldEmpty(remark));
    }

    void checkBoxGivesAnEmptyPairAndNoControlGivesNoResult()
    {
        QWidget window;
        auto* chk = new tav::BoundCheck(&window);
        chk->setDataField(QStringLiteral("flag"));
        auto rs = SharedHelper().ExecuteQueryWithForm(QStringLiteral("sp_t_form"), &window, QString());
        QVERIFY(rs); // runs without parameters
        QVERIFY(rs->value(0, QStringLiteral("remark")).isNull());

        QWidget empty;
        QVERIFY(!SharedHelper().ExecuteQueryWithForm(QStringLiteral("sp_t_form"), &empty, QString()));
        QVERIFY(tav::Err::pending());
    }
};

QTEST_MAIN(TestHelperForm)
#include "tst_helper_form.moc"
