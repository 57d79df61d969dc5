// The single-piece record window, offscreen over the demo chain: new records refused for a serial
// in stock or an unchecked goods id, corrections, the "no stock" lock on the window and on the
// server, the sale kind and sale type pair, the go-to box and the serial history, and the module
// tree per role.
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "GoodsRegistration.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoods.h"
#include "frmMDImain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Three pieces of two catalogue entries: one in stock in shop D020101, one registered without
// stock movements, one marked as not held in stock.
const char* const Fixture = R"(
set role tavaro_owner;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, stone_no, kind_no, sale_kind_no,
                         sale_type_no, stock_manage_no, type)
values ('ZG001', '测试足金戒指', '01', 'AU', 'NONE', 'R', 'SK1', 15, 5, 'goods'),
       ('ZG002', '测试银吊坠', '06', 'AG925', 'NONE', 'P', 'SK2', 0, 0, 'goods');
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, stone_no, kind_no, sale_kind_no,
                     sale_type_no, stock_manage_no, is_single, status, wgt, metal_wgt, cost, label_prc, remark)
values ('ZT0001', 'ZG001', '测试足金戒指', '01', 'AU', 'NONE', 'R', 'SK1', 15, 5, -1, 0, 3.5, 3.4, 1500, 2600, ''),
       ('ZT0002', 'ZG002', '测试银吊坠', '06', 'AG925', 'NONE', 'P', 'SK2', 0, 0, 0, 0, 8, 7.9, 80, 199, '旧备注'),
       ('ZT0003', 'ZG002', '测试银吊坠', '06', 'AG925', 'NONE', 'P', 'SK2', 0, 0, 0, 1, 5, 5, 50, 99, '');
insert into tbGoodsStock (ser_no, dept_no, is_single, qty, wgt, metal_wgt, cost)
values ('ZT0001', 'D020101', -1, 1, 3.5, 3.4, 1500);
-- a piece received with a serial of the server's provisional form while one could still type it: its
-- record, stock row, receipt line and stock flow
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, stone_no, kind_no, sale_kind_no,
                     sale_type_no, stock_manage_no, is_single, status, wgt, metal_wgt, cost, label_prc, remark)
values ('~R1', 'ZG001', '测试足金戒指', '01', 'AU', 'NONE', 'R', 'SK1', 15, 5, -1, 0, 3.5, 3.4, 1500, 2600, '');
insert into tbGoodsStock (ser_no, dept_no, is_single, qty, wgt, metal_wgt, cost)
values ('~R1', 'D020101', -1, 1, 3.5, 3.4, 1500);
insert into tbGoodsIn (bill_no, dept_no, check_status) values ('RKZT0001', 'D020101', 1);
insert into tbGoodsIn_dtl (bill_no, seq_no, ser_no, goods_id, goods_name, qty) values ('RKZT0001', 1, '~R1', 'ZG001', '测试足金戒指', 1);
insert into tbStockFlow (ser_no, model, form_name, bill_no, seq_no, flow_type, to_dept, qty, sign, create_date)
values ('~R1', 'GoodsIn', 'frmGoodsIn', 'RKZT0001', 1, 'in', 'D020101', 1, 1, localtimestamp(0));
)";

// A stand-in for the serial-history window of a later issue: it remembers what it was asked for.
class SerNoFlowStandIn : public QWidget
{
    Q_OBJECT
public:
    static inline QStringList asked;
    Q_INVOKABLE void ShowForm(const QString& serNo) { asked << serNo; }
};

// The header document as the window sends it.
QString mainDoc(const QList<std::pair<QString, QString>>& attrs)
{
    QString doc = QStringLiteral("<ROOT><DETAIL\r\n");
    for (const auto& [name, value] : attrs)
        doc += name + QStringLiteral("=\"") + value + QStringLiteral("\"\r\n");
    return doc + QStringLiteral("></DETAIL></ROOT>");
}

} // namespace

class TestGoods : public QObject
{
    Q_OBJECT
    QString db;
    QString current;

    void as(const QString& empl)
    {
        if (current == empl)
            return;
        QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
        current = empl;
    }

    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        const auto r = testdb::superExec(db, sql, values);
        return r.rows && r.rows->count() ? r.rows->value(0, 0) : QVariant();
    }

    // The key of the server's refusal of one save or delete, empty when it went through.
    static QString oprt(const QString& mode, const QString& key, const QString& doc)
    {
        tav::Err::clear();
        SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_Goods_oprt"),
                                               {QStringLiteral("OperateMode"), mode, QStringLiteral("KeyValue"), key,
                                                QStringLiteral("Operator"), OperatorNo(), QStringLiteral("main"), doc});
        const QString hint = tav::Err::pending() ? tav::Err::current().hint : QString();
        tav::Err::clear();
        return hint;
    }

    // A shown, active window, as a user has it.
    static std::unique_ptr<frmGoods> openWindow()
    {
        auto w = std::make_unique<frmGoods>();
        w->show();
        QApplication::setActiveWindow(w.get());
        [&] { QVERIFY(QTest::qWaitForWindowActive(w.get())); }();
        return w;
    }

    template<class T = tav::BoundText>
    static T* field(QWidget& w, const char* name, int index)
    {
        return tav::findControl<T>(&w, QString::fromLatin1(name), index);
    }

    static QAbstractButton* button(QWidget& w, const char* name)
    {
        return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Types into a field that has the focus and leaves it with Tab.
    static void typeAndLeave(QWidget* f, const QString& text)
    {
        QVERIFY(user::type(f, text));
        QVERIFY(user::press(Qt::Key_Tab));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(Fixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        as(QStringLiteral("E0010"));
        SharedHelper().LoadCaches();
        RegisterGoodsWindows();
    }

    void init()
    {
        as(QStringLiteral("E0010"));
        testdb::superExec(db, QStringLiteral("delete from tbDistributed"));
    }

    // A new record: nothing for an empty serial; a serial in stock (any letter case) refused when the
    // field is left and again at Save; an unknown goods id refused on leaving and at Save; a found
    // goods id fills the catalogue fields and the record is stored.
    void newRecord()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openWindow();
        auto* ser = field(*w, "txtData", 0);
        auto* goodsId = field(*w, "txtData", 1);
        QVERIFY(user::click(button(*w, "cmdadd")));
        QVERIFY(w->Handler().IsNew());
        QVERIFY(ser->isEnabled());
        // nothing chosen for the new piece (its goods id brings the catalogue's choices)
        for (int c = 0; c <= 7; ++c) {
            auto* combo = field<tav::BoundCombo>(*w, "tcbData", c);
            QVERIFY2(combo->tag().isEmpty() && combo->text().isEmpty(),
                     qPrintable(QStringLiteral("tcbData(%1): %2 %3").arg(c).arg(combo->tag(), combo->text())));
        }
        QVERIFY(field<tav::BoundCheck>(*w, "Chkok", -1)->isEnabled());
        QVERIFY(field<tav::BoundContainer>(*w, "FrameCost", -1)->isEnabled());

        QVERIFY(user::click(button(*w, "cmdsave")));
        QVERIFY(rec->shown.empty());
        QVERIFY(w->Handler().IsNew());

        typeAndLeave(goodsId, QStringLiteral("ZG001"));
        QVERIFY(rec->shown.empty());
        typeAndLeave(ser, QStringLiteral("zt0001"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("条码zt0001已有库存，不能再新增单品资料！")});
        QTRY_VERIFY(ser->hasFocus());
        QCOMPARE(ser->selectedText(), QStringLiteral("zt0001"));

        // the user goes on regardless and clicks Save: the field's own check refuses once more, and
        // stops the save
        rec->clear();
        QVERIFY(user::click(button(*w, "cmdsave")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("条码zt0001已有库存，不能再新增单品资料！")});
        QVERIFY(w->Handler().IsNew());

        typeAndLeave(ser, QStringLiteral("ZT0100"));
        rec->clear();
        typeAndLeave(goodsId, QStringLiteral("ZG999"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品编码ZG999不存在，请先建立商品编码！")});
        QVERIFY(user::click(button(*w, "cmdsave")));
        QCOMPARE(rec->texts().size(), 2);
        QCOMPARE(rec->texts().last(), QStringLiteral("商品编码ZG999不存在，请先建立商品编码！"));
        QTRY_VERIFY(goodsId->hasFocus());

        rec->clear();
        typeAndLeave(goodsId, QStringLiteral("zg001"));
        QVERIFY(rec->shown.empty());
        QCOMPARE(field(*w, "txtData", 2)->text(), QStringLiteral("测试足金戒指"));
        QCOMPARE(field<tav::BoundCombo>(*w, "tcbData", 4)->text(), QStringLiteral("足金"));
        QCOMPARE(field<tav::BoundCombo>(*w, "tcbData", 2)->tag(), QStringLiteral("5"));
        QVERIFY(field<tav::BoundCombo>(*w, "tcbData", 3)->isLocked());
        QVERIFY(user::type(field(*w, "txtData", 14), QStringLiteral("新建")));
        QVERIFY(user::click(button(*w, "cmdsave")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', goods_id, is_single, status, create_man, remark) "
                                       "from tbGoods where ser_no = 'ZT0100'")).toString(),
                 QStringLiteral("ZG001|-1|0|E0010|新建"));

        // a goods id checked for the record before is not taken on trust for the next one
        QVERIFY(user::click(button(*w, "cmdadd")));
        QVERIFY(w->Handler().IsNew());
        typeAndLeave(ser, QStringLiteral("ZT0101"));
        QCOMPARE(goodsId->text(), QString());
        rec->clear();
        QVERIFY(user::click(button(*w, "cmdsave"))); // no goods id typed for this record
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品编码不存在，请先建立商品编码！")});
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoods where ser_no = 'ZT0101'")).toInt(), 0);
    }

    // Edit changes only the catalogue and descriptive frames; Save needs the goods id checked first.
    void editRecord()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openWindow();
        w->ShowBill(QStringLiteral("zt0002"));
        auto* goodsId = field(*w, "txtData", 1);
        QCOMPARE(field(*w, "txtData", 0)->text(), QStringLiteral("ZT0002"));
        QVERIFY(button(*w, "cmdedit")->isEnabled());
        QVERIFY(user::click(button(*w, "cmdedit")));
        QVERIFY(w->Handler().IsUpdate());
        QVERIFY(field<tav::BoundContainer>(*w, "FrameMain", -1)->isEnabled());
        QVERIFY(field<tav::BoundContainer>(*w, "Frame3", -1)->isEnabled());
        for (const char* frame : {"FrameNo", "FrameStone", "FrameCost"})
            QVERIFY2(!field<tav::BoundContainer>(*w, frame, -1)->isEnabled(), frame);
        QVERIFY(!field<tav::BoundCheck>(*w, "Chkok", -1)->isEnabled());
        QVERIFY(!field(*w, "txtData", 0)->isEnabled());

        // the edit begins at its first field, the goods id; an id typed there and not checked is refused
        QCOMPARE(user::focused(), static_cast<QWidget*>(goodsId));
        QVERIFY(user::type(field(*w, "txtData", 14), QStringLiteral("新备注")));
        QVERIFY(user::type(goodsId, QStringLiteral("ZG999")));
        QVERIFY(user::click(button(*w, "cmdsave")));
        QVERIFY2(rec->texts().contains(QStringLiteral("商品编码ZG999不存在，请先建立商品编码！")), qPrintable(rec->texts().join(u'|')));
        QVERIFY(w->Handler().IsUpdate());

        rec->clear();
        typeAndLeave(goodsId, QStringLiteral("ZG001"));
        // the catalogue entry replaces the classification on the window
        QCOMPARE(field<tav::BoundCombo>(*w, "tcbData", 0)->tag(), QStringLiteral("SK1"));
        QCOMPARE(field<tav::BoundCombo>(*w, "tcbData", 5)->tag(), QStringLiteral("R"));
        QVERIFY(user::click(button(*w, "cmdsave")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', goods_id, kind_no, remark, label_prc, wgt, edit_man) "
                                       "from tbGoods where ser_no = 'ZT0002'")).toString(),
                 QStringLiteral("ZG001|R|新备注|199.0000|8.0000|E0010"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDistributed")).toInt(), 0);
    }

    // A record marked as not in stock: Edit and Delete closed on the window, refused by the server.
    void noStockRecordIsLocked()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openWindow();
        w->ShowBill(QStringLiteral("ZT0003"));
        QCOMPARE(field<tav::BoundCheck>(*w, "Chkok", -1)->value(), 1);
        QVERIFY(!button(*w, "cmdedit")->isEnabled());
        QVERIFY(!button(*w, "cmddele")->isEnabled());
        QVERIFY(button(*w, "cmdadd")->isEnabled());

        const QString doc = mainDoc({{QStringLiteral("ser_no"), QStringLiteral("ZT0003")},
                                     {QStringLiteral("goods_id"), QStringLiteral("ZG002")},
                                     {QStringLiteral("remark"), QStringLiteral("改")},
                                     {QStringLiteral("status"), QStringLiteral("0")}});
        QCOMPARE(oprt(QStringLiteral("UPDATE"), QStringLiteral("zt0003"), doc), QStringLiteral("goods.check.noStockLocked"));
        QCOMPARE(oprt(QStringLiteral("DELE"), QStringLiteral("ZT0003"), QString()), QStringLiteral("goods.check.noStockLocked"));
        QCOMPARE(scalar(QStringLiteral("select remark || status from tbGoods where ser_no = 'ZT0003'")).toString(),
                 QStringLiteral("1"));
    }

    // What the server refuses, whoever asks and however the window was bypassed.
    void serverRefusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("goodsId");
        QTest::addColumn<QString>("stockManage");
        QTest::addColumn<QString>("hint");
        QTest::newRow("new serial in stock, other letter case")
            << "E0010" << "NEW" << "zt0001" << "ZG001" << "5" << "goods.check.SerNo";
        QTest::newRow("new serial that has a record") << "E0010" << "NEW" << "zt0002" << "ZG002" << "0" << "main.bill.exists";
        QTest::newRow("new serial of the server's provisional form")
            << "E0010" << "NEW" << "~ABC" << "ZG001" << "0" << "main.key.provisional";
        QTest::newRow("new record of an unknown goods id")
            << "E0010" << "NEW" << "ZT0200" << "ZG999" << "0" << "goods.check.noGoodsId";
        QTest::newRow("new record without goods id") << "E0010" << "NEW" << "ZT0201" << "" << "0" << "goods.check.noGoodsId";
        QTest::newRow("update to an unknown goods id")
            << "E0010" << "UPDATE" << "ZT0002" << "ZG999" << "0" << "goods.check.noGoodsId";
        QTest::newRow("single piece in stock made a counted one")
            << "E0010" << "UPDATE" << "ZT0001" << "ZG001" << "0" << "goods.stockManage.inStock";
        QTest::newRow("delete of a piece in stock") << "E0010" << "DELE" << "ZT0001" << "" << "" << "goods.delete.inUse";
        QTest::newRow("update without the edit right")
            << "E0001" << "UPDATE" << "ZT0002" << "ZG002" << "0" << "main.operate.noRight";
        QTest::newRow("new without the add right") << "E0001" << "NEW" << "ZT0202" << "ZG002" << "0" << "main.operate.noRight";
        QTest::newRow("delete without the delete right") << "E0001" << "DELE" << "ZT0002" << "" << "" << "main.operate.noRight";
    }

    void serverRefusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QString, goodsId);
        QFETCH(QString, stockManage);
        QFETCH(QString, hint);
        as(user);
        const qlonglong before = scalar(QStringLiteral("select count(*) from tbGoods")).toLongLong();
        const QString doc = mode == u"DELE" ? QString()
                                            : mainDoc({{QStringLiteral("ser_no"), key},
                                                       {QStringLiteral("goods_id"), goodsId},
                                                       {QStringLiteral("stock_manage_no"), stockManage}});
        QCOMPARE(oprt(mode, key, doc), hint);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoods")).toLongLong(), before);
    }

    // A correction keeps the weights, costs, prices and the status; a new record may set them; a
    // record without stock or movements can be deleted.
    void serverStoresWhatTheWindowMayChange()
    {
        const auto doc = [](const QString& ser, const QString& name) {
            return mainDoc({{QStringLiteral("ser_no"), ser},
                            {QStringLiteral("goods_id"), QStringLiteral("ZG002")},
                            {QStringLiteral("goods_name"), name},
                            {QStringLiteral("stock_manage_no"), QStringLiteral("4")},
                            {QStringLiteral("wgt"), QStringLiteral("9.5")},
                            {QStringLiteral("label_prc"), QStringLiteral("1")},
                            {QStringLiteral("status"), QStringLiteral("1")},
                            {QStringLiteral("type"), QStringLiteral("fee")}});
        };
        QCOMPARE(oprt(QStringLiteral("NEW"), QStringLiteral("ZT0300"), doc(QStringLiteral("ZT0300"), QStringLiteral("甲"))),
                 QString());
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', goods_name, wgt, label_prc, status, is_single, type) "
                                       "from tbGoods where ser_no = 'ZT0300'")).toString(),
                 QStringLiteral("甲|9.5000|1.0000|1|-1|goods"));

        QCOMPARE(oprt(QStringLiteral("UPDATE"), QStringLiteral("ZT0002"), doc(QStringLiteral("ZT0002"), QStringLiteral("乙"))),
                 QString());
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', goods_name, wgt, label_prc, status, is_single, type) "
                                       "from tbGoods where ser_no = 'ZT0002'")).toString(),
                 QStringLiteral("乙|8.0000|199.0000|0|-1|goods"));

        QCOMPARE(oprt(QStringLiteral("DELE"), QStringLiteral("zt0002"), QString()), QString());
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoods where ser_no = 'ZT0002'")).toInt(), 0);
    }

    // "~" begins the keys the server gives a new record while storing it, never a typed one: the serial
    // ~ABC typed in the window is refused at Save naming the field, and nothing is stored. A piece that
    // already has such a serial (received before it was refused) is edited under it: its record, stock
    // row, receipt line and stock flow keep one serial.
    void provisionalFormIsNoSerial()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openWindow();
        QVERIFY(user::click(button(*w, "cmdadd")));
        typeAndLeave(field(*w, "txtData", 1), QStringLiteral("ZG001"));
        typeAndLeave(field(*w, "txtData", 0), QStringLiteral("~ABC"));
        rec->clear();
        QVERIFY(user::click(button(*w, "cmdsave")));
        const QString caption = scalar(QStringLiteral("select fn_bill_caption('frmGoods', 'ser_no')")).toString();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("保存失败，错误提示为：") + caption + QStringLiteral("“~ABC”不能以“~”开头，请重新输入！")});
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoods where ser_no like '~%'")).toInt(), 1);

        const QString doc = mainDoc({{QStringLiteral("ser_no"), QStringLiteral("~R1")},
                                     {QStringLiteral("goods_id"), QStringLiteral("ZG001")},
                                     {QStringLiteral("stock_manage_no"), QStringLiteral("5")},
                                     {QStringLiteral("remark"), QStringLiteral("改过")}});
        const auto pieces = [&] { return scalar(QStringLiteral("select count(*) || '/' || (select count(*) from tbGoodsStock) from tbGoods")).toString(); };
        const QString before = pieces();
        QCOMPARE(oprt(QStringLiteral("UPDATE"), QStringLiteral("~R1"), doc), QString());
        QCOMPARE(pieces(), before);
        QCOMPARE(scalar(QStringLiteral("select concat_ws('|', (select remark from tbGoods where ser_no = '~R1'), "
                                       "(select count(*) from tbGoodsStock where ser_no = '~R1'), "
                                       "(select string_agg(ser_no, ',') from tbGoodsIn_dtl where bill_no = 'RKZT0001'), "
                                       "(select string_agg(ser_no, ',') from tbStockFlow where bill_no = 'RKZT0001'))")).toString(),
                 QStringLiteral("改过|1|~R1|~R1"));
    }

    // Choosing another sale kind empties the sale type; the sale-type list follows the sale kind.
    void saleTypeFollowsSaleKind()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openWindow();
        auto* kind = field<tav::BoundCombo>(*w, "tcbData", 0);
        auto* type = field<tav::BoundCombo>(*w, "tcbData", 1);
        QVERIFY(user::click(button(*w, "cmdadd")));
        typeAndLeave(field(*w, "txtData", 1), QStringLiteral("ZG001"));
        QCOMPARE(kind->tag(), QStringLiteral("SK1"));
        QCOMPARE(type->tag(), QStringLiteral("15"));

        QVERIFY(user::focus(type));
        QStringList codes;
        for (int i = 0; i < type->rowCount(); ++i)
            codes << type->rowCode(i);
        codes.sort();
        QCOMPARE(codes, (QStringList{QStringLiteral("1"), QStringLiteral("15"), QStringLiteral("3"), QStringLiteral("5"),
                                     QStringLiteral("7")}));

        QVERIFY(user::pick(kind, QStringLiteral("SK2")));
        QCOMPARE(kind->tag(), QStringLiteral("SK2"));
        QVERIFY(type->text().isEmpty());
        QVERIFY(type->tag().isEmpty());

        // no sale kind: nothing to offer
        typeAndLeave(kind, QString());
        QCOMPARE(kind->tag(), QString());
        QVERIFY(user::focus(type));
        QCOMPARE(type->rowCount(), 0);
        QVERIFY(rec->shown.empty());
    }

    // The sale types are a code list, whose columns every code list shares (kind_no, kind_name): the
    // list the user opens with F4 is headed by the field it fills, never as the list of kinds (品类).
    void saleTypeListIsHeadedAsSaleTypes()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openWindow();
        QVERIFY(user::click(button(*w, "cmdadd")));
        typeAndLeave(field(*w, "txtData", 1), QStringLiteral("ZG001"));
        auto* list = field<tav::BoundCombo>(*w, "tcbData", 1);
        QVERIFY(user::focus(list));
        QVERIFY(user::press(Qt::Key_F4));
        auto* view = qobject_cast<QTableView*>(list->dropDown());
        QVERIFY(view && view->isVisible());
        QStringList shown;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (!view->isColumnHidden(c))
                shown << view->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, (QStringList{QStringLiteral("计价方式编号"), QStringLiteral("计价方式")}));
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
    }

    // The go-to box shows a record on Enter and keeps the focus; the serial history is the shown
    // record's, and says so while its window does not exist.
    void goToAndSerialHistory()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openWindow();
        auto* goTo = w->findChild<tav::BoundText*>(QStringLiteral("bill_no"));
        QVERIFY(user::type(goTo, QStringLiteral("zt0003")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(field(*w, "txtData", 0)->text(), QStringLiteral("ZT0003"));
        QVERIFY(goTo->hasFocus());
        QCOMPARE(goTo->selectedText(), QStringLiteral("zt0003"));

        QVERIFY(user::type(goTo, QStringLiteral("ZT0001"))); // typed, not gone to
        QVERIFY(user::click(button(*w, "cmdSerNoFlow")));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().startsWith(QStringLiteral("此功能尚未提供：")), qPrintable(rec->texts().first()));

        FormRegistry::instance().Register(QStringLiteral("frmSerNoFlow"), [] { return new SerNoFlowStandIn; });
        SerNoFlowStandIn::asked.clear();
        QVERIFY(user::click(button(*w, "cmdSerNoFlow")));
        QCOMPARE(SerNoFlowStandIn::asked, QStringList{QStringLiteral("ZT0003")});
    }

    // The module tree opens the window for a role that may run it, and not for one that may not.
    void opensFromTheModuleTree_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("opens");
        QTest::newRow("head office") << "E0010" << true;
        QTest::newRow("shop manager") << "E0001" << true;
        QTest::newRow("sales clerk") << "E0002" << false;
    }

    void opensFromTheModuleTree()
    {
        QFETCH(QString, user);
        QFETCH(bool, opens);
        tav::ScopedRecordingDialogs rec;
        as(user);
        auto main = std::make_unique<frmMDImain>();
        main->ShowMain();
        if (auto* timer = main->findChild<QTimer*>(QStringLiteral("Timer")))
            timer->stop();
        main->ShowModels(QStringLiteral("frmGoods"));
        int windows = 0;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            windows += sub->widget() && sub->widget()->objectName() == u"frmGoods";
        QCOMPARE(windows, opens ? 1 : 0);
        if (opens) {
            QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
            QCOMPARE(main->MdiArea()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("单品资料"));
        } else {
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("您没有使用该模块的权限！")});
        }
        QVERIFY(main->close());
    }

    void cleanupTestCase() { FormRegistry::instance().Clear(); }
};

QTEST_MAIN(TestGoods)
#include "tst_goods.moc"
