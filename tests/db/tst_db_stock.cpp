// Stock postings and ledgers: taking and putting stock, the cut of counted and weighed rows, one
// place per single piece, concurrent takes, and the reversal of a bill's flows. The helpers are
// internal, so the tests drive them the way every bill model does: a test-only model "TestStock"
// whose posting function runs one helper per line, checked and unchecked through its
// SP_TestStock_CHECK as the client role with a logged-in session.

#include "DataAccessor.h"
#include "Decimal.h"
#include "ServerDataConnection.h"
#include "TestDb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const char* const kFixture_stk = R"SQL(
set role tavaro_owner;
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2), ('D010103', '二号店', 'D0101', 'D01', 3);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('D01010201', '黄金柜', 'D010102', 1, 0), ('D0101020101', '一号盘', 'D01010201', 1, 1),
  ('D0101020102', '二号盘', 'D01010201', 2, 1),
  ('D01010301', '黄金柜', 'D010103', 1, 0), ('D0101030101', '一号盘', 'D01010301', 1, 1);
insert into tbGoods (ser_no, goods_id, goods_name, stock_manage_no, is_single, wgt, metal_wgt, cost) values
  ('A1024', 'AUR001', '足金戒指', 5, -1, 3.5, 3.5, 2000),
  ('CH001', 'AUCH01', '足金链', 1, 0, 200, 190, 100000),
  ('AG001', 'AGR001', '银戒指', 0, 0, 90, 0, 900),
  ('MT001', 'MTR001', '计件计重', 2, 0, 40, 40, 400);
insert into tbVIP (vip_no, vip_name, dept_no) values ('V001', '王芳', 'D010102');
insert into tbcustomer (cust_no, cust_name) values ('C00001', '金辉');
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no) values ('0101', '现金', '01');

create table tbTestStock (
  bill_no      citext not null primary key,
  bill_date    timestamp(0) without time zone not null default localtimestamp(0),
  dept_no      citext not null references tbDept (dept_no),
  remark       text not null default '',
  check_status smallint not null default 0,
  create_man   citext not null default '',
  create_date  timestamp(0) without time zone,
  edit_man     citext not null default '',
  edit_date    timestamp(0) without time zone,
  check_man    citext not null default '',
  check_date   timestamp(0) without time zone
);
create table tbTestStock_dtl (
  bill_no    citext not null references tbTestStock (bill_no) on delete cascade,
  seq_no     integer not null,
  op         text not null,
  ser_no     citext not null,
  dept_no    citext not null default '',
  store_no   citext not null default '',
  box_no     citext not null default '',
  transit    citext not null default '',
  to_dept    citext not null default '',
  to_store   citext not null default '',
  to_box     citext not null default '',
  to_transit citext not null default '',
  qty        numeric not null default 0,
  wgt        numeric not null default 0,
  metal_wgt  numeric not null default 0,
  cost       numeric not null default 0,
  primary key (bill_no, seq_no)
);
create view tbTestStock_View as select h.* from tbTestStock h where (select fn_session_ok());

-- One helper per line, lines in serial order as every model visits them; remark SLOW holds the
-- locks until another session of this database waits for a lock (at most three seconds).
create function fn_post_teststock(p_bill_no citext default null, p_sign integer default null)
returns void language plpgsql volatile security definer set search_path = public, pg_temp
as $$
declare
  h tbTestStock;
  l tbTestStock_dtl;
  v_ctx jsonb;
begin
  select * into h from tbTestStock where bill_no = p_bill_no;
  if p_sign < 0 then
    perform fn_cust_reverse('TestStock', p_bill_no);
    perform fn_faccount_reverse('TestStock', p_bill_no);
    perform fn_points_reverse('TestStock', p_bill_no);
    perform fn_stock_reverse('TestStock', p_bill_no);
    return;
  end if;
  for l in select * from tbTestStock_dtl d where d.bill_no = p_bill_no order by d.ser_no, d.seq_no loop
    v_ctx := jsonb_build_object('model', 'TestStock', 'bill_no', p_bill_no, 'seq_no', l.seq_no,
                                'bill_date', h.bill_date, 'flow_type', l.op);
    case l.op
      when 'take' then
        perform fn_stock_take(l.ser_no, l.dept_no, l.store_no, l.box_no, l.transit, l.qty, l.wgt, v_ctx);
      when 'put' then
        perform fn_stock_put(l.ser_no, l.dept_no, l.store_no, l.box_no, l.transit, l.qty, l.wgt, l.metal_wgt,
                             l.cost, v_ctx);
      when 'move' then
        perform fn_stock_move(l.ser_no, l.dept_no, l.store_no, l.box_no, l.transit, l.to_dept, l.to_store, l.to_box,
                              l.to_transit, l.qty, l.wgt, v_ctx);
      when 'points' then
        perform fn_points_post(l.ser_no, '99', l.qty, l.wgt, v_ctx);
      when 'faccount' then
        perform fn_faccount_post(l.ser_no, h.dept_no, '', l.cost, v_ctx);
      when 'cust' then
        perform fn_cust_post(l.ser_no, h.dept_no, '01', '01', '', '', 0, l.qty, l.wgt, l.cost, v_ctx);
    end case;
  end loop;
  if h.remark = 'SLOW' then
    for v_tick in 1..300 loop
      exit when exists (select 1 from pg_locks lk join pg_stat_activity act on act.pid = lk.pid
                         where not lk.granted and act.datname = current_database()
                           and lk.pid <> pg_backend_pid());
      perform pg_sleep(0.01);
    end loop;
  end if;
end $$;

create function SP_TestStock_CHECK(operator text default null, keyvalue text default null,
                                   check_value integer default null)
returns setof refcursor language sql security definer set search_path = public, pg_temp
as $$ select * from fn_bill_check('TestStock', $1, $2, $3) $$;

-- A stock line completed for a department, as a save would store it.
create function sp_t_line_fill(line text default null, dept_no text default null)
returns table (filled text) language sql stable security definer set search_path = public, pg_temp
as $$ select fn_stock_line_fill($1::jsonb, $2)::text $$;

insert into tbBillModel (model, form_name, pre_char, no_length, header_table, key_field, dept_fields, has_check, kind)
values ('TestStock', 'frmTestStock', 'TS', 8, 'tbTestStock', 'bill_no', 'dept_no', 1, 'bill');
insert into tbModel (model_no, model_name, parent_model_no, seq_no, visible, in_menu)
values ('frmTestStock', '库存测试单', '', 999, 1, 0);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_print,
                         allow_check, allow_uncheck, allow_autocheck, allow_cost, allow_data)
values ('ADMIN', 'frmTestStock', 1, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1);
grant execute on function SP_TestStock_CHECK(text, text, integer) to tavaro_app;
grant execute on function sp_t_line_fill(text, text) to tavaro_app;

-- opening stock of the fixture
select fn_stock_put(s, d, '', b, '', q, w, m, c, jsonb_build_object('model', 'Fixture', 'bill_no', 'FX', 'empl_no', 'ADMIN'))
  from (values ('A1024', 'D010102', 'D0101020101', 1, 3.5, 3.5, 2000),
               ('CH001', 'D010102', 'D0101020101', 10, 200, 190, 100000),
               ('AG001', 'D010102', 'D0101020101', 20, 90, 0, 900),
               ('MT001', 'D010102', 'D0101020101', 4, 40, 40, 400)) t(s, d, b, q, w, m, c);
)SQL";

struct Line
{
    QString op = {}, ser = {}, dept = QStringLiteral("D010102"), box = {};
    QString toDept = {}, toBox = {}, toTransit = {}, transit = {};
    QString qty = QStringLiteral("0"), wgt = QStringLiteral("0"), metal = QStringLiteral("0"),
            cost = QStringLiteral("0");
};

} // namespace

class TestDbStock : public QObject
{
    Q_OBJECT
    QString db;
    QString token;
    int billCount = 0;

    void freshDatabase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture_stk), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        token = testdb::login();
        QVERIFY(!token.isEmpty());
    }
    QVariant superValue(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }
    // An unchecked bill of the test model; its number.
    QString bill(const QList<Line>& lines, const QString& remark = {}, const QString& dept = QStringLiteral("D010102"))
    {
        const QString no = QStringLiteral("TS%1").arg(++billCount, 8, 10, QLatin1Char('0'));
        QJsonArray rows;
        int seq = 0;
        for (const Line& l : lines)
            rows.append(QJsonObject{{"bill_no", no}, {"seq_no", ++seq}, {"op", l.op}, {"ser_no", l.ser},
                                    {"dept_no", l.dept}, {"store_no", ""}, {"box_no", l.box}, {"transit", l.transit},
                                    {"to_store", ""},
                                    {"to_dept", l.toDept}, {"to_box", l.toBox}, {"to_transit", l.toTransit},
                                    {"qty", l.qty}, {"wgt", l.wgt}, {"metal_wgt", l.metal}, {"cost", l.cost}});
        auto r = testdb::superExec(db, QStringLiteral("insert into tbTestStock (bill_no, dept_no, remark) values ($1, $2, $3)"),
                                   {no, dept, remark});
        if (r.ok)
            r = testdb::superExec(db,
                                  QStringLiteral("insert into tbTestStock_dtl select * from "
                                                 "jsonb_populate_recordset(null::tbTestStock_dtl, $1::jsonb)"),
                                  {QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
        if (!r.ok)
            qWarning("%s", qPrintable(r.error.description));
        return no;
    }
    // The refusal's message key, "" when the check or uncheck went through.
    QString check(const QString& no, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_TestStock_CHECK"), {"operator", QString(), "keyValue", no, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }
    // "dept/box qty wgt metal_wgt cost" of every stock row of a serial, in place order.
    QString stock(const QString& ser)
    {
        return superValue(QStringLiteral("select coalesce(string_agg(dept_no || '/' || box_no || coalesce(nullif('~' || in_transit_no, '~'), '') "
                                         "|| ' ' || qty::float8 || ' ' || wgt::float8 || ' ' || metal_wgt::float8 || ' ' || cost::float8, "
                                         "'; ' order by dept_no, box_no, in_transit_no), '') from tbGoodsStock where ser_no = $1"),
                          {ser})
            .toString();
    }
    // "qty wgt metal_wgt cost" of the bill's (first) flow.
    QString taken(const QString& no)
    {
        return superValue(QStringLiteral("select qty::float8 || ' ' || wgt::float8 || ' ' || metal_wgt::float8 || ' ' || cost::float8 "
                                         "from tbStockFlow where bill_no = $1 and sign = 1 order by flow_id limit 1"),
                          {no})
            .toString();
    }

private slots:
    void initTestCase() { freshDatabase(); }

    // The cut of a row: a single piece goes whole; weighed goods leave by weight, counted goods by
    // quantity, code 2 needs both; cost and metal weight leave in proportion; a row used up goes
    // whole. Every check is undone by its uncheck, which must restore the row exactly.
    void takeCutsRows_data()
    {
        QTest::addColumn<QString>("ser");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("wgt");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("left");
        const QString stockMsg = QStringLiteral("main.billCheck.errorStock");
        QTest::newRow("single piece goes whole") << "A1024" << "" << "1" << "0" << "" << "1 3.5 3.5 2000" << "";
        QTest::newRow("single piece typed in lower case") << "a1024" << "" << "1" << "0" << "" << "1 3.5 3.5 2000" << "";
        QTest::newRow("single piece on the named tray") << "A1024" << "D0101020101" << "1" << "0" << "" << "1 3.5 3.5 2000" << "";
        QTest::newRow("single piece not on that tray") << "A1024" << "D0101020102" << "1" << "0" << stockMsg << "" << "";
        QTest::newRow("single piece asked twice") << "A1024" << "" << "2" << "0" << stockMsg << "" << "";
        QTest::newRow("weighed: part by weight") << "CH001" << "" << "1" << "50" << "" << "1 50 47.5 25000"
                                                 << "D010102/D0101020101 9 150 142.5 75000";
        QTest::newRow("weighed: all of the weight") << "CH001" << "" << "0" << "200" << "" << "10 200 190 100000" << "";
        QTest::newRow("weighed: no weight given") << "CH001" << "" << "1" << "0" << stockMsg << "" << "";
        QTest::newRow("weighed: more than there is") << "CH001" << "" << "0" << "200.0001" << stockMsg << "" << "";
        QTest::newRow("counted: part by quantity") << "AG001" << "" << "5" << "0" << "" << "5 0 0 225"
                                                   << "D010102/D0101020101 15 90 0 675";
        QTest::newRow("counted: the last pieces take the weight") << "AG001" << "" << "20" << "0" << ""
                                                                  << "20 90 0 900" << "";
        QTest::newRow("counted: more than there is") << "AG001" << "" << "21" << "0" << stockMsg << "" << "";
        QTest::newRow("count and weight: both there") << "MT001" << "" << "1" << "10" << "" << "1 10 10 100"
                                                      << "D010102/D0101020101 3 30 30 300";
        QTest::newRow("count and weight: weight short") << "MT001" << "" << "1" << "41" << stockMsg << "" << "";
        QTest::newRow("unknown serial") << "ZZ999" << "" << "1" << "0" << stockMsg << "" << "";
    }
    void takeCutsRows()
    {
        QFETCH(QString, ser);
        QFETCH(QString, box);
        QFETCH(QString, qty);
        QFETCH(QString, wgt);
        QFETCH(QString, refusal);
        QFETCH(QString, flow);
        QFETCH(QString, left);
        const QString before = stock(ser);
        const QString no = bill({Line{.op = "take", .ser = ser, .box = box, .qty = qty, .wgt = wgt}});
        QCOMPARE(check(no, 1), refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(stock(ser), before);
            QCOMPARE(superValue(QStringLiteral("select count(*) from tbStockFlow where bill_no = $1"), {no}).toInt(), 0);
            return;
        }
        QCOMPARE(taken(no), flow);
        QCOMPARE(stock(ser), left);
        QCOMPARE(check(no, 0), QString());
        QCOMPARE(stock(ser), before);
    }

    void refusalNamesTheSerial()
    {
        const QString no = bill({Line{.op = "take", .ser = "a1024", .box = "D0101020102", .qty = "1"}});
        QCOMPARE(check(no, 1), QStringLiteral("main.billCheck.errorStock"));
        // the text with the serial, never the bare key
        QCOMPARE(tav::Err::current().description, QStringLiteral("库存不足或商品不在库，不能审核： A1024"));
        // the message's own text, as the table holds it, with the serial in its place
        const QString autoNo = bill({Line{.op = "take", .ser = "A1024", .box = "D0101020102", .qty = "1"}}, "AUTO");
        QCOMPARE(check(autoNo, 1), QStringLiteral("main.billCheck.errorStock"));
        QString text = superValue(QStringLiteral("select message from tbSystemMessage "
                                                 "where message_id = 'main.billCheck.errorStock'"))
                           .toString();
        if (text.isEmpty())
            text = QStringLiteral("main.billCheck.errorStock {0}");
        else if (!text.contains(QLatin1String("{0}")))
            text += QStringLiteral(" {0}");
        QCOMPARE(tav::Err::current().description, text.replace(QLatin1String("{0}"), QLatin1String("A1024")));
    }

    void singlePieceStandsInOnePlace()
    {
        // a second place for a piece in stock is refused; a batch may stand in many places
        const QString twice = bill({Line{.op = "put", .ser = "A1024", .dept = "D010103", .box = "D0101030101",
                                         .qty = "1", .wgt = "3.5"}});
        QCOMPARE(check(twice, 1), QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(stock(QStringLiteral("A1024")), QStringLiteral("D010102/D0101020101 1 3.5 3.5 2000"));
        const QString batch = bill({Line{.op = "put", .ser = "AG001", .dept = "D010103", .box = "D0101030101",
                                         .qty = "2", .wgt = "9", .cost = "90"}});
        QCOMPARE(check(batch, 1), QString());
        QCOMPARE(superValue(QStringLiteral("select store_no from tbGoodsStock where ser_no = 'AG001' and dept_no = 'D010103'"))
                     .toString(),
                 QStringLiteral("D01010301")); // the tray's counter completes the place
        QCOMPARE(check(batch, 0), QString());
    }

    void concurrentTakesOfOnePiece()
    {
        const QString a = bill({Line{.op = "take", .ser = "A1024", .qty = "1"}}, "SLOW");
        const QString b = bill({Line{.op = "take", .ser = "A1024", .qty = "1"}}, "SLOW");
        int ok = 0;
        QStringList refused;
        const QString checkSql =
            QStringLiteral("select * from sp_teststock_check(operator => $1, keyvalue => $2, "
                           "check_value => $3)");
        for (const auto& r : testdb::concurrently(
                 db, {{token, checkSql, {QString(), a, 1}}, {token, checkSql, {QString(), b, 1}}})) {
            if (r.ok)
                ++ok;
            else
                refused << r.error.description;
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("库存不足或商品不在库，不能审核： A1024")});
        QCOMPARE(stock(QStringLiteral("A1024")), QString());
        QCOMPARE(superValue(QStringLiteral("select count(*) from tbStockFlow where bill_no in ($1, $2)"), {a, b}).toInt(), 1);
        const QString winner = superValue(QStringLiteral("select bill_no from tbTestStock where check_status = 1 "
                                                         "and bill_no in ($1, $2)"),
                                          {a, b})
                                   .toString();
        QCOMPARE(check(winner, 0), QString());
        QCOMPARE(stock(QStringLiteral("A1024")), QStringLiteral("D010102/D0101020101 1 3.5 3.5 2000"));
    }

    void reversalRefusedAfterLaterMove()
    {
        // the piece moved to another tray, then on into transit to another shop
        const QString first = bill({Line{.op = "move", .ser = "A1024", .box = "D0101020101", .toDept = "D010102",
                                         .toBox = "D0101020102", .qty = "1"}});
        QCOMPARE(check(first, 1), QString());
        const QString later = bill({Line{.op = "move", .ser = "A1024", .box = "D0101020102", .toDept = "D010103",
                                         .toBox = "D0101030101", .toTransit = "DB0001", .qty = "1"}});
        QCOMPARE(check(later, 1), QString());
        QCOMPARE(stock(QStringLiteral("A1024")), QStringLiteral("D010103/D0101030101~DB0001 1 3.5 3.5 2000"));

        QCOMPARE(check(first, 0), QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(stock(QStringLiteral("A1024")), QStringLiteral("D010103/D0101030101~DB0001 1 3.5 3.5 2000"));
        // undone newest first, each reversal pointing at the flow it undoes
        QCOMPARE(check(later, 0), QString());
        QCOMPARE(check(first, 0), QString());
        QCOMPARE(stock(QStringLiteral("A1024")), QStringLiteral("D010102/D0101020101 1 3.5 3.5 2000"));
        QCOMPARE(superValue(QStringLiteral("select count(*) from tbStockFlow r join tbStockFlow f on f.flow_id = r.reverses "
                                           "where r.sign = -1 and f.bill_no in ($1, $2) and r.bill_no = f.bill_no"),
                            {first, later})
                     .toInt(),
                 2);

        // a batch: what a bill put must still be there
        const QString put = bill({Line{.op = "put", .ser = "CH001", .dept = "D010103", .box = "D0101030101",
                                       .qty = "2", .wgt = "40", .metal = "38", .cost = "20000"}});
        QCOMPARE(check(put, 1), QString());
        const QString sale = bill({Line{.op = "take", .ser = "CH001", .dept = "D010103", .qty = "1", .wgt = "25"}},
                                  QString(), QStringLiteral("D010103"));
        QCOMPARE(check(sale, 1), QString());
        QCOMPARE(check(put, 0), QStringLiteral("main.billCheck.errorStock"));
        QCOMPARE(check(sale, 0), QString());
        QCOMPARE(check(put, 0), QString());
        QCOMPARE(stock(QStringLiteral("CH001")), QStringLiteral("D010102/D0101020101 10 200 190 100000"));
    }

    void otherLedgers()
    {
        // points: earned, then spent by another bill; the earning can no longer be undone
        const QString earn = bill({Line{.op = "points", .ser = "V001", .qty = "100", .wgt = "100"}});
        QCOMPARE(check(earn, 1), QString());
        const QString spend = bill({Line{.op = "points", .ser = "V001", .qty = "-80"}});
        QCOMPARE(check(spend, 1), QString());
        QCOMPARE(superValue(QStringLiteral("select current_point::float8 || '/' || sum_point::float8 from tbVIP_points "
                                           "where vip_no = 'V001' and points_type_no = '99'"))
                     .toString(),
                 QStringLiteral("20/100"));
        const QString overspend = bill({Line{.op = "points", .ser = "V001", .qty = "-21"}});
        QCOMPARE(check(overspend, 1), QStringLiteral("main.points.shortage"));
        QCOMPARE(check(earn, 0), QStringLiteral("main.points.shortage"));
        QCOMPARE(check(spend, 0), QString());
        QCOMPARE(check(earn, 0), QString());
        QCOMPARE(superValue(QStringLiteral("select current_point::float8 || '/' || sum_point::float8 from tbVIP_points "
                                           "where vip_no = 'V001'"))
                     .toString(),
                 QStringLiteral("0/0"));

        // accounts: booked and undone; the ledger nets to zero
        const QString cash = bill({Line{.op = "faccount", .ser = "0101", .cost = "500"}});
        QCOMPARE(check(cash, 1), QString());
        QCOMPARE(check(cash, 0), QString());
        QCOMPARE(superValue(QStringLiteral("select sum(sign * amount)::float8 || '/' || count(*) from tbFAccountFlow "
                                           "where bill_no = $1"),
                            {cash})
                     .toString(),
                 QStringLiteral("0/2"));

        // partners: a flow a settlement has cleared keeps its bill checked
        const QString owe = bill({Line{.op = "cust", .ser = "C00001", .cost = "1200"}});
        QCOMPARE(check(owe, 1), QString());
        testdb::superExec(db, QStringLiteral("update tbCustAccountFlow set settled_by = 'JS00000001' where bill_no = $1"),
                          {owe});
        QCOMPARE(check(owe, 0), QStringLiteral("main.bill.settled"));
        testdb::superExec(db, QStringLiteral("update tbCustAccountFlow set settled_by = '' where bill_no = $1"), {owe});
        QCOMPARE(check(owe, 0), QString());
    }

    void lineFilledFromPieceAndStock()
    {
        auto fill = [&](const QString& line) -> QJsonObject {
            auto rs = SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_t_line_fill"),
                                                                 {"line", line, "dept_no", "D010102"});
            if (!rs || !rs->count())
                return {{"refused", tav::Err::current().hint}};
            return QJsonDocument::fromJson(rs->value(0, 0).toString().toUtf8()).object();
        };
        // what the client sent in server-owned columns is replaced; the cost is the share taken
        const QJsonObject l = fill(QStringLiteral(R"({"ser_no":"ch001","qty":"1","wgt":"50","cost":"1",
                                                      "goods_name":"x","box_no":""})"));
        QCOMPARE(l.value("ser_no").toString(), QStringLiteral("CH001"));
        QCOMPARE(l.value("goods_name").toString(), QStringLiteral("足金链"));
        QCOMPARE(l.value("box_no").toString(), QStringLiteral("D0101020101"));
        QCOMPARE(l.value("store_no").toString(), QStringLiteral("D01010201"));
        QCOMPARE(l.value("cost").toDouble(), 25000.0);
        QCOMPARE(l.value("metal_wgt").toDouble(), 47.5);
        QCOMPARE(l.value("wgt").toString(), QStringLiteral("50"));
        QCOMPARE(fill(QStringLiteral(R"({"ser_no":"nope","qty":"1"})")).value("refused").toString(),
                 QStringLiteral("main.serNo.notExists"));
        QCOMPARE(fill(QStringLiteral(R"({"ser_no":"CH001","qty":"1","wgt":"500"})")).value("refused").toString(),
                 QStringLiteral("stock.line.short"));
    }
};

QTEST_GUILESS_MAIN(TestDbStock)
#include "tst_db_stock.moc"
