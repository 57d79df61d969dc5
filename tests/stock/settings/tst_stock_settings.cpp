// Fee items and stock warning levels against a real database: what the server stores, finds and
// refuses whatever the window did; the fee window's rule that a record is saved only with a goods id the
// catalogue confirmed for that record; the warning window's modes around the shop's edit lock.

#include "BoundContainer.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "TestDb.h"
#include "Grid.h"
#include "GridModel.h"
#include "frmFeeManagement.h"
#include "frmStockWarnSetting.h"
#include "UserInput.h"
#include "WindowFit.h"
#include "BoundCombo.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

namespace {

// Shown where a user's hands reach it.
void showForHands(QWidget& w)
{
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1300, 700);
    w.show();
}

// The catalogue entry GR01; R1 a piece in stock, G1 a piece record without stock, ZZ9 a piece record
// whose serial sorts after every fee item.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('goods_type', '09', '费用'), ('metal', 'AU', '足金')
on conflict do nothing;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, sale_kind_no, sale_type_no, stock_manage_no, type)
values ('GR01', '刻字费', '09', 'AU', '', 1, 0, 'goods');
insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single) values
  ('R1', 'goods', 'GR01', '足金戒指', 4, -1), ('G1', 'goods', 'GR01', '足金戒指', 4, -1),
  ('ZZ9', 'goods', 'GR01', '足金戒指', 4, -1);
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, sale_kind_no, sale_type_no, stock_manage_no, type)
values ('GA01', '足金戒指', '01', 'AU', '', 1, 4, 'goods'), ('GA02', '足金手镯', '01', 'AU', '', 1, 4, 'goods');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_edit)
values ('TBCLERK', 'frmStockWarnSetting', 4, -1, -1)
on conflict (role_no, model_no) do update set right_level = 4, allow_run = -1, allow_edit = -1;
select fn_stock_put('R1', 'D010101', '', '', '', 1, 3, 3, 800,
                    jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', 'RK0001',
                                       'empl_no', 'ADMIN', 'flow_type', 'in'));
)SQL";

QString mainDoc(const QString& ser, const QString& goodsId, const QString& price = QStringLiteral("50"))
{
    auto esc = [](QString v) { return v.replace('&', "&amp;").replace('"', "&quot;").replace('<', "&lt;"); };
    return QStringLiteral("<ROOT><DETAIL\r\nser_no=\"%1\"\r\ngoods_id=\"%2\"\r\ngoods_name=\"\"\r\nlabel_prc=\"%3\"\r\n"
                          "remark=\"\"\r\n></DETAIL></ROOT>")
        .arg(esc(ser), esc(goodsId), price);
}

} // namespace

class TestStockSettings : public QObject
{
    Q_OBJECT
    QString db;
    QString tb1, tb2; // sessions of TB1 (all shops) and TB2 (shop D010102 only)
    QString admin;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    // Warning levels saved for a shop as a user; "" when done, else the refusal's key.
    QString saveLevels(const QString& token, const QString& dept, const QStringList& rows,
                       const QString& goodsType = {})
    {
        QString grid = QStringLiteral("<ROOT>\r\n");
        for (const QString& row : rows) {
            const QStringList f = row.split(' ');
            grid += QStringLiteral("<DETAIL\r\ngoods_id=\"%1\"\r\nlower_warn_qty=\"%2\"\r\nupper_warn_qty=\"%3\"\r\n"
                                   "></DETAIL>\r\n")
                        .arg(f.value(0), f.value(1), f.value(2));
        }
        grid += QStringLiteral("</ROOT>");
        const QString main = QStringLiteral("<ROOT><DETAIL\r\ndept_no=\"%1\"\r\ngoods_type_no=\"%2\"\r\nmetal_no=\"\"\r\n"
                                            "stone_no=\"\"\r\nkind_no=\"\"\r\n></DETAIL></ROOT>")
                                 .arg(dept, goodsType);
        const auto r = testdb::concurrently(
            db, {{token,
                  QStringLiteral("select * from sp_stockwarnsetting_oprt(operatemode => $1, keyvalue => $2, "
                                 "operator => $3, main => $4, grid => $5)"),
                  {"UPDATE", dept, QString(), main, grid}}})
                            .front();
        // the edit lock the save took stays with its user, as after a save in the window
        testdb::concurrently(db, {{token, QStringLiteral("select * from sp_distributed_delete(model_name => $1, "
                                                         "bill_no => $2, operator => $3)"),
                                   {"StockWarnSetting", dept, QString()}}});
        return r.ok ? QString() : r.error.hint;
    }

    // The levels a shop keeps, as "goods_id lower upper" by goods id.
    QString levels(const QString& dept)
    {
        return value("select string_agg(format('%s %s %s', goods_id, lower_warn_qty::numeric(18,0), "
                     "upper_warn_qty::numeric(18,0)), ', ' order by goods_id) from tbStockWarnSetting where dept_no = $1",
                     {dept})
            .toString();
    }

    // The shop list's row of a shop.
    static int shopRow(frmStockWarnSetting& w, const QString& dept)
    {
        const tav::GridModel& m = *w.ShopList()->model();
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.text(r, m.columnIndex(QStringLiteral("dept_no"))).trimmed() == dept)
                return r;
        return -1;
    }

    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

    // The fee item operation; "" when done, else the refusal's key.
    QString oprt(const QString& mode, const QString& key, const QString& main = {})
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_FeeManagement_oprt"),
                                                         {"operatemode", mode, "keyvalue", key, "operator", "ADMIN",
                                                          "main", main});
        if (ds)
            return {};
        const QString hint = tav::Err::current().hint;
        tav::Err::clear();
        return hint.isEmpty() ? QStringLiteral("error") : hint;
    }

    // The serial of the fee item a show action lands on ("" when none).
    QString shown(const QString& mode, const QString& key = {})
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_FeeManagement_show"),
                                                         {"operatemode", mode, "keyvalue", key, "operator", "ADMIN"});
        auto rs = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return rs && rs->count() ? rs->value(0, QStringLiteral("ser_no")).toString() : QString();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        tb1 = testdb::login(QStringLiteral("TB1"), QStringLiteral("test1"));
        tb2 = testdb::login(QStringLiteral("TB2"), QStringLiteral("test1"));
        admin = testdb::login();
        QVERIFY(!tb1.isEmpty() && !tb2.isEmpty() && !admin.isEmpty());
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        ReleaseSharedHelper();
    }

    // A fee item saved under a new serial is a record of its own that the search and the show find;
    // stepping through the window meets fee items only. It sells at its own price by the piece (sale
    // type 0), not by the weight its catalogue entry (sale type 1) is sold by.
    void savedFeeItemIsFoundAgain()
    {
        QCOMPARE(oprt("NEW", QString(), mainDoc("F0001", "gr01")), QString());
        QCOMPARE(value("select format('%s %s %s %s %s %s', type, status, goods_id, goods_name, label_prc::numeric(18,2), "
                       "sale_type_no) from tbGoods where ser_no = 'F0001'").toString(),
                 QStringLiteral("fee 1 GR01 刻字费 50.00 0"));
        auto found = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_search_bill_query"),
            {"modelno", "frmFeeManagement", "emplno", "ADMIN", "viewname", "tbFeeManagement_search", "consql", ""});
        QVERIFY2(found, qPrintable(tav::Err::current().description));
        auto rows = found->GetResult(QStringLiteral("result"));
        QCOMPARE(rows->count(), 1);
        QCOMPARE(rows->value(0, QStringLiteral("goods_name")).toString(), QStringLiteral("刻字费"));
        QCOMPARE(shown("BYNO", "f0001"), QStringLiteral("F0001"));
        QCOMPARE(oprt("NEW", QStringLiteral("F0002"), mainDoc("", "GR01", "8")), QString());
        QCOMPARE(shown("LAST"), QStringLiteral("F0002")); // not the piece record ZZ9
        QCOMPARE(shown("PRE", "F0002"), QStringLiteral("F0001"));
        QCOMPARE(shown("BYNO", "R1"), QString());
    }

    void serverRefuses_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("goodsId");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("serial of a stock piece") << "NEW" << "r1" << "GR01" << "goods.check.SerNo";
        QTest::newRow("serial of another record") << "NEW" << "G1" << "GR01" << "feeManagement.serNo.exists";
        QTest::newRow("serial of another fee item") << "NEW" << "F0001" << "GR01" << "feeManagement.serNo.exists";
        QTest::newRow("unknown goods id") << "NEW" << "F0009" << "GX99" << "goods.check.noGoodsId";
        QTest::newRow("quotes find nothing") << "NEW" << "F'9" << "GR'01" << "goods.check.noGoodsId";
        QTest::newRow("a piece record is no fee item") << "UPDATE" << "G1" << "GR01" << "main.moveBillByNo.error";
    }

    void serverRefuses()
    {
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QString, goodsId);
        QFETCH(QString, refusal);
        const QString before = value("select string_agg(ser_no || type || goods_name || label_prc, ',' order by ser_no) "
                                     "from tbGoods").toString();
        QCOMPARE(oprt(mode, key, mainDoc(key, goodsId, "99")), refusal);
        QCOMPARE(value("select string_agg(ser_no || type || goods_name || label_prc, ',' order by ser_no) from tbGoods")
                     .toString(),
                 before);
    }

    // A fee item that a ledger row refers to is not deleted; one without is.
    void deleteRefusedOnceTheLedgerKnowsIt()
    {
        QCOMPARE(oprt("NEW", QStringLiteral("F0003"), mainDoc("", "GR01")), QString());
        QVERIFY(testdb::superExec(db, "insert into tbStockFlow (ser_no, model, form_name, bill_no, flow_type, qty, "
                                      "sign, empl_no, create_date) values ('F0003', 'GoodsSale', 'frmGoodsSale', "
                                      "'XS0001', 'sale', 1, 1, 'ADMIN', localtimestamp(0))")
                    .ok);
        QCOMPARE(oprt("DELE", QStringLiteral("F0003")), QStringLiteral("goods.delete.inUse"));
        QCOMPARE(value("select count(*) from tbGoods where ser_no = 'F0003'").toInt(), 1);
        QCOMPARE(oprt("DELE", QStringLiteral("F0002")), QString());
        QCOMPARE(value("select count(*) from tbGoods where ser_no = 'F0002'").toInt(), 0);
        QCOMPARE(oprt("DELE", QStringLiteral("G1")), QStringLiteral("main.moveBillByNo.error"));
    }

    // A new record saves only once its goods id was confirmed in that record; the confirmation of an
    // earlier record does not carry over; an existing record shown and edited saves unchanged.
    void windowSavesOnlyConfirmedGoodsIds()
    {
        frmFeeManagement w;
        showForHands(w);
        // the buttons a record without lines uses, and no others
        for (const char* unused : {"cmdcheck", "cmduncheck", "cmdfirst", "cmdnext", "cmdDelRow", "cmdConfigGrid"}) {
            auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(unused));
            QVERIFY2(!b || !tav::commandReachable(b), unused);
        }
        auto saveClick = [&] {
            (*boxes)->clear();
            if (!user::click(&w, QStringLiteral("cmdsave")))
                return QStringList{QStringLiteral("save not clickable")};
            return (*boxes)->texts();
        };
        // Ctrl+S saves from the field the user is typing in, which he does not leave
        auto saveKey = [&] {
            (*boxes)->clear();
            if (!user::press(Qt::Key_S, Qt::ControlModifier))
                return QStringList{QStringLiteral("no key")};
            return (*boxes)->texts();
        };
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.KeyControl()));
        QCOMPARE(saveClick(), QStringList()); // no serial: nothing, silently

        QVERIFY(user::type(w.KeyControl(), QStringLiteral("R1")));
        (*boxes)->clear();
        QVERIFY(user::press(Qt::Key_Tab)); // a serial in stock is told as the field is left
        QCOMPARE((*boxes)->texts().size(), 1);
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.KeyControl()));

        // Enter in the serial moves on to the goods id, never into the go-to box
        QVERIFY(user::type(w.KeyControl(), QStringLiteral("F0010")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focused(), static_cast<QWidget*>(w.Text(1)));
        QVERIFY(user::typeHere(QStringLiteral("GR01")));
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("bill_no"))->text(), QString());
        // Ctrl+S from the field takes the goods id as Tab would (its look-up confirms it), then saves
        QCOMPARE(saveKey(), QStringList());
        QCOMPARE(w.Text(2)->text(), QStringLiteral("刻字费"));
        QCOMPARE(value("select count(*) from tbGoods where ser_no = 'F0010'").toInt(), 1);
        QVERIFY(w.Handler().isView());

        // the next record starts afresh: a goods id its look-up does not confirm, saved from its field,
        // is refused with the field's own message and nothing is stored
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        QVERIFY(user::type(w.KeyControl(), QStringLiteral("F0011")));
        QVERIFY(user::type(w.Text(1), QStringLiteral("GX99")));
        QCOMPARE(saveKey().size(), 1);
        QCOMPARE(value("select count(*) from tbGoods where ser_no = 'F0011'").toInt(), 0);
        QVERIFY(w.Handler().IsNew());
        QVERIFY(!w.GoodsIdConfirmed());
        (*boxes)->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));

        // an existing record, shown and edited without touching its goods id
        QVERIFY(user::type(&w, QStringLiteral("bill_no"), QStringLiteral("F0001")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w.KeyControl()->text(), QStringLiteral("F0001"));
        QVERIFY(user::click(&w, QStringLiteral("cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
        QVERIFY(user::type(w.Number(0), QStringLiteral("66")));
        QCOMPARE(saveClick(), QStringList());
        QCOMPARE(value("select label_prc::numeric(18,2)::text from tbGoods where ser_no = 'F0001'").toString(),
                 QStringLiteral("66.00"));
    }

    // The window opens on a record, as it does in the demo shop's database.
    void feeWindowOpensOnARecord()
    {
        const QString demo = testdb::createDatabase(QStringLiteral("demo"));
        // the later tests run on the test's own database whatever happens here
        auto back = qScopeGuard([this] {
            testdb::connectShared(db);
            testdb::login();
        });
        QCOMPARE(testdb::connectShared(demo), 1);
        QVERIFY(!testdb::login(QStringLiteral("ADMIN"), testdb::env().adminPassword).isEmpty());
        {
            frmFeeManagement w;
            showForHands(w);
            QVERIFY(!w.KeyControl()->text().trimmed().isEmpty());
            QVERIFY(!w.Text(2)->text().trimmed().isEmpty()); // its goods name
        }
        back.dismiss();
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
    }

    // ---- stock warning levels ----

    // Levels are stored as typed and queried back, 0 where none is stored; a save with a filter replaces
    // only the goods the filter selects.
    void warningLevelsSavedAndQueriedBack()
    {
        QCOMPARE(saveLevels(tb1, "D010101", {"GA01 2 10", "gr01 1 1", "GA02 0 0"}), QString());
        QCOMPARE(levels("D010101"), QStringLiteral("GA01 2 10, GR01 1 1"));
        auto rows = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_StockWarnSetting_query"),
                                                              {"dept_no", "D010101", "goods_type_no", "01"});
        QVERIFY2(rows, qPrintable(tav::Err::current().description));
        QStringList got;
        for (int r = 0; r < rows->count(); ++r)
            got << rows->value(r, QStringLiteral("goods_id")).toString() + ':'
                       + QString::number(rows->value(r, QStringLiteral("lower_warn_qty")).toDouble()) + '-'
                       + QString::number(rows->value(r, QStringLiteral("upper_warn_qty")).toDouble());
        QCOMPARE(got, (QStringList{"GA01:2-10", "GA02:0-0"}));

        QCOMPARE(saveLevels(tb1, "D010101", {"GA01 0 0", "GA02 3 4"}, "01"), QString());
        QCOMPARE(levels("D010101"), QStringLiteral("GA02 3 4, GR01 1 1"));
        QCOMPARE(levels("D010102"), QString());
    }

    void warningLevelsRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("lower above upper") << "TB1" << "D010101" << "GA01 5 4" << "stockWarn.levels.invalid";
        QTest::newRow("negative level") << "TB1" << "D010101" << "GA01 -1 4" << "stockWarn.levels.invalid";
        QTest::newRow("unknown goods id") << "TB1" << "D010101" << "GX99 1 2" << "main.GoodsID.notExists";
        QTest::newRow("shop outside the scope") << "TB2" << "D010101" << "GA01 1 2" << "main.dept.noRight";
        QTest::newRow("no shop") << "TB1" << "" << "GA01 1 2" << "main.mustInput.empty";
    }

    void warningLevelsRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, dept);
        QFETCH(QString, row);
        QFETCH(QString, refusal);
        const QString before = levels("D010101");
        QCOMPARE(saveLevels(user == u"TB1" ? tb1 : tb2, dept, {row}), refusal);
        QCOMPARE(levels("D010101"), before);
    }

    // Cancel answered No keeps the levels typed and the edit; Yes shows the stored ones in VIEW.
    // Clear all zeroes every row, the spare ones too.
    void warningWindowCancelAndClear()
    {
        frmStockWarnSetting w;
        showForHands(w);
        QVERIFY(user::click(&w, QStringLiteral("cmdedit"))); // no shop chosen: nothing happens
        QVERIFY(w.Handler().isView());
        QCOMPARE((*boxes)->texts(), QStringList());

        const int row = shopRow(w, "D010101");
        QVERIFY(row >= 0);
        QVERIFY(user::clickCell(w.ShopList(), row, QStringLiteral("dept_name")));
        QVERIFY(user::click(&w, QStringLiteral("cmdedit"))); // queries the chosen shop first
        QVERIFY(w.Handler().IsUpdate());
        QVERIFY(!w.ShopList()->isEnabled());
        tav::GridModel& m = *w.listGrid()->model();
        const int id = m.columnIndex(QStringLiteral("goods_id"));
        const int lower = m.columnIndex(QStringLiteral("lower_warn_qty"));
        int ga02 = -1;
        for (int r = 0; r < m.rowCount(); ++r)
            if (m.text(r, id) == u"GA02")
                ga02 = r;
        QVERIFY(ga02 >= 0);
        QCOMPARE(m.text(ga02, lower).toDouble(), 3.0);
        QVERIFY(user::editCell(w.listGrid(), ga02, QStringLiteral("lower_warn_qty"), QStringLiteral("1")));
        // a level is no quantity: the levels of the lines are never added up
        for (const char* level : {"lower_warn_qty", "upper_warn_qty"})
            QCOMPARE(QString(w.listGrid()->column(QString::fromLatin1(level))->footerText()), QString());

        (*boxes)->replies.push_back(tav::MsgReply::No);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
        QVERIFY(w.Handler().IsUpdate());
        QCOMPARE(m.text(ga02, lower).toDouble(), 1.0);

        m.appendRows(1); // a spare row at the end
        QVERIFY(user::click(&w, QStringLiteral("cmdClearAll")));
        for (int r = 0; r < m.rowCount(); ++r)
            QCOMPARE(m.text(r, lower).toDouble(), 0.0);

        (*boxes)->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(&w, QStringLiteral("cmdcancel")));
        QVERIFY(w.Handler().isView());
        QVERIFY(w.ShopList()->isEnabled());
        QCOMPARE(m.text(ga02, lower).toDouble(), 3.0);
        QCOMPARE(levels("D010101"), QStringLiteral("GA02 3 4, GR01 1 1"));
    }

    // The four filters hold their rows as the window opens, so a metal is chosen at once and sent;
    // the levels found sort on a click of a column's header, one way and then the other.
    void warningFiltersAtOpeningAndHeaderSort()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral("set role tavaro_owner; insert into tbKind_dtl (type_no, kind_no, "
                                                        "kind_name) values ('stone', 'DI', '钻石'), ('kind', 'R', '戒指') "
                                                        "on conflict do nothing;"),
                                     &err),
                 qPrintable(err));
        frmStockWarnSetting w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1300, 700);
        w.show();
        for (int i = 0; i < 4; ++i)
            QVERIFY2(w.Combo(i)->rowCount() > 0, qPrintable(w.Combo(i)->dataField()));
        const int shops = w.ShopList()->rowCount();
        QVERIFY(user::clickCell(w.ShopList(), shopRow(w, "D010101"), QStringLiteral("dept_name")));
        // the shop chosen shows by its code and its name
        QCOMPARE(w.KeyControl()->text(), QStringLiteral("D010101"));
        auto* deptName = w.findChild<QLineEdit*>(QStringLiteral("txtDept_name"));
        QVERIFY(deptName && deptName->isVisible());
        QCOMPARE(deptName->text(), value("select dept_name from tbDept where dept_no = 'D010101'").toString());
        QVERIFY(user::pick(w.Combo(1), QStringLiteral("足金")));
        QVERIFY(user::click(&w, QStringLiteral("cmdQuery")));
        // the query adds no row to the shop list
        QCOMPARE(w.ShopList()->rowCount(), shops);
        // a row without a shop carries no tick box
        for (int r = 0; r < w.ShopList()->rowCount(); ++r)
            if (w.ShopList()->model()->text(r, w.ShopList()->columnIndex(u"dept_no")).trimmed().isEmpty())
                QVERIFY(w.ShopList()->model()->isBlank(r, w.ShopList()->columnIndex(u"selected")));
        const tav::GridModel& m = *w.listGrid()->model();
        auto ids = [&m] {
            QStringList out;
            for (int r = 0; r < m.dataRowCount(); ++r)
                if (const QString id = m.text(r, m.columnIndex(QStringLiteral("goods_id"))).trimmed(); !id.isEmpty())
                    out << id;
            return out;
        };
        QStringList sorted = ids();
        QVERIFY(sorted.contains(QStringLiteral("GA02")));
        QVERIFY(sorted.contains(QStringLiteral("GR01")));
        std::sort(sorted.begin(), sorted.end());
        QStringList reversed = sorted;
        std::reverse(reversed.begin(), reversed.end());
        QVERIFY(user::clickHeader(w.listGrid(), QStringLiteral("goods_id")));
        const QStringList first = ids();
        QVERIFY2(first == sorted || first == reversed, qPrintable(first.join(u',')));
        QVERIFY(user::clickHeader(w.listGrid(), QStringLiteral("goods_id")));
        QCOMPARE(ids(), first == sorted ? reversed : sorted);
    }

    // A shop another user edits: the server refuses the save, and the window's Edit stays in VIEW with
    // the shop list and the query frame usable.
    void warningLevelsOfALockedShop()
    {
        const QString limit = QStringLiteral("select * from sp_distributed_limit(model_name => $1, bill_no => $2, "
                                             "operate_mode => $3, operator => $4)");
        QVERIFY(testdb::concurrently(db, {{tb1, limit, {"StockWarnSetting", "D010101", 0, "TB1"}}}).front().ok);
        QCOMPARE(saveLevels(admin, "D010101", {"GA01 1 1"}), QStringLiteral("main.lock.held"));

        frmStockWarnSetting w;
        showForHands(w);
        QVERIFY(user::clickCell(w.ShopList(), shopRow(w, "D010101"), QStringLiteral("dept_name")));
        (*boxes)->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdedit")));
        QCOMPARE((*boxes)->texts().size(), 1); // who edits the shop
        QVERIFY(w.Handler().isView());
        QVERIFY(w.ShopList()->isEnabled());
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("frameMain"))->isEnabled());
        QVERIFY(testdb::concurrently(db, {{tb1, QStringLiteral("select * from sp_distributed_delete(model_name => $1, "
                                                               "bill_no => $2, operator => $3)"),
                                           {"StockWarnSetting", "D010101", "TB1"}}})
                    .front()
                    .ok);
        QVERIFY(user::click(&w, QStringLiteral("cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
    }
};

QTEST_MAIN(TestStockSettings)
#include "tst_stock_settings.moc"
