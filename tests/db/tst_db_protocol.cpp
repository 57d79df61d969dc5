// The server's protocol helpers as the client meets them: request documents of every layout the
// client writes, values, messages, number series, look-ups without letter case, grid layouts, and
// one function per name. Helpers without a client-called function of their own are reached through
// small test-only wrappers created in this test's database copy.

#include "DataAccessor.h"
#include "Decimal.h"
#include "MessageSeam.h"
#include "PgConnection.h"
#include "TestDb.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <thread>

namespace {

// Builds the argument list for database calls. Procedures take it as alternating names and values,
// as in L({"doc", doc, "mode", mode}), while a plain statement with $1 takes just the values in
// order.
QVariantList L(std::initializer_list<QVariant> v) { return QVariantList(v); }

// Turns a cell into text for comparison. Numbers go through the decimal type, so a numeric column
// is written in its own decimal form and not in that of a floating point number.
QString text(const QVariant& v)
{
    // Strings skip the decimal path, whatever toDecimal would make of them: a code such as "01"
    // has to keep its leading zero, or the expected "01,02,03,04" of the code list would not
    // match.
    if (auto d = tav::toDecimal(v); d && v.typeId() != QMetaType::QString)
        return d->toString();
    return v.toString();
}

// Joins one field of all rows with commas, in the order the server returned them, so a comparison
// checks the sorting too. A null record set gives the same empty text as one without rows: check
// for null first where the difference matters.
QString column(const tav::RecordSetPtr& rs, const QString& field)
{
    QStringList out;
    for (int r = 0; rs && r < rs->count(); ++r)
        out << text(rs->value(r, field));
    return out.join(QLatin1Char(','));
}

// Run once by the superuser. The role switch in the middle makes tavaro_owner own the tables and
// wrappers that follow; the wrappers are security definer, so tavaro_app needs no more than
// execute. Mode 1 prints plain text values, the other modes print JSON, which is why typed rows
// show remark="x" in quotes and an empty date as null. A row without attributes prints as {}. The
// counter 'Long' starts at 123, so its next number is 124.
const char* const kFixture = R"SQL(
insert into tbDeptLevel values ('D02', '华南区', 'Root1', 2), ('D0201', '广州', 'D02', 1), ('D0202', '深圳', 'D02', 2);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D020101', '天河店', 'D0201', 'D02', 2), ('D020102', '北京路店', 'D0201', 'D02', 3),
  ('D020201', '福田店', 'D0202', 'D02', 4), ('DX', '无区域店', '', '', 5);
insert into tbStoreBox values ('D02010101', '黄金柜', 'D020101', 1, 0), ('D02010102', '钻石柜', 'D020101', 2, 0),
  ('D0201010101', '一号盘', 'D02010101', 1, 1), ('D0201010102', '二号盘', 'D02010101', 2, 1),
  ('D0201010201', '三号盘', 'D02010102', 1, 1);
-- goods on their way from 福田店 to 天河店
insert into tbGoods (ser_no, goods_name) values ('T1', '足金戒指');
insert into tbGoodsMove (bill_no, dept_no, out_dept_no, in_dept_no) values ('DB1', 'D020201', 'D020201', 'D020101');
insert into tbGoodsStock (ser_no, dept_no, in_transit_no, qty) values ('T1', 'D020101', 'DB1', 1);
insert into tbNumber values ('Long', 'L', 123);
insert into tbNumberSeries (name, form_name, pre_rule) values ('IncomeNo', 'frmGoodsIn', '='),
  ('goodsStockCheck', 'frmGoodsIn', '='), ('Short', 'frmGoodsIn', '=S'), ('Long', 'frmGoodsIn', '='),
  ('Race', 'frmGoodsIn', '=R,H')
on conflict (name) do nothing;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('Income_type', '01', '营业外收入') on conflict do nothing;
insert into tbSystemMessage values ('t.swap', '{1} 与 {0}');

set role tavaro_owner;
create table t_doc (bill_no citext not null default '', seq_no integer not null default 0,
  ser_no citext not null default '', qty numeric(18,4) not null default 0, wgt numeric(18,4) not null default 0,
  cost numeric(18,4) not null default 0, check_status smallint not null default 0, remark text not null default '',
  bill_date timestamp(0), begin_date date);
-- the same table read by a reader written for it, as the bill tables are
create table t_doc_w (like t_doc including defaults);
select fn_doc_reader_write('t_doc_w');
-- a document read as the helpers read it: mode 1 untyped (fn_doc_raw), 2 as a header (fn_doc_main),
-- else as the grid rows of t_doc (fn_doc_rows); each row as key=value pairs in key order.
-- written 1 reads t_doc_w.
create function sp_t_doc(doc text default null, mode integer default null, key_field text default null,
                         form text default null, written integer default 0)
returns table (ord integer, pairs text) language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  t regclass := case when $5 = 1 then 't_doc_w' else 't_doc' end;
begin
  if $2 = 1 then
    return query select d.ord, coalesce((select string_agg(k || '=' || v, ';' order by k) from jsonb_each_text(d.attrs) x(k, v)), '{}')
                   from fn_doc_raw($1) d order by d.ord;
  elsif $2 = 2 then
    return query select 1, coalesce((select string_agg(k || '=' || v::text, ';' order by k) from jsonb_each(fn_doc_main($1, t, $4)) x(k, v)), '{}');
  else
    return query select (r ->> '_ord')::int, coalesce((select string_agg(k || '=' || v::text, ';' order by k) from jsonb_each(r - '_ord') x(k, v)), '{}')
                   from fn_doc_rows($1, t, $4, coalesce($3, '')) r;
  end if;
end $$;
create function sp_t_value(kind text default null, value text default null)
returns table (result text) language plpgsql stable security definer set search_path = public, pg_temp
as $$
begin
  return query select case $1 when 'date' then to_char(fn_parse_date($2), 'YYYY-MM-DD HH24:MI:SS')
                              when 'num' then fn_num($2)::text
                              else fn_like_escape($2) end;
end $$;
create function sp_t_raise(key text default null, a0 text default null, a1 text default null)
returns void language plpgsql stable security definer set search_path = public, pg_temp
as $$ begin perform fn_raise($1, $2, $3); end $$;
grant execute on function sp_t_doc(text, integer, text, text, integer), sp_t_value(text, text), sp_t_raise(text, text, text)
  to tavaro_app;
)SQL";

} // namespace

// Runs the server's functions through the client's own data layer and compares the results as
// text. Qt Test calls the slots in the order they are declared, and all of them share the one
// database made in initTestCase, so counters, parameters and tables changed by one slot are what
// the next one finds. A slot that changes a parameter puts it back, and the one that alters
// t_doc_w comes after the document tests. Slots ending in _data feed the slot of the same name.
class TestDbProtocol : public QObject
{
    Q_OBJECT
    QString db;

    // Calls a procedure by name on the shared connection. A refused call gives a null record set,
    // and tav::Err::current() then holds the message, its key (hint) and the SQL state; read them
    // before the next call.
    tav::RecordSetPtr call(const QString& proc, const QVariantList& params = {})
    {
        return SharedDataAccessor()->ExecuteProcedureOnly(proc, params);
    }
    // The rows of a document as "pairs" joined by '|'; "error:<key>" when it is refused.
    // written: read through the reader written for the table (the bill tables' way), else the
    // generic pass; both must give the same rows and refusals.
    QString readDocument(const QString& doc, int mode, const QString& key = {}, const QString& form = {},
                         bool written = false)
    {
        // All five parameters are sent by name. An empty key or form goes to the server as an
        // empty value, which the wrapper hands on: no key column, or no window to look up rights
        // for.
        auto rs = call(QStringLiteral("sp_t_doc"),
                       L({"doc", doc, "mode", mode, "key_field", key, "form", form, "written", written ? 1 : 0}));
        // The hint carries the message key, so expectations name a key such as
        // main.document.invalid and do not depend on the Chinese wording.
        if (!rs)
            return QStringLiteral("error:") + tav::Err::current().hint;
        QStringList rows;
        for (int r = 0; r < rs->count(); ++r) {
            if (rs->value(r, QStringLiteral("ord")).toInt() != r + 1)
                return QStringLiteral("rows out of order");
            rows << rs->value(r, QStringLiteral("pairs")).toString();
        }
        // No rows give an empty text, while one row without attributes gives "{}". The layout
        // tests rely on that difference.
        return rows.join(QLatin1Char('|'));
    }
    // Draws the next number of a series and returns it, or "error:" with the message key. A
    // successful draw moves the counter on, so the order of calls decides the numbers expected.
    QString draw(const QVariant& name, const QVariant& pre, const QVariant& length)
    {
        // as the number service draws: on the caller's own open connection
        auto da = SharedDataAccessor();
        // A connection that cannot be opened gives a text of its own, so it cannot be mistaken for
        // a refusal by the number service.
        if (!da->OpenConnection())
            return QStringLiteral("error:closed");
        auto rs = da->ExecuteProcedureRS(QStringLiteral("sp_number_get"),
                                         L({"name", name, "pre_char", pre, "length", length}));
        // Closed on success and on refusal alike. The record set and the error are read after
        // this, so closing must disturb neither of them.
        da->CloseConnection();
        return rs ? rs->value(0, QStringLiteral("keyvalue")).toString()
                  : QStringLiteral("error:") + tav::Err::current().hint;
    }

private slots:
    // Qt Test runs this before the other slots and skips them all when a check here fails. The
    // order matters: the database must exist before the fixture goes in, and the fixture must be
    // in before the shared connection and the login use it.
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        // The script holds Chinese names, so it is read as UTF-8. On failure the server's own
        // error text is shown, as it is the one hint to which statement of the long script
        // stopped.
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
    }

    // Raw layouts, read without a table: values stay text, attribute names come back in lower case
    // and the pairs are sorted by name. Line breaks and blanks between attributes or elements must
    // make no difference.
    void documentLayouts_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("rows");
        // Entities are decoded once: &amp; becomes &, and &#13;&#10; becomes a real line break
        // inside the value. Bill_No comes back as bill_no.
        QTest::newRow("header") << "<ROOT><DETAIL\r\nBill_No=\"RK0001\"\r\ncheck_status=\"0\"\r\n"
                                   "remark=\"a&amp;b &lt;c&gt; &quot;q&quot;&#13;&#10;2\"\r\n></DETAIL></ROOT>"
                                << "bill_no=RK0001;check_status=0;remark=a&b <c> \"q\"\r\n2";
        // An element without attributes still counts as a row, shown as "{}". Compare "detail
        // without rows", where the root holds no element and the result is empty.
        QTest::newRow("header without fields") << "<ROOT><DETAIL\r\n></DETAIL></ROOT>" << "{}";
        QTest::newRow("detail") << "<ROOT>\r\n<DETAIL\r\nseq_no=\"1\"\r\nser_no=\"A1\"\r\n></DETAIL>"
                                   "<DETAIL\r\nseq_no=\"2\"\r\nser_no=\"A2\"\r\n></DETAIL></ROOT>"
                                << "seq_no=1;ser_no=A1|seq_no=2;ser_no=A2";
        QTest::newRow("detail without rows") << "<ROOT>\r\n</ROOT>" << "";
        QTest::newRow("selected rows") << "<ROOT>\r\n<DETAIL ser_no=\"A1\" qty=\"1\" ></DETAIL>\r\n"
                                          "<DETAIL ser_no=\"A2\" qty=\"1\" ></DETAIL>\r\n</ROOT>"
                                       << "qty=1;ser_no=A1|qty=1;ser_no=A2";
        QTest::newRow("component library") << "<ROOT>\r\n<DETAIL bill_no=\"XS1\" \r\nser_no=\"A1\" \r\n></DETAIL> \r\n"
                                               "<DETAIL bill_no=\"XS1\" \r\nser_no=\"A2\" \r\n></DETAIL> \r\n</ROOT> \r\n"
                                            << "bill_no=XS1;ser_no=A1|bill_no=XS1;ser_no=A2";
        QTest::newRow("component library without items") << "<ROOT>\r\n<DETAIL ></DETAIL> \r\n</ROOT> \r\n" << "{}";
        QTest::newRow("grid layout") << "<ROOT>\r\n<DETAIL \r\nsplit_index=\"0\"\r\ncolumn_name=\"splits_size\"\r\n"
                                        "width=\"9000\"\r\norder=\"0\"\r\n></DETAIL>\r\n</ROOT>\r\n"
                                     << "column_name=splits_size;order=0;split_index=0;width=9000";
        // Attribute values in single quotes are read like those in double quotes.
        QTest::newRow("report field list") << "<ROOT>\r\n<DETAIL seq_no='1' field_name='bill_no'></DETAIL>\r\n"
                                              "<DETAIL seq_no='2' field_name='amt'></DETAIL>\r\n</ROOT>"
                                           << "field_name=bill_no;seq_no=1|field_name=amt;seq_no=2";
        // An empty text is a document without rows, not a refusal. Text that is no document, such
        // as ser_no=A1, is refused further down.
        QTest::newRow("empty") << "" << "";
    }
    // Mode 1 knows no table, so there is no written reader to compare with here.
    void documentLayouts()
    {
        QFETCH(QString, doc);
        QFETCH(QString, rows);
        QCOMPARE(readDocument(doc, 1), rows);
    }

    void typedRows_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("rows");
        // the grid sends every row of its array, the empty ones after the last filled row included
        QTest::newRow("rows without key or content skipped, renumbered, typed")
            << "<ROOT>\r\n<DETAIL\r\nseq_no=\"7\"\r\nser_no=\"A1\"\r\nqty=\"1\"\r\nwgt=\"1,234.500\"\r\nremark=\" x \"\r\n"
               "begin_date=\"\"\r\ngoods_name=\"not a column\"\r\n></DETAIL>"
               "<DETAIL\r\nseq_no=\"0\"\r\nser_no=\"\"\r\nqty=\"0\"\r\nwgt=\"0.000\"\r\nremark=\"\"\r\nbegin_date=\"\"\r\n"
               "goods_name=\"\"\r\n></DETAIL>"
               "<DETAIL\r\nseq_no=\"3\"\r\nser_no=\" a2 \"\r\nqty=\" .5\"\r\nwgt=\"0\"\r\nremark=\"\"\r\n"
               "begin_date=\"2024/1/2\"\r\ngoods_name=\"\"\r\n></DETAIL>"
               "<DETAIL\r\nseq_no=\"4\"\r\nser_no=\"\"\r\nqty=\"0\"\r\nwgt=\"0\"\r\nremark=\"\"\r\nbegin_date=\"\"\r\n"
               "goods_name=\"\"\r\n></DETAIL></ROOT>"
            << 0 << "ser_no" << "frmGoodsIn"
            << "begin_date=null;qty=1;remark=\"x\";seq_no=7;ser_no=\"A1\";wgt=1234.500|"
               "begin_date=\"2024-01-02\";qty=0.5;remark=\"\";seq_no=3;ser_no=\"a2\";wgt=0";
        // a row that holds a value but lost its key is a line, refused naming it, never dropped
        QTest::newRow("a row with a value and no key refused")
            << "<ROOT>\r\n<DETAIL\r\nseq_no=\"1\"\r\nser_no=\"A1\"\r\nqty=\"1\"\r\n></DETAIL>"
               "<DETAIL\r\nseq_no=\"2\"\r\nser_no=\"\"\r\nqty=\"2\"\r\nremark=\"no key\"\r\n></DETAIL></ROOT>"
            << 0 << "ser_no" << "frmGoodsIn" << "error:main.document.lineNoKey";
        QTest::newRow("grid without key: only blank rows skipped")
            << "<ROOT>\r\n<DETAIL\r\nseq_no=\"1\"\r\nqty=\" 0\"\r\nremark=\"\"\r\ncheck_status=\"False\"\r\n></DETAIL>"
               "<DETAIL\r\nseq_no=\"2\"\r\nqty=\"0\"\r\nremark=\"kept\"\r\ncheck_status=\"0\"\r\n></DETAIL>"
               "<DETAIL\r\nseq_no=\"3\"\r\nqty=\"0.00\"\r\nremark=\" \"\r\ncheck_status=\"0\"\r\n></DETAIL></ROOT>"
            << 0 << "" << "frmGoodsIn" << "check_status=0;qty=0;remark=\"kept\";seq_no=2";
        // A check box is stored as -1 or 0: "True" and "-1" both become -1, and an empty value
        // becomes 0 because the column takes no null.
        QTest::newRow("check boxes")
            << "<ROOT><DETAIL ser_no=\"A\" check_status=\"True\"></DETAIL><DETAIL ser_no=\"B\" check_status=\"-1\"></DETAIL>"
               "<DETAIL ser_no=\"C\" check_status=\"\"></DETAIL></ROOT>"
            << 0 << "ser_no" << "" << "check_status=-1;ser_no=\"A\"|check_status=-1;ser_no=\"B\"|check_status=0;ser_no=\"C\"";
        // The form name decides whether the cost is taken over. This case and the next send the
        // same document and differ in the form alone.
        QTest::newRow("cost taken with the cost right")
            << "<ROOT><DETAIL ser_no=\"A\" cost=\"5\"></DETAIL></ROOT>" << 0 << "ser_no" << "frmGoodsIn"
            << "cost=5;ser_no=\"A\"";
        // Without the right the cost is left out of the row silently; the line itself is still
        // accepted. Code that saves such a row must cope with the key being absent.
        QTest::newRow("cost dropped without it")
            << "<ROOT><DETAIL ser_no=\"A\" cost=\"5\"></DETAIL></ROOT>" << 0 << "ser_no" << "frmNoRightsRow"
            << "ser_no=\"A\"";
        // Read as a header (mode 2), the document gives its one row even when nothing is filled
        // in: an empty bill_no and a zero quantity are kept. The timestamp comes back in the JSON
        // form with a T, and create_man_name is dropped as it is no column.
        QTest::newRow("a header is never skipped as blank")
            << "<ROOT><DETAIL\r\nbill_no=\"\"\r\nqty=\" 0\"\r\nremark=\"\"\r\nbill_date=\"2024-03-05 17:08:09\"\r\n"
               "create_man_name=\"张三\"\r\n></DETAIL></ROOT>"
            << 2 << "" << "frmGoodsIn" << "bill_date=\"2024-03-05T17:08:09\";bill_no=\"\";qty=0;remark=\"\"";
        // An empty document read as a header gives an empty object and no error.
        QTest::newRow("no header") << "" << 2 << "" << "" << "{}";
        // what the written reader leaves to the generic pass
        QTest::newRow("names in capitals")
            << "<ROOT><DETAIL SER_NO=\"A\" Qty=\"2\" remark=\"x=y\"></DETAIL></ROOT>" << 0 << "ser_no" << ""
            << "qty=2;remark=\"x=y\";ser_no=\"A\"";
        // Signs, exponents and surrounding blanks are accepted: "+2" is 2, "1e2" is 100 and " 3 "
        // is 3. The check box also takes "true" in lower case.
        QTest::newRow("numbers in other forms")
            << "<ROOT><DETAIL ser_no=\"A\" qty=\"+2\" wgt=\"1e2\" cost=\" 3 \" check_status=\"true\"></DETAIL></ROOT>"
            << 0 << "ser_no" << "frmGoodsIn" << "check_status=-1;cost=3;qty=2;ser_no=\"A\";wgt=100";
        QTest::newRow("a line only another attribute fills")
            << "<ROOT><DETAIL seq_no=\"1\" qty=\"0\" goods_name=\"x\"></DETAIL>"
               "<DETAIL seq_no=\"2\" qty=\"-0.0\" remark=\"False\"></DETAIL></ROOT>"
            << 0 << "" << "" << "qty=0;seq_no=1";
        // With a numeric key the text "0" is a key that is present, so the first line stays with
        // seq_no 0. The second line has neither key nor content and is skipped.
        QTest::newRow("a key of another kind")
            << "<ROOT><DETAIL seq_no=\"0\" ser_no=\"A\"></DETAIL><DETAIL seq_no=\"\" ser_no=\"\"></DETAIL></ROOT>"
            << 0 << "seq_no" << "" << "seq_no=0;ser_no=\"A\"";
    }
    // Each document is read twice with one expectation: by the generic pass over t_doc, then by
    // the reader written for t_doc_w. A change to one of the readers has to be matched in the
    // other.
    void typedRows()
    {
        QFETCH(QString, doc);
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(QString, form);
        QFETCH(QString, rows);
        QCOMPARE(readDocument(doc, mode, key, form), rows);
        QCOMPARE(readDocument(doc, mode, key, form, true), rows);
    }

    // Documents refused as a whole, each with the message key the client gets. The first group
    // breaks the XML form, the next goes over a limit, and the last is well formed but holds a
    // value that does not fit its column.
    void refusedDocuments_data()
    {
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("key");
        QTest::newRow("element not closed") << "<ROOT><DETAIL ser_no=\"A\"></ROOT>" << "main.document.invalid";
        // XML allows an attribute name once per element, so the server never has to choose between
        // the two values.
        QTest::newRow("attribute twice") << "<ROOT><DETAIL ser_no=\"A\" ser_no=\"B\"></DETAIL></ROOT>" << "main.document.invalid";
        QTest::newRow("unescaped ampersand") << "<ROOT><DETAIL remark=\"A & B\"></DETAIL></ROOT>" << "main.document.invalid";
        QTest::newRow("value without quotes") << "<ROOT><DETAIL qty=1></DETAIL></ROOT>" << "main.document.invalid";
        QTest::newRow("no document") << "ser_no=A1" << "main.document.invalid";
        // XML names are case sensitive, so root is not ROOT, although attribute names inside the
        // elements are taken in either case.
        QTest::newRow("other root") << "<root><DETAIL ser_no=\"A\"></DETAIL></root>" << "main.document.invalid";
        QTest::newRow("rows without root") << "<DETAIL ser_no=\"A\"></DETAIL>" << "main.document.invalid";
        // A document with a definition part is refused whole, so entities declared by the sender
        // are never expanded into values.
        QTest::newRow("entity definitions")
            << "<!DOCTYPE r [<!ENTITY a \"aaaa\">]><ROOT><DETAIL ser_no=\"&a;\"></DETAIL></ROOT>" << "main.document.invalid";
        // refused before it is read: over the row limit (5,000) or the size limit (8 MB)
        QString rows = QStringLiteral("<ROOT>");
        // Lines of about 30 characters make some 1.3 million characters in all. That is well below
        // 8 MB, so the row limit has to be the one that answers.
        for (int i = 0; i < 40000; ++i)
            rows += QStringLiteral("<DETAIL ser_no=\"A%1\"></DETAIL>").arg(i);
        QTest::newRow("40,000 rows") << rows + QStringLiteral("</ROOT>") << "main.document.tooLarge";
        // One single row, so the size limit answers. Its 9,437,184 characters lie above 8 MB
        // (8,388,608 bytes) and still below the parser's own limit of 10,000,000, which has a test
        // of its own below.
        QTest::newRow("9 MB") << QStringLiteral("<ROOT><DETAIL ser_no=\"A\" remark=\"%1\"></DETAIL></ROOT>")
                                     .arg(QString(9 * 1024 * 1024, QLatin1Char('x')))
                              << "main.document.tooLarge";
        QTest::newRow("number that is none") << "<ROOT><DETAIL ser_no=\"A\" qty=\"abc\"></DETAIL></ROOT>" << "main.number.invalid";
        // seq_no is an integer column, which ends at 2,147,483,647. The value is a proper number
        // but too large, and must give the same message as text that is no number, not
        // PostgreSQL's own range error.
        QTest::newRow("number too large for its column")
            << "<ROOT><DETAIL ser_no=\"A\" seq_no=\"99999999999\"></DETAIL></ROOT>" << "main.number.invalid";
        // The form is right but February 2024 has 29 days, so the calendar is checked as well as
        // the pattern.
        QTest::newRow("date that does not exist")
            << "<ROOT><DETAIL ser_no=\"A\" bill_date=\"2024-02-30\"></DETAIL></ROOT>" << "main.date.invalid";
    }
    // Both readers must refuse with the same key, so the client shows the same message whichever
    // way a table is read.
    void refusedDocuments()
    {
        QFETCH(QString, doc);
        QFETCH(QString, key);
        for (bool written : {false, true}) {
            QCOMPARE(readDocument(doc, 0, QStringLiteral("ser_no"), {}, written), QStringLiteral("error:") + key);
            // P0001 is the state PostgreSQL gives an exception raised by a function's own code.
            // Another state would mean that a raw engine error had reached the client.
            QCOMPARE(tav::Err::current().sqlState, QStringLiteral("P0001"));
        }
    }

    // The XML parser refuses a value over 10,000,000 bytes with a raw English error: the size limit
    // must answer first, in Chinese, however high docMaxMB is set.
    void sizeLimitAnswersBeforeTheParserWhateverTheSetting()
    {
        // Raises the configured limit far above the document's size, so the setting can no longer
        // be what refuses it.
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbParam set key_value = '200' where key_id = 'docMaxMB'")).ok);
        // The value alone has 10,000,010 characters, just past the parser's limit of 10,000,000
        // bytes.
        const QString doc = QStringLiteral("<ROOT><DETAIL ser_no=\"A\" remark=\"%1\"></DETAIL></ROOT>")
                                .arg(QString(10 * 1000 * 1000 + 10, QLatin1Char('x')));
        // The results are collected first and compared after the setting is back. A failed
        // QCOMPARE leaves the function at once and would otherwise leave 200 MB in force for the
        // slots that follow.
        QStringList got;
        for (bool written : {false, true})
            got << readDocument(doc, 0, QStringLiteral("ser_no"), {}, written);
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbParam set key_value = '8' where key_id = 'docMaxMB'")).ok);
        QCOMPARE(got, QStringList({QStringLiteral("error:main.document.tooLarge"),
                                   QStringLiteral("error:main.document.tooLarge")}));
    }

    // Single values through the three helpers for dates, numbers and LIKE patterns. A refused
    // value shows as "error:" and the message key.
    void values_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        QTest::newRow("date") << "date" << "2024-03-05" << "2024-03-05 00:00:00";
        // Blanks around the value are ignored, an hour may have one digit, and missing seconds
        // become 00.
        QTest::newRow("date and minutes") << "date" << " 2024-03-05 7:08 " << "2024-03-05 07:08:00";
        QTest::newRow("date with slashes and time") << "date" << "2024/3/5 9:05:01" << "2024-03-05 09:05:01";
        // Date and time may follow each other without a blank: the first ten characters are the
        // date and the rest is the time.
        QTest::newRow("archive version form") << "date" << "2024-03-0517:08:09" << "2024-03-05 17:08:09";
        // A bare number counts days from 1899-12-30, so 2 is 1900-01-01, and 1900 days before the
        // start is 1894-10-17.
        QTest::newRow("day number -1900") << "date" << "-1900" << "1894-10-17 00:00:00";
        // The fraction is the part of the day gone by: 45356 is 2024-03-05 and .5 adds twelve
        // hours.
        QTest::newRow("day number with time") << "date" << "45356.5" << "2024-03-05 12:00:00";
        QTest::newRow("day number with plus") << "date" << "+2" << "1900-01-01 00:00:00";
        // The last day a four-digit year can hold. One more, 2958466, would fall in the year 10000
        // and is refused.
        QTest::newRow("last day number of the range") << "date" << "2958465" << "9999-12-31 00:00:00";
        QTest::newRow("day number beyond the range") << "date" << "2958466" << "error:main.date.invalid";
        QTest::newRow("two signs") << "date" << "--5" << "error:main.date.invalid";
        QTest::newRow("year 0") << "date" << "0000-01-01" << "error:main.date.invalid";
        // An empty date gives null and no error, which reads here as an empty text.
        QTest::newRow("empty date") << "date" << "" << "";
        QTest::newRow("month 13") << "date" << "2024-13-01" << "error:main.date.invalid";
        QTest::newRow("29 February of 2023") << "date" << "2023-02-29" << "error:main.date.invalid";
        // With the day first the text could mean 5 March or 3 May, so it is refused and not
        // guessed at.
        QTest::newRow("day first") << "date" << "05/03/2024" << "error:main.date.invalid";
        // PostgreSQL itself accepts words such as "today" as a date. The helper must refuse them,
        // so the text cannot simply be cast.
        QTest::newRow("words") << "date" << "today" << "error:main.date.invalid";
        QTest::newRow("number box text") << "num" << " 12.5" << "12.5";
        QTest::newRow("fraction without zero") << "num" << "-.25" << "-0.25";
        // The comma is dropped and the decimals stay as typed: 1,234.50 becomes 1234.50, not
        // 1234.5.
        QTest::newRow("group separators") << "num" << "1,234.50" << "1234.50";
        // An empty number is 0, while an empty date is null.
        QTest::newRow("empty number") << "num" << "" << "0";
        QTest::newRow("not a number") << "num" << "12a" << "error:main.number.invalid";
        // NaN is a valid numeric in PostgreSQL, so a plain cast would let it through; the helper
        // has to turn it away itself.
        QTest::newRow("NaN") << "num" << "NaN" << "error:main.number.invalid";
        // The percent sign, the underscore and the backslash each get a backslash in front, so a
        // search finds them as plain characters. Without the C++ escapes, 50%_a\b becomes
        // 50\%\_a\\b.
        QTest::newRow("like pattern") << "like" << "50%_a\\b" << "50\\%\\_a\\\\b";
    }
    // The kind picks the helper inside sp_t_value: date, num, or the LIKE escape for anything
    // else.
    void values()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, result);
        auto rs = call(QStringLiteral("sp_t_value"), L({"kind", kind, "value", value}));
        QCOMPARE(rs ? rs->value(0, 0).toString() : QStringLiteral("error:") + tav::Err::current().hint, result);
    }

    void messagesFillPlaceholdersOnce()
    {
        // The template is "{1} 与 {0}", and the value for {0} is itself the text "{1}". Filling in
        // one pass gives "B 与 {1}"; replacing one placeholder after the other could fill the
        // inserted "{1}" again and give "B 与 B".
        QVERIFY(!call(QStringLiteral("sp_t_raise"), L({"key", "t.swap", "a0", "{1}", "a1", "B"})));
        QCOMPARE(tav::Err::current().description, QStringLiteral("B 与 {1}"));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("t.swap"));
        QCOMPARE(tav::Err::current().sqlState, QStringLiteral("P0001"));
        // A key without a stored message is shown as it stands, so the user still sees something
        // that can be looked up.
        QVERIFY(!call(QStringLiteral("sp_t_raise"), L({"key", "no.such.message"})));
        QCOMPARE(tav::Err::current().description, QStringLiteral("no.such.message"));
    }

    // Draws that share the counters of one database and run from top to bottom, so a row that
    // expects a second number depends on the one before it. The length counts the digits after the
    // prefix, not the whole number.
    void numbers_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("pre");
        QTest::addColumn<QVariant>("length");
        QTest::addColumn<QString>("number");
        // Bill series cannot be drawn through this call: the request is refused with billSeries
        // and gets no number.
        QTest::newRow("bill numbers only in the save")
            << QVariant("GoodsIn") << QVariant("RK") << QVariant(8) << "error:main.number.billSeries";
        // Letter case and a trailing blank in the name must not get round the refusal above.
        QTest::newRow("bill series in other case")
            << QVariant("goodsin ") << QVariant("rk") << QVariant(8) << "error:main.number.billSeries";
        QTest::newRow("series of no window") << QVariant("Nobody") << QVariant("N") << QVariant(3) << "error:main.number.unknown";
        // the serial template (YYMM[metal_no]) as the server fills it today, for a line without a metal
        const QString month = QDate::currentDate().toString(QStringLiteral("yyMM"));
        QTest::newRow("serial numbers") << QVariant("SerNo") << QVariant(month) << QVariant(6) << month + "000001";
        // Takes up the counter of the row above despite the other spelling, hence 000002 and not a
        // second 000001.
        QTest::newRow("same series in other case") << QVariant("serno ") << QVariant(month) << QVariant(6)
                                                   << month + "000002";
        QTest::newRow("serial prefix of another year") << QVariant("SerNo") << QVariant("1703") << QVariant(6)
                                                       << "error:main.number.prefix";
        // The month is right but XYZ is no metal on record, so the part of the prefix after the
        // date is checked too.
        QTest::newRow("serial prefix of a metal nobody keeps") << QVariant("SerNo") << QVariant(month + "XYZ")
                                                               << QVariant(6) << "error:main.number.prefix";
        // The prefix must be an existing income kind. The fixture makes sure of kind 01, and its
        // first number with two digits is 01, giving 0101; kind 77 does not exist.
        QTest::newRow("income item of a kind") << QVariant("IncomeNo") << QVariant("01") << QVariant(2) << "0101";
        QTest::newRow("income item of no kind") << QVariant("IncomeNo") << QVariant("77") << QVariant(2)
                                                << "error:main.number.prefix";
        // The fixture lets the series Short take the prefix S alone, so Q is refused before a
        // counter is started.
        QTest::newRow("a prefix the series does not take") << QVariant("Short") << QVariant("Q") << QVariant(3)
                                                           << "error:main.number.prefix";
        // An empty prefix is valid where the rule of the series names none; the number is then
        // nothing but the twelve digits.
        QTest::newRow("no prefix") << QVariant("goodsStockCheck") << QVariant("") << QVariant(12) << "000000000001";
        // A negative length means no padding: the counter 1 follows the prefix as it is.
        QTest::newRow("negative length") << QVariant("Short") << QVariant("S") << QVariant(-3) << "S1";
        // The fixture leaves this counter at 123. The next number, 124, has three digits and is
        // not cut to the length of 2, since dropping a digit would repeat an earlier number.
        QTest::newRow("counter longer than the length") << QVariant("Long") << QVariant("L") << QVariant(2) << "L124";
        // A null name is refused as an empty argument.
        QTest::newRow("no name") << QVariant() << QVariant("A") << QVariant(3) << "error:main.argument.empty";
    }
    void numbers()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, pre);
        QFETCH(QVariant, length);
        QFETCH(QString, number);
        QCOMPARE(draw(name, pre, length), number);
    }

    // Without a template row the windows number serials with the prefix "1": the server takes it, and
    // only it.
    void serialTemplateOfNoRow()
    {
        // Takes the template away, so the server has to fall back to the fixed prefix.
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbParam where key_id = 'SerPrefix'")).ok);
        // The prefix 1 followed by eight digits, nine characters in all.
        QCOMPARE(draw(QStringLiteral("SerNo"), QStringLiteral("1"), 8), QStringLiteral("100000001"));
        QCOMPARE(draw(QStringLiteral("SerNo"), QStringLiteral("2"), 8), QStringLiteral("error:main.number.prefix"));
        // Puts the template row back, so slots added after this one find the serial rules in place
        // again.
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbParam (key_id, key_value, type, remark) "
                                                     "values ('SerPrefix', 'YYMM[metal_no]', 8, '')")).ok);
    }

    // Four tills draw 60 numbers each from one series at the same time. The 240 numbers must all
    // differ.
    void concurrentDrawsNeverCollide()
    {
        constexpr int kThreads = 4, kDraws = 60;
        // Sized before the threads start and never resized while they run. Each thread writes to
        // its own index alone, so no lock is needed.
        std::vector<QStringList> drawn(kThreads);
        std::vector<QString> failures(kThreads);
        std::vector<std::thread> threads;
        // The thread number is captured by value, because the loop changes t while the threads
        // already run. Everything else is shared by reference and outlives them, as they are
        // joined below.
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                // Every thread has a connection of its own: the draws have to meet in the server,
                // not queue up on one shared connection in the client.
                ServerDataConnection c;
                if (c.InitConnection(testdb::serverAddress(), testdb::env().clientUser, testdb::env().clientPassword, db) != 1) {
                    // A failure is noted and checked later on the main thread, since QVERIFY in
                    // here would leave just the lambda and not the test function.
                    failures[t] = QStringLiteral("no connection");
                    return;
                }
                for (int i = 0; i < kDraws; ++i) {
                    auto rs = c.ExecuteProcedureRS(QStringLiteral("sp_number_get"),
                                                   L({"name", "Race", "pre_char", "R", "length", 6}));
                    if (!rs) {
                        failures[t] = tav::Err::current().description;
                        return;
                    }
                    drawn[t] << rs->value(0, QStringLiteral("keyvalue")).toString();
                }
                c.CloseConnection();
            });
        // All threads must have ended before their lists are read.
        for (auto& th : threads)
            th.join();
        // A set keeps equal numbers once, so a number drawn twice would bring the size below 240.
        QSet<QString> all;
        for (int t = 0; t < kThreads; ++t) {
            QVERIFY2(failures[t].isEmpty(), qPrintable(failures[t]));
            for (const QString& n : drawn[t])
                all.insert(n);
        }
        QCOMPARE(all.size(), kThreads * kDraws);
        // The series began at 1 and reached 240. This needs the prefix R untouched until here, so
        // no earlier slot may draw from Race with it.
        QVERIFY(all.contains(QStringLiteral("R000001")) && all.contains(QStringLiteral("R000240")));
    }

    // A number drawn inside a transaction left open holds nothing: another till draws the next one at
    // once. A counter an administrator sets back or moves on is where the next number comes from.
    void anOpenDrawHoldsNothing()
    {
        // Two connections under one login stand for two tills: one keeps its transaction open
        // while the other draws.
        const QString token = testdb::login();
        auto open = testdb::clientConnection(db, token);
        auto other = testdb::clientConnection(db, token);
        QVERIFY(open && other);
        QVERIFY(open->exec(QStringLiteral("begin")).ok);
        // Takes H001 and leaves the transaction open on purpose.
        QVERIFY(open->exec(QStringLiteral("select * from sp_number_get(name => 'Race', pre_char => 'H', length => 3)")).ok);
        // Should the open draw hold a lock, the second draw fails after three seconds and does not
        // hang the test run. The setting lasts for the session, so it also covers the later draw
        // on this connection.
        QVERIFY(other->exec(QStringLiteral("set statement_timeout = '3s'")).ok);
        const auto next = other->exec(QStringLiteral("select * from sp_number_get(name => 'Race', pre_char => 'H', length => 3)"));
        QVERIFY2(next.ok, qPrintable(next.error.description));
        // Rolling back does not return H001. The other till has H002, so the next draw gives H003;
        // gaps are accepted for the sake of not waiting.
        QVERIFY(open->exec(QStringLiteral("rollback")).ok);
        QCOMPARE(draw(QStringLiteral("Race"), QStringLiteral("H"), 3), QStringLiteral("H003"));
        // last_no is the last number given out, so setting it to 41 makes the next one 42.
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbNumber set last_no = 41 where name = 'Race' and pre_char = 'H'")).ok);
        QCOMPARE(draw(QStringLiteral("Race"), QStringLiteral("H"), 3), QStringLiteral("H042"));
        // Setting the counter back works the same way: after 7 comes 8, even though higher numbers
        // were already given out.
        QVERIFY(testdb::superExec(db, QStringLiteral("update tbNumber set last_no = 7 where name = 'Race' and pre_char = 'H'")).ok);
        QCOMPARE(draw(QStringLiteral("Race"), QStringLiteral("H"), 3), QStringLiteral("H008"));
        // whoever sets the counter, a setting of his own session does not keep the series from following it
        {
            auto admin = testdb::superConnection(db);
            QVERIFY(admin);
            // The last argument false keeps the setting for the whole session, so it is in force
            // when the update below runs.
            QVERIFY(admin->exec(QStringLiteral("select set_config('tavaro.number_draw', 'on', false)")).ok);
            QVERIFY(admin->exec(QStringLiteral("update tbNumber set last_no = 20 where name = 'Race' and pre_char = 'H'")).ok);
        }
        QCOMPARE(draw(QStringLiteral("Race"), QStringLiteral("H"), 3), QStringLiteral("H021"));

        // made-up prefixes start no counter: each is refused at once, and nothing is left behind; another
        // till draws on
        const auto counters = [this] {
            return testdb::superValue(db, QStringLiteral("select count(*) from pg_class where relnamespace = "
                                                         "'tavaro_number'::regnamespace")).toInt();
        };
        const int before = counters();
        QVERIFY(open->exec(QStringLiteral("begin")).ok);
        // Forty prefixes, Z0 to Z39, none of which the rule of Race allows; it takes R and H.
        for (int i = 0; i < 40; ++i) {
            const auto r = open->exec(QStringLiteral("select * from sp_number_get(name => 'Race', pre_char => 'Z%1', length => 3)").arg(i));
            QVERIFY(!r.ok);
            QCOMPARE(r.error.hint, QStringLiteral("main.number.prefix"));
            // PostgreSQL refuses further statements in a transaction after an error, so it is
            // rolled back and a new one begun. That also leaves a transaction open when the other
            // till draws below.
            QVERIFY(open->exec(QStringLiteral("rollback")).ok);
            QVERIFY(open->exec(QStringLiteral("begin")).ok);
        }
        const auto meanwhile = other->exec(QStringLiteral("select * from sp_number_get(name => 'Race', pre_char => 'H', length => 3)"));
        QVERIFY2(meanwhile.ok, qPrintable(meanwhile.error.description));
        QVERIFY(open->exec(QStringLiteral("rollback")).ok);
        QCOMPARE(counters(), before);
    }

    // Arguments come in another letter case, some with blanks around them, and must still find the
    // stored rows. The values are compared in the order the server returns them.
    void lookupsIgnoreLetterCase_data()
    {
        QTest::addColumn<QString>("proc");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("values");
        QTest::newRow("departments of a group and level")
            << "sp_dept_get" << L({"level1_no", "d02", "level_no", "d0201", "dept_no", ""}) << "dept_no" << "D020101,D020102";
        QTest::newRow("one department") << "sp_dept_get" << L({"dept_no", " d020201 "}) << "dept_name" << "福田店";
        QTest::newRow("employee's department") << "sp_emplDeptInf_Get" << L({"empl_no", "admin"}) << "dept_no" << "D010101";
        QTest::newRow("counters") << "sp_store_get" << L({"dept_no", "d020101"}) << "store_no" << "D02010101,D02010102";
        // With a counter given, its own trays are returned; the next case leaves the counter out
        // and gets the trays of all counters of the department.
        QTest::newRow("trays of a counter")
            << "sp_box_get" << L({"dept_no", "d020101", "store_no", "d02010101"}) << "box_no" << "D0201010101,D0201010102";
        QTest::newRow("trays of a department")
            << "sp_box_get" << L({"dept_no", "D020101"}) << "box_no" << "D0201010101,D0201010102,D0201010201";
        // The fixture has T1 on its way from D020201 to D020101 under the move DB1, so D020201
        // comes first, ahead of the lower number D010101. The receiving department is not in its
        // own list.
        QTest::newRow("sending departments, goods in transit first")
            << "sp_outdept_get" << L({"dept_no", "d020101"}) << "out_dept_no" << "D020201,D010101,D020102,DX";
        QTest::newRow("own rights") << "SP_RIGHT_QUERY" << L({"empl_no", "admin", "model_no", "FRMGOODSIN"}) << "allow_run" << "-1";
        QTest::newRow("department right")
            << "sp_query_right" << L({"empl_no", "Admin", "model_no", "frmgoodsin"}) << "right_level" << "1";
        QTest::newRow("code list") << "sp_query_ini" << L({"data_field", "RIGHT_LEVEL"}) << "name" << "全部部门,本区域,本级别,本部门";
        QTest::newRow("code list of another name")
            << "sp_query_ini" << L({"data_field", "out_faccount_type_no"}) << "code" << "01,02,03,04";
        QTest::newRow("list named by the field") << "sp_query_ini" << L({"data_field", "sk1"}) << "code" << "1,3,5,7,15";
        // This list is read from the department levels and not from fixed codes: it contains 华南区,
        // which the fixture adds.
        QTest::newRow("query source") << "sp_query_ini" << L({"data_field", "DEPT_LEVEL1_NO"}) << "name" << "总部,华南区";
        // An unknown field gives an empty list and no error, so a drop-down without a source
        // simply stays empty.
        QTest::newRow("no source") << "sp_query_ini" << L({"data_field", "no_such_field"}) << "code" << "";
    }
    void lookupsIgnoreLetterCase()
    {
        QFETCH(QString, proc);
        QFETCH(QVariantList, params);
        QFETCH(QString, field);
        QFETCH(QString, values);
        auto rs = call(proc, params);
        // Checked before column() is used, which would show a refused call as an empty list and
        // let the case "no source" pass by mistake.
        QVERIFY2(rs, qPrintable(tav::Err::current().description));
        QCOMPARE(column(rs, field), values);
        if (proc == QLatin1String("sp_query_ini"))
            QCOMPARE(rs->fieldCount(), 2); // drop-downs bind exactly code and name
    }

    // The same rule for statements the client writes itself: a bound value in another letter case
    // must find the row without lower() or similar in the statement.
    void plainStatementsIgnoreLetterCase()
    {
        auto da = SharedDataAccessor();
        auto rs = da->Execute(QStringLiteral("select dept_name from tbDept where dept_no = $1"), false, L({"d020101"}));
        QVERIFY(rs);
        QCOMPARE(column(rs, QStringLiteral("dept_name")), QStringLiteral("天河店"));
        rs = da->Execute(QStringLiteral("select model_name from tbModel where model_no = $1"), false, L({"FRMGOODSIN"}));
        QCOMPARE(column(rs, QStringLiteral("model_name")), QStringLiteral("入库单"));
    }

    // Stores and shows grid layouts, one step building on the other: each show lists what the
    // stores before it have left behind.
    void gridLayouts()
    {
        // Stores one layout and returns the key of the refusal, or an empty text when it was
        // accepted. The procedure gives no result to look at, so the pending error is what tells
        // the two apart.
        auto store = [&](const QString& form, const QString& grid, const QString& table, const QString& doc) {
            SharedDataAccessor()->ExecuteProcedureNoResult(
                QStringLiteral("sp_GridConfig_oprt"),
                L({"empl_no", "ADMIN", "model_no", form, "grid_name", grid, "table_name", table, "detail", doc}));
            return tav::Err::pending() ? tav::Err::current().hint : QString();
        };
        // Lists all layouts of a form, one text per row: grid, split, column, width, order and the
        // table column flag, separated by blanks.
        auto show = [&](const QString& form) {
            auto rs = call(QStringLiteral("sp_GridConfig_show"), L({"empl_no", "ADMIN", "model_no", form}));
            QStringList rows;
            for (int r = 0; rs && r < rs->count(); ++r) {
                QStringList cells;
                for (const char* f : {"grid_name", "split_index", "column_name", "width", "order", "is_table_column"})
                    cells << text(rs->value(r, QLatin1String(f)));
                rows << cells.join(QLatin1Char(' '));
            }
            return rows;
        };
        // Writes one element the way the grid does. Each arg() fills the lowest numbers still
        // open: split takes %1, column and width together take %2 and %3, and order takes %4.
        auto element = [](int split, const QString& column, const QString& width, int order) {
            return QStringLiteral("<DETAIL \r\nsplit_index=\"%1\"\r\ncolumn_name=\"%2\"\r\nwidth=\"%3\"\r\norder=\"%4\"\r\n></DETAIL>\r\n")
                .arg(split).arg(column, width).arg(order);
        };
        // The first element, splits_size, carries the width of the split itself under the same
        // attributes as a column. The fractional width 812.5 must survive storing.
        const QString layout = QStringLiteral("<ROOT>\r\n") + element(0, QStringLiteral("splits_size"), QStringLiteral("9000"), 0)
                               + element(0, QStringLiteral("ser_no"), QStringLiteral("1440"), 0)
                               + element(0, QStringLiteral("goods_type_name"), QStringLiteral("-1"), 1)
                               + element(1, QStringLiteral("Metal_Wgt"), QStringLiteral("812.5"), 12) + QStringLiteral("</ROOT>\r\n");
        QCOMPARE(store(QStringLiteral("frmGoodsIn"), QStringLiteral("listGrid"), QStringLiteral("tbGoodsIn_dtl_tmp"),
                       QStringLiteral("<ROOT></ROOT>")), QString());
        // stored again under other letter case: replaces the first
        QCOMPARE(store(QStringLiteral("FRMGOODSIN"), QStringLiteral("LISTGRID"), QStringLiteral("tbGoodsIn_dtl_tmp"), layout), QString());
        // the grid's line table comes from the registry, whatever table name the grid carries
        QCOMPARE(show(QStringLiteral("frmgoodsin")),
                 (QStringList{"listGrid 0 splits_size 9000 0 0", "listGrid 0 ser_no 1440 0 0",
                              "listGrid 0 goods_type_name -1 1 -1", "listGrid 1 Metal_Wgt 812.5 12 0"}));
        // else the stored table name; an unknown table keeps every column sent
        QCOMPARE(store(QStringLiteral("frmMine"), QStringLiteral("listMine"), QStringLiteral("tbDept"),
                       QStringLiteral("<ROOT>") + element(0, QStringLiteral("dept_name"), QStringLiteral("10"), 0)
                           + element(0, QStringLiteral("dept_name_x"), QStringLiteral("10"), 1) + QStringLiteral("</ROOT>")),
                 QString());
        // The table does not exist, so there is nothing to check the column against; x must come
        // back with the flag 0 and not be dropped.
        QCOMPARE(store(QStringLiteral("frmMine"), QStringLiteral("listOther"), QStringLiteral("tbNoSuchTable"),
                       QStringLiteral("<ROOT>") + element(0, QStringLiteral("x"), QStringLiteral("10"), 0) + QStringLiteral("</ROOT>")),
                 QString());
        // dept_name_x is kept with the flag -1, while dept_name gets 0. Storing listOther has left
        // listMine alone.
        QCOMPARE(show(QStringLiteral("frmMine")),
                 (QStringList{"listMine 0 dept_name 10 0 0", "listMine 0 dept_name_x 10 1 -1", "listOther 0 x 10 0 0"}));
        // refused documents are not stored; an empty document removes the layout
        QCOMPARE(store(QStringLiteral("frmMine"), QStringLiteral("listMine"), QString(), QStringLiteral("<ROOT><DETAIL width=\"1\"></ROOT>")),
                 QStringLiteral("main.document.invalid"));
        // Well-formed XML, but the width is no number. The whole layout is refused, with the key
        // for numbers and not the one for documents.
        QCOMPARE(store(QStringLiteral("frmMine"), QStringLiteral("listMine"), QString(),
                       QStringLiteral("<ROOT><DETAIL width=\"wide\"></DETAIL></ROOT>")),
                 QStringLiteral("main.number.invalid"));
        // A layout without a form name could never be found again, so it is refused.
        QCOMPARE(store(QString(), QStringLiteral("listMine"), QString(), QStringLiteral("<ROOT></ROOT>")),
                 QStringLiteral("main.argument.empty"));
        QCOMPARE(store(QStringLiteral("frmMine"), QStringLiteral("listOther"), QString(), QString()), QString());
        // The two rows are those of listMine: the refused stores have not touched it, and the
        // empty document has removed listOther.
        QCOMPARE(show(QStringLiteral("frmMine")).size(), 2);
    }

    // PostgreSQL allows several functions of one name with different arguments, and a call by name
    // could then be ambiguous or reach an old form. The query lists such names; the backslash
    // makes the underscore in the pattern a plain character.
    void oneFunctionPerName()
    {
        auto rs = testdb::superExec(db, QStringLiteral(
            "select coalesce(string_agg(proname, ','), '') from (select p.proname from pg_proc p "
            "join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public' "
            "where p.proname like 'sp\\_%' or p.proname like 'rpt\\_%' group by p.proname having count(*) > 1) d"));
        // An empty list is expected. Comparing the text and not a count makes a failure print the
        // names concerned.
        QCOMPARE(rs.rows->value(0, 0).toString(), QString());
        // and every function runs as the owner with a search path the caller cannot shadow, except the
        // plain expressions the client may not call, which the planner writes into their callers'
        // queries (the rule rank, the token hash, a receipt line's material totals)
        rs = testdb::superExec(db, QStringLiteral(
            "select coalesce(string_agg(p.proname, ','), '') from pg_proc p "
            "join pg_namespace n on n.oid = p.pronamespace and n.nspname = 'public' "
            "where p.proowner = 'tavaro_owner'::regrole and p.prokind = 'f' and p.proname not like 'sp\\_t\\_%' "
            "and p.proname not in ('fn_rule_rank', 'fn_token_hash', 'fn_goodsinmaterial_totals') "
            "and (not p.prosecdef or not coalesce(p.proconfig, '{}') @> '{\"search_path=public, pg_temp\"}')"));
        // Lists functions that lack security definer or the exact search path. The coalesce
        // matters: a function without settings has a null there, the comparison would be null too,
        // and the function would drop out of the list unseen. The wrappers of this test are left
        // out by their sp_t_ prefix.
        QCOMPARE(rs.rows->value(0, 0).toString(), QString());
    }

    // A column added after the reader was written: the reader steps aside and the new column is
    // read (last, as it changes the table).
    void readerWrittenForOtherColumnsStepsAside()
    {
        // grade is sent before the column exists, so the first read ignores it like any other
        // attribute that is no column.
        const QString doc = QStringLiteral("<ROOT><DETAIL ser_no=\"A\" qty=\"2\" grade=\"7\"></DETAIL></ROOT>");
        QCOMPARE(readDocument(doc, 0, QStringLiteral("ser_no"), {}, true), QStringLiteral("qty=2;ser_no=\"A\""));
        QVERIFY(testdb::superExec(db, QStringLiteral("alter table t_doc_w add column grade integer not null default 0")).ok);
        // The same document now gives grade as well. A reader that kept to its old columns would
        // lose the value without an error.
        QCOMPARE(readDocument(doc, 0, QStringLiteral("ser_no"), {}, true),
                 QStringLiteral("grade=7;qty=2;ser_no=\"A\""));
    }
    // A message key seeded by two files with different texts shows whichever file ran first: each
    // key has one text, whoever seeds it.
    void messageKeysSeededWithOneTextEach()
    {
        // Reads the seed scripts from the source tree and not the database, where a key has one
        // text left and a clash can no longer be seen.
        const QDir seed(QStringLiteral(TAVARO_SOURCE_DIR "/db/seed"));
        const QStringList files = seed.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        // Matches the start of a value row: a quoted key, a comma and a quoted text in which ''
        // stands for one quote. Both must be on the same line of the script to be found.
        static const QRegularExpression row(QStringLiteral(R"(\(\s*'([^']+)'\s*,\s*'((?:[^']|'')*)')"));
        QHash<QString, QPair<QString, QString>> seen; // key (lower case) -> text, file
        QStringList clashes;
        for (const QString& name : files) {
            QFile f(seed.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Carried from line to line, because one insert spans many lines. Rows of inserts into
            // other tables look alike and must not be taken for messages.
            bool inMessages = false;
            for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
                if (line.contains(QStringLiteral("insert into tbSystemMessage"), Qt::CaseInsensitive))
                    inMessages = true;
                if (inMessages) {
                    // A line may hold several rows, so all matches are taken and not just the
                    // first.
                    for (auto it = row.globalMatch(line); it.hasNext();) {
                        const auto m = it.next();
                        // Keys that differ in letter case alone count as the same key.
                        const QString key = m.captured(1).toLower();
                        const auto before = seen.constFind(key);
                        // The first text seen is kept with its file. The same text again is fine;
                        // a different one is noted with both files, and the search goes on, so one
                        // run shows all clashes.
                        if (before == seen.cend())
                            seen.insert(key, {m.captured(2), name});
                        else if (before->first != m.captured(2))
                            clashes << QStringLiteral("%1: %2 (%3) / %4 (%5)")
                                           .arg(m.captured(1), before->first, before->second, m.captured(2), name);
                    }
                }
                // The statement ends with a semicolon at the end of a line. This is checked after
                // the rows are read, so those on the last line still count.
                if (line.trimmed().endsWith(u';'))
                    inMessages = false;
            }
        }
        // Guards the search itself: if the pattern stopped matching the scripts, nothing would be
        // found, there would be no clashes, and the test would pass without having checked
        // anything.
        QVERIFY(seen.contains(QStringLiteral("main.operate.noright")));
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
        // Compares one key with the database, so the text read from the scripts is known to be the
        // one that was really stored.
        QCOMPARE(testdb::superValue(db, QStringLiteral("select message from tbSystemMessage "
                                                       "where message_id = 'main.moveBillByNo.error'")).toString(),
                 seen.value(QStringLiteral("main.movebillbyno.error")).first);
    }

    // A test's set-up through the superuser must not fail unseen: the failing statement is reported.
    void superuserStatementThatFailsIsReported()
    {
        // Must come before the statement, as it announces the warning. Qt Test fails the function
        // when the warning does not appear, which is what proves the report. Both word orders are
        // accepted.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("no_such_table.*does not exist|does not exist.*no_such_table")));
        QVERIFY(!testdb::superExec(db, QStringLiteral("delete from no_such_table")).ok);
    }
};

// Needs no window system: the test runs with a core application alone. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDbProtocol)
#include "tst_db_protocol.moc"
