// Price adjustments and attribute changes against the demo shop database: the bulk price change on a
// table of lines, what a check does to the pieces (and what sale pricing then reads), what an uncheck
// gives back or refuses, two checks of one piece at once, the department scope the server keeps, and
// the attribute lines' workbook template and import through the window.
#include "BoundButton.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "GoodsModifyRows.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PriceAdjust.h"
#include "SetData.h"
#include "StatementResult.h"
#include "TestDb.h"
#include "UserInput.h"
#include "Workbook.h"
#include "frmGoodsModify.h"
#include "frmGoodsModifyPrice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>

#include <thread>

namespace {

using Line = QMap<QString, QString>;

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The bulk change's fixture: pieces with costs, label prices (two decimals shown), labour charges (no
// format); a piece without cost on screen (a user without the cost right sees none) whose new price was
// typed, a piece whose label price is empty, and the empty row the grid keeps at its end.
const QStringList kPanelColumns = {"ser_no", "cost", "label_prc", "sale_wage", "new_label_prc", "new_sale_wage"};
const QList<QStringList> kPanelRows = {{"A1", "1000", "1500", "20", "", ""},
                                       {"A2", "333.333", "1234.5678", "10.5", "", ""},
                                       {"A3", "", "800", "30", "777", ""},
                                       {"A4", "500", "", "", "", ""},
                                       {"", "", "", "", "", ""}};

} // namespace

class TestStockModify : public QObject
{
    Q_OBJECT
    QString db;
    QString adminToken;
    QTemporaryDir dir;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    void as(const QString& empl)
    {
        const QString token = testdb::login(empl, testdb::env().demoPassword);
        QVERIFY(!token.isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
        if (empl == u"E0010")
            adminToken = token;
    }

    // A single piece in stock of the department that no other test uses yet.
    QString piece(const QString& dept)
    {
        static QMap<QString, int> taken;
        return scalar(QStringLiteral("select s.ser_no from tbGoodsStock s join tbGoods g on g.ser_no = s.ser_no "
                                     "where s.dept_no = $1 and s.is_single <> 0 and g.color <> '' "
                                     "order by s.ser_no offset $2 limit 1"),
                      {dept, taken[dept]++});
    }

    // Saves a new bill of the model; its number, or "" with the refusal's key in *key.
    QString save(const QString& model, const QList<Line>& lines, QString* key = nullptr,
                 const QString& dept = QStringLiteral("D020101"))
    {
        const Line header{{"bill_date", "2025-01-10 10:00:00"}, {"dept_no", dept}, {"remark", ""}};
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_%1_oprt").arg(model),
            {"operatemode", "NEW", "keyvalue", "", "operator", OperatorNo(), "main", testdb::requestDoc({header}), "grid", testdb::requestDoc(lines)});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    // Checks (1) or unchecks (0); "" when done, else the refusal's key.
    QString check(const QString& model, const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_%1_CHECK").arg(model),
                                                         {"operator", OperatorNo(), "keyvalue", bill, "check_value", value});
        return ds ? QString() : tav::Err::current().hint;
    }

    // The piece's label price and labour charge as "label/wage", two decimals.
    QString price(const QString& ser)
    {
        return scalar(QStringLiteral("select label_prc::numeric(18,2) || '/' || sale_wage::numeric(18,2) from tbGoods "
                                     "where ser_no = $1"),
                      {ser});
    }

    static QAbstractButton* button(QWidget& w, const char* name)
    {
        return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        // the shop manager of 天河店 may change the pieces of his shop only; checks are done by hand
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_autocheck = 0"));
    }

    void init() { as(QStringLiteral("E0010")); }

    // ---- the bulk change ----

    void bulkChange_data()
    {
        QTest::addColumn<bool>("wage");
        QTest::addColumn<bool>("labelBase");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected"); // the target column per line afterwards

        QTest::newRow("cost times 1.1, rounded") << false << false << "*" << "1.1"
                                                 << QStringList{"1100", "366.67", "777", "550", ""};
        // the label price is a base without any cost on screen
        QTest::newRow("label less 50") << false << true << "-" << "50"
                                       << QStringList{"1450", "1184.57", "750", "", ""};
        QTest::newRow("label times 1.03") << false << true << "*" << "1.03"
                                          << QStringList{"1545", "1271.6", "824", "", ""};
        QTest::newRow("label divided by 0") << false << true << "/" << "0" << QStringList{"", "", "777", "", ""};
        QTest::newRow("cost halved") << false << false << "/" << "2" << QStringList{"500", "166.67", "777", "250", ""};
        QTest::newRow("labour plus 20, base boxes ignored") << true << true << "+" << "20"
                                                            << QStringList{"40", "30.5", "50", "", ""};
        QTest::newRow("labour without format stays exact") << true << false << "*" << "1.0001"
                                                           << QStringList{"20.002", "10.50105", "30.003", "", ""};
        QTest::newRow("empty value") << false << false << "+" << "" << QStringList{"", "", "777", "", ""};
        QTest::newRow("empty operator") << false << false << "" << "5" << QStringList{"", "", "777", "", ""};
        QTest::newRow("value no number") << false << false << "+" << "abc" << QStringList{"", "", "777", "", ""};
    }

    void bulkChange()
    {
        QFETCH(bool, wage);
        QFETCH(bool, labelBase);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        tav::Grid grid;
        for (const QString& f : kPanelColumns)
            grid.addColumn(f)->setNumeric(f != u"ser_no" && f != u"cost" && f != u"label_prc");
        grid.column(u"label_prc")->setNumberFormat(QStringLiteral("###,##0.00"));
        tav::GridModel& m = *grid.model();
        m.clear(int(kPanelRows.size()));
        for (int r = 0; r < kPanelRows.size(); ++r)
            for (int c = 0; c < kPanelColumns.size(); ++c)
                if (!kPanelRows[r][c].isEmpty())
                    m.setText(r, c, kPanelRows[r][c]);

        PriceAdjust::Apply(grid, wage ? PriceAdjust::SaleWage() : PriceAdjust::LabelPrice(labelBase), op, value);

        const int target = grid.columnIndex(wage ? u"new_sale_wage" : u"new_label_prc");
        for (int r = 0; r < kPanelRows.size(); ++r) {
            const QString got = m.text(r, target);
            if (expected[r].isEmpty())
                QCOMPARE(got, QString());
            else
                QVERIFY2(tav::Decimal::parse(got) == tav::Decimal::parse(expected[r]),
                         qPrintable(QStringLiteral("line %1: %2").arg(r).arg(got)));
            for (const char* base : {"cost", "label_prc", "sale_wage"})
                QCOMPARE(m.text(r, grid.columnIndex(QString::fromLatin1(base))),
                         kPanelRows[r][kPanelColumns.indexOf(QString::fromLatin1(base))]);
        }
    }

    // ---- price adjustment through the window ----

    // The panel's state across the bill modes, the value check, and a bill made in the window by scan
    // and the panel, saved and checked: the stock look-up and sale pricing read the new price.
    void priceBillThroughTheWindow()
    {
        tav::ScopedRecordingDialogs rec;
        const QString ser = piece(QStringLiteral("D020102"));
        const QString before = price(ser);
        frmGoodsModifyPrice w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1300, 700);
        w.show();
        tav::BoundText* opField = w.Text(3);
        tav::BoundText* valueField = w.Text(1);
        QCOMPARE(opField->dataField(), QStringLiteral("condition"));
        QCOMPARE(valueField->dataField(), QStringLiteral("value"));
        // after loading: cost base, "+", "0", the operator not typed into
        QVERIFY(w.CheckCost()->isChecked() && !w.CheckLabelPrc()->isChecked());
        QCOMPARE(opField->text() + valueField->text(), QStringLiteral("+0"));
        QVERIFY(opField->isReadOnly());

        // in VIEW the price tail refuses
        rec->clear();
        QVERIFY(user::click(button(w, "cmdMantissaSet")));
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(12002)});

        // New empties the panel: nothing applies until an operator and a value are given
        QVERIFY(user::click(button(w, "cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QVERIFY(!w.CheckCost()->isChecked() && !w.CheckLabelPrc()->isChecked());
        QCOMPARE(opField->text() + valueField->text(), QString());

        // scan: the piece of another shop is taken (the server decides the scope), a repeat is refused
        QVERIFY(user::type(w.ScanBox(), ser));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::type(w.ScanBox(), ser.toLower()));
        rec->clear();
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("GoodsModifyPrice.SerNo.repeat"),
                                                                       {ser.toLower()})});
        tav::GridModel& m = *w.listGrid()->model();
        const int serCol = w.listGrid()->columnIndex(u"ser_no");
        QCOMPARE(m.text(0, serCol), ser);
        QCOMPARE(m.text(1, serCol), QString());

        // the scanned line starts from its present prices
        const int newLabel = w.listGrid()->columnIndex(u"new_label_prc");
        QCOMPARE(m.text(0, newLabel), m.text(0, w.listGrid()->columnIndex(u"label_prc")));
        const QString scanned = m.text(0, newLabel);
        // without an operator and a value the panel's two applies cannot act: they are not offered
        QVERIFY(!user::whyNotUsable(button(w, "PBSure"), false).isEmpty());
        QVERIFY(!user::whyNotUsable(button(w, "PBSureSale"), false).isEmpty());

        // the base boxes work as a pair
        QVERIFY(user::click(w.CheckLabelPrc()));
        QVERIFY(w.CheckLabelPrc()->isChecked() && !w.CheckCost()->isChecked());
        QVERIFY(user::click(w.CheckLabelPrc()));
        QVERIFY(!w.CheckLabelPrc()->isChecked() && w.CheckCost()->isChecked());
        QVERIFY(user::click(w.CheckLabelPrc()));

        // a value that is no number is told when the field is left, and applies nothing
        QVERIFY(user::type(valueField, QStringLiteral("abc")));
        rec->clear();
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown.front().request.title, S("注意"));
        QCOMPARE(rec->shown.front().request.text, S("请输入数字"));
        QVERIFY(user::click(button(w, "PBAdd")));
        QVERIFY(!user::whyNotUsable(button(w, "PBSure"), false).isEmpty());
        QCOMPARE(m.text(0, newLabel), scanned);
        // nor does a division by nothing
        QVERIFY(user::click(button(w, "PBDivide")));
        QVERIFY(user::type(valueField, QStringLiteral("0")));
        QVERIFY(!user::whyNotUsable(button(w, "PBSure"), false).isEmpty());
        QVERIFY(user::click(button(w, "PBAdd")));

        // label price + 100, labour + 5
        QVERIFY(user::type(valueField, QStringLiteral("100")));
        QVERIFY(user::click(button(w, "PBSure")));
        QVERIFY(user::type(valueField, QStringLiteral("5")));
        QVERIFY(user::click(button(w, "PBSureSale")));
        const tav::Decimal label = *tav::Decimal::parse(m.text(0, w.listGrid()->columnIndex(u"label_prc")));
        const tav::Decimal wage = *tav::Decimal::parse(m.text(0, w.listGrid()->columnIndex(u"sale_wage")));
        QVERIFY(tav::Decimal::parse(m.text(0, w.listGrid()->columnIndex(u"new_label_prc"))) == label + tav::Decimal(100));
        QVERIFY(tav::Decimal::parse(m.text(0, w.listGrid()->columnIndex(u"new_sale_wage"))) == wage + tav::Decimal(5));

        rec->clear();
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        // the bill went with the panel at rest; the user's base, operator and value stay his
        QVERIFY(w.CheckLabelPrc()->isChecked() && !w.CheckCost()->isChecked());
        QCOMPARE(opField->text() + valueField->text(), QStringLiteral("+5"));
        const QString bill = w.BillNo();
        QVERIFY(bill.startsWith(u"TJ"));
        QCOMPARE(scalar(QStringLiteral("select condition || value from tbGoodsModifyPrice where bill_no = $1"), {bill}),
                 QStringLiteral("+0"));

        QVERIFY(user::click(button(w, "cmdcheck")));
        QCOMPARE(scalar(QStringLiteral("select check_status from tbGoodsModifyPrice where bill_no = $1"), {bill}),
                 QStringLiteral("1"));
        const QString after = QStringLiteral("%1/%2").arg((label + tav::Decimal(100)).rounded(2).toString(),
                                                          (wage + tav::Decimal(5)).rounded(2).toString());
        QCOMPARE(price(ser), after);
        // what selling and the stock look-up read
        auto prc = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsSerNoPrc_Get"),
                                                             {"ser_no", ser, "dept_no", "D020102"});
        QVERIFY(prc && prc->count() == 1);
        QVERIFY(tav::toDecimal(prc->value(0, "label_prc")) == label + tav::Decimal(100));
        QVERIFY(tav::toDecimal(prc->value(0, "sale_wage")) == wage + tav::Decimal(5));
        auto stock = SharedHelper().GetGoodsStockRS(ser, QStringLiteral("D020102"), {}, {});
        QVERIFY(stock && stock->count() == 1);
        QVERIFY(tav::toDecimal(stock->value(0, "label_prc")) == label + tav::Decimal(100));
        QCOMPARE(scalar(QStringLiteral("select unit_label_prc = label_prc from tbGoods where ser_no = $1"), {ser}),
                 QStringLiteral("true"));

        QVERIFY(user::click(button(w, "cmduncheck")));
        QCOMPARE(price(ser), before);
        w.close();
    }

    // The shop manager sees no cost: a rate on the label price changes every line he scanned, and the
    // bill he saves and checks prices each piece by it; a rate on the cost tells him why it cannot be
    // and changes nothing.
    void labelRateWithoutTheCostRight()
    {
        as(QStringLiteral("E0001"));
        tav::ScopedRecordingDialogs rec;
        const QStringList pieces{piece(QStringLiteral("D020101")), piece(QStringLiteral("D020101")),
                                 piece(QStringLiteral("D020101"))};
        QStringList labels;
        for (const QString& ser : pieces)
            labels << price(ser).section(u'/', 0, 0);
        frmGoodsModifyPrice w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1300, 700);
        w.show();
        QVERIFY(user::click(button(w, "cmdadd")));
        for (const QString& ser : pieces) {
            QVERIFY(user::type(w.ScanBox(), ser));
            QVERIFY(user::press(Qt::Key_Return));
        }
        tav::GridModel& m = *w.listGrid()->model();
        const int cost = w.listGrid()->columnIndex(u"cost");
        const int newLabel = w.listGrid()->columnIndex(u"new_label_prc");
        for (int row = 0; row < pieces.size(); ++row)
            QCOMPARE(m.text(row, cost), QString());

        QVERIFY(user::click(button(w, "PBRide")));
        QVERIFY(user::type(w.Text(1), QStringLiteral("1.03")));
        rec->clear();
        QVERIFY(user::click(button(w, "PBSure")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("GoodsModifyPrice.cost.noRight"))});
        for (int row = 0; row < pieces.size(); ++row)
            QCOMPARE(m.text(row, newLabel), m.text(row, w.listGrid()->columnIndex(u"label_prc")));

        QVERIFY(user::click(w.CheckLabelPrc()));
        rec->clear();
        QVERIFY(user::click(button(w, "PBSure")));
        QCOMPARE(rec->texts(), QStringList{});
        QStringList expected;
        for (int row = 0; row < pieces.size(); ++row) {
            expected << (*tav::Decimal::parse(labels[row]) * *tav::Decimal::parse(QStringLiteral("1.03"))).rounded(2).toString();
            QVERIFY2(tav::Decimal::parse(m.text(row, newLabel)) == tav::Decimal::parse(expected.last()),
                     qPrintable(m.text(row, newLabel)));
        }
        QCOMPARE(m.text(pieces.size(), newLabel), QString());

        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::click(button(w, "cmdcheck")));
        QCOMPARE(scalar(QStringLiteral("select check_status from tbGoodsModifyPrice where bill_no = $1"), {w.BillNo()}),
                 QStringLiteral("1"));
        for (int row = 0; row < pieces.size(); ++row)
            QCOMPARE(price(pieces[row]).section(u'/', 0, 0), expected[row]);
        QVERIFY(user::click(button(w, "cmduncheck")));
        w.close();
    }

    // ---- the server ----

    // Unchecking gives the old prices back, unless a later checked change of the piece stands.
    void uncheckRestoresUnlessChangedLater()
    {
        const QString ser = piece(QStringLiteral("D020101"));
        const QString original = price(ser);
        QString key;
        const QString a = save(QStringLiteral("GoodsModifyPrice"),
                               {{{"ser_no", ser}, {"new_label_prc", "1111"}, {"new_sale_wage", "11"}}}, &key);
        QVERIFY2(!a.isEmpty(), qPrintable(key));
        const QString b = save(QStringLiteral("GoodsModifyPrice"),
                               {{{"ser_no", ser}, {"new_label_prc", "2222"}, {"new_sale_wage", "22"}}}, &key);
        QVERIFY2(!b.isEmpty(), qPrintable(key));
        QCOMPARE(check(QStringLiteral("GoodsModifyPrice"), a, 1), QString());
        QCOMPARE(price(ser), QStringLiteral("1111.00/11.00"));
        QCOMPARE(check(QStringLiteral("GoodsModifyPrice"), b, 1), QString());
        QCOMPARE(price(ser), QStringLiteral("2222.00/22.00"));
        // the later bill replaced what the earlier one set
        QCOMPARE(scalar(QStringLiteral("select label_prc::numeric(18,2) from tbGoodsModifyPrice_dtl where bill_no = $1"), {b}),
                 QStringLiteral("1111.00"));

        QCOMPARE(check(QStringLiteral("GoodsModifyPrice"), a, 0), QStringLiteral("GoodsModifyPrice.uncheck.later"));
        QCOMPARE(price(ser), QStringLiteral("2222.00/22.00"));
        QCOMPARE(scalar(QStringLiteral("select check_status from tbGoodsModifyPrice where bill_no = $1"), {a}), QStringLiteral("1"));

        QCOMPARE(check(QStringLiteral("GoodsModifyPrice"), b, 0), QString());
        QCOMPARE(price(ser), QStringLiteral("1111.00/11.00"));
        QCOMPARE(check(QStringLiteral("GoodsModifyPrice"), a, 0), QString());
        QCOMPARE(price(ser), original);
        // the history holds every change and its reversal
        QCOMPARE(scalar(QStringLiteral("select string_agg(sign::text, ',' order by flow_id) from tbStockFlow "
                                       "where ser_no = $1 and flow_type = 'price'"),
                        {ser}),
                 QStringLiteral("1,1,-1,-1"));
    }

    // Two workstations check price bills of one piece at once: the checks serialise on the piece, which
    // ends with the later check's price; the ledger shows both, and the earlier one cannot be unchecked.
    void concurrentChecksSerialiseOnThePiece()
    {
        const QString ser = piece(QStringLiteral("D020101"));
        QString key;
        const QString a = save(QStringLiteral("GoodsModifyPrice"), {{{"ser_no", ser}, {"new_label_prc", "3001"}}}, &key);
        const QString b = save(QStringLiteral("GoodsModifyPrice"), {{{"ser_no", ser}, {"new_label_prc", "3002"}}}, &key);
        QVERIFY2(!a.isEmpty() && !b.isEmpty(), qPrintable(key));
        const QString sql = QStringLiteral("select * from sp_goodsmodifyprice_check(operator => $1, keyvalue => $2, "
                                           "check_value => $3)");
        for (const auto& r : testdb::concurrently(db, {{adminToken, sql, {QString(), a, 1}}, {adminToken, sql, {QString(), b, 1}}}))
            QVERIFY2(r.ok, qPrintable(r.error.description));
        const QString later = scalar(QStringLiteral("select bill_no from tbStockFlow where ser_no = $1 and flow_type = 'price' "
                                                    "order by flow_id desc limit 1"),
                                     {ser});
        const QString earlier = later == a ? b : a;
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbStockFlow where ser_no = $1 and flow_type = 'price'"), {ser}),
                 QStringLiteral("2"));
        QCOMPARE(price(ser).section(u'/', 0, 0), later == a ? QStringLiteral("3001.00") : QStringLiteral("3002.00"));
        // the later check kept what the earlier one had set
        QCOMPARE(scalar(QStringLiteral("select label_prc::numeric(18,0) from tbGoodsModifyPrice_dtl where bill_no = $1"), {later}),
                 later == a ? QStringLiteral("3002") : QStringLiteral("3001"));
        QCOMPARE(check(QStringLiteral("GoodsModifyPrice"), earlier, 0), QStringLiteral("GoodsModifyPrice.uncheck.later"));
    }

    void heldPieceAnsweredPromptly_data()
    {
        QTest::addColumn<QString>("holding");
        QTest::addColumn<QString>("waiting");
        QTest::newRow("price change held, attribute change waits") << "GoodsModifyPrice" << "GoodsModify";
        QTest::newRow("attribute change held, price change waits") << "GoodsModify" << "GoodsModifyPrice";
    }

    // One workstation checks a change of a piece in a transaction it keeps open while a statement runs:
    // another's check of a change of that piece, among others, is refused within about a second in words
    // naming the piece (not waiting for the first to end), and changes nothing.
    void heldPieceAnsweredPromptly()
    {
        QFETCH(QString, holding);
        QFETCH(QString, waiting);
        const QString ser = piece(QStringLiteral("D020101")), other = piece(QStringLiteral("D020101"));
        auto lineOf = [](const QString& model, const QString& s) {
            return model == u"GoodsModify" ? Line{{"ser_no", s}, {"new_color", "E"}} : Line{{"ser_no", s}, {"new_label_prc", "3003"}};
        };
        QString key;
        const QString held = save(holding, {lineOf(holding, ser)}, &key);
        const QString bill = save(waiting, {lineOf(waiting, other), lineOf(waiting, ser)}, &key);
        QVERIFY2(!held.isEmpty() && !bill.isEmpty(), qPrintable(key));
        const QString before = scalar(QStringLiteral("select color || '/' || label_prc from tbGoods where ser_no = $1"), {other});
        auto holder = testdb::clientConnection(db, adminToken);
        QVERIFY(holder);
        QVERIFY(holder->exec(QStringLiteral("begin")).ok);
        const auto h = holder->exec(QStringLiteral("select * from sp_%1_check(operator => '', keyvalue => $1, check_value => 1)")
                                        .arg(holding.toLower()), {held});
        QVERIFY2(h.ok, qPrintable(h.error.description));
        tav::StatementResult working;
        std::thread busy([&] { working = holder->exec(QStringLiteral("select pg_sleep(4)")); });
        QTest::qWait(300);
        QElapsedTimer t;
        t.start();
        const QString answer = check(waiting, bill, 1);
        const qint64 ms = t.elapsed();
        const QString text = tav::Err::current().description;
        busy.join();
        QVERIFY(working.ok);
        QVERIFY(holder->exec(QStringLiteral("rollback")).ok);
        QCOMPARE(answer, QStringLiteral("stock.piece.busy"));
        QVERIFY2(text.contains(QStringLiteral("条码%1正被另一台收银机的单据处理").arg(ser)), qPrintable(text));
        QVERIFY2(ms < 3500, qPrintable(QString::number(ms)));  // answered, not waited out
        QCOMPARE(scalar(QStringLiteral("select color || '/' || label_prc from tbGoods where ser_no = $1"), {other}), before);
        QCOMPARE(check(waiting, bill, 1), QString());
        QCOMPARE(check(waiting, bill, 0), QString());
    }

    // What a save refuses, by model and user: unknown pieces, a piece twice, a piece of a shop outside
    // the user's scope (the window does not see it: the document goes straight to the server).
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("dept"); // of the piece
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("key");
        QTest::newRow("price: unknown") << "GoodsModifyPrice" << "E0010" << "" << 1 << "main.serNo.notExists";
        QTest::newRow("price: twice") << "GoodsModifyPrice" << "E0010" << "D020101" << 2 << "GoodsModifyPrice.SerNo.repeat";
        QTest::newRow("price: other shop") << "GoodsModifyPrice" << "E0001" << "D020102" << 1
                                           << "GoodsModify.serNo.notInScope";
        QTest::newRow("price: own shop") << "GoodsModifyPrice" << "E0001" << "D020101" << 1 << "";
        QTest::newRow("attributes: twice") << "GoodsModify" << "E0010" << "D020102" << 2 << "GoodsModify.SerNo.repeat";
        QTest::newRow("attributes: other shop") << "GoodsModify" << "E0001" << "D020201" << 1
                                                << "GoodsModify.serNo.notInScope";
    }

    void saveRefusals()
    {
        QFETCH(QString, model);
        QFETCH(QString, user);
        QFETCH(QString, dept);
        QFETCH(int, copies);
        QFETCH(QString, key);
        const QString ser = dept.isEmpty() ? QStringLiteral("NO-SUCH-PIECE") : piece(dept);
        as(user);
        QList<Line> lines;
        for (int i = 0; i < copies; ++i)
            lines << Line{{"ser_no", i ? ser.toLower() : ser}, {"new_label_prc", "1"}, {"new_color", "Z"}};
        QString refused;
        const QString bill = save(model, lines, &refused);
        QCOMPARE(refused, key);
        QCOMPARE(bill.isEmpty(), !key.isEmpty());
        if (key.isEmpty()) // the line took the piece's present values, whatever was sent
            QCOMPARE(scalar(QStringLiteral("select label_prc = (select label_prc from tbGoods where ser_no = $2) "
                                           "from tbGoodsModifyPrice_dtl where bill_no = $1"),
                            {bill, ser}),
                     QStringLiteral("true"));
        // the look-up of the attribute window keeps the same scope
        auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsModify_get"), {"SerNo", ser});
        QVERIFY(rs);
        QCOMPARE(rs->count(), key == u"GoodsModify.serNo.notInScope" || dept.isEmpty() ? 0 : 1);
    }

    // An attribute check writes only the attributes given a new value; the uncheck gives them back.
    void attributeCheckChangesOnlyGivenValues()
    {
        const QString ser = piece(QStringLiteral("D020102"));
        const QString attrs = QStringLiteral("select color || '|' || size || '|' || certificate || '|' || cut "
                                             "from tbGoods where ser_no = $1");
        const QString before = scalar(attrs, {ser});
        QString key;
        const QString bill = save(QStringLiteral("GoodsModify"),
                                  {{{"ser_no", ser}, {"new_color", "D"}, {"new_cut", S("新切工")}, {"new_size", ""},
                                    {"color", "forged"}}},
                                  &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(scalar(QStringLiteral("select color from tbGoodsModify_dtl where bill_no = $1"), {bill}),
                 before.section(u'|', 0, 0));
        QCOMPARE(check(QStringLiteral("GoodsModify"), bill, 1), QString());
        const QStringList was = before.split(u'|');
        QCOMPARE(scalar(attrs, {ser}), QStringList({"D", was[1], was[2], S("新切工")}).join(u'|'));
        QCOMPARE(check(QStringLiteral("GoodsModify"), bill, 0), QString());
        QCOMPARE(scalar(attrs, {ser}), before);
    }

    // ---- the attribute window's workbook ----

    void templateHoldsSerialAndVisibleNewColumns()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsModify w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1300, 700);
        w.show();
        tav::Grid& g = *w.listGrid();
        // the user's layout of the grid
        for (int c = 0; c < g.columnCount(); ++c) {
            const QString f = g.column(c)->dataField();
            g.setColumnVisible(c, f == u"ser_no" || f == u"goods_name" || f == u"size" || f == u"new_size"
                                      || f == u"new_color");
        }
        // cancelled: nothing written, nothing said
        QVERIFY(user::click(button(w, "cmdDerivedMeter")));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("cdMain")});
        QVERIFY(rec->shown.empty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

        const QString file = dir.filePath(QStringLiteral("template.xlsx"));
        rec->dialogActions.push_back(user::chooseFile(file));
        QVERIFY(user::click(button(w, "cmdDerivedMeter")));
        QCOMPARE(rec->texts(), QStringList{S("数据表头导出完毕！")});
        const tav::WorkbookReadResult read = tav::readWorkbook(file);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.workbook.sheetNames(), QStringList{QStringLiteral("Sheet1")});
        const tav::WorkbookSheet& sheet = read.workbook.sheets.first();
        QCOMPARE(sheet.rowCount(), 1);
        QStringList captions;
        for (const tav::WorkbookCell& cell : sheet.rows.first())
            captions << cell.text();
        QCOMPARE(captions, QStringList({g.column(u"ser_no")->caption(), g.column(u"new_size")->caption(),
                                        g.column(u"new_color")->caption()}));
        QCOMPARE(captions.first(), S("条码"));

        // no column qualifies: nothing written, nothing said
        g.setColumnVisible(g.columnIndex(u"ser_no"), false);
        g.setColumnVisible(g.columnIndex(u"new_size"), false);
        g.setColumnVisible(g.columnIndex(u"new_color"), false);
        rec->clear();
        rec->dialogActions.push_back(user::chooseFile(dir.filePath(QStringLiteral("none.xlsx"))));
        QVERIFY(user::click(button(w, "cmdDerivedMeter")));
        QVERIFY(rec->shown.empty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.xlsx"))));
    }

    // A filled template imported into a bill with a line: rows appended, the sheet's new values kept,
    // the present values from the server, an unknown serial kept as imported; one look-up per run of
    // equal serials. In VIEW the import is refused.
    void importAppendsAndRefreshesFromTheServer()
    {
        tav::ScopedRecordingDialogs rec;
        const QString first = piece(QStringLiteral("D010101"));
        const QString known = piece(QStringLiteral("D010101"));
        frmGoodsModify w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1300, 700);
        w.show();
        tav::Grid& g = *w.listGrid();
        tav::GridModel& m = *g.model();
        auto text = [&](int row, const char* field) { return m.text(row, g.columnIndex(QString::fromLatin1(field))); };

        // in VIEW: refused, grid untouched
        QVERIFY(user::click(button(w, "cmdExeclImport")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.notEditState.message"), {QString()})});

        QVERIFY(user::click(button(w, "cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QVERIFY(user::type(w.ScanBox(), first));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(text(0, "ser_no"), first);
        QVERIFY(user::editCell(&g, 0, QStringLiteral("new_size"), QStringLiteral("typed")));

        const QString file = dir.filePath(QStringLiteral("filled.xlsx"));
        tav::WorkbookSheet sheet{QStringLiteral("Sheet1"),
                                 {{tav::WorkbookCell::fromText(g.column(u"ser_no")->caption()),
                                   tav::WorkbookCell::fromText(g.column(u"new_size")->caption()),
                                   tav::WorkbookCell::fromText(g.column(u"new_color")->caption())},
                                  {tav::WorkbookCell::fromText(known), tav::WorkbookCell::fromText(S("18号")), {}},
                                  {tav::WorkbookCell::fromText(known), {}, tav::WorkbookCell::fromText(QStringLiteral("G"))},
                                  {tav::WorkbookCell::fromText(QStringLiteral("NO-SUCH-1")),
                                   tav::WorkbookCell::fromText(QStringLiteral("9")), {}}}};
        tav::Workbook book;
        book.sheets << sheet;
        QVERIFY(tav::writeWorkbook(book, file).ok);
        rec->clear();
        rec->dialogActions.push_back(user::chooseFile(file));
        rec->inputs.push_back(QStringLiteral("Sheet1"));
        QVERIFY(user::click(button(w, "cmdExeclImport")));
        QCOMPARE(w.ImportMessage()->text(), QString());

        const QString present = scalar(QStringLiteral("select goods_name || '|' || size || '|' || color from tbGoods "
                                                      "where ser_no = $1"),
                                       {known});
        const QStringList p = present.split(u'|');
        QCOMPARE(text(0, "new_size"), QStringLiteral("typed")); // the line there before is left alone
        QCOMPARE(QStringList({text(1, "ser_no"), text(1, "goods_name"), text(1, "size"), text(1, "new_size"),
                              text(1, "new_color"), text(1, "seq_no")}),
                 QStringList({known, p[0], p[1], S("18号"), p[2], "2"}));
        QCOMPARE(QStringList({text(2, "goods_name"), text(2, "new_size"), text(2, "new_color"), text(2, "seq_no")}),
                 QStringList({p[0], p[1], "G", "3"}));
        QCOMPARE(QStringList({text(3, "ser_no"), text(3, "goods_name"), text(3, "new_size")}),
                 QStringList({"NO-SUCH-1", "", "9"}));
        QVERIFY(!rec->texts().join(u'|').contains(u"NO-SUCH-1")); // the unknown serial is not told

        // the same refresh asks once for the two lines of one serial and once for the unknown one
        int asked = 0;
        const int lookups = GoodsModifyRows::Refresh(g, 1, [&](const QString& s) {
            ++asked;
            return w.PieceAttributes(s);
        });
        QCOMPARE(lookups, 2);
        QCOMPARE(asked, 2);

        // saved, the repeated serial is refused first; without it, the unknown one
        rec->clear();
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY(w.Handler().IsNew());
        QVERIFY2(rec->texts().join(u'|').contains(known), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::clickCell(&g, 2, QStringLiteral("ser_no")));
        QVERIFY(user::click(button(w, "cmdDelRow")));
        QCOMPARE(text(2, "ser_no"), QStringLiteral("NO-SUCH-1"));
        rec->clear();
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY(w.Handler().IsNew());
        QVERIFY2(rec->texts().join(u'|').contains(u"NO-SUCH-1"), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::click(button(w, "cmdcancel")));
        w.close();
    }
};

QTEST_MAIN(TestStockModify)
#include "tst_stock_modify.moc"
