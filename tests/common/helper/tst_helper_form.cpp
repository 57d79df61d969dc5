/*
 * Runs stored procedures whose parameters are collected from the bound controls of a window,
 * against a real database. Controls carry a data field name and a value; the helper walks a named
 * container, or the whole window if the name is empty, and passes the pairs on. The procedures
 * made at the start echo their arguments or refuse, so the answer shows what was sent. The shared
 * connection has to be open before the first case.
 */
#include "BoundButton.h"
#include "BoundContainer.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "Helper.h"
#include "MessageSeam.h"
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
        // The parameters default to null, so a control that was not collected shows up as a Null
        // column instead of failing the call. The grants are needed because the functions are
        // created by the superuser script.
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "create function sp_t_form(remark text default null, dept_no text default null, qty numeric default null) "
            "returns table(remark text, dept_no text, qty numeric) language sql security definer "
            "set search_path = public, pg_temp as $$ select $1, $2, $3 $$; "
            "grant execute on function sp_t_form to tavaro_app; "
            "create function sp_t_form_refused(remark text default null) returns table(answer text) "
            "language plpgsql security definer set search_path = public, pg_temp as "
            "$$ begin raise exception 'the query is refused'; end $$; "
            "grant execute on function sp_t_form_refused to tavaro_app;"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
    }

    void takesTheControlsOfOneContainer()
    {
        QWidget window;
        auto* frameMain = new tav::BoundContainer(&window);
        frameMain->setObjectName(QStringLiteral("frameMain"));
        auto* remark = new tav::BoundText(frameMain);
        remark->setDataField(QStringLiteral("remark"));
        // The quote shows that the value arrives unchanged and doesn't end a text literal on its
        // way.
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

        // With an empty container name the search covers the nested frame too, so D01 now arrives
        // where the first call gave Null.
        rs = SharedHelper().ExecuteQueryWithForm(QStringLiteral("sp_t_form"), &window, QString());
        QCOMPARE(rs->value(0, QStringLiteral("dept_no")).toString(), QStringLiteral("D01"));
        QVERIFY(HelperProcedures::CheckDataFieldEmpty(frameMain));
        QVERIFY(!HelperProcedures::CheckDataFieldEmpty(remark));
    }

    void checkBoxGivesAnEmptyPairAndNoControlGivesNoResult()
    {
        QWidget window;
        auto* chk = new tav::BoundCheck(&window);
        // sp_t_form has no parameter called flag, so the call succeeds only if the check box's
        // name is not sent.
        chk->setDataField(QStringLiteral("flag"));
        auto rs = SharedHelper().ExecuteQueryWithForm(QStringLiteral("sp_t_form"), &window, QString());
        QVERIFY(rs); // runs without parameters
        QVERIFY(rs->value(0, QStringLiteral("remark")).isNull());

        QWidget empty;
        // A window without bound controls is different from one whose controls give nothing: there
        // is no result, and an error stays pending for the caller.
        QVERIFY(!SharedHelper().ExecuteQueryWithForm(QStringLiteral("sp_t_form"), &empty, QString()));
        QVERIFY(tav::Err::pending());
    }

    // A query window's button: the server's refusal is told once in an error box and nothing stays
    // pending for the next call; an answer comes back without a box.
    void queryWindowTellsItsFailure()
    {
        QWidget window;
        auto* remark = new tav::BoundText(&window);
        remark->setDataField(QStringLiteral("remark"));
        remark->setText(QStringLiteral("x"));
        tav::ScopedRecordingDialogs rec;

        QVERIFY(!SharedHelper().QueryWithFormShown(QStringLiteral("sp_t_form_refused"), &window, QString()));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("the query is refused")), qPrintable(rec->texts().first()));
        QVERIFY(!tav::Err::pending());

        const auto rs = SharedHelper().QueryWithFormShown(QStringLiteral("sp_t_form"), &window, QString());
        QVERIFY(rs);
        QCOMPARE(rs->value(0, QStringLiteral("remark")).toString(), QStringLiteral("x"));
        // The count is still the one box of the refusal above, so the successful query added none.
        QCOMPARE(rec->texts().size(), 1);
    }
};

QTEST_MAIN(TestHelperForm)
#include "tst_helper_form.moc"
