// Metal and stone receipts: the cost formula of each window on a table of edits, the single-piece
// check document, the bottom-up line checks, and on the server what a save refuses, what a check puts
// into stock and an uncheck takes out again, two workstations receiving one bar code at once, and the
// check right; material issues; a partner's material turned into money on both sides of his account,
// on the server and through the window, read back in the partner balance report and the settlement.

#include "BoundCombo.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MaterialInLines.h"
#include "MaterialInSave.h"
#include "MaterialVariant.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "Report.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmMaterialIn.h"
#include "frmMaterialOut.h"
#include "frmMaterialToAmt.h"
#include "frmMaterialStockShow.h"
#include "frmSettlement.h"
#include "ReportHands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <thread>

namespace {

const char* const kMaterialFixture = R"SQL(
set role tavaro_owner;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values ('M1', '原料柜', 'D010101', 1, 0), ('M1T1', '原料盘', 'M1', 1, 1);
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, type, stock_manage_no, sale_type_no) values
  ('JM01', '足金料', 'M1', 'metalmtr', 1, 3), ('JM04', '金条', 'M1', 'metalmtr', 5, 3),
  ('SD01', '钻石料', 'S1', 'stonemtr', 4, 0), ('SZ01', '碎钻料', 'S1', 'stonemtr', 0, 0);
insert into tbGoods (ser_no, goods_id, goods_name, type, stock_manage_no, wgt) values
  ('JLOLD', 'JM01', '足金料', 'metalmtr', 1, 1), ('SLOLD', 'SD01', '钻石料', 'stonemtr', 4, 0);
insert into tbGoods (ser_no, goods_id, goods_name, type, stock_manage_no, is_single, cost) values
  ('JLS1', 'JM04', '金条', 'metalmtr', 5, -1, 4000), ('JLW', 'JM01', '足金料', 'metalmtr', 1, 0, 0),
  ('JLQ', 'JM01', '足金料', 'metalmtr', 0, 0, 0), ('JLNONE', 'JM01', '足金料', 'metalmtr', 1, 0, 0),
  ('JLW2', 'JM01', '足金料', 'metalmtr', 1, 0, 0), ('GR1', 'JM01', '戒指', 'goods', 4, -1, 0);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost) values
  ('JLS1', 'D010101', 'M1', '', '', -1, 1, 10, 10, 4000), ('JLW', 'D010101', 'M1', '', '', 0, 0, 10, 10, 4000),
  ('JLQ', 'D010101', 'M1', '', '', 0, 5, 5, 5, 500), ('JLW2', 'D010101', 'M1', '', '', 0, 0, 10, 10, 4000),
  ('GR1', 'D010101', 'M1', '', '', -1, 1, 5, 5, 100);
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values ('S001', '金源加工厂', '04');
update tbRoleRight set allow_autocheck = 0
 where model_no in ('frmMetalMtrIn', 'frmStoneMtrIn', 'frmMetalMtrOut', 'frmStoneMtrOut', 'frmMaterialToAmt', 'frmSettlement');
-- gold kept under its metal on partner accounts, and partners whose material is turned into money
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'AU', '足金') on conflict do nothing;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, type, metal_no, stock_manage_no, sale_type_no) values
  ('JMAU', '足金金料', 'M1', 'metalmtr', 'AU', 1, 1);
insert into tbGoods (ser_no, goods_id, goods_name, type, metal_no, stock_manage_no, is_single, cost) values
  ('JLAU1', 'JMAU', '足金金料', 'metalmtr', 'AU', 1, 0, 50000);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, is_single, qty, wgt, metal_wgt, cost) values
  ('JLAU1', 'D010101', 'M1', '', '', 0, 0, 100, 100, 50000);
insert into tbcustomer (cust_no, cust_name, cust_kind_no) values
  ('C116', '广州金辉珠宝行', '02'), ('C117', '老周金铺', '02'), ('C118', '荔湾金行', '02'), ('C119', '无料客户', '02'),
  ('C120', '东山金行', '02'), ('C121', '城西金行', '02'), ('C122', '北街金行', '02');
-- gold at 550 a gram since the bills' day, and 50 a gram of buy-back margin: 500 to 600 a gram turns
-- gold into money without a supervisor; M1 sets the shop's selling policy, so he may authorise others
insert into tbGoldPrice (price_date, metal_no, price) values ('2024-03-01', 'AU', 550), (current_date, 'AU', 550);
delete from tbParam where key_id = 'tradeInPriceMargin';
insert into tbParam (key_id, key_value, type, remark) values ('tradeInPriceMargin', '50', 0, '');
insert into tbRole (role_no, role_name) values ('MGR', '店长'), ('CLK', '店员');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no)
  values ('M1', '店长甲', crypt('m1-pass', gen_salt('bf', 4)), 'D010101', 'MGR'),
         ('K9', '店员乙', crypt('k9-pass', gen_salt('bf', 4)), 'D010101', 'CLK');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_edit)
select 'MGR', f, 4, -1, -1 from unnest(array['frmGoodsPrice', 'frmTempGoodsPrice', 'frmDiscount']) f;
)SQL";

QString docOf(const QStringList& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const QString& r : rows)
        out += QStringLiteral("<DETAIL\r\n") + r + QStringLiteral("\r\n></DETAIL>\r\n");
    return out + QStringLiteral("</ROOT>");
}

const MaterialVariant& variantNamed(const QString& name)
{
    return name == u"metal" ? MaterialVariant::Metal() : MaterialVariant::Stone();
}

// A grid of the variant's columns with rows "code|id|stock manage|qty|wgt".
void fillRows(tav::Grid& grid, const MaterialVariant& v, const QStringList& rows)
{
    MaterialInLines::AddColumns(grid, v);
    tav::GridModel& m = *grid.model();
    m.setRowCount(int(rows.size()) + 1);
    const QStringList fields{v.codeColumn, v.idColumn, "stock_manage_no", "qty", "wgt"};
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells = rows[r].split('|');
        for (int c = 0; c < fields.size() && c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                m.setText(r, m.columnIndex(fields[c]), cells[c]);
    }
}

} // namespace

class TestMaterials : public QObject
{
    Q_OBJECT
    QString db;
    QString token;

    QVariant superValue(const QString& sql, const QVariantList& values = {}) { return testdb::superValue(db, sql, values); }

    QString stock(const QString& ser)
    {
        return superValue("select string_agg(format('%s/%s %s %s %s', dept_no, store_no, qty::numeric(18,0), "
                          "wgt::numeric(18,2), cost::numeric(18,2)), ';') from tbGoodsStock where ser_no = $1",
                          {ser})
            .toString();
    }

    QString check(const QString& model, const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_%1_CHECK").arg(model),
                                                         {"operator", "", "keyvalue", bill, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }

    QString saveIssue(const QString& model, const QString& supplier, const QStringList& lines, QString* key = nullptr)
    {
        const QString header = docOf({QStringLiteral("bill_date=\"2024-03-06 10:00:00\" dept_no=\"D010101\" "
                                                     "material_out_type_no=\"01\" supplier_no=\"%1\" remark=\"\"").arg(supplier)});
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_%1_oprt").arg(model),
            {"operatemode", "NEW", "keyvalue", model == u"MetalMtrOut" ? "JLCK" : "SLCK", "operator", "", "main", header,
             "grid", docOf(lines)});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Saves a new receipt of the model with the lines given; its number, or "" with the refusal's key in *key.
    QString save(const QString& model, const QStringList& lines, QString* key = nullptr)
    {
        return saveReceipt(model, QStringLiteral("bill_date=\"2024-03-05 10:00:00\" dept_no=\"D010101\" supplier_no=\"\" "
                                                 "store_no=\"M1\" box_no=\"M1T1\" material_in_type_no=\"01\" remark=\"\""),
                           lines, key);
    }

    // The same with the header's attributes given.
    QString saveReceipt(const QString& model, const QString& head, const QStringList& lines, QString* key = nullptr)
    {
        const QString header = docOf({head});
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_%1_oprt").arg(model),
            {"operatemode", "NEW", "keyvalue", model == u"MetalMtrIn" ? "JLRK" : "SLRK", "operator", "", "main", header,
             "grid", docOf(lines)});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    static QString cell(tav::Grid& g, int row, const QString& field)
    {
        return g.model()->text(row, g.columnIndex(field));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kMaterialFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        token = testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QVERIFY(!token.isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
    }

    // Each window's cost formula after every edit of an amount or price, rounded as the cost column
    // shows it (two decimals, halves away from zero); a known bar code typed afterwards sets qty 0
    // and the cost follows.
    void costFormula_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("edits"); // "field=value", in order
        QTest::addColumn<QString>("cost");
        QTest::newRow("metal: weight and count") << "metal" << QStringList{"wgt=2.5", "wgt_prc=400", "qty=2", "qty_prc=15"} << "1030";
        QTest::newRow("metal: rounded half away") << "metal" << QStringList{"wgt=0.125", "wgt_prc=0.1"} << "0.01";
        QTest::newRow("metal: empty cells count 0") << "metal" << QStringList{"qty_prc=30"} << "0";
        QTest::newRow("metal: known bar code clears qty")
            << "metal" << QStringList{"qty=3", "qty_prc=10", "wgt=1", "wgt_prc=100", "metalmtr_no=JLOLD"} << "100";
        QTest::newRow("stone: count and weight") << "stone" << QStringList{"qty=3", "qty_prc=100", "wgt=0.25", "wgt_prc=2000"} << "800";
        QTest::newRow("stone: known bar code clears qty")
            << "stone" << QStringList{"qty=2", "qty_prc=50", "stonemtr_no=sLold"} << "0";
    }

    void costFormula()
    {
        QFETCH(QString, variant);
        QFETCH(QStringList, edits);
        QFETCH(QString, cost);
        tav::ScopedRecordingDialogs rec;
        frmMaterialIn w(variantNamed(variant));
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        tav::Grid& g = *w.listGrid();
        for (const QString& e : edits)
            QVERIFY2(user::editCell(&g, 0, e.section('=', 0, 0), e.section('=', 1)), qPrintable(e));
        QCOMPARE(tav::Decimal::parse(cell(g, 0, QStringLiteral("cost"))), tav::Decimal::parse(cost));
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    // Ids and bar codes are looked up as values: a quote is simply not found, and a bar code of the
    // other material type is no piece of this one.
    void lookUpsTakeCodesAsValues()
    {
        QVERIFY(SharedHelper().GetMaterialIDRS(QStringLiteral("jm01"), false)->count() == 1);
        QCOMPARE(SharedHelper().GetMaterialIDRS(QStringLiteral("JM01' or '1'='1"), false)->count(), 0);
        QCOMPARE(SharedHelper().GetMaterialSerNoRS(QStringLiteral("JLOLD'--"), QStringLiteral("metalmtr"), false)->count(), 0);
        QCOMPARE(SharedHelper().GetMaterialSerNoRS(QStringLiteral("SLOLD"), QStringLiteral("metalmtr"), false)->count(), 0);

        tav::ScopedRecordingDialogs rec;
        frmMaterialIn w(MaterialVariant::Metal());
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        tav::Grid& g = *w.listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("metal_id"), QStringLiteral("JM'01")));
        QCOMPARE(cell(g, 0, QStringLiteral("metal_id")), QString());
        QCOMPARE(cell(g, 0, QStringLiteral("metal_status")), QStringLiteral("-1"));
        QCOMPARE(rec->texts().size(), 1); // the metal window tells an unknown id
        QVERIFY(user::editCell(&g, 0, QStringLiteral("metalmtr_no"), QStringLiteral("SLOLD")));
        QCOMPARE(cell(g, 0, QStringLiteral("metal_id")), QString());
        QVERIFY(user::editCell(&g, 0, QStringLiteral("metal_id"), QStringLiteral("jm01")));
        QCOMPARE(cell(g, 0, QStringLiteral("metalmtr_name")), QString::fromUtf8("足金料"));
        QCOMPARE(cell(g, 0, QStringLiteral("stock_manage_no")), QStringLiteral("1"));
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    void checkDocument_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("expected"); // "" for no document
        QTest::newRow("no single pieces") << "metal" << QStringList{"JL1|JM01|1"} << "<ROOT>\r\n</ROOT>";
        QTest::newRow("two single pieces of four")
            << "metal" << QStringList{"JL1|JM04|5", "JL2|JM01|1", "JL3|JM04|5", "|||2"}
            << "<ROOT>\r\n<DETAIL metalmtr_no=\"JL1\"></DETAIL>\r\n<DETAIL metalmtr_no=\"JL3\"></DETAIL>\r\n</ROOT>";
        QTest::newRow("escaped and trimmed")
            << "stone" << QStringList{" a&<b>\"c |SD01|4"}
            << "<ROOT>\r\n<DETAIL stonemtr_no=\"a&amp;&lt;b&gt;&quot;c\"></DETAIL>\r\n</ROOT>";
        QTest::newRow("code that is no number") << "stone" << QStringList{"SL1|SD01|x"} << "";
    }

    void checkDocument()
    {
        QFETCH(QString, variant);
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        tav::Grid grid;
        fillRows(grid, variantNamed(variant), rows);
        QCOMPARE(MaterialInSave::BuildMaterialNoXml(grid, variantNamed(variant)).value_or(QString()), expected);
    }

    // Rows "code|id|stock manage|qty|wgt", checked from the last up: the first fault found names its
    // row (0-based), column and message.
    void rowChecks_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("fault"); // "row column message", or "" when every row passes
        QTest::newRow("empty bill") << QStringList{} << "";
        QTest::newRow("single piece of qty 5 passes") << QStringList{"JL1|JM04|5|5|2"} << "";
        QTest::newRow("single piece of qty 0 passes") << QStringList{"JL1|JM04|4|0|"} << "";
        QTest::newRow("by weight, weight 0") << QStringList{"JL1|JM01|1|3|0"} << "0 wgt 11002";
        QTest::newRow("by quantity, qty text") << QStringList{"JL1|SZ01|0|abc|1"} << "0 qty 11001";
        // a line without a bar code is the save's to number on the server: the fault is row 2's
        QTest::newRow("a line without a bar code passes, the fault in row 2 is named")
            << QStringList{"JL1|JM01|1|0|1", "JL2|JM01|1|0|0", "JL3|JM01|1|0|1", "JL4|JM01|1|0|1", "|JM01|1|0|1"}
            << "1 wgt 11002";
        QTest::newRow("bar code without id") << QStringList{"JL1||1|0|1"} << "0 metal_id MetalMtrIn.MetalId.Empty";
        QTest::newRow("amounts without id or bar code") << QStringList{"JL1|JM01|1|0|1", "||1|2|"}
                                                        << "1 metal_id MetalMtrIn.MetalId.Empty";
    }

    void rowChecks()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, fault);
        tav::Grid grid;
        fillRows(grid, MaterialVariant::Metal(), rows);
        const auto found = MaterialInSave::FirstFaultyRow(grid, MaterialVariant::Metal());
        const QString got = found ? QStringLiteral("%1 %2 %3").arg(found->row).arg(found->column,
                                                                                 found->key.isEmpty() ? QString::number(found->text) : found->key)
                                  : QString();
        QCOMPARE(got, fault);
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].section('|', 2, 2) == u"5" || rows[r].section('|', 2, 2) == u"4")
                QCOMPARE(cell(grid, r, QStringLiteral("qty")), QStringLiteral("1"));
    }

    // Through the window: two lines typed in the order of their bar codes reversed, one new piece
    // without a bar code; the save draws its code, sorts and numbers the lines; the check puts the
    // pieces into stock at the header's place with the receipt as their first move; the uncheck
    // takes them out.
    void metalReceiptThroughTheWindow()
    {
        tav::ScopedRecordingDialogs rec;
        frmMaterialIn w(MaterialVariant::Metal());
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        // the supplier is the clerk's to choose
        QCOMPARE(w.Combo(1)->tag() + w.Combo(1)->text(), QString());
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("S001")));
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("原料柜")));
        QVERIFY(user::pick(w.Combo(3), QStringLiteral("原料盘")));
        tav::Grid& g = *w.listGrid();
        for (const auto& [row, code, id, wgt] : {std::tuple{0, "JLZ9", "JM01", "10.5"}, std::tuple{1, "JLA1", "JM04", "31.1"},
                                                 std::tuple{2, "", "JM01", "2"}}) {
            if (*code)
                QVERIFY(user::editCell(&g, row, QStringLiteral("metalmtr_no"), QString::fromLatin1(code)));
            QVERIFY(user::editCell(&g, row, QStringLiteral("metal_id"), QString::fromLatin1(id)));
            QVERIFY(user::editCell(&g, row, QStringLiteral("wgt"), QString::fromLatin1(wgt)));
            QVERIFY(user::editCell(&g, row, QStringLiteral("wgt_prc"), QStringLiteral("400")));
        }
        QVERIFY(user::click(w.Button("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join('|')));
        const QString bill = w.KeyControl()->text().trimmed();
        QVERIFY(bill.startsWith(QLatin1String("JLRK")));
        const QStringList codes = superValue("select string_agg(metalmtr_no || ':' || seq_no, ',' order by seq_no) "
                                             "from tbMetalMtrIn_dtl where bill_no = $1", {bill}).toString().split(',');
        QCOMPARE(codes.size(), 3);
        QVERIFY2(codes[0].startsWith(QLatin1String("JL0")) && codes[0].endsWith(QLatin1String(":1")), qPrintable(codes[0]));
        QCOMPARE(codes[1], QStringLiteral("JLA1:2"));
        QCOMPARE(codes[2], QStringLiteral("JLZ9:3"));
        const QString drawn = codes[0].section(':', 0, 0);
        QCOMPARE(drawn.size(), 2 + SharedHelper().GetSerLengh());

        QCOMPARE(check(QStringLiteral("MetalMtrIn"), bill, 1), QString());
        QCOMPARE(stock(QStringLiteral("JLA1")), QStringLiteral("D010101/M1 1 31.10 12440.00"));
        QCOMPARE(stock(QStringLiteral("JLZ9")), QStringLiteral("D010101/M1 0 10.50 4200.00"));
        QCOMPARE(stock(drawn), QStringLiteral("D010101/M1 0 2.00 800.00"));
        QCOMPARE(superValue("select format('%s %s %s', type, goods_id, is_single) from tbGoods where ser_no = 'JLA1'").toString(),
                 QStringLiteral("metalmtr JM04 -1"));
        auto flow = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_serNo_flow"), {"ser_no", "JLA1"});
        QVERIFY(flow);
        auto moves = flow->GetResult(QStringLiteral("result"));
        QCOMPARE(moves->count(), 1);
        QCOMPARE(moves->value(0, QStringLiteral("bill_no")).toString(), bill);
        QCOMPARE(moves->value(0, QStringLiteral("model_no")).toString(), QStringLiteral("frmMetalMtrIn"));

        QCOMPARE(check(QStringLiteral("MetalMtrIn"), bill, 0), QString());
        QCOMPARE(stock(QStringLiteral("JLA1")) + stock(QStringLiteral("JLZ9")) + stock(drawn), QString());
        QCOMPARE(superValue("select count(*) from tbGoods where ser_no in ('JLA1', 'JLZ9', $1)", {drawn}).toInt(), 0);
    }

    // The stone receipt: a known piece received again and a new single piece; what the server's
    // save recomputes (cost, qty 1 of a single piece) and the pieces' stone attributes.
    void stoneReceiptOnTheServer()
    {
        QString key;
        const QString bill = save(QStringLiteral("StoneMtrIn"),
                                  {"stonemtr_no=\"SLNEW1\" stone_id=\"SD01\" qty=\"3\" wgt=\"0.5\" wgt_prc=\"2000\" qty_prc=\"0\" "
                                   "cost=\"1\" certificate=\"GIA-1\" color=\"D\" stock_manage_no=\"0\"",
                                   "stonemtr_no=\"SZBATCH\" stone_id=\"SZ01\" qty=\"40\" wgt=\"0.8\" qty_prc=\"5\" wgt_prc=\"0\""},
                                  &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(superValue("select string_agg(format('%s %s %s', stonemtr_no, qty::numeric(18,0), cost::numeric(18,2)), ',' "
                            "order by seq_no) from tbStoneMtrIn_dtl where bill_no = $1", {bill}).toString(),
                 QStringLiteral("SLNEW1 1 1000.00,SZBATCH 40 200.00"));
        QCOMPARE(check(QStringLiteral("StoneMtrIn"), bill, 1), QString());
        QCOMPARE(stock(QStringLiteral("SLNEW1")), QStringLiteral("D010101/M1 1 0.50 1000.00"));
        QCOMPARE(stock(QStringLiteral("SZBATCH")), QStringLiteral("D010101/M1 40 0.80 200.00"));
        QCOMPARE(superValue("select format('%s %s %s', type, certificate, color) from tbGoods where ser_no = 'SLNEW1'").toString(),
                 QStringLiteral("stonemtr GIA-1 D"));
        // a single piece in stock cannot be received again, neither by the window's check nor by a save
        auto ds = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_StoneMtrInSerNo_check"),
                                                           {"bill_no", "SLRK", "grid", "<ROOT>\r\n<DETAIL stonemtr_no=\"slnew1\"></DETAIL>\r\n</ROOT>"});
        QVERIFY(ds);
        QVERIFY2(ds->value(0, QStringLiteral("info")).toString().contains(QStringLiteral("slnew1")),
                 qPrintable(ds->value(0, QStringLiteral("info")).toString()));
        QVERIFY(save(QStringLiteral("StoneMtrIn"), {"stonemtr_no=\"SLNEW1\" stone_id=\"SD01\" qty=\"1\" wgt=\"0.5\""}, &key).isEmpty());
        QCOMPARE(key, QStringLiteral("StoneMtrIn.save.StoneMtrNoERR"));
        QCOMPARE(check(QStringLiteral("StoneMtrIn"), bill, 0), QString());
        QCOMPARE(stock(QStringLiteral("SLNEW1")), QString());
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("key");
        QTest::newRow("stone id on a metal receipt")
            << "MetalMtrIn" << QStringList{"metalmtr_no=\"JLX\" metal_id=\"SD01\" wgt=\"1\""} << "main.materialId.notExists";
        QTest::newRow("id with a quote")
            << "MetalMtrIn" << QStringList{"metalmtr_no=\"JLX\" metal_id=\"JM01'\" wgt=\"1\""} << "main.materialId.notExists";
        QTest::newRow("bar code of a stone piece")
            << "MetalMtrIn" << QStringList{"metalmtr_no=\"SLOLD\" metal_id=\"JM01\" wgt=\"1\""} << "MaterialIn.code.otherType";
        QTest::newRow("weight 0 where kept by weight")
            << "MetalMtrIn" << QStringList{"metalmtr_no=\"JLX\" metal_id=\"JM01\" qty=\"3\" wgt=\"0\""} << "MaterialIn.wgt.zero";
        QTest::newRow("bar code twice")
            << "StoneMtrIn" << QStringList{"stonemtr_no=\"SLX\" stone_id=\"SZ01\" qty=\"1\"", "stonemtr_no=\"slx\" stone_id=\"SZ01\" qty=\"1\""}
            << "MaterialIn.code.repeat";
        // the server's provisional form of a key cannot be typed as a material's code
        QTest::newRow("metal code ~M1")
            << "MetalMtrIn" << QStringList{"metalmtr_no=\"~M1\" metal_id=\"JM01\" wgt=\"1\""} << "main.key.provisionalLine";
        QTest::newRow("stone code ~S1")
            << "StoneMtrIn" << QStringList{"stonemtr_no=\"~S1\" stone_id=\"SZ01\" qty=\"1\""} << "main.key.provisionalLine";
    }

    void saveRefusals()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, lines);
        QFETCH(QString, key);
        QString got;
        QCOMPARE(save(model, lines, &got), QString());
        QCOMPARE(got, key);
        QCOMPARE(superValue("select count(*) from tbGoods where ser_no like '~%'").toInt(), 0);
    }

    // Through the window: "~M1" typed as a metal receipt's code is refused naming the line, the field
    // and the code; the keyboard is in that cell with the code selected, and nothing is stored.
    void provisionalCodeRefusedInItsCell()
    {
        tav::ScopedRecordingDialogs rec;
        frmMaterialIn w(MaterialVariant::Metal());
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("原料柜")));
        QVERIFY(user::pick(w.Combo(3), QStringLiteral("原料盘")));
        tav::Grid& g = *w.listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("metal_id"), QStringLiteral("JM01")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt"), QStringLiteral("3")));
        QVERIFY(user::editCell(&g, 1, QStringLiteral("metalmtr_no"), QStringLiteral("~M1")));
        QVERIFY(user::editCell(&g, 1, QStringLiteral("metal_id"), QStringLiteral("JM01")));
        QVERIFY(user::editCell(&g, 1, QStringLiteral("wgt"), QStringLiteral("2")));
        const int receipts = superValue("select count(*) from tbMetalMtrIn").toInt();
        rec->clear();
        QVERIFY(user::click(w.Button("cmdsave")));
        QVERIFY(!w.Handler().isView());
        const QString caption = superValue("select fn_bill_caption('frmMetalMtrIn', 'metalmtr_no')").toString();
        QVERIFY2(rec->texts().join(u'|').contains(QStringLiteral("第2行的%1“~M1”").arg(caption)),
                 qPrintable(rec->texts().join(u'|')));
        QCOMPARE(g.currentRow(), 1);
        QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("metalmtr_no")));
        QVERIFY(g.isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &g);
        QCOMPARE(superValue("select count(*) from tbMetalMtrIn").toInt(), receipts);
        QCOMPARE(superValue("select count(*) from tbGoods where ser_no like '~%'").toInt(), 0);
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    // The material lands at a counter and on a tray, never at none: a receipt without either is refused
    // by the server whoever sends it, and stores nothing.
    void receiptNeedsCounterAndTray_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("missing");
        for (const char* model : {"MetalMtrIn", "StoneMtrIn"}) {
            QTest::addRow("%s without counter or tray", model) << model << "store_no=\"\" box_no=\"\"" << "柜台";
            QTest::addRow("%s without tray", model) << model << "store_no=\"M1\" box_no=\"\"" << "托盘";
        }
    }
    void receiptNeedsCounterAndTray()
    {
        QFETCH(QString, model);
        QFETCH(QString, place);
        QFETCH(QString, missing);
        const QString line = model == u"MetalMtrIn" ? QStringLiteral("metal_id=\"JM01\" wgt=\"3\"")
                                                    : QStringLiteral("stone_id=\"SZ01\" qty=\"2\"");
        const int before = superValue(QStringLiteral("select count(*) from tb%1").arg(model)).toInt();
        QString key;
        QCOMPARE(saveReceipt(model, QStringLiteral("bill_date=\"2024-03-05 10:00:00\" dept_no=\"D010101\" %1 "
                                                   "material_in_type_no=\"01\"").arg(place),
                             {line}, &key),
                 QString());
        QCOMPARE(key, QStringLiteral("main.mustInput.empty"));
        QCOMPARE(tav::Err::current().description, SharedHelper().BuildMessage(key, {missing}));
        tav::Err::clear();
        QCOMPARE(superValue(QStringLiteral("select count(*) from tb%1").arg(model)).toInt(), before);
    }

    // Through the window: 柜台 and 托盘 are starred as required, and a receipt left without a counter,
    // then without a tray, is refused with the window's own words before anything reaches the server.
    void receiptWindowRequiresCounterAndTray()
    {
        tav::ScopedRecordingDialogs rec;
        frmMaterialIn w(MaterialVariant::Metal());
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        tav::Grid& g = *w.listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("metal_id"), QStringLiteral("JM01")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt"), QStringLiteral("3")));
        const int receipts = superValue("select count(*) from tbMetalMtrIn").toInt();
        rec->clear();
        QVERIFY(user::click(w.Button("cmdsave")));
        QVERIFY(!w.Handler().isView());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("柜台不能为空！")});
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("原料柜")));
        rec->clear();
        QVERIFY(user::click(w.Button("cmdsave")));
        QVERIFY(!w.Handler().isView());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("托盘不能为空！")});
        QCOMPARE(superValue("select count(*) from tbMetalMtrIn").toInt(), receipts);
        // nor did the refused saves draw a bar code
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("metalmtr_no")), QString());
        // the labels of both say they are required, as every required field's label does
        QStringList captions;
        for (const QLabel* label : w.findChildren<QLabel*>())
            if (label->isVisible())
                captions << label->text().trimmed();
        QVERIFY2(captions.contains(QStringLiteral("*柜台")) && captions.contains(QStringLiteral("*托盘")),
                 qPrintable(captions.join(u'|')));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    // A receipt refused at its save spends no bar code: the next one saved takes the code after the last
    // one drawn, as a bill's number (a closed day, a day before the books began, a day to come).
    void refusedReceiptSpendsNoBarCode_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("key");
        QTest::newRow("a closed day") << "2024-02-20 10:00:00" << "main.day.closedSave";
        QTest::newRow("before the books began") << "1900-01-01 10:00:00" << "main.billDate.beforeBooks";
        QTest::newRow("a day to come") << QDate::currentDate().addDays(1).toString(Qt::ISODate) + QStringLiteral(" 10:00:00")
                                       << "main.billDate.future";
    }
    void refusedReceiptSpendsNoBarCode()
    {
        QFETCH(QString, date);
        QFETCH(QString, key);
        superValue("insert into tbDayClose (dept_no, close_date, bill_no) values ('D010101', '2024-02-29', 'RJTEST') "
                   "on conflict do nothing returning 1");
        const auto reopen = qScopeGuard([this] { superValue("delete from tbDayClose where bill_no = 'RJTEST' returning 1"); });
        const auto drawn = [] {
            const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
                QStringLiteral("sp_MaterialInSerNo_get"), {QStringLiteral("form_name"), QStringLiteral("frmMetalMtrIn"),
                                                           QStringLiteral("length"), SharedHelper().GetSerLengh()});
            return rs && rs->count() ? rs->value(0, QStringLiteral("keyvalue")).toString() : QString();
        };
        const QString before = drawn();
        QVERIFY(before.startsWith(QLatin1String("JL")));
        const QString head = QStringLiteral("dept_no=\"D010101\" store_no=\"M1\" box_no=\"M1T1\" material_in_type_no=\"01\" ");
        QString got;
        QCOMPARE(saveReceipt(QStringLiteral("MetalMtrIn"), head + QStringLiteral("bill_date=\"%1\"").arg(date),
                             {QStringLiteral("metal_id=\"JM01\" wgt=\"3\"")}, &got),
                 QString());
        QCOMPARE(got, key);
        tav::Err::clear();
        const QString bill = saveReceipt(QStringLiteral("MetalMtrIn"), head + QStringLiteral("bill_date=\"2024-03-05 10:00:00\""),
                                         {QStringLiteral("metal_id=\"JM01\" wgt=\"3\"")}, &got);
        QVERIFY2(!bill.isEmpty(), qPrintable(got));
        const QString code = superValue("select metalmtr_no from tbMetalMtrIn_dtl where bill_no = $1", {bill}).toString();
        QCOMPARE(code, QStringLiteral("JL%1").arg(before.mid(2).toLongLong() + 1, before.size() - 2, 10, QChar(u'0')));
    }

    // A typed bar code of a known piece makes the line that piece's material; a new single piece's
    // bar code on an unchecked receipt is refused to every other receipt, metal or stone, but not to
    // its own.
    void barCodesOfKnownPiecesAndOfOtherReceipts()
    {
        QString key;
        const QString known = save(QStringLiteral("MetalMtrIn"), {"metalmtr_no=\"JLOLD\" metal_id=\"JM04\" wgt=\"2\""}, &key);
        QVERIFY2(!known.isEmpty(), qPrintable(key));
        QCOMPARE(superValue("select format('%s %s', metal_id, stock_manage_no) from tbMetalMtrIn_dtl where bill_no = $1",
                            {known}).toString(),
                 QStringLiteral("JM01 1"));

        const QString pending = save(QStringLiteral("MetalMtrIn"),
                                     {"metalmtr_no=\"JLPEND\" metal_id=\"JM04\" wgt=\"5\"",
                                      "metalmtr_no=\"JLPEND2\" metal_id=\"JM04\" wgt=\"5\""},
                                     &key);
        QVERIFY2(!pending.isEmpty(), qPrintable(key));
        QVERIFY(save(QStringLiteral("StoneMtrIn"), {"stonemtr_no=\"jlpend2\" stone_id=\"SD01\" qty=\"1\" wgt=\"0.5\""}, &key)
                    .isEmpty());
        QCOMPARE(key, QStringLiteral("StoneMtrIn.save.StoneMtrNoERR"));
        auto codeCheck = [](const QString& bill) {
            auto ds = SharedHelper().ExecuteQueryWithParamArray(
                QStringLiteral("sp_MetalMtrInSerNo_check"),
                {"bill_no", bill, "grid", "<ROOT>\r\n<DETAIL metalmtr_no=\"JLPEND2\"></DETAIL>\r\n</ROOT>"});
            return ds ? ds->value(0, QStringLiteral("info")).toString() : QStringLiteral("no answer");
        };
        QCOMPARE(codeCheck(pending), QString());
        const QString other = codeCheck(QStringLiteral("JLRKNEW"));
        QVERIFY2(other.contains(QLatin1String("JLPEND2")) && other.contains(pending), qPrintable(other));
    }

    // Two workstations check receipts that name the same new single piece: one wins, stock holds it once.
    void twoReceiptsOfOnePieceAtOnce()
    {
        QString key;
        const QString line = QStringLiteral("metalmtr_no=\"JLTWIN\" metal_id=\"JM04\" qty=\"1\" wgt=\"50\" wgt_prc=\"400\"");
        const QString a = save(QStringLiteral("MetalMtrIn"), {line}, &key);
        QVERIFY2(!a.isEmpty(), qPrintable(key));
        // a second save naming the piece is refused while the first is unchecked: put it there directly
        testdb::superExec(db, "insert into tbMetalMtrIn (bill_no, dept_no, store_no) values ('JLRKTWIN', 'D010101', 'M1')");
        testdb::superExec(db, "insert into tbMetalMtrIn_dtl select 'JLRKTWIN', seq_no, metalmtr_no, metal_id, metal_status, qty, "
                              "wgt, qty_prc, wgt_prc, cost, sale_type_no, stock_manage_no, remark from tbMetalMtrIn_dtl where bill_no = $1",
                          {a});
        const QString sql = QStringLiteral("select * from sp_metalmtrin_check(operator => $1, keyvalue => $2, check_value => $3)");
        int ok = 0;
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), "JLRKTWIN", 1}}})) {
            if (r.ok)
                ++ok;
            else
                refused << r.error.hint;
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock")});
        QCOMPARE(stock(QStringLiteral("JLTWIN")), QStringLiteral("D010101/M1 1 50.00 20000.00"));
        QCOMPARE(superValue("select count(*) from tbStockFlow where ser_no = 'JLTWIN'").toInt(), 1);
    }

    // One workstation's check of a receipt making a new single piece, in a transaction it keeps open
    // while a statement runs: another receipt's check of that piece is refused within about a second in
    // words naming its code (not waiting for the first to end), and checks nothing.
    void pieceBeingReceivedAnsweredPromptly()
    {
        QString key;
        const QString line = QStringLiteral("metalmtr_no=\"JLBUSY\" metal_id=\"JM04\" qty=\"1\" wgt=\"50\" wgt_prc=\"400\"");
        const QString a = save(QStringLiteral("MetalMtrIn"), {line}, &key);
        QVERIFY2(!a.isEmpty(), qPrintable(key));
        testdb::superExec(db, "insert into tbMetalMtrIn (bill_no, dept_no, store_no) values ('JLRKBUSY', 'D010101', 'M1')");
        testdb::superExec(db, "insert into tbMetalMtrIn_dtl select 'JLRKBUSY', seq_no, metalmtr_no, metal_id, metal_status, qty, "
                              "wgt, qty_prc, wgt_prc, cost, sale_type_no, stock_manage_no, remark from tbMetalMtrIn_dtl where bill_no = $1",
                          {a});
        auto holder = testdb::clientConnection(db, token);
        QVERIFY(holder);
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        const auto h = holder->exec(QStringLiteral("select * from sp_metalmtrin_check(operator => '', keyvalue => $1, "
                                                   "check_value => 1)"), {a});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult working;
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(4)")); });
        QTest::qWait(300);
        QElapsedTimer t;
        t.start();
        const QString answer = check(QStringLiteral("MetalMtrIn"), QStringLiteral("JLRKBUSY"), 1);
        const qint64 ms = t.elapsed();
        const QString text = tav::Err::current().description;
        busy.join();
        QVERIFY(working.ok);
        QVERIFY(holder->exec(QStringLiteral("rollback")).ok);
        QCOMPARE(answer, QStringLiteral("stock.piece.busy"));
        QVERIFY2(text.contains(QStringLiteral("条码JLBUSY正被另一台收银机的单据处理")), qPrintable(text));
        QVERIFY2(ms < 3500, qPrintable(QString::number(ms)));  // answered, not waited out
        QCOMPARE(superValue("select count(*) from tbGoods where ser_no = 'JLBUSY'").toInt(), 0);
    }

    // A material receipt draws its bar codes with its own rights: a clerk who may not add or edit
    // goods receipts still numbers his material pieces.
    void barCodesDrawnWithTheMaterialReceiptsRight()
    {
        tav::ScopedRecordingDialogs rec;
        testdb::superExec(db, "update tbRoleRight set allow_add = 0, allow_edit = 0 where role_no = 'ADMIN' and model_no = 'frmGoodsIn'");
        frmMaterialIn w(MaterialVariant::Metal());
        tav::Grid& g = *w.listGrid();
        // the lines the save step numbers: fixture rows of the drawing step, not typed
        g.model()->clear(2);
        g.model()->setText(0, g.columnIndex(u"metal_id"), QStringLiteral("JM01"));
        MaterialInSave::AutoCreateMaterialNo(g, MaterialVariant::Metal());
        const QString drawn = cell(g, 0, "metalmtr_no");
        testdb::superExec(db, "update tbRoleRight set allow_add = -1, allow_edit = -1 where role_no = 'ADMIN' and model_no = 'frmGoodsIn'");
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join('|')));
        QVERIFY2(drawn.startsWith(QLatin1String("JL")) && drawn.size() == 2 + SharedHelper().GetSerLengh(), qPrintable(drawn));

        // without the material receipt's own add and edit rights nothing is drawn
        testdb::superExec(db, "update tbRoleRight set allow_add = 0, allow_edit = 0 where role_no = 'ADMIN' and model_no = 'frmMetalMtrIn'");
        g.model()->setText(1, g.columnIndex(u"metal_id"), QStringLiteral("JM01"));
        MaterialInSave::AutoCreateMaterialNo(g, MaterialVariant::Metal());
        testdb::superExec(db, "update tbRoleRight set allow_add = -1, allow_edit = -1 where role_no = 'ADMIN' and model_no = 'frmMetalMtrIn'");
        QCOMPARE(cell(g, 1, "metalmtr_no"), QString());
        QVERIFY(!rec->shown.empty());
    }

    void checkNeedsTheRight()
    {
        testdb::superExec(db, "update tbRoleRight set allow_check = 0 where role_no = 'ADMIN' and model_no = 'frmMetalMtrIn'");
        const QString refused = check(QStringLiteral("MetalMtrIn"), QStringLiteral("NOSUCH"), 1);
        testdb::superExec(db, "update tbRoleRight set allow_check = -1 where role_no = 'ADMIN' and model_no = 'frmMetalMtrIn'");
        QCOMPARE(refused, QStringLiteral("main.operate.noRight"));
    }
    // Scans into an issue bill that holds the lines of `before`: each refused scan gives its message
    // and leaves the grid; accepted scans go after the lines already there.
    void issueScan_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message"); // key, "" when accepted
        QTest::addColumn<QString>("lines");
        QTest::newRow("unknown number") << QStringList{"JLQ"} << "NOPE'1" << "main.serNo.notExists" << "JLQ";
        QTest::newRow("single piece already a line") << QStringList{"JLS1"} << "jls1" << "main.singleSerNo.remainExit" << "JLS1";
        QTest::newRow("no stock in the shop") << QStringList{} << "JLNONE" << "main.goods.noStock" << "";
        // the scan takes no weight: the picker opens on the code, its weight box waiting
        QTest::newRow("kept by weight, scanned") << QStringList{"JLQ"} << "JLW" << "materialOut.weight.inPicker" << "JLQ";
        QTest::newRow("a goods piece") << QStringList{} << "GR1" << "main.MaterialNo.notExists" << "";
        QTest::newRow("appended after the lines") << QStringList{"JLQ"} << "JLS1" << "" << "JLQ,JLS1";
        QTest::newRow("counted material twice") << QStringList{"JLQ"} << "JLQ" << "" << "JLQ,JLQ";
    }

    void issueScan()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, lines);
        tav::ScopedRecordingDialogs rec;
        frmMaterialOut w(MaterialOutVariant::Metal());
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        for (const QString& b : before) {
            QVERIFY(user::type(w.ScanBox(), b));
            QVERIFY(user::click(w.Button("cmdOK")));
        }
        const int shown = rec->texts().size();
        QVERIFY(user::type(w.ScanBox(), code));
        QVERIFY(user::click(w.Button("cmdOK")));
        const QStringList told = rec->texts().mid(shown);
        QCOMPARE(told, message.isEmpty() ? QStringList{} : QStringList{SharedHelper().BuildMessage(message, {code})});
        QStringList got;
        for (int r = 0; r < w.listGrid()->rowCount(); ++r)
            if (!cell(*w.listGrid(), r, QStringLiteral("metalmtr_no")).isEmpty())
                got << cell(*w.listGrid(), r, QStringLiteral("metalmtr_no"));
        QCOMPARE(got.join(','), lines);
        for (int r = 0; r < got.size(); ++r) // the name column takes the piece's name
            QVERIFY(!cell(*w.listGrid(), r, QStringLiteral("metalmtr_name")).isEmpty());
        auto* picker = qobject_cast<frmMaterialStockShow*>(user::shownWindow(QStringLiteral("frmMaterialStockShow")));
        QCOMPARE(picker != nullptr, message == u"materialOut.weight.inPicker");
        if (picker) {
            QCOMPARE(picker->txtInput()->text(), code);
            QCOMPARE(user::focused(), static_cast<QWidget*>(picker->txtWgt()));
            // the weight typed where the message said: the line comes in with it
            QVERIFY(user::typeHere(QStringLiteral("2.5")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY2(cell(*w.listGrid(), 1, QStringLiteral("metalmtr_no")) == code,
                     qPrintable(rec->texts().join(u'|') + u'/' + picker->txtWgt()->text() + u'/'
                                + cell(*w.listGrid(), 1, QStringLiteral("wgt"))));
            QVERIFY2(tav::Decimal::parse(cell(*w.listGrid(), 1, QStringLiteral("wgt"))) == tav::Decimal::parse(QStringLiteral("2.5")),
                     qPrintable(cell(*w.listGrid(), 1, QStringLiteral("wgt")) + u'/' + picker->txtWgt()->text()));
            picker->close();
        }
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    // A single-piece stone typed with a quantity of 2 is saved as one piece, and the save says so.
    void singlePieceStoneSavedAsOne()
    {
        tav::ScopedRecordingDialogs rec;
        frmMaterialIn w(MaterialVariant::Stone());
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("原料柜")));
        QVERIFY(user::pick(w.Combo(3), QStringLiteral("原料盘")));
        tav::Grid& g = *w.listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("stonemtr_no"), QStringLiteral("SLONE1")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("stone_id"), QStringLiteral("SD01")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("qty"), QStringLiteral("2")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt"), QStringLiteral("0.3")));
        QVERIFY(user::editCell(&g, 1, QStringLiteral("stonemtr_no"), QStringLiteral("SZLOT1")));
        QVERIFY(user::editCell(&g, 1, QStringLiteral("stone_id"), QStringLiteral("SZ01")));
        QVERIFY(user::editCell(&g, 1, QStringLiteral("qty"), QStringLiteral("2")));
        rec->clear();
        QVERIFY(user::click(w.Button("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join('|')));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("materialIn.single.qtyOne"), {QStringLiteral("1")})});
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(superValue("select string_agg(format('%s %s', stonemtr_no, qty::numeric(18,0)), ',' order by stonemtr_no) "
                            "from tbStoneMtrIn_dtl where bill_no = $1", {bill}).toString(),
                 QStringLiteral("SLONE1 1,SZLOT1 2"));
    }

    // The pickers call back by name with and without the stock window's two numbers; the serial
    // filter answers a bill shown in VIEW with its message.
    void issueWindowCallsAndFilterInView()
    {
        tav::ScopedRecordingDialogs rec;
        frmMaterialOut w(MaterialOutVariant::Stone());
        w.resize(1024, 768); // a shop's screen: the scan box shows a whole serial, the buttons beside it
        w.show();
        QVERIFY(QMetaObject::invokeMethod(&w, "InputSerNoCallBack", Qt::DirectConnection));
        QVERIFY(QMetaObject::invokeMethod(&w, "InputSerNoCallBack", Qt::DirectConnection, Q_ARG(int, 0), Q_ARG(int, 1)));
        QVERIFY(w.Handler().isView());
        QVERIFY(user::command(&w, QStringLiteral("cmdFilterSerNo")));
        QCOMPARE(rec->texts().value(0), SharedHelper().BuildMessage(QStringLiteral("main.searchSerNo.message")));
    }

    // A checked issue takes exactly its pieces and weights out of stock and writes the supplier's
    // material rows, under the material (these kinds name no metal: their material ids) and by weight;
    // the uncheck puts everything back.
    void issueCheckAndUncheck()
    {
        QString key;
        const QString bill = saveIssue(QStringLiteral("MetalMtrOut"), QStringLiteral("S001"),
                                       {"metalmtr_no=\"JLS1\" qty=\"1\" wgt=\"10\"", "metalmtr_no=\"JLW\" qty=\"0\" wgt=\"3\""}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(superValue("select string_agg(format('%s %s %s', metalmtr_no, stock_manage_no, cost::numeric(18,2)), ',' "
                            "order by seq_no) from tbMetalMtrOut_dtl where bill_no = $1", {bill}).toString(),
                 QStringLiteral("JLS1 5 4000.00,JLW 1 1200.00"));
        QCOMPARE(check(QStringLiteral("MetalMtrOut"), bill, 1), QString());
        QCOMPARE(stock(QStringLiteral("JLS1")), QString());
        QCOMPARE(stock(QStringLiteral("JLW")), QStringLiteral("D010101/M1 0 7.00 2800.00"));
        QCOMPARE(superValue("select string_agg(format('%s %s %s %s', material_no, qty::numeric(18,0), wgt::numeric(18,2), "
                            "amt::numeric(18,2)), ',' order by material_no) from tbCustAccountFlow "
                            "where cust_no = 'S001' and bill_no = $1", {bill}).toString(),
                 QStringLiteral("JM01 0 3.00 1200.00,JM04 0 10.00 4000.00"));
        QCOMPARE(check(QStringLiteral("MetalMtrOut"), bill, 0), QString());
        QCOMPARE(stock(QStringLiteral("JLS1")), QStringLiteral("D010101/M1 1 10.00 4000.00"));
        QCOMPARE(stock(QStringLiteral("JLW")), QStringLiteral("D010101/M1 0 10.00 4000.00"));
        QCOMPARE(superValue("select coalesce(sum(sign * amt), 0)::numeric(18,2)::text from tbCustAccountFlow where bill_no = $1",
                            {bill}).toString(),
                 QStringLiteral("0.00"));
        // more than the shop holds, or a stone on a metal issue, is refused at the save
        QVERIFY(saveIssue(QStringLiteral("MetalMtrOut"), QString(), {"metalmtr_no=\"JLW\" wgt=\"11\""}, &key).isEmpty());
        QCOMPARE(key, QStringLiteral("stock.line.short"));
        QVERIFY(saveIssue(QStringLiteral("MetalMtrOut"), QString(), {"metalmtr_no=\"SLOLD\" qty=\"1\""}, &key).isEmpty());
        QCOMPARE(key, QStringLiteral("main.MaterialNo.notExists"));
    }

    // Two workstations check issues that together take more weight than the shop holds: one wins.
    void twoIssuesOfOneLotAtOnce()
    {
        QString key;
        const QString a = saveIssue(QStringLiteral("MetalMtrOut"), QString(), {"metalmtr_no=\"JLW2\" wgt=\"6\""}, &key);
        const QString b = saveIssue(QStringLiteral("MetalMtrOut"), QString(), {"metalmtr_no=\"JLW2\" wgt=\"6\""}, &key);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_metalmtrout_check(operator => $1, keyvalue => $2, check_value => $3)");
        int ok = 0;
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}})) {
            if (r.ok)
                ++ok;
            else
                refused << r.error.hint;
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock")});
        QCOMPARE(stock(QStringLiteral("JLW2")), QStringLiteral("D010101/M1 0 4.00 1600.00"));
    }
    // The amount of a line after a table of edits, and the footer, which is the sum of the lines after
    // every edit and after a deleted line.
    void materialToAmtAmounts_data()
    {
        QTest::addColumn<QStringList>("edits"); // "field=value" on line 0, in order; "" clears the cell
        QTest::addColumn<QString>("amt");
        QTest::newRow("count and weight") << QStringList{"qty=2", "qty_price=100", "wgt=3.5", "wgt_price=200"} << "900";
        QTest::newRow("no weight") << QStringList{"qty=2", "qty_price=100"} << "200";
        QTest::newRow("typed amount kept") << QStringList{"qty=2", "qty_price=100", "amt=150", "remark=x"} << "150";
        QTest::newRow("typed amount until a price changes") << QStringList{"qty=2", "qty_price=100", "amt=150", "qty_price=50"} << "100";
        // a number cell emptied gives its value back: the weight is taken away by a 0
        QTest::newRow("weight set to 0") << QStringList{"wgt=2", "wgt_price=400", "qty=1", "wgt=0"} << "0";
        QTest::newRow("weight emptied gives it back") << QStringList{"wgt=2", "wgt_price=400", "qty=1", "wgt="} << "800";
        QTest::newRow("rounded to the amount format") << QStringList{"wgt=0.333", "wgt_price=0.5"} << "0.17";
    }

    void materialToAmtAmounts()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, amt);
        tav::ScopedRecordingDialogs rec;
        frmMaterialToAmt w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        tav::Grid& g = *w.listGrid();
        for (const QString& e : edits)
            QVERIFY2(user::editCell(&g, 0, e.section('=', 0, 0), e.section('=', 1)), qPrintable(e));
        QCOMPARE(tav::Decimal::parse(cell(g, 0, QStringLiteral("amt"))), tav::Decimal::parse(amt));
        QVERIFY(user::editCell(&g, 1, QStringLiteral("qty"), QStringLiteral("1")));
        QVERIFY(user::editCell(&g, 1, QStringLiteral("qty_price"), QStringLiteral("25")));
        const auto footer = [&g] { return tav::Decimal::parse(QString(g.column(u"amt")->footerText()).remove(',')); };
        QCOMPARE(footer(), tav::Decimal::parse(amt).value() + tav::Decimal(25));
        QVERIFY(user::clickCell(&g, 0, QStringLiteral("qty")));
        QVERIFY(user::click(w.Button("cmdDelRow")));
        QCOMPARE(footer(), tav::Decimal(25));
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    // A materials-to-money bill of partner cust with the lines given ("field=value" attributes, one
    // text a line); its number, or "" with the refusal's key in *key.
    QString saveToAmt(const QString& cust, const QStringList& lines, QString* key,
                      const QString& date = QStringLiteral("2024-03-07 10:00:00"))
    {
        const QString header = docOf({QStringLiteral("bill_date=\"%2\" dept_no=\"D010101\" cust_no=\"%1\"").arg(cust, date)});
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_MaterialToAmt_oprt"),
                                                         {"operatemode", "NEW", "keyvalue", "LK", "operator", "", "main",
                                                          header, "grid", docOf(lines)});
        *key = ds ? QString() : tav::Err::current().hint;
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Partner cust takes grams of our gold on account (a checked issue of the gold bar JLAU1, at 500 a gram).
    void givesGold(const QString& cust, const QString& grams)
    {
        QString key;
        const QString bill = saveIssue(QStringLiteral("MetalMtrOut"), cust,
                                       {QStringLiteral("metalmtr_no=\"JLAU1\" qty=\"0\" wgt=\"%1\"").arg(grams)}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("MetalMtrOut"), bill, 1), QString());
    }

    // Partner cust's open rows as the ledger keeps them: "material weight amount", the money row with
    // an empty material.
    QString balanceOf(const QString& cust)
    {
        return superValue("select coalesce(string_agg(format('%s %s %s', m, w, a), ',' order by m), '') "
                          "from (select f.material_no as m, sum(f.wgt)::numeric(18,3) as w, sum(f.amt)::numeric(18,2) as a "
                          "from tbCustAccountFlow f where f.cust_no = $1 and f.sign = 1 and f.settled_by = '' "
                          "and not exists (select 1 from tbCustAccountFlow r where r.reverses = f.flow_id) "
                          "group by f.material_no having sum(f.wgt) <> 0 or sum(f.amt) <> 0) b",
                          {cust})
            .toString();
    }

    // The material a partner holds, turned into money on both sides of his account: what the bill
    // credits or charges him in money it takes from his balance of that material, keyed as the
    // ledger keeps it (a material piece's bar code stands for its metal), with the part of the
    // balance's value the weight carries; the money keeps the side the metal stood on. The shop's
    // stock does not move; the uncheck gives back exactly what the check booked.
    void materialToAmtBooksBothSides_data()
    {
        QTest::addColumn<QString>("cust");
        QTest::addColumn<QString>("before"); // "issue N" he takes N g of our gold; "receipt N" he delivers N g at 520
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("booked"); // the bill's partner rows: material weight amount / type item amount
        QTest::addColumn<QString>("after");  // his open rows afterwards
        QTest::newRow("he holds our gold, named by a bar code")
            << "C121" << "issue 12" << "ser_no=\"JLAU1\" wgt=\"10\" wgt_price=\"560\""
            << "AU -10.000 -5000.00,02/01 5600.00" << " 0.000 5600.00,AU 2.000 1000.00";
        QTest::newRow("gold he left with us, all of it")
            << "C117" << "receipt 30" << "ser_no=\"au\" wgt=\"30\" wgt_price=\"540\""
            << "AU 30.000 15600.00,02/01 -16200.00" << " 0.000 -16200.00";
    }
    void materialToAmtBooksBothSides()
    {
        QFETCH(QString, cust);
        QFETCH(QString, before);
        QFETCH(QString, line);
        QFETCH(QString, booked);
        QFETCH(QString, after);
        QString key;
        if (before.startsWith(u"issue")) {
            givesGold(cust, before.section(' ', 1));
        } else {
            const QString header = docOf({QStringLiteral("bill_date=\"2024-03-05 10:00:00\" dept_no=\"D010101\" "
                                                         "supplier_no=\"%1\" store_no=\"M1\" box_no=\"M1T1\" "
                                                         "material_in_type_no=\"01\" remark=\"\"").arg(cust)});
            auto ds = SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("sp_MetalMtrIn_oprt"),
                {"operatemode", "NEW", "keyvalue", "JLRK", "operator", "", "main", header, "grid",
                 docOf({QStringLiteral("metal_id=\"JMAU\" qty=\"0\" wgt=\"%1\" wgt_prc=\"520\"").arg(before.section(' ', 1))})});
            QVERIFY2(ds, qPrintable(tav::Err::current().description));
            QCOMPARE(check(QStringLiteral("MetalMtrIn"),
                           ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString(), 1),
                     QString());
        }
        const QString held = balanceOf(cust);
        const QString stockBefore = stock(QStringLiteral("JLAU1"));
        const QString bill = saveToAmt(cust, {line + QStringLiteral(" account_type_no=\"02\" account_item_no=\"01\"")}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        // the line names the material by the key his account keeps it under
        QCOMPARE(superValue("select ser_no from tbMaterialToAmt_dtl where bill_no = $1", {bill}).toString(), QStringLiteral("AU"));
        QCOMPARE(check(QStringLiteral("MaterialToAmt"), bill, 1), QString());
        QCOMPARE(superValue("select string_agg(case when material_no <> '' then format('%s %s %s', material_no, "
                            "wgt::numeric(18,3), amt::numeric(18,2)) else format('%s/%s %s', account_type_no, account_item_no, "
                            "amt::numeric(18,2)) end, ',' order by material_no desc) from tbCustAccountFlow where bill_no = $1",
                            {bill})
                     .toString(),
                 booked);
        QCOMPARE(balanceOf(cust), after);
        QCOMPARE(stock(QStringLiteral("JLAU1")), stockBefore);
        QCOMPARE(check(QStringLiteral("MaterialToAmt"), bill, 0), QString());
        QCOMPARE(balanceOf(cust), held);
    }

    // What a materials-to-money save refuses, whoever sends it: a line that names no material, a
    // material the partner holds none of or less than the lines take, a metal by count, nothing to
    // take, an item of another type, no partner. Nothing is stored.
    void materialToAmtRefused_data()
    {
        QTest::addColumn<QString>("cust");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("key");
        const QString item = QStringLiteral(" account_type_no=\"02\" account_item_no=\"01\"");
        QTest::newRow("no partner") << "" << QStringList{"ser_no=\"AU\" wgt=\"1\"" + item} << "main.mustInput.empty";
        QTest::newRow("a piece of goods") << "C118" << QStringList{"ser_no=\"GR1\" qty=\"1\"" + item}
                                          << "main.MaterialNo.notExists";
        QTest::newRow("an unknown code") << "C118" << QStringList{"ser_no=\"NOPE\" wgt=\"1\"" + item}
                                         << "main.MaterialNo.notExists";
        QTest::newRow("a partner who holds no gold") << "C119" << QStringList{"ser_no=\"AU\" wgt=\"1\"" + item}
                                                     << "MaterialToAmt.material.none";
        QTest::newRow("more than he holds") << "C118" << QStringList{"ser_no=\"AU\" wgt=\"5.001\"" + item}
                                            << "MaterialToAmt.material.short";
        QTest::newRow("two lines more than he holds together")
            << "C118" << QStringList{"ser_no=\"AU\" wgt=\"3\"" + item, "ser_no=\"JLAU1\" wgt=\"3\"" + item}
            << "MaterialToAmt.material.short";
        QTest::newRow("gold by count") << "C118" << QStringList{"ser_no=\"AU\" qty=\"1\" wgt=\"1\"" + item}
                                       << "MaterialToAmt.amount.invalid";
        QTest::newRow("nothing taken") << "C118" << QStringList{"ser_no=\"AU\" wgt=\"0\"" + item}
                                       << "MaterialToAmt.amount.invalid";
        QTest::newRow("an item of another type")
            << "C118" << QStringList{"ser_no=\"AU\" wgt=\"1\" account_type_no=\"02\" account_item_no=\"03\""}
            << "main.line.notUnder";
        // an empty type or item is told as empty, not as an item outside its type
        QTest::newRow("no type and no item") << "C118" << QStringList{"ser_no=\"AU\" wgt=\"1\""}
                                             << "main.line.mustInput";
        QTest::newRow("no item") << "C118" << QStringList{"ser_no=\"AU\" wgt=\"1\" account_type_no=\"02\""}
                                 << "main.line.mustInput";
    }
    void materialToAmtRefused()
    {
        QFETCH(QString, cust);
        QFETCH(QStringList, lines);
        QFETCH(QString, key);
        if (balanceOf(QStringLiteral("C118")).isEmpty())
            givesGold(QStringLiteral("C118"), QStringLiteral("5"));
        const int before = superValue("select count(*) from tbMaterialToAmt").toInt();
        QString refused;
        QCOMPARE(saveToAmt(cust, lines, &refused), QString());
        QCOMPARE(refused, key);
        QCOMPARE(superValue("select count(*) from tbMaterialToAmt").toInt(), before);
    }

    // Two refused bills spend no number: the bill stored after them takes the number after the last one.
    void refusedMaterialToAmtSpendsNoNumber()
    {
        givesGold(QStringLiteral("C121"), QStringLiteral("5"));
        QString key;
        const QString line = QStringLiteral("ser_no=\"AU\" wgt=\"1\" wgt_price=\"500\" account_type_no=\"02\" account_item_no=\"01\"");
        const QString first = saveToAmt(QStringLiteral("C121"), {line}, &key);
        QVERIFY2(!first.isEmpty(), qPrintable(key));
        QCOMPARE(saveToAmt(QStringLiteral("C121"), {}, &key), QString());
        QCOMPARE(key, QStringLiteral("main.bill.noLines"));
        QCOMPARE(saveToAmt(QStringLiteral("C121"), {QStringLiteral("ser_no=\"AU\" wgt=\"999\" account_type_no=\"02\" account_item_no=\"01\"")},
                           &key),
                 QString());
        QCOMPARE(key, QStringLiteral("MaterialToAmt.material.short"));
        const QString next = saveToAmt(QStringLiteral("C121"), {line}, &key);
        QCOMPARE(next, QStringLiteral("LK%1").arg(first.mid(2).toLongLong() + 1, 8, 10, QChar(u'0')));
    }

    // Two workstations check bills that together take more gold than the partner holds: one wins, and
    // he never holds less than nothing.
    void twoMaterialToAmtOfOneBalanceAtOnce()
    {
        givesGold(QStringLiteral("C120"), QStringLiteral("5"));
        QString key;
        const QString line = QStringLiteral("ser_no=\"AU\" wgt=\"3\" wgt_price=\"500\" account_type_no=\"02\" account_item_no=\"01\"");
        const QString a = saveToAmt(QStringLiteral("C120"), {line}, &key);
        const QString b = saveToAmt(QStringLiteral("C120"), {line}, &key);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_materialtoamt_check(operator => $1, keyvalue => $2, check_value => $3)");
        QStringList refused;
        for (const auto& r : testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}}))
            if (!r.ok)
                refused << r.error.hint;
        QCOMPARE(refused, QStringList{QStringLiteral("MaterialToAmt.material.short")});
        QCOMPARE(balanceOf(QStringLiteral("C120")), QStringLiteral(" 0.000 1500.00,AU 2.000 1000.00"));
    }

    void materialToAmtPriceRules_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("noDayPrice");
        QTest::addColumn<QString>("atSave");
        QTest::addColumn<QString>("atCheck");
        QTest::newRow("a negative price") << "-1000" << false << "MaterialToAmt.price.negative" << "";
        QTest::newRow("for nothing") << "0" << false << "" << "MaterialToAmt.price.zero";
        QTest::newRow("a million a gram") << "1000000" << false << "" << "MaterialToAmt.price.beyondDay";
        QTest::newRow("far below the day's price") << "100" << false << "" << "MaterialToAmt.price.beyondDay";
        QTest::newRow("within the margin") << "590" << false << "" << "";
        QTest::newRow("gold when no day's price is kept") << "550" << true << "" << "MaterialToAmt.price.noDayPrice";
    }

    // A partner's gold turns into money at the day's price, within the buy-back margin, by its maker
    // alone; a negative price never; nothing, a price far from the day's, or gold without a day's price,
    // is saved and waits: its maker's check is refused and books nothing until a supervisor who sets the
    // shop's selling policy authorises the lines as they stand.
    void materialToAmtPriceRules()
    {
        QFETCH(QString, price);
        QFETCH(bool, noDayPrice);
        QFETCH(QString, atSave);
        QFETCH(QString, atCheck);
        if (balanceOf(QStringLiteral("C122")).isEmpty())
            givesGold(QStringLiteral("C122"), QStringLiteral("10"));
        if (noDayPrice)
            superValue("update tbGoldPrice set metal_no = 'AUX' where metal_no = 'AU' returning 1");
        const auto prices = qScopeGuard([&] { superValue("update tbGoldPrice set metal_no = 'AU' where metal_no = 'AUX' returning 1"); });
        QString key;
        const QString bill = saveToAmt(QStringLiteral("C122"),
                                       {QStringLiteral("ser_no=\"AU\" wgt=\"1\" wgt_price=\"%1\" account_type_no=\"02\" "
                                                       "account_item_no=\"01\"").arg(price)},
                                       &key);
        tav::Err::clear();
        QCOMPARE(key, atSave);
        if (!atSave.isEmpty())
            return;
        const QString held = balanceOf(QStringLiteral("C122"));
        QCOMPARE(check(QStringLiteral("MaterialToAmt"), bill, 1), atCheck);
        if (!atCheck.isEmpty()) {
            QCOMPARE(balanceOf(QStringLiteral("C122")), held);
            const tav::RecordSetPtr granted = SharedHelper().ExecuteQueryWithParamArray(
                QStringLiteral("sp_userRight_check"),
                {QStringLiteral("empl_no"), QStringLiteral("M1"), QStringLiteral("password"), QStringLiteral("m1-pass"),
                 QStringLiteral("model_no"), QStringLiteral("frmMaterialToAmt"), QStringLiteral("for_bill"), 1,
                 QStringLiteral("bill_no"), bill});
            QVERIFY(granted && granted->count() == 1);
            QCOMPARE(granted->value(0, QStringLiteral("allow_check")).toInt(), -1);
            QCOMPARE(check(QStringLiteral("MaterialToAmt"), bill, 1), QString());
            QCOMPARE(superValue("select format('%s by %s', what, granted_by) from tbSellingOverride where bill_no = $1",
                                {bill}).toString(),
                     QStringLiteral("%1 by M1").arg(atCheck == u"MaterialToAmt.price.zero" ? "mta_zero"
                                                    : atCheck == u"MaterialToAmt.price.noDayPrice" ? "mta_noprice"
                                                                                                  : "mta_prc"));
        }
        QCOMPARE(superValue("select check_status from tbMaterialToAmt where bill_no = $1", {bill}).toInt(), 1);
        QCOMPARE(check(QStringLiteral("MaterialToAmt"), bill, 0), QString());
        QCOMPARE(balanceOf(QStringLiteral("C122")), held);
    }

    // A supplier's stones (ten of 0.30 ct, booked at 3,000.00 each on his account) have no day's price:
    // turned into money at what his account books them at they pass by their maker alone; at a million
    // each or a cent each they are saved and held, and their maker's check is refused and books nothing.
    void materialToAmtStonesByTheirBookedCost_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("atCheck");
        QTest::newRow("a million each") << "1000000" << "MaterialToAmt.price.beyondCost";
        QTest::newRow("a cent each") << "0.01" << "MaterialToAmt.price.beyondCost";
        QTest::newRow("at the booked cost") << "3000" << "";
    }
    void materialToAmtStonesByTheirBookedCost()
    {
        QFETCH(QString, price);
        QFETCH(QString, atCheck);
        if (balanceOf(QStringLiteral("S002")).isEmpty()) {
            superValue("insert into tbcustomer (cust_no, cust_name, cust_kind_no) values ('S002', '钻石供应商', '04') "
                       "on conflict do nothing returning 1");
            QString key;
            const QString receipt = saveReceipt(QStringLiteral("StoneMtrIn"),
                                                QStringLiteral("bill_date=\"2024-03-05 10:00:00\" dept_no=\"D010101\" "
                                                               "supplier_no=\"S002\" store_no=\"M1\" box_no=\"M1T1\" "
                                                               "material_in_type_no=\"01\""),
                                                {QStringLiteral("stone_id=\"SZ01\" qty=\"10\" wgt=\"3\" qty_prc=\"3000\"")}, &key);
            QVERIFY2(!receipt.isEmpty(), qPrintable(key));
            QCOMPARE(check(QStringLiteral("StoneMtrIn"), receipt, 1), QString());
        }
        const QString held = balanceOf(QStringLiteral("S002"));
        QCOMPARE(held, QStringLiteral("SZ01 -3.000 -30000.00"));
        QString key;
        const QString bill = saveToAmt(QStringLiteral("S002"),
                                       {QStringLiteral("ser_no=\"SZ01\" qty=\"10\" wgt=\"3\" qty_price=\"%1\" "
                                                       "account_type_no=\"02\" account_item_no=\"01\"").arg(price)},
                                       &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        tav::Err::clear();
        QCOMPARE(check(QStringLiteral("MaterialToAmt"), bill, 1), atCheck);
        if (!atCheck.isEmpty()) {
            QCOMPARE(superValue("select check_status from tbMaterialToAmt where bill_no = $1", {bill}).toInt(), 0);
            QCOMPARE(balanceOf(QStringLiteral("S002")), held);
            return;
        }
        QCOMPARE(balanceOf(QStringLiteral("S002")), QStringLiteral(" 0.000 -30000.00"));
        QCOMPARE(check(QStringLiteral("MaterialToAmt"), bill, 0), QString());
        QCOMPARE(balanceOf(QStringLiteral("S002")), held);
    }

    // The bill's day as a selling bill's: a day to come is refused to everybody, a day before the shop's
    // books began too, even to the holder of the date right; nothing is stored.
    void materialToAmtDays_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("key");
        QTest::newRow("tomorrow") << QDate::currentDate().addDays(1).toString(Qt::ISODate) + QStringLiteral(" 10:00:00")
                                  << "selling.date.future";
        QTest::newRow("0001-01-01") << "0001-01-01 10:00:00" << "main.billDate.beforeBooks";
        QTest::newRow("1900-01-01") << "1900-01-01 10:00:00" << "main.billDate.beforeBooks";
        QTest::newRow("today") << QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 10:00:00") << "";
    }
    void materialToAmtDays()
    {
        QFETCH(QString, date);
        QFETCH(QString, key);
        if (balanceOf(QStringLiteral("C118")).isEmpty())
            givesGold(QStringLiteral("C118"), QStringLiteral("5"));
        const int before = superValue("select count(*) from tbMaterialToAmt").toInt();
        QString got;
        const QString bill = saveToAmt(QStringLiteral("C118"),
                                       {QStringLiteral("ser_no=\"AU\" wgt=\"1\" wgt_price=\"550\" account_type_no=\"02\" "
                                                       "account_item_no=\"01\"")},
                                       &got, date);
        tav::Err::clear();
        QCOMPARE(got, key);
        QCOMPARE(superValue("select count(*) from tbMaterialToAmt").toInt(), before + (key.isEmpty() ? 1 : 0));
        if (!bill.isEmpty())
            superValue("delete from tbMaterialToAmt where bill_no = $1 returning 1", {bill});
    }

    // The line names a material as the partner's account keeps it: a goods number or an unknown code
    // is said and stays in the cell to be typed over, a material piece's bar code becomes its metal, a
    // material the partner holds none of is said and is not taken. The account item chosen reads by
    // its name at once.
    void materialToAmtNamesTheAccountsMaterial()
    {
        if (balanceOf(QStringLiteral("C118")).isEmpty())
            givesGold(QStringLiteral("C118"), QStringLiteral("5"));
        tav::ScopedRecordingDialogs rec;
        frmMaterialToAmt w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("荔湾金行")));
        tav::Grid& g = *w.listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("ser_no"), QStringLiteral("GR1"), 0));
        // each refused code is typed over where it stands
        for (const QString& code : {QStringLiteral("GR1"), QStringLiteral("NOPE")}) {
            rec->clear();
            if (code != u"GR1")
                QVERIFY(user::typeHere(code));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.MaterialNo.notExists"), {code})});
            QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("ser_no")));
        }
        rec->clear();
        QVERIFY(user::typeHere(QStringLiteral("JLAU1")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(rec->texts().isEmpty());
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("ser_no")), QStringLiteral("AU"));
        QVERIFY(user::pickCell(&g, 0, QStringLiteral("account_type_name"), QStringLiteral("料款")));
        QVERIFY(user::pickCell(&g, 0, QStringLiteral("account_item_name"), QStringLiteral("金料款"), 0));
        // the item reads by its name at once: in its editor while that is open, as when it is left
        if (const auto* open = qobject_cast<QComboBox*>(user::focused())) {
            QCOMPARE(open->currentText(), QStringLiteral("金料款"));
            QVERIFY(user::press(Qt::Key_Return));
        }
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("account_item_name")), QStringLiteral("金料款"));
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("account_type_name")), QStringLiteral("料款"));

        // another partner, who holds no gold
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("无料客户")));
        rec->clear();
        QVERIFY(user::editCell(&g, 1, QStringLiteral("ser_no"), QStringLiteral("AU")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("MaterialToAmt.material.none"),
                                                                        {QStringLiteral("无料客户"), QStringLiteral("足金")})});
        QVERIFY(user::press(Qt::Key_Escape)); // given up, the line holds nothing of it
        QCOMPARE(user::cellText(&g, 1, QStringLiteral("ser_no")), QString());
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    // A material refused in a line (unknown, not the partner's, one he holds none of) is said, and the
    // keyboard stays in that line's cell with what was typed selected: the next keys replace it, and a
    // material he holds, typed there, is taken; the keyboard never lands in the header meanwhile.
    void materialToAmtRefusedMaterialKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("a material he holds none of")
            << "无料客户"
            << "AU"
            << "MaterialToAmt.material.none" << QStringList{"无料客户", "足金"};
        QTest::newRow("an unknown code") << "荔湾金行"
                                         << "NOPE"
                                         << "main.MaterialNo.notExists" << QStringList{"NOPE"};
        QTest::newRow("a goods number") << "荔湾金行"
                                        << "GR1"
                                        << "main.MaterialNo.notExists" << QStringList{"GR1"};
    }
    void materialToAmtRefusedMaterialKeepsTheKeyboard()
    {
        QFETCH(QString, partner);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, args);
        if (balanceOf(QStringLiteral("C118")).isEmpty())
            givesGold(QStringLiteral("C118"), QStringLiteral("5"));
        tav::ScopedRecordingDialogs rec;
        // each message a box over the window that takes the keyboard, as on the desktop
        rec->messagesTakeKeyboard = true;
        rec->activationGap = true;
        frmMaterialToAmt w;
        w.resize(1024, 768);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(w.Button("cmdadd")));
        QVERIFY(user::pick(w.Combo(1), partner));
        tav::Grid& g = *w.listGrid();
        const auto selectedInEditor = [] {
            auto* edit = qobject_cast<QLineEdit*>(user::focused());
            return edit ? edit->selectedText() : QStringLiteral("(no editor: %1)").arg(user::focusedName());
        };
        rec->clear();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("ser_no"), typed));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(message, args)});
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        QCOMPARE(g.currentRow(), 0);
        QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("ser_no")));
        QCOMPARE(selectedInEditor(), typed);
        // Enter again is refused again, the keyboard still there
        rec->clear();
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts().size(), 1);
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        QCOMPARE(selectedInEditor(), typed);
        if (partner == u"荔湾金行") {
            // the next keys replace what was refused
            rec->clear();
            QVERIFY(user::typeHere(QStringLiteral("AU")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
            QCOMPARE(user::cellText(&g, 0, QStringLiteral("ser_no")), QStringLiteral("AU"));
            QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        }
        rec->replies = {tav::MsgReply::Yes, tav::MsgReply::Yes};
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    // A line saved with its account type and item left empty is told so, the type first, with the
    // keyboard in that cell, before the item is weighed against the type; the server's save says the
    // same of what a till sends past the window.
    void materialToAmtEmptyTypeIsToldAsEmpty()
    {
        if (balanceOf(QStringLiteral("C118")).isEmpty())
            givesGold(QStringLiteral("C118"), QStringLiteral("5"));
        tav::ScopedRecordingDialogs rec;
        frmMaterialToAmt w;
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(user::click(w.Button("cmdadd")));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("荔湾金行")));
        tav::Grid& g = *w.listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("ser_no"), QStringLiteral("AU")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt"), QStringLiteral("1")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("qty_price"), QStringLiteral("0")));
        rec->clear();
        QVERIFY(user::click(w.Button("cmdsave")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第1行往来类型不能为空！")});
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        QCOMPARE(g.currentRow(), 0);
        QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("account_type_name")));
        QVERIFY(user::pickCell(&g, 0, QStringLiteral("account_type_name"), QStringLiteral("料款")));
        rec->clear();
        QVERIFY(user::click(w.Button("cmdsave")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第1行往来项目不能为空！")});
        QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("account_item_name")));

        QString key;
        QCOMPARE(saveToAmt(QStringLiteral("C118"), {QStringLiteral("ser_no=\"AU\" wgt=\"1\" wgt_price=\"500\"")}, &key),
                 QString());
        QCOMPARE(key, QStringLiteral("main.line.mustInput"));
        QCOMPARE(tav::Err::current().description, QStringLiteral("第1行往来类型不能为空！"));
        QCOMPARE(tav::Err::current().place, QStringLiteral("grid=Grid;row=1;field=account_type_no"));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.Button("cmdCancel")));
    }

    // A partner holding 52.36 g of our gold turns 10 g of it into money at 560 through the window: in
    // 往来余额 and in the customer settlement his gold is down 10 g (with its part of the gold's
    // value) and his money up 5,600.
    void materialToAmtWalk()
    {
        givesGold(QStringLiteral("C116"), QStringLiteral("52.36"));
        tav::ScopedRecordingDialogs rec;
        frmMaterialToAmt w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010101"));
        // a factory's metal is turned into money here too
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("金源加工厂")));
        QCOMPARE(w.Combo(1)->tag(), QStringLiteral("S001"));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("广州金辉珠宝行")));
        tav::Grid& g = *w.listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("ser_no"), QStringLiteral("AU")));
        // gold goes at the day's price of gold unless typed otherwise
        QCOMPARE(tav::Decimal::parse(user::cellText(&g, 0, QStringLiteral("wgt_price")).remove(u',')),
                 std::optional(tav::Decimal(550)));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt"), QStringLiteral("10")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt_price"), QStringLiteral("560")));
        QVERIFY(user::pickCell(&g, 0, QStringLiteral("account_type_name"), QStringLiteral("料款")));
        QVERIFY(user::pickCell(&g, 0, QStringLiteral("account_item_name"), QStringLiteral("金料款")));
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("amt")), QStringLiteral("5,600.00"));
        QVERIFY(user::click(w.Button("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::click(w.Button("cmdcheck")));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(superValue("select check_status from tbMaterialToAmt where bill_no = $1", {bill}).toInt(), 1);

        auto report = reporthands::open(QStringLiteral("R09"), QStringLiteral("往来余额"), QStringLiteral("rpt_CustAccount"));
        QVERIFY(reporthands::pickCondition(*report, QStringLiteral("cust_no"), QStringLiteral("广州金辉珠宝行")));
        QVERIFY(reporthands::query(*report));
        QCOMPARE(reporthands::shownRows(*report, {QStringLiteral("客户"), QStringLiteral("材料"), QStringLiteral("重量"),
                                                  QStringLiteral("金额")}),
                 (QStringList{QStringLiteral("广州金辉珠宝行||0.000|5,600.00"),
                              QStringLiteral("广州金辉珠宝行|足金|42.360|21,180.00")}));

        frmSettlement settle;
        settle.setAttribute(Qt::WA_DeleteOnClose, false);
        settle.resize(1200, 600);
        settle.show();
        QVERIFY(user::click(&settle, QStringLiteral("cmdadd")));
        QCOMPARE(settle.Combo(0)->tag(), QStringLiteral("D010101"));
        QVERIFY(user::pick(settle.Combo(1), QStringLiteral("广州金辉珠宝行")));
        QVERIFY(user::click(&settle, QStringLiteral("cmdSettle")));
        const auto row = [](tav::Grid* grid, int r, const QStringList& fields) {
            QStringList cells;
            for (const QString& f : fields)
                cells << user::cellText(grid, r, f);
            return cells.join(u'|');
        };
        QCOMPARE(row(settle.MaterialGrid(), 0, {"material_no", "material_name", "wgt", "settle_amt"}),
                 QStringLiteral("AU|足金|42.360|21,180.00"));
        QCOMPARE(user::cellText(settle.MaterialGrid(), 1, QStringLiteral("material_no")), QString());
        QCOMPARE(row(settle.AmtGrid(), 0, {"account_type_name", "account_item_name", "settle_amt"}),
                 QStringLiteral("料款|金料款|5,600.00"));
        QCOMPARE(user::cellText(settle.AmtGrid(), 1, QStringLiteral("account_item_no")), QString());
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(&settle, QStringLiteral("cmdCancel")));
    }

    // Through the window: gold turned into money at a million a gram is saved and held; the supervisor
    // asked after the save is given up, and the window says the bill waits; the check asks again, saying
    // who may authorise; a clerk typed there is refused by his own name, the dialog stays, and the
    // manager authorises the line it names, and the bill is checked.
    void materialToAmtHeldForASupervisor()
    {
        if (balanceOf(QStringLiteral("C122")).isEmpty())
            givesGold(QStringLiteral("C122"), QStringLiteral("10"));
        tav::ScopedRecordingDialogs rec;
        frmMaterialToAmt w;
        w.resize(1400, 800);
        w.show();
        QVERIFY(user::click(w.Button("cmdadd")));
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("北街金行")));
        tav::Grid& g = *w.listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("ser_no"), QStringLiteral("AU")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt"), QStringLiteral("1")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt_price"), QStringLiteral("1000000")));
        QVERIFY(user::pickCell(&g, 0, QStringLiteral("account_type_name"), QStringLiteral("料款")));
        QVERIFY(user::pickCell(&g, 0, QStringLiteral("account_item_name"), QStringLiteral("金料款")));
        rec->clear();
        QString asked;
        rec->dialogActions.push_back([&](QDialog& d) {
            asked = user::find(&d, QStringLiteral("lblWhat"))->property("text").toString();
            QVERIFY(user::press(Qt::Key_Escape));
        });
        QVERIFY(user::click(w.Button("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QVERIFY2(asked.contains(bill) && asked.contains(QStringLiteral("1,000,000.00")) && asked.contains(QStringLiteral("550.00")),
                 qPrintable(asked));
        const QString who = SharedHelper().BuildMessage(QStringLiteral("billAuth.who"), {QStringLiteral("店长")});
        QVERIFY2(asked.contains(who), qPrintable(asked));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsSale.auth.waiting"),
                                                                       {bill, QStringLiteral("料转款单")})});
        QCOMPARE(superValue("select check_status from tbMaterialToAmt where bill_no = $1", {bill}).toInt(), 0);
        rec->clear();
        QStringList toldInDialog;
        rec->dialogActions.push_back([&](QDialog& d) {
            // a clerk who may not set the selling policy: refused by his own name, the dialog stays open
            QVERIFY(user::type(&d, QStringLiteral("txtUserNo"), QStringLiteral("K9")));
            QVERIFY(user::type(&d, QStringLiteral("txtPassword"), QStringLiteral("k9-pass")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
            toldInDialog = rec->texts();
            QVERIFY(d.isVisible());
            QVERIFY(user::type(&d, QStringLiteral("txtUserNo"), QStringLiteral("M1")));
            QVERIFY(user::type(&d, QStringLiteral("txtPassword"), QStringLiteral("m1-pass")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.Button("cmdcheck")));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QCOMPARE(toldInDialog, QStringList{SharedHelper().BuildMessage(QStringLiteral("billAuth.refused"),
                                                                       {QStringLiteral("K9（店员乙）"), who})});
        QCOMPARE(superValue("select check_status from tbMaterialToAmt where bill_no = $1", {bill}).toInt(), 1);
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.Button("cmduncheck")));
        QCOMPARE(superValue("select check_status from tbMaterialToAmt where bill_no = $1", {bill}).toInt(), 0);
    }

    // Every material bill prints from a default template of its model that the report kit loads.
    void defaultTemplatesLoad_data()
    {
        QTest::addColumn<QString>("model");
        for (const char* m : {"MetalMtrIn", "StoneMtrIn", "MetalMtrOut", "StoneMtrOut", "MaterialToAmt"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }

    void defaultTemplatesLoad()
    {
        QFETCH(QString, model);
        tav::Report report;
        const auto loaded = report.loadFromFile(testdb::sourcePath(QStringLiteral("resources/rp/%1.grf").arg(model)));
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
    }
};

QTEST_MAIN(TestMaterials)
#include "tst_materials.moc"
