// The stock windows' common ground against a real database, driven through their own controls: the
// goods and material pickers, the serial filter and the serial history, with small bill windows as
// their callers. Pieces are appended after the caller's lines, only while the caller enters the
// bill the picker was opened for, and only from the stock the user may see.
#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "Decimal.h"
#include "FormRegistry.h"
#include "GoodsInRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "SetDataMessages.h"
#include "StockCommonRegistration.h"
#include "TestDb.h"
#include "frmGoodsStockShow.h"
#include "frmMaterialStockShow.h"
#include "frmSerFilter.h"
#include "UserInput.h"
#include "frmSerNoFlow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

namespace {

// Counter S1 of the head office D010101 with trays S1B1-S1B3; counter S2 of shop D010102.
// CH001 counted goods (5 in S1B1, 3 in S1B2), AU001 kept by weight (10, 20, 30 in S1B1-S1B3),
// SP001 a single piece received by RK0001, moved to S1B2, sold and the sale taken back; R0001-R0012
// single rings (R0001-R0006 in S1B1, the rest in S1B2; R0003 and R0004 with awkward names); R0013 a
// ring of the shop; the stone SM001 (single) and the metal MM001 (by weight, two trays).
const char* const kStockFixture = R"SQL(
set role tavaro_owner;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('S1', '黄金柜', 'D010101', 1, 0), ('S1B1', '一号盘', 'S1', 1, 1), ('S1B2', '二号盘', 'S1', 2, 1),
  ('S1B3', '三号盘', 'S1', 3, 1), ('S2', '测试柜', 'D010102', 1, 0), ('S2B1', '甲盘', 'S2', 1, 1);
insert into tbRoleRight (role_no, model_no, right_level, allow_run) values
  ('TBCLERK', 'sysShared', 4, -1), ('TBCLERK', 'frmSerNoFlow', 4, -1)
on conflict (role_no, model_no) do update set right_level = excluded.right_level, allow_run = excluded.allow_run;
insert into tbGoods (ser_no, type, goods_name, stock_manage_no, is_single, label_prc, unit_label_prc) values
  ('CH001', 'goods', '银链', 0, 0, 0, 50), ('AU001', 'goods', '足金料', 1, 0, 0, 0),
  ('SP001', 'goods', '金条', 4, -1, 2300, 0), ('SM001', 'stonemtr', '钻石', 4, -1, 0, 0),
  ('MM001', 'metalmtr', '足金原料', 1, 0, 0, 0);
insert into tbGoods (ser_no, type, goods_name, stock_manage_no, is_single, label_prc)
select 'R' || lpad(n::text, 4, '0'), 'goods',
       case n when 3 then '特价50%_款' when 4 then '王''s戒指' else '足金戒指' end, 4, -1, 1000 + n
  from generate_series(1, 13) n;
insert into tbGoodsIn (bill_no, dept_no) values ('RK0001', 'D010101'), ('RK0002', 'D010102');
select fn_stock_put(s, d, st, b, '', q, w, w, 0,
                    jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', bill,
                                       'empl_no', 'ADMIN', 'flow_type', 'in'))
  from (values ('CH001', 'D010101', 'S1', 'S1B1', 5, 50, 'RK0001'), ('CH001', 'D010101', 'S1', 'S1B2', 3, 30, 'RK0001'),
               ('AU001', 'D010101', 'S1', 'S1B1', 0, 10, 'RK0001'), ('AU001', 'D010101', 'S1', 'S1B2', 0, 20, 'RK0001'),
               ('AU001', 'D010101', 'S1', 'S1B3', 0, 30, 'RK0001'), ('SP001', 'D010101', 'S1', 'S1B1', 1, 5, 'RK0001'),
               ('SM001', 'D010101', 'S1', 'S1B1', 1, 0.5, 'RK0001'), ('MM001', 'D010101', 'S1', 'S1B1', 0, 40, 'RK0001'),
               ('MM001', 'D010101', 'S1', 'S1B2', 0, 60, 'RK0001'), ('R0013', 'D010102', 'S2', 'S2B1', 1, 4, 'RK0002'))
       t(s, d, st, b, q, w, bill);
select fn_stock_put('R' || lpad(n::text, 4, '0'), 'D010101', 'S1', case when n <= 6 then 'S1B1' else 'S1B2' end, '',
                    1, 3, 3, 0, jsonb_build_object('model', 'GoodsIn', 'form_name', 'frmGoodsIn', 'bill_no', 'RK0001',
                                                   'empl_no', 'ADMIN', 'flow_type', 'in'))
  from generate_series(1, 12) n;
select fn_stock_move('SP001', 'D010101', 'S1', 'S1B1', '', 'D010101', 'S1', 'S1B2', '', 1, 5,
                     jsonb_build_object('model', 'GoodsMoveBox', 'form_name', 'frmGoodsMoveBox', 'bill_no', 'YG0001',
                                        'empl_no', 'ADMIN', 'flow_type', 'move'));
insert into tbStockFlow (ser_no, model, form_name, bill_no, seq_no, flow_type, from_dept, from_store, from_box,
                         qty, wgt, metal_wgt, sign, reverses, empl_no, create_date)
select 'SP001', 'GoodsOut', 'frmGoodsOut', 'CK0001', 1, 'out', 'D010101', 'S1', 'S1B2', 1, 5, 5, s, null, 'ADMIN',
       localtimestamp(0)
  from (values (1), (-1)) v(s);
)SQL";

const QString kSerNo = QStringLiteral("ser_no");

bill::Plan CallerPlan(const QStringList& columns)
{
    bill::Plan plan;
    plan.formName = QStringLiteral("frmTestBill");
    plan.title = QStringLiteral("测试单");
    plan.model = QStringLiteral("TestBill");
    plan.prefix = QStringLiteral("TB");
    plan.header = {{bill::FieldKind::Text, QStringLiteral("dept_no")}, {bill::FieldKind::Text, QStringLiteral("remark")}};
    bill::GridPlan grid;
    grid.columns = [columns](tav::Grid& g) {
        for (const QString& c : columns)
            g.addColumn(c)->setNumeric(c == u"seq_no" || c == u"qty" || c == u"wgt");
    };
    plan.grids = {grid};
    return plan;
}

// A bill window that takes stock lines and notes every hand-back it gets.
class CallerWindow : public BillWindow
{
    Q_OBJECT
public:
    explicit CallerWindow(const QStringList& columns = {QStringLiteral("seq_no"), kSerNo, QStringLiteral("box_no"),
                                                         QStringLiteral("qty"), QStringLiteral("wgt")})
        : BillWindow(CallerPlan(columns))
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        Load();
    }
    QStringList callBacks;
    int closeCalls = 0;

    using BillWindow::InputSerNoCallBack;
    void InputSerNoCallBack(int row, int RSCount) override
    {
        callBacks << QStringLiteral("%1,%2").arg(row).arg(RSCount);
    }
    Q_INVOKABLE void InputSerNoCallBack() { ++closeCalls; }

    void StartNew()
    {
        QVERIFY(user::click(this, QStringLiteral("cmdadd")));
        QVERIFY(Handler().IsNew());
        QVERIFY(user::type(Text(1), QStringLiteral("D010101")));
    }
    // Lines already on the bill when the picker is used (set up, not typed).
    void AddLines(const QStringList& codes)
    {
        tav::GridModel& m = *listGrid()->model();
        const tav::GridModel::Batch batch(m);
        const int column = 1; // the key column after seq_no
        for (const QString& code : codes) {
            const int row = m.dataRowCount();
            if (row >= m.rowCount())
                m.appendRows(1);
            m.setText(row, column, code);
        }
    }
    // Each data row as "code" or "code:qty:wgt" (numbers normalised), by the given key column.
    QStringList Lines(const QString& key = kSerNo, bool amounts = false) const
    {
        QStringList out;
        const tav::GridModel& m = *listGrid()->model();
        const int k = listGrid()->columnIndex(key);
        for (int r = 0; r < m.rowCount(); ++r) {
            if (m.isBlank(r, k))
                continue;
            QString line = m.text(r, k);
            if (amounts)
                for (const char* f : {"qty", "wgt"}) {
                    const auto n = m.number(r, listGrid()->columnIndex(QString::fromLatin1(f)));
                    line += u':' + (n ? n->normalized().toString() : QStringLiteral("-"));
                }
            out << line;
        }
        return out;
    }
};

// Enter in the field, where the user puts the cursor.
void press(QWidget* w, Qt::Key key = Qt::Key_Return)
{
    QVERIFY(user::focus(w));
    QVERIFY(user::press(key));
}

void click(QWidget& window, const char* name)
{
    QVERIFY(user::click(&window, QString::fromLatin1(name)));
}

// The caller leaves its bill (cancel, answered yes).
void leave(BillWindow& caller)
{
    QVERIFY(user::click(&caller, QStringLiteral("cmdcancel")));
    QVERIFY(caller.Handler().isView());
}

} // namespace

class TestStockCommon : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& user)
    {
        testdb::logout();
        QVERIFY(!testdb::login(user, QStringLiteral("test1")).isEmpty());
        SetOperatorNo(user);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superFile(db, QStringLiteral("tests/db/test_model.sql"), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kStockFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        as(QStringLiteral("TB1"));
        RegisterGoodsInWindows();
        RegisterStockCommonWindows();
    }

    void init() { as(QStringLiteral("TB1")); }

    // A scan in the picker of one department: what the caller's grid then holds after its two lines,
    // the hand-back it got, and the message (by text) when the code is refused.
    void pickerScans_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("qty");       // typed after the scan check; -1 keeps the preset
        QTest::addColumn<QString>("wgt");   // typed; "" keeps the preset
        QTest::addColumn<QString>("step");  // ok | all | current:<tray> (after OK listed the rows)
        QTest::addColumn<bool>("already");  // the caller holds the code as a third line
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("callBack");
        const auto key = [](const char* k, const QStringList& args) {
            return SetData::FillPlaceholders(SetData::GetMessageText(QString::fromLatin1(k)), args);
        };
        QTest::newRow("unknown code") << "ZZ999" << -1 << "" << "ok" << false
                                      << key("main.serNo.notExists", {"ZZ999"}) << QStringList() << "";
        QTest::newRow("single piece") << "SP001" << -1 << "" << "ok" << false << SetData::GetResourceText(12008)
                                      << QStringList() << "";
        QTest::newRow("single piece already a line")
            << "sp001" << -1 << "" << "ok" << true << key("main.singleSerNo.remainExit", {"sp001"}) << QStringList() << "";
        // the 3 pieces cut from S1B1 (5 pieces, 50) keep their share of its weight: 50 x 3 / 5
        QTest::newRow("counted goods, typed quantity")
            << "CH001" << 3 << "" << "ok" << false << "" << QStringList{"CH001:3:30"} << "2,1";
        QTest::newRow("counted goods, more than one place holds")
            << "CH001" << 6 << "" << "ok" << false << key("main.goods.stockNotEnough", {"CH001", "6", "0"})
            << QStringList() << "";
        QTest::newRow("by weight, all rows")
            << "AU001" << -1 << "0" << "all" << false << ""
            << QStringList{"AU001:0:10", "AU001:0:20", "AU001:0:30"} << "2,3";
        QTest::newRow("by weight, current tray")
            << "AU001" << -1 << "0" << "current:S1B2" << false << "" << QStringList{"AU001:0:20"} << "2,1";
        QTest::newRow("by weight, typed weight")
            << "AU001" << -1 << "12.5" << "ok" << false << "" << QStringList{"AU001:0:12.5"} << "2,1";
    }

    void pickerScans()
    {
        QFETCH(QString, code);
        QFETCH(int, qty);
        QFETCH(QString, wgt);
        QFETCH(QString, step);
        QFETCH(bool, already);
        QFETCH(QString, message);
        QFETCH(QStringList, added);
        QFETCH(QString, callBack);
        tav::ScopedRecordingDialogs rec;
        CallerWindow caller;
        caller.show();
        caller.StartNew();
        QStringList before = {QStringLiteral("X1"), QStringLiteral("X2")};
        if (already)
            before << code.toUpper();
        caller.AddLines(before);
        QPointer<frmGoodsStockShow> picker = frmGoodsStockShow::Open(caller.listGrid(), QStringLiteral("D010101"));
        QVERIFY(user::type(picker->txtInput(), code));
        QVERIFY(user::press(Qt::Key_Return));
        if (qty >= 0)
            QVERIFY(user::type(picker->txtQty(), QString::number(qty)));
        if (!wgt.isEmpty())
            QVERIFY(user::type(picker->txtWgt(), wgt));
        click(*picker, "cmdOK");
        if (step.startsWith(u"current:")) {
            tav::Grid* list = picker->listGrid();
            const int boxColumn = list->columnIndex(u"box_no");
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->model()->text(r, boxColumn) == step.mid(8))
                    QVERIFY(user::clickCell(list, r, QStringLiteral("box_no")));
            click(*picker, "cmdCurrentRow");
        } else if (step == u"all") {
            click(*picker, "cmdAllRow");
        }
        // A refused code is told on Enter and again by OK, never anything else.
        const QStringList texts = rec->texts();
        QVERIFY2(texts.isEmpty() == message.isEmpty(), qPrintable(texts.join(u'|')));
        for (const QString& t : texts)
            QCOMPARE(t, message);
        QStringList expected = before;
        for (int i = 0; i < before.size(); ++i)
            expected[i] += QStringLiteral(":-:-");
        expected += added;
        QCOMPARE(caller.Lines(kSerNo, true), expected);
        QCOMPARE(caller.callBacks.join(u'|'), callBack);
        picker->close();
        QCOMPARE(caller.closeCalls, 1);
        leave(caller);
    }

    // Each hand-over is told in the picker and clears the code and the amount; 确定 without an amount shows the
    // code's places instead of taking one; the same rows twice running are asked about first; Esc
    // closes the picker wherever its focus is.
    void pickerTellsWhatItTook()
    {
        tav::ScopedRecordingDialogs rec;
        CallerWindow caller;
        caller.show();
        caller.StartNew();
        QPointer<frmGoodsStockShow> picker = frmGoodsStockShow::Open(caller.listGrid(), QStringLiteral("D010101"));
        QVERIFY(user::type(picker->txtInput(), QStringLiteral("CH001")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::typeHere(QStringLiteral("2")));
        QVERIFY(user::press(Qt::Key_Return)); // on to the weight
        QVERIFY(user::press(Qt::Key_Return)); // taken
        QCOMPARE(caller.Lines(kSerNo, true), QStringList{"CH001:2:20"});
        QVERIFY2(picker->TakenText().startsWith(QStringLiteral("已加入：CH001")) && picker->TakenText().contains(u'2'),
                 qPrintable(picker->TakenText()));
        QCOMPARE(picker->txtQty()->value().value_or(tav::Decimal(9)), tav::Decimal());
        QCOMPARE(picker->txtWgt()->value().value_or(tav::Decimal(9)), tav::Decimal());
        QCOMPARE(user::focused(), static_cast<QWidget*>(picker->txtInput()));

        // the code again and 确定 with the amount cleared: the code's two places are listed, nothing is taken
        QVERIFY(user::type(picker->txtInput(), QStringLiteral("CH001")));
        click(*picker, "cmdOK");
        QStringList listed;
        for (int r = 0; r < picker->listGrid()->rowCount(); ++r)
            if (const QString box = user::cellText(picker->listGrid(), r, QStringLiteral("box_no")); !box.isEmpty())
                listed << box + u':' + user::cellText(picker->listGrid(), r, QStringLiteral("qty"));
        QCOMPARE(listed, (QStringList{"S1B1:5", "S1B2:3"}));
        QCOMPARE(caller.Lines().size(), 1);
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));

        // the same 2 pieces again: asked; no takes nothing, and 全部 of that look-up is asked again
        QVERIFY(user::type(picker->txtQty(), QStringLiteral("2")));
        rec->replies = {tav::MsgReply::No};
        click(*picker, "cmdOK");
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("再加入")), qPrintable(rec->texts().first()));
        QCOMPARE(caller.Lines().size(), 1);
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        click(*picker, "cmdAllRow");
        QCOMPARE(rec->texts().size(), 1);
        QCOMPARE(caller.Lines(kSerNo, true), (QStringList{"CH001:2:20", "CH001:2:20"}));
        QCOMPARE(caller.callBacks.join(u'|'), QStringLiteral("0,1|1,1"));
        picker->close();

        // Esc closes it from each of its controls
        for (const QString& name : {QStringLiteral("txtInput"), QStringLiteral("txt_qty"), QStringLiteral("txt_wgt"),
                                    QStringLiteral("tcbData0"), QStringLiteral("tcbData1"), QStringLiteral("listGrid"),
                                    QStringLiteral("cmdOK"), QStringLiteral("cmdAllRow")}) {
            picker = frmGoodsStockShow::Open(caller.listGrid(), QStringLiteral("D010101"));
            QWidget* w = name.startsWith(u"tcbData") ? static_cast<QWidget*>(picker->Combo(name.right(1).toInt()))
                                                      : user::find(picker, name);
            QVERIFY2(w, qPrintable(name));
            if (name.startsWith(u"cmd")) {
                // a button is reached by Tab, as a keyboard user reaches it
                QVERIFY(user::focus(picker->txtInput()));
                for (int i = 0; i < 20 && user::focused() != w; ++i)
                    QVERIFY(user::press(Qt::Key_Tab));
                QCOMPARE(user::focused(), w);
            } else if (w == picker->listGrid()) {
                // a place of the code's list, clicked for 当前托盘
                QVERIFY(user::type(picker->txtInput(), QStringLiteral("CH001")));
                click(*picker, "cmdOK");
                QVERIFY(user::clickCell(picker->listGrid(), 1, QStringLiteral("box_no")));
            } else {
                QVERIFY(user::focus(w));
            }
            QVERIFY(user::press(Qt::Key_Escape));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(picker.isNull(), qPrintable(name));
        }
        leave(caller);
    }

    // After a hand-over the code box is the clerk's next scan: Enter there, once or again, takes
    // nothing more (the pieces taken are the ones he asked for).
    void pickerEnterAfterHandOver()
    {
        tav::ScopedRecordingDialogs rec;
        CallerWindow caller;
        caller.show();
        caller.StartNew();
        QPointer<frmGoodsStockShow> picker = frmGoodsStockShow::Open(caller.listGrid(), QStringLiteral("D010101"));
        QVERIFY(user::type(picker->txtInput(), QStringLiteral("CH001")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::typeHere(QStringLiteral("2")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(caller.Lines(kSerNo, true), QStringList{"CH001:2:20"});
        QCOMPARE(user::focused(), static_cast<QWidget*>(picker->txtInput()));
        QVERIFY(picker->txtInput()->text().isEmpty());
        for (int i = 0; i < 3; ++i)
            QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(caller.Lines(kSerNo, true), QStringList{"CH001:2:20"});
        QCOMPARE(user::focused(), static_cast<QWidget*>(picker->txtInput()));
        QCOMPARE(picker->txtQty()->value().value_or(tav::Decimal(9)), tav::Decimal());
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        picker->close();
        leave(caller);
    }

    // The pickers and the filter write into no window that has closed, shows a bill (VIEW) or has
    // moved on to another bill since they were opened for it.
    void pickersWriteOnlyIntoTheirEntry()
    {
        tav::ScopedRecordingDialogs rec;
        const QString notEditing = SetData::GetMessageText(QStringLiteral("main.searchSerNo.message"));
        auto* caller = new CallerWindow;
        caller->show();
        caller->StartNew();
        QPointer<frmGoodsStockShow> picker = frmGoodsStockShow::Open(caller->listGrid(), QStringLiteral("D010101"));
        auto take = [&picker] {
            QVERIFY(user::type(picker->txtInput(), QStringLiteral("CH001")));
            QVERIFY(user::type(picker->txtQty(), QStringLiteral("1")));
            click(*picker, "cmdOK");
        };
        take();
        QCOMPARE(caller->Lines(), QStringList{"CH001"});

        leave(*caller); // the bill is left: VIEW
        rec->clear();
        take();
        QCOMPARE(rec->texts(), QStringList{notEditing});
        caller->StartNew(); // another bill
        rec->clear();
        take();
        QCOMPARE(rec->texts(), QStringList{notEditing});
        QVERIFY(caller->Lines().isEmpty());

        frmSerFilter& filter = frmSerFilter::Instance();
        leave(*caller);
        rec->clear();
        filter.ShowForm(caller->listGrid(), QStringLiteral("D010101"), {}, {}, {});
        QCOMPARE(rec->texts(), QStringList{notEditing});
        QVERIFY(!filter.isVisible());
        caller->StartNew();
        filter.ShowForm(caller->listGrid(), QStringLiteral("D010101"), {}, {}, {});
        QVERIFY(filter.isVisible());
        leave(*caller); // saved or left while the filter stays open
        rec->clear();
        QVERIFY(user::type(filter.Text(1), QStringLiteral("R0001")));
        QVERIFY(user::type(filter.Text(2), QStringLiteral("R0002")));
        click(filter, "cmdOK");
        QCOMPARE(rec->texts(), QStringList{notEditing});
        QVERIFY(caller->Lines().isEmpty());

        rec->clear();
        delete caller; // the picker and the filter go with their caller: nothing is left to fill
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(picker.isNull());
        QVERIFY(!filter.isVisible());
        QVERIFY(rec->texts().isEmpty());
        filter.close();
    }

    // The material picker appends after the caller's lines in the material columns; a single stone is
    // taken as it is scanned, and refused a second time.
    void materialPicker()
    {
        tav::ScopedRecordingDialogs rec;
        CallerWindow stones({QStringLiteral("seq_no"), QStringLiteral("stonemtr_no"), QStringLiteral("stonemtr_name"),
                             QStringLiteral("qty"), QStringLiteral("wgt")});
        stones.show();
        stones.StartNew();
        stones.AddLines({QStringLiteral("ST-OLD")});
        QPointer<frmMaterialStockShow> picker =
            frmMaterialStockShow::Open(stones.listGrid(), QStringLiteral("D010101"), QStringLiteral("stonemtr"));
        QVERIFY(user::type(picker->txtInput(), QStringLiteral("SM001")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(stones.Lines(QStringLiteral("stonemtr_no")), (QStringList{"ST-OLD", "SM001"}));
        QCOMPARE(stones.listGrid()->model()->text(1, stones.listGrid()->columnIndex(u"stonemtr_name")),
                 QStringLiteral("钻石"));
        // the code box waits for the next code; the same stone again is already a line
        QVERIFY(picker->txtInput()->text().isEmpty());
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(rec->texts().isEmpty());
        QVERIFY(user::type(picker->txtInput(), QStringLiteral("SM001")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{SetData::FillPlaceholders(
                                   SetData::GetMessageText(QStringLiteral("main.singleSerNo.remainExit")),
                                   {QStringLiteral("SM001")})});
        QCOMPARE(stones.Lines(QStringLiteral("stonemtr_no")).size(), 2);
        picker->close();
        QVERIFY(stones.callBacks.isEmpty());

        CallerWindow metal({QStringLiteral("seq_no"), QStringLiteral("metalmtr_no"), QStringLiteral("metalmtr_name"),
                            QStringLiteral("qty"), QStringLiteral("wgt")});
        metal.show();
        metal.StartNew();
        picker = frmMaterialStockShow::Open(metal.listGrid(), QStringLiteral("D010101"), QStringLiteral("metalmtr"));
        rec->clear();
        for (const char* wgt : {"45", "0"}) {
            QVERIFY(user::type(picker->txtInput(), QStringLiteral("MM001")));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(user::focused(), static_cast<QWidget*>(picker->txtWgt()));
            QVERIFY(user::typeHere(QString::fromLatin1(wgt)));
            QVERIFY(user::press(Qt::Key_Return)); // Enter in the weight takes it
        }
        QCOMPARE(picker->listGrid()->model()->text(0, picker->listGrid()->columnIndex(u"material_no")),
                 QStringLiteral("MM001"));
        click(*picker, "cmdAllRow");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(metal.Lines(QStringLiteral("metalmtr_no"), true), (QStringList{"MM001:0:45", "MM001:0:40", "MM001:0:60"}));
        picker->close();
        leave(stones);
        leave(metal);
    }

    // The filter finds exactly the department's matching pieces and appends those the grid lacks.
    void serialFilter_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QStringList>("fields"); // begin, end, goods name, tray
        QTest::addColumn<bool>("clearFirst");
        QTest::addColumn<QStringList>("lines");  // the caller's grid afterwards (R0002 and X1 were there)
        const QStringList start = {"R0002", "X1"};
        QTest::newRow("range") << "TB1" << "D010101" << QStringList{"R0001", "R0006", "", ""} << false
                               << start + QStringList{"R0001", "R0003", "R0004", "R0005", "R0006"};
        QTest::newRow("tray") << "TB1" << "D010101" << QStringList{"R0001", "R0099", "", "S1B2"} << false
                              << start + QStringList{"R0007", "R0008", "R0009", "R0010", "R0011", "R0012"};
        QTest::newRow("percent and underscore literally")
            << "TB1" << "D010101" << QStringList{"", "", "50%_", ""} << false << start + QStringList{"R0003"};
        QTest::newRow("underscore alone") << "TB1" << "D010101" << QStringList{"", "", "_", ""} << false
                                          << start + QStringList{"R0003"};
        QTest::newRow("quote") << "TB1" << "D010101" << QStringList{"", "", "'", ""} << false
                               << start + QStringList{"R0004"};
        QTest::newRow("another shop forced") << "TB2" << "D010101" << QStringList{"R0001", "R0013", "", ""} << false
                                             << start;
        QTest::newRow("own shop, cleared") << "TB2" << "D010102" << QStringList{"R0001", "R0013", "", ""} << true
                                           << start + QStringList{"R0013"};
    }

    void serialFilter()
    {
        QFETCH(QString, user);
        QFETCH(QString, dept);
        QFETCH(QStringList, fields);
        QFETCH(bool, clearFirst);
        QFETCH(QStringList, lines);
        as(user);
        tav::ScopedRecordingDialogs rec;
        CallerWindow caller;
        caller.show();
        caller.StartNew();
        caller.AddLines({QStringLiteral("R0002"), QStringLiteral("X1")});
        frmSerFilter& filter = frmSerFilter::Instance();
        filter.ShowForm(caller.listGrid(), dept, {}, {}, {});
        QVERIFY(filter.isVisible());
        click(filter, "cmdClear"); // the one dialog keeps what the row before typed
        for (const auto& [field, text] : {std::pair{1, fields[0]}, {2, fields[1]}, {4, fields[2]}})
            if (!text.isEmpty())
                QVERIFY(user::type(filter.Text(field), text));
        if (!fields[3].isEmpty()) {
            QVERIFY(user::pick(filter.Combo(0), QStringLiteral("S1")));
            QVERIFY(user::pick(filter.Combo(1), fields[3]));
            QCOMPARE(filter.Combo(1)->tag(), fields[3]);
        }
        if (clearFirst) {
            click(filter, "cmdClear");
            QCOMPARE(filter.Text(3)->text(), dept);
            QVERIFY(filter.Text(1)->text().isEmpty());
        }
        click(filter, "cmdOK");
        QCOMPARE(caller.Lines(), lines);
        const bool found = lines.size() > 2;
        QCOMPARE(rec->texts(), found ? QStringList() : QStringList{SetData::GetMessageText(QStringLiteral("main.goods.noRecord"))});
        click(filter, "cmdOK"); // the same filter again doubles nothing
        QCOMPARE(caller.Lines(), lines);
        filter.close();
        leave(caller);
    }

    // The filter's fields move on with Enter as everywhere: typed from the first serial to the goods
    // name, then the filter is run from its button.
    void serialFilterEnterMovesOn()
    {
        tav::ScopedRecordingDialogs rec;
        CallerWindow caller;
        caller.show();
        caller.StartNew();
        frmSerFilter& filter = frmSerFilter::Instance();
        filter.ShowForm(caller.listGrid(), QStringLiteral("D010101"), {}, {}, {});
        QVERIFY(user::click(&filter, QStringLiteral("cmdClear")));
        QVERIFY(user::type(filter.Text(1), QStringLiteral("R0001")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(filter.Text(2)));
        QVERIFY(user::typeHere(QStringLiteral("R0004")));
        QVERIFY(user::press(Qt::Key_Return, Qt::ShiftModifier));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(filter.Text(1)));
        QCOMPARE(filter.Text(2)->text(), QStringLiteral("R0004"));
        filter.close();
        leave(caller);
    }

    // The pickers' and the filter's condition fields as a user meets them: each writable, reached by
    // Tab in the order the dialog lists them; the filter's department is shown, never typed.
    void pickerFieldsTakeEntryInTabOrder()
    {
        tav::ScopedRecordingDialogs rec;
        CallerWindow caller;
        caller.show();
        caller.StartNew();
        auto walk = [](const QList<QWidget*>& fields) {
            QVERIFY(user::focus(fields.first()));
            for (int i = 0; i < fields.size(); ++i) {
                const QString why = user::whyNotUsable(fields[i], true);
                QVERIFY2(why.isEmpty(), qPrintable(why));
                QVERIFY2(user::focused() == fields[i] || fields[i]->isAncestorOf(user::focused()),
                         qPrintable(QStringLiteral("field %1 is not reached, %2 has the focus")
                                        .arg(i)
                                        .arg(user::focusedName())));
                if (i + 1 < fields.size())
                    QVERIFY(user::press(Qt::Key_Tab));
            }
        };
        QPointer<frmGoodsStockShow> goods = frmGoodsStockShow::Open(caller.listGrid(), QStringLiteral("D010101"));
        walk({goods->txtInput(), goods->txtQty(), goods->txtWgt(), goods->Combo(0), goods->Combo(1)});
        // a picker closes by Esc, and by its exit button
        QVERIFY(user::focus(goods->txtQty()));
        QVERIFY(user::press(Qt::Key_Escape));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(goods.isNull());
        QPointer<frmMaterialStockShow> material =
            frmMaterialStockShow::Open(caller.listGrid(), QStringLiteral("D010101"), QStringLiteral("metalmtr"));
        walk({material->txtInput(), material->txtQty(), material->txtWgt(), material->Combo(0), material->Combo(1)});
        QVERIFY(user::click(material, QStringLiteral("cmdExit")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(material.isNull());

        frmSerFilter& filter = frmSerFilter::Instance();
        filter.ShowForm(caller.listGrid(), QStringLiteral("D010101"), {}, {}, {});
        walk({filter.Text(0), filter.Text(1), filter.Text(2), filter.Combo(0), filter.Combo(1), filter.Text(4)});
        QVERIFY(!user::whyNotUsable(filter.Text(3), true).isEmpty());
        QCOMPARE(filter.Text(3)->text(), QStringLiteral("D010101"));
        filter.close();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        leave(caller);
    }

    // Opened from the module tree the history has no serial yet: it asks for one in its own box, and
    // Enter there (or 查询) shows that serial's history.
    void historyAsksForASerial()
    {
        tav::ScopedRecordingDialogs rec;
        if (QWidget* open = FormRegistry::instance().Window(QStringLiteral("frmSerNoFlow")); open && open->isVisible())
            open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* flow = qobject_cast<frmSerNoFlow*>(FormRegistry::instance().Open(QStringLiteral("frmSerNoFlow")));
        QVERIFY(flow && flow->isVisible());
        QApplication::setActiveWindow(flow);
        QTRY_COMPARE(user::focusedName(), QStringLiteral("txt_ser_no"));
        QVERIFY(user::typeHere(QStringLiteral("SP001")));
        QVERIFY(user::press(Qt::Key_Enter, Qt::KeypadModifier));
        QCOMPARE(flow->windowTitle(), QStringLiteral("条码流水:SP001"));
        QCOMPARE(user::cellText(flow->listGrid(), 0, QStringLiteral("bill_no")), QStringLiteral("RK0001"));
        QVERIFY(user::type(flow, QStringLiteral("txt_ser_no"), QStringLiteral("CH001")));
        QVERIFY(user::click(flow, QStringLiteral("cmdQuery")));
        QCOMPARE(flow->windowTitle(), QStringLiteral("条码流水:CH001"));
        QCOMPARE(user::cellText(flow->listGrid(), 1, QStringLiteral("bill_no")), QStringLiteral("RK0001"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
    }

    // The history lists every flow of the piece, the reversal with negative amounts; a second serial
    // replaces it; a failed call leaves nothing of the one before.
    void history()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* window = FormRegistry::instance().Window(QStringLiteral("frmSerNoFlow"));
        auto* flow = qobject_cast<frmSerNoFlow*>(window);
        QVERIFY(flow);
        // handed the serial by name, as the main window's serial box does
        QVERIFY(QMetaObject::invokeMethod(flow, "ShowForm", Q_ARG(QString, QStringLiteral("SP001"))));
        QCOMPARE(flow->windowTitle(), QStringLiteral("条码流水:SP001"));
        auto column = [flow](const char* field) {
            QStringList out;
            const tav::GridModel& m = *flow->listGrid()->model();
            const int c = flow->listGrid()->columnIndex(QString::fromLatin1(field));
            for (int r = 0; r < m.rowCount(); ++r)
                if (!m.isBlank(r, flow->listGrid()->columnIndex(u"bill_no")))
                    out << (m.number(r, c) && c != flow->listGrid()->columnIndex(u"bill_no") ? m.number(r, c)->normalized().toString()
                                                                                               : m.text(r, c));
            return out;
        };
        QCOMPARE(column("bill_no"), (QStringList{"RK0001", "YG0001", "CK0001", "CK0001"}));
        QCOMPARE(column("model_no"), (QStringList{"frmGoodsIn", "frmGoodsMoveBox", "frmGoodsOut", "frmGoodsOut"}));
        // each row's amount is what it did to the stock the user sees: the move inside the shop nothing,
        // the sale out, its reversal back in
        QCOMPARE(column("direction"), (QStringList{"入", "移", "出", "入"}));
        QCOMPARE(column("qty"), (QStringList{"1", "0", "-1", "1"}));
        QCOMPARE(column("wgt"), (QStringList{"5", "0", "-5", "5"}));
        QVERIFY2(column("end_position")[1].contains(QStringLiteral("二号盘")), qPrintable(column("end_position")[1]));

        const auto footer = [flow](const char* field) {
            return tav::Decimal::parse(QString(flow->listGrid()->column(QString::fromLatin1(field))->footerText()).remove(u','))
                .value_or(tav::Decimal(-1));
        };
        // the footers add the column: the piece is in the shop again
        QCOMPARE(footer("qty"), tav::Decimal(1));
        QCOMPARE(footer("wgt"), tav::Decimal(5));

        flow->ShowForm(QStringLiteral("CH001"));
        QCOMPARE(column("bill_no"), (QStringList{"RK0001", "RK0001"}));
        // a counted lot that came in as 5 + 3 and gave 2 away: its footers say what the shop holds
        QVERIFY(testdb::superExec(db, QStringLiteral("select fn_stock_take('CH001', 'D010101', 'S1', 'S1B1', '', 2, 20, "
                                                     "jsonb_build_object('model', 'GoodsOut', 'form_name', 'frmGoodsOut', "
                                                     "'bill_no', 'CK0002', 'empl_no', 'ADMIN', 'flow_type', 'out'))"))
                    .ok);
        flow->ShowForm(QStringLiteral("CH001"));
        QCOMPARE(column("qty"), (QStringList{"5", "3", "-2"}));
        QCOMPARE(footer("qty"), tav::Decimal(6));
        QCOMPARE(footer("wgt"), tav::Decimal(60));
        // a bill of an earlier day checked later stands at its day
        QVERIFY(testdb::superExec(db, QStringLiteral("select fn_stock_take('CH001', 'D010101', 'S1', 'S1B1', '', 1, 10, "
                                                     "jsonb_build_object('model', 'GoodsOut', 'form_name', 'frmGoodsOut', "
                                                     "'bill_no', 'CK0003', 'empl_no', 'ADMIN', 'flow_type', 'out', "
                                                     "'bill_date', '2020-01-02'))"))
                    .ok);
        flow->ShowForm(QStringLiteral("CH001"));
        QCOMPARE(column("bill_no"), (QStringList{"CK0003", "RK0001", "RK0001", "CK0002"}));
        QCOMPARE(column("direction"), (QStringList{"出", "入", "入", "出"}));
        QCOMPARE(column("seq_no"), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(footer("qty"), tav::Decimal(5));
        QCOMPARE(footer("wgt"), tav::Decimal(50));
        as(QStringLiteral("TB2")); // sees no flow outside its shop, nor its stock
        flow->ShowForm(QStringLiteral("CH001"));
        QCOMPARE(flow->windowTitle(), QStringLiteral("条码流水:CH001"));
        QVERIFY(column("bill_no").isEmpty());
        QCOMPARE(footer("qty"), tav::Decimal(0));
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_run = 0 where role_no = 'TBCLERK' and model_no = 'frmSerNoFlow'"));
        flow->ShowForm(QStringLiteral("R0013")); // refused by the server
        QVERIFY(column("bill_no").isEmpty());
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_run = -1 where role_no = 'TBCLERK' and model_no = 'frmSerNoFlow'"));
        flow->ShowForm(QStringLiteral("R0013"));
        QCOMPARE(column("bill_no"), QStringList{"RK0002"});
        QVERIFY(rec->texts().isEmpty());
    }

    // A double-click opens the row's bill in its window: the receipt on its bill; a window the user may
    // not run or that is not built yet says so; a row without a bill opens nothing.
    void historyOpensBills_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message"); // key
        QTest::addColumn<QString>("opened");  // the receipt window's bill afterwards
        QTest::newRow("receipt") << "TB1" << "SP001" << 0 << "" << "RK0001";
        QTest::newRow("not built yet") << "TB1" << "SP001" << 1 << "main.function.notAvailable" << "";
        QTest::newRow("no run right") << "TB2" << "R0013" << 0 << "main.right.refuse" << "";
        QTest::newRow("no bill on the row") << "TB1" << "SP001" << -1 << "" << ""; // the blank row after them
    }

    void historyOpensBills()
    {
        QFETCH(QString, user);
        QFETCH(QString, serial);
        QFETCH(int, row);
        QFETCH(QString, message);
        QFETCH(QString, opened);
        as(user);
        tav::ScopedRecordingDialogs rec;
        auto* flow = qobject_cast<frmSerNoFlow*>(FormRegistry::instance().Window(QStringLiteral("frmSerNoFlow")));
        QVERIFY(flow);
        flow->ShowForm(serial);
        if (row < 0) {
            row = flow->listGrid()->rowCount() - 1;
            QCOMPARE(user::cellText(flow->listGrid(), row, QStringLiteral("bill_no")), QString());
        }
        QVERIFY(user::doubleClickCell(flow->listGrid(), row, QStringLiteral("bill_no")));
        const QStringList texts = rec->texts();
        if (message.isEmpty())
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(u'|')));
        else
            QVERIFY2(texts.size() == 1
                         && texts[0].startsWith(SetData::GetMessageText(message).section(u'{', 0, 0)),
                     qPrintable(texts.join(u'|')));
        QWidget* receipt = FormRegistry::instance().IsRegistered(QStringLiteral("frmGoodsIn")) && !opened.isEmpty()
                               ? FormRegistry::instance().Window(QStringLiteral("frmGoodsIn"))
                               : nullptr;
        if (!opened.isEmpty()) {
            QVERIFY(receipt);
            auto* bill = qobject_cast<BillWindow*>(receipt);
            QVERIFY(bill);
            QCOMPARE(bill->KeyControl()->text(), opened);
        }
    }
};

QTEST_MAIN(TestStockCommon)
#include "tst_stock_common.moc"
