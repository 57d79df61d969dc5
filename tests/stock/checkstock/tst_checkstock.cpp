// Stocktaking against a real database: snapshots of the stock a user may see, counts whose every
// line reaches the server at the scan and leaves it at the delete, the differences of a tray against
// its snapshot, and the three windows driven through their own controls.
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "CheckStockLines.h"
#include "CheckStockRegistration.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PrintingRegistration.h"
#include "ReportHelper.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsCheckStock.h"
#include "frmGoodsCheckStockDiff.h"
#include "frmGoodsHistoryStock.h"
#include "frmPrint.h"
#include "frmPrintBill.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counter S1 of the head office D010101 with trays S1B1 and S1B2, counter S2 of shop D010102 with
// tray S2B1; TB3 a second clerk of the head office. Single rings R0001-R0004 in S1B1 and R0005 in
// S1B2 (weights 3.1 … 3.5), R0009 in S2B1; AU001 kept by weight (10 g in S1B1), CH001 counted (5 in
// S1B1). The clerk TB2 (shop D010102) may take snapshots and count but not delete snapshots nor see
// differences. Counts are not checked at their save here: the tests check them themselves.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('S1', '黄金柜', 'D010101', 1, 0), ('S1B1', '一号盘', 'S1', 1, 1), ('S1B2', '二号盘', 'S1', 2, 1),
  ('S2', '测试柜', 'D010102', 1, 0), ('S2B1', '甲盘', 'S2', 1, 1);
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_data) values
  ('TBCLERK', 'frmGoodsHistoryStock', 4, -1, -1, -1, 0, 0),
  ('TBCLERK', 'frmGoodsCheckStock', 4, -1, -1, -1, 0, 0)
on conflict (role_no, model_no) do update
  set right_level = excluded.right_level, allow_run = excluded.allow_run, allow_add = excluded.allow_add,
      allow_edit = excluded.allow_edit, allow_dele = excluded.allow_dele, allow_data = excluded.allow_data;
update tbRoleRight set allow_autocheck = 0 where model_no = 'frmGoodsCheckStock';
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no)
values ('TB3', '测试员丙', crypt('test1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ADMIN');
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, wgt, label_prc)
select 'R000' || n, 'goods', 'GR01', '足金戒指', 4, -1, 3 + n / 10.0, 1000 + n from generate_series(1, 5) n
union all select 'R0009', 'goods', 'GR01', '足金戒指', 4, -1, 3.9, 1009
union all select 'AU001', 'goods', 'GW01', '足金料', 1, 0, 0, 0
union all select 'CH001', 'goods', 'GC01', '银链', 0, 0, 0, 50;
select fn_stock_put(s, d, st, b, '', q, w, w, 0,
                    jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', 'RK0001',
                                       'empl_no', 'ADMIN', 'flow_type', 'in'))
  from (values ('R0001', 'D010101', 'S1', 'S1B1', 1, 3.1), ('R0002', 'D010101', 'S1', 'S1B1', 1, 3.2),
               ('R0003', 'D010101', 'S1', 'S1B1', 1, 3.3), ('R0004', 'D010101', 'S1', 'S1B1', 1, 3.4),
               ('R0005', 'D010101', 'S1', 'S1B2', 1, 3.5), ('R0009', 'D010102', 'S2', 'S2B1', 1, 3.9),
               ('AU001', 'D010101', 'S1', 'S1B1', 0, 10), ('CH001', 'D010101', 'S1', 'S1B1', 5, 50))
       t(s, d, st, b, q, w);
)SQL";

QString header(const QString& dept, const QString& store, const QString& box, const QString& stock)
{
    return QStringLiteral("<ROOT><DETAIL bill_date=\"2026-12-14 09:00:00\" dept_no=\"%1\" store_no=\"%2\" "
                          "box_no=\"%3\" stock_no=\"%4\" remark=\"\"></DETAIL></ROOT>")
        .arg(dept, store, box, stock);
}

void click(QWidget& window, const char* name)
{
    auto* b = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QVERIFY(user::click(b));
}

// The bill typed into the go-to box, as a user finds it.
void goTo(BillWindow& w, const QString& bill)
{
    QVERIFY(user::type(&w, QStringLiteral("bill_no"), bill));
    QVERIFY(user::press(Qt::Key_Return));
}

QString msg(const char* key, const QStringList& args = {})
{
    return SharedHelper().BuildMessage(QString::fromLatin1(key), args);
}

} // namespace

class TestCheckStock : public QObject
{
    Q_OBJECT
    QString db;
    QTemporaryDir work;

    void as(const QString& user)
    {
        testdb::logout();
        QVERIFY(!testdb::login(user, QStringLiteral("test1")).isEmpty());
        SetOperatorNo(user);
    }

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // The last result of a procedure; nullptr with the refusal's key in *key.
    tav::RecordSetPtr call(const QString& proc, const QVariantList& params, QString* key = nullptr)
    {
        tav::Err::clear();
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(proc, params);
        if (key)
            *key = rs ? QString() : tav::Err::current().hint;
        return rs;
    }

    QString snapshot(const QString& name, QString* key = nullptr)
    {
        const auto rs = call(QStringLiteral("sp_goodsHistoryStock_save"),
                             {QStringLiteral("stock_name"), name, QStringLiteral("operator"), OperatorNo()}, key);
        return rs && rs->count() ? rs->value(0, QStringLiteral("stock_no")).toString() : QString();
    }

    QString startCount(const QString& dept, const QString& store, const QString& box, const QString& stock,
                       QString* key = nullptr)
    {
        tav::Err::clear();
        const DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsCheckStock_oprt"),
            {"operatemode", "NEW", "keyvalue", "PD", "operator", OperatorNo(), "main", header(dept, store, box, stock)});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        const auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Stores a line; its id, or "" with the refusal's key in *key.
    QString add(const QString& bill, const QString& ser, const QString& qty = "1", const QString& wgt = "0",
                QString* key = nullptr)
    {
        const auto rs = call(QStringLiteral("sp_GoodsCheckStock_dtl_add"),
                             {"bill_no", bill, "id", "", "seq_no", "1", "ser_no", ser, "qty", qty, "wgt", wgt,
                              "remark", ""},
                             key);
        return rs && rs->count() ? rs->value(0, QStringLiteral("id")).toString() : QString();
    }

    QString remove(const QString& id, const QString& bill = {})
    {
        QString key;
        call(QStringLiteral("sp_GoodsCheckStock_dtl_delete"),
             {"id", id, "operator", OperatorNo(), "bill_no", bill}, &key);
        return key;
    }

    // The lines of a count on the server, read on a connection of its own: "seq:ser:qty:wgt" in order.
    QString serverLines(const QString& bill)
    {
        return scalar(QStringLiteral("select coalesce(string_agg(format('%s:%s:%s:%s', seq_no, ser_no, qty::numeric(18,2), "
                                     "wgt::numeric(18,2)), ' ' order by seq_no), '') "
                                     "from tbGoodsCheckStock_dtl where bill_no = $1"),
                      {bill});
    }

    // The grid's lines in the same form.
    static QString gridLines(tav::Grid& grid)
    {
        QStringList out;
        const tav::GridModel& m = *grid.model();
        auto cell = [&](int r, const char* f) { return m.text(r, grid.columnIndex(QString::fromLatin1(f))); };
        auto amount = [&](int r, const char* f) {
            const auto n = m.number(r, grid.columnIndex(QString::fromLatin1(f)));
            return n ? n->withScale(2).toString() : QStringLiteral("-");
        };
        for (int r = 0; r < m.rowCount(); ++r)
            if (!cell(r, "ser_no").isEmpty())
                out << cell(r, "seq_no") + u':' + cell(r, "ser_no") + u':' + amount(r, "qty") + u':' + amount(r, "wgt");
        return out.join(u' ');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterCheckStockWindows();
        RegisterPrintingWindows();
    }

    void init() { as(QStringLiteral("TB1")); }

    // A snapshot holds exactly the stock of the taker's departments at that moment; a later stock
    // change leaves it alone. Names of blanks are refused; the name is kept as typed.
    void snapshotHoldsTheStockOfTheUsersDepartments()
    {
        const QString rows = QStringLiteral(
            "select string_agg(format('%s/%s/%s/%s %s %s', ser_no, dept_no, store_no, box_no, qty::numeric(18,2), "
            "wgt::numeric(18,2)), ';' order by ser_no, dept_no) from %1 where %2");
        QString key;
        snapshot(QStringLiteral("   "), &key);
        QCOMPARE(key, QStringLiteral("goodsHistoryStock.stockName.refuseEmpty"));

        const QString all = snapshot(QStringLiteral(" 全部 "));
        QVERIFY(all.startsWith(QStringLiteral("KZ")));
        QCOMPARE(scalar("select stock_name from tbGoodsHistoryStock where stock_no = $1", {all}), QStringLiteral(" 全部 "));
        const QString stockAll = scalar(rows.arg("tbGoodsStock", "true"));
        QCOMPARE(scalar(rows.arg("tbGoodsHistoryStock_dtl", "stock_no = $1"), {all}), stockAll);

        as(QStringLiteral("TB2")); // own shop only
        const QString own = snapshot(QStringLiteral("本店"));
        QCOMPARE(scalar(rows.arg("tbGoodsHistoryStock_dtl", "stock_no = $1"), {own}),
                 scalar(rows.arg("tbGoodsStock", "dept_no = 'D010102'")));
        QCOMPARE(scalar("select count(*) from tbGoodsHistoryStock_dtl where stock_no = $1", {own}), QStringLiteral("1"));

        // a later sale changes the stock, not the snapshot
        testdb::superExec(db, QStringLiteral("select fn_stock_take('R0009', 'D010102', 'S2', 'S2B1', '', 1, 3.9, "
                                             "jsonb_build_object('model', 'GoodsSale', 'form_name', 'frmGoodsSale', "
                                             "'bill_no', 'XS0001', 'empl_no', 'ADMIN', 'flow_type', 'sale'))"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'R0009'"), QStringLiteral("0"));
        QCOMPARE(scalar(rows.arg("tbGoodsHistoryStock_dtl", "stock_no = $1"), {all}), stockAll);
        testdb::superExec(db, QStringLiteral("select fn_stock_put('R0009', 'D010102', 'S2', 'S2B1', '', 1, 3.9, 3.9, 0, "
                                             "jsonb_build_object('model', 'GoodsSale', 'form_name', 'frmGoodsSale', "
                                             "'bill_no', 'XS0002', 'empl_no', 'ADMIN', 'flow_type', 'sale_return'))"));
    }

    // Deleting needs the delete right and is refused while a count compares with the snapshot.
    void snapshotDelete()
    {
        const QString used = snapshot(QStringLiteral("已用"));
        const QString spare = snapshot(QStringLiteral("备用"));
        const QString bill = startCount("D010101", "S1", "S1B1", used);
        QVERIFY(bill.startsWith(QStringLiteral("PD")));
        QString key;
        as(QStringLiteral("TB2"));
        call(QStringLiteral("sp_goodsHistoryStock_delete"), {"stock_no", spare, "operator", "TB2"}, &key);
        QCOMPARE(key, QStringLiteral("main.operate.noRight"));
        as(QStringLiteral("TB1"));
        call(QStringLiteral("sp_goodsHistoryStock_delete"), {"stock_no", used, "operator", "TB1"}, &key);
        QCOMPARE(key, QStringLiteral("goodsHistoryStock.delete.referenced"));
        const auto list = call(QStringLiteral("sp_goodsHistoryStock_delete"), {"stock_no", spare, "operator", "TB1"}, &key);
        QVERIFY2(list, qPrintable(key));
        QCOMPARE(scalar("select count(*) from tbGoodsHistoryStock_dtl where stock_no = $1", {spare}), QStringLiteral("0"));
        for (int r = 0; r < list->count(); ++r)
            QVERIFY(list->value(r, QStringLiteral("stock_no")).toString() != spare);
        QVERIFY(list->count() > 0);
        // the count's own snapshot must exist and cover its shop
        startCount("D010101", "S1", "S1B1", spare, &key);
        QCOMPARE(key, QStringLiteral("goodsCheckStock.stockNo.notExists"));
        as(QStringLiteral("TB2"));
        const QString shopOnly = snapshot(QStringLiteral("本店"));
        as(QStringLiteral("TB1"));
        startCount("D010101", "S1", "S1B1", shopOnly, &key);
        QCOMPARE(key, QStringLiteral("goodsCheckStock.stockNo.otherDept"));
    }

    // Every line is on the server when the call returns, with its id; a line deleted is exactly that
    // line; numbers are never given twice; nothing reaches the lines of a count of another shop, of
    // another count, a checked count, or a line without id.
    void linesLiveOnTheServer()
    {
        const QString stock = snapshot(QStringLiteral("盘点"));
        const QString bill = startCount("D010101", "S1", "S1B1", stock);
        const QString other = startCount("D010101", "S1", "S1B2", stock);
        QVERIFY(!bill.isEmpty() && !other.isEmpty());
        QString key;
        const QString first = add(bill, QStringLiteral("r0001"), "5", "0", &key);
        QVERIFY2(first.size() == 12, qPrintable(key));
        QCOMPARE(serverLines(bill), QStringLiteral("1:R0001:1.00:3.10")); // a single piece: one, its own weight
        add(bill, QStringLiteral("R0001"), "1", "0", &key);
        QCOMPARE(key, QStringLiteral("goodsCheckStoce.singleSerNo.Repeat"));
        add(other, QStringLiteral("R0001")); // another count may count it
        const QString weighed = add(bill, QStringLiteral("AU001"), "0", "9.5");
        add(bill, QStringLiteral("AU001"), "0", "0.25");
        add(bill, QStringLiteral("R0005"));           // a piece of another tray
        add(bill, QStringLiteral("ZZ999"), "1", "2"); // unknown serial
        QCOMPARE(serverLines(bill),
                 QStringLiteral("1:R0001:1.00:3.10 2:AU001:0.00:9.50 3:AU001:0.00:0.25 4:R0005:1.00:3.50 5:ZZ999:1.00:2.00"));

        QCOMPARE(remove(QString()), QStringLiteral("goodsCheckStock.lineId.empty"));
        QCOMPARE(remove(QStringLiteral("   ")), QStringLiteral("goodsCheckStock.lineId.empty"));
        QCOMPARE(remove(weighed, other), QStringLiteral("goodsCheckStock.line.notExists"));
        QCOMPARE(remove(weighed, bill), QString());
        const QString last = scalar("select id from tbGoodsCheckStock_dtl where bill_no = $1 and seq_no = 5", {bill});
        QCOMPARE(remove(last), QString());
        QCOMPARE(serverLines(bill), QStringLiteral("1:R0001:1.00:3.10 3:AU001:0.00:0.25 4:R0005:1.00:3.50"));
        QCOMPARE(serverLines(other), QStringLiteral("1:R0001:1.00:3.10"));
        add(bill, QStringLiteral("CH001"), "2", "20");
        QCOMPARE(scalar("select max(seq_no) from tbGoodsCheckStock_dtl where bill_no = $1", {bill}), QStringLiteral("6"));

        // a colleague of the same shop does not count into a count another user has open
        as(QStringLiteral("TB3"));
        add(bill, QStringLiteral("R0002"), "1", "0", &key);
        QCOMPARE(key, QStringLiteral("main.lock.held"));
        QCOMPARE(remove(first), QStringLiteral("main.lock.held"));

        // a clerk of another shop reaches neither the count nor its lines
        as(QStringLiteral("TB2"));
        add(bill, QStringLiteral("R0002"), "1", "0", &key);
        QCOMPARE(key, QStringLiteral("main.dept.noRight"));
        QCOMPARE(remove(first), QStringLiteral("main.dept.noRight"));

        // a checked count is closed
        as(QStringLiteral("TB1"));
        QVERIFY(SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsCheckStock_CHECK"),
                                                       {"operator", "TB1", "keyvalue", bill, "check_value", 1}));
        add(bill, QStringLiteral("R0002"), "1", "0", &key);
        QCOMPARE(key, QStringLiteral("main.bill.checked"));
        QCOMPARE(remove(first), QStringLiteral("main.bill.checked"));
        QCOMPARE(serverLines(bill).count(u':'), 12);
    }

    // A count is stored under its number from the start; counts refused (no snapshot, one that does not
    // exist) give theirs back, so the count started after them takes the number after the last one.
    void refusedCountsSpendNoNumber()
    {
        const QString stock = snapshot(QStringLiteral("盘点"));
        QString key;
        const QString first = startCount("D010101", "S1", "S1B1", stock, &key);
        QVERIFY2(first.startsWith(u"PD"), qPrintable(key));
        QCOMPARE(startCount("D010101", "S1", "S1B1", QString(), &key), QString());
        QCOMPARE(key, QStringLiteral("main.mustInput.empty"));
        QCOMPARE(startCount("D010101", "S1", "S1B1", QStringLiteral("NOSUCH"), &key), QString());
        QCOMPARE(key, QStringLiteral("goodsCheckStock.stockNo.notExists"));
        const QString next = startCount("D010101", "S1", "S1B1", stock, &key);
        QCOMPARE(next, QStringLiteral("PD%1").arg(first.mid(2).toLongLong() + 1, first.size() - 2, 10, QChar(u'0')));
    }

    // The differences of a tray against its snapshot: missing pieces, pieces of another tray and
    // unknown serials counted here, short weight; what matches is not listed. Without the data right
    // the server refuses.
    void differencesOfATray()
    {
        const QString stock = snapshot(QStringLiteral("差异"));
        const QString bill = startCount("D010101", "S1", "S1B1", stock);
        for (const char* ser : {"R0001", "R0002", "R0005"})
            add(bill, QString::fromLatin1(ser));
        add(bill, QStringLiteral("AU001"), "0", "9.5");
        add(bill, QStringLiteral("CH001"), "3", "30");
        add(bill, QStringLiteral("CH001"), "2", "20");
        add(bill, QStringLiteral("ZZ999"), "1", "2");
        QString key;
        const auto rs = call(QStringLiteral("sp_GoodsCheckStockDiff_Get"), {"box_no", "S1B1", "stock_no", stock}, &key);
        QVERIFY2(rs, qPrintable(key));
        QStringList rows;
        for (int r = 0; r < rs->count(); ++r) {
            QStringList cells;
            for (const char* f : {"seq_no", "bill_no", "ser_no", "box_name"})
                cells << rs->value(r, QString::fromLatin1(f)).toString();
            for (const char* f : {"check_qty", "check_wgt", "stock_qty", "stock_wgt", "diff_qty", "diff_wgt"})
                cells << tav::toDecimal(rs->value(r, QString::fromLatin1(f)))->withScale(2).toString();
            rows << cells.join(u' ');
        }
        QCOMPARE(rows, (QStringList{
                           "1 " + bill + " AU001 一号盘 0.00 9.50 0.00 10.00 0.00 -0.50",
                           "2  R0003 一号盘 0.00 0.00 1.00 3.30 -1.00 -3.30",
                           "3  R0004 一号盘 0.00 0.00 1.00 3.40 -1.00 -3.40",
                           "4 " + bill + " ZZ999 一号盘 1.00 2.00 0.00 0.00 1.00 2.00",
                           "5 " + bill + " R0005 二号盘 1.00 3.50 0.00 0.00 1.00 3.50",
                       }));
        as(QStringLiteral("TB2"));
        call(QStringLiteral("sp_GoodsCheckStockDiff_Get"), {"box_no", "S1B1", "stock_no", stock}, &key);
        QCOMPARE(key, QStringLiteral("main.operate.noRight"));
    }

    // The window: Start saves the header and opens the count; scans follow the counting rules and each
    // accepted one is on the server at once; a refused store or delete is shown and leaves grid and
    // server equal; a deleted line's number is not given again.
    void countingInTheWindow()
    {
        const QString stock = snapshot(QStringLiteral("窗口"));
        tav::ScopedRecordingDialogs rec;
        auto* w = new frmGoodsCheckStock;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        click(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        QVERIFY(!w->ScanFrame()->isEnabled());
        QVERIFY(!w->Button("cmdsave")->isEnabled());
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D010101"));
        auto place = [&] {
            QVERIFY(user::pick(w->Combo(1), QStringLiteral("S1")));
            QVERIFY(user::pick(w->Combo(2), QStringLiteral("S1B1")));
            QVERIFY(user::pick(w->Combo(3), stock));
            QCOMPARE(w->Combo(1)->tag() + w->Combo(2)->tag() + w->Combo(3)->tag(), "S1S1B1" + stock);
        };
        place();
        // another shop empties counter and tray; the snapshot stays (the shop's code follows each
        // choice, and the arrows bring it back to the first shop)
        QVERIFY(user::focus(w->Combo(0)));
        QVERIFY(user::press(Qt::Key_Up));
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D010102"));
        QVERIFY(w->Combo(1)->tag().isEmpty() && w->Combo(2)->tag().isEmpty());
        QVERIFY(user::press(Qt::Key_Down));
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D010101"));
        QCOMPARE(w->Combo(3)->tag(), stock);
        // a start that cannot save leaves the new count as it was, Start still offered
        QVERIFY(user::type(w->Combo(3), QString()));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w->Combo(3)->tag(), QString());
        rec->clear();
        click(*w, "cmdstart");
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(w->Handler().IsNew());
        QVERIFY(w->Button("cmdstart")->isEnabled());
        QCOMPARE(w->Combo(0)->tag(), QStringLiteral("D010101"));
        place();
        click(*w, "cmdstart");
        QVERIFY2(w->Handler().IsUpdate(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text();
        QCOMPARE(scalar("select stock_no from tbGoodsCheckStock where bill_no = $1", {bill}), stock);
        QVERIFY(w->ScanFrame()->isEnabled());
        QVERIFY(!w->Button("cmdstart")->isEnabled());

        // Enter in the scan field, or the OK button
        // (entering the scan field sets 1 and 0: other amounts are typed after the code)
        auto scan = [&](const QString& text, const char* qty = "1", const char* wgt = "0", bool byButton = false) {
            QVERIFY(user::type(w->txtInput(), text));
            if (qstrcmp(qty, "1") != 0 || qstrcmp(wgt, "0") != 0) {
                QVERIFY(user::type(w->txtQty(), QString::fromLatin1(qty)));
                QVERIFY(user::type(w->txtWgt(), QString::fromLatin1(wgt)));
            }
            if (byButton)
                click(*w, "cmdOK");
            else
                QVERIFY(user::press(Qt::Key_Return));
        };
        rec->clear();
        scan(QString());
        scan(QStringLiteral("   "));
        QCOMPARE(rec->texts(), QStringList{msg("goodsCheckStock.checkSerNo.message")});
        rec->clear();
        scan(QStringLiteral("R0001"));
        scan(QStringLiteral("r0001"));
        QCOMPARE(rec->texts(), QStringList{msg("goodsCheckStoce.singleSerNo.Repeat", {"r0001"})});
        scan(QStringLiteral("AU001"), "0", "9.5");
        scan(QStringLiteral("AU001"), "0", "1.25", true);
        rec->clear();
        rec->replies = {tav::MsgReply::Ok, tav::MsgReply::No};
        scan(QStringLiteral("ZZ999"), "1", "2");
        QCOMPARE(rec->texts(), (QStringList{msg("main.serNo.notExists", {"ZZ999"}),
                                            msg("goodsCheckStoce.serNo.remainCheck", {"ZZ999"})}));
        rec->replies = {tav::MsgReply::Ok, tav::MsgReply::Yes};
        scan(QStringLiteral("ZZ999"), "1", "2");
        tav::Grid& grid = *w->listGrid();
        const tav::GridModel& m = *grid.model();
        QCOMPARE(m.text(3, grid.columnIndex(u"remark")), msg("goodsCheckStoce.serNo.noInf"));
        QCOMPARE(gridLines(grid), QStringLiteral("1:R0001:1.00:3.10 2:AU001:0.00:9.50 3:AU001:0.00:1.25 4:ZZ999:1.00:2.00"));
        QCOMPARE(serverLines(bill), gridLines(grid));
        QCOMPARE(scalar("select string_agg(id, ',' order by seq_no) from tbGoodsCheckStock_dtl where bill_no = $1", {bill}),
                 [&] {
                     QStringList ids;
                     for (int r = 0; r < 4; ++r)
                         ids << m.text(r, grid.columnIndex(u"id"));
                     return ids.join(u',');
                 }());

        // line 2 leaves server and grid; the next scan gets a new number
        QVERIFY(user::clickCell(&grid, 1, QStringLiteral("ser_no")));
        click(*w, "cmdDelRow");
        scan(QStringLiteral("R0002"));
        QCOMPARE(gridLines(grid), QStringLiteral("1:R0001:1.00:3.10 3:AU001:0.00:1.25 4:ZZ999:1.00:2.00 5:R0002:1.00:3.20"));
        QCOMPARE(serverLines(bill), gridLines(grid));

        // refused on the server: shown, and grid and server stay equal
        testdb::superExec(db, QStringLiteral("update tbGoodsCheckStock set check_status = 1 where bill_no = $1"), {bill});
        rec->clear();
        QVERIFY(user::clickCell(&grid, 0, QStringLiteral("ser_no")));
        click(*w, "cmdDelRow");
        scan(QStringLiteral("R0003"));
        QCOMPARE(rec->texts(), QStringList(2, msg("main.bill.checked", {bill})));
        QCOMPARE(serverLines(bill), gridLines(grid));
        QCOMPARE(grid.model()->text(0, grid.columnIndex(u"ser_no")), QStringLiteral("R0001"));
        testdb::superExec(db, QStringLiteral("update tbGoodsCheckStock set check_status = 0 where bill_no = $1"), {bill});

        // the save keeps the lines as counted, numbered 1..n; counting again goes on after the last
        // number given
        click(*w, "cmdsave");
        QVERIFY(w->Handler().isView());
        QVERIFY(!w->ScanFrame()->isEnabled());
        QCOMPARE(gridLines(grid), QStringLiteral("1:R0001:1.00:3.10 2:AU001:0.00:1.25 3:ZZ999:1.00:2.00 4:R0002:1.00:3.20"));
        QCOMPARE(serverLines(bill), gridLines(grid));
        click(*w, "cmdedit");
        QVERIFY(w->ScanFrame()->isEnabled());
        scan(QStringLiteral("R0003"));
        QCOMPARE(serverLines(bill), gridLines(grid));
        QVERIFY2(serverLines(bill).endsWith(QStringLiteral(" 6:R0003:1.00:3.30")), qPrintable(serverLines(bill)));
        click(*w, "cmdcancel");
        w->close();
        delete w;
    }

    // The differences button: refused without the data right; otherwise the list of the header's tray
    // and snapshot, the working table holding exactly the rows shown, replaced by the next opening,
    // and printed through the print window.
    void differencesWindow()
    {
        const QString stock = snapshot(QStringLiteral("差异窗口"));
        const QString bill = startCount("D010101", "S1", "S1B1", stock);
        add(bill, QStringLiteral("R0001"));
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("TB2"));
        {
            frmGoodsCheckStock clerk;
            clerk.setAttribute(Qt::WA_DeleteOnClose, false);
            clerk.show();
            goTo(clerk, bill); // not in his shop: shows nothing, but the button still answers
            click(clerk, "cmdShowDiff");
            QCOMPARE(rec->texts().last(), msg("main.operate.noRight", {SharedHelper().GetFormCaption("frmGoodsCheckStock")}));
        }
        as(QStringLiteral("TB1"));
        auto* w = new frmGoodsCheckStock;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        goTo(*w, bill);
        QCOMPARE(w->Combo(2)->tag(), QStringLiteral("S1B1"));
        rec->clear();
        click(*w, "cmdShowDiff");
        frmGoodsCheckStockDiff& diff = frmGoodsCheckStockDiff::Instance();
        auto shown = [&diff] {
            QStringList out;
            tav::Grid& g = *diff.listGrid();
            for (int r = 0; r < g.rowCount(); ++r)
                if (!g.model()->text(r, g.columnIndex(u"ser_no")).isEmpty())
                    out << g.model()->text(r, g.columnIndex(u"ser_no"));
            return out;
        };
        auto working = [] {
            QStringList out;
            const auto rs = SharedDataAccessor()->Execute(
                QStringLiteral("select ser_no from frmGoodsCheckStockDiff_view order by x"), true);
            for (int r = 0; rs && r < rs->count(); ++r)
                out << rs->value(r, 0).toString();
            return out;
        };
        QCOMPARE(shown(), (QStringList{"AU001", "CH001", "R0002", "R0003", "R0004"}));
        QCOMPARE(working(), shown());

        // the count of another tray on the same snapshot: nothing counted there
        const QString other = startCount("D010101", "S1", "S1B2", stock);
        goTo(*w, other);
        click(*w, "cmdShowDiff");
        QCOMPARE(shown(), (QStringList{"R0005"}));
        QCOMPARE(working(), shown());
        // (a snapshot no count can name any more, handed in as the stocktake would)
        diff.ShowForm(QStringLiteral("S1B1"), QStringLiteral("KZ99999999")); // no such snapshot: no rows
        QVERIFY(shown().isEmpty());
        QVERIFY(working().isEmpty());
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));

        // printed at once to PDF from the shipped template
        goTo(*w, bill);
        click(*w, "cmdShowDiff");
        const QString folder = work.path() + QStringLiteral("/rp/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(testdb::sourcePath(QStringLiteral("resources/rp/GoodsCheckStockDiff.grf")),
                            folder + QStringLiteral("GoodsCheckStockDiff.grf")));
        ReportHelper::SetReportFolder(folder);
        const QString pdf = work.path() + QStringLiteral("/diff.pdf");
        frmPrint::SetPrinterSetup([pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });
        click(diff, "cmdprint");
        click(*frmPrintBill::Instance(), "PusPrint");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.read(5) == "%PDF-");
        diff.close();
        delete w;
    }

    // The snapshot window: the latest 20 on opening, blanks refused, the name sent as typed, success
    // told with the list the server answered, and delete only after Yes.
    void snapshotWindow()
    {
        testdb::superExec(db, QStringLiteral("insert into tbGoodsHistoryStock (stock_no, stock_name, stock_date, dept_scope, create_man) "
                                             "select 'KZ9' || lpad(n::text, 7, '0'), '旧' || n, localtimestamp(0), 'D010101', 'TB1' "
                                             "from generate_series(1, 21) n"));
        tav::ScopedRecordingDialogs rec;
        frmGoodsHistoryStock w;
        w.show();
        tav::Grid& grid = *w.listGrid();
        auto numbers = [&grid] {
            QStringList out;
            for (int r = 0; r < grid.rowCount(); ++r)
                if (!grid.model()->text(r, 0).isEmpty())
                    out << grid.model()->text(r, 0);
            return out;
        };
        QCOMPARE(numbers().size(), 20);
        QCOMPARE(numbers().first(), QStringLiteral("KZ90000021"));
        QCOMPARE(numbers().last(), QStringLiteral("KZ90000002"));
        QCOMPARE(grid.caption(), msg("goodsHistoryStock.Grid.Caption"));

        QVERIFY(user::type(w.txtStockName(), QStringLiteral("  ")));
        click(w, "cmdSaveStock");
        QCOMPARE(rec->texts(), QStringList{msg("goodsHistoryStock.stockName.refuseEmpty")});
        rec->clear();
        QVERIFY(user::type(w.txtStockName(), QStringLiteral(" 月末 ")));
        click(w, "cmdSaveStock");
        QCOMPARE(rec->texts(), QStringList{msg("goodsHistoryStock.save.success", {" 月末 "})});
        QCOMPARE(scalar("select count(*) from tbGoodsHistoryStock where stock_name = ' 月末 '"), QStringLiteral("1"));
        QCOMPARE(numbers().first(), QStringLiteral("KZ90000021")); // the list the server answered
        // the one field of the window saves on Enter, as 保存快照 does; blanks are refused the same way
        rec->clear();
        QVERIFY(user::type(w.txtStockName(), QStringLiteral("   ")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{msg("goodsHistoryStock.stockName.refuseEmpty")});
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.txtStockName()));
        rec->clear();
        QVERIFY(user::type(w.txtStockName(), QStringLiteral("周末")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{msg("goodsHistoryStock.save.success", {"周末"})});
        QCOMPARE(scalar("select count(*) from tbGoodsHistoryStock where stock_name = '周末'"), QStringLiteral("1"));
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.txtStockName()));

        const int row = numbers().indexOf(QStringLiteral("KZ90000005"));
        rec->clear();
        rec->replies = {tav::MsgReply::No};
        QVERIFY(user::doubleClickCell(&grid, row, QStringLiteral("stock_no")));
        QCOMPARE(rec->texts(), QStringList{msg("goodsHistoryStock.delete.askMessage", {"KZ90000005"})});
        QVERIFY(numbers().contains(QStringLiteral("KZ90000005")));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::doubleClickCell(&grid, row, QStringLiteral("stock_no")));
        QVERIFY(!numbers().contains(QStringLiteral("KZ90000005")));
        QCOMPARE(scalar("select count(*) from tbGoodsHistoryStock where stock_no = 'KZ90000005'"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestCheckStock)
#include "tst_checkstock.moc"
