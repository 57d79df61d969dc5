// Helper's stock, serial-number, catalogue and department look-ups against a real database, as the
// windows use them: department choices by right level, serials without regard to case, the stock
// pick through the server's stock rows, the duplicate and type checks of serials, member points,
// and the binding of lists to combos, drop-downs and grid cells.

#include "BoundCombo.h"
#include "DataAccessor.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Shop D010102 (group D01, level D0101) beside the head office D010101, a shop D010201 of another
// level of the same group and a shop D020101 of another group. E1 … E4 and E0 work at D010102 with
// right levels 1 … 4 and 0 on frmGoodsIn; E1 may also use the shared look-ups with costs.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values
  ('D0102', '南区', 'D01', 2), ('D02', '加盟', 'Root1', 2), ('D0201', '加盟一区', 'D02', 1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2), ('D010201', '南区店', 'D0102', 'D01', 3),
  ('D020101', '加盟店', 'D0201', 'D02', 4);
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('D01010201', '黄金柜', 'D010102', 1, 0), ('D01010202', '银饰柜', 'D010102', 2, 0),
  ('D0101020101', '一号盘', 'D01010201', 1, 1), ('D0101020102', '二号盘', 'D01010201', 2, 1);
insert into tbRole (role_no, role_name) values
  ('L1', '一级'), ('L2', '二级'), ('L3', '三级'), ('L4', '四级'), ('L0', '零级');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_cost) values
  ('L1', 'frmGoodsIn', 1, -1, 0), ('L2', 'frmGoodsIn', 2, -1, 0), ('L3', 'frmGoodsIn', 3, -1, 0),
  ('L4', 'frmGoodsIn', 4, -1, 0), ('L0', 'frmGoodsIn', 0, -1, 0),
  ('L1', 'sysShared', 1, -1, -1), ('L1', 'frmGoodsWholesale', 1, -1, 0), ('L4', 'frmGoodsWholesale', 4, -1, 0);
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no)
select 'E' || l, '员工' || l, crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'L' || l
  from unnest(array['1', '2', '3', '4', '0']) l;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, type, stock_manage_no) values
  ('AUR001', '足金戒指', '01', 'AU', 'R', 'goods', 5), ('A_B01', '下划线编码', '01', 'AU', 'R', 'goods', 0),
  ('AXB01', '普通编码', '01', 'AU', 'R', 'goods', 0), ('AUZ01', '足金料', '01', 'AU', 'Z', 'goods', 1);
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stock_manage_no,
                     is_single, wgt, metal_wgt, cost, unit_label_prc, label_prc, unit_qty_cost, unit_wgt_cost) values
  ('A1024', 'goods', 'AUR001', '足金戒指', '01', 'AU', 'R', 5, -1, 3.5, 3.5, 2000, 0, 2300, 0, 0),
  ('CH001', 'goods', 'AXB01', '银链', '01', 'AU', 'R', 0, 0, 10, 10, 30, 50, 50, 30, 0),
  ('AU001', 'goods', 'AUZ01', '足金料', '01', 'AU', 'Z', 1, 0, 1, 1, 400, 0, 0, 0, 400);
select fn_stock_put(s, 'D010102', '', b, '', q, w, w, c,
                    jsonb_build_object('model', 'Fixture', 'bill_no', 'FX1', 'empl_no', 'ADMIN', 'flow_type', 'in'))
  from (values ('A1024', 'D0101020101', 1, 3.5, 2000), ('CH001', 'D0101020101', 2, 20, 60),
               ('CH001', 'D0101020102', 5, 50, 150), ('AU001', 'D0101020101', 1, 3, 1200),
               ('AU001', 'D0101020102', 2, 10, 4000)) t(s, b, q, w, c);
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no) values ('V001', '王芳', '01', 'D010102');
insert into tbVipGrade (bill_no, dept_no, check_status) values ('GZ1', 'D010102', 1);
insert into tbVipGrade_dept (bill_no, seq_no, selected, dept_no) values ('GZ1', 1, -1, 'D010102');
insert into tbPointRule (bill_no, seq_no, vip_level_no, goods_id, kind_no, point_rate) values
  ('GZ1', 1, '', '', '', 100), ('GZ1', 2, '01', 'AUR001', '', 50), ('GZ1', 3, '', '', 'Z', 0);
insert into tbcustomer (cust_no, cust_name) values ('C1', '金辉'), ('C2', '银辉');
insert into tbGoodsWholesale (bill_no, bill_date, dept_no, cust_no, check_status) values
  ('PF1', '2026-01-01', 'D010102', 'C1', 1), ('PF2', '2026-02-01', 'D010102', 'C1', 1),
  ('PF3', '2026-02-15', 'D010102', 'C1', 0), ('PF4', '2026-02-20', 'D010102', 'C2', 1),
  ('PF5', '2026-03-01', 'D020101', 'C1', 1);
insert into tbGoodsWholesale_dtl (bill_no, seq_no, ser_no, qty, sale_wage) values
  ('PF1', 1, 'A1024', 1, 30), ('PF2', 1, 'A1024', 1, 35), ('PF3', 1, 'A1024', 1, 99), ('PF4', 1, 'A1024', 1, 77),
  ('PF5', 1, 'A1024', 1, 88), ('PF5', 2, 'A1024', -1, 66);
)SQL";

// Turns a value into comparable text. Numbers are normalised, so 3.50 from a column with fixed
// scale reads 3.5, and null becomes the word NULL, which keeps it apart from an empty text.
QString text_lk(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    // A text that happens to look like a number is left alone. Otherwise a code such as '01' would
    // come out as 1.
    if (auto d = tav::toDecimal(v); d && v.typeId() != QMetaType::QString)
        return d->normalized().toString();
    return v.toString();
}

// The values of one field of every row, joined by commas; "none" when there is no record set.
QString column(const tav::RecordSetPtr& rs, const QString& field)
{
    // A missing set and a set without rows are different answers of the look-ups: the first reads
    // "none", the second gives an empty text. Several tests below rely on that.
    if (!rs)
        return QStringLiteral("none");
    QStringList out;
    for (int r = 0; r < rs->count(); ++r)
        out << text_lk(rs->value(r, field));
    return out.join(u',');
}

// The non-blank cells of a grid column, joined by commas.
QString gridColumn(const tav::Grid* grid, const QString& field)
{
    // Number cells are read as numbers and normalised, so the display format has no influence.
    // Blank cells are skipped, which hides the empty row at the end but also any gap in between.
    QStringList out;
    const int c = grid->columnIndex(field);
    for (int r = 0; r < grid->rowCount(); ++r)
        if (auto n = grid->model()->kind(r, c) == tav::GridModel::CellKind::Number ? grid->model()->number(r, c)
                                                                                   : std::nullopt)
            out << n->normalized().toString();
        else if (!grid->model()->isBlank(r, c))
            out << grid->model()->text(r, c);
    return out.join(u',');
}

QString comboCodes(const tav::BoundCombo* combo)
{
    // The codes come in list order, so a comparison with this text checks the sorting too.
    QStringList out;
    for (int r = 0; r < combo->rowCount(); ++r)
        out << combo->rowCode(r);
    return out.join(u',');
}

tav::Grid* grid(QWidget* parent, const QStringList& fields, const QStringList& numeric = {})
{
    // The parent owns the grid, so the tests hold a plain pointer and let the window on their
    // stack delete it.
    auto* g = new tav::Grid(parent);
    for (const QString& f : fields)
        g->addColumn(f)->setNumeric(numeric.contains(f));
    // Leaves one blank row. Without it, tests that write to row 0 at once, such as
    // clearingGridPairs(), would have no cell to write to.
    g->model()->clear(1);
    return g;
}

} // namespace

// All tests share one database, created and filled once in initTestCase(), one connection and one
// helper. What changes between them is the user: as() logs a new one in, and the server then
// answers by that employee's department and right levels from the fixture. The tests go through
// h() into the look-ups and read the result back from record sets, combos or grids, while messages
// are caught by recording dialogs instead of being shown.
class TestLookups : public QObject
{
    Q_OBJECT
    QString db;

    // Asks for the shared helper at every use instead of keeping a reference, since initTestCase()
    // and cleanupTestCase() release it.
    Helper& h() { return SharedHelper(); }
    // Switches the user completely: the session on the server and the operator number in the
    // program have to name the same employee. noRightsRowGrantsNothing() shows what follows when
    // they do not: no departments at all.
    void as(const QString& user)
    {
        testdb::logout();
        QVERIFY(!testdb::login(user, QStringLiteral("pw")).isEmpty());
        SetOperatorNo(user);
    }

private slots:
    void initTestCase()
    {
        // The order is fixed: the database must exist before the script fills it, and the fixture
        // must be in place before the login, because the employees and their passwords come from
        // it.
        db = testdb::createDatabase();
        QString err;
        // Runs with superuser rights, as the fixture writes straight into the tables and changes
        // the role. The conversion from UTF-8 keeps the Chinese names intact, and later tests
        // compare them. On failure the database's own message is printed.
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        // Drops a helper that may date from before this connection, so that the next call of h()
        // starts afresh.
        ReleaseSharedHelper();
        as(QStringLiteral("E1"));
    }
    void cleanupTestCase()
    {
        // The helper goes first, while the session it works with still exists.
        ReleaseSharedHelper();
        testdb::logout();
    }

    // The departments a window offers follow the user's right level in that window.
    void departmentChoices_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("depts");
        QTest::addColumn<bool>("enabled");
        // The codes climb with the level: 1 sees all four shops, 2 those of group D01, 3 those of
        // level D0101 and 4 the own shop. The login decides which level applies, as the employees
        // differ in nothing else but their role.
        QTest::newRow("level 1: every department") << "E1" << "D010101,D010102,D010201,D020101" << true;
        QTest::newRow("level 2: the first-level group") << "E2" << "D010101,D010102,D010201" << true;
        QTest::newRow("level 3: the level") << "E3" << "D010101,D010102" << true;
        // With a single department there is nothing to choose, so the combo is filled but
        // disabled.
        QTest::newRow("level 4: the own department") << "E4" << "D010102" << false;
        // A level outside 1 to 4 falls back to the narrowest choice and not to the widest.
        QTest::newRow("any other level: the own department") << "E0" << "D010102" << false;
    }
    void departmentChoices()
    {
        QFETCH(QString, user);
        QFETCH(QString, depts);
        QFETCH(bool, enabled);
        as(user);
        QWidget window;
        // The object name of the window selects the rights row: it equals the model_no of the
        // fixture.
        window.setObjectName(QStringLiteral("frmGoodsIn"));
        // The combo sits inside a frame and not directly in the window, so the helper has to climb
        // from the control to its window to find that name.
        auto* frame = new QWidget(&window);
        auto* combo = new tav::BoundCombo(frame);
        // Locked beforehand, so that the check further down proves the unlocking, which happens
        // even where the combo ends up disabled.
        combo->setLocked(true);
        auto* list = grid(&window, {QStringLiteral("seq_no"), QStringLiteral("dept_no"), QStringLiteral("dept_name")});

        // The return value is the user's own department at every level, independent of how many
        // the list offers.
        QCOMPARE(h().GetDeptByEmpl(combo), QStringLiteral("D010102"));
        QCOMPARE(comboCodes(combo), depts);
        QCOMPARE(combo->isEnabled(), enabled);
        QVERIFY(!combo->isLocked());
        // Is given the code and shows the name that belongs to it in the list just loaded.
        h().SetComboText(combo, QStringLiteral("D010102"));
        QCOMPARE(combo->text(), QStringLiteral("一号店"));

        h().GetDeptByEmplToGrid(list);
        QCOMPARE(gridColumn(list, QStringLiteral("dept_no")), depts);
        // A text with n commas holds n + 1 codes, and the blank row adds one more. Four
        // departments have three commas and so give five rows.
        QCOMPARE(list->rowCount(), int(depts.count(u',')) + 2); // one trailing empty row
    }

    // A user the server gives no rights row keeps no department to choose from.
    void noRightsRowGrantsNothing()
    {
        as(QStringLiteral("E1"));
        QWidget window;
        window.setObjectName(QStringLiteral("frmGoodsIn"));
        auto* combo = new tav::BoundCombo(&window);
        // The combo is filled first, so that the second call has something to take away. A call
        // that merely failed to add rows would leave these standing.
        QVERIFY(!h().GetDeptByEmpl(combo).isEmpty());
        QVERIFY(combo->rowCount() > 0);
        // Just the operator number changes here; the session still belongs to E1. E2 has a rights
        // row of its own in the fixture, but not for this session.
        SetOperatorNo(QStringLiteral("E2")); // the server answers nobody but the session's employee
        QCOMPARE(h().GetDeptByEmpl(combo), QString());
        QCOMPARE(combo->rowCount(), 0);
        QVERIFY(!combo->isEnabled());
        // Puts the operator number back in line with the session for the tests that follow.
        SetOperatorNo(QStringLiteral("E1"));
    }

    void ownDepartmentAndCascade()
    {
        as(QStringLiteral("E4"));
        QLineEdit name;
        // Gives the code as its result and writes the name into the edit passed in.
        QCOMPARE(h().GetDeptNo(&name), QStringLiteral("D010102"));
        QCOMPARE(name.text(), QStringLiteral("一号店"));
        QWidget window;
        auto* combo = new tav::BoundCombo(&window);
        // The parent level is found without regard to case: d01 matches D01.
        h().GetDeptLevel(combo, QStringLiteral("d01"));
        QStringList levels = comboCodes(combo).split(u',');
        // Sorted here, because this test cares about which levels are offered and not about their
        // order.
        levels.sort();
        QCOMPARE(levels, (QStringList{QStringLiteral("D0101"), QStringLiteral("D0102")}));
        // Group and level narrow the list together. D01 alone has three shops, and D0102 leaves
        // D010201.
        h().GetDept(combo, QStringLiteral("D01"), QStringLiteral("D0102"), QString());
        QCOMPARE(comboCodes(combo), QStringLiteral("D010201"));
        // The whole text is taken as a level number, which no row has. Joined into the statement
        // it would be true for every row and fill the combo.
        h().GetDeptLevel(combo, QStringLiteral("D01' or '1'='1"));
        QCOMPARE(combo->rowCount(), 0);
    }

    // Serials typed in any case find the piece; a quote is only part of the value.
    void serialLookups_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("as stored") << "A1024" << "A1024";
        // The look-up folds the case, but the result carries the serial as stored, so later steps
        // work with A1024.
        QTest::newRow("lower case") << "a1024" << "A1024";
        QTest::newRow("a quote") << "A1024'" << "";
        QTest::newRow("a quoted condition") << "' or '1'='1" << "";
    }
    void serialLookups()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        // The second argument asks for a message when nothing is found. The result then is an
        // empty set and not a missing one, since column() gives an empty text here.
        auto rs = h().GetGoodsSerNoRS(typed, true);
        QCOMPARE(column(rs, QStringLiteral("ser_no")), found);
        QCOMPARE(column(rs, QStringLiteral("qty")), found.isEmpty() ? QString() : QStringLiteral("1"));
        // The message repeats the serial as it was typed, quotes included. A successful look-up
        // stays silent.
        QCOMPARE(rec->texts(), found.isEmpty() ? QStringList{QStringLiteral("条码%1不存在！").arg(typed)} : QStringList{});
        // The type is compared without regard to case too: the fixture stores it as goods.
        QCOMPARE(h().CheckSerNoType(typed, QStringLiteral("GOODS")), !found.isEmpty());
        // Counted past the helper with superuser rights: typed quotes have not changed the table,
        // which still holds the three pieces of the fixture.
        QCOMPARE(testdb::superExec(db, QStringLiteral("select count(*) from tbGoods")).rows->value(0, 0).toInt(), 3);
    }

    void serialType()
    {
        as(QStringLiteral("E1"));
        QVERIFY(h().CheckSerNoType(QStringLiteral("a1024"), QStringLiteral("goods")));
        // The piece exists but is of another type. A wrong type and an unknown serial give the
        // same false, and an empty type matches nothing instead of everything.
        QVERIFY(!h().CheckSerNoType(QStringLiteral("A1024"), QStringLiteral("metalmtr")));
        QVERIFY(!h().CheckSerNoType(QStringLiteral("ZZZ"), QStringLiteral("goods")));
        QVERIFY(!h().CheckSerNoType(QStringLiteral("A1024"), QString()));
    }

    // The stock pick on the server's stock rows of the shop.
    void stockPick_data()
    {
        QTest::addColumn<QString>("ser");
        QTest::addColumn<int>("qty");
        QTest::addColumn<QString>("wgt");
        QTest::addColumn<QString>("rows"); // "qty/wgt/metal_wgt/cost" per row, "none" for nothing
        QTest::addColumn<QString>("message");
        // For a single piece the quantity 3 and the weight 7 are ignored: the one row comes back
        // whole, with its own 1 and 3.5.
        QTest::newRow("single piece: every row as listed") << "a1024" << 3 << "7" << "1/3.5/3.5/2000" << "";
        // The first tray holds 2 pieces weighing 20 at a cost of 60. One of them is half, hence
        // weight 10 and cost 30, although no weight was asked.
        QTest::newRow("counted: one of the first tray, cut, with its share of the weight") << "ch001" << 1 << "0" << "1/10/10/30" << "";
        // The first tray has just 2 pieces and is passed over. The second holds exactly 5, so its
        // row is returned uncut.
        QTest::newRow("counted: the second tray exactly") << "CH001" << 5 << "50" << "5/50/50/150" << "";
        // The shop has 7 pieces in all, but trays are not combined: with 2 and 5 neither can
        // supply 6, and the message asks for separate entries.
        QTest::newRow("counted: more than any one tray holds")
            << "CH001" << 6 << "60" << "none" << "条码CH001没有一处库存能满足数量6、重量60，请按库位分开输入！";
        // Goods managed by count need a quantity and goods managed by weight need a weight. If
        // just the other one is given, the pick is refused and does not guess.
        QTest::newRow("counted: no quantity asked")
            << "CH001" << 0 << "5" << "none"
            << "条码CH001的库存管理方式与输入不符（计重商品请输入重量，计件商品请输入数量）！";
        QTest::newRow("weighed: no weight asked")
            << "AU001" << 1 << "0" << "none"
            << "条码AU001的库存管理方式与输入不符（计重商品请输入重量，计件商品请输入数量）！";
        // The first tray has a weight of 3, too little for 5. The second has 10 at a cost of 4000,
        // so half of it costs 2000.
        QTest::newRow("weighed: the larger tray cut") << "AU001" << 1 << "5" << "1/5/5/2000" << "";
        // Zero for both is not an error but a request for the whole list: the rows of both trays
        // come back uncut, in tray order.
        QTest::newRow("nothing asked: every row") << "AU001" << 0 << "0" << "1/3/3/1200,2/10/10/4000" << "";
        QTest::newRow("no stock") << "ZZZ" << 1 << "0" << "none" << "条码ZZZ在本部门没有库存！";
    }
    void stockPick()
    {
        QFETCH(QString, ser);
        QFETCH(int, qty);
        QFETCH(QString, wgt);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        auto rs = h().GetGoodsStock(ser, QStringLiteral("D010102"), qty, *tav::Decimal::parse(wgt));
        QStringList got;
        // A refused pick returns no set at all, so the pointer is tested in the loop condition;
        // after the loop the same test yields "none".
        for (int r = 0; rs && r < rs->count(); ++r) {
            QStringList v;
            for (const char* f : {"qty", "wgt", "metal_wgt", "cost"})
                v << text_lk(rs->value(r, QString::fromLatin1(f)));
            got << v.join(u'/');
        }
        QCOMPARE(rs ? got.join(u',') : QStringLiteral("none"), rows);
        QCOMPARE(rec->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    }

    // A found piece is appended after the grid's last serial; nothing found leaves the grid alone.
    void stockIntoGrid()
    {
        as(QStringLiteral("E1"));
        tav::ScopedRecordingDialogs rec;
        QWidget window;
        // qty and wgt are marked numeric, so the grid holds them as numbers. The footer check at
        // the end depends on that.
        auto* g = grid(&window, {QStringLiteral("seq_no"), QStringLiteral("ser_no"), QStringLiteral("qty"),
                                 QStringLiteral("wgt")},
                       {QStringLiteral("qty"), QStringLiteral("wgt")});
        // The result is the index of the row that was filled, so the first piece lands in row 0
        // and the second in row 1; -1 says that nothing was added.
        QCOMPARE(h().GetGoodsStockDefault(g, QStringLiteral("a1024"), QStringLiteral("D010102")), 0);
        QCOMPARE(h().GetGoodsStockDefault(g, QStringLiteral("ch001"), QStringLiteral("D010102")), 1);
        QCOMPARE(h().GetGoodsStockDefault(g, QStringLiteral("ZZZ"), QStringLiteral("D010102")), -1);
        QCOMPARE(gridColumn(g, QStringLiteral("ser_no")), QStringLiteral("A1024,CH001"));
        QCOMPARE(gridColumn(g, QStringLiteral("seq_no")), QStringLiteral("1,2"));
        // CH001 has 2 and 5 pieces in its trays, yet one piece goes into the grid when no quantity
        // is given.
        QCOMPARE(gridColumn(g, QStringLiteral("qty")), QStringLiteral("1,1"));
        // Two pieces and the blank row for the next entry. The failed third call has not added
        // one.
        QCOMPARE(g->rowCount(), 3);
        // The footer is up to date after the insertions, 1 + 1, without a further call from the
        // window.
        QCOMPARE(g->column(QStringLiteral("qty"))->footerText(), QStringLiteral("2"));
    }

    // Whether a serial may go into the grid once more.
    void duplicateSerial_data()
    {
        QTest::addColumn<QString>("inGrid");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("single piece not yet there") << "CH001" << "A1024" << false << "";
        QTest::newRow("single piece already there") << "A1024" << "A1024" << true << "单品条码A1024已在单据中！";
        // The comparison with the grid ignores case, while the message shows the text as typed.
        QTest::newRow("single piece there, typed in lower case")
            << "A1024" << "a1024" << true << "单品条码a1024已在单据中！";
        // CH001 is not single in the fixture and so may stand on several lines of a bill.
        QTest::newRow("goods that are not single may repeat") << "CH001" << "ch001" << false << "";
        // An unknown serial counts as refused as well. True therefore means "do not enter it" and
        // not necessarily "already there".
        QTest::newRow("unknown serial") << "" << "ZZZ" << true << "条码ZZZ不存在！";
        QTest::newRow("a quote") << "A1024" << "A1024'" << true << "条码A1024'不存在！";
    }
    void duplicateSerial()
    {
        QFETCH(QString, inGrid);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        as(QStringLiteral("E1"));
        QWidget window;
        auto* g = grid(&window, {QStringLiteral("seq_no"), QStringLiteral("ser_no")});
        // The serial goes into row 0, column 1, which is ser_no in the grid made above; the second
        // row stays blank.
        g->model()->setRowCount(2);
        g->model()->setText(0, 1, inGrid);
        tav::ScopedRecordingDialogs rec;
        QCOMPARE(h().CheckSerNoDuplice(g, typed, QStringLiteral("ser_no")), refused);
        QCOMPARE(rec->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // The icon tells the two refusals apart: a repeated single piece is critical, an unknown
        // serial is information. The first character of the expected text is enough to know which
        // one applies.
        if (!message.isEmpty())
            QCOMPARE(rec->shown.front().request.icon,
                     message.startsWith(u'单') ? tav::MsgIcon::Critical : tav::MsgIcon::Information);
    }

    void memberPointsAndHistory()
    {
        as(QStringLiteral("E1"));
        const QString v = QStringLiteral("V001"), d = QStringLiteral("D010102");
        // The amount is divided by the rate of the closest rule. V001 has level 01, and for that
        // level and AUR001 the rate is 50 and not the general 100: 1000 / 50 = 20.
        QCOMPARE(h().GetVipPoints(v, QStringLiteral("a1024"), tav::Decimal(1000), d).toString(), QStringLiteral("20"));
        // No special rule fits, so the general rate applies and the fraction is kept: 250 / 100 =
        // 2.5.
        QCOMPARE(h().GetVipPoints(v, QStringLiteral("CH001"), tav::Decimal(250), d).toString(), QStringLiteral("2.5"));
        // Kind Z has the rate 0, which means no points. It must be caught before the division, and
        // must not fall through to the general rate, which would give 10.
        QCOMPARE(h().GetVipPoints(v, QStringLiteral("AU001"), tav::Decimal(1000), d).toString(), QStringLiteral("0"));
        // The rules hold for the departments listed with them. D020101 is not among them, so the
        // same purchase earns nothing there; an unknown member gets 0 as well.
        QCOMPARE(h().GetVipPoints(v, QStringLiteral("A1024"), tav::Decimal(1000), QStringLiteral("D020101")).toString(),
                 QStringLiteral("0"));
        QCOMPARE(h().GetVipPoints(QStringLiteral("V999"), QStringLiteral("A1024"), tav::Decimal(1000), d).toString(),
                 QStringLiteral("0"));

        // Newest bill first: PF5 with 88, PF2 with 35, PF1 with 30. PF3 is not checked, PF4
        // belongs to another customer, and the second line of PF5 has a negative quantity, so 99,
        // 77 and 66 stay out.
        QCOMPARE(column(h().GetSerNoHisSaleWage(QStringLiteral("a1024"), QStringLiteral("c1")),
                        QStringLiteral("sale_wage")),
                 QStringLiteral("88,35,30"));
        // E4 has right level 4 for wholesale and sees the own shop alone. PF5 of D020101 drops
        // out, and the two bills of D010102 remain.
        as(QStringLiteral("E4"));
        QCOMPARE(column(h().GetSerNoHisSaleWage(QStringLiteral("A1024"), QStringLiteral("C1")),
                        QStringLiteral("bill_no")),
                 QStringLiteral("PF2,PF1"));
    }

    void catalogue()
    {
        as(QStringLiteral("E1"));
        // The underscore is meant literally. As a pattern character it would match any letter and
        // bring in AUR001, AUZ01 and AXB01 too. Case is still ignored.
        QCOMPARE(column(h().FindGoodsIDRS(QStringLiteral("a_")), QStringLiteral("goods_id")), QStringLiteral("A_B01"));
        QCOMPARE(column(h().FindGoodsIDRS(QStringLiteral("%")), QStringLiteral("goods_id")), QString());
        // An empty search text lists everything. The order follows language rules and not byte
        // values, where the underscore would sort behind the capital letters and put A_B01 last.
        QCOMPARE(column(h().FindGoodsIDRS(QString()), QStringLiteral("goods_id")),
                 QStringLiteral("A_B01,AUR001,AUZ01,AXB01"));
        tav::ScopedRecordingDialogs rec;
        QCOMPARE(column(h().GetGoodsIDRS(QStringLiteral("aur001"), true), QStringLiteral("goods_name")),
                 QStringLiteral("足金戒指"));
        // Not found gives an empty set together with a message; no set at all would read "none"
        // here.
        QCOMPARE(column(h().GetGoodsStyleNoRS(QStringLiteral("K001"), true), QStringLiteral("style_no")), QString());
        QCOMPARE(column(h().GetMetalMtrNoRS(QStringLiteral("JL9"), QString(), QString(), true),
                        QStringLiteral("metalmtr_no")),
                 QString());
        // Two messages in the order of the calls; the article that was found in between adds none.
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("款号K001不存在！"), QStringLiteral("金料条码JL9不存在，请重新确认！")}));
    }

    // A combo bound from a list shows names and keeps the chosen code; clearing empties it.
    void bindingCombos()
    {
        as(QStringLiteral("E1"));
        QWidget window;
        auto* combo = new tav::BoundCombo(&window);
        // Lists the counters of the shop. The trays below them are stored in the same table but do
        // not appear.
        h().GetStore(combo, QStringLiteral("D010102"));
        QCOMPARE(comboCodes(combo), QStringLiteral("D01010201,D01010202"));
        QCOMPARE(combo->listField(), QStringLiteral("store_name"));
        QVERIFY(combo->column(0).visible);
        // Sets three things at once: the visible name, the tag and the bound code. Windows can
        // read the choice from the last two while the user sees the name.
        h().SetComboText(combo, QStringLiteral("D01010202"));
        QCOMPARE(combo->text(), QStringLiteral("银饰柜"));
        QCOMPARE(combo->tag(), QStringLiteral("D01010202"));
        QCOMPARE(combo->boundText(), QStringLiteral("D01010202"));

        h().SetDataSource(combo, nullptr); // a failed list changes nothing
        QCOMPARE(combo->rowCount(), 2);
        // Filled by hand, so that the clearing below has something to remove.
        combo->setSecondTag(QStringLiteral("D01010202"));
        // The flag decides about the tag alone. Text, second tag and list go in either case; with
        // true the chosen code is forgotten too.
        h().ClearTDBCombo(combo, false);
        QCOMPARE(combo->text(), QString());
        QCOMPARE(combo->secondTag(), QString());
        QVERIFY(!combo->rowSource());
        QCOMPARE(combo->tag(), QStringLiteral("D01010202")); // the chosen code stays readable
        h().ClearTDBCombo(combo, true);
        QCOMPARE(combo->tag(), QString());

        h().GetEmpl(combo, QStringLiteral("D010102"));
        // The five employees E0 to E4 of the fixture belong to this shop.
        QCOMPARE(combo->rowCount(), 5);
        // The same rows bound the other way: SetListRowSource hides the first column, which was
        // visible after GetStore().
        h().SetListRowSource(combo, combo->rowSource());
        QVERIFY(!combo->column(0).visible);
        // An empty list is a valid answer and replaces the employees shown before, columns
        // included. That differs from a null source, which leaves the combo as it was.
        h().GetStore(combo, QStringLiteral("D020101")); // a shop without counters: an empty list
        QCOMPARE(combo->rowCount(), 0);
        QCOMPARE(combo->columnCount(), 0);

        tav::GridDropDown dropDown(QStringLiteral("tdd_box_no"));
        // The trays of one counter, narrowed by shop and counter.
        h().GetBox(&dropDown, QStringLiteral("D010102"), QStringLiteral("D01010201"));
        QCOMPARE(dropDown.count(), 2);
        QCOMPARE(dropDown.name(1), QStringLiteral("二号盘"));
        // This counter has no trays. The two from the call before must be gone, or the grid would
        // offer trays of another counter.
        h().GetBox(&dropDown, QStringLiteral("D010102"), QStringLiteral("D01010202"));
        QVERIFY(!dropDown.rows());
    }

    void clearingGridPairs()
    {
        QWidget window;
        auto* g = grid(&window, {QStringLiteral("dept_no"), QStringLiteral("dept_name"), QStringLiteral("store_no")});
        for (int c = 0; c < 3; ++c)
            g->model()->setText(0, c, QStringLiteral("x%1").arg(c));
        // The clearing works on the current row, so one has to be chosen first. The cursor stands
        // on store_no, which shows that the cleared cells are found by column name and not by
        // cursor.
        QVERIFY(g->setCurrentCell(0, 2));
        h().ClearDeptOnGrid(g);
        h().ClearIncome(g); // columns the grid lacks are passed over
        // value() reads from the current row. Code and name of the department are empty, and the
        // neighbouring store_no keeps its x2.
        QCOMPARE(g->value(0).toString() + u'|' + g->value(1).toString() + u'|' + g->value(2).toString(),
                 QStringLiteral("||x2"));
    }
};

// Sets up the application object that the combos and grids need, then runs the slots between
// initTestCase() and cleanupTestCase().
QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
