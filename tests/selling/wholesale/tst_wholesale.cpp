// Wholesale and self-service sales on the client and the server: the line amounts of each sale type at the
// bill's gold price and the customer's discount, the edit rules, the metal lines and the net; the window's
// picker hand-back, scan and customer discount, a cut lot costed as it is saved; and the server's save, check,
// uncheck and returns, with two bills of one piece checked at once; the self-service sale's rules, serial
// numbers and check.

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "CheckoutRegistration.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperClock.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SelfSaleLines.h"
#include "StockCommonRegistration.h"
#include "TestDb.h"
#include "UserInput.h"
#include "WholesaleLines.h"
#include "WholesaleRegistration.h"
#include "PrintHands.h"
#include "PrintingRegistration.h"
#include "ReportHelper.h"
#include "ReportPrintViewer.h"
#include "frmPrint.h"
#include "frmPrintBill.h"
#include "frmGoodsSelfSale.h"
#include "frmGoodsStockShow.h"
#include "frmGoodsWholesale.h"

#include <algorithm>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDate>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Cells = QMap<QString, QString>;

// A shop with a counter and tray, three single pieces (gold by weight, a label-priced piece, a piece
// of label plus metal), a counted batch of 10, a metal code, three trade customers and yesterday's gold
// price.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbKind_dtl (type_no, kind_no, kind_name) values
  ('metal', 'AU', '足金'), ('kind', 'R', '戒指'), ('goods_type', '01', '首饰'), ('balance_type', '01', '月结')
on conflict do nothing;
insert into tbStoreBox (no, name, parent_no, seq_no, kind) values
  ('C1', '一号柜', 'D010101', 1, 0), ('C1T1', '一号盘', 'C1', 1, 1),
  ('C3', '三号柜', 'D010101', 3, 0), ('C3T1', '三号盘', 'C3', 1, 1),
  ('X1', '外店柜', 'D010102', 1, 0), ('X1T1', '外店一盘', 'X1', 1, 1);
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost, unit_label_prc) values
  ('W1', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 10, 10, 3800, 12, 3000, 0),
  ('W2', 'G2', '钻石戒指', '01', 'AU', 'R', 4, 4, -1, 0, 2, 2, 1000, 0, 500, 0),
  ('W3', 'G3', '足金吊坠', '01', 'AU', 'R', 16, 4, -1, 0, 2, 2, 200, 50, 600, 0),
  ('B1', 'G4', '耳钉', '01', 'AU', 'R', 4, 0, 0, 0, 0, 0, 100, 0, 0, 100),
  ('MTR', 'M1', '旧金', '01', 'AU', '', 1, 3, 0, 0, 0, 0, 0, 0, 0, 0);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values
  ('W1', 'D010101', 'C1', 'C1T1', -1, 1, 10, 10, 3000),
  ('W2', 'D010101', 'C1', 'C1T1', -1, 1, 2, 2, 500),
  ('W3', 'D010101', 'C1', 'C1T1', -1, 1, 2, 2, 600),
  ('B1', 'D010101', 'C1', 'C1T1', 0, 10, 10, 0, 1000);
insert into tbcustomer (cust_no, cust_name, cust_kind_no, wholesale_discount) values
  ('K1', '金店甲', '02', 0.9), ('K0', '金店乙', '02', 0), ('KN', '金店丙', '02', -0.5);
insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'PT', '铂金') on conflict do nothing;
-- gold stood at 400 a gram yesterday: the bills' 380 is within the customers' terms and what their
-- old gold is worth; a test that needs today's price of its own sets it and takes it away again
insert into tbGoldPrice (price_date, metal_no, price) values (current_date - 1, 'AU', 400);
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, dept_no, seq_no) values
  ('0101', '现金', '01', 'D010101', 1);
update tbRoleRight set allow_autocheck = 0 where role_no = 'ADMIN'
   and model_no in ('frmGoodsWholesale', 'frmGoodsSelfSale', 'frmGoodsSale');
-- the shop's manager M1 sets its selling policy, so he may authorise a sale below it
insert into tbRole (role_no, role_name) values ('MGR', '店长');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no)
  values ('M1', '店长甲', crypt('m1-pass', gen_salt('bf', 4)), 'D010101', 'MGR');
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_edit)
select 'MGR', f, 4, -1, -1 from unnest(array['frmGoodsPrice', 'frmTempGoodsPrice', 'frmDiscount']) f;
)SQL";

void put(tav::Grid& grid, int row, const QString& text)
{
    if (grid.rowCount() <= row)
        grid.model()->setRowCount(row + 1);
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        grid.model()->setValue(row, grid.columnIndex(part.left(eq).trimmed()), part.mid(eq + 1).trimmed());
    }
}

// The cells that differ from "a=1;b=2", as "field: got … want …"; empty when all match.
QString differences(const tav::Grid& grid, int row, const QString& expected)
{
    QStringList out;
    for (const QString& part : expected.split(u';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        const QString field = part.left(eq).trimmed();
        const tav::Decimal got = WholesaleLines::Number(grid, row, field).rounded(4);
        if (!(got == *tav::Decimal::parse(part.mid(eq + 1).trimmed())))
            out << QStringLiteral("%1: got %2 want %3").arg(field, got.toString(), part.mid(eq + 1));
    }
    return out.join(u"; ");
}

using Line = QMap<QString, QString>;

Line goodsLine(const QString& ser, const QString& amounts)
{
    Line line{{"ser_no", ser}, {"qty", "1"}};
    for (const QString& part : amounts.split(u';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        line.insert(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
    }
    return line;
}

} // namespace

class TestWholesale : public QObject
{
    Q_OBJECT
    QString db;
    QString token;
    tav::Grid* goods = nullptr;
    tav::Grid* metal = nullptr;
    std::optional<tav::Decimal> gold;
    tav::Decimal discount{1};
    std::unique_ptr<WholesaleLines> lines;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // Saves a new wholesale bill of customer `cust` at gold price `gold` (380); its number, or "" with
    // the refusal's key in *key.
    QString save(const QList<Line>& lines, QString* key = nullptr, const QString& cust = QStringLiteral("K1"),
                 const QList<Line>& metalLines = {}, const QString& gold = QStringLiteral("380"))
    {
        const Line head{{"bill_date", QDate::currentDate().toString(Qt::ISODate)},
                        {"dept_no", "D010101"},
                        {"cust_no", cust},
                        {"balance_type_no", "01"},
                        {"metal_prc", gold},
                        {"wholesale_discount", "0.9"},
                        {"amt", "99999"}};
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsWholesale_oprt"),
            {"operatemode", "NEW", "keyvalue", "PF", "operator", "ADMIN", "main", testdb::requestDoc({head}),
             "grid", testdb::requestDoc(lines), "metal", testdb::requestDoc(metalLines)});
        if (key)
            *key = ds ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        auto main = ds ? ds->GetResult(QStringLiteral("main")) : nullptr;
        return main && main->count() ? main->value(0, QStringLiteral("bill_no")).toString() : QString();
    }

    QString check(const QString& bill, int value)
    {
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("SP_GoodsWholesale_CHECK"),
            {"operator", "ADMIN", "keyvalue", bill, "check_value", value});
        const QString hint = ds ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        return hint;
    }

    std::unique_ptr<frmGoodsWholesale> window()
    {
        auto w = std::make_unique<frmGoodsWholesale>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }

    std::unique_ptr<frmGoodsSelfSale> openSelfSale()
    {
        auto w = std::make_unique<frmGoodsSelfSale>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }

    // Types into a cell through its editor and moves on with Enter.
    static void type(tav::Grid& g, int row, const char* field, const QString& text)
    {
        QVERIFY(user::editCell(&g, row, QString::fromLatin1(field), text));
    }

    // Ctrl+Q closes the window (and the bill controller deletes it)
    template <typename Window>
    static void closeByKeys(std::unique_ptr<Window> w)
    {
        const QPointer<Window> gone = w.get();
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!gone)
            (void)w.release();
        QVERIFY(!gone || !gone->isVisible());
    }

    static void pressButton(QWidget& w, const char* button)
    {
        QVERIFY(user::click(&w, QString::fromLatin1(button)));
    }

    // A described line typed cell by cell ("field=value;…"): a list's code typed into its name cell,
    // which takes codes; the goods name last, as its numbering wants the rest of the line.
    static void typeLine(tav::Grid& g, int row, const QString& text)
    {
        QStringList parts = text.split(u';', Qt::SkipEmptyParts);
        std::stable_partition(parts.begin(), parts.end(),
                              [](const QString& p) { return !p.startsWith(QLatin1String("goods_name=")); });
        for (const QString& part : parts) {
            QString field = part.section(u'=', 0, 0).trimmed();
            if (field.endsWith(QLatin1String("_no")))
                field = field.chopped(3) + QStringLiteral("_name");
            QVERIFY2(user::editCell(&g, row, field, part.section(u'=', 1).trimmed()), qPrintable(part));
        }
    }

    // A serial number scanned into the scan box (Enter ends a scan).
    static void scan(frmGoodsWholesale& w, const QString& code)
    {
        QVERIFY(user::type(w.ScanBox(), code));
        QVERIFY(user::press(Qt::Key_Return));
    }

    // The supervisor's dialog as the man at hand answers it: what it asks him to approve goes into
    // `asked`; without a user number he is not there (Cancel), else he types his number and password.
    static std::function<void(QDialog&)> supervisorAsked(QStringList& asked, const QString& user,
                                                         const QString& password)
    {
        return [&asked, user, password](QDialog& d) {
            asked << user::find(&d, QStringLiteral("lblWhat"))->property("text").toString();
            if (user.isEmpty()) {
                QVERIFY(user::click(&d, QStringLiteral("cmdCancel1")));
                return;
            }
            QVERIFY(user::type(&d, QStringLiteral("txtUserNo"), user));
            QVERIFY(user::type(&d, QStringLiteral("txtPassword"), password));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        };
    }

    // What the cell editor that has the keyboard shows selected (a list cell's editor is a combo box).
    static QString selectedInEditor()
    {
        QWidget* f = user::focused();
        auto* edit = qobject_cast<QLineEdit*>(f);
        if (auto* combo = qobject_cast<QComboBox*>(f))
            edit = combo->lineEdit();
        return edit ? edit->selectedText() : QStringLiteral("(no editor: %1)").arg(user::focusedName());
    }

    // The customer chosen from his drop-down, then left as a user leaves it (his discount follows).
    static void chooseCustomer(frmGoodsWholesale& w, const QString& name)
    {
        QVERIFY(user::pick(w.Combo(1), name));
        QVERIFY(user::press(Qt::Key_Tab));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        token = testdb::login();
        QVERIFY(!token.isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
        RegisterWholesaleWindows();
        RegisterPrintingWindows();
        RegisterStockCommonWindows();
        RegisterCheckoutWindows();
        goods = new tav::Grid;
        metal = new tav::Grid;
        WholesaleLines::AddGoodsColumns(*goods);
        WholesaleLines::AddMetalColumns(*metal);
        lines = std::make_unique<WholesaleLines>(
            *goods, *metal, WholesaleLines::Header{[this] { return gold; }, [this] { return discount; }});
    }

    void cleanupTestCase()
    {
        lines.reset();
        delete goods;
        delete metal;
        testdb::logout();
    }

    // ---- line arithmetic ----

    // Each sale type priced on entry at gold price 380 and a customer discount, then worked out by the
    // chain; `edit` is a column typed afterwards with its value.
    void lineAmounts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gold by weight")
            << "sale_type_no=1;qty=1;metal_wgt=10;sale_wage=12;label_prc=3800"
            << "0.9"
            << ""
            << "sale_prc=380;discount=1;metal_amt=3800;sum_wage=12;sale_amt=3812;amt=3812;discount_amt=0";
        QTest::newRow("label price")
            << "sale_type_no=4;qty=1;sale_wage=0;label_prc=1000"
            << "0.9"
            << ""
            << "sale_prc=1000;discount=0.9;metal_amt=0;sale_amt=1000;amt=900;discount_amt=100";
        QTest::newRow("labour per gram") << "sale_type_no=3;qty=1;metal_wgt=10;sale_wage=5"
                                         << "0.9"
                                         << ""
                                         << "sum_wage=50;sale_amt=3850;amt=3850";
        QTest::newRow("label plus metal") << "sale_type_no=16;qty=1;metal_wgt=2;sale_wage=50;label_prc=200"
                                          << "1"
                                          << "DISCOUNT=0.8"
                                          << "metal_amt=760;sale_amt=1010;amt=920;discount_amt=90";
        QTest::newRow("17 counts as 16") << "sale_type_no=17;qty=1;metal_wgt=2;sale_wage=50;label_prc=200"
                                         << "1"
                                         << "DISCOUNT=0.8"
                                         << "metal_amt=760;sale_amt=1010;amt=920;discount_amt=90";
        QTest::newRow("typed amount") << "sale_type_no=1;qty=1;metal_wgt=2;sale_wage=40;label_prc=0"
                                      << "1"
                                      << "AMT=760"
                                      << "sale_amt=800;discount=0.95;discount_amt=40;amt=760";
        QTest::newRow("typed discount amount") << "sale_type_no=1;qty=1;metal_wgt=2;sale_wage=40"
                                               << "1"
                                               << "DISCOUNT_AMT=40"
                                               << "amt=760;discount=0.95";
        QTest::newRow("typed price resets the discount") << "sale_type_no=4;qty=1;label_prc=1000"
                                                         << "0.9"
                                                         << "SALE_PRC=500"
                                                         << "discount=1;amt=500";
        QTest::newRow("quantity counts at once") << "sale_type_no=4;qty=1;label_prc=100"
                                                 << "1"
                                                 << "QTY=3"
                                                 << "sale_amt=300;amt=300";
        QTest::newRow("weight counts at once") << "sale_type_no=1;qty=1;metal_wgt=2"
                                               << "1"
                                               << "METAL_WGT=3"
                                               << "metal_amt=1140;amt=1140";
    }

    void lineAmounts()
    {
        QFETCH(QString, line);
        QFETCH(QString, customer);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        goods->model()->clear(1);
        gold = tav::Decimal(380);
        discount = *tav::Decimal::parse(customer);
        put(*goods, 0, QStringLiteral("ser_no=X;") + line);
        QVERIFY(lines->PriceLine(0));
        QVERIFY(lines->RecalculateLine(0));
        if (!edit.isEmpty()) {
            const QString field = edit.section(u'=', 0, 0);
            put(*goods, 0, field.toLower() + u'=' + edit.section(u'=', 1));
            QVERIFY(lines->EditLine(0, field));
        }
        const QString diff = differences(*goods, 0, expected);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Lines keep the gold price they entered with; an empty gold price prices by metal at 0 and says so.
    void goldPriceOfEntryStays()
    {
        goods->model()->clear(1);
        gold = tav::Decimal(380);
        put(*goods, 0, QStringLiteral("ser_no=X;sale_type_no=1;qty=1;metal_wgt=1"));
        lines->PriceLine(0);
        lines->RecalculateLine(0);
        gold = tav::Decimal(400);
        lines->RecalculateAll();
        QCOMPARE(differences(*goods, 0, QStringLiteral("sale_prc=380;amt=380")), QString());
        gold.reset();
        QVERIFY(!lines->PriceLine(0));
        QCOMPARE(differences(*goods, 0, QStringLiteral("sale_prc=0")), QString());
    }

    // A typed amount on a line whose divisor is 0 is refused by the window and leaves the line as it was.
    void divisionByZeroLeavesTheLine()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        tav::Grid& g = *w->listGrid();
        put(g, 0,
            QStringLiteral("ser_no=X;sale_type_no=16;qty=1;label_prc=0;metal_wgt=1;sale_prc=380;discount=1;"
                           "metal_amt=380;sale_amt=380;amt=380;discount_amt=0"));
        QCOMPARE(w->Lines().DivisorOfEdit(0, QStringLiteral("AMT")), QStringLiteral("label_prc"));
        type(g, 0, "amt", QStringLiteral("300"));
        QCOMPARE(differences(g, 0, QStringLiteral("amt=380;discount=1;discount_amt=0")), QString());
        QCOMPARE(rec->texts().size(), 1);
        // the arithmetic alone reports it too and puts the line back
        put(g, 0, QStringLiteral("amt=300"));
        QVERIFY(!w->Lines().EditLine(0, QStringLiteral("AMT")));
        QCOMPARE(differences(g, 0, QStringLiteral("discount=1;discount_amt=0")), QString());
        w->Handler().CancelBill();
        w->close();
    }

    // A metal line of 10 g at 2 % loss and 3 a gram at 380: 9.8 g accepted worth 3724, 29.4 labour; with
    // goods of 10000 the net is 10000 + 29.4 - 380 * 9.8.
    void metalLinesAndNet()
    {
        goods->model()->clear(1);
        metal->model()->clear(1);
        gold = tav::Decimal(380);
        put(*goods, 0, QStringLiteral("ser_no=X;amt=10000"));
        QCOMPARE(lines->RefreshTotals(), tav::Decimal(10000));
        put(*metal, 0, QStringLiteral("ser_no=MTR;wgt=10;loss_rate=2;return_wage=3"));
        QVERIFY(lines->RecalculateMetalLine(0));
        QCOMPARE(differences(*metal, 0, QStringLiteral("return_wgt=9.8;cost=3724;sum_wage=29.4")), QString());
        QCOMPARE(lines->RefreshTotals().rounded(4), *tav::Decimal::parse("6305.4"));
        QCOMPARE(WholesaleLines::MetalFormulas(*tav::Decimal::parse("385.5"))[1].second,
                 QStringLiteral("{return_wgt}*385.5000"));
    }

    // ---- the window ----

    // The picker's hand-back prices exactly the rows it appended; rows the serial filter put in are
    // priced once they are in; a customer without a usable discount, or typed with a quote, gives 1.
    void handBacksAndCustomerDiscount()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        QVERIFY(user::type(w->Number(0), QStringLiteral("380")));
        tav::BoundCombo* cust = w->Combo(1);
        for (const auto& [name, want] : std::vector<std::pair<QString, QString>>{
                 {"金店甲", "0.9"}, {"金店乙", "1"}, {"金店丙", "1"}}) {
            chooseCustomer(*w, name);
            QCOMPARE(w->Number(3)->value()->rounded(4), *tav::Decimal::parse(want));
        }
        // typed over, or emptied: no customer of the list, no discount
        for (const QString& typed : {QStringLiteral("NOPE"), QStringLiteral("K1' or '1'='1"), QString()}) {
            chooseCustomer(*w, QStringLiteral("金店甲"));
            QVERIFY(user::type(cust, typed));
            QVERIFY(user::press(Qt::Key_Tab));
            QCOMPARE(w->Number(3)->value()->rounded(4), tav::Decimal(1));
        }
        chooseCustomer(*w, QStringLiteral("金店甲"));
        tav::Grid& g = *w->listGrid();
        // rows as the stock picker appends them, then its hand-back for the last three
        put(g, 0,
            QStringLiteral("ser_no=A;sale_type_no=4;qty=1;label_prc=100;sale_prc=77;discount=1;amt=77"));
        for (int row = 1; row < 5; ++row)
            put(g, row,
                QStringLiteral("ser_no=A%1;sale_type_no=4;qty=1;label_prc=100;sale_prc=1;discount=1;amt=1")
                    .arg(row));
        for (int row = 5; row < 8; ++row)
            put(g, row, QStringLiteral("ser_no=N%1;sale_type_no=1;qty=1;metal_wgt=1;label_prc=100").arg(row));
        w->InputSerNoCallBack(5, 3);
        for (int row = 0; row < 5; ++row)
            QVERIFY(!(WholesaleLines::Number(g, row, QStringLiteral("sale_prc")) == tav::Decimal(380)));
        for (int row = 5; row < 8; ++row)
            QCOMPARE(differences(g, row, QStringLiteral("sale_prc=380;amt=380")), QString());
        QCOMPARE(differences(g, 0, QStringLiteral("sale_prc=77;amt=77")), QString());

        // the serial filter's rows come without a price and call nothing back (appended as it does)
        const int row = g.model()->appendRows(1);
        put(g, row, QStringLiteral("ser_no=F1;sale_type_no=4;qty=1;label_prc=200"));
        QTRY_COMPARE(differences(g, row, QStringLiteral("sale_prc=200;discount=0.9;amt=180")), QString());
        w->Handler().CancelBill();
        w->close();
    }

    // 10 g of a 500 g gold chain lot taken through 多品输入: the line and the footer show its share of
    // every cost of the lot (received at 260,000: metal 250,000, stones 8,000, labour 2,000), and what
    // the screen shows is what the save stores.
    void cutLotCostsAsSaved()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner; "
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                     "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost, unit_wgt_cost, "
                     "metal_cost, stone_cost, wage, metal_loss_wgt) values "
                     "('L500', 'G5', '足金链', '01', 'AU', 'R', 1, 1, 0, 0, 500, 500, 0, 0, 260000, 520, 250000, 8000, "
                     "2000, 5); "
                     "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) "
                     "values ('L500', 'D010101', 'C1', 'C1T1', 0, 0, 500, 500, 260000);"),
                                      &err),
                 qPrintable(err));
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        chooseCustomer(*w, QStringLiteral("金店甲"));
        QVERIFY(user::type(w->Number(0), QStringLiteral("380")));
        pressButton(*w, "cmdInputSerNo");
        auto* picker = qobject_cast<frmGoodsStockShow*>(user::shownWindow(QStringLiteral("frmGoodsStockShow")));
        QVERIFY(picker);
        QVERIFY(user::type(picker->txtInput(), QStringLiteral("L500")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::typeHere(QStringLiteral("10")));
        QVERIFY(user::press(Qt::Key_Return));
        picker->close();
        tav::Grid& g = *w->listGrid();
        QCOMPARE(g.model()->dataRowCount(), 1);
        const QStringList fields{"wgt", "metal_wgt", "metal_cost", "stone_cost", "cost"};
        const auto shown = [&g](const QString& field) {
            return tav::Decimal::parse(user::cellText(&g, 0, field).remove(u',')).value_or(tav::Decimal(-1)).rounded(2);
        };
        QCOMPARE(shown(QStringLiteral("metal_cost")), tav::Decimal(5000));
        QCOMPARE(shown(QStringLiteral("stone_cost")), tav::Decimal(160));
        QCOMPARE(shown(QStringLiteral("cost")), tav::Decimal(5200));
        QCOMPARE(tav::Decimal::parse(QString(g.column(QStringLiteral("metal_cost"))->footerText()).remove(u',')),
                 std::optional(tav::Decimal(5000).rounded(2)));
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        for (const QString& field : fields)
            QCOMPARE(tav::Decimal::parse(scalar(QStringLiteral("select %1::numeric(18,2)::text from tbGoodsWholesale_dtl "
                                                               "where bill_no = $1").arg(field),
                                                {bill})),
                     std::optional(shown(field)));
        QCOMPARE(scalar("select wage::numeric(18,2)::text from tbGoodsWholesale_dtl where bill_no = $1", {bill}),
                 QStringLiteral("40.00"));
        w->close();
        QVERIFY(testdb::superScript(db, QStringLiteral("set role tavaro_owner; "
                                                       "delete from tbGoodsWholesale where bill_no = '%1'; "
                                                       "delete from tbGoodsStock where ser_no = 'L500';")
                                            .arg(bill)));
    }

    // A scanned single piece comes once; a counted item may come twice; the window's save and check take
    // the pieces and make the customer owe the net.
    void scanSaveAndCheck()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        // no customer is chosen for the clerk, nor his discount
        QVERIFY(w->Combo(1)->rowCount() > 0);
        QCOMPARE(w->Combo(1)->tag() + w->Combo(1)->text(), QString());
        QCOMPARE(w->Number(3)->value()->rounded(4), tav::Decimal(1));
        chooseCustomer(*w, QStringLiteral("金店甲"));
        QVERIFY(user::type(w->Number(0), QStringLiteral("380")));
        scan(*w, QStringLiteral("w1"));
        scan(*w, QStringLiteral("W1"));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(
                                   QStringLiteral("main.singleSerNo.remainExit"), {QStringLiteral("W1")})});
        scan(*w, QStringLiteral("B1"));
        scan(*w, QStringLiteral("B1"));
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 3);
        // 10 g at 380 and 12 labour; two counted items at their label price of 100 less 10 %
        QCOMPARE(differences(*w->listGrid(), 0, QStringLiteral("sale_prc=380;amt=3812")), QString());
        QCOMPARE(differences(*w->listGrid(), 1, QStringLiteral("sale_prc=100;discount=0.9;amt=90")),
                 QString());
        QCOMPARE(w->Number(2)->value()->rounded(2), *tav::Decimal::parse("3992"));
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QVERIFY(bill.startsWith(u"PF"));
        QCOMPARE(scalar("select amt::numeric(18,2)::text from tbGoodsWholesale where bill_no = $1", {bill}),
                 QStringLiteral("3992.00"));
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(
            scalar("select coalesce(sum(qty), 0)::int::text from tbGoodsStock where ser_no in ('W1', 'B1')"),
            QStringLiteral("8"));

        // the labour history of the piece is the customer's own: another customer's is never shown
        // (the sold piece is back in the shop meanwhile, so that it can be scanned again)
        QVERIFY(testdb::superScript(db, QStringLiteral(
                    "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) "
                    "values ('W1', 'D010101', 'C1', 'C1T1', -1, 1, 10, 10, 3000);")));
        pressButton(*w, "cmdadd");
        QVERIFY(user::click(w->HistoryCheck()));
        QVERIFY(w->HistoryList()->isVisible());
        QVERIFY(user::type(w->Number(0), QStringLiteral("380")));
        // the history shows after a scan: the piece scanned again for each customer
        for (const auto& [cust, rows] :
             std::vector<std::pair<QString, int>>{{"金店甲", 1}, {"金店乙", 0}, {"金店甲", 1}}) {
            if (w->listGrid()->model()->dataRowCount() > 0) {
                QVERIFY(user::clickCell(w->listGrid(), 0, QStringLiteral("ser_no")));
                pressButton(*w, "cmdDelRow");
            }
            chooseCustomer(*w, cust);
            scan(*w, QStringLiteral("W1"));
            QCOMPARE(w->HistoryList()->model()->dataRowCount(), rows);
        }
        // the scanned line's code takes no keys: Space, Delete or a code typed over leave it whole
        for (int key : {Qt::Key_Space, Qt::Key_Delete, Qt::Key_K}) {
            QVERIFY(user::clickCell(w->listGrid(), 0, QStringLiteral("ser_no")));
            QVERIFY(user::press(key));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(user::cellText(w->listGrid(), 0, QStringLiteral("ser_no")), QStringLiteral("W1"));
        }
        QCOMPARE(WholesaleLines::Number(*w->HistoryList(), 0, QStringLiteral("sale_wage")), tav::Decimal(12));
        w->Handler().CancelBill();
        QVERIFY(testdb::superScript(db, QStringLiteral("delete from tbGoodsStock where ser_no = 'W1';")));
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(
            scalar("select coalesce(sum(qty), 0)::int::text from tbGoodsStock where ser_no in ('W1', 'B1')"),
            QStringLiteral("11"));
        w->close();
    }

    // The wholesale bill on paper, printed to PDF through its print button and read back: the customer,
    // his discount, the salesman and the settlement stand on it; each goods line shows its label
    // price, metal amount, labour, discount and amount, its sale amount less its discount amount
    // making its amount; the customer's metal comes off at the bill's gold price; the goods lines make
    // 货品合计, the metal's 来料合计, and the two the bill's amount.
    void billAddsUpOnPaper()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner; insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no) "
                     "values ('E72', '业务员乙', 'x', 'D010101', 'ADMIN') on conflict do nothing;"), &err),
                 qPrintable(err));
        QTemporaryDir work;
        QVERIFY(QDir().mkpath(work.path() + QStringLiteral("/rp")));
        QVERIFY(QFile::copy(testdb::sourcePath(QStringLiteral("resources/rp/GoodsWholesale.grf")),
                            work.path() + QStringLiteral("/rp/GoodsWholesale.grf")));
        ReportHelper::SetReportFolder(work.path() + QStringLiteral("/rp/"));
        const QString pdf = work.path() + QStringLiteral("/bill.pdf");
        frmPrint::SetPrinterSetup([pdf](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });

        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        chooseCustomer(*w, QStringLiteral("金店甲"));
        QVERIFY(user::pick(w->Combo(2), QStringLiteral("月结")));
        QVERIFY(user::pick(w->Combo(3), QStringLiteral("业务员乙")));
        QVERIFY(user::type(w->Number(0), QStringLiteral("380")));
        scan(*w, QStringLiteral("W1")); // 10 g at 380, 12 labour
        scan(*w, QStringLiteral("W2")); // label price 1,000 less his 10 %
        QVERIFY(user::clickTab(w.get(), QStringLiteral("C1Tab1"), QStringLiteral("旧料")));
        tav::Grid& metalGrid = *w->GridNamed(QStringLiteral("listMetal"));
        type(metalGrid, 0, "ser_no", QStringLiteral("MTR"));
        typeLine(metalGrid, 0, QStringLiteral("store_no=C1;box_no=C1T1;wgt=10;loss_rate=2;return_wage=3"));
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        const double amount = scalar("select wholesale_amt from tbGoodsWholesale where bill_no = $1", {bill}).toDouble();
        // 3,812 + 900 + 29.40 labour on the metal - 9.8 g at 380
        QCOMPARE(amount, 1017.4);

        QVERIFY(user::click(w.get(), QStringLiteral("cmdprint")));
        QVERIFY(frmPrintBill::Instance());
        QVERIFY(user::click(frmPrintBill::Instance(), QStringLiteral("PusPrint")));
        const QString text = printhands::pdfText(pdf);
        QVERIFY2(!text.isEmpty(), qPrintable(rec->texts().join(u'|')));
        for (const char* word : {"金店甲", "0.90", "业务员乙", "月结", "标签价", "金料额", "工费", "折扣额", "1,017.40"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(QString::fromUtf8(word) + u'\n' + text));
        static const QRegularExpression numberToken(QStringLiteral("-?[0-9][0-9,]*\\.[0-9]+"));
        double sum = 0, subtotals = 0;
        int goodsLines = 0;
        std::optional<double> total;
        QString goodsTotalLine, metalTotalLine;
        for (const QString& line : printhands::linesFrom(text, {QStringLiteral("标签价"), QStringLiteral("金额")})) {
            const std::optional<double> amt = printhands::lineAmount(line);
            if (line.contains(QStringLiteral("批发金额"))) {
                total = amt;
                break;
            }
            if (line.contains(QStringLiteral("货品合计")) || line.contains(QStringLiteral("来料合计"))) {
                (line.contains(QStringLiteral("货品")) ? goodsTotalLine : metalTotalLine) = line;
                subtotals += amt.value_or(0);
                continue;
            }
            if (!amt)
                continue;
            sum += *amt;
            if (line.contains(QStringLiteral("W1")) || line.contains(QStringLiteral("W2"))) {
                ++goodsLines;
                QList<double> n;
                for (auto it = numberToken.globalMatch(line); it.hasNext();)
                    n << it.next().captured().remove(u',').toDouble();
                // …, sale amount, discount, discount amount, amount
                QVERIFY2(n.size() >= 4 && std::abs(n[n.size() - 4] - n[n.size() - 2] - n.last()) < 0.005, qPrintable(line));
            }
        }
        QCOMPARE(goodsLines, 2);
        QVERIFY2(total && std::abs(*total - amount) < 0.005, qPrintable(text));
        // the subtotal rows add up what the window's grids add up: the pieces and their metal, and the
        // customer's metal apart
        const auto figures = [](const QString& line) {
            return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        };
        for (const QString& wanted :
             {scalar("select sum(qty)::int from tbGoodsWholesale_dtl where bill_no = $1", {bill}),
              scalar("select to_char(sum(metal_wgt), 'FM999,990.000') from tbGoodsWholesale_dtl where bill_no = $1", {bill})})
            QVERIFY2(figures(goodsTotalLine).contains(wanted), qPrintable(wanted + u'\n' + goodsTotalLine));
        const QString returned =
            scalar("select to_char(sum(return_wgt), 'FM999,990.000') from tbGoodsWholesale_metal where bill_no = $1", {bill});
        QVERIFY2(figures(metalTotalLine).contains(returned), qPrintable(returned + u'\n' + metalTotalLine));
        // the lines add up to the subtotals, the subtotals to the bill's amount
        QVERIFY2(std::abs(sum - amount) < 0.005, qPrintable(text));
        QVERIFY2(std::abs(subtotals - amount) < 0.005, qPrintable(text));

        // the same unchecked bill previewed: its pages are there to see, and the preview's PDF has them
        QVERIFY(user::click(w.get(), QStringLiteral("cmdprint")));
        QVERIFY(user::click(frmPrintBill::Instance(), QStringLiteral("PusPreview")));
        QWidget* print = user::shownWindow(QStringLiteral("frmPrint"));
        QVERIFY2(print, qPrintable(rec->texts().join(u'|')));
        auto* viewer = print->findChild<tav::ReportPrintViewer*>(QStringLiteral("GRPrintViewer"));
        QVERIFY(viewer);
        QVERIFY2(viewer->pageCount() > 0, qPrintable(rec->texts().join(u'|')));
        const QString previewed = work.path() + QStringLiteral("/preview.pdf");
        rec->dialogActions.push_back(user::chooseFile(previewed));
        QVERIFY(user::click(print, QStringLiteral("cmdExportPdf")));
        const QString shown = printhands::pdfText(previewed);
        for (const char* word : {"金店甲", "W1", "1,017.40"})
            QVERIFY2(shown.contains(QString::fromUtf8(word)), qPrintable(QString::fromUtf8(word) + u'\n' + shown));
        print->close();
        w->close();
    }

    // ---- the server ----

    // The check takes the pieces (flow "wholesale"), puts the metal in at its tray (flow "tradein") and
    // makes the customer owe the net and be credited his metal; a settlement that cleared the account row
    // stops the uncheck; the uncheck gives everything back.
    void checkPostsAndUncheckRestores()
    {
        QString key;
        const Line metalLine{{"ser_no", "MTR"},     {"wgt", "10"},        {"loss_rate", "2"},
                             {"return_wgt", "9.8"}, {"return_wage", "3"}, {"sum_wage", "29.4"},
                             {"cost", "3724"},      {"box_no", "C1T1"}};
        const QString bill = save(
            {goodsLine("W2", "sale_type_no=4;sale_prc=1000;sale_wage=7;discount=0.9;sale_amt=1000;amt=900")},
            &key, QStringLiteral("K1"), {metalLine});
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        // the net is the server's: 900 + 29.4 - 380 * 9.8; the typed labour stays, the place is the stock's
        QCOMPARE(scalar("select format('%s %s', wholesale_amt::numeric(18,2), amt::numeric(18,2)) from "
                        "tbGoodsWholesale "
                        "where bill_no = $1",
                        {bill}),
                 QStringLiteral("-2794.60 -2794.60"));
        QCOMPARE(scalar("select format('%s %s %s', sale_wage::numeric(18,0), box_no, cost::numeric(18,0)) "
                        "from tbGoodsWholesale_dtl where bill_no = $1",
                        {bill}),
                 QStringLiteral("7 C1T1 500"));
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'W2'"), QStringLiteral("0"));
        QCOMPARE(
            scalar("select string_agg(flow_type || ' ' || ser_no, ',' order by flow_id) from tbStockFlow "
                   "where bill_no = $1",
                   {bill}),
            QStringLiteral("wholesale W2,tradein MTR"));
        QCOMPARE(scalar("select format('%s/%s %s', store_no, box_no, wgt::numeric(18,1)) from tbGoodsStock "
                        "where ser_no = 'MTR'"),
                 QStringLiteral("C1/C1T1 9.8"));
        QCOMPARE(
            scalar("select string_agg(format('%s %s %s %s', cust_no, material_no, wgt::numeric(18,1), "
                   "amt::numeric(18,2)), ',' order by flow_id) from tbCustAccountFlow where bill_no = $1",
                   {bill}),
            QStringLiteral("K1  0.0 -2794.60")); // the metal taken back is paid for in the amount

        testdb::superValue(
            db, "update tbCustAccountFlow set settled_by = 'JS1' where bill_no = $1 returning 1", {bill});
        QCOMPARE(check(bill, 0), QStringLiteral("main.bill.settled"));
        testdb::superValue(db, "update tbCustAccountFlow set settled_by = '' where bill_no = $1 returning 1",
                           {bill});
        QCOMPARE(check(bill, 0), QString());
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'W2'"), QStringLiteral("1"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'MTR'"), QStringLiteral("0"));
        QCOMPARE(
            scalar("select sum(amt * sign)::numeric(18,2)::text from tbCustAccountFlow where bill_no = $1",
                   {bill}),
            QStringLiteral("0.00"));
    }

    void saveRefuses_data()
    {
        QTest::addColumn<QString>("cust");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("metal");
        QTest::addColumn<QString>("key");
        QTest::newRow("no customer") << ""
                                     << "sale_type_no=4;discount=1"
                                     << ""
                                     << "main.mustInput.empty";
        QTest::newRow("unknown customer") << "K9"
                                          << "sale_type_no=4;discount=1"
                                          << ""
                                          << "main.cust.notExists";
        QTest::newRow("customer with a quote") << "K1'--"
                                               << "sale_type_no=4;discount=1"
                                               << ""
                                               << "main.cust.notExists";
        QTest::newRow("weighed line without a gold price") << "K1"
                                                           << "sale_type_no=1;discount=1;sale_prc=0"
                                                           << ""
                                                           << "goodsWholesale.metalPrc.first";
        QTest::newRow("no discount") << "K1"
                                     << "sale_type_no=4;discount=0"
                                     << ""
                                     << "goodsWholesale.line.invalid";
        QTest::newRow("metal not of mode 3") << "K1"
                                             << "sale_type_no=4;discount=1"
                                             << "ser_no=W3;wgt=1;box_no=C1T1"
                                             << "goodsSale.returnMetal.errorStockManage";
        QTest::newRow("more metal accepted than handed in") << "K1"
                                                            << "sale_type_no=4;discount=1"
                                                            << "ser_no=MTR;wgt=1;return_wgt=2;box_no=C1T1"
                                                            << "goodsSale.tradeIn.returnWgtValue";
        QTest::newRow("metal on another shop's tray") << "K1"
                                                      << "sale_type_no=4;discount=1"
                                                      << "ser_no=MTR;wgt=1;return_wgt=1;box_no=X1T1"
                                                      << "main.line.notUnder";
        QTest::newRow("metal on a tray of no counter") << "K1"
                                                       << "sale_type_no=4;discount=1"
                                                       << "ser_no=MTR;wgt=1;return_wgt=1;box_no=NOPE"
                                                       << "main.line.wrongData";
        // the chosen counter is the line's: a tray of another one is refused, never taken for it
        QTest::newRow("metal on another counter's tray") << "K1"
                                                         << "sale_type_no=4;discount=1"
                                                         << "ser_no=MTR;wgt=1;return_wgt=1;store_no=C1;box_no=C3T1"
                                                         << "main.line.notUnder";
        // a goods line's tray is one its piece stands on: another counter's is named as that counter's
        QTest::newRow("a piece on another counter's tray") << "K1"
                                                           << "sale_type_no=4;discount=1;box_no=C3T1"
                                                           << ""
                                                           << "main.line.notUnder";
        QTest::newRow("metal without tray") << "K1"
                                            << "sale_type_no=4;discount=1"
                                            << "ser_no=MTR;wgt=1;return_wgt=1"
                                            << "goodsSale.return.selectBox";
    }

    void saveRefuses()
    {
        QFETCH(QString, cust);
        QFETCH(QString, line);
        QFETCH(QString, metal);
        QFETCH(QString, key);
        const int before = scalar("select count(*) from tbGoodsWholesale").toInt();
        QList<Line> metalLines;
        if (!metal.isEmpty())
            metalLines << goodsLine({}, metal);
        QString got;
        QVERIFY(save({goodsLine("W3", line)}, &got, cust, metalLines).isEmpty());
        QCOMPARE(got, key);
        QCOMPARE(scalar("select count(*) from tbGoodsWholesale").toInt(), before);
    }

    // A return takes back no more than is left of the sold line, in count and in weight; the server
    // refuses the rest, also when two returns of one line are checked one after the other.
    void returnsWithinWhatIsLeft()
    {
        QString key;
        const QString sold =
            save({goodsLine("B1", "qty=4;wgt=4;sale_type_no=4;sale_prc=100;discount=1;sale_amt=400;amt=400")},
                 &key);
        QVERIFY2(!sold.isEmpty(), qPrintable(key));
        QCOMPARE(check(sold, 1), QString());
        auto back = [&](const QString& qty, const QString& wgt) {
            return goodsLine(
                "B1", QStringLiteral("qty=-%1;wgt=-%2;box_no=C1T1;goods_sale_no=%3;goods_sale_seq_no=1")
                          .arg(qty, wgt, sold));
        };
        QVERIFY(save({back("5", "4")}, &key).isEmpty());
        QCOMPARE(key, QStringLiteral("main.goodsSale.noSale"));
        QVERIFY(save({back("1", "5")}, &key).isEmpty());
        QCOMPARE(key, QStringLiteral("main.goodsSale.noSale"));
        // the dialog's query shows what is left
        auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsWholeSaleReturn_Get"),
                                                            {QStringLiteral("ser_no"), QStringLiteral("B1")});
        QVERIFY(rs && rs->count() == 1);
        QCOMPARE(rs->value(0, QStringLiteral("qty")).toDouble(), 4.0);
        QCOMPARE(rs->value(0, QStringLiteral("cust_name")).toString(), QStringLiteral("金店甲"));
        const QString a = save({back("3", "3")}, &key);
        QVERIFY2(!a.isEmpty(), qPrintable(key));
        const QString b = save({back("3", "3")}, &key);
        QVERIFY2(!b.isEmpty(), qPrintable(key));
        // the money of a return is the sold line's in proportion
        QCOMPARE(scalar("select amt::numeric(18,2)::text from tbGoodsWholesale_dtl where bill_no = $1", {a}),
                 QStringLiteral("-300.00"));
        QCOMPARE(check(a, 1), QString());
        QCOMPARE(check(b, 1), QStringLiteral("main.goodsSale.noSale"));
        QCOMPARE(check(sold, 0), QStringLiteral("main.bill.referenced"));
        QCOMPARE(check(a, 0), QString());
        QCOMPARE(check(sold, 0), QString());
    }

    // Two refused wholesale bills spend no number: the bill stored after them takes the next one.
    void refusedBillsSpendNoNumber()
    {
        QString key;
        const QString line = QStringLiteral("qty=1;wgt=1;sale_type_no=4;sale_prc=100;discount=1;sale_amt=100;amt=100");
        const QString first = save({goodsLine("B1", line)}, &key);
        QVERIFY2(!first.isEmpty(), qPrintable(key));
        QVERIFY(save({}, &key).isEmpty());
        QVERIFY(save({goodsLine("B1", line)}, &key, QStringLiteral("NOSUCH")).isEmpty());
        const QString next = save({goodsLine("B1", line)}, &key);
        QCOMPARE(next, QStringLiteral("PF%1").arg(first.mid(2).toLongLong() + 1, 8, 10, QChar(u'0')));
        testdb::superValue(db, "delete from tbGoodsWholesale where bill_no in ($1, $2) returning 1", {first, next});
    }

    // A customer brings back only what he bought: a return on another customer's bill is refused at
    // save, and the return query of his bill does not offer another customer's lines.
    void returnsOnlyOfTheBillsCustomer()
    {
        QString key;
        const QString sold =
            save({goodsLine("B1", "qty=2;wgt=2;sale_type_no=4;sale_prc=100;discount=1;sale_amt=200;amt=200")}, &key);
        QVERIFY2(!sold.isEmpty(), qPrintable(key));
        QCOMPARE(check(sold, 1), QString());
        const Line back = goodsLine(
            "B1", QStringLiteral("qty=-1;wgt=-1;box_no=C1T1;goods_sale_no=%1;goods_sale_seq_no=1").arg(sold));
        const int bills = scalar("select count(*) from tbGoodsWholesale").toInt();
        QVERIFY(save({back}, &key, QStringLiteral("K0")).isEmpty());
        QCOMPARE(key, QStringLiteral("goodsWholesale.return.otherCustomer"));
        QCOMPARE(scalar("select count(*) from tbGoodsWholesale").toInt(), bills);
        const auto offered = [&](const QString& cust) {
            auto rs = SharedHelper().ExecuteQueryWithParamArray(QStringLiteral("sp_GoodsWholeSaleReturn_Get"),
                                                                {QStringLiteral("bill_no"), sold,
                                                                 QStringLiteral("cust_no"), cust});
            return rs ? rs->count() : -1;
        };
        QCOMPARE(offered(QStringLiteral("K0")), 0);
        QCOMPARE(offered(QStringLiteral("K1")), 1);
        const QString own = save({back}, &key, QStringLiteral("K1"));
        QVERIFY2(!own.isEmpty(), qPrintable(key));
        QCOMPARE(check(own, 1), QString());
        QCOMPARE(check(own, 0), QString());
        QCOMPARE(check(sold, 0), QString());
    }

    // A clerk takes back only wholesale sales of the shops his rights reach, the return query's
    // scope: a sale of the branch named by its bill and line is refused at his save, and at his check
    // of a return head office saved, with nothing put back into stock.
    void returnsOnlyOfShopsInReach()
    {
        const char* const branchSale = R"SQL(
set role tavaro_owner;
insert into tbDept (dept_no, dept_name, dept_level, dept_level1) values ('D010102', '分店', 'D0101', 'D01')
on conflict do nothing;
insert into tbRole (role_no, role_name) values ('WCLERK', '批发员');
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no)
  values ('WC', '批发员', crypt('wc-pass', gen_salt('bf', 4)), 'D010101', 'WCLERK');
insert into tbRoleRight (role_no, model_no, allow_run, allow_add, allow_edit, allow_check)
  values ('WCLERK', 'frmGoodsWholesale', -1, -1, -1, -1);
insert into tbGoodsWholesale (bill_no, dept_no, cust_no, check_status) values ('PF9002', 'D010102', 'K1', 1);
insert into tbGoodsWholesale_dtl (bill_no, seq_no, ser_no, goods_name, stock_manage_no, qty, wgt, cost, amt, sale_amt)
  values ('PF9002', 1, 'B1', '耳钉', 0, 2, 2, 200, 200, 200);
)SQL";
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(branchSale), &err), qPrintable(err));
        const QString clerk = testdb::superValue(db, "select session_token from sp_user_login('WC', 'wc-pass', 'test')")
                                  .toString();
        QVERIFY(!clerk.isEmpty());
        const Line head{{"bill_date", QDate::currentDate().toString(Qt::ISODate)}, {"dept_no", "D010101"},
                        {"cust_no", "K1"}, {"balance_type_no", "01"}, {"metal_prc", "380"}};
        const Line back = goodsLine("B1", QStringLiteral("qty=-1;wgt=-1;box_no=C1T1;goods_sale_no=PF9002;goods_sale_seq_no=1"));
        const QString stock = scalar("select sum(qty)::text from tbGoodsStock where ser_no = 'B1'");
        auto c = testdb::clientConnection(db, clerk);
        auto saved = c->exec(QStringLiteral("select count(*) from sp_goodswholesale_oprt(operatemode => 'NEW', keyvalue => 'PF', "
                                            "main => $1, grid => $2, metal => '<ROOT></ROOT>')"),
                             {testdb::requestDoc({head}), testdb::requestDoc({back})});
        QVERIFY(!saved.ok);
        QCOMPARE(saved.error.hint, QStringLiteral("goodsSale.return.noSale"));
        QString key;
        const QString bill = save({back}, &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        auto checked = c->exec(QStringLiteral("select count(*) from sp_goodswholesale_check(keyvalue => $1, check_value => 1)"),
                               {bill});
        QVERIFY(!checked.ok);
        QCOMPARE(checked.error.hint, QStringLiteral("goodsSale.return.noSale"));
        QCOMPARE(scalar("select sum(qty)::text from tbGoodsStock where ser_no = 'B1'"), stock);
        scalar("delete from tbGoodsWholesale where bill_no = $1 returning 1", {bill});
    }

    // The wholesale bill's own pricing holds on the server: a label line at its label price less
    // the customer's discount, a line by weight at the customer's terms (the day's price of its metal,
    // 400, less his 10 %: 360 a gram) and not below them by a discount on top. A line below them is
    // saved and held: its check is refused until a supervisor authorises it; a line below zero is
    // refused at once.
    void linesWithinTheWholesalePricing_data()
    {
        QTest::addColumn<QString>("ser");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("atSave");
        QTest::addColumn<QString>("atCheck");
        QTest::newRow("label price within the customer's discount")
            << "W2" << "sale_type_no=4;sale_prc=1000;discount=0.9;sale_amt=1000;amt=900" << "" << "";
        QTest::newRow("below the label price") << "W2" << "sale_type_no=4;sale_prc=500;discount=1;sale_amt=500;amt=500"
                                               << "" << "selling.price.belowPolicy";
        QTest::newRow("below the customer's discount")
            << "W2" << "sale_type_no=4;sale_prc=1000;discount=0.8;sale_amt=1000;amt=800" << ""
            << "goodsSale.discount.limit";
        QTest::newRow("gold at the customer's terms")
            << "W1" << "sale_type_no=1;sale_prc=360;discount=1;sale_amt=3600;amt=3600" << "" << "";
        QTest::newRow("gold below the customer's terms")
            << "W1" << "sale_type_no=1;sale_prc=350;discount=1;sale_amt=3500;amt=3500" << ""
            << "selling.price.belowPolicy";
        QTest::newRow("gold at his terms and his discount again")
            << "W1" << "sale_type_no=1;sale_prc=380;discount=0.9;sale_amt=3800;discount_amt=380;amt=3420" << ""
            << "selling.amt.belowPolicy";
        QTest::newRow("negative amount") << "W2" << "sale_type_no=4;sale_prc=1000;discount=1;sale_amt=-1;amt=-1"
                                         << "selling.line.negative" << "";
    }
    void linesWithinTheWholesalePricing()
    {
        QFETCH(QString, ser);
        QFETCH(QString, line);
        QFETCH(QString, atSave);
        QFETCH(QString, atCheck);
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbGoldPrice (price_date, metal_no, price) "
                                                     "values (current_date, 'AU', 400)")).ok);
        QString got;
        const QString bill = save({goodsLine(ser, line)}, &got);
        const QString checked = bill.isEmpty() ? QString() : check(bill, 1);
        QVERIFY(testdb::superExec(db, QStringLiteral("delete from tbGoldPrice where price_date = current_date")).ok);
        QCOMPARE(got, atSave);
        QCOMPARE(bill.isEmpty(), !atSave.isEmpty());
        QCOMPARE(checked, atCheck);
        if (!bill.isEmpty()) {
            if (atCheck.isEmpty())
                QCOMPARE(check(bill, 0), QString());
            testdb::superValue(db, "delete from tbGoodsWholesale where bill_no = $1 returning 1", {bill});
        }
    }

    // A floor is never voided by a figure it is measured by left at 0: a piece by the gram whose stock
    // holds no metal weight is refused at the save naming the line's metal weight. Once the piece
    // carries its metal weight it is judged on it: at the customer's terms it is saved and checked.
    void floorFigureLeftAtZero()
    {
        QVERIFY(testdb::superScript(
            db, QStringLiteral(
                    "set role tavaro_owner;"
                    "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, "
                    "sale_type_no, "
                    "                     stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, "
                    "sale_wage, cost) "
                    "  values ('W0', 'G1', '足金手镯', '01', 'AU', 'R', 1, 4, -1, 0, 10, 0, 0, 0, 3000);"
                    "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, "
                    "metal_wgt, cost) "
                    "  values ('W0', 'D010101', 'C1', 'C1T1', -1, 1, 10, 0, 3000);")));
        const auto gone = qScopeGuard([this] {
            scalar("delete from tbGoodsWholesale where bill_no in (select bill_no from tbGoodsWholesale_dtl "
                   "where ser_no = 'W0') returning 1");
            scalar("delete from tbGoodsStock where ser_no = 'W0' returning 1");
            scalar("delete from tbGoods where ser_no = 'W0' returning 1");
        });
        // whatever metal weight the till sends, the piece's own is what the line sells
        QString key;
        QCOMPARE(
            save({goodsLine(
                     QStringLiteral("W0"),
                     QStringLiteral("sale_type_no=1;metal_wgt=10;sale_prc=380;discount=1;sale_amt=0;amt=0"))},
                 &key),
            QString());
        QCOMPARE(key, QStringLiteral("selling.line.noMetalWgt"));
        QCOMPARE(scalar("select count(*) from tbGoodsWholesale_dtl where ser_no = 'W0'"),
                 QStringLiteral("0"));
        scalar("update tbGoodsStock set metal_wgt = 10 where ser_no = 'W0' returning 1");
        const QString bill =
            save({goodsLine(QStringLiteral("W0"),
                            QStringLiteral("sale_type_no=1;sale_prc=360;discount=1;sale_amt=3600;amt=3600"))},
                 &key);
        QVERIFY2(!bill.isEmpty(), qPrintable(key));
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(check(bill, 0), QString());
    }

    // A till sending its own figures for the customer's metal and for a piece by the gram: the server
    // prices the metal as a retail trade-in (weight, loss, the bill's gold price, labour per gram) and
    // stores its own figures; a gold price above what the metal is worth today (400 a gram), or for a
    // metal without a day's price, holds the bill for a supervisor; labour below 0, above the price or
    // not what its weight and rate make is refused; a piece of a metal without a day's price has no
    // floor in the till's gold price: the price list's, where it has one, else held.
    void customersMetalAndGoldOnTheServer_data()
    {
        QTest::addColumn<QString>("gold");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("metal");
        QTest::addColumn<QString>("atSave");
        QTest::addColumn<QString>("stored"); // the metal line's labour and value as the server keeps them
        QTest::addColumn<QString>("atCheck");
        const QString label = QStringLiteral("W2|sale_type_no=4;sale_prc=1000;discount=0.9;sale_amt=1000;amt=900");
        const QString tenGrams = QStringLiteral("ser_no=MTR;box_no=C1T1;wgt=10;loss_rate=2;return_wgt=9.8");
        QTest::newRow("metal at its day's price") << "380" << label << tenGrams + ";return_wage=3;sum_wage=29.4" << ""
                                                  << "29.40 3724.00" << "";
        QTest::newRow("metal above its day's price") << "420" << label << tenGrams + ";return_wage=3;sum_wage=29.4"
                                                     << "" << "29.40 4116.00" << "goodsSale.tradeIn.aboveGold";
        QTest::newRow("metal without a day's price")
            << "380" << label << "ser_no=MPT;box_no=C1T1;wgt=10;loss_rate=0;return_wgt=10;return_wage=0;sum_wage=0" << ""
            << "0.00 3800.00" << "goodsSale.tradeIn.noDayPrice";
        QTest::newRow("labour per gram below 0") << "380" << label << tenGrams + ";return_wage=-3;sum_wage=-29.4"
                                                 << "goodsSale.tradeIn.wageValue" << "" << "";
        QTest::newRow("labour amount below 0") << "380" << label << tenGrams + ";return_wage=3;sum_wage=-100000"
                                               << "goodsWholesale.metal.wage" << "" << "";
        QTest::newRow("labour amount inflated") << "380" << label << tenGrams + ";return_wage=3;sum_wage=99999"
                                                << "goodsWholesale.metal.wage" << "" << "";
        QTest::newRow("labour above the gold price") << "380" << label << tenGrams + ";return_wage=500;sum_wage=4900"
                                                     << "goodsSale.tradeIn.wageAbovePrice" << "" << "";
        QTest::newRow("more accepted than the loss leaves")
            << "380" << label << "ser_no=MTR;box_no=C1T1;wgt=10;loss_rate=2;return_wgt=10"
            << "goodsSale.tradeIn.returnWgt" << "" << "";
        QTest::newRow("18K gold at a gold price of 1")
            << "1" << "W750|sale_type_no=16;sale_prc=1;metal_wgt=2.41;label_prc=500;metal_amt=2.41;sale_amt=502.41;"
                      "discount=0.9;discount_amt=50;amt=452.41"
            << "" << "" << "" << "selling.price.noDayPrice";
        // the shop's price list prices 18K gold at 400 a gram: his terms are 360
        QTest::newRow("18K gold within the price list's terms")
            << "380" << "W750|sale_type_no=16;sale_prc=380;metal_wgt=2.41;label_prc=500;metal_amt=915.8;sale_amt=1415.8;"
                        "discount=0.9;discount_amt=50;amt=1365.8;list=400"
            << "" << "" << "" << "";
        QTest::newRow("18K gold below the price list's terms")
            << "300" << "W750|sale_type_no=16;sale_prc=300;metal_wgt=2.41;label_prc=500;metal_amt=723;sale_amt=1223;"
                        "discount=0.9;discount_amt=50;amt=1173;list=400"
            << "" << "" << "" << "selling.price.belowPolicy";
    }
    void customersMetalAndGoldOnTheServer()
    {
        QFETCH(QString, gold);
        QFETCH(QString, goods);
        QFETCH(QString, metal);
        QFETCH(QString, atSave);
        QFETCH(QString, stored);
        QFETCH(QString, atCheck);
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'AU750', '18K金') on conflict do nothing;"
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                     "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values "
                     "('W750', 'G5', '18K金吊坠', '01', 'AU750', 'R', 16, 4, -1, 0, 2.41, 2.41, 500, 0, 300), "
                     "('MPT', 'M2', '旧铂金', '01', 'PT', '', 1, 3, 0, 0, 0, 0, 0, 0, 0) on conflict do nothing;"
                     "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) "
                     "select 'W750', 'D010101', 'C1', 'C1T1', -1, 1, 2.41, 2.41, 300 "
                     "where not exists (select 1 from tbGoodsStock where ser_no = 'W750');"),
                                     &err),
                 qPrintable(err));
        QList<Line> metalLines;
        if (!metal.isEmpty())
            metalLines << goodsLine({}, metal);
        Line line = goodsLine(goods.section(u'|', 0, 0), goods.section(u'|', 1));
        const QString list = line.take(QStringLiteral("list"));
        if (!list.isEmpty())
            QVERIFY2(testdb::superScript(db, QStringLiteral(
                         "set role tavaro_owner;"
                         "insert into tbGoodsPrice (bill_no, dept_no, check_status) values ('JG750', 'D010101', 1);"
                         "insert into tbGoodsPrice_dept (bill_no, seq_no, selected, dept_no) values ('JG750', 1, -1, 'D010101');"
                         "insert into tbGoodsPrice_dtl (bill_no, seq_no, metal_no, sale_prc, sale_wage) "
                         "values ('JG750', 1, 'AU750', %1, 0);").arg(list),
                                         &err),
                     qPrintable(err));
        const auto listGoes = qScopeGuard([this] { scalar("delete from tbGoodsPrice where bill_no = 'JG750' returning 1"); });
        QString got;
        const QString bill = save({line}, &got, QStringLiteral("K1"), metalLines, gold);
        QCOMPARE(got, atSave);
        if (bill.isEmpty())
            return;
        const auto gone = qScopeGuard([&] {
            check(bill, 0);
            scalar("delete from tbGoodsWholesale where bill_no = $1 and check_status = 0 returning 1", {bill});
        });
        if (!stored.isEmpty())
            QCOMPARE(scalar("select format('%s %s', sum_wage::numeric(18,2), cost::numeric(18,2)) "
                            "from tbGoodsWholesale_metal where bill_no = $1",
                            {bill}),
                     stored);
        QCOMPARE(check(bill, 1), atCheck);
        QCOMPARE(scalar("select check_status from tbGoodsWholesale where bill_no = $1", {bill}),
                 atCheck.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // Through the window as the clerk types: a bill at the customer's terms (金价 560, the day's 580
    // less his 10 % being 522) is saved and checked with no manager; one below them (500) is saved and
    // held, the manager named by the dialog's lines is asked at the save (not at hand: the bill waits)
    // and again at the check, where he authorises it and the bill is checked with the authorisation
    // recorded. Each figure as the database holds it.
    void billBelowTheCustomersTermsAuthorised()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                     "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost, unit_label_prc) values "
                     "('WT1', 'G1', '足金链', '01', 'AU', 'R', 1, 4, -1, 0, 10, 10, 0, 0, 5000, 0), "
                     "('WT2', 'G1', '足金链', '01', 'AU', 'R', 1, 4, -1, 0, 10, 10, 0, 0, 5000, 0);"
                     "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values "
                     "('WT1', 'D010101', 'C1', 'C1T1', -1, 1, 10, 10, 5000), ('WT2', 'D010101', 'C1', 'C1T1', -1, 1, 10, 10, 5000);"
                     "insert into tbGoldPrice (price_date, metal_no, price) values (current_date, 'AU', 580);"),
                                     &err),
                 qPrintable(err));
        const auto todaysPriceGoes = qScopeGuard(
            [this] { testdb::superExec(db, QStringLiteral("delete from tbGoldPrice where price_date = current_date")); });
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        const auto bill = [&](const char* ser, const char* goldPrice) {
            pressButton(*w, "cmdadd");
            chooseCustomer(*w, QStringLiteral("金店甲"));
            QVERIFY(user::type(w->Number(0), QString::fromLatin1(goldPrice)));
            QVERIFY(user::press(Qt::Key_Tab));
            scan(*w, QString::fromLatin1(ser));
            QCOMPARE(WholesaleLines::Text(*w->listGrid(), 0, QStringLiteral("ser_no")), QString::fromLatin1(ser));
        };

        bill("WT1", "560");
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString atTerms = w->KeyControl()->text().trimmed();
        pressButton(*w, "cmdcheck");
        QCOMPARE(rec->dialogsShown, QStringList{});
        // the check's own question is all the clerk is asked
        QVERIFY2(rec->texts().size() == 1 && rec->texts().first().contains(atTerms), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar("select format('%s %s %s', h.check_status, l.sale_prc::numeric(18,2), h.amt::numeric(18,2)) "
                        "from tbGoodsWholesale h join tbGoodsWholesale_dtl l using (bill_no) where bill_no = $1",
                        {atTerms}),
                 QStringLiteral("1 560.00 5600.00"));

        bill("WT2", "500");
        QStringList asked;
        // The manager's dialog over the bill, by its keys: each (number, password) tried in turn; a refused
        // one leaves it open and emptied for the next; none at all gives it up by Esc.
        const auto manager = [&](const QList<std::pair<QString, QString>>& tries) {
            return [&, tries](QDialog& d) {
                QCOMPARE(d.parentWidget(), static_cast<QWidget*>(w.get()));
                asked << user::find(&d, QStringLiteral("lblWhat"))->property("text").toString();
                for (const auto& [user, password] : tries) {
                    QCOMPARE(user::focusedName(), QStringLiteral("txtUserNo"));
                    QVERIFY(user::typeHere(user));
                    QVERIFY(user::press(Qt::Key_Return));
                    QVERIFY(user::typeHere(password));
                    QVERIFY(user::press(Qt::Key_Return));
                }
                if (d.isVisible())
                    QVERIFY(user::press(Qt::Key_Escape));
            };
        };
        // the desktop activates the bill a moment after the dialog closes; the bill's keys work at once
        rec->activationGap = true;
        const auto keysInBill = [&] {
            QTest::qWait(20);
            QWidget* f = QApplication::focusWidget();
            return f && (f == w.get() || w->isAncestorOf(f));
        };
        rec->clear();
        rec->dialogActions.push_back(manager({}));
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString below = w->KeyControl()->text().trimmed();
        QVERIFY(below.startsWith(u"PF") && below != atTerms);
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsSale.auth.waiting"), {below, QStringLiteral("批发单")})});
        QCOMPARE(scalar("select format('%s %s', check_status, amt::numeric(18,2)) from tbGoodsWholesale where bill_no = $1",
                        {below}),
                 QStringLiteral("0 5000.00"));
        QVERIFY(keysInBill());
        // F9: a wrong password first (told, the dialog stays for the next try), then the manager's
        rec->clear();
        rec->dialogActions.push_back(manager({{QStringLiteral("M1"), QStringLiteral("wrong")},
                                              {QStringLiteral("M1"), QStringLiteral("m1-pass")}}));
        QVERIFY(user::press(Qt::Key_F9));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QCOMPARE(rec->texts().value(0), SharedHelper().GetLocalMessage(52001));
        QCOMPARE(asked.size(), 2);
        for (const QString& text : asked)
            QVERIFY2(text.contains(below) && text.contains(QStringLiteral("WT2")) && text.contains(QStringLiteral("500"))
                         && text.contains(QStringLiteral("522")),
                     qPrintable(text));
        QVERIFY(keysInBill());
        QCOMPARE(scalar("select check_status from tbGoodsWholesale where bill_no = $1", {below}), QStringLiteral("1"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no in ('WT1', 'WT2')"), QStringLiteral("0"));
        QCOMPARE(scalar("select string_agg(format('%s %s<%s by %s', what, value::numeric(18,0), allowed::numeric(18,0), "
                        "granted_by), '; ' order by what) from tbSellingOverride where bill_no = $1",
                        {below}),
                 QStringLiteral("amt 5000<5220 by M1; sale_prc 500<522 by M1"));
        closeByKeys(std::move(w));
    }

    // The customer's metal typed in the window as the manager takes it in: at a gold price within
    // what gold is worth today (380, the day's 400) the bill is saved and checked by him alone; at a
    // raised price (420) it is saved and held, the supervisor is asked (not at hand: the bill waits),
    // and at the check the dialog names the metal line, its price and the day's price; he authorises
    // it and the bill is checked, the metal in stock at its tray, the authorisation recorded.
    void customersMetalHeldAboveItsDayPrice()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                     "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost, unit_label_prc) values "
                     "('WM1', 'G1', '足金链', '01', 'AU', 'R', 1, 4, -1, 0, 10, 10, 0, 0, 3800, 0), "
                     "('WM2', 'G1', '足金链', '01', 'AU', 'R', 1, 4, -1, 0, 10, 10, 0, 0, 3800, 0);"
                     "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values "
                     "('WM1', 'D010101', 'C1', 'C1T1', -1, 1, 10, 10, 3800), ('WM2', 'D010101', 'C1', 'C1T1', -1, 1, 10, 10, 3800);"
                     "insert into tbGoldPrice (price_date, metal_no, price) values (current_date, 'AU', 400);"),
                                     &err),
                 qPrintable(err));
        const auto todaysPriceGoes = qScopeGuard(
            [this] { testdb::superExec(db, QStringLiteral("delete from tbGoldPrice where price_date = current_date")); });
        const QString metalBefore = scalar("select coalesce(sum(wgt), 0)::numeric(18,1) from tbGoodsStock where ser_no = 'MTR'");
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        const auto bill = [&](const char* ser, const char* goldPrice) {
            pressButton(*w, "cmdadd");
            chooseCustomer(*w, QStringLiteral("金店甲"));
            QVERIFY(user::type(w->Number(0), QString::fromLatin1(goldPrice)));
            QVERIFY(user::press(Qt::Key_Tab));
            scan(*w, QString::fromLatin1(ser));
            QVERIFY(user::clickTab(w.get(), QStringLiteral("C1Tab1"), QStringLiteral("旧料")));
            tav::Grid& metalGrid = *w->GridNamed(QStringLiteral("listMetal"));
            type(metalGrid, 0, "ser_no", QStringLiteral("MTR"));
            typeLine(metalGrid, 0, QStringLiteral("store_no=C1;box_no=C1T1;wgt=10;loss_rate=2;return_wage=3"));
        };

        bill("WM1", "380");
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString atDayPrice = w->KeyControl()->text().trimmed();
        pressButton(*w, "cmdcheck");
        QCOMPARE(rec->dialogsShown, QStringList{});
        QCOMPARE(scalar("select format('%s %s', check_status, amt::numeric(18,2)) from tbGoodsWholesale where bill_no = $1",
                        {atDayPrice}),
                 QStringLiteral("1 105.40")); // 3,800 + 29.40 labour - 9.8 g at 380

        bill("WM2", "420");
        QStringList asked;
        rec->clear();
        rec->dialogActions.push_back(supervisorAsked(asked, QString(), QString()));
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString raised = w->KeyControl()->text().trimmed();
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsSale.auth.waiting"),
                                                                       {raised, QStringLiteral("批发单")})});
        QVERIFY(rec->texts().first().startsWith(QStringLiteral("批发单")));
        QCOMPARE(scalar("select format('%s %s %s', h.check_status, m.sum_wage::numeric(18,2), m.cost::numeric(18,2)) "
                        "from tbGoodsWholesale h join tbGoodsWholesale_metal m using (bill_no) where bill_no = $1",
                        {raised}),
                 QStringLiteral("0 29.40 4116.00"));
        rec->clear();
        rec->dialogActions.push_back(supervisorAsked(asked, QStringLiteral("M1"), QStringLiteral("m1-pass")));
        pressButton(*w, "cmdcheck");
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QCOMPARE(asked.size(), 2);
        for (const QString& text : asked)
            QVERIFY2(text.contains(raised) && text.contains(QStringLiteral("批发单")) && text.contains(QStringLiteral("旧料第1行"))
                         && text.contains(QStringLiteral("MTR")) && text.contains(QStringLiteral("420"))
                         && text.contains(QStringLiteral("400")),
                     qPrintable(text));
        QCOMPARE(scalar("select check_status from tbGoodsWholesale where bill_no = $1", {raised}), QStringLiteral("1"));
        QCOMPARE(scalar("select string_agg(format('%s %s>%s by %s', what, value::numeric(18,0), allowed::numeric(18,0), "
                        "granted_by), '; ') from tbSellingOverride where bill_no = $1",
                        {raised}),
                 QStringLiteral("tradein_prc 420>400 by M1"));
        QCOMPARE(scalar("select (coalesce(sum(wgt), 0) - $1::numeric)::numeric(18,1) from tbGoodsStock where ser_no = 'MTR'",
                        {metalBefore}),
                 QStringLiteral("19.6"));
        w->close();
    }

    // A fee item is charged on a wholesale bill as on a retail sale (a trade customer pays engraving
    // too): scanned, it comes from its own record at its fee less the customer's discount, a line each
    // time it is scanned, never from stock; the bill saves and checks with it and nothing leaves stock.
    void feeItemOnWholesale()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbGoods (ser_no, type, goods_id, goods_name, sale_type_no, is_single, status, label_prc) "
                     "values ('FEEW', 'fee', 'G1', '刻字费', 0, 0, 1, 30) on conflict do nothing;"),
                                     &err),
                 qPrintable(err));
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        chooseCustomer(*w, QStringLiteral("金店甲"));
        rec->clear();
        scan(*w, QStringLiteral("FEEW"));
        scan(*w, QStringLiteral("FEEW"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 2);
        for (int row : {0, 1})
            QCOMPARE(differences(*w->listGrid(), row, QStringLiteral("qty=1;sale_prc=30;discount=0.9;amt=27")), QString());
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select string_agg(format('%s %s %s', ser_no, box_no, amt::numeric(18,2)), ', ' order by seq_no) "
                        "from tbGoodsWholesale_dtl where bill_no = $1", {bill}),
                 QStringLiteral("FEEW  27.00, FEEW  27.00"));
        w->close();
        QCOMPARE(check(bill, 1), QString());
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'FEEW'"), QStringLiteral("0"));
        QCOMPARE(check(bill, 0), QString());
    }

    // The demo's wholesale bill, as its clerk finds it when she opens the window: a gold piece by the
    // gram at 金价 560 (广州金辉珠宝行's terms: the day's 580 less his 5 %) and a piece at its label
    // price less his discount, both still in 天河店; she checks it herself, nobody else is asked, the
    // pieces leave the shop and the customer owes the bill.
    void demoBillCheckedByItsClerk()
    {
        const QString demo = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(demo), 1);
        QVERIFY(!testdb::login(QStringLiteral("E0002"), testdb::env().demoPassword).isEmpty());
        SetOperatorNo(QStringLiteral("E0002"));
        ReleaseSharedHelper();
        const auto backToTheShop = qScopeGuard([this] {
            testdb::connectShared(db);
            testdb::login();
            SetOperatorNo(QStringLiteral("ADMIN"));
            ReleaseSharedHelper();
        });
        const auto value = [&demo](const QString& sql) { return testdb::superValue(demo, sql).toString(); };
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QCOMPARE(w->KeyControl()->text().trimmed(), QStringLiteral("PF00000001"));
        QVERIFY(w->Handler().isView());
        QCOMPARE(WholesaleLines::Number(*w->listGrid(), 0, QStringLiteral("sale_prc")).rounded(2).toString(),
                 QStringLiteral("560.00"));
        QVERIFY(w->Lines().UsesGoldPrice(0));
        pressButton(*w, "cmdcheck");
        QCOMPARE(rec->dialogsShown, QStringList{});
        QVERIFY2(rec->texts().size() == 1 && rec->texts().first().contains(QStringLiteral("PF00000001")),
                 qPrintable(rec->texts().join(u'|')));
        QCOMPARE(value("select format('%s %s', check_status, check_man) from tbGoodsWholesale where bill_no = 'PF00000001'"),
                 QStringLiteral("1 E0002"));
        QCOMPARE(value("select count(*) from tbGoodsStock s join tbGoodsWholesale_dtl l on l.ser_no = s.ser_no "
                       "where l.bill_no = 'PF00000001'"),
                 QStringLiteral("0"));
        QCOMPARE(value("select string_agg(format('%s %s', f.cust_no, (f.amt * f.sign)::numeric(18,2)), ', ') "
                       "from tbCustAccountFlow f where f.bill_no = 'PF00000001'"),
                 value("select format('C00003 %s', amt::numeric(18,2)) from tbGoodsWholesale where bill_no = 'PF00000001'"));
        w->close();
    }

    // A self-service line below the selling policy (half off, the policy allowing 0.8 for its goods
    // type), typed in the window: the bill is saved and held, not refused; the window asks the manager
    // at once, he authorises it, and the clerk's check then passes with the authorisation recorded.
    void selfSaleBelowPolicyHeldForAManager()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbKind_dtl (type_no, kind_no, kind_name) values ('goods_type', '02', '素金') "
                     "on conflict do nothing;"
                     "insert into tbDiscount (bill_no, dept_no, begin_date, end_date, check_status) values "
                     "('ZKSELF', 'D010101', current_date - 1, current_date + 1, 1);"
                     "insert into tbDiscount_dept (bill_no, seq_no, selected, dept_no) values ('ZKSELF', 1, -1, 'D010101');"
                     "insert into tbDiscount_dtl (bill_no, seq_no, goods_type_no, default_dis, max_dis) "
                     "values ('ZKSELF', 1, '02', 1, 0.8);"),
                                     &err),
                 qPrintable(err));
        const auto noPolicy =
            qScopeGuard([this] { testdb::superExec(db, QStringLiteral("delete from tbDiscount where bill_no = 'ZKSELF'")); });
        tav::ScopedRecordingDialogs rec;
        auto w = openSelfSale();
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        typeLine(*w->listGrid(), 0,
                 QStringLiteral("goods_name=金手镯;goods_type_no=02;qty=1;sale_amt=1000;discount=0.5"));
        QCOMPARE(differences(*w->listGrid(), 0, QStringLiteral("discount_amt=500;amt=500")), QString());
        QString asked;
        rec->clear();
        rec->activationGap = true; // the desktop activates the bill a moment after the dialog closes
        rec->dialogActions.push_back([&](QDialog& d) {
            QCOMPARE(d.parentWidget(), static_cast<QWidget*>(w.get()));
            asked = user::find(&d, QStringLiteral("lblWhat"))->property("text").toString();
            QVERIFY(user::type(&d, QStringLiteral("txtUserNo"), QStringLiteral("M1")));
            QVERIFY(user::type(&d, QStringLiteral("txtPassword"), QStringLiteral("m1-pass")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QVERIFY2(asked.contains(bill) && asked.contains(QStringLiteral("0.8")), qPrintable(asked));
        QCOMPARE(scalar("select format('%s %s', check_status, sum_amt::numeric(18,2)) from tbGoodsSelfSale "
                        "where bill_no = $1",
                        {bill}),
                 QStringLiteral("0 500.00"));
        // the bill's keys work at once: F9 checks it, Ctrl+Q closes it
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QTest::qWait(20);
        QVERIFY(user::press(Qt::Key_F9));
        QCOMPARE(rec->dialogsShown, QStringList{});
        QCOMPARE(scalar("select check_status from tbGoodsSelfSale where bill_no = $1", {bill}), QStringLiteral("1"));
        QCOMPARE(scalar("select format('%s by %s', what, granted_by) from tbSellingOverride where bill_no = $1", {bill}),
                 QStringLiteral("discount by M1"));
        closeByKeys(std::move(w));
    }

    // Two bills of one piece checked at the same moment: one wins, the piece is taken once and the
    // customer owes once.
    void twoBillsOfOnePieceAtOnce()
    {
        const QString a = save({goodsLine("W1", "sale_type_no=1;sale_prc=380;discount=1;amt=3800")});
        const QString b = save({goodsLine("W1", "sale_type_no=1;sale_prc=380;discount=1;amt=3800")});
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        const QString sql = QStringLiteral(
            "select * from sp_goodswholesale_check(operator => $1, keyvalue => $2, check_value => $3)");
        int ok = 0;
        QStringList refused;
        for (const auto& r :
             testdb::concurrently(db, {{token, sql, {QString(), a, 1}}, {token, sql, {QString(), b, 1}}})) {
            if (r.ok)
                ++ok;
            else
                refused << r.error.hint;
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, QStringList{QStringLiteral("main.billCheck.errorStock")});
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'W1'"), QStringLiteral("0"));
        QCOMPARE(scalar("select count(*) from tbCustAccountFlow where bill_no in ($1, $2)", {a, b}),
                 QStringLiteral("1"));
    }

    // ---- the self-service sale ----

    void selfSaleRules_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a typed 0 discount is none") << "sale_amt=500;discount=0"
                                                    << "DISCOUNT"
                                                    << "discount=1;discount_amt=0;amt=500";
        QTest::newRow("discount") << "sale_amt=500;discount=0.8"
                                  << "DISCOUNT"
                                  << "discount_amt=100;amt=400";
        QTest::newRow("amount") << "sale_amt=500;amt=450;discount=1"
                                << "AMT"
                                << "discount_amt=50;discount=0.9";
        QTest::newRow("discount amount") << "sale_amt=500;discount_amt=50;discount=1"
                                         << "DISCOUNT_AMT"
                                         << "amt=450;discount=0.9";
        QTest::newRow("gold price") << "metal_prc=400;metal_wgt=2;mstone_wgt=0.5;astone_wgt=0.25"
                                    << "METAL_PRC"
                                    << "wgt=2.75;metal_amt=800";
        // the discount and the amount due follow every change of the sale amount
        QTest::newRow("labour after a discount") << "sale_prc=1000;sale_wage=200;discount=0.9;discount_amt=100;amt=900"
                                                 << "SALE_WAGE"
                                                 << "sale_amt=1200;discount_amt=120;amt=1080";
        QTest::newRow("sale price without a discount yet") << "sale_prc=300;sale_wage=20;discount_prc=10;amt=7"
                                                           << "SALE_PRC"
                                                           << "sale_amt=310;discount=1;discount_amt=0;amt=310";
        QTest::newRow("cost from the line's columns") << "stone_cost=100;sum_wage=20;metal_amt=800"
                                                      << "SUM_WAGE"
                                                      << "cost=920";
    }

    void selfSaleRules()
    {
        QFETCH(QString, line);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        tav::Grid grid;
        SelfSaleLines::AddColumns(grid);
        SelfSaleLines self(grid);
        put(grid, 0, line);
        QVERIFY(self.Recalculate(0, field));
        const QString diff = differences(grid, 0, expected);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Serials follow the prefix template with the date on which they are made; a line that has one keeps
    // it; a goods type typed with a quote finds nothing and changes nothing.
    void selfSaleSerialNumbers()
    {
        // the series of those months count already: the server starts a series only for a prefix its
        // template gives today
        QVERIFY(testdb::superExec(db, QStringLiteral("insert into tbNumber (name, pre_char, last_no) values "
                                                     "('SerNo', '2403AU', 0), ('SerNo', '2403PT', 0), ('SerNo', '2404AU', 0)"))
                    .ok);
        tav::Grid grid;
        SelfSaleLines::AddColumns(grid);
        SelfSaleLines self(grid);
        QDate day(2024, 3, 5);
        SetHelperClock([&day] { return day; });
        put(grid, 0, QStringLiteral("goods_name=戒指;metal_no=AU"));
        put(grid, 1, QStringLiteral("goods_name=吊坠;metal_no=PT"));
        put(grid, 2, QStringLiteral("goods_name=旧;metal_no=AU;ser_no=KEEP1"));
        put(grid, 3, QStringLiteral("metal_no=AU"));
        QCOMPARE(self.AssignNewSerialNumbers(), 0);
        day = QDate(2024, 4, 1); // the program ran past midnight into another month
        put(grid, 4, QStringLiteral("goods_name=手镯;metal_no=AU"));
        QCOMPARE(self.AssignNewSerialNumbers(), 0);
        SetHelperClock({});
        QStringList sers;
        for (int row = 0; row < 5; ++row)
            sers << WholesaleLines::Text(grid, row, QStringLiteral("ser_no")).left(6);
        QCOMPARE(sers, (QStringList{"2403AU", "2403PT", "KEEP1", "", "2404AU"}));

        put(grid, 0, QStringLiteral("goods_type_no=01' or '1'='1;goods_type_name=x;goods_name=戒指"));
        self.FillGoodsTypeOfLine(0);
        QCOMPARE(WholesaleLines::Text(grid, 0, QStringLiteral("goods_type_name")), QStringLiteral("x"));
    }

    // A goods name typed into one line numbers every described line without a serial; the member picker's
    // choice and the totals go with the saved bill.
    void selfSaleWindow()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openSelfSale();
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        tav::Grid& g = *w->listGrid();
        typeLine(g, 0, QStringLiteral("goods_name=吊坠;metal_no=AU;qty=1;sale_amt=800;discount=1;amt=800"));
        typeLine(g, 1, QStringLiteral("metal_no=PT;qty=1;sale_amt=1200;discount=1;amt=1200"));
        type(g, 1, "goods_name", QStringLiteral("铂金戒指"));
        QVERIFY(!WholesaleLines::Text(g, 0, QStringLiteral("ser_no")).isEmpty());
        QVERIFY(WholesaleLines::Text(g, 1, QStringLiteral("ser_no")).contains(u"PT"));
        type(g, 1, "discount", QStringLiteral("0.9"));
        QCOMPARE(differences(g, 1, QStringLiteral("discount_amt=120;amt=1080")), QString());
        QCOMPARE(w->Number(4)->value()->rounded(2), *tav::Decimal::parse("1880"));
        // a card that ended yesterday, typed into 会员卡号: refused at the card in the till's words, the
        // keyboard staying on it, selected
        scalar("insert into tbVIP (vip_no, vip_name, dept_no, begin_date, end_date, check_status) values "
               "('VOLD', '过期会员', 'D010101', current_date - 30, current_date - 1, 1) on conflict do nothing returning 1");
        auto* card = qobject_cast<QLineEdit*>(user::find(w.get(), QStringLiteral("txtData"), 5));
        QVERIFY(card);
        rec->clear();
        QVERIFY(user::type(card, QStringLiteral("VOLD")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("会员卡VOLD的有效期到%1为止，已过期！")
                                               .arg(scalar("select to_char(current_date - 1, 'YYYY/MM/DD')"))});
        QCOMPARE(user::focused(), static_cast<QWidget*>(card));
        QCOMPARE(card->selectedText(), QStringLiteral("VOLD"));
        QVERIFY(user::type(card, QString()));
        // the picker's hand-back, of a card gone meanwhile: refused at once, the sale keeps no member
        rec->clear();
        w->SetVIP(QStringLiteral("V9"), QStringLiteral("没有的会员"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("会员卡V9不存在！")});
        QCOMPARE(user::find(w.get(), QStringLiteral("txtData"), 5)->property("text").toString(), QString());
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select format('%s %s', sum_qty::int, sum_amt::numeric(18,2)) from tbGoodsSelfSale "
                        "where bill_no = $1",
                        {bill}),
                 QStringLiteral("2 1880.00"));
        w->close();
    }

    // By keys on a small screen (the work area of 1024x768 beside the module tree): Tab from the header
    // comes into the lines on 商品编码, in sight, where the catalogue code is typed (the serial cell
    // before it takes no typing: the window gives the serial), and so does the way back from the
    // salesmen's dialog; the code typed there is taken.
    void selfSaleLineStartsAtTheCatalogueCode()
    {
        scalar("insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, type) "
               "values ('GK01', '足金手镯', '01', 'AU', 'R', 'goods') on conflict do nothing returning 1");
        tav::ScopedRecordingDialogs rec;
        auto w = openSelfSale();
        w->resize(800, 600);
        QTest::qWait(20);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(w->Handler().IsNew());
        tav::Grid& g = *w->listGrid();
        for (int i = 0; i < 30 && !g.isAncestorOf(user::focused()); ++i)
            QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY2(g.isAncestorOf(user::focused()), qPrintable(user::focusedName()));
        const int goodsId = g.columnIndex(QStringLiteral("goods_id"));
        QCOMPARE(g.currentColumn(), goodsId);
        QCOMPARE(g.currentRow(), 0);
        auto* view = qobject_cast<QAbstractItemView*>(user::focused());
        QVERIFY(view);
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
        QVERIFY(user::typeHere(QStringLiteral("g"))); // the first key opens the cell's editor
        QVERIFY(user::typeHere(QStringLiteral("k01")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_id")), QStringLiteral("GK01"));
        // the second line: the salesmen's dialog opened meanwhile and closed by Esc, the keyboard on its 商品编码
        QVERIFY(user::clickCell(&g, 1, QStringLiteral("ser_no")));
        rec->dialogActions.push_back([](QDialog&) { QVERIFY(user::press(Qt::Key_Escape)); });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdSaleMan")));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmGoodsSaleMan")});
        QTest::qWait(20);
        QVERIFY2(g.isAncestorOf(user::focused()), qPrintable(user::focusedName()));
        QCOMPARE(g.currentRow(), 1);
        QCOMPARE(g.currentColumn(), goodsId);
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcancel");
        w->close();
    }

    // A fee item's code typed as the catalogue code of a self-service line is told where the fee goes
    // (a retail or wholesale bill) and is not taken, rather than vanishing without a word; the keyboard
    // stays in 商品编码 with the code selected, so the right code typed next replaces it there.
    void selfSaleSaysWhereAFeeGoes()
    {
        scalar("insert into tbGoods (ser_no, type, goods_id, goods_name, sale_type_no, is_single, status, label_prc) "
               "values ('FEEW', 'fee', 'G1', '刻字费', 0, 0, 1, 30) on conflict do nothing returning 1");
        scalar("insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, type) "
               "values ('GK01', '足金手镯', '01', 'AU', 'R', 'goods') on conflict do nothing returning 1");
        tav::ScopedRecordingDialogs rec;
        auto w = openSelfSale();
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        tav::Grid& g = *w->listGrid();
        rec->clear();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("goods_id"), QStringLiteral("FEEW")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsSelfSale.fee.notHere"),
                                                                       {QStringLiteral("FEEW"), QStringLiteral("刻字费")})});
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_id")), QString());
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("goods_id")));
        QCOMPARE(selectedInEditor(), QStringLiteral("FEEW"));
        rec->clear();
        QVERIFY(user::typeHere(QStringLiteral("GK01")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_id")), QStringLiteral("GK01"));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_name")), QStringLiteral("足金手镯"));
        QCOMPARE(g.model()->dataRowCount(), 1);
        // Esc in a cell gives up that cell's typing, not the bill
        QVERIFY(user::clickCell(&g, 0, QStringLiteral("goods_id")));
        QVERIFY(user::typeHere(QStringLiteral("FEEW")));
        QVERIFY(user::press(Qt::Key_Return));
        rec->clear();
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_id")), QStringLiteral("GK01"));
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcancel");
        w->close();
    }

    // Labour typed after a discount: the line's discount amount and amount due follow, and so do the
    // bill's totals the clerk reads and the server keeps.
    void selfSaleLabourAfterDiscount()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = openSelfSale();
        pressButton(*w, "cmdadd");
        tav::Grid& g = *w->listGrid();
        typeLine(g, 0, QStringLiteral("goods_name=足金手镯;metal_no=AU;qty=1;sale_prc=1000"));
        type(g, 0, "discount", QStringLiteral("0.9"));
        type(g, 0, "sale_wage", QStringLiteral("200"));
        QCOMPARE(differences(g, 0, QStringLiteral("sale_amt=1200;discount_amt=120;amt=1080")), QString());
        const auto shown = [&](int box) { return w->Number(box)->text().remove(u','); };
        QCOMPARE((QStringList{shown(2), shown(3), shown(4)}), (QStringList{"120.00", "1200.00", "1080.00"}));
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar("select format('%s %s %s', sum_discount_amt::numeric(18,2), sum_sale_amt::numeric(18,2), "
                        "sum_amt::numeric(18,2)) from tbGoodsSelfSale where bill_no = $1",
                        {w->KeyControl()->text().trimmed()}),
                 QStringLiteral("120.00 1200.00 1080.00"));
        w->close();
    }

    // The goods id cell takes catalogue entries only: a text that is none is refused with a message and
    // does not stay; an entry typed in another case is taken as the catalogue writes it.
    void selfSaleGoodsIdIsACatalogueEntry()
    {
        scalar("insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, type) "
               "values ('GK01', '足金手镯', '01', 'AU', 'R', 'goods') on conflict do nothing returning 1");
        tav::ScopedRecordingDialogs rec;
        auto w = openSelfSale();
        pressButton(*w, "cmdadd");
        tav::Grid& g = *w->listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("goods_id"), QStringLiteral("手镯随便写")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.GoodsID.notExists"),
                                                                       {QStringLiteral("手镯随便写")})});
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_id")), QString());
        rec->clear();
        // the refused code waits selected in its cell: the right one typed replaces it
        QVERIFY(user::typeHere(QStringLiteral("gk01")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{});
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_id")), QStringLiteral("GK01"));
        // the entry describes the line as its code and name cells would, and the line gets its number
        QStringList described;
        for (const char* f : {"goods_name", "goods_type_no", "goods_type_name", "metal_no", "metal_name", "kind_no",
                              "kind_name"})
            described << WholesaleLines::Text(g, 0, QString::fromLatin1(f));
        QCOMPARE(described.join(u' '), QStringLiteral("足金手镯 01 首饰 AU 足金 R 戒指"));
        QVERIFY(!WholesaleLines::Text(g, 0, QStringLiteral("ser_no")).isEmpty());
        type(g, 0, "qty", QStringLiteral("1"));
        type(g, 0, "sale_amt", QStringLiteral("900"));
        // a second line typed without a name is named at the save, never left out in silence
        type(g, 1, "sale_amt", QStringLiteral("500"));
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsSelfSale.goodsName.empty"),
                                                                       {QStringLiteral("2")})});
        QVERIFY(user::clickCell(&g, 1, QStringLiteral("remark")));
        pressButton(*w, "PusDelRow");
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar("select string_agg(format('%s %s %s %s', goods_id, goods_name, metal_no, amt::numeric(18,2)), '|') "
                        "from tbGoodsSelfSale_dtl where bill_no = $1",
                        {w->KeyControl()->text().trimmed()}),
                 QStringLiteral("GK01 足金手镯 AU 900.00"));
        w->close();
    }

    // A tray code typed into its cell names the tray at once, as the other code cells do; another
    // shop's tray is refused there naming the tray and the shop by their names, a code of none with its
    // line, column and value; a name composed from a stone of "无" leaves the stone out.
    void selfSaleTrayCodeAndName()
    {
        scalar("insert into tbKind_dtl (type_no, kind_no, kind_name) values ('stone', 'NONE', '无') "
               "on conflict do nothing returning 1");
        tav::ScopedRecordingDialogs rec;
        auto w = openSelfSale();
        pressButton(*w, "cmdadd");
        tav::Grid& g = *w->listGrid();
        const QString caption = g.column(g.columnIndex(QStringLiteral("box_no")))->caption();
        const QStringList said{QStringLiteral("第1行托盘“外店一盘”不属于销售部门“总部”！"),
                               QStringLiteral("第1行%1“X1”数据有误，请输入正确的数据！").arg(caption)};
        for (int i = 0; i < 2; ++i) {
            rec->clear();
            QVERIFY(user::typeCell(&g, 0, QStringLiteral("box_no"), i == 0 ? QStringLiteral("X1T1") : QStringLiteral("X1"),
                                   Qt::Key_Tab));
            QCOMPARE(rec->texts(), QStringList{said[i]});
            QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("box_no")));
            QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("box_name")), QString());
            QVERIFY(user::press(Qt::Key_Escape));
        }
        rec->clear();
        type(g, 0, "box_no", QStringLiteral("C1T1"));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("box_name")), QStringLiteral("一号盘"));
        typeLine(g, 0, QStringLiteral("metal_no=AU;stone_no=NONE;kind_no=R"));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_name")), QStringLiteral("足金戒指"));
        QVERIFY(rec->texts().isEmpty());
        rec->replies = {tav::MsgReply::Yes};
        w->Handler().CancelBill();
        w->close();
    }

    // The wholesale bill asks for its gold price before a piece priced by it enters (a line keeps the
    // price it entered with, and says so when the price changes); the salesman starts as the clerk
    // where he works in the shop, else nobody.
    // The metal line's counter and tray by keys: a text no counter has is said with its line, column
    // and value and goes back selected into its cell (the cursor stays, the next keys replace it, Esc
    // gives the cell up); the counter's code typed there fills its name; the tray cell shows its arrow
    // and F4 opens the list of that counter's trays only.
    void metalCounterAndTrayByKeys()
    {
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "set role tavaro_owner;"
            "insert into tbStoreBox (no, name, parent_no, seq_no, kind) values "
            "('C2', '黄金柜', 'D010101', 2, 0), ('C2T1', '黄金一盘', 'C2', 1, 1), ('C2T2', '黄金二盘', 'C2', 2, 1) "
            "on conflict do nothing;")));
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        QVERIFY(user::clickTab(w.get(), QStringLiteral("C1Tab1"), QStringLiteral("旧料")));
        tav::Grid& g = *w->GridNamed(QStringLiteral("listMetal"));
        const int store = g.columnIndex(QStringLiteral("store_name"));
        rec->clear();
        QVERIFY(user::typeCell(&g, 0, QStringLiteral("store_name"), QStringLiteral("黄"), Qt::Key_Tab));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第1行%1“黄”数据有误，请输入正确的数据！")
                                               .arg(g.column(store)->caption())});
        QCOMPARE(user::focusedName(), QStringLiteral("listMetal"));
        QCOMPARE(g.currentColumn(), store);
        QCOMPARE(selectedInEditor(), QStringLiteral("黄"));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("store_no")), QString());
        // Esc gives up the cell, not the bill
        rec->clear();
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("store_name")), QString());
        // again, then the counter's code typed over it
        QVERIFY(user::typeHere(QStringLiteral("黄")));
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(g.currentColumn(), store);
        rec->clear();
        QVERIFY(user::typeHere(QStringLiteral("C2")));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("store_name")), QStringLiteral("黄金柜"));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("store_no")), QStringLiteral("C2"));
        // the tray: F4 opens the counter's trays
        QVERIFY(user::clickCell(&g, 0, QStringLiteral("box_name")));
        QVERIFY(!g.isEditing());
        QVERIFY(user::press(Qt::Key_F4));
        QVERIFY(g.isEditing());
        QComboBox* combo = nullptr;
        for (QWidget* f = user::focused(); f && !combo; f = f->parentWidget())
            combo = qobject_cast<QComboBox*>(f);
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible());
        QStringList trays;
        for (int i = 0; i < combo->count(); ++i)
            trays << combo->itemText(i);
        QCOMPARE(trays, QStringList({QStringLiteral("黄金一盘"), QStringLiteral("黄金二盘")}));
        combo->hidePopup();
        QVERIFY(user::press(Qt::Key_Escape));
        // 删旧料行 on the only line: the line is gone from the grid and its count, no numbered row stays
        QVERIFY(user::clickCell(&g, 1, QStringLiteral("store_name"))); // the entry row, numbered as it is entered
        QVERIFY(user::clickCell(&g, 0, QStringLiteral("store_name")));
        rec->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdDelRow1")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(g.rowCount(), 1);
        QCOMPARE(g.model()->dataRowCount(), 0);
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("seq_no")), QString());
        QStringList footers;
        for (int c = 0; c < g.columnCount(); ++c)
            if (!g.column(c)->footerText().isEmpty() && g.isColumnVisible(c))
                footers << g.column(c)->footerText();
        QVERIFY2(footers.contains(QStringLiteral("0行")), qPrintable(footers.join(u'|')));
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcancel");
        w->close();
    }

    // A goods line's tray cell offers the trays its piece stands on at its counter: another counter's
    // tray typed there is refused in the cell, naming the line, the tray and the counter, and the line
    // keeps its tray.
    void goodsLineTrayOfItsCounter()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        chooseCustomer(*w, QStringLiteral("金店甲"));
        scan(*w, QStringLiteral("W2"));
        tav::Grid& g = *w->listGrid();
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("box_name")), QStringLiteral("一号盘"));
        rec->clear();
        QVERIFY(user::typeCell(&g, 0, QStringLiteral("box_name"), QStringLiteral("三号盘"), Qt::Key_Tab));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第1行托盘“三号盘”不属于柜台“一号柜”！")});
        QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("box_name")));
        QVERIFY(user::press(Qt::Key_Escape));
        QCOMPARE(user::cellText(&g, 0, QStringLiteral("box_no")), QStringLiteral("C1T1"));
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcancel");
        w->close();
    }

    // A metal line's weight typed before its code stays the line's, and the bill's amount is its lines';
    // the name comes with the code and takes no typing; a tray code of another shop typed in the tray's
    // code cell is refused there with its line, column and value; the shop's tray code shows its name.
    void metalWeightSurvivesItsCode()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        QVERIFY(user::type(w->Number(0), QStringLiteral("560")));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::clickTab(w.get(), QStringLiteral("C1Tab1"), QStringLiteral("旧料")));
        tav::Grid& g = *w->GridNamed(QStringLiteral("listMetal"));
        QVERIFY(user::typeCell(&g, 0, QStringLiteral("wgt"), QStringLiteral("3"), Qt::Key_Tab));
        QVERIFY(user::typeCell(&g, 0, QStringLiteral("ser_no"), QStringLiteral("MTR"), Qt::Key_Tab));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(WholesaleLines::Number(g, 0, QStringLiteral("wgt")), tav::Decimal(3));
        QCOMPARE(WholesaleLines::Number(g, 0, QStringLiteral("return_wgt")), tav::Decimal(3));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("goods_name")), QStringLiteral("旧金"));
        QCoreApplication::processEvents();
        QCOMPARE(w->Number(1)->value().value_or(tav::Decimal(0)), tav::Decimal(-1680)); // 3 g at 560 handed in
        QVERIFY(!g.column(u"goods_name")->allowFocus()); // the code's name: no cell to type in

        const int box = g.columnIndex(QStringLiteral("box_no"));
        rec->clear();
        QVERIFY(user::typeCell(&g, 0, QStringLiteral("box_no"), QStringLiteral("X1T1"), Qt::Key_Tab));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第1行托盘“外店一盘”不属于批发部门“总部”！")});
        QCOMPARE(g.currentColumn(), box);
        QVERIFY(user::press(Qt::Key_Escape));
        // the line's counter chosen, a tray of another counter is told as that counter's, by name
        rec->clear();
        QVERIFY(user::typeCell(&g, 0, QStringLiteral("store_no"), QStringLiteral("C1"), Qt::Key_Tab));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::typeCell(&g, 0, QStringLiteral("box_no"), QStringLiteral("C3T1"), Qt::Key_Tab));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第1行托盘“三号盘”不属于柜台“一号柜”！")});
        QCOMPARE(g.currentColumn(), box);
        QVERIFY(user::press(Qt::Key_Escape));
        rec->clear();
        QVERIFY(user::typeCell(&g, 0, QStringLiteral("box_no"), QStringLiteral("C1T1"), Qt::Key_Tab));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(WholesaleLines::Text(g, 0, QStringLiteral("box_name")), QStringLiteral("一号盘"));
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcancel");
        w->close();
    }

    // 新增 whose lists the server refuses (this till's login changed meanwhile) is said once and leaves
    // the window as it was, in view; once the till connects again 新增 reads the lists and begins.
    void refusedNewLeavesTheWindowAsItWas()
    {
        const QString till = db.toLower() + QStringLiteral("_wtill");
        const auto back = qScopeGuard([&] {
            testdb::connectShared(db);
            testdb::login();
            testdb::workstation({QStringLiteral("drop"), till});
        });
        QCOMPARE(testdb::workstation({QStringLiteral("add"), till}, QStringLiteral("pw-first"), nullptr, nullptr,
                                     {{QStringLiteral("PGDATABASE"), db}}),
                 0);
        QCOMPARE(testdb::connectShared(db, till, QStringLiteral("pw-first")), 1);
        QVERIFY(!testdb::login().isEmpty());
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(w->Handler().isView());
        const QString shown = w->KeyControl()->text();
        QCOMPARE(testdb::workstation({QStringLiteral("password"), till}, QStringLiteral("pw-second"), nullptr, nullptr,
                                     {{QStringLiteral("PGDATABASE"), db}}),
                 0);
        rec->clear();
        pressButton(*w, "cmdadd");
        QVERIFY(!rec->texts().isEmpty());
        QVERIFY(w->Handler().isView());
        QCOMPARE(w->KeyControl()->text(), shown);
        QVERIFY(w->findChild<QAbstractButton*>(QStringLiteral("cmdadd"))->isEnabled());
        QVERIFY(!w->findChild<QAbstractButton*>(QStringLiteral("cmdsave"))->isEnabled());
        // the till's new password: the next 新增 reads the lists and begins a bill with its shop
        QCOMPARE(testdb::connectShared(db, till, QStringLiteral("pw-second")), 1);
        QVERIFY(!testdb::login().isEmpty());
        rec->clear();
        pressButton(*w, "cmdadd");
        QVERIFY2(w->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(w->Combo(0)->tag().trimmed(), QStringLiteral("D010101"));
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcancel");
        w->close();
    }

    // The server's refusal of a metal line without a tray names the line's place: the keyboard goes to
    // that line's 托盘 cell on the 旧料 page, not to a header field.
    void serverTrayRefusalGoesToTheLinesTray()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        chooseCustomer(*w, QStringLiteral("金店甲"));
        QVERIFY(user::type(w->Number(0), QStringLiteral("380")));
        QVERIFY(user::press(Qt::Key_Tab));
        scan(*w, QStringLiteral("B1"));
        QVERIFY(user::clickTab(w.get(), QStringLiteral("C1Tab1"), QStringLiteral("旧料")));
        tav::Grid& g = *w->GridNamed(QStringLiteral("listMetal"));
        type(g, 0, "ser_no", QStringLiteral("MTR"));
        typeLine(g, 0, QStringLiteral("wgt=10;loss_rate=2;return_wage=3"));
        QVERIFY(user::clickTab(w.get(), QStringLiteral("C1Tab1"), QStringLiteral("商品")));
        QVERIFY(user::focus(w->Combo(1)));
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY(w->Handler().IsNew());
        QVERIFY2(rec->texts().join(u'|').contains(QStringLiteral("请选择旧料存放的托盘！")), qPrintable(rec->texts().join(u'|')));
        QTest::qWait(20);
        QVERIFY2(g.isAncestorOf(user::focused()), qPrintable(user::focusedName()));
        QCOMPARE(g.currentRow(), 0);
        QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("box_name")));
        QVERIFY(g.isVisible());
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcancel");
        w->close();
    }

    // The bill's date for a clerk without the date right: the server's refusal at the save puts the
    // keyboard in the date field with the refused date selected; a window opened without the right
    // says it as the field is left and goes back to today, before any line is entered.
    void billDateWithoutTheRight()
    {
        const auto right = [this](int value) {
            return testdb::superScript(db, QStringLiteral("update tbRoleRight set allow_data = %1 where role_no = 'ADMIN' "
                                                          "and model_no = 'frmGoodsWholesale';").arg(value));
        };
        const auto back = qScopeGuard([&] { right(-1); });
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        const QString refusal = SharedHelper().BuildMessage(QStringLiteral("goodsSale.date.noRight"),
                                                           {QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy/MM/dd"))});
        const auto inDate = [](frmGoodsWholesale& w) {
            QWidget* f = user::focused();
            return f && (f == w.Date(0) || w.Date(0)->isAncestorOf(f));
        };
        const auto selectedDate = [](frmGoodsWholesale& w) { return w.Date(0)->selectedText(); };
        {
            // the right taken away on the server while the window holds it
            QVERIFY(right(-1));
            tav::ScopedRecordingDialogs rec;
            auto w = window();
            pressButton(*w, "cmdadd");
            QVERIFY(right(0));
            QVERIFY(user::type(w->Date(0), yesterday));
            QVERIFY(user::press(Qt::Key_Tab));
            chooseCustomer(*w, QStringLiteral("金店甲"));
            scan(*w, QStringLiteral("B1"));
            QVERIFY(user::focus(w->Combo(1)));
            rec->clear();
            pressButton(*w, "cmdsave");
            QVERIFY(w->Handler().IsNew());
            QVERIFY2(rec->texts().join(u'|').contains(refusal), qPrintable(rec->texts().join(u'|')));
            QTest::qWait(20);
            QVERIFY2(inDate(*w), qPrintable(user::focusedName()));
            QCOMPARE(selectedDate(*w), w->Date(0)->text());
            QCOMPARE(w->Date(0)->value()->date(), QDate::currentDate().addDays(-1));
            rec->replies = {tav::MsgReply::Yes};
            pressButton(*w, "cmdcancel");
            w->close();
        }
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        rec->clear();
        QVERIFY(user::type(w->Date(0), yesterday));
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(rec->texts(), QStringList{refusal});
        QCOMPARE(w->Date(0)->value()->date(), QDate::currentDate());
        QTest::qWait(20);
        QVERIFY2(inDate(*w), qPrintable(user::focusedName()));
        QCOMPARE(selectedDate(*w), w->Date(0)->text());
        // today is taken as it is
        rec->clear();
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcancel");
        w->close();
    }

    void goldPriceFirstAndTheClerk()
    {
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "set role tavaro_owner;"
            "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
            "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost, unit_label_prc) values "
            "('WG1', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 0, 10, 10, 3800, 12, 3000, 0), "
            "('WL1', 'G2', '钻石戒指', '01', 'AU', 'R', 4, 4, -1, 0, 2, 2, 1000, 0, 500, 0);"
            "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values "
            "('WG1', 'D010101', 'C1', 'C1T1', -1, 1, 10, 10, 3000), ('WL1', 'D010101', 'C1', 'C1T1', -1, 1, 2, 2, 500);")));
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        pressButton(*w, "cmdadd");
        const QString inShop =
            scalar("select empl_no from tbEmployee where empl_no = 'ADMIN' and dept_no = 'D010101'");
        QCOMPARE(w->Combo(3)->tag().trimmed(), inShop);
        if (inShop.isEmpty())
            QCOMPARE(w->Combo(3)->text(), QString());
        chooseCustomer(*w, QStringLiteral("金店甲"));
        QCOMPARE(w->Number(0)->value().value_or(tav::Decimal(0)), tav::Decimal(0));
        rec->clear();
        scan(*w, QStringLiteral("WG1"));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsWholesale.metalPrc.first"))});
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 0);
        QCOMPARE(user::focused(), static_cast<QWidget*>(w->Number(0)));
        // a piece at its label price needs no gold price
        rec->clear();
        scan(*w, QStringLiteral("WL1"));
        QCOMPARE(rec->texts(), QStringList{});
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 1);
        QVERIFY(user::type(w->Number(0), QStringLiteral("380")));
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(rec->texts(), QStringList{}); // no weighed line yet
        scan(*w, QStringLiteral("WG1"));
        QCOMPARE(WholesaleLines::Text(*w->listGrid(), 1, QStringLiteral("ser_no")), QStringLiteral("WG1"));
        QCOMPARE(differences(*w->listGrid(), 1, QStringLiteral("sale_prc=380;amt=3812")), QString());
        QVERIFY(user::type(w->Number(0), QStringLiteral("370")));
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsWholesale.metalPrc.linesKeep"))});
        QCOMPARE(differences(*w->listGrid(), 1, QStringLiteral("sale_prc=380")), QString());
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString pf = w->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select sale_prc::numeric(18,2)::text from tbGoodsWholesale_dtl where bill_no = $1 "
                        "and ser_no = 'WG1'",
                        {pf}),
                 QStringLiteral("380.00"));
        QCOMPARE(scalar("select sale_man_no from tbGoodsWholesale where bill_no = $1", {pf}), inShop);
        w->close();
    }

    void selfSaleTotalsAgree_data()
    {
        QTest::addColumn<Line>("head");
        QTest::addColumn<Line>("line");
        QTest::addColumn<QString>("refusal");
        const Line head{{"dept_no", "D010101"}, {"sum_discount_amt", "120"}, {"sum_sale_amt", "1200"}, {"sum_amt", "1080"}};
        const Line line{{"goods_name", "足金手镯"}, {"qty", "1"},           {"sale_prc", "1000"}, {"sale_wage", "200"},
                        {"sale_amt", "1200"},      {"discount", "0.9"},     {"discount_amt", "120"}, {"amt", "1080"}};
        Line stale = line; // the labour changed after the discount, the amounts did not
        stale["discount_amt"] = "100";
        stale["amt"] = "900";
        Line off = line;
        off["discount_amt"] = "20";
        Line unknown = line;
        unknown["goods_id"] = "NOSUCH";
        Line sums = head;
        sums["sum_amt"] = "900";
        QTest::newRow("amounts of an earlier sale amount") << head << stale << "goodsSelfSale.line.amounts";
        QTest::newRow("a discount amount that is not the rest") << head << off << "goodsSelfSale.line.amounts";
        QTest::newRow("a total amount due not the lines'") << sums << line << "goodsSelfSale.totals.mismatch";
        QTest::newRow("a goods id of no catalogue entry") << head << unknown << "main.GoodsID.notExists";
        QTest::newRow("all in step") << head << line << "";
    }

    // The server keeps a self-service sale only when its lines' amounts and its totals agree: each is
    // refused in Chinese with nothing stored.
    void selfSaleTotalsAgree()
    {
        QFETCH(Line, head);
        QFETCH(Line, line);
        QFETCH(QString, refusal);
        const int before = scalar("select count(*) from tbGoodsSelfSale").toInt();
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSelfSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "ZX", "operator", "ADMIN", "main", testdb::requestDoc({head}), "grid",
             testdb::requestDoc({line})});
        const QString key = ds ? QString() : tav::Err::current().hint;
        const QString text = ds ? QString() : tav::Err::current().description;
        tav::Err::clear();
        QCOMPARE(key, refusal);
        QCOMPARE(scalar("select count(*) from tbGoodsSelfSale").toInt(), before + (refusal.isEmpty() ? 1 : 0));
        // told in Chinese, the totals by their captions, never by a key or a field name
        const bool chinese = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4e00; });
        if (!refusal.isEmpty())
            QVERIFY2(chinese && !text.contains(refusal) && !text.contains(u"sum_"), qPrintable(text));
    }

    // A failed numbering saves nothing; a discount brought to 0 is refused by the window and the server.
    void selfSaleRefusals()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = std::make_unique<frmGoodsSelfSale>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        const int before = scalar("select count(*) from tbGoodsSelfSale").toInt();
        // the numbering is refused: the right to add and edit self-service sales was taken away meanwhile
        testdb::superValue(db, "update tbRoleRight set allow_add = 0, allow_edit = 0 where role_no = 'ADMIN' "
                               "and model_no = 'frmGoodsSelfSale' returning 1");
        typeLine(*w->listGrid(), 0, QStringLiteral("qty=1;sale_amt=100;discount=1;amt=100"));
        // a goods name typed: the numbering's refusal is told at once, and the line stays without a serial
        rec->clear();
        QVERIFY(user::editCell(w->listGrid(), 0, QStringLiteral("goods_name"), QStringLiteral("金戒指")));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(!rec->texts().first().isEmpty());
        QCOMPARE(WholesaleLines::Text(*w->listGrid(), 0, QStringLiteral("ser_no")), QString());
        pressButton(*w, "cmdsave");
        QVERIFY(w->Handler().IsNew());
        QVERIFY2(rec->texts().join(u'|').contains(
                     SharedHelper().BuildMessage(QStringLiteral("GoodsIn.SerNo.Empty"), {"1"})),
                 qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar("select count(*) from tbGoodsSelfSale").toInt(), before);
        testdb::superValue(db,
                           "update tbRoleRight set allow_add = -1, allow_edit = -1 where role_no = 'ADMIN' "
                           "and model_no = 'frmGoodsSelfSale' returning 1");

        rec->clear();
        typeLine(*w->listGrid(), 0, QStringLiteral("discount=-1"));
        pressButton(*w, "cmdsave");
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(
                                   QStringLiteral("goodsSelfSale.discount.invalid"), {"1"})});

        // a line of neither quantity nor weight sells nothing, whatever its amount: refused naming the
        // line, the keyboard on its quantity, and nothing stored
        typeLine(*w->listGrid(), 0, QStringLiteral("discount=1;qty=0"));
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("selling.line.nothing"), {"1"})});
        QCOMPARE(w->listGrid()->currentRow(), 0);
        QCOMPARE(w->listGrid()->currentColumn(), w->listGrid()->columnIndex(QStringLiteral("qty")));
        QCOMPARE(scalar("select count(*) from tbGoodsSelfSale").toInt(), before);
        w->Handler().CancelBill();
        w->close();

        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSelfSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "ZX", "operator", "ADMIN", "main",
             testdb::requestDoc({Line{{"dept_no", "D010101"}}}), "grid",
             testdb::requestDoc({Line{{"goods_name", "戒指"},
                                      {"ser_no", "ZXD1"},
                                      {"qty", "1"},
                                      {"sale_amt", "100"},
                                      {"discount", "0"},
                                      {"amt", "0"}}})});
        QVERIFY(!ds);
        QCOMPARE(tav::Err::current().hint, QStringLiteral("goodsSelfSale.discount.invalid"));
        tav::Err::clear();
    }

    // A checked self-service sale makes each line a piece sold without stock, with its cash booked; a
    // retail sale of such a piece is refused: it is sold already.
    void selfSaleCheckAndRetailOnce()
    {
        const Line line{{"goods_name", "足金戒指"},
                        {"metal_no", "AU"},
                        {"qty", "1"},
                        {"wgt", "3"},
                        {"metal_wgt", "3"},
                        {"label_prc", "1500"},
                        {"sale_amt", "1500"},
                        {"discount", "1"},
                        {"amt", "1500"}};
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsSelfSale_oprt"),
            {"operatemode", "NEW", "keyvalue", "ZX", "operator", "ADMIN", "main",
             testdb::requestDoc({Line{{"dept_no", "D010101"}, {"sum_amt", "1500"}}}), "grid",
             testdb::requestDoc({line}), "man",
             testdb::requestDoc({Line{{"empl_no", "ADMIN"}, {"sale_rate", "1"}}})});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        const QString bill =
            ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        // the server numbered the line and worked out the totals
        const QString ser = scalar("select ser_no::text from tbGoodsSelfSale_dtl where bill_no = $1", {bill});
        QVERIFY(ser.startsWith(u"ZX"));
        QCOMPARE(
            scalar("select sum_amt::numeric(18,2)::text from tbGoodsSelfSale where bill_no = $1", {bill}),
            QStringLiteral("1500.00"));
        QCOMPARE(scalar("select count(*) from tbGoodsSale_man where bill_no = $1", {bill}),
                 QStringLiteral("1"));
        auto checked =
            SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsSelfSale_CHECK"),
                                                   {"operator", "ADMIN", "keyvalue", bill, "check_value", 1});
        QVERIFY2(checked, qPrintable(tav::Err::current().description));
        QCOMPARE(
            scalar("select format('%s %s', status, source_bill_no) from tbGoods where ser_no = $1", {ser}),
            QStringLiteral("1 ") + bill);
        QCOMPARE(scalar("select flow_type from tbStockFlow where ser_no = $1", {ser}),
                 QStringLiteral("selfsale"));

        auto retail = [&] {
            auto r = SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("sp_GoodsSale_oprt"),
                {"operatemode", "NEW", "keyvalue", "XS", "operator", "ADMIN", "main",
                 testdb::requestDoc({Line{{"bill_date", QDate::currentDate().toString(Qt::ISODate)},
                                          {"dept_no", "D010101"}}}),
                 "grid",
                 testdb::requestDoc({Line{{"ser_no", ser},
                                          {"qty", "1"},
                                          {"sale_type_no", "0"},
                                          {"sale_prc", "1500"},
                                          {"sale_amt", "1500"},
                                          {"discount", "1"},
                                          {"amt", "1500"}}})});
            if (!r)
                return QStringLiteral("save ") + tav::Err::current().hint;
            const QString no =
                r->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
            auto c = SharedDataAccessor()->ExecuteProcedure(
                QStringLiteral("SP_GoodsSale_CHECK"),
                {"operator", "ADMIN", "keyvalue", no, "check_value", 1});
            return c ? QString() : QStringLiteral("check ") + tav::Err::current().hint;
        };
        // sold by the self-service sale, the piece is sold: a retail sale of it is refused, naming that sale
        QCOMPARE(retail(), QStringLiteral("save goodsSale.serNo.sold"));
        QVERIFY2(tav::Err::current().description.contains(bill) && tav::Err::current().description.contains(QStringLiteral("自助销售单")),
                 qPrintable(tav::Err::current().description));
        tav::Err::clear();
    }

    // The demo shop's clerk alone (E0002) at 自助销售单, by keys and mouse: the gold bangle of the
    // catalogue for a member, 重量 typed, 金重 left at 0 and no price. The save is refused naming the
    // line's 金重, the keyboard in that cell, and nothing is stored. 金重 typed there
    // and a price of 10: saved and held for a supervisor (at the price list's 598 a gram and 15 labour
    // a gram), not checked while nobody authorises it. At the policy's price the clerk checks it alone.
    void selfSaleWeighedGoldNeverAtNothing()
    {
        const QString demo = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(demo), 1);
        QVERIFY(!testdb::login(QStringLiteral("E0002"), testdb::env().demoPassword).isEmpty());
        SetOperatorNo(QStringLiteral("E0002"));
        ReleaseSharedHelper();
        const auto back = qScopeGuard([this] {
            testdb::logout();
            QCOMPARE(testdb::connectShared(db), 1);
            token = testdb::login();
            SetOperatorNo(QStringLiteral("ADMIN"));
            ReleaseSharedHelper();
        });
        const auto value = [&demo](const char* sql, const QVariantList& values = {}) {
            return testdb::superValue(demo, QString::fromUtf8(sql), values).toString();
        };
        const QString bills = value("select count(*) from tbGoodsSelfSale");
        tav::ScopedRecordingDialogs rec;
        auto w = openSelfSale();
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        auto* card = qobject_cast<QLineEdit*>(user::find(w.get(), QStringLiteral("txtData"), 5));
        QVERIFY(user::type(card, QStringLiteral("V00000004")));
        QVERIFY(user::press(Qt::Key_Return));
        tav::Grid& g = *w->listGrid();
        QVERIFY(user::editCell(&g, 0, QStringLiteral("goods_id"), QStringLiteral("AUB001")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("qty"), QStringLiteral("1")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("wgt"), QStringLiteral("4.500")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        // typing 重量 fills nothing else
        QCOMPARE(WholesaleLines::Number(g, 0, QStringLiteral("metal_wgt")), tav::Decimal(0));
        const QString ser = WholesaleLines::Text(g, 0, QStringLiteral("ser_no"));
        QVERIFY(!ser.isEmpty());
        pressButton(*w, "cmdsave");
        QVERIFY(w->Handler().IsNew());
        QVERIFY2(rec->texts().join(u'|').contains(
                     SharedHelper().BuildMessage(QStringLiteral("selling.line.noMetalWgt"), {"1", ser})),
                 qPrintable(rec->texts().join(u'|')));
        QCOMPARE(value("select count(*) from tbGoodsSelfSale"), bills);
        QTest::qWait(20);
        QCOMPARE(g.currentRow(), 0);
        QCOMPARE(g.currentColumn(), g.columnIndex(QStringLiteral("metal_wgt")));
        QVERIFY2(g.isAncestorOf(user::focused()), qPrintable(user::focusedName()));

        // 金重 typed over its 0 where the keyboard is, and a price of 10: held for a supervisor nobody gives
        QVERIFY(user::typeHere(QStringLiteral("4.5")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(WholesaleLines::Number(g, 0, QStringLiteral("metal_wgt")), *tav::Decimal::parse("4.5"));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("sale_prc"), QStringLiteral("10")));
        QStringList asked;
        rec->clear();
        rec->dialogActions.push_back(supervisorAsked(asked, QString(), QString()));
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QVERIFY2(asked.join(u'|').contains(QStringLiteral("2,691.00")), qPrintable(asked.join(u'|')));
        rec->dialogActions.push_back(supervisorAsked(asked, QString(), QString()));
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcheck");
        QCOMPARE(value("select format('%s %s %s', check_status, d.metal_wgt::numeric(18,3), "
                       "h.sum_amt::numeric(18,2)) "
                       "from tbGoodsSelfSale h join tbGoodsSelfSale_dtl d using (bill_no) where bill_no = $1",
                       {bill}),
                 QStringLiteral("0 4.500 10.00"));

        // at the policy: 598 a gram and 15 labour a gram on its 4.5 g, checked by the clerk alone
        rec->clear();
        rec->dialogActions.clear();
        pressButton(*w, "cmdedit");
        QVERIFY(w->Handler().IsUpdate());
        QVERIFY(user::editCell(&g, 0, QStringLiteral("sale_prc"), QStringLiteral("2691")));
        QVERIFY(user::editCell(&g, 0, QStringLiteral("sale_wage"), QStringLiteral("67.5")));
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(rec->dialogsShown, QStringList{});
        rec->replies = {tav::MsgReply::Yes};
        pressButton(*w, "cmdcheck");
        QCOMPARE(rec->dialogsShown, QStringList{});
        QCOMPARE(
            value("select format('%s %s', h.check_status, h.sum_amt::numeric(18,2)) from tbGoodsSelfSale h "
                  "where bill_no = $1",
                  {bill}),
            QStringLiteral("1 2758.50"));
        QCOMPARE(value("select format('%s by %s', metal_wgt::numeric(18,3), create_man) from tbGoods where "
                       "ser_no = $1",
                       {ser}),
                 QStringLiteral("4.500 by E0002"));
        w->close();
    }
};

QTEST_MAIN(TestWholesale)
#include "tst_wholesale.moc"
