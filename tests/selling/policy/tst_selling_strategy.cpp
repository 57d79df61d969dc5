// The selling strategy's own rules: which source each answer comes from by the piece's sale type,
// that a policy counts only with exactly one row, the discount limit (42001), and what a failed
// initialise leaves. The answers are fixed per case: in this test's database copy the strategy's
// procedure reads them from a table the case fills.

#include "DataAccessor.h"
#include "Decimal.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SellingStrategy.h"
#include "TestDb.h"

#include <QTest>

namespace {

const char* const kAnswerFixture = R"SQL(
set role tavaro_owner;
create table tst_strategy_answer (seq serial, result text, a numeric, b numeric, c numeric, d numeric);
-- The answer of the case in tst_strategy_answer: rows per result in their order; a row "omit:<result>"
-- leaves that result out of the answer.
create or replace function sp_sellingStrategy_query(ser_no text default null, sale_date date default null,
                                                    vip_no text default null, dept_no text default null)
returns setof refcursor language plpgsql stable security definer
set search_path = public, pg_temp
as $$
declare
  v_names text[];
  v_name text;
  v_cur refcursor;
begin
  perform fn_session_empl();
  select array_agg(n order by o) into v_names
    from unnest(array['serInf', 'tempGoodsPrc', 'goodsPrc', 'discount']) with ordinality u(n, o)
   where not exists (select 1 from tst_strategy_answer t where t.result = 'omit:' || u.n);
  return next fn_dir(variadic v_names);
  foreach v_name in array v_names loop
    v_cur := null;
    if v_name = 'serInf' then
      open v_cur for select t.a::integer as sale_type_no, t.b as label_prc, t.c as sale_wage, t.d as day_prc
                       from tst_strategy_answer t where t.result = v_name order by t.seq;
    elsif v_name = 'discount' then
      open v_cur for select t.a as default_dis, t.b as max_dis from tst_strategy_answer t where t.result = v_name order by t.seq;
    else
      open v_cur for select t.a as sale_prc, t.b as sale_wage from tst_strategy_answer t where t.result = v_name order by t.seq;
    end if;
    return next v_cur;
  end loop;
end $$;
)SQL";

// Expected values are written as text in the case table, so amounts are compared in the form
// toString gives them.
QString decimalText(const tav::Decimal& d)
{
    return d.toString();
}

} // namespace

// Each case fills tst_strategy_answer through answer(), runs Initialize on a fresh SellingStrategy
// and reads the outcome back through its getters. The database named in db and the shared
// connection are set up once in initTestCase and serve all cases, so a case must write its own
// answer before it initialises a strategy.
class TestSellingStrategy : public QObject
{
    Q_OBJECT
    QString db;

    // The answer of a case: "result:a,b[,c]" separated by ";", "null" for a Null, "omit:<result>".
    void answer(const QString& rows)
    {
        // Rows left from the case before would change the row counts that the policies depend on.
        testdb::superExec(db, QStringLiteral("truncate tst_strategy_answer"));
        for (const QString& row : rows.split(u';', Qt::SkipEmptyParts)) {
            // The whole text is stored as the result name, which is what the procedure looks for;
            // it equals no real result, so no cursor returns this row.
            if (row.startsWith(u"omit:")) {
                testdb::superExec(db, QStringLiteral("insert into tst_strategy_answer (result) values ($1)"), {row});
                continue;
            }
            // "serInf:5,2300,7" becomes result serInf with a = 5, b = 2300, c = 7 and d Null.
            const QString result = row.section(u':', 0, 0);
            QStringList v = row.section(u':', 1).split(u',');
            // The insert has four value placeholders, so short rows are padded with Nulls.
            while (v.size() < 4)
                v << QStringLiteral("null");
            QVariantList values{result};
            for (const QString& x : v)
                values << (x == u"null" ? QVariant() : QVariant(x));
            testdb::superExec(db, QStringLiteral("insert into tst_strategy_answer (result, a, b, c, d) "
                                                 "values ($1, $2::numeric, $3::numeric, $4::numeric, $5::numeric)"),
                              values);
        }
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString error;
        // The script replaces the procedure in this copy before the shared connection is opened
        // and any strategy can call it.
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kAnswerFixture), &error), qPrintable(error));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login(QStringLiteral("E0001"), testdb::env().demoPassword).isEmpty());
        SetOperatorNo(QStringLiteral("E0001"));
    }

    // Price and labour by the sale type's bits 4 and 8 (the temporary price before the price list,
    // else 0; without the bit the piece's own values); the discount policy's starting value and
    // limit; a policy of none or of two rows does not count. `checks` lists multipliers and whether
    // CheckDiscount passes them ("0.8:1").
    void strategy_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("checks");
        // 5 is 4 + 1: bit 4 sends the price to the tables, and with bit 8 clear the labour stays
        // the piece's 7, not the list's 9.
        QTest::newRow("type 5: two temporary rows do not count, the list's one does")
            << "serInf:5,2300,7;tempGoodsPrc:1,1;tempGoodsPrc:2,2;goodsPrc:300,9" << true << "300" << "7" << "1"
            << "0:1,0.5:1,1.2:1,-0.1:0"; // no discount policy: 0 passes
        // Bit 4 alone rules out the label price of 2300, even when neither table answers.
        QTest::newRow("type 4 without a price row: 0, not the label price")
            << "serInf:4,2300,7" << true << "0" << "7" << "1" << "";
        QTest::newRow("type 2 with price rows: the label price and the piece's labour")
            << "serInf:2,2300,7;tempGoodsPrc:450,5;goodsPrc:300,9" << true << "2300" << "7" << "1" << "";
        // 12 is 4 + 8, so both values come from the tables, and the temporary row 450,5 wins over
        // the list's 300,9.
        QTest::newRow("type 12 with one temporary row: price and labour from it")
            << "serInf:12,2300,7;tempGoodsPrc:450,5;goodsPrc:300,9" << true << "450" << "5" << "1" << "";
        QTest::newRow("type 8: labour from the list, the label price")
            << "serInf:8,2300,7;goodsPrc:300,9" << true << "2300" << "9" << "1" << "";
        // by the gram without the tables: the day's price of its metal a gram, never its label price
        QTest::newRow("type 16: label price plus metal, a gram at the day's price of its metal")
            << "serInf:16,2300,7,435;goodsPrc:300,9" << true << "435" << "7" << "1" << "";
        QTest::newRow("type 16 of a metal without a day's price: nothing, for the clerk to type")
            << "serInf:16,2300,7,null;goodsPrc:300,9" << true << "0" << "7" << "1" << "";
        // The limit itself passes (0.8) and 0.79 does not; there is no upper bound, so 1.5 passes.
        // Type 1 takes the fourth serInf value, 580, as its price.
        QTest::newRow("one discount row: its start and its limit")
            << "serInf:1,2300,7,580;discount:0.95,0.8" << true << "580" << "7" << "0.95" << "0.8:1,0.79:0,1.5:1,0:0";
        // Without a policy the start is 1 and the limit 0, so only negative multipliers are
        // refused.
        QTest::newRow("two discount rows: no policy")
            << "serInf:1,2300,7,580;discount:0.95,0.8;discount:0.9,0.85" << true << "580" << "7" << "1"
            << "0:1,0.01:1,0.5:1,-0.01:0";
        // Initialize does not hold the start against the limit: 0.7 is set, though CheckDiscount
        // refuses that same 0.7.
        QTest::newRow("a start below the limit is still the start")
            << "serInf:1,2300,7,580;discount:0.7,0.8" << true << "580" << "7" << "0.7" << "0.7:0,0.8:1";
        // This still counts as success, but the discount stays 0 instead of 1: the policy row is
        // not applied either.
        QTest::newRow("no sale type: nothing but the name")
            << "serInf:null,2300,7;goodsPrc:300,9;discount:0.95,0.8" << true << "0" << "0" << "0" << "";
        QTest::newRow("no piece: failed") << "goodsPrc:300,9" << false << "0" << "0" << "0" << "";
        QTest::newRow("a Null list price: failed before anything is set")
            << "serInf:4,2300,7;goodsPrc:null,9" << false << "0" << "0" << "0" << "";
        // Price, labour and discount are set in that order, and a failure does not roll back: 300
        // stays, the rest remain 0.
        QTest::newRow("a Null list labour: failed after the price")
            << "serInf:12,2300,7;goodsPrc:300,null" << false << "300" << "0" << "0" << "";
        // An empty discount result would give 1 and succeed; only a missing one fails.
        QTest::newRow("no discount result: failed after price and labour")
            << "serInf:1,2300,7,580;omit:discount" << false << "580" << "7" << "0" << "";
    }
    void strategy()
    {
        QFETCH(QString, rows);
        QFETCH(bool, ok);
        QFETCH(QString, price);
        QFETCH(QString, wage);
        QFETCH(QString, discount);
        QFETCH(QString, checks);
        answer(rows);
        tav::ScopedRecordingDialogs rec;
        SellingStrategy s;
        // The answers do not depend on these arguments; of them only the piece number is seen
        // again, through Name().
        QCOMPARE(s.Initialize(QStringLiteral("P0001"), QDate::currentDate(), QString(), QStringLiteral("D020101")), ok);
        if (!ok)
            QVERIFY(tav::Err::pending());
        // Checked for failed cases too: the name is set whether or not Initialize succeeds.
        QCOMPARE(s.Name(), QStringLiteral("P0001"));
        QCOMPARE(decimalText(s.SalePrice()), price);
        QCOMPARE(decimalText(s.SaleWage()), wage);
        QCOMPARE(decimalText(s.Discount()), discount);
        // Initialize shows no dialog even when it fails; the failure is only left pending in Err.
        QVERIFY(rec->texts().isEmpty());
        const QString refusal = SharedHelper().GetLocalMessage(42001);
        for (const QString& check : checks.split(u',', Qt::SkipEmptyParts)) {
            // Cleared so that each multiplier is judged by its own message alone.
            rec->clear();
            const bool passes = check.section(u':', 1) == u"1";
            QCOMPARE(s.CheckDiscount(*tav::Decimal::parse(check.section(u':', 0, 0))), passes);
            QCOMPARE(rec->texts(), passes ? QStringList() : QStringList{refusal});
        }
    }

    // Writing the discount goes through the check: a refused value leaves the one before.
    void discountWrite()
    {
        answer(QStringLiteral("serInf:1,2300,7,580;discount:0.95,0.8"));
        tav::ScopedRecordingDialogs rec;
        SellingStrategy s;
        QVERIFY(s.Initialize(QStringLiteral("P0001"), QDate::currentDate(), QString(), QStringLiteral("D020101")));
        QVERIFY(!s.SetDiscount(*tav::Decimal::parse("0.7")));
        QCOMPARE(decimalText(s.Discount()), QStringLiteral("0.95"));
        // Exactly one message: the refused write reports 42001 itself, as CheckDiscount does.
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetLocalMessage(42001)});
        // 0.85 lies between the limit 0.8 and the start 0.95, so a write may go below the start.
        QVERIFY(s.SetDiscount(*tav::Decimal::parse("0.85")));
        QCOMPARE(decimalText(s.Discount()), QStringLiteral("0.85"));
        // price and labour are taken as written
        s.SetSalePrice(tav::Decimal(-5));
        s.SetSaleWage(tav::Decimal(0));
        QCOMPARE(decimalText(s.SalePrice()), QStringLiteral("-5"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated .moc has to be included here,
// after the class.
QTEST_MAIN(TestSellingStrategy)
#include "tst_selling_strategy.moc"
