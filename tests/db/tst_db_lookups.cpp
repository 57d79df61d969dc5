// Stock, serial-number and catalogue look-ups and the client's views, called as the client role the
// way the program calls them: serials and codes without regard to case, values always bound,
// department scope and cost hiding by the user's rights; and the demo chain's consistency.

#include "DataAccessor.h"
#include "Decimal.h"
#include "MessageSeam.h"
#include "ServerDataConnection.h"
#include "TestDb.h"

#include <QDate>
#include <QTest>

namespace {

// Shop A (D010102) and shop B (D010103). E1 is a clerk of shop A: shared look-ups of his own shop,
// no cost. E2 works at the head office: every department, with costs. E3 has no shared-look-up row.
const char* const kFixture_lku = R"SQL(
set role tavaro_owner;
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2), ('D010103', '二号店', 'D0101', 'D01', 3);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('D01010201', '黄金柜', 'D010102', 1, 0), ('D0101020101', '一号盘', 'D01010201', 1, 1),
  ('D0101020102', '二号盘', 'D01010201', 2, 1),
  ('D01010301', '银饰柜', 'D010103', 1, 0), ('D0101030101', '一号盘', 'D01010301', 1, 1);
insert into tbKind_dtl (type_no, kind_no, kind_name) values
  ('goods_type', '01', '足金'), ('metal', 'AU', '足金'), ('kind', 'R', '戒指'), ('vip_level', '01', '普通');
insert into tbRole (role_no, role_name) values ('CLERK', '营业员'), ('HQ', '总部'), ('NONE', '无查询');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost) values
  ('CLERK', 'sysShared', 4, -1, 0), ('CLERK', 'frmSerNoFlow', 4, -1, 0), ('CLERK', 'frmGoodsCheckIn', 4, -1, 0),
  ('HQ', 'sysShared', 1, -1, -1), ('HQ', 'frmSerNoFlow', 1, -1, -1);
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values
  ('E1', '营业员甲', crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'CLERK'),
  ('E2', '总部乙', crypt('pw', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'HQ'),
  ('E3', '新人丙', crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'NONE');
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, type, stock_manage_no) values
  ('AUR001', '足金戒指', '01', 'AU', 'R', 'goods', 5), ('AUR002', '足金对戒', '01', 'AU', 'R', 'goods', 5),
  ('A_B01', '下划线编码', '01', 'AU', 'R', 'goods', 0), ('AXB01', '普通编码', '01', 'AU', 'R', 'goods', 0),
  ('M-AU999', '足金金料', '01', 'AU', '', 'metalmtr', 1);
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stock_manage_no, is_single,
                     wgt, metal_wgt, cost, unit_label_prc, label_prc) values
  ('A1024', 'goods', 'AUR001', '足金戒指', '01', 'AU', 'R', 5, -1, 3.5, 3.5, 2000, 0, 2300),
  ('A1025', 'goods', 'AUR001', '足金戒指', '01', 'AU', 'R', 5, -1, 3.6, 3.6, 2100, 0, 2400),
  ('B2048', 'goods', 'AUR002', '足金对戒', '01', 'AU', 'R', 5, -1, 4.0, 4.0, 2500, 0, 2900),
  ('CH001', 'goods', 'AXB01', '100%足金链', '01', 'AU', 'R', 0, 0, 100, 100, 1000, 50, 50),
  ('JL001', 'metalmtr', 'M-AU999', '足金金料', '01', 'AU', '', 1, 0, 500, 500, 270000, 0, 0);
select fn_stock_put(s, d, '', b, '', q, w, w, c, jsonb_build_object('model', 'Fixture', 'bill_no', 'FX' || d,
                                                                  'empl_no', 'ADMIN', 'flow_type', 'in'))
  from (values ('A1024', 'D010102', 'D0101020101', 1, 3.5, 2000), ('A1025', 'D010102', 'D0101020102', 1, 3.6, 2100),
               ('B2048', 'D010103', 'D0101030101', 1, 4.0, 2500), ('CH001', 'D010102', 'D0101020101', 6, 60, 600),
               ('CH001', 'D010103', 'D0101030101', 4, 40, 400), ('JL001', 'D010102', 'D0101020102', 0, 500, 270000)
       ) t(s, d, b, q, w, c);
insert into tbcustomer (cust_no, cust_name, cust_kind_no, dept_no) values
  ('C00001', '零售客户', '01', ''), ('C00002', '一号店客户', '01', 'D010102'), ('C00003', '二号店客户', '01', 'D010103'),
  ('C00004', '金源首饰厂', '03', ''), ('C00005', '精工加工厂', '04', ''), ('C_X01', '下划线供应商', '03', '');
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no) values ('V001', '王芳', '01', 'D010102');
insert into tbVIP_points (vip_no, points_type_no, sum_point, current_point) values ('V001', '02', 10, 5);
update tbVIP set check_status = 1 where vip_no = 'V001';
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, check_status, end_date) values
  ('V002', '过期卡', '01', 'D010102', 1, current_date - 1), ('V003', '未审卡', '01', 'D010102', 0, null);
-- Pricing policies, dated around today. Price lists: JJ1 for shop A (a line by metal, one by goods id,
-- one by grade and metal, one by kind and stone that the pieces miss), JJ0 the same but unchecked,
-- JJ3 for shop B only and an older JJ2 for shop A with an equally specific goods-id line.
insert into tbGoodsPrice (bill_no, bill_date, dept_no, check_status) values
  ('JJ1', current_date - 5, 'D010102', 1), ('JJ0', current_date - 1, 'D010102', 0),
  ('JJ3', current_date - 5, 'D010103', 1), ('JJ2', current_date - 30, 'D010102', 1);
insert into tbGoodsPrice_dept (bill_no, seq_no, selected, dept_no) values
  ('JJ1', 1, -1, 'D010102'), ('JJ1', 2, 0, 'D010103'), ('JJ0', 1, -1, 'D010102'), ('JJ3', 1, -1, 'D010103'),
  ('JJ2', 1, -1, 'D010102');
insert into tbGoodsPrice_dtl (bill_no, seq_no, vip_level_no, metal_no, kind_no, stone_no, goods_id, sale_prc, sale_wage) values
  ('JJ1', 1, '', 'AU', '', '', '', 500, 10), ('JJ1', 2, '', '', '', '', 'AUR001', 520, 12),
  ('JJ1', 3, '01', 'AU', '', '', '', 480, 8), ('JJ1', 4, '', 'AU', 'R', 'DIA', '', 1, 1),
  ('JJ0', 1, '', '', '', '', 'AUR001', 999, 99), ('JJ3', 1, '', '', '', '', 'AUR001', 600, 15),
  ('JJ2', 1, '', '', '', '', 'aur001', 510, 11);
-- Temporary prices: TG1 for grade 01 on rings, this month; TG0 by metal, past.
insert into tbTempGoodsPrice (bill_no, bill_date, dept_no, begin_date, end_date, check_status) values
  ('TG1', current_date - 3, 'D010102', current_date - 10, current_date + 20, 1),
  ('TG0', current_date - 40, 'D010102', current_date - 40, current_date - 20, 1);
insert into tbTempGoodsPrice_dept (bill_no, seq_no, selected, dept_no) values
  ('TG1', 1, -1, 'D010102'), ('TG0', 1, -1, 'D010102');
insert into tbTempGoodsPrice_dtl (bill_no, seq_no, vip_level_no, kind_no, metal_no, sale_prc, sale_wage) values
  ('TG1', 1, '01', 'R', '', 450, 5), ('TG0', 1, '', '', 'AU', 300, 3);
-- Discounts by metal this month: ZK2 checked after ZK1.
insert into tbDiscount (bill_no, bill_date, dept_no, begin_date, end_date, check_status) values
  ('ZK1', current_date - 9, 'D010102', current_date - 10, current_date + 20, 1),
  ('ZK2', current_date - 2, 'D010102', current_date - 10, current_date + 20, 1);
insert into tbDiscount_dept (bill_no, seq_no, selected, dept_no) values ('ZK1', 1, -1, 'D010102'), ('ZK2', 1, -1, 'D010102');
insert into tbDiscount_dtl (bill_no, seq_no, metal_no, default_dis, max_dis) values ('ZK1', 1, 'AU', 0.95, 0.8),
  ('ZK2', 1, 'au', 0.9, 0.85);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost) values
  ('CLERK', 'frmGoodsSale', 4, -1, 0), ('HQ', 'frmGoodsSale', 1, -1, 0);
)SQL";

// Turns a value into comparable text. SQL null becomes the word NULL, so a hidden cost can be told
// from a cost of 0 and from empty text, which stay "0" and "".
QString text_lku(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    // Numbers are printed through the decimal type, which gives expected texts such as 2300.0000.
    // Values that arrive as strings skip this branch, so a code such as 01 keeps its leading zero.
    if (auto d = tav::toDecimal(v); d && v.typeId() != QMetaType::QString)
        return d->toString();
    return v.toString();
}

// The values of one column, joined by commas.
QString column_lku(const tav::RecordSetPtr& rs, const QString& field)
{
    // A failed call hands back no record set. Its hint is put into the text, so a comparison fails
    // with the reason shown and a refusal can't pass for an empty result, which gives "".
    if (!rs)
        return QStringLiteral("ERR ") + tav::Err::current().hint;
    // Rows are joined in the order the server returned them, so a comparison with "A1024,A1025"
    // checks the order as well as the content. No rows and a single empty value both give "".
    QStringList out;
    for (int r = 0; r < rs->count(); ++r)
        out << text_lku(rs->value(r, field));
    return out.join(QLatin1Char(','));
}

} // namespace

// One fixture database and one shared connection serve most tests, and the slots run in the order
// they are declared. A test that calls look-ups through the shared connection first logs in as the
// user it needs and relies on no earlier login. Tests that change data either put it back, as
// piecePrice does, or work in a database of their own, as stockRowsSpellTheirPiece does. A slot
// whose name ends in _data supplies the rows for the slot of the same name without that ending.
class TestDbLookups : public QObject
{
    Q_OBJECT
    QString db;

    // Changes the user on the shared connection by ending the old session before opening a new
    // one. The fixture gives E1, E2 and E3 the same password. QVERIFY returns from this helper
    // only, so a refused login is recorded as a failure while the calling test runs on.
    void as(const QString& user)
    {
        testdb::logout();
        QVERIFY(!testdb::login(user, QStringLiteral("pw")).isEmpty());
    }
    // Parameters are a flat list of alternating names and values, so every name must be followed
    // by its value. A refused call yields a null record set, with the reason left in
    // tav::Err::current() until it is read.
    tav::RecordSetPtr call(const QString& proc, const QVariantList& params)
    {
        return SharedDataAccessor()->ExecuteProcedureOnly(proc, params);
    }
    // Looks up stock by serial, optionally narrowed to a department or tray. An empty department
    // or box means no restriction within the user's own scope; the store is left open here
    // throughout.
    tav::RecordSetPtr stockOf(const QString& ser, const QString& dept = {}, const QString& box = {})
    {
        return call(QStringLiteral("sp_GoodsStock_Get"),
                    {"ser_no", ser, "dept_no", dept, "store_no", QString(), "box_no", box});
    }
    // Runs a plain select as the logged-in client, with values bound in order to $1, $2 and so on.
    // Views are reached this way, procedures through call.
    tav::RecordSetPtr statement(const QString& sql, const QVariantList& values)
    {
        return SharedDataAccessor()->Execute(sql, false, values);
    }

private slots:
    void initTestCase()
    {
        // The fixture is loaded by the superuser before the client connection is opened, because
        // the client role is the one under test. Nobody is logged in yet when this slot ends.
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture_lku), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
    }

    // A serial is found whatever its case; a value holding a quote is only a value.
    void serialLookups_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("as stored") << "A1024" << "A1024";
        QTest::newRow("lower case") << "a1024" << "A1024";
        QTest::newRow("a quote") << "A1024'" << "";
        QTest::newRow("a quoted condition") << "' or '1'='1" << "";
        QTest::newRow("a statement") << "x'; delete from tbGoods; --" << "";
    }
    // Sends the same typed text down three paths, a view, a stock procedure and the type check,
    // and expects them to agree. E2 sees both shops, so an empty answer here means that no serial
    // matched, not that the row lay outside the user's scope.
    void serialLookups()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        as(QStringLiteral("E2"));
        // Records message dialogs for the length of this test, so the check further down can prove
        // that odd input such as A1024' finds nothing quietly and does not raise an error message.
        tav::ScopedRecordingDialogs rec;
        QCOMPARE(column_lku(statement(QStringLiteral("select *, 1 as qty from tbGoods_View where ser_no = $1"), {typed}),
                        QStringLiteral("ser_no")),
                 found);
        QCOMPARE(column_lku(stockOf(typed), QStringLiteral("ser_no")), found);
        // The type check answers with the type of a serial it knows and with empty text for one it
        // does not, so the expected value follows from whether the row expects a match.
        QCOMPARE(column_lku(call(QStringLiteral("SP_CheckSerNoType"), {"ser_no", typed, "ser_no_type", "goods"}),
                        QStringLiteral("info")),
                 found.isEmpty() ? QString() : QStringLiteral("goods"));
        QVERIFY(rec->shown.empty());
        // Counted by the superuser, outside any view or scope. The fixture inserts five pieces
        // (A1024, A1025, B2048, CH001, JL001), and the row holding a delete statement must leave
        // all five in place.
        QCOMPARE(testdb::superExec(db, QStringLiteral("select count(*) from tbGoods")).rows->value(0, 0).toInt(), 5);
    }

    // Material can be asked for by its serial (JL001) or by its goods id (M-AU999). This test
    // walks through both keys in the procedures and views that accept them, typed in either case.
    void materialLookups()
    {
        as(QStringLiteral("E2"));
        QCOMPARE(column_lku(statement(QStringLiteral("select * from tbGoods_View where ser_no = $1 and type = $2"),
                                  {"jl001", "METALMTR"}),
                        QStringLiteral("ser_no")),
                 QStringLiteral("JL001"));
        // Looks up material stock with the places left open. The column material_no it returns
        // holds the serial, so a search by the goods id m-au999 still answers JL001.
        auto byId = [&](const QString& no, const QString& type) {
            return column_lku(call(QStringLiteral("sp_MaterialStock_Get"), {"material_no", no, "material_type", type,
                                                                        "dept_no", "", "store_no", "", "box_no", ""}),
                          QStringLiteral("material_no"));
        };
        QCOMPARE(byId(QStringLiteral("m-au999"), QStringLiteral("metalmtr")), QStringLiteral("JL001"));
        // An empty material type sets no condition, and the number may be a serial as well as a
        // goods id.
        QCOMPARE(byId(QStringLiteral("jl001"), QString()), QStringLiteral("JL001"));
        // The number exists but belongs to a metal, so asking for it as a stone must find nothing:
        // both conditions apply together.
        QCOMPARE(byId(QStringLiteral("m-au999"), QStringLiteral("stonemtr")), QString());
        // Without a number the answer is empty, even though JL001 is in stock. An empty number
        // does not mean "list everything", unlike an empty department or type.
        QCOMPARE(byId(QString(), QString()), QString());
        // The metal look-up returns the serial and the goods id in separate columns. Joining three
        // columns with bars checks them in one comparison and would also show a second row, as a
        // comma inside a part.
        auto info = call(QStringLiteral("sp_MetalMtrInfo_Get"), {"mtr_no", "jl001", "dept_no", "", "supplier_no", ""});
        QCOMPARE(column_lku(info, QStringLiteral("metalmtr_no")) + '|' + column_lku(info, QStringLiteral("metal_id")) + '|'
                     + column_lku(info, QStringLiteral("metalmtr_wgt_prc")),
                 QStringLiteral("JL001|M-AU999|0"));
        // Only the number is passed here, so the department and supplier parameters must stay
        // optional.
        QCOMPARE(column_lku(call(QStringLiteral("sp_MetalMtrInfo_Get"), {"mtr_no", "M-AU999"}), QStringLiteral("metal_id")),
                 QStringLiteral("M-AU999"));
        // A metal's serial gives an empty set in the stone look-up, not an error.
        QCOMPARE(column_lku(call(QStringLiteral("sp_StoneMtrInfo_Get"), {"mtr_no", "jl001"}), QStringLiteral("stonemtr_no")),
                 QString());
        QCOMPARE(column_lku(statement(QStringLiteral("select * from tbMaterialKind_View where goods_id = $1"), {"m-au999"}),
                        QStringLiteral("metal_id")),
                 QStringLiteral("M-AU999"));
    }

    // The stock look-ups show the departments of the user's scope for the shared look-ups only.
    void departmentScope_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("places");
        // CH001 is stocked in both shops, 6 in D010102 and 4 in D010103, so the departments
        // returned show exactly how far the user's scope reaches.
        QTest::newRow("clerk, no department: his shop") << "E1" << "" << "D010102";
        QTest::newRow("clerk, his shop") << "E1" << "D010102" << "D010102";
        // Asking for a department outside the scope gives an empty set here, not a refusal. A
        // refusal would appear as text starting with ERR and fail the comparison. The lower-case
        // code also shows that scope can't be widened by spelling.
        QTest::newRow("clerk, other shop") << "E1" << "d010103" << "";
        QTest::newRow("head office, no department: all") << "E2" << "" << "D010102,D010103";
        QTest::newRow("head office, one shop in lower case") << "E2" << "d010103" << "D010103";
    }
    // Checks three look-ups against one expectation: stock by serial, the flow of a serial and the
    // range filter. They must agree on which departments a user may see.
    void departmentScope()
    {
        QFETCH(QString, user);
        QFETCH(QString, dept);
        QFETCH(QString, places);
        as(user);
        QCOMPARE(column_lku(stockOf(QStringLiteral("ch001"), dept), QStringLiteral("dept_no")), places);
        // Seeing shop B in the stock answer stands for seeing it at all. B2048 lies only in that
        // shop and was booked there under bill FXD010103, since the fixture names its bills FX
        // plus the department. The clerk therefore gets no flow row, the head office gets one.
        const bool shopB = places.contains(QLatin1String("D010103"));
        QCOMPARE(column_lku(call(QStringLiteral("sp_serNo_flow"), {"ser_no", "b2048"}), QStringLiteral("bill_no")),
                 shopB ? QStringLiteral("FXD010103") : QString());
        // The range filter is only tried where the row names a department.
        if (!dept.isEmpty()) {
            auto rs = call(QStringLiteral("sp_SerFilter_Get"),
                           {"bill_no", "", "begin_ser_no", "", "end_ser_no", "", "store_no", "", "box_no", "",
                            "goods_name", "", "dept_no", dept});
            // The counts come from the fixture's stock rows: shop A holds A1024, A1025, CH001 and
            // JL001, making 4, and shop B holds B2048 and CH001, making 2. A failed call counts as
            // -1, so it can't be mistaken for the 0 rows of a shop outside the scope.
            QCOMPARE(rs ? rs->count() : -1, places.isEmpty() ? 0 : (shopB ? 2 : 4));
        }
    }

    // Separates two refusals that both yield no record set: a valid session without the right, and
    // no session at all. The hint is the only thing that tells them apart, so it is read straight
    // after each call.
    void withoutRightOrSession()
    {
        // E3 logs in normally, but his role has no row for the shared look-ups. A1024 lies in his
        // own shop, so the refusal comes from the missing right and not from the department.
        as(QStringLiteral("E3"));
        QVERIFY(!stockOf(QStringLiteral("A1024")));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.operate.noRight"));
        testdb::logout();
        QVERIFY(!stockOf(QStringLiteral("A1024")));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.session.invalid"));
        // the client's views show nothing to a connection without a session
        for (const char* view : {"tbGoods_View", "tbGoodsStock_View", "tbGoodsKind_View", "tbMaterialKind_View",
                                 "tbstone_view", "tbGoodsType_view", "tbGoodsStyle_view", "tbGoodsInStyle_View",
                                 "tbvip_search"}) {
            // A name of a view can't be bound as a value, so it is put into the text from the
            // fixed list above. The select itself must succeed and count 0: the views stay
            // readable for the client role but yield no rows without a session.
            auto rs = statement(QStringLiteral("select count(*) from %1").arg(QLatin1String(view)), {});
            QVERIFY2(rs, view);
            QCOMPARE(rs->value(0, 0).toInt(), 0);
        }
    }

    // Costs are Null without the shared cost right, in the look-ups and the views alike.
    void costColumns_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("cost");
        QTest::newRow("clerk") << "E1" << "NULL";
        QTest::newRow("head office") << "E2" << "2000.0000";
    }
    // Compares one piece, A1024, as seen by a user with the cost right and one without, across the
    // stock look-up, the goods view, the range filter and the material view. A new cost column in
    // any of these belongs in this test.
    void costColumns()
    {
        QFETCH(QString, user);
        QFETCH(QString, cost);
        as(user);
        auto stock = stockOf(QStringLiteral("A1024"));
        QCOMPARE(column_lku(stock, QStringLiteral("cost")), cost);
        // Only whether the metal cost is hidden is checked, not its amount; it must be null
        // exactly when the cost is.
        QCOMPARE(column_lku(stock, QStringLiteral("metal_cost")) == QLatin1String("NULL"), cost == QLatin1String("NULL"));
        // The label price is not a cost, so both users see 2300.0000. This catches hiding that
        // reaches too far.
        QCOMPARE(column_lku(stock, QStringLiteral("label_prc")), QStringLiteral("2300.0000"));
        QCOMPARE(column_lku(statement(QStringLiteral("select * from tbGoods_View where ser_no = $1"), {"A1024"}),
                        QStringLiteral("cost")),
                 cost);
        // Begin and end are the same serial, which narrows the range to one row. The remaining
        // parameters are left out and must be optional.
        auto filter = call(QStringLiteral("sp_SerFilter_Get"),
                           {"begin_ser_no", "A1024", "end_ser_no", "A1024", "dept_no", "D010102"});
        QCOMPARE(column_lku(filter, QStringLiteral("cost")), cost);
        // The adjustment columns start neutral: quantity 0 for both users, and a new label price
        // equal to the present one. The cost adjustment starts at 0 too but is null for the clerk,
        // so that even this column follows the cost right.
        QCOMPARE(column_lku(filter, QStringLiteral("adjust_cost")), cost == QLatin1String("NULL") ? cost : QStringLiteral("0"));
        QCOMPARE(column_lku(filter, QStringLiteral("adjust_qty")), QStringLiteral("0"));
        QCOMPARE(column_lku(filter, QStringLiteral("new_label_prc")), QStringLiteral("2300.0000"));
        // A material's price by weight counts as a cost and is hidden in the same way. With the
        // right it reads 0, which must not be confused with NULL.
        QCOMPARE(column_lku(statement(QStringLiteral("select * from tbMaterialKind_View where goods_id = $1"), {"M-AU999"}),
                        QStringLiteral("wgt_prc")),
                 cost == QLatin1String("NULL") ? cost : QStringLiteral("0"));
    }

    // These rows run against shop A only, whose stock is A1024 and CH001 in tray D0101020101 and
    // A1025 and JL001 in tray D0101020102. The expected lists go tray by tray and by serial within
    // a tray, which is why CH001 comes before A1025.
    void serialFilter_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("sers");
        QTest::newRow("everything of the shop") << "" << "" << "" << "" << "" << "A1024,CH001,A1025,JL001";
        QTest::newRow("range in lower case") << "a1024" << "a1025" << "" << "" << "" << "A1024,A1025";
        // An open end sets no upper limit. A1024 lies below the start and drops out, while the
        // other three serials of the same length stay.
        QTest::newRow("range from") << "A1025" << "" << "" << "" << "" << "CH001,A1025,JL001";
        // Serials are compared within one length. Compared as plain text, A1025, CH001 and JL001
        // would all sort after A10240 and be returned; as they have five characters and the limit
        // has six, none may appear.
        QTest::newRow("range of another length") << "A10240" << "" << "" << "" << "" << "";
        QTest::newRow("tray") << "" << "" << "D0101020102" << "" << "" << "A1025,JL001";
        QTest::newRow("name contains") << "" << "" << "" << "链" << "" << "CH001";
        // Only CH001 has a percent sign in its name. Taken as a wildcard, the sign would match all
        // four pieces of the shop.
        QTest::newRow("a percent sign is a percent sign") << "" << "" << "" << "%" << "" << "CH001";
        // No name holds an underscore, so nothing is found. As a wildcard it would stand for any
        // one character and match every name.
        QTest::newRow("an underscore is an underscore") << "" << "" << "" << "_" << "" << "";
        QTest::newRow("moved by a bill") << "" << "" << "" << "" << "fxd010102" << "A1024,CH001,A1025,JL001";
        // Bill FXD010103 booked B2048 and CH001 into shop B. The department condition still
        // applies, so only CH001 is left, as shop A stocks it too.
        QTest::newRow("bill of another shop") << "" << "" << "" << "" << "FXD010103" << "CH001";
    }
    // Runs as E2, so that the filter's own conditions decide the result and not the user's scope.
    // Every row passes the full parameter list, with empty text for a condition that is not
    // wanted.
    void serialFilter()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, box);
        QFETCH(QString, name);
        QFETCH(QString, bill);
        QFETCH(QString, sers);
        as(QStringLiteral("E2"));
        auto rs = call(QStringLiteral("sp_SerFilter_Get"),
                       {"bill_no", bill, "begin_ser_no", begin, "end_ser_no", end, "store_no", "", "box_no", box,
                        "goods_name", name, "dept_no", "D010102"});
        QCOMPARE(column_lku(rs, QStringLiteral("ser_no")), sers);
        // The filter returns the same piece under several column names, so material serial and
        // name must equal the plain serial and name. Rows that expect an empty result have no
        // first row to check.
        if (rs && rs->count()) {
            QCOMPARE(rs->value(0, QStringLiteral("metalmtr_no")), rs->value(0, QStringLiteral("ser_no")));
            QCOMPARE(rs->value(0, QStringLiteral("stonemtr_name")), rs->value(0, QStringLiteral("goods_name")));
        }
    }

    // The line of each pricing policy that applies: checked bills selecting the department, within
    // their dates, criteria empty or matching (the grade of a valid card), the most specific line
    // (a goods id first, then the most criteria), then the latest bill.
    void sellingStrategy_data()
    {
        QTest::addColumn<QString>("ser");
        // The fixture dates its policies relative to the current date as well, so the expected
        // prices do not depend on the day the test runs.
        QTest::addColumn<int>("days");  // the sale date, counted from today
        QTest::addColumn<QString>("vip");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("discount");
        // A1024 has goods id AUR001. Its line in JJ1 (520) beats the metal line in the same bill
        // (500) as more specific, and the equal line in JJ2 (510) as the later bill. JJ0 (999) is
        // unchecked and JJ3 is for shop B. TG1 needs grade 01, so there is no temporary price. ZK2
        // wins over ZK1 as the later discount.
        QTest::newRow("no member: the goods-id line of the latest bill, the latest discount")
            << "a1024" << 0 << "" << "D010102" << "" << "520.0000/12.0000" << "0.900000/0.850000";
        QTest::newRow("member: the temporary price; a goods id still beats grade and metal")
            << "A1024" << 0 << "v001" << "D010102" << "450.0000/5.0000" << "520.0000/12.0000" << "0.900000/0.850000";
        QTest::newRow("member, no goods-id line: grade and metal beat metal alone")
            << "CH001" << 0 << "V001" << "D010102" << "450.0000/5.0000" << "480.0000/8.0000" << "0.900000/0.850000";
        QTest::newRow("an expired card prices as no member")
            << "CH001" << 0 << "V002" << "D010102" << "" << "500.0000/10.0000" << "0.900000/0.850000";
        QTest::newRow("an unchecked card prices as no member")
            << "CH001" << 0 << "V003" << "D010102" << "" << "500.0000/10.0000" << "0.900000/0.850000";
        // Thirty days back lies within TG0 (40 to 20 days ago) but before TG1 and both discounts,
        // which begin 10 days ago. JJ1 is dated only 5 days ago and still supplies 520/12: a price
        // list's date ranks it against other lists but does not tie it to a sale date.
        QTest::newRow("a month ago: the temporary price of then, no discount")
            << "A1024" << -30 << "" << "D010102" << "300.0000/3.0000" << "520.0000/12.0000" << "";
        // The department passed in decides the policies, not where the piece lies: A1025 is in
        // shop A's stock. JJ1 lists shop B too, but with selected at 0, so only JJ3 applies with
        // 600/15.
        QTest::newRow("the other shop has its own list and no discount")
            << "A1025" << 0 << "" << "D010103" << "" << "600.0000/15.0000" << "";
        // An unknown serial is no failure. The call succeeds and its result sets are empty.
        QTest::newRow("unknown serial") << "ZZ999" << 0 << "" << "D010102" << "" << "" << "";
    }
    // One call returns several named result sets: the piece, the temporary price, the list price
    // and the discount. They are checked side by side because the server reports each policy
    // separately and does not merge them into a final price here.
    void sellingStrategy()
    {
        QFETCH(QString, ser);
        QFETCH(int, days);
        QFETCH(QString, vip);
        QFETCH(QString, dept);
        QFETCH(QString, temp);
        QFETCH(QString, list);
        QFETCH(QString, discount);
        as(QStringLiteral("E2"));
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_sellingStrategy_query"),
            {"ser_no", ser, "sale_date", QDate::currentDate().addDays(days), "vip_no", vip, "dept_no", dept});
        QVERIFY2(ds, qPrintable(tav::Err::current().hint));
        // Prints two columns of a result as a/b, with commas between rows. A second applicable
        // line would therefore show up and fail the comparison, which proves that just one line
        // per policy is chosen. A result set that is absent reads "missing", while one without
        // rows reads "".
        auto pair = [&](const QString& result, const QString& a, const QString& b) {
            auto rs = ds->GetResult(result);
            if (!rs)
                return QStringLiteral("missing");
            QStringList rows;
            for (int r = 0; r < rs->count(); ++r)
                rows << text_lku(rs->value(r, a)) + u'/' + text_lku(rs->value(r, b));
            return rows.join(u',');
        };
        // Even a row with two empty values would print its slash, so empty text means no row at
        // all. Only the unknown serial may lack its piece data.
        QCOMPARE(pair(QStringLiteral("serInf"), QStringLiteral("label_prc"), QStringLiteral("sale_wage")).isEmpty(),
                 ser == QLatin1String("ZZ999"));
        QCOMPARE(pair(QStringLiteral("tempGoodsPrc"), QStringLiteral("sale_prc"), QStringLiteral("sale_wage")), temp);
        QCOMPARE(pair(QStringLiteral("goodsPrc"), QStringLiteral("sale_prc"), QStringLiteral("sale_wage")), list);
        QCOMPARE(pair(QStringLiteral("discount"), QStringLiteral("default_dis"), QStringLiteral("max_dis")), discount);
    }

    // A piece's price today without a member: from the tables by its sale type's bits 4 (price) and 8
    // (labour), otherwise its label; refused for a department outside the scope or without the right.
    void piecePrice_data()
    {
        QTest::addColumn<int>("saleType");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("wage");
        // Type 2 has neither bit 4 nor bit 8, so price and labour come from the piece: its label
        // of 2300 and the labour of 7 that the test writes.
        QTest::newRow("label price and labour") << 2 << "2300.0000" << "7.0000";
        // Type 5 is 4 + 1. Bit 4 takes the price from the list (520), bit 8 is clear, so the
        // labour stays at 7. The extra 1 shows that the bits are tested one by one and not the
        // whole number.
        QTest::newRow("price from the list") << 5 << "520.0000" << "7.0000";
        QTest::newRow("labour from the list") << 8 << "2300.0000" << "12.0000";
        // Type 12 is 8 + 4, so both values come from the goods-id line of JJ1, 520 and 12.
        QTest::newRow("both from the list") << 12 << "520.0000" << "12.0000";
    }
    // Prices A1024 as the clerk of its own shop, then tries the refusals. It changes the shared
    // fixture piece, so it must put the piece back at the end.
    void piecePrice()
    {
        QFETCH(int, saleType);
        QFETCH(QString, price);
        QFETCH(QString, wage);
        // Written by the superuser before the clerk logs in, as this only prepares data. Each data
        // row sets both columns afresh, so it does not depend on what the row before it left.
        testdb::superExec(db, QStringLiteral("update tbGoods set sale_type_no = $1, sale_wage = 7 where ser_no = 'A1024'"),
                          {saleType});
        as(QStringLiteral("E1"));
        auto rs = call(QStringLiteral("sp_GoodsSerNoPrc_Get"), {"ser_no", "a1024", "dept_no", "D010102"});
        QCOMPARE(column_lku(rs, QStringLiteral("ser_no")), QStringLiteral("A1024"));
        // The label price is reported unchanged whatever the sale type; only sale_prc and
        // sale_wage switch their source.
        QCOMPARE(column_lku(rs, QStringLiteral("label_prc")), QStringLiteral("2300.0000"));
        QCOMPARE(column_lku(rs, QStringLiteral("sale_prc")), price);
        QCOMPARE(column_lku(rs, QStringLiteral("sale_wage")), wage);
        // An unknown serial in a permitted department gives an empty set, in contrast to the
        // refusals below, which give none.
        QCOMPARE(column_lku(call(QStringLiteral("sp_GoodsSerNoPrc_Get"), {"ser_no", "ZZ999", "dept_no", "D010102"}),
                        QStringLiteral("ser_no")),
                 QString());
        {
            // The calls in this block are meant to be refused, so dialogs are recorded for its
            // length. The hint is compared directly after each call because the next one may
            // replace it.
            tav::ScopedRecordingDialogs rec;
            QVERIFY(!call(QStringLiteral("sp_GoodsSerNoPrc_Get"), {"ser_no", "A1024", "dept_no", "D010103"}));
            QCOMPARE(tav::Err::current().hint, QStringLiteral("main.dept.noRight"));
            // A department of one blank counts as empty and is refused as a missing argument. For
            // a price the department is required, whereas the stock look-up takes an empty one as
            // the whole scope.
            QVERIFY(!call(QStringLiteral("sp_GoodsSerNoPrc_Get"), {"ser_no", "A1024", "dept_no", " "}));
            QCOMPARE(tav::Err::current().hint, QStringLiteral("main.argument.empty"));
            QVERIFY(!SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("sp_sellingStrategy_query"),
                {"ser_no", "B2048", "sale_date", QDate::currentDate(), "vip_no", "", "dept_no", "D010103"}));
            QCOMPARE(tav::Err::current().hint, QStringLiteral("main.dept.noRight"));
            // Changes to the user without the right. The department is his own, so the refusal can
            // only come from the right.
            as(QStringLiteral("E3"));
            QVERIFY(!SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("sp_sellingStrategy_query"),
                {"ser_no", "A1024", "sale_date", QDate::currentDate(), "vip_no", "", "dept_no", "D010102"}));
            QCOMPARE(tav::Err::current().hint, QStringLiteral("main.operate.noRight"));
        }
        // Sets both columns back to 0, so that tests running later on the same database do not
        // meet the changed sale type and labour.
        testdb::superExec(db, QStringLiteral("update tbGoods set sale_type_no = 0, sale_wage = 0 where ser_no = 'A1024'"));
    }

    // Covers the finders behind the entry fields as the clerk. Several rows turn on an underscore
    // typed by the user, which must match itself: the fixture holds both A_B01 and AXB01 to tell
    // the two readings apart.
    void catalogueLookups()
    {
        as(QStringLiteral("E1"));
        // the goods-id finder: escaped prefix, without regard to case, at most 20 in order
        const QString finder = QStringLiteral(
            "select goods_id, goods_name from tbGoodsKind_View where goods_id like $1 order by goods_id limit 20");
        QCOMPARE(column_lku(statement(finder, {"au%"}), QStringLiteral("goods_id")), QStringLiteral("AUR001,AUR002"));
        // The doubled backslash in the source sends a\_% to the server, where the underscore
        // stands for itself. Unescaped, a_% would also match AUR001, AUR002 and AXB01.
        QCOMPARE(column_lku(statement(finder, {"a\\_%"}), QStringLiteral("goods_id")), QStringLiteral("A_B01"));
        // Four commas mean five goods ids, the number the fixture inserts and well below the limit
        // of 20.
        QCOMPARE(column_lku(statement(finder, {"%"}), QStringLiteral("goods_id")).count(u','), 4);
        QCOMPARE(column_lku(statement(QStringLiteral("select * from tbGoodsKind_View where goods_id = $1"), {"aur001"}),
                        QStringLiteral("metal_name")),
                 QStringLiteral("足金"));

        // Calls the procedure behind the same search. Here the caller passes the bare beginning of
        // a code, without a percent sign or escapes, and the procedure itself must treat special
        // characters as text.
        auto goodsIds = [&](const QVariantList& p) {
            return column_lku(call(QStringLiteral("sp_GoodsId_Get"), p), QStringLiteral("goods_id"));
        };
        // Empty criteria are ignored and the others apply together, so metal au and the beginning
        // aur leave two rings.
        QCOMPARE(goodsIds({"goods_type_no", "01", "metal_no", "au", "kind_no", "", "stone_no", "", "goods_id", "aur"}),
                 QStringLiteral("AUR001,AUR002"));
        QCOMPARE(goodsIds({"goods_id", "A_"}), QStringLiteral("A_B01"));
        QCOMPARE(goodsIds({"goods_id", "'"}), QString());

        // A shop sees customers without a department and its own, so C00003 of shop B is missing.
        // C00004 and C00005 have no department either but are left out by their kind, 03 and 04,
        // which the supplier look-up below returns instead.
        QCOMPARE(column_lku(call(QStringLiteral("sp_cust_get"), {"dept_no", "D010102"}), QStringLiteral("cust_no")),
                 QStringLiteral("C00001,C00002"));
        QCOMPARE(column_lku(call(QStringLiteral("sp_Supplier_get"), {"supplier_no", ""}), QStringLiteral("supplier_no")),
                 QStringLiteral("C00004,C00005,C_X01"));
        // The beginning c_ matches only C_X01. Read as a wildcard, the underscore would let in
        // C00004 and C00005 as well.
        QCOMPARE(column_lku(call(QStringLiteral("sp_Supplier_get"), {"supplier_no", "c_"}), QStringLiteral("supplier_name")),
                 QStringLiteral("下划线供应商"));
        QCOMPARE(column_lku(call(QStringLiteral("sp_AccountTypeItem_get"), {"type_no", "02"}),
                        QStringLiteral("account_item_no")),
                 QStringLiteral("01,02"));
        QCOMPARE(column_lku(call(QStringLiteral("sp_AccountTypeItem_get"), {"type_no", "cust_kind"}),
                        QStringLiteral("account_item_no")),
                 QString());
        QCOMPARE(column_lku(call(QStringLiteral("sp_checkbill_get"), {"dept_no", "D010102", "out_dept_no", ""}),
                        QStringLiteral("bill_no")),
                 QString());

        // a member's row of points type 99 exists even before he has such points
        auto vip = statement(QStringLiteral("select * from tbvip_search where vip_no = $1 and points_type_no = '99'"),
                             {"v001"});
        // V001 has points only under type 02, so the row for type 99 is made up by the view with 0
        // points. The member's grade name is still filled in on it.
        QCOMPARE(column_lku(vip, QStringLiteral("vip_no")) + '|' + column_lku(vip, QStringLiteral("current_point")) + '|'
                     + column_lku(vip, QStringLiteral("vip_level_name")),
                 QStringLiteral("V001|0.0000|普通"));
        // The made-up row joins the real one and does not replace it.
        QCOMPARE(column_lku(statement(QStringLiteral("select * from tbvip_search where vip_no = $1 order by points_type_no"),
                                  {"V001"}),
                        QStringLiteral("points_type_no")),
                 QStringLiteral("02,99"));
    }

    // Stock rows carry the serial as their piece spells it, whatever the writer typed, and follow the
    // piece when its spelling changes: the shop-wide look-ups join rows to pieces by plain text.
    void stockRowsSpellTheirPiece()
    {
        // Works in a second database, because it renames a piece and a tray that other tests look
        // up by their spelling. Everything runs through the superuser here, so the shared
        // connection and its session are left alone.
        const QString copy = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(copy, QString::fromUtf8(kFixture_lku), &err), qPrintable(err));
        // Returns the first cell as text, or the error text, so a broken statement shows up in the
        // comparison.
        auto value = [&](const QString& sql) {
            auto r = testdb::superExec(copy, sql);
            return r.ok && r.rows->count() ? text_lku(r.rows->value(0, 0)) : QStringLiteral("ERR ") + r.error.description;
        };
        // The casts to text bring out the stored spelling, which a comparison without regard to
        // case would hide. The view is joined from the left: where it has no partner, the joined
        // text is null and string_agg drops it, so a lost row shortens the list.
        const QString spelled = QStringLiteral(
            "select string_agg(s.ser_no::text || ':' || v.ser_no::text, ',' order by s.box_no) from tbGoodsStock s "
            "left join tbGoodsStockPick_View v on v.ser_no = s.ser_no and v.dept_no = s.dept_no and v.box_no = s.box_no "
            "where s.ser_no = 'ch001' and s.dept_no = 'D010102'");
        // Serial, department, store and tray are written in lower case on purpose. With the
        // fixture's row in the first tray, shop A now has two rows of CH001, and both must read
        // CH001.
        QVERIFY(testdb::superExec(copy, QStringLiteral("insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, qty, wgt) "
                                                       "values ('ch001', 'd010102', 'd01010201', 'd0101020102', 1, 10)"))
                    .ok);
        QCOMPARE(value(spelled), QStringLiteral("CH001:CH001,CH001:CH001"));
        // Changes nothing but the case of the serial. Both stock rows must take the new spelling,
        // or joins by plain text would no longer find the piece.
        QVERIFY(testdb::superExec(copy, QStringLiteral("update tbGoods set ser_no = 'Ch001' where ser_no = 'CH001'")).ok);
        QCOMPARE(value(spelled), QStringLiteral("Ch001:Ch001,Ch001:Ch001"));
        // the places too: written in another case they take their own spelling, and follow it
        const QString places = QStringLiteral(
            "select s.dept_no || '|' || s.store_no || '|' || s.box_no || '|' || (v.dept_name <> '') || (v.store_name <> '') "
            "|| (v.box_name <> '') from tbGoodsStock s join tbGoodsStockPick_View v on v.ser_no = s.ser_no "
            "and v.dept_no = s.dept_no and v.box_no = s.box_no where s.ser_no = 'ch001' and s.box_no = 'D0101020102'");
        QCOMPARE(value(places), QStringLiteral("D010102|D01010201|D0101020102|truetruetrue"));
        // Renames the tray by case alone. The stock row follows it and the tray's name is still
        // found; department and store keep their spelling.
        QVERIFY(testdb::superExec(copy, QStringLiteral("update tbStoreBox set no = 'd0101020102' where no = 'D0101020102'")).ok);
        QCOMPARE(value(places), QStringLiteral("D010102|D01010201|d0101020102|truetruetrue"));
    }

    // The demo chain builds, its employees log in with the demo password, and every stock row is
    // what its ledger says.
    void demoChain()
    {
        // Builds the demo variant in its own database, so its counts are not mixed with the
        // fixture. The checks on its data use the superuser, and only the last part logs in as
        // demo employees.
        const QString demo = testdb::createDatabase(QStringLiteral("demo"));
        auto value = [&](const QString& sql) {
            auto r = testdb::superExec(demo, sql);
            return r.ok && r.rows->count() ? text_lku(r.rows->value(0, 0)) : QStringLiteral("ERR ") + r.error.description;
        };
        QCOMPARE(value(QStringLiteral("select count(*) from tbGoodsStock s join tbGoods g on g.ser_no = s.ser_no "
                                      "where g.type = 'goods' and s.is_single <> 0")),
                 QStringLiteral("200"));
        QCOMPARE(value(QStringLiteral("select count(*) from tbDept where dept_no like 'D02%'")), QStringLiteral("3"));
        QCOMPARE(value(QStringLiteral("select count(*) from tbEmployee where empl_no like 'E%'")), QStringLiteral("10"));
        // Rebuilds the stock from the flow and counts the differences. A movement adds at its
        // target place and subtracts at its source: a piece received in one tray and moved to
        // another sums to 0 in the first and 1 in the second. Sums are dropped only when quantity
        // and weight are both 0, as material can have quantity 0 and still weigh something. The
        // full join then catches a sum without a stock row, a row without a sum, and unequal
        // amounts.
        QCOMPARE(value(QStringLiteral(
                     "with ledger as ("
                     "  select ser_no, to_dept as dept_no, to_store as store_no, to_box as box_no, to_transit as t,"
                     "         sign * qty as qty, sign * wgt as wgt, sign * cost as cost from tbStockFlow where to_dept <> ''"
                     "  union all"
                     "  select ser_no, from_dept, from_store, from_box, from_transit, -sign * qty, -sign * wgt, -sign * cost"
                     "    from tbStockFlow where from_dept <> ''),"
                     " sums as (select ser_no, dept_no, store_no, box_no, t, sum(qty) q, sum(wgt) w, sum(cost) c"
                     "            from ledger group by 1, 2, 3, 4, 5 having sum(qty) <> 0 or sum(wgt) <> 0)"
                     "select count(*) from sums full join tbGoodsStock s on s.ser_no = sums.ser_no"
                     "  and s.dept_no = sums.dept_no and s.store_no = sums.store_no and s.box_no = sums.box_no"
                     "  and s.in_transit_no = sums.t"
                     " where s.ser_no is null or sums.ser_no is null or s.qty <> sums.q or s.wgt <> sums.w"
                     "    or s.cost <> sums.c")),
                 QStringLiteral("0"));
        // The three roles together must have one right per model for each role, leaving out the
        // security log report. The expected number is taken from the model table, so adding a
        // model without its rights makes this fail.
        QCOMPARE(value(QStringLiteral("select count(*) from tbRoleRight r join tbModel m on m.model_no = r.model_no "
                                      "where r.role_no in ('R01', 'R02', 'R03')")),
                 value(QStringLiteral("select 3 * count(*) from tbModel where report_name <> 'rpt_SecurityLog'")));

        // Points the shared connection at the demo database. From here on, stockOf and call read
        // demo data until the connection is set back at the end.
        QCOMPARE(testdb::connectShared(demo), 1);
        testdb::logout();
        QVERIFY(!testdb::login(QStringLiteral("E0002"), testdb::env().demoPassword).isEmpty());
        auto mine = stockOf(QStringLiteral("2401au00000001"));
        // The serial is typed in lower case and found in the employee's own shop with its name,
        // while the cost is null because this employee may not see costs.
        QCOMPARE(column_lku(mine, QStringLiteral("dept_name")) + '|' + column_lku(mine, QStringLiteral("cost")),
                 QStringLiteral("天河店|NULL"));
        QCOMPARE(column_lku(call(QStringLiteral("sp_SerFilter_Get"), {"dept_no", "D020201"}), QStringLiteral("ser_no")),
                 QString());
        testdb::logout();
        QVERIFY(!testdb::login(QStringLiteral("E0010"), testdb::env().demoPassword).isEmpty());
        // The same filter for D020201 that was empty for E0002 returns more than 50 rows for
        // E0010, so the department does hold stock and the empty answer came from the scope.
        QVERIFY(call(QStringLiteral("sp_SerFilter_Get"), {"dept_no", "D020201"})->count() > 50);
        testdb::logout();
        // Sets the shared connection back to the fixture database, so that a test added after this
        // one finds it as initTestCase left it.
        QCOMPARE(testdb::connectShared(db), 1);
    }
};

// Runs the tests with a core application only, so no widgets or windows may be created here. The
// moc file must be included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestDbLookups)
#include "tst_db_lookups.moc"
