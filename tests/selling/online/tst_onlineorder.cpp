// The online order desk on the demo chain with orders of its own: the six conditions and the
// user's departments, the current order's lines, payments and history, audit, complete and scrap
// with the server deciding who may and which moves exist, two users moving one order at once, the
// stock comparison panel, and answers that lack a result or a row.

#include "BoundDate.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OnlineOrderRegistration.h"
#include "OperatorNo.h"
#include "PgConnection.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmOnlineOrderManage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <chrono>
#include <thread>

namespace {

// Decodes a literal as UTF-8. The Chinese texts expected below need it, while the fromLatin1 used
// for object and field names would turn each of their bytes into a character of its own.
QString S(const char* text) { return QString::fromUtf8(text); }

// Orders in 2024, far from the demo's own (which go); T-1xxx belong to 天河店 (D020101), T-2001 to
// 北京路店, T-3001 to no shop yet. Styles TS-1 and TS-2 are held by 天河店; TS-9 by nobody.
const char* const kFixture = R"SQL(
set role tavaro_owner;
delete from tbOnlineOrder_log;
delete from tbOnlineOrder;
insert into tbOnlineOrder (ordernumber, onlineorderreference, orderdate, recipientname, recipienttel, totalamount, dept_no) values
  ('T-1001', 'REF-A', '2024-03-01 09:00', '张小明', '13900000001', 100, 'D020101'),
  ('T-1002', 'REF-B', '2024-03-02 23:30', '王小红', '13900000002', 200, 'D020101'),
  ('T-1003', 'REF-C', '2024-03-05 08:00', '张_伟',  '13800000003', 300, 'D020101'),
  ('T-1004', 'REF-D', '2024-03-05 10:00', '李四',   '13900000004', 400, 'D020101'),
  ('T-2001', 'REF-E', '2024-03-02 10:00', '张小明', '13900000005', 500, 'D020102'),
  ('T-3001', 'REF-F', '2024-03-03 10:00', '赵六',   '13900000006', 600, '');
insert into tbOnlineOrder_dtl (ordernumber, seq, itemcode, style_no, quantity, unitprice, lineamount) values
  ('T-1001', 1, 'IT-1', 'TS-1', 1, 50, 50), ('T-1001', 2, 'TS-2', '', 1, 50, 50),
  ('T-1002', 1, 'IT-9', 'TS-9', 2, 100, 200),
  ('T-1003', 1, 'IT-3', 'TS-1', 1, 300, 300);
insert into tbOnlineOrder_payment (ordernumber, seq, paymentmethod, paidamount) values
  ('T-1001', 1, '微信支付', 100), ('T-1002', 1, '支付宝', 150), ('T-1002', 2, '优惠券', 50);
insert into tbOnlineOrder_log (ordernumber, operatorname, empl_no, operatetime, operateno, operatename) values
  ('T-1002', '网店', '', '2024-03-03 08:00', '00', '导入');
insert into tbGoods (ser_no, goods_id, goods_name, style_no) values
  ('TSER-1', 'AUR001', '足金戒指', 'TS-1'), ('TSER-2', 'AUR001', '足金戒指', 'TS-1'),
  ('TSER-3', 'AUR001', '足金戒指', 'TS-2'), ('TSER-4', 'AUR001', '足金戒指', 'TS-1'),
  ('TSER-5', 'AUR001', '足金戒指', 'TS-1');
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, in_transit_no, qty) values
  ('TSER-1', 'D020101', 'D02010101', 'D0201010101', '', 1),
  ('TSER-2', 'D020101', 'D02010101', 'D0201010102', '', 1),
  ('TSER-3', 'D020101', 'D02010101', 'D0201010101', '', 1),
  ('TSER-4', 'D020102', 'D02010201', 'D0201020101', '', 1),
  ('TSER-5', 'D020101', 'D02010101', 'D0201010101', 'DB-1', 1);
-- shop assistants may open the desk but not audit
update tbRoleRight set allow_run = -1, allow_check = 0, allow_dele = -1
 where role_no = 'R02' and model_no = 'frmOnlineOrderManage';
)SQL";

using Conditions = QMap<QString, QVariant>;

} // namespace

// The tests share one database and run in the order they are declared, so what one leaves behind
// is the next one's starting point. The query and detail tests come first and need the fixture's
// state. After them T-1001 ends completed, T-1002 scrapped and T-1004 audited. T-1003 sees only
// refused moves, so that the last test still finds it unaudited. A new test that moves an order
// must fit into this sequence.
class TestOnlineOrder : public QObject
{
    Q_OBJECT
    QString db;
    // One recorder serves the whole run: it collects the messages and dialog names and hands out
    // the queued inputs. It is held by pointer because it begins only at the end of initTestCase
    // and must end in cleanupTestCase; init clears its records between tests.
    std::unique_ptr<tav::ScopedRecordingDialogs> rec;

    // Reads through testdb rather than through the desk's shared accessor, so an expected state
    // does not depend on which employee is logged in at that point.
    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // Logs the employee in and makes him the client's operator; the token is for tests that call
    // the server on connections of their own. The operator's name is deliberately usable as a
    // marker: it is set to the number, so a real name in an order's history cannot have come from
    // the client.
    QString as(const QString& empl)
    {
        const QString token = testdb::login(empl, testdb::env().demoPassword);
        SetOperatorNo(empl);
        SetOperatorName(empl);
        return token;
    }

    // The name must exist on the window: the callers use the result at once, without a null check.
    static tav::Grid* grid(QWidget& w, const char* name) { return w.findChild<tav::Grid*>(QString::fromLatin1(name)); }

    static QAbstractButton* button(QWidget& w, const char* name)
    {
        return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // One column of a grid's rows (not the empty row after them), joined with "|".
    static QString column(QWidget& w, const char* gridName, const char* field)
    {
        tav::Grid* g = grid(w, gridName);
        const int c = g->columnIndex(QString::fromLatin1(field));
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            if (!g->model()->isRowBlank(r))
                out << g->model()->text(r, c);
        // No rows and a single row with an empty cell both give "". Two rows give a text such as
        // "1|0", so tests that expect a lone "1" or "0" first narrow the list to one order.
        return out.join(u'|');
    }

    static std::unique_ptr<frmOnlineOrderManage> openDesk()
    {
        auto w = std::make_unique<frmOnlineOrderManage>();
        // The unique_ptr owns the window; if closing it also deleted it, it would be deleted
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 800);
        w->show();
        return w;
    }

    // Clears the conditions, fills those given (dates as dates) and queries.
    static void query(QWidget& w, const Conditions& conditions = {})
    {
        // A failed QVERIFY in this helper returns from the helper only. The calling test is marked
        // as failed but goes on with its next statement.
        QVERIFY(user::click(&w, QStringLiteral("cmdClear")));
        for (auto it = conditions.begin(); it != conditions.end(); ++it) {
            // A condition is matched to its box by data field, with exact case. A key that fits
            // neither a text nor a date box must fail here, otherwise the query would run without
            // that condition and could still give a plausible list.
            bool found = false;
            for (auto* t : w.findChildren<tav::BoundText*>())
                if (t->dataField() == it.key()) {
                    QVERIFY(user::type(t, it.value().toString()));
                    found = true;
                }
            for (auto* d : w.findChildren<tav::BoundDate*>())
                if (d->dataField() == it.key()) {
                    // The date goes in as typed text, for example 2024-03-02, so the box's own
                    // parsing is part of the test.
                    QVERIFY(user::type(d, it.value().toDate().toString(QStringLiteral("yyyy-MM-dd"))));
                    found = true;
                }
            QVERIFY2(found, qPrintable(it.key()));
        }
        QVERIFY(user::click(&w, QStringLiteral("cmdQuery")));
    }

    static void selectOrder(QWidget& w, const QString& order)
    {
        tav::Grid* g = grid(w, "listResult");
        const int c = g->columnIndex(u"OrderNumber");
        // The row is looked up by number instead of assumed, since the list comes newest first and
        // a test may have sorted it. A negative row means the order is not listed, and the failure
        // then names it.
        const int row = g->model()->findText(c, order);
        QVERIFY2(row >= 0, qPrintable(order));
        QVERIFY(user::clickCell(g, row, QStringLiteral("OrderNumber")));
    }

    // The order's state and its history as "status/isaudited/iscompleted/isscraped: operations".
    QString stateOf(const QString& order)
    {
        // An order without history gives "0/0/0/0: ", because string_agg over no rows is null and
        // format prints a null %s as nothing. An audited one gives, for instance, "2/1/0/0: 01
        // E0001 陈国强". The operations are sorted by log id, so the text also checks their sequence.
        return scalar(QStringLiteral("select format('%s/%s/%s/%s: %s', o.status, o.isaudited, o.iscompleted, o.isscraped, "
                                     "(select string_agg(l.operateno || ' ' || l.empl_no || ' ' || l.operatorname, ', ' "
                                     "order by l.id) from tbOnlineOrder_log l where l.ordernumber = o.ordernumber)) "
                                     "from tbOnlineOrder o where o.ordernumber = $1"),
                      {order});
    }

    // A call of the move as the client makes it; "" when done, else the refusal's key.
    QString move(const QString& order, const QString& code, int state)
    {
        // The error state is shared, so it is cleared before the call, to keep an older refusal
        // from being read as this one's, and again afterwards, so that an expected refusal does
        // not reach the next step.
        tav::Err::clear();
        // The arguments are name and value in turn. The operator is whoever as() set last, so log
        // in as the wanted employee before calling this.
        const DataSetPtr answer = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_onlineOrder_oprt"),
            {"operator", OperatorNo(), "orderNumber", order, "operateNo", code, "operateStatus", state});
        const QString key = answer ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        return key;
    }

    // The expected text is built from the same message key with the order and the state word
    // filled in, so a change of the message's wording does not break the tests.
    QString stateMessage(const QString& order, const char* state)
    {
        return SharedHelper().BuildMessage(QStringLiteral("onlineOrder.state.error"), {order, S(state)});
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString err;
        // The fixture goes in before the shared connection is made and anybody logs in; it
        // replaces the demo's orders and sets the rights of role R02 that the rights test relies
        // on.
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!as(QStringLiteral("E0001")).isEmpty());
        ReleaseSharedHelper();
        rec = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void init()
    {
        // Qt calls this before each test function and each data row. Several tests end logged in
        // as another employee, so the shop manager is put back here.
        as(QStringLiteral("E0001"));
        (*rec)->clear();
    }

    void cleanupTestCase()
    {
        rec.reset();
        ReleaseSharedHelper();
    }

    void opensByFormName()
    {
        RegisterOnlineOrderWindows();
        // The registry hands out a plain QWidget, so the cast below is what proves that the name
        // leads to the right class. The window is not owned by this test, which therefore only
        // closes it.
        QWidget* w = FormRegistry::instance().Window(QStringLiteral("frmOnlineOrderManage"));
        QVERIFY(qobject_cast<frmOnlineOrderManage*>(w));
        QCOMPARE(w->windowTitle(), S("网络订单处理"));
        w->show();
        QVERIFY(user::click(w, QStringLiteral("cmdConfigListResult")));
        // The recorder notes the dialog by its form name, which is enough to show that the button
        // reached the column settings.
        QCOMPARE((*rec)->dialogsShown, QStringList{QStringLiteral("frmGridListSet")});
        w->close();
    }

    // Each row holds the employee to log in as, the conditions to type and the expected order
    // numbers as column() joins them, so the sequence of the result is checked as well as its
    // content.
    void queryConditions_data()
    {
        QTest::addColumn<QString>("empl");
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QString>("orders");
        const QString shop = QStringLiteral("E0001");
        const QString office = QStringLiteral("E0010");
        QTest::newRow("no condition: the shop's orders, newest first")
            << shop << Conditions{} << "T-1004|T-1003|T-1002|T-1001";
        // The lower-case t-1002 must find T-1002, while the next row shows that T-100, the
        // beginning of four numbers, finds none of them.
        QTest::newRow("order number whole, any case") << shop << Conditions{{"OrderNumber", "t-1002"}} << "T-1002";
        QTest::newRow("order number in part finds nothing") << shop << Conditions{{"OrderNumber", "T-100"}} << "";
        QTest::newRow("reference") << shop << Conditions{{"OnlineOrderReference", "REF-C"}} << "T-1003";
        // T-1002 lies at 23:30 on the first day, T-1003 and T-1004 at 08:00 and 10:00 on the last.
        // An end date taken as midnight at the start of 5 March would lose the last two.
        QTest::newRow("date range takes whole days")
            << shop << Conditions{{"OrderBeginDate", QDate(2024, 3, 2)}, {"OrderEndDate", QDate(2024, 3, 5)}}
            << "T-1004|T-1003|T-1002";
        // T-1002, half an hour before midnight on 2 March, must stay out.
        QTest::newRow("from a date on") << shop << Conditions{{"OrderBeginDate", QDate(2024, 3, 3)}} << "T-1004|T-1003";
        QTest::newRow("up to a date") << shop << Conditions{{"OrderEndDate", QDate(2024, 3, 1)}} << "T-1001";
        QTest::newRow("part of a name") << shop << Conditions{{"RecipientName", S("小")}} << "T-1002|T-1001";
        // As a LIKE wildcard the underscore would match every name that has a character and return
        // all four orders; taken literally it fits only 张_伟.
        QTest::newRow("a wildcard in the name is a character")
            << shop << Conditions{{"RecipientName", QStringLiteral("_")}} << "T-1003";
        QTest::newRow("part of a telephone") << shop << Conditions{{"RecipientTel", QStringLiteral("138")}} << "T-1003";
        // 张 alone would give T-1003 and T-1001; the begin date then removes T-1001 of 1 March, so
        // the conditions narrow each other.
        QTest::newRow("conditions together")
            << shop << Conditions{{"RecipientName", S("张")}, {"OrderBeginDate", QDate(2024, 3, 2)}} << "T-1003";
        QTest::newRow("another shop's order is not the shop's")
            << shop << Conditions{{"OrderNumber", "T-2001"}} << "";
        // The same name was used for an order in each of two shops, so the result shows that both
        // are searched; T-2001 is a day newer and comes first.
        QTest::newRow("head office: every shop") << office << Conditions{{"RecipientName", S("张小明")}} << "T-2001|T-1001";
        // T-3001 has an empty department. Begin and end are the same day, which must still cover
        // its time of 10:00.
        QTest::newRow("head office: orders of no shop yet")
            << office << Conditions{{"OrderBeginDate", QDate(2024, 3, 3)}, {"OrderEndDate", QDate(2024, 3, 3)}}
            << "T-3001";
    }

    void queryConditions()
    {
        QFETCH(QString, empl);
        QFETCH(Conditions, conditions);
        QFETCH(QString, orders);
        // The login comes before the window is made, so that the desk is opened and queried as
        // this row's employee.
        as(empl);
        auto w = openDesk();
        query(*w, conditions);
        // A query that finds nothing must be silent too, which the rows with an empty expected
        // list check here.
        QCOMPARE((*rec)->texts(), QStringList());
        QCOMPARE(column(*w, "listResult", "OrderNumber"), orders);
    }

    // Moving through the orders shows each one's number, lines, payments and history; the empty row
    // after the last order shows none.
    void movingThroughOrdersReloadsTheirDetail()
    {
        auto w = openDesk();
        query(*w);
        struct Shown
        {
            // The texts are in the form column() returns: one value for each row, joined with "|",
            // and "" for a grid without rows.
            const char* order;
            const char* items;
            const char* payments;
            const char* history;
        };
        // T-1002 comes a second time straight after T-1004, which has no detail at all, so the
        // grids must fill again after having been emptied. TS-2 is the item code of a line whose
        // style is empty.
        const Shown expected[] = {{"T-1001", "IT-1|TS-2", "微信支付", ""},
                                  {"T-1002", "IT-9", "支付宝|优惠券", "网店"},
                                  {"T-1003", "IT-3", "", ""},
                                  {"T-1004", "", "", ""},
                                  {"T-1002", "IT-9", "支付宝|优惠券", "网店"}};
        for (const Shown& s : expected) {
            selectOrder(*w, QString::fromLatin1(s.order));
            // The caption of the order list carries the current order's number and is used below
            // to tell which order the desk believes is selected.
            QCOMPARE(grid(*w, "listResult")->caption(), QString::fromLatin1(s.order));
            QCOMPARE(column(*w, "listDetail", "ItemCode"), S(s.items));
            QCOMPARE(column(*w, "listPayment", "PaymentMethod"), S(s.payments));
            QCOMPARE(column(*w, "listOperator", "operatorName"), S(s.history));
        }
        tav::Grid* g = grid(*w, "listResult");
        // sorting by order number puts another order under the current row: the grids follow it
        selectOrder(*w, QStringLiteral("T-1004"));
        // The list starts newest first with T-1004 on top. Sorted by ascending number, the same
        // row would hold T-1001. The test reads the number now under the current row instead of
        // assuming the direction, and only requires that it is another order.
        QVERIFY(user::clickHeader(g, QStringLiteral("OrderNumber")));
        const QString now = g->model()->text(g->currentRow(), g->columnIndex(u"OrderNumber"));
        QVERIFY(now != QLatin1String("T-1004"));
        QCOMPARE(g->caption(), now);
        // T-1002 is in the table twice with the same items, so it does no harm that the loop would
        // check it twice.
        for (const Shown& s : expected)
            if (now == QLatin1String(s.order))
                QCOMPARE(column(*w, "listDetail", "ItemCode"), S(s.items));

        QVERIFY(g->model()->isRowBlank(g->rowCount() - 1));
        QVERIFY(user::clickCell(g, g->rowCount() - 1, QStringLiteral("OrderNumber")));
        QCOMPARE(g->caption(), QString());
        // The two columns are joined so that one comparison covers both: the sum is empty only if
        // each part is.
        QCOMPARE(column(*w, "listDetail", "ItemCode") + column(*w, "listOperator", "operatorName"), QString());
        QCOMPARE((*rec)->texts(), QStringList());
    }

    // Audit then complete: the row's flags, the order's state and its history follow, naming the
    // logged-in manager; a second audit is refused by the desk without asking the server.
    void auditThenComplete()
    {
        auto w = openDesk();
        // Narrowed to one order, so that column() gives the bare flag of that order, such as "1".
        query(*w, {{"OrderNumber", "T-1001"}});
        selectOrder(*w, QStringLiteral("T-1001"));
        Helper& h = SharedHelper();

        // the flags read as ticks, not as 0 and 1
        for (const char* flag : {"isScraped", "isAudited", "isCompleted", "isBuildedSalingBill"})
            QVERIFY2(grid(*w, "listResult")->column(QString::fromLatin1(flag))->editor() == tav::GridEditor::CheckBox, flag);
        QCOMPARE(column(*w, "listOperator", "operateName"), QString());
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCheck")));
        QCOMPARE((*rec)->texts(), QStringList{h.GetLocalMessage(50004, {"T-1001", S("审核")})});
        QCOMPARE(column(*w, "listResult", "isAudited"), QStringLiteral("1"));
        // Status 2 with only the audit flag set, and one operation 01 in the history. The name 陈国强
        // must come from the server, because as() gave the client "E0001" as the operator's name.
        QCOMPARE(stateOf("T-1001"), S("2/1/0/0: 01 E0001 陈国强"));
        // the history shows the move at once, and the list its state
        QCOMPARE(column(*w, "listOperator", "operateName"), S("审核"));
        QCOMPARE(column(*w, "listResult", "StatusName"), S("已审核"));

        (*rec)->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCheck")));
        QCOMPARE((*rec)->texts(), QStringList{h.GetLocalMessage(50001, {"T-1001"})});
        // The same single history entry as before: the refused second audit added nothing.
        QCOMPARE(stateOf("T-1001"), S("2/1/0/0: 01 E0001 陈国强"));

        (*rec)->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdComplete")));
        QCOMPARE((*rec)->texts(), QStringList{h.GetLocalMessage(50004, {"T-1001", S("完成")})});
        QCOMPARE(column(*w, "listResult", "isCompleted"), QStringLiteral("1"));
        // Completing moves the status from 2 to 8 and keeps the audit flag; its entry 08 follows
        // the audit's 01.
        QCOMPARE(stateOf("T-1001"), S("8/1/1/0: 01 E0001 陈国强, 08 E0001 陈国强"));

        QCOMPARE(column(*w, "listOperator", "operateName"), S("审核|完成"));

        (*rec)->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdComplete")));
        QCOMPARE((*rec)->texts(), QStringList{h.GetLocalMessage(50003, {"T-1001"})});

        // a completed order cannot be scrapped: said before the word is asked for
        (*rec)->clear();
        (*rec)->inputs = {QStringLiteral("SCRAP")};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdScraping")));
        QCOMPARE((*rec)->texts(), QStringList{stateMessage("T-1001", "已完成")});
        // The queued word is still there, which proves that the desk refused without opening the
        // prompt.
        QCOMPARE((*rec)->inputs.size(), size_t(1));
        QCOMPARE(stateOf("T-1001"), S("8/1/1/0: 01 E0001 陈国强, 08 E0001 陈国强"));
        (*rec)->inputs.clear();
    }

    // Scrap asks for the word typed exactly; a scrapped order stays scrapped, whatever the desk's
    // flags let through.
    void scrapNeedsTheExactWordAndStays()
    {
        auto w = openDesk();
        query(*w, {{"OrderNumber", "T-1002"}});
        selectOrder(*w, QStringLiteral("T-1002"));
        Helper& h = SharedHelper();
        // Taken before the attempts, so that the wrong word can be shown to change neither the
        // flags nor the history.
        const QString before = stateOf("T-1002");
        const QString prompt = h.GetLocalMessage(50005, {"SCRAP", "T-1002"});

        (*rec)->inputs = {QStringLiteral("scrap")};
        // The lower-case word is refused without a further message: the prompt itself is all that
        // is recorded.
        QVERIFY(user::click(w.get(), QStringLiteral("cmdScraping")));
        QCOMPARE((*rec)->texts(), QStringList{prompt});
        QCOMPARE(stateOf("T-1002"), before);
        QCOMPARE(column(*w, "listResult", "isScraped"), QStringLiteral("0"));

        (*rec)->clear();
        (*rec)->inputs = {QStringLiteral("SCRAP")};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdScraping")));
        QCOMPARE((*rec)->texts(), (QStringList{prompt, h.GetLocalMessage(50004, {"T-1002", S("作废")})}));
        QCOMPARE(column(*w, "listResult", "isScraped"), QStringLiteral("1"));
        const QString scrapped = stateOf("T-1002");
        // The two spaces after 00 are the empty employee number of the imported entry. Status and
        // audit flag show that the order was scrapped without having been audited.
        QCOMPARE(scrapped, S("1/0/0/1: 00  网店, 02 E0001 陈国强"));

        (*rec)->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdScraping")));
        // Only this message is recorded, so a scrapped order does not bring up the prompt again.
        QCOMPARE((*rec)->texts(), QStringList{h.GetLocalMessage(50002, {"T-1002"})});

        // The order's audit and complete flags are still 0, so the "already done" answers seen in
        // the audit test do not apply; both buttons must report the scrapped state instead.
        for (const char* name : {"cmdCheck", "cmdComplete"}) {
            (*rec)->clear();
            QVERIFY(user::click(w.get(), QString::fromLatin1(name)));
            QCOMPARE((*rec)->texts(), QStringList{stateMessage("T-1002", "已作废")});
        }
        // Two single flags joined, "0" and "0": neither refused move ticked its box.
        QCOMPARE(column(*w, "listResult", "isAudited") + column(*w, "listResult", "isCompleted"), QStringLiteral("00"));
        QCOMPARE(stateOf("T-1002"), scrapped);
    }

    // Who may move an order is the server's decision, also for a call that bypasses the desk.
    void rightsAndDepartmentsHoldOnTheServer()
    {
        // a shop assistant: no audit right, the scrap right
        as(QStringLiteral("E0002"));
        {
            auto w = openDesk();
            // The buttons follow the fixture's rights for R02: allow_check is 0, which disables
            // audit and complete, and allow_dele is -1, which leaves scrap enabled.
            QVERIFY(!button(*w, "cmdCheck")->isEnabled());
            QVERIFY(!button(*w, "cmdComplete")->isEnabled());
            QVERIFY(button(*w, "cmdScraping")->isEnabled());
        }
        QCOMPARE(move("T-1003", "01", 2), QStringLiteral("main.operate.noRight"));
        // The two rights are swapped to show that scrap depends on its own right: with audit
        // allowed and deletion not, operation 02 must be refused.
        testdb::superExec(db, "update tbRoleRight set allow_check = -1, allow_dele = 0 "
                              "where role_no = 'R02' and model_no = 'frmOnlineOrderManage'");
        QCOMPARE(move("T-1003", "02", 1), QStringLiteral("main.operate.noRight"));
        // Back to the fixture's rights, before the manager's part begins.
        testdb::superExec(db, "update tbRoleRight set allow_check = 0, allow_dele = -1 "
                              "where role_no = 'R02' and model_no = 'frmOnlineOrderManage'");
        QCOMPARE(stateOf("T-1003"), QStringLiteral("0/0/0/0: "));

        // the manager of one shop: not another shop's order; moves that do not exist
        as(QStringLiteral("E0001"));
        QCOMPARE(move("T-2001", "01", 2), QStringLiteral("main.dept.noRight"));
        QCOMPARE(move("T-1003", "08", 8), QStringLiteral("onlineOrder.state.error")); // not audited yet
        // The code and the state must belong together: 01 goes with 2, as in the other audit
        // calls, so 01 with 8 is not a move at all.
        QCOMPARE(move("T-1003", "01", 8), QStringLiteral("onlineOrder.operate.invalid"));
        QCOMPARE(move("T-9999", "01", 2), QStringLiteral("onlineOrder.notExists"));
        // Both orders are still at status 0 without history, so none of the refusals left a trace.
        QCOMPARE(stateOf("T-2001") + stateOf("T-1003"), QStringLiteral("0/0/0/0: 0/0/0/0: "));
        // the operator named must be the session's employee
        tav::Err::clear();
        // Called directly because move() sends the logged-in operator. Here the session is E0001's
        // while the argument names E0010.
        QVERIFY(!SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_onlineOrder_oprt"),
            {"operator", "E0010", "orderNumber", "T-1003", "operateNo", "01", "operateStatus", 2}));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.session.operator"));
        tav::Err::clear();
    }

    // Two users auditing one order at the same moment: one audits it, the other is told its state.
    void twoUsersAuditOneOrderAtOnce()
    {
        // Both tokens stay usable side by side; the second login does not end the first session.
        const QString manager = as(QStringLiteral("E0001"));
        const QString office = as(QStringLiteral("E0010"));
        auto blocker = testdb::superConnection(db);
        QVERIFY(blocker);
        QVERIFY(blocker->exec(QStringLiteral("begin")).ok);
        // The open transaction holds the row lock on T-1004, so both audits can be under way
        // before either changes the order. Without it the first could finish before the second
        // starts, and nothing would be contested.
        QVERIFY(blocker->exec(QStringLiteral("select 1 from tbOnlineOrder where ordernumber = 'T-1004' for update")).ok);
        // The commit needs its own thread, because the main one is blocked in testdb::concurrently
        // until both calls have answered. The blocker is used by this thread alone until the join.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            blocker->exec(QStringLiteral("commit"));
        });
        const QString sql = QStringLiteral("select * from sp_onlineorder_oprt(operator => '', ordernumber => $1, "
                                           "operateno => '01', operatestatus => 2)");
        const auto results = testdb::concurrently(db, {{manager, sql, {"T-1004"}}, {office, sql, {"T-1004"}}});
        // Joined before the first check that can return from the test: destroying a thread that is
        // still joinable ends the program.
        release.join();
        QStringList refused;
        int done = 0;
        for (const auto& r : results) {
            if (r.ok)
                ++done;
            else
                refused << r.error.hint;
        }
        // Which of the two wins is left open; only that exactly one does.
        QCOMPARE(done, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("onlineOrder.state.error")});
        // T-1004 has no history in the fixture, so a count of 1 shows that the refused audit was
        // not logged either.
        QCOMPARE(scalar("select count(*) from tbOnlineOrder_log where ordernumber = 'T-1004'"), QStringLiteral("1"));
        QCOMPARE(scalar("select status from tbOnlineOrder where ordernumber = 'T-1004'"), QStringLiteral("2"));
    }

    // The panel shows the shop's stock of the ordered styles when it appears, and hiding it asks the
    // server nothing: with the comparison closed to the client, the second press says nothing.
    void compareStockTogglesWithOneCall()
    {
        auto w = openDesk();
        query(*w);
        selectOrder(*w, QStringLiteral("T-1001"));
        QWidget* panel = w->findChild<QWidget*>(QStringLiteral("picCompareStock"));
        QVERIFY(panel && !panel->isVisible());

        QVERIFY(user::click(w.get(), QStringLiteral("cmdCompareStock")));
        QVERIFY(panel->isVisible());
        // Three of the five pieces count. TSER-4 is in the other shop and TSER-5 is in transit
        // under DB-1. The TS-2 piece is found although the order line has that code as its item
        // and no style.
        const QString shown = column(*w, "listStock", "style_no") + u'/' + column(*w, "listStock", "box_name") + u'/' +
                              column(*w, "listStock", "qty");
        QCOMPARE(shown, S("TS-1|TS-1|TS-2/黄金柜1号托盘|黄金柜2号托盘|黄金柜1号托盘/1|1|1"));

        // With the right withdrawn, a call to the comparison would fail and show a message, so
        // silence on hiding the panel proves that no call was made.
        testdb::superExec(db, "revoke execute on function sp_onlineorder_comparestock(text) from tavaro_app");
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCompareStock")));
        QVERIFY(!panel->isVisible());
        QCOMPARE((*rec)->texts(), QStringList());
        // Hiding leaves the rows in the grid.
        QCOMPARE(column(*w, "listStock", "style_no"), QStringLiteral("TS-1|TS-1|TS-2"));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCompareStock"))); // shown again: this one asks, and is refused
        QVERIFY(panel->isVisible());
        QCOMPARE(int((*rec)->shown.size()), 1);
        testdb::superExec(db, "grant execute on function sp_onlineorder_comparestock(text) to tavaro_app");

        // a style nobody holds shows with nothing in stock
        selectOrder(*w, QStringLiteral("T-1002"));
        // The panel is still shown from the refused call, so the first press hides it and the
        // second shows it again, now asking for T-1002.
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCompareStock")));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCompareStock")));
        QCOMPARE(column(*w, "listStock", "style_no") + u'/' + column(*w, "listStock", "qty"), QStringLiteral("TS-9/0"));
    }

    // An answer without one of its results empties that grid: the previous order's history does not
    // stay under the next order's number.
    void detailAnswerWithoutAResultEmptiesItsGrid()
    {
        auto w = openDesk();
        query(*w);
        selectOrder(*w, QStringLiteral("T-1002"));
        // Makes sure there is a history to get rid of; without it the last check could pass for
        // the wrong reason.
        QVERIFY(!column(*w, "listOperator", "operatorName").isEmpty());
        // The server's own definition is kept, so that the function can be put back after one call
        // to its replacement.
        const QString original = scalar("select pg_get_functiondef('sp_onlineorder_detail_query'::regproc)");
        QString err;
        // The replacement answers with the order's lines but no payments and no history. It uses
        // $1 because the parameter has the same name as the table's column.
        QVERIFY2(testdb::superScript(db, QStringLiteral(R"SQL(
set role tavaro_owner;
create or replace function sp_onlineOrder_detail_query(ordernumber text default null)
returns setof refcursor language plpgsql stable security definer set search_path = public, pg_temp as $$
declare v_cur refcursor;
begin
  return next fn_dir('detail');
  open v_cur for select d.seq, d.itemcode from tbOnlineOrder_dtl d where d.ordernumber = $1::citext;
  return next v_cur;
end $$;
)SQL"),
                                         &err),
                 qPrintable(err));
        selectOrder(*w, QStringLiteral("T-1001"));
        // Put back before the results are checked, because a failed QCOMPARE leaves the test at
        // once and the next one would meet the replacement.
        QVERIFY2(testdb::superScript(db, original, &err), qPrintable(err));
        QCOMPARE(grid(*w, "listResult")->caption(), QStringLiteral("T-1001"));
        QCOMPARE(column(*w, "listDetail", "ItemCode"), QStringLiteral("IT-1|TS-2"));
        QCOMPARE(column(*w, "listPayment", "PaymentMethod") + column(*w, "listOperator", "operatorName"), QString());
    }

    // A move the server answers without a row is told as unconfirmed and not marked done.
    void moveWithoutAnAnswerRowIsNotDone()
    {
        auto w = openDesk();
        query(*w, {{"OrderNumber", "T-1003"}});
        // T-1003 must still be unaudited here, otherwise the desk would refuse by itself and the
        // server would not be asked.
        selectOrder(*w, QStringLiteral("T-1003"));
        const QString original = scalar("select pg_get_functiondef('sp_onlineorder_oprt'::regproc)");
        QString err;
        // The replacement succeeds and returns a result with a column but, through "where false",
        // no row. The call therefore raises no error, and only the empty result tells the desk
        // that nothing was confirmed.
        QVERIFY2(testdb::superScript(db, QStringLiteral(R"SQL(
set role tavaro_owner;
create or replace function sp_onlineOrder_oprt(operator text default null, ordernumber text default null,
                                               operateno text default null, operatestatus integer default null)
returns setof refcursor language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare v_cur refcursor;
begin
  return next fn_dir();
  open v_cur for select ''::text as ordernumber where false;
  return next v_cur;
end $$;
)SQL"),
                                         &err),
                 qPrintable(err));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCheck")));
        // Restored before the checks, for the same reason as in the detail test.
        QVERIFY2(testdb::superScript(db, original, &err), qPrintable(err));
        QCOMPARE((*rec)->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("onlineOrder.operate.noAnswer"),
                                                                          {"T-1003"})});
        QCOMPARE((*rec)->shown.front().request.icon, tav::MsgIcon::Exclamation);
        // The box stays unticked: the desk marks a move as done on the answer's row, not merely
        // because the call gave no error.
        QCOMPARE(column(*w, "listResult", "isAudited"), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestOnlineOrder)
#include "tst_onlineorder.moc"
