// Fee items against a real database: what the server stores, finds and refuses whatever the window
// did, and the window's rule that a record is saved only with a goods id the catalogue confirmed for
// that record.

#include "BoundNumber.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "TestDb.h"
#include "frmFeeManagement.h"

#include <QAbstractButton>
#include <QTest>

namespace {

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
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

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
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        ReleaseSharedHelper();
    }

    // A fee item saved under a new serial is a record of its own that the search and the show find;
    // stepping through the window meets fee items only.
    void savedFeeItemIsFoundAgain()
    {
        QCOMPARE(oprt("NEW", QString(), mainDoc("F0001", "gr01")), QString());
        QCOMPARE(value("select format('%s %s %s %s %s', type, status, goods_id, goods_name, label_prc::numeric(18,2)) "
                       "from tbGoods where ser_no = 'F0001'").toString(),
                 QStringLiteral("fee 1 GR01 刻字费 50.00"));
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
        auto saveClick = [&] {
            (*boxes)->clear();
            w.Button("cmdsave")->click();
            return (*boxes)->texts();
        };
        w.Button("cmdadd")->click();
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(saveClick(), QStringList()); // no serial: nothing, silently

        w.KeyControl()->setText(QStringLiteral("R1"));
        (*boxes)->clear();
        QVERIFY(w.CheckSerNo()); // a serial in stock is told at once
        QCOMPARE((*boxes)->texts().size(), 1);

        w.KeyControl()->setText(QStringLiteral("F0010"));
        w.Text(1)->setText(QStringLiteral("GR01"));
        QCOMPARE(saveClick().size(), 1); // typed, never confirmed
        QCOMPARE(value("select count(*) from tbGoods where ser_no = 'F0010'").toInt(), 0);
        w.CheckGoodsID();
        QCOMPARE(w.Text(2)->text(), QStringLiteral("刻字费"));
        QCOMPARE(saveClick(), QStringList());
        QCOMPARE(value("select count(*) from tbGoods where ser_no = 'F0010'").toInt(), 1);
        QVERIFY(w.Handler().isView());

        // the next record starts afresh, even with the same goods id typed
        w.Button("cmdadd")->click();
        w.KeyControl()->setText(QStringLiteral("F0011"));
        w.Text(1)->setText(QStringLiteral("GR01"));
        QCOMPARE(saveClick().size(), 1);
        QCOMPARE(value("select count(*) from tbGoods where ser_no = 'F0011'").toInt(), 0);
        w.Text(1)->setText(QStringLiteral("GX99"));
        (*boxes)->clear();
        w.CheckGoodsID();
        QCOMPARE((*boxes)->texts().size(), 1);
        QVERIFY(!w.GoodsIdConfirmed());
        w.Button("cmdcancel")->click();

        // an existing record, shown and edited without touching its goods id
        w.ShowBill(QStringLiteral("F0001"));
        QCOMPARE(w.KeyControl()->text(), QStringLiteral("F0001"));
        w.Button("cmdedit")->click();
        QVERIFY(w.Handler().IsUpdate());
        w.Number(0)->setValue(tav::Decimal(66));
        QCOMPARE(saveClick(), QStringList());
        QCOMPARE(value("select label_prc::numeric(18,2)::text from tbGoods where ser_no = 'F0001'").toString(),
                 QStringLiteral("66.00"));
    }
};

QTEST_MAIN(TestStockSettings)
#include "tst_stock_settings.moc"
