// The retail sale on the client: the line amounts of each sale type and edited column, the trade-in
// lines and their allocation, the totals; the line dialog within the policy's discount limit; and the
// window on its road (scan, price, save, check), its hand-backs and its refusals.

#include "BoundButton.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ErrorState.h"
#include "GoodsSaleLines.h"
#include "CheckoutRegistration.h"
#include "GoodsSaleRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SaleFixture.h"
#include "SellingStrategy.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsSale.h"
#include "BoundCombo.h"
#include "frmGoodsSaleCash.h"
#include "frmGoodsSaleMetal.h"
#include "frmGoodsSaleSerNo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

using Cells = QMap<QString, QString>;

// "a=1;b=2" as cells
Cells cells(const QString& text)
{
    Cells out;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(u'=');
        out.insert(part.left(eq).trimmed(), part.mid(eq + 1).trimmed());
    }
    return out;
}

void put(tav::Grid& grid, int row, const Cells& values)
{
    if (grid.rowCount() <= row)
        grid.model()->setRowCount(row + 1);
    for (auto it = values.begin(); it != values.end(); ++it)
        grid.model()->setValue(row, grid.columnIndex(it.key()), it.value());
}

// The cells that differ from `expected`, as "field: got … want …"; empty when all match.
QString differences(GoodsSaleLines& lines, const tav::Grid& grid, int row, const Cells& expected)
{
    QStringList out;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const tav::Decimal got = lines.Number(grid, row, it.key()).rounded(4);
        if (!(got == *tav::Decimal::parse(it.value())))
            out << QStringLiteral("%1: got %2 want %3").arg(it.key(), got.toString(), it.value());
    }
    return out.join(u"; ");
}

} // namespace

class TestGoodsSaleWindow : public QObject
{
    Q_OBJECT
    QString db;
    tav::Grid* goods = nullptr;
    tav::Grid* metal = nullptr;
    std::unique_ptr<GoodsSaleLines> lines;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // Types one trade-in line into the trade-in dialog: metal "MTR", tray C1T1, weight and loss rate, OK.
    static void tradeIn(QDialog& d, const char* wgt, const char* lossRate)
    {
        QVERIFY(user::typeHere(QStringLiteral("MTR")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 0), QStringLiteral("一号柜")));
        QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 1), QStringLiteral("一号盘")));
        QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 0), QString::fromLatin1(wgt)));
        QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QString::fromLatin1(lossRate)));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
    }

    std::unique_ptr<frmGoodsSale> window()
    {
        auto w = std::make_unique<frmGoodsSale>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
        QTest::qWait(10); // the first focus goes to the scan box once the window is active
        return w;
    }

    QString number(frmGoodsSale& w, int row, const char* field)
    {
        return QString::number(w.Lines().Number(*w.listGrid(), row, QString::fromLatin1(field)).toDouble(), 'f', 2);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        // the supervisor S1 may set the shop's selling policy, so he may authorise a price below it
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner; insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_edit) "
                     "select 'SUP', f, 4, -1, -1 from unnest(array['frmGoodsPrice', 'frmTempGoodsPrice', 'frmDiscount']) f;"),
                                     &err),
                 qPrintable(err));
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
        RegisterGoodsSaleWindows();
        // a coupon spent on a checked sale and one standing on an unchecked sale
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "insert into tbGoodsSale (bill_no, dept_no, check_status) values ('XSC1', 'D010101', 1), "
                     "('XSU1', 'D010101', 0); insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, cash_no) values "
                     "('XSC1', 1, 'P3', 'Q0050'), ('XSU1', 1, 'P3', 'Q0060');"), &err), qPrintable(err));
        goods = new tav::Grid;
        metal = new tav::Grid;
        GoodsSaleLines::AddGoodsColumns(*goods);
        GoodsSaleLines::AddMetalColumns(*metal);
        lines = std::make_unique<GoodsSaleLines>(*goods, *metal,
                                                 GoodsSaleLines::Header{[] { return QStringLiteral("D010101"); },
                                                                        [] { return QString(); },
                                                                        [] { return QDate::currentDate(); }});
    }

    void cleanupTestCase()
    {
        lines.reset();
        delete goods;
        delete metal;
        testdb::logout();
    }

    void lineAmounts_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("fails");
        QTest::newRow("metal by weight") << "sale_type_no=1;metal_wgt=10;sale_prc=300;discount=0.9"
                                         << "SALE_PRC" << "metal_amt=3000;sale_amt=3000;discount_amt=300;amt=2700" << false;
        QTest::newRow("labour per gram") << "sale_type_no=3;metal_wgt=10;sale_prc=300;sale_wage=15;cash_value=50;discount=1"
                                         << "SALE_WAGE" << "sum_wage=150;sale_amt=3100;amt=3100" << false;
        QTest::newRow("label plus metal") << "sale_type_no=16;metal_wgt=2;sale_prc=300;discount_prc=10;label_prc=1000;discount=0.9"
                                          << "DISCOUNT_PRC" << "metal_amt=580;sale_amt=1570;discount_amt=100;amt=1470" << false;
        QTest::newRow("by piece, empty type") << "sale_type_no=;qty=2;sale_prc=500;sale_wage=20;discount=1"
                                              << "SALE_PRC" << "sale_type_no=0;sum_wage=40;metal_amt=0;sale_amt=1040" << false;
        QTest::newRow("typed amount") << "sale_type_no=1;sale_amt=2000;amt=1800;discount=1" << "AMT"
                                      << "discount=0.9;discount_amt=200;amt=1800" << false;
        QTest::newRow("typed amount, discount of more places") << "sale_type_no=1;sale_amt=3012;amt=2410.87;discount=1" << "AMT"
                                                               << "discount=0.8004;discount_amt=601.13;amt=2410.87" << false;
        QTest::newRow("typed amount without sale amount") << "sale_type_no=1;sale_amt=0;amt=100;discount=0.95" << "AMT"
                                                          << "discount=0.95;discount_amt=0" << false;
        QTest::newRow("typed discount amount") << "sale_type_no=1;sale_amt=2000;discount_amt=200;discount=1"
                                               << "DISCOUNT_AMT" << "amt=1800;discount=0.9" << false;
        QTest::newRow("typed discount") << "sale_type_no=1;sale_amt=2000;discount=0.8" << "DISCOUNT"
                                        << "discount_amt=400;amt=1600" << false;
        QTest::newRow("quantity runs no formula") << "sale_type_no=1;qty=3;metal_wgt=10;sale_prc=300;amt=5" << "QTY"
                                                  << "amt=5;metal_amt=0" << false;
        // a division by zero is reported and the line keeps what it had
        QTest::newRow("discount amount without sale amount") << "sale_type_no=1;sale_amt=0;amt=7;discount_amt=200;discount=1"
                                                             << "DISCOUNT_AMT" << "amt=7;discount=1" << true;
    }

    void lineAmounts()
    {
        QFETCH(QString, line);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        QFETCH(bool, fails);
        tav::ScopedRecordingDialogs rec;
        goods->model()->setRowCount(0);
        put(*goods, 0, cells(line));
        QCOMPARE(lines->RecalculateLine(0, column), !fails);
        QCOMPARE(rec->texts().isEmpty(), !fails);
        const QString diff = differences(*lines, *goods, 0, cells(expected));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void couponAndTradeInLines()
    {
        goods->model()->setRowCount(0);
        put(*goods, 0, cells("sale_type_no=0;qty=1;sale_prc=1000;cash_value=100;discount=0.9"));
        QVERIFY(lines->CalculateCashValue(0));
        QCOMPARE(differences(*lines, *goods, 0, cells("sale_amt=900;discount_amt=90;amt=810")), QString());

        metal->model()->setRowCount(0);
        put(*metal, 0, cells("wgt=5;return_wgt=5;sale_prc=280;sale_wage=10;sale_wgt=3;sale_cost=600"));
        QVERIFY(lines->RecalculateMetalLine(0));
        QCOMPARE(differences(*lines, *metal, 0,
                             cells("sum_wage=50;metal_amt=1400;sale_amt=1350;amt=1350;return_cost=560;cost=1160")),
                 QString());
    }

    // A takes 4 from X and 1 from Y, B takes 3 from Y; a return line and a trade-in line of no weight
    // take and give nothing; the totals are goods less trade-in.
    void tradeInAllocationAndTotals()
    {
        goods->model()->setRowCount(0);
        metal->model()->setRowCount(0);
        put(*goods, 0, cells("ser_no=A;qty=1;wgt=5;metal_wgt=5;cost=1000;amt=5000;sale_amt=5000;goods_sale_metal_id=OLD"));
        put(*goods, 1, cells("ser_no=R;qty=-1;wgt=2;metal_wgt=2;cost=400"));
        put(*goods, 2, cells("ser_no=B;qty=1;wgt=3;metal_wgt=3;cost=900"));
        put(*metal, 0, cells("goods_sale_metal_id=X;wgt=4;return_wgt=4;sale_prc=100"));
        put(*metal, 1, cells("goods_sale_metal_id=Z;wgt=0;return_wgt=9"));
        put(*metal, 2, cells("goods_sale_metal_id=Y;wgt=6;return_wgt=6;sale_prc=100"));
        lines->AllocateTradeInMetal();
        QCOMPARE(differences(*lines, *goods, 0, cells("return_wgt=5")), QString());
        QCOMPARE(differences(*lines, *goods, 1, cells("return_wgt=0")), QString());
        QCOMPARE(differences(*lines, *goods, 2, cells("return_wgt=3")), QString());
        QCOMPARE(differences(*lines, *metal, 0, cells("sale_wgt=4;sale_cost=800")), QString());
        QCOMPARE(differences(*lines, *metal, 1, cells("sale_wgt=0;sale_cost=0")), QString());
        QCOMPARE(differences(*lines, *metal, 2, cells("sale_wgt=4;sale_cost=1100;amt=600")), QString());
        QCOMPARE(lines->Text(*goods, 0, QStringLiteral("goods_sale_metal_id")), QStringLiteral("Y"));
        QCOMPARE(lines->Text(*goods, 1, QStringLiteral("goods_sale_metal_id")), QString());
        QCOMPARE(lines->Text(*goods, 2, QStringLiteral("goods_sale_metal_id")), QStringLiteral("Y"));

        // the trade-in lines gone, a new allocation leaves no goods line pointing at them
        metal->model()->setRowCount(0);
        lines->AllocateTradeInMetal();
        QCOMPARE(lines->Text(*goods, 0, QStringLiteral("goods_sale_metal_id")), QString());
        QCOMPARE(differences(*lines, *goods, 0, cells("return_wgt=0")), QString());

        put(*goods, 0, cells("amt=5000"));
        put(*metal, 0, cells("return_wgt=2.5;amt=1350;sale_amt=1350"));
        const GoodsSaleLines::Totals t = lines->RefreshTotals();
        QVERIFY(t.wgt == *tav::Decimal::parse("7.5")); // 5 - 2 + 3 - 2.5
        QVERIFY(t.amt == tav::Decimal(3650));
        QVERIFY(t.qty == tav::Decimal(1));
    }

    void lineKeysKeepPartsApart()
    {
        QString shop = QStringLiteral("2");
        QDate day(2024, 3, 5);
        GoodsSaleLines keyed(*goods, *metal, {[&] { return shop; }, [] { return QString(); }, [&] { return day; }});
        const QString a = keyed.LineKey(QStringLiteral("AB1"));
        shop = QStringLiteral("12");
        QVERIFY(a != keyed.LineKey(QStringLiteral("AB")));
        shop = QStringLiteral("2");
        day = QDate(2024, 4, 5);
        QVERIFY(a != keyed.LineKey(QStringLiteral("AB1")));
    }

    // The line dialog opens on its price field; Enter moves on through price, discount and labour
    // to OK; what was typed goes into the policy only within its discount limit.
    void lineDialog_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::newRow("within the limit") << "620" << "0.85" << "12" << "";
        QTest::newRow("at the limit") << "620" << "0.8" << "0" << "";
        QTest::newRow("below the limit") << "620" << "0.75" << "12" << SharedHelper().GetLocalMessage(42001);
        QTest::newRow("no price") << "0" << "0.9" << "12" << SharedHelper().GetMessage(QStringLiteral("goodsSale.salePrc.invalid"));
        QTest::newRow("negative labour") << "620" << "0.9" << "-1" << SharedHelper().GetMessage(QStringLiteral("goodsSale.saleWage.negative"));
    }

    void lineDialog()
    {
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, wage);
        QFETCH(QString, refusal);
        tav::ScopedRecordingDialogs rec;
        auto ss = std::make_shared<SellingStrategy>();
        QVERIFY(ss->Initialize(QStringLiteral("P1"), QDate::currentDate(), QString(), QStringLiteral("D010101")));
        frmGoodsSaleSerNo dialog;
        bool shown = false;
        rec->dialogActions.push_back([&](QDialog& d) {
            shown = true;
            QCOMPARE(user::focused(), user::find(&d, QStringLiteral("numdata"), 3));
            QVERIFY(user::typeHere(price));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(user::focused(), user::find(&d, QStringLiteral("numdata"), 4)); // Enter moved on, no OK
            QVERIFY(d.isVisible());
            QVERIFY(user::typeHere(discount));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(wage));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(user::focusedName(), QStringLiteral("cmdOK"));
            QVERIFY(user::press(Qt::Key_Return));
            if (!refusal.isEmpty()) {
                QVERIFY(d.isVisible());
                // Ctrl+Enter anywhere is OK too, and is refused the same way
                QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 5), wage));
                QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier));
                QVERIFY(d.isVisible());
            }
        });
        const bool confirmed = dialog.ShowForm(nullptr, ss);
        QVERIFY(shown);
        if (refusal.isEmpty()) {
            QVERIFY(confirmed);
            QVERIFY(rec->texts().isEmpty());
            QVERIFY(ss->Discount() == *tav::Decimal::parse(discount));
            QVERIFY(ss->SalePrice() == *tav::Decimal::parse(price));
            QVERIFY(ss->SaleWage() == *tav::Decimal::parse(wage));
        } else {
            QVERIFY(!confirmed);
            QCOMPARE(rec->texts(), QStringList(2, refusal));
            QVERIFY(ss->Discount() == tav::Decimal(1));
            QVERIFY(ss->SalePrice() == tav::Decimal(580));
        }
    }

    // The sale opens with the focus in the scan box; a scan in VIEW starts a sale and opens the line
    // dialog on the policy's figures, the cashier types price, discount and labour, and the focus is
    // back in the scan box for the next piece; a second scan of the piece is refused. Typed cells:
    // a discount below the limit is refused, an amount is taken as typed (the server guards the floor)
    // and comes back from the save to the cent. Checked, the piece leaves stock.
    void scanPriceSaveCheck()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(w->Handler().isView());
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
        QVERIFY(user::typeHere(QStringLiteral("p1")));
        QStringList policy;
        rec->dialogActions.push_back([&](QDialog& d) {
            for (int i : {3, 4, 5})
                policy << user::find(&d, QStringLiteral("numdata"), i)->property("text").toString();
            QVERIFY(user::typeHere(QStringLiteral("560")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QStringLiteral("0.9")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QStringLiteral("12")));
            QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier));
        });
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(w->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmGoodsSaleSerNo")});
        QCOMPARE(policy.size(), 3);
        QCOMPARE(policy[0].remove(u','), QStringLiteral("580.00")); // the day's price of gold, shown to be typed over
        // 560 a gram for 5 g, 12 labour for the piece, less 10 %
        QCOMPARE(number(*w, 0, "sale_prc"), QStringLiteral("560.00"));
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("2530.80"));
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
        QCOMPARE(QString::number(w->Number(4)->value()->toDouble(), 'f', 2), QStringLiteral("2530.80"));

        rec->clear();
        QVERIFY(user::typeHere(QStringLiteral("P1")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.singleSerNo.remainExit"),
                                                                       {QStringLiteral("P1")})});
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 1);

        rec->clear();
        QVERIFY(user::editCell(w->listGrid(), 0, QStringLiteral("discount"), QStringLiteral("0.7")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetLocalMessage(42001)});
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("2530.80"));
        // the refused discount waits selected in its cell; Esc gives it up
        QVERIFY(w->listGrid()->isEditing());
        QCOMPARE(w->listGrid()->currentColumn(), w->listGrid()->columnIndex(QStringLiteral("discount")));
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(!w->listGrid()->isEditing());
        QVERIFY(w->Handler().IsNew());
        rec->clear();
        QVERIFY(user::editCell(w->listGrid(), 0, QStringLiteral("amt"), QStringLiteral("2000")));
        QVERIFY(rec->texts().isEmpty()); // below the limit, but the save's server check decides
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("2000.00"));
        // an amount whose discount has more places than the discount column keeps its cents
        QVERIFY(user::editCell(w->listGrid(), 0, QStringLiteral("amt"), QStringLiteral("2410.87")));
        QCOMPARE(number(*w, 0, "discount_amt"), QStringLiteral("401.13"));
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));

        // 560 a gram is below the day's price of gold: the bill is saved, the window says why it cannot be
        // checked as it stands and asks the shop's manager at once; his authorisation is kept for this
        // bill as saved
        rec->clear();
        QString asked;
        rec->dialogActions.push_back([&](QDialog& d) {
            asked = user::find(&d, QStringLiteral("lblWhat"))->property("text").toString();
            QVERIFY(user::type(&d, QStringLiteral("txtUserNo"), QStringLiteral("S1")));
            QVERIFY(user::type(&d, QStringLiteral("txtPassword"), QStringLiteral("sup-pass")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        // the supervisor reads the bill, saved (without salesmen, the clerk said yes), and the line with
        // its price against the policy's
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("goodsSale.saleMan.none"))});
        const QString bill = w->KeyControl()->text().trimmed();
        QVERIFY2(asked.contains(bill) && asked.contains(QStringLiteral("已保存")) && asked.contains(QStringLiteral("580.00"))
                     && asked.contains(QStringLiteral("P1")),
                 qPrintable(asked));
        QVERIFY(bill.startsWith(u"XS"));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("0"));
        QCOMPARE(scalar("select granted_by::text from tbBillAuth where bill_no = $1 and used_at is null", {bill}),
                 QStringLiteral("S1"));
        QCOMPARE(scalar("select amt::numeric(18,2)::text from tbGoodsSale_dtl where bill_no = $1", {bill}),
                 QStringLiteral("2410.87"));
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("2410.87"));
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
        // no line leaves a shown bill
        rec->clear();
        const int shown = w->listGrid()->model()->dataRowCount();
        QVERIFY(user::clickCell(w->listGrid(), 0, QStringLiteral("ser_no")));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdDelRow")));
        QCOMPARE(w->listGrid()->model()->dataRowCount(), shown);
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("ser_no")), QStringLiteral("P1"));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetLocalMessage(12002)});

        // the check spends the authorisation: checked again after an uncheck, the manager is asked again
        rec->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdcheck")));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("1"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'P1'"), QStringLiteral("0"));
        QCOMPARE(rec->dialogsShown, QStringList{});
        QVERIFY(user::click(w.get(), QStringLiteral("cmduncheck")));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'P1'"), QStringLiteral("1"));
        rec->clear();
        rec->dialogActions.push_back([&](QDialog& d) { QVERIFY(user::click(&d, QStringLiteral("cmdCancel1"))); });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdcheck")));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("0"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'P1'"), QStringLiteral("1"));
        w->close();
    }

    // Each piece and each old metal at the price of its own metal: old gold handed in while the sale's
    // current line is platinum is offered at the day's price of gold, not the platinum's price a gram;
    // an 18K pendant by label plus metal, taken with Enter through the line dialog, comes to its label
    // price plus its weight at the day's price of 18K gold, never its label price a gram.
    void pricedByItsOwnMetal()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbKind_dtl (type_no, kind_no, kind_name) values ('metal', 'PT950', '铂金'), "
                     "  ('metal', 'AU750', '18K金') on conflict do nothing;"
                     "insert into tbGoldPrice (price_date, metal_no, price) values (current_date, 'PT950', 260), "
                     "  (current_date, 'AU750', 435);"
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
                     "  stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values "
                     "  ('PTW1', 'G5', '铂金戒指', '01', 'PT950', 'R', 1, 4, -1, 0, 5, 5, 0, 0, 1000), "
                     "  ('K18W', 'G6', '18K金吊坠', '01', 'AU750', 'R', 16, 4, -1, 0, 2.07, 2.07, 2000, 0, 1200);"
                     "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values "
                     "  ('PTW1', 'D010101', 'C1', 'C1T1', -1, 1, 5, 5, 1000), "
                     "  ('K18W', 'D010101', 'C1', 'C1T1', -1, 1, 2.07, 2.07, 1200);"),
                                     &err),
                 qPrintable(err));
        // the day's prices are this test's alone
        const auto prices = qScopeGuard([this] {
            scalar("delete from tbGoldPrice where price_date = current_date and metal_no in ('PT950', 'AU750') returning 1");
        });
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        const auto takeTheFigures = [](QDialog&) {
            for (int i = 0; i < 4; ++i)
                QVERIFY(user::press(Qt::Key_Return));
        };
        QVERIFY(user::typeHere(QStringLiteral("PTW1")));
        rec->dialogActions.push_back(takeTheFigures);
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(w->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(number(*w, 0, "sale_prc"), QStringLiteral("260.00"));
        QString offered;
        rec->dialogActions.push_back([&](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            offered = user::find(&d, QStringLiteral("numdata"), 4)->property("text").toString().remove(u',');
            QVERIFY(user::press(Qt::Key_Escape));
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturnMetal")));
        QCOMPARE(offered, QStringLiteral("580.00"));

        rec->dialogActions.push_back(takeTheFigures);
        QVERIFY(user::type(w.get(), QStringLiteral("txtInput"), QStringLiteral("K18W")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 2);
        QCOMPARE(number(*w, 1, "sale_prc"), QStringLiteral("435.00"));
        QCOMPARE(number(*w, 1, "amt"), QStringLiteral("2900.45")); // 2,000.00 and 2.07 g at 435
        // the line explains its amount as the receipt does: its label price and its metal's part
        tav::Grid* g = w->listGrid();
        QCOMPARE(number(*w, 1, "label_prc"), QStringLiteral("2000.00"));
        QCOMPARE(number(*w, 1, "metal_amt"), QStringLiteral("900.45"));
        for (const char* field : {"label_prc", "sale_prc", "metal_amt", "amt"}) {
            const int c = g->columnIndex(QString::fromLatin1(field));
            QVERIFY2(g->isColumnVisible(c), field);
            const QString caption = g->column(c)->caption();
            QVERIFY2(!caption.isEmpty() && !caption.contains(QRegularExpression(QStringLiteral("[A-Za-z_]"))),
                     qPrintable(caption));
            // in sight beside the amount, without scrolling sideways
            bool inSight = false;
            for (QTableView* view : g->findChildren<QTableView*>())
                inSight = inSight || (view->isVisible() && !view->isColumnHidden(c)
                                      && view->viewport()->rect().contains(view->visualRect(view->model()->index(1, c))));
            QVERIFY2(inSight, field);
        }
        QCOMPARE(user::cellText(g, 1, QStringLiteral("label_prc")).remove(u','), QStringLiteral("2000.00"));
        QCOMPARE(user::cellText(g, 1, QStringLiteral("metal_amt")).remove(u','), QStringLiteral("900.45"));

        // The code of a priced line takes no keys, by Shift+Tab from the scan box into the lines as by a
        // click: Space, Delete or a code typed over leave the pendant on its line.
        QVERIFY(user::focus(w.get(), QStringLiteral("txtInput")));
        QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(user::focusedName(), QStringLiteral("listGrid"));
        QVERIFY(user::clickCell(g, 1, QStringLiteral("discount")));
        for (int i = 0; i < 60 && user::focusedName() == u"listGrid" && g->currentRow() == 1; ++i) {
            QVERIFY(g->currentColumn() != g->columnIndex(QStringLiteral("ser_no")));
            QVERIFY(user::press(Qt::Key_Tab, Qt::ShiftModifier));
        }
        const auto keysOver = [&](const QList<int>& keys) {
            for (int key : keys)
                QVERIFY(user::press(key));
            QCOMPARE(user::cellText(g, 1, QStringLiteral("ser_no")), QStringLiteral("K18W"));
        };
        for (const QList<int>& keys : {QList<int>{Qt::Key_Space, Qt::Key_Return}, QList<int>{Qt::Key_Delete, Qt::Key_Return}, QList<int>{Qt::Key_K, Qt::Key_1, Qt::Key_Return},
                                       QList<int>{Qt::Key_F2, Qt::Key_Backspace, Qt::Key_Return}}) {
            QVERIFY(user::clickCell(g, 1, QStringLiteral("ser_no")));
            keysOver(keys);
        }
        QCOMPARE(user::cellText(g, 1, QStringLiteral("ser_no")), QStringLiteral("K18W"));
        QCOMPARE(g->model()->dataRowCount(), 2);
        QCOMPARE(w->Number(0)->value()->toDouble(), 2.0);

        // saved, the bill holds the lines and the amount the screen showed
        rec->clear();
        rec->replies = {tav::MsgReply::Yes}; // saved without salesmen
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        const QString shown = QString::number(w->Number(4)->value()->toDouble(), 'f', 2);
        QCOMPARE(scalar("select string_agg(ser_no || ':' || amt::numeric(18,2), ',' order by seq_no) from tbGoodsSale_dtl "
                        "where bill_no = $1", {bill}),
                 QStringLiteral("PTW1:%1,K18W:2900.45").arg(number(*w, 0, "amt")));
        QCOMPARE(scalar("select sum_amt::numeric(18,2)::text from tbGoodsSale where bill_no = $1", {bill}), shown);
        QCOMPARE(scalar("select sum(amt)::numeric(18,2)::text from tbGoodsSale_dtl where bill_no = $1", {bill}), shown);
        // the saved sale's totals are confirmed: 确定 greyed with them
        QAbstractButton* sure = w->Button("cmdsure");
        QVERIFY(sure && sure->isVisible());
        QCOMPARE(sure->text(), QStringLiteral("确定"));
        QVERIFY(!sure->isEnabled());
        QVERIFY(!w->Number(4)->isEnabled());
        w->close();
    }

    // A checked sale opened: its totals and their 确定 are greyed, and 确定 is the only one the window
    // shows; the scan box, 销售 and 多品输入 stay open, a scan there starting a new sale. 撤销 of a
    // new sale greys them again.
    void checkedSaleShowsTotalsConfirmed()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::type(w.get(), QStringLiteral("bill_no"), QStringLiteral("XSC1")));
        QVERIFY(user::click(w.get(), QStringLiteral("redirect")));
        QCOMPARE(w->KeyControl()->text().trimmed(), QStringLiteral("XSC1"));
        QVERIFY(w->CheckBox()->isChecked());
        const auto confirmed = [&](const char* when) {
            QAbstractButton* sure = w->Button("cmdsure");
            QVERIFY2(sure && sure->isVisible() && !sure->isEnabled(), when);
            for (int i = 0; i < 6; ++i)
                QVERIFY2(!w->Number(i)->isEnabled(), when);
            int shown = 0;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
                shown += b->isVisibleTo(w.get()) && b->text().remove(u'&') == u"确定";
            QVERIFY2(shown == 1, when);
            for (const char* open : {"cmdSale", "cmdInputSerNo"})
                QVERIFY2(w->Button(open)->isEnabled(), open);
            QVERIFY2(w->ScanBox()->isEnabled(), when);
        };
        confirmed("checked");
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        QVERIFY(w->Button("cmdsure")->isEnabled());
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        QVERIFY(w->Handler().isView());
        confirmed("cancelled");
        w->close();
    }

    // Enter in the goods grid goes through the cells a cashier types into, on to the next line, and
    // from the last line back to the scan box; Tab from any cell goes on past the grid.
    void gridEnterAndTabMoveOn()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        for (const char* ser : {"P2", "P3"}) {
            QVERIFY(user::type(w.get(), QStringLiteral("txtInput"), QString::fromLatin1(ser)));
            QVERIFY(user::press(Qt::Key_Return)); // the line dialog is closed: the policy's figures
        }
        tav::Grid* g = w->listGrid();
        QCOMPARE(g->model()->dataRowCount(), 2);
        QStringList entry; // the cells of a line that take typing, in the order shown
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->isColumnVisible(c) && g->column(c)->allowFocus() && !g->column(c)->isLocked())
                entry << g->column(c)->dataField();
        std::sort(entry.begin(), entry.end(), [g](const QString& a, const QString& b) {
            return g->columnOrder(g->columnIndex(a)) < g->columnOrder(g->columnIndex(b));
        });
        QVERIFY(entry.size() >= 2);
        QVERIFY(user::clickCell(g, 0, entry[0]));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(g->column(g->currentColumn())->dataField(), entry[1]);
        QVERIFY(user::clickCell(g, 0, entry[0]));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::focused() && user::focused() != w->ScanBox() && !g->isAncestorOf(user::focused()));
        QVERIFY(user::editCell(g, 0, entry.last(), QStringLiteral("1"), 0));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(g->currentRow(), 1);
        QCOMPARE(g->column(g->currentColumn())->dataField(), entry[0]);
        // from the last cell Enter goes back to the scan box for the next piece, Tab on past the grid
        QVERIFY(user::clickCell(g, 1, entry.last()));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));
        QVERIFY(user::clickCell(g, 1, entry.last()));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::focused() && user::focused() != w->ScanBox() && !g->isAncestorOf(user::focused()));
        // the same from a cell still being typed in: the value goes in, then the keyboard moves on
        QVERIFY(user::editCell(g, 1, entry.last(), QStringLiteral("1"), 0));
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::focused() && user::focused() != w->ScanBox() && !g->isAncestorOf(user::focused()));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        w->close();
    }

    // A number cell of a priced line holds a number: Space then Enter in 售价, 折扣 or 金额 gives the
    // value back (应收 as it was, nothing taken as 0); letters are refused in the cell naming line,
    // column and value, the keyboard there with them selected, and Esc gives them up.
    void priceCellKeepsItsNumber()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        for (const char* ser : {"P2", "P3"}) {
            QVERIFY(user::type(w.get(), QStringLiteral("txtInput"), QString::fromLatin1(ser)));
            QVERIFY(user::press(Qt::Key_Return));
        }
        tav::Grid* g = w->listGrid();
        QCOMPARE(g->model()->dataRowCount(), 2);
        const QString due = w->Number(4)->text();
        QVERIFY(w->Number(4)->value()->toDouble() > 0);
        QStringList walked;
        for (const char* field : {"sale_prc", "discount", "amt"}) {
            const int c = g->columnIndex(QString::fromLatin1(field));
            QVERIFY(c >= 0);
            if (!g->isColumnVisible(c) || !g->column(c)->allowFocus())
                continue;
            const QString before = g->model()->displayText(1, c);
            QVERIFY2(!before.isEmpty(), field);
            rec->clear();
            QVERIFY2(user::typeCell(g, 1, QString::fromLatin1(field), QStringLiteral(" ")), field);
            QCOMPARE(g->model()->displayText(1, c), before);
            QCOMPARE(w->Number(4)->text(), due);
            QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));

            QVERIFY2(user::typeCell(g, 1, QString::fromLatin1(field), QStringLiteral("Q5")), field);
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("第2行%1“Q5”数据有误，请输入正确的数据！")
                                                   .arg(g->column(c)->caption().trimmed())});
            QTRY_VERIFY(g->isEditing());
            QCOMPARE(g->currentRow(), 1);
            QCOMPARE(g->currentColumn(), c);
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(edit);
            QCOMPARE(edit->selectedText(), QStringLiteral("Q5"));
            QVERIFY(user::press(Qt::Key_Escape));
            QCOMPARE(g->model()->displayText(1, c), before);
            QCOMPARE(w->Number(4)->text(), due);
            walked << QString::fromLatin1(field);
        }
        QVERIFY2(walked.contains(QStringLiteral("sale_prc")), qPrintable(walked.join(u',')));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        w->close();
    }

    // The stock picker appended two rows after the first line: exactly those are priced, with
    // discount 1, the policy's price for a line sold by metal weight and the label price otherwise,
    // and their own labour.
    void pickerHandBackPricesTheAppendedRows()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        QVERIFY(w->Handler().IsNew());
        tav::Grid& g = *w->listGrid();
        put(g, 0, cells("ser_no=P2;qty=1;metal_wgt=3;sale_type_no=1;sale_prc=123;discount=1"));
        put(g, 1, cells("ser_no=P3;qty=1;metal_wgt=4;sale_type_no=1;label_prc=2222;sale_wage=5;discount=0.9"));
        put(g, 2, cells("ser_no=FEE1;qty=1;sale_type_no=0;label_prc=50;sale_prc=7;discount=0.5"));
        w->InputSerNoCallBack(1, 2);
        QCOMPARE(number(*w, 0, "sale_prc"), QStringLiteral("123.00"));
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("0.00"));
        QCOMPARE(number(*w, 1, "sale_prc"), QStringLiteral("580.00")); // the day's price of gold, not the line's 2222
        QCOMPARE(number(*w, 1, "discount"), QStringLiteral("1.00"));
        QCOMPARE(number(*w, 1, "amt"), QStringLiteral("2325.00")); // 4 g at 580 and its own 5 labour
        QCOMPARE(number(*w, 2, "sale_prc"), QStringLiteral("50.00"));
        QCOMPARE(number(*w, 2, "amt"), QStringLiteral("50.00"));
        QCOMPARE(number(*w, 2, "discount"), QStringLiteral("1.00"));
        QCOMPARE(QString::number(w->Number(4)->value()->toDouble(), 'f', 2), QStringLiteral("2375.00"));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        w->close();
    }

    // A save the server refuses keeps the bill in entry with its member field and its line policies;
    // a trade-in line deleted after the allocation leaves no goods line pointing at it once saved.
    void refusedSaveKeepsTheEntry()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::typeHere(QStringLiteral("P2")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(w->Handler().IsNew());
        rec->dialogActions.push_back([](QDialog& d) { tradeIn(d, "2", "0"); });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturnMetal")));
        tav::Grid& metalGrid = *w->GridNamed(QStringLiteral("listMetal"));
        const QString id = w->Lines().Text(metalGrid, 0, QStringLiteral("goods_sale_metal_id"));
        QVERIFY(!id.isEmpty());
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("goods_sale_metal_id")), id);
        QVERIFY(user::clickCell(&metalGrid, 0, QStringLiteral("ser_no")));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdDelRow1")));
        for (int r = 0; r < metalGrid.rowCount(); ++r)
            QCOMPARE(w->Lines().Text(metalGrid, r, QStringLiteral("ser_no")), QString());

        const QString moved = scalar("delete from tbGoodsStock where ser_no = 'P2' returning ser_no");
        QCOMPARE(moved, QStringLiteral("P2"));
        rec->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdsave")));
        QVERIFY(w->Handler().IsNew());
        QVERIFY(rec->texts().join(u'|').contains(QStringLiteral("P2")));
        QVERIFY(w->Text(3)->isEnabled());
        QVERIFY(w->Lines().HasPolicyCache());

        testdb::superExec(db, QStringLiteral("insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, "
                                             "metal_wgt, cost) values ('P2', 'D010101', 'C1', 'C1T1', -1, 1, 3, 3, 900)"));
        rec->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdsave")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select goods_sale_metal_id || '/' || return_wgt::numeric(18,0) from tbGoodsSale_dtl "
                        "where bill_no = $1", {bill}),
                 QStringLiteral("/0"));
        QVERIFY(!w->Text(3)->isEnabled());
        QVERIFY(!w->Lines().HasPolicyCache());
        w->close();
    }

    // A line returned through the return dialog (新增, 退货, the sale's number, 查询, a line clicked,
    // quantity 1, Enter, close) is the one new line: the sale's recalculation writes nothing into the
    // empty entry row under it, and the line shows its goods type, metal and kind at once.
    void aReturnedLineStandsAloneWithItsNames()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
            "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values "
            "('RT1', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 1, 5, 5, 3000, 10, 1500), "
            "('RT2', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 1, 3, 3, 1800, 10, 900); "
            "insert into tbGoodsSale (bill_no, dept_no, check_status, sum_amt) values ('XSR1', 'D010101', 1, 4800); "
            "insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, "
            "stock_manage_no, qty, wgt, metal_wgt, cost, amt, sale_amt, store_no, box_no) values "
            "('XSR1', 1, 'RT1', 'G1', '足金戒指', '01', 'AU', 'R', 4, 1, 5, 5, 1500, 3000, 3000, 'C1', 'C1T1'), "
            "('XSR1', 2, 'RT2', 'G1', '足金戒指', '01', 'AU', 'R', 4, 1, 3, 3, 900, 1800, 1800, 'C1', 'C1T1');"), &err),
                 qPrintable(err));
        RegisterCheckoutWindows();
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        QVERIFY(w->Handler().IsNew());
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::type(user::find(&d, QStringLiteral("txtData"), 4), QStringLiteral("XSR1")));
            QVERIFY(user::click(&d, QStringLiteral("cmdQuery")));
            auto* list = static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listGrid")));
            int rt1 = -1;
            for (int r = 0; r < list->model()->dataRowCount(); ++r)
                if (user::cellText(list, r, QStringLiteral("ser_no")) == u"RT1")
                    rt1 = r;
            QVERIFY(rt1 >= 0);
            QVERIFY(user::clickCell(list, rt1, QStringLiteral("ser_no")));
            QVERIFY(user::type(&d, QStringLiteral("txt_qty"), QStringLiteral("1")));
            QVERIFY(user::press(Qt::Key_Return));
            d.close();
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturn")));
        QVERIFY2(rec->dialogActions.empty(), "the return dialog did not open");
        const tav::GridModel& m = *w->listGrid()->model();
        QCOMPARE(m.dataRowCount(), 1);
        QCOMPARE(m.rowCount(), 2);
        QVERIFY(m.isRowBlank(1));
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("ser_no")), QStringLiteral("RT1"));
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("goods_type_name")) + u'/'
                     + w->Lines().Text(*w->listGrid(), 0, QStringLiteral("metal_name")) + u'/'
                     + w->Lines().Text(*w->listGrid(), 0, QStringLiteral("kind_name")),
                 QStringLiteral("首饰/足金/戒指"));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        w->close();
    }

    void couponDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("otherLine"); // the coupon of the bill's other line
        QTest::addColumn<QString>("ownLine");   // the coupon the line holds already
        QTest::addColumn<int>("reply");         // to a question
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");   // cash_no/cash_value/sale_amt of the line afterwards
        const QString unknown = SharedHelper().GetLocalMessage(13001);
        const int yes = int(tav::MsgReply::Yes), no = int(tav::MsgReply::No);
        QTest::newRow("unknown") << "Q9999" << "" << "Q0013" << yes << unknown << "/0/1000";
        QTest::newRow("expired") << "E0005" << "" << "" << yes << unknown << "/0/1000";
        QTest::newRow("another shop") << "B0005" << "" << "" << yes << unknown << "/0/1000";
        QTest::newRow("single use on another line")
            << "Q0011" << "Q0011" << "" << yes
            << SharedHelper().BuildMessage(QStringLiteral("main.singlecashNo.remainExit"), {QStringLiteral("Q0011")})
            << "/0/1000";
        QTest::newRow("single use on its own line")
            << "Q0012" << "" << "Q0012" << yes
            << SharedHelper().BuildMessage(QStringLiteral("main.singlecashNo.remainExit"), {QStringLiteral("Q0012")})
            << "/0/1000";
        QTest::newRow("single use, new") << "Q0014" << "" << "" << yes << "" << "Q0014/100/900";
        QTest::newRow("reusable on another line") << "R0011" << "R0011" << "" << yes << "" << "R0011/50/950";
        QTest::newRow("on a checked bill") << "Q0050" << "" << "" << yes << SharedHelper().GetLocalMessage(13002)
                                           << "/0/1000";
        const QString question = SharedHelper().BuildMessage(QStringLiteral("goodsSale.saleStatus.error"),
                                                             {QStringLiteral("Q0060"), QStringLiteral("XSU1"), QStringLiteral("零售单")});
        QTest::newRow("on an unchecked bill, taken") << "Q0060" << "" << "" << yes << question << "Q0060/100/900";
        QTest::newRow("on an unchecked bill, refused") << "Q0060" << "" << "" << no << question << "/0/1000";
        QTest::newRow("blanks clear the line's coupon") << "   " << "" << "Q0013" << yes << "" << "/0/1000";
    }

    // The coupon typed into the coupon dialog and confirmed with OK: a usable one goes on the line,
    // a refused one leaves the line without a coupon; either way the line is priced again.
    void couponDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, otherLine);
        QFETCH(QString, ownLine);
        QFETCH(int, reply);
        QFETCH(QString, message);
        QFETCH(QString, written);
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        tav::Grid& g = *w->listGrid();
        // two lines as scans bring them, with the coupons they already carry (fixture)
        put(g, 0, cells("ser_no=P1;qty=1;sale_type_no=0;sale_prc=1000;discount=1;cash_no=" + otherLine));
        put(g, 1, cells("ser_no=P2;qty=1;sale_type_no=0;sale_prc=1000;discount=1;cash_no=" + ownLine
                        + (ownLine.isEmpty() ? ";cash_value=0" : ";cash_value=100")));
        w->Lines().RecalculateLine(1, QStringLiteral("SALE_PRC"));
        QVERIFY(user::clickCell(&g, 1, QStringLiteral("ser_no")));
        rec->replies.push_back(tav::MsgReply(reply));
        bool shown = false;
        rec->dialogActions.push_back([&](QDialog& d) {
            shown = true;
            QCOMPARE(user::focused(), user::find(&d, QStringLiteral("txtData"), 0));
            QVERIFY(!user::whyNotUsable(user::find(&d, QStringLiteral("numdata"), 0), true).isEmpty());
            QVERIFY(user::typeHere(typed));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
            QVERIFY(!d.isVisible());
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCashValue")));
        QVERIFY(shown);
        QCOMPARE(rec->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        const QString line = w->Lines().Text(g, 1, QStringLiteral("cash_no")) + u'/'
                             + QString::number(w->Lines().Number(g, 1, QStringLiteral("cash_value")).toDouble()) + u'/'
                             + QString::number(w->Lines().Number(g, 1, QStringLiteral("sale_amt")).toDouble());
        QCOMPARE(line, written);
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        w->close();
    }

    // A trade-in line typed into the trade-in dialog: metal codes only (Enter stays on another code),
    // a tray, a loss rate within 0 to 100; the line gets its identifier and the sale sets its weight
    // against the goods; an amount typed afterwards is saved as typed; checked, the metal is in stock
    // at its tray.
    void tradeInDialog()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::typeHere(QStringLiteral("P1")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(w->Handler().IsNew());
        tav::Grid& metalGrid = *w->GridNamed(QStringLiteral("listMetal"));
        QStringList steps;
        rec->clear();
        rec->dialogActions.push_back([&](QDialog& d) {
            QCOMPARE(user::focused(), user::find(&d, QStringLiteral("txtData"), 0));
            QCOMPARE(user::find(&d, QStringLiteral("numdata"), 4)->property("text").toString().remove(u','),
                     QStringLiteral("580.00")); // the day's price of gold, as the goods line's
            QVERIFY(user::typeHere(QStringLiteral("P2")));
            QVERIFY(user::press(Qt::Key_Return));
            QCOMPARE(user::focused(), user::find(&d, QStringLiteral("txtData"), 0));
            steps << rec->texts().join(u'|');
            rec->clear();
            QVERIFY(user::type(user::find(&d, QStringLiteral("txtData"), 0), QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 0), QStringLiteral("10")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::typeHere(QStringLiteral("2")));
            QVERIFY(user::press(Qt::Key_Return));
            steps << user::find(&d, QStringLiteral("numdata"), 2)->property("text").toString();
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 4), QStringLiteral("500")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
            steps << rec->texts().join(u'|');
            rec->clear();
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 0), QStringLiteral("一号柜")));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 1), QStringLiteral("一号盘")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("101")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
            steps << rec->texts().join(u'|');
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("2")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturnMetal")));
        QCOMPARE(steps.size(), 4);
        QCOMPARE(steps[0], SharedHelper().BuildMessage(QStringLiteral("goodsSale.returnMetal.errorStockManage"),
                                                       {QStringLiteral("P2")}));
        QCOMPARE(steps[1].toDouble(), 9.8);
        QCOMPARE(steps[2], SharedHelper().GetMessage(QStringLiteral("goodsSale.return.selectBox")));
        QCOMPARE(steps[3], SharedHelper().BuildMessage(QStringLiteral("goodsSale.tradeIn.lossRate"), {QStringLiteral("1")}));
        const QString id = w->Lines().Text(metalGrid, 0, QStringLiteral("goods_sale_metal_id"));
        QVERIFY(id.startsWith(u'M') && id.size() == 13);
        // the goods line (5 g of metal at 1500 cost) took 5 g of the 9.8 credited
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("goods_sale_metal_id")), id);
        QCOMPARE(differences(w->Lines(), metalGrid, 0, cells("return_wgt=9.8;sale_wgt=5;sale_cost=1500;amt=4900")),
                 QString());

        // an amount typed now is what the save keeps, to the cent
        QTabBar* tabs = w->findChild<QTabWidget*>(QStringLiteral("C1Tab1"))->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center()); // the goods tab
        QVERIFY(w->listGrid()->isVisible());
        QVERIFY(user::editCell(w->listGrid(), 0, QStringLiteral("amt"), QStringLiteral("12345.67")));
        rec->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdsave")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select amt::numeric(18,2)::text from tbGoodsSale_dtl where bill_no = $1", {bill}),
                 QStringLiteral("12345.67"));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdcheck")));
        QCOMPARE(scalar("select format('%s %s', box_no, wgt::numeric(18,1)) from tbGoodsStock where ser_no = 'MTR'"),
                 QStringLiteral("C1T1 9.8"));
        QVERIFY(user::click(w.get(), QStringLiteral("cmduncheck")));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'MTR'"), QStringLiteral("0"));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("0"));
        w->close();
    }

    // The supervisor's dialog, opened twice for one bill through the user's keys, over the sale it
    // serves: each time empty with the focus in 用户编号 and the password masked; Enter in 用户编号
    // moves on, Enter in 密码 confirms. The first time a wrong password: told so, the dialog stays,
    // emptied, for the next supervisor; given up by Esc, the bill is saved and said to wait for a
    // manager, and the keyboard is back in the sale's scan box. The second time (the check, by F9) the
    // manager authorises it and the bill is checked.
    void supervisorDialogOpenedTwice()
    {
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        auto w = window();
        QVERIFY(user::typeHere(QStringLiteral("P3")));
        rec->dialogActions.push_back([](QDialog&) {
            QVERIFY(user::typeHere(QStringLiteral("500"))); // 500 a gram, the day's 580 being its floor
            QVERIFY(user::press(Qt::Key_Return, Qt::ControlModifier));
        });
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(w->Handler().IsNew());
        QStringList seen;
        const auto supervisor = [&](const QString& password) {
            return [&, password](QDialog& d) {
                auto* number = qobject_cast<QLineEdit*>(user::find(&d, QStringLiteral("txtUserNo")));
                auto* secret = qobject_cast<QLineEdit*>(user::find(&d, QStringLiteral("txtPassword")));
                QVERIFY(number && secret);
                QCOMPARE(d.parentWidget(), static_cast<QWidget*>(w.get()));
                seen << QStringLiteral("%1 %2 %3 %4").arg(user::focusedName(), number->text(), secret->text(),
                                                          secret->echoMode() == QLineEdit::Password ? u"masked" : u"shown");
                seen << user::find(&d, QStringLiteral("lblWhat"))->property("text").toString();
                QVERIFY(user::typeHere(QStringLiteral("S1")));
                QVERIFY(user::press(Qt::Key_Return));
                seen << user::focusedName();
                QVERIFY(user::typeHere(password));
                QVERIFY(user::press(Qt::Key_Return));
                seen << QStringLiteral("%1 %2 %3").arg(number->text(), secret->text(), d.isVisible() ? u"open" : u"closed");
                if (d.isVisible()) {
                    seen << user::focusedName();
                    QVERIFY(user::press(Qt::Key_Escape));
                }
            };
        };
        rec->dialogActions.push_back(supervisor(QStringLiteral("wrong")));
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        // saved without salesmen when asked, refused, then held for the supervisor
        QCOMPARE(rec->texts(), (QStringList{SharedHelper().GetMessage(QStringLiteral("goodsSale.saleMan.none")),
                                            SharedHelper().GetLocalMessage(52001),
                                            SharedHelper().BuildMessage(QStringLiteral("goodsSale.auth.waiting"), {bill, QStringLiteral("零售单")})}));
        QTest::qWait(20);
        QCOMPARE(user::focused(), static_cast<QWidget*>(w->ScanBox()));
        rec->clear();
        rec->dialogActions.push_back(supervisor(QStringLiteral("sup-pass")));
        QVERIFY(user::press(Qt::Key_F9));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QCOMPARE(seen, (QStringList{QStringLiteral("txtUserNo   masked"), seen.value(1), QStringLiteral("txtPassword"),
                                    QStringLiteral("  open"), QStringLiteral("txtUserNo"),
                                    QStringLiteral("txtUserNo   masked"), seen.value(6), QStringLiteral("txtPassword"),
                                    QStringLiteral("S1  closed")}));
        QVERIFY2(seen[1].contains(bill) && seen[1].contains(QStringLiteral("P3")) && seen[1].contains(QStringLiteral("580.00")),
                 qPrintable(seen[1]));
        QVERIFY2(seen[6].contains(bill) && seen[6].contains(QStringLiteral("580.00")), qPrintable(seen[6]));
        QVERIFY2(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}) == u"1",
                 qPrintable(rec->texts().join(u'|')));
        QTest::qWait(20);
        QCOMPARE(user::focused(), static_cast<QWidget*>(w->ScanBox()));
        QVERIFY(user::press(Qt::Key_F9, Qt::ShiftModifier));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("0"));
        w->close();
    }

    // 删除行 on a sale: the header's totals follow the line removed at once.
    void deletedLineLeavesTheTotals()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        for (const char* ser : {"P2", "FEE1"}) {
            QVERIFY(user::type(w.get(), QStringLiteral("txtInput"), QString::fromLatin1(ser)));
            QVERIFY(user::press(Qt::Key_Return)); // the line dialog is closed: the policy's figures
        }
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 2);
        const double both = w->Number(4)->value()->toDouble();
        QVERIFY(user::clickCell(w->listGrid(), 0, QStringLiteral("ser_no")));
        QVERIFY(user::click(w.get(), QStringLiteral("cmdDelRow")));
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 1);
        QCOMPARE(w->Number(4)->value()->toDouble(), 50.0); // the fee alone
        QVERIFY(both > 50.0);
        QCOMPARE(w->Number(0)->value()->toDouble(), 1.0);
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        w->close();
    }

    // The trade-in dialog on a line sold by the piece opens at the day's gold price, never the piece's
    // price; its loss rate reads as a percent; the line is numbered as it is added.
    void tradeInPresetAndPercent()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::typeHere(QStringLiteral("FEE1"))); // 50 a piece
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(w->Handler().IsNew());
        QStringList seen;
        rec->dialogActions.push_back([&](QDialog& d) {
            seen << user::find(&d, QStringLiteral("numdata"), 4)->property("text").toString().remove(u',');
            for (const QLabel* l : d.findChildren<QLabel*>())
                if (l->text().startsWith(QStringLiteral("损耗率")))
                    seen << l->text();
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 0), QStringLiteral("一号柜")));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 1), QStringLiteral("一号盘")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 0), QStringLiteral("5")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("2")));
            QVERIFY(user::press(Qt::Key_Return));
            seen << user::find(&d, QStringLiteral("numdata"), 1)->property("text").toString()
                 << user::find(&d, QStringLiteral("numdata"), 2)->property("text").toString();
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturnMetal")));
        QCOMPARE(seen, (QStringList{QStringLiteral("580.00"), QStringLiteral("损耗率(%)"), QStringLiteral("2.00"),
                                    QStringLiteral("4.900")}));
        tav::Grid& metalGrid = *w->GridNamed(QStringLiteral("listMetal"));
        QCOMPARE(user::cellText(&metalGrid, 0, QStringLiteral("seq_no")), QStringLiteral("1"));
        QCOMPARE(user::cellText(&metalGrid, 0, QStringLiteral("loss_rate")), QStringLiteral("2.00"));
        // 4.9 g at 580 against the fee of 50
        QCOMPARE(QString::number(w->Number(4)->value()->toDouble(), 'f', 2), QStringLiteral("-2792.00"));
        rec->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdsave")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select format('%s %s %s', seq_no, loss_rate::numeric(18,2), amt::numeric(18,2)) "
                        "from tbGoodsSale_metal where bill_no = $1", {bill}),
                 QStringLiteral("1 2.00 2842.00"));
        w->close();
    }

    // The trade-in dialog's refusals name their figures as its boxes show them: money as money, a
    // weight as a weight (580.00 and 9.800, never 580.0000 or 9.8000).
    void tradeInMessagesNameFiguresAsShown_data()
    {
        QTest::addColumn<QString>("returnWgt"); // typed over what the loss leaves
        QTest::addColumn<QString>("wage");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("figures");
        QTest::newRow("labour above the day's price") << "" << "600" << "goodsSale.tradeIn.wageAbovePrice"
                                                      << QStringList{"1", "MTR", "600.00", "580.00"};
        QTest::newRow("more weight than the loss leaves") << "9.9" << "" << "goodsSale.tradeIn.returnWgt"
                                                          << QStringList{"1", "9.900", "9.800"};
    }
    void tradeInMessagesNameFiguresAsShown()
    {
        QFETCH(QString, returnWgt);
        QFETCH(QString, wage);
        QFETCH(QString, key);
        QFETCH(QStringList, figures);
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::typeHere(QStringLiteral("FEE1")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(w->Handler().IsNew());
        QString told;
        rec->dialogActions.push_back([&](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 0), QStringLiteral("一号柜")));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 1), QStringLiteral("一号盘")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 0), QStringLiteral("10")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("2")));
            QVERIFY(user::press(Qt::Key_Return));
            if (!returnWgt.isEmpty())
                QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 2), returnWgt));
            if (!wage.isEmpty())
                QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 3), wage));
            rec->clear();
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
            told = rec->texts().join(u'|');
            d.close();
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturnMetal")));
        QCOMPARE(told, SharedHelper().BuildMessage(key, figures));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        w->close();
    }

    // Old platinum handed in against a gold ring: 回收单价 starts at platinum's day's price (260), not
    // the ring's price or gold's; labour above the price is refused in the dialog; bought back at the
    // gold price (580) the sale is saved and held, the manager is asked at once, and without him the
    // bill waits unchecked with the server's figures.
    void platinumTradeInHeldForAManager()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, sale_type_no, "
                     "stock_manage_no, is_single, status) values ('MTRPT', 'MPT', '旧铂金', '01', 'PT950', 1, 3, 0, 0);"
                     "insert into tbGoldPrice (price_date, metal_no, price) values (current_date, 'PT950', 260);"),
                                     &err),
                 qPrintable(err));
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::typeHere(QStringLiteral("P2"))); // its line editor closed: 1800 a gram
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(w->Handler().IsNew());
        QStringList seen;
        rec->clear();
        rec->dialogActions.push_back([&](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("MTRPT")));
            QVERIFY(user::press(Qt::Key_Return));
            seen << user::find(&d, QStringLiteral("numdata"), 4)->property("text").toString().remove(u',');
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 0), QStringLiteral("一号柜")));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 1), QStringLiteral("一号盘")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 0), QStringLiteral("10")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 3), QStringLiteral("600")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 4), QStringLiteral("580")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
            seen << rec->texts().join(u'|');
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 3), QStringLiteral("5")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturnMetal")));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], QStringLiteral("260.00"));
        QVERIFY2(seen[1].contains(QStringLiteral("MTRPT")) && seen[1].contains(QStringLiteral("不能为负数")),
                 qPrintable(seen[1]));

        rec->clear();
        QString asked;
        rec->dialogActions.push_back([&](QDialog& d) {
            asked = user::find(&d, QStringLiteral("lblWhat"))->property("text").toString();
            QVERIFY(user::click(&d, QStringLiteral("cmdCancel1")));
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdsave")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmCheckUser")});
        QVERIFY2(asked.contains(QStringLiteral("MTRPT")) && asked.contains(QStringLiteral("580"))
                     && asked.contains(QStringLiteral("260")),
                 qPrintable(asked));
        // saved without salesmen when asked, then held for the supervisor
        QCOMPARE(rec->texts(), (QStringList{SharedHelper().GetMessage(QStringLiteral("goodsSale.saleMan.none")),
                                            SharedHelper().BuildMessage(QStringLiteral("goodsSale.auth.waiting"), {bill, QStringLiteral("零售单")})}));
        // 10 g at 580 less 5 a gram, as the server works it out; nothing taken in until a manager agrees
        QCOMPARE(scalar("select format('%s %s %s', h.check_status, m.sale_prc::numeric(18,2), m.amt::numeric(18,2)) "
                        "from tbGoodsSale h join tbGoodsSale_metal m using (bill_no) where bill_no = $1",
                        {bill}),
                 QStringLiteral("0 580.00 5750.00"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'MTRPT'"), QStringLiteral("0"));
        rec->clear();
        rec->dialogActions.push_back([&](QDialog& d) { QVERIFY(user::click(&d, QStringLiteral("cmdCancel1"))); });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdcheck")));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("0"));
        w->close();
        scalar("delete from tbGoodsSale where bill_no = $1 returning 1", {bill});
    }

    // An engraving fee tied to a gold ring's catalogue entry, with a gold price list in force, sold by a
    // clerk on three sales of the day, each scanned, saved and checked by him without anybody's
    // authorisation at the fee's 30; then one of them is given back through the return dialog on a
    // fourth bill he checks too. The fee never enters stock, and the till's cash is the three fees less
    // the one refunded.
    void feeItemSoldAgainAndAgainByTheClerk()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
                     "set role tavaro_owner;"
                     "insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, "
                     "sale_type_no, stock_manage_no, is_single, status, label_prc, unit_label_prc) values "
                     "('FEEKZ', 'fee', 'G1', '戒指刻字费', '01', 'AU', 'R', 15, 0, 0, 1, 30, 30);"
                     "insert into tbGoodsPrice (bill_no, dept_no, check_status) values ('JGFEE', 'D010101', 1);"
                     "insert into tbGoodsPrice_dept (bill_no, seq_no, selected, dept_no) values ('JGFEE', 1, -1, 'D010101');"
                     "insert into tbGoodsPrice_dtl (bill_no, seq_no, metal_no, sale_prc, sale_wage) "
                     "values ('JGFEE', 1, 'AU', 612, 11);"
                     "insert into tbRole (role_no, role_name) values ('CLK', '营业员');"
                     "insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no) "
                     "values ('K1', '营业员甲', crypt('k1-pass', gen_salt('bf', 4)), 'D010101', 'CLK');"
                     "insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_print, "
                     "allow_check) values ('CLK', 'frmGoodsSale', 4, -1, -1, -1, -1, -1), ('CLK', 'sysShared', 4, -1, 0, 0, 0, 0);"),
                                     &err),
                 qPrintable(err));
        QVERIFY(!testdb::login(QStringLiteral("K1"), QStringLiteral("k1-pass")).isEmpty());
        SetOperatorNo(QStringLiteral("K1"));
        const auto asAdminAgain = qScopeGuard([] {
            testdb::login();
            SetOperatorNo(QStringLiteral("ADMIN"));
        });
        RegisterCheckoutWindows();
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QStringList bills;
        for (int sale = 0; sale < 3; ++sale) {
            QVERIFY(user::type(w->ScanBox(), QStringLiteral("FEEKZ")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(w->Handler().IsNew());
            QCOMPARE(number(*w, 0, "amt"), QStringLiteral("30.00"));
            rec->clear();
            QVERIFY(user::click(w.get(), QStringLiteral("cmdsave")));
            QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
            bills << w->KeyControl()->text().trimmed();
            QVERIFY(user::click(w.get(), QStringLiteral("cmdcheck")));
            QCOMPARE(rec->dialogsShown, QStringList{});
            // whether to save without salesmen, and the check's own question, is all the clerk is asked
            QVERIFY2(rec->texts().size() == 2
                         && rec->texts().first() == SharedHelper().GetMessage(QStringLiteral("goodsSale.saleMan.none"))
                         && rec->texts().last().contains(bills.last()),
                     qPrintable(rec->texts().join(u'|')));
        }
        QCOMPARE(scalar("select string_agg(format('%s %s', check_status, sum_amt::numeric(18,2)), ', ' order by bill_no) "
                        "from tbGoodsSale where bill_no = any($1::text[])",
                        {QStringLiteral("{%1}").arg(bills.join(u','))}),
                 QStringLiteral("1 30.00, 1 30.00, 1 30.00"));

        // the customer of the second sale gives his engraving back
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        rec->dialogActions.push_back([&](QDialog& d) {
            QVERIFY(user::type(user::find(&d, QStringLiteral("txtData"), 4), bills[1]));
            QVERIFY(user::click(&d, QStringLiteral("cmdQuery")));
            auto* list = static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listGrid")));
            QCOMPARE(list->model()->dataRowCount(), 1);
            QVERIFY(user::clickCell(list, 0, QStringLiteral("ser_no")));
            QVERIFY(user::type(&d, QStringLiteral("txt_qty"), QStringLiteral("1")));
            QVERIFY(user::press(Qt::Key_Return));
            d.close();
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturn")));
        QVERIFY2(rec->dialogActions.empty(), "the return dialog did not open");
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("ser_no")), QStringLiteral("FEEKZ"));
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("-30.00"));
        rec->clear();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdsave")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString back = w->KeyControl()->text().trimmed();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdcheck")));
        QCOMPARE(rec->dialogsShown, QStringList{});
        QCOMPARE(scalar("select format('%s %s %s', h.check_status, l.goods_sale_no, h.sum_amt::numeric(18,2)) "
                        "from tbGoodsSale h join tbGoodsSale_dtl l using (bill_no) where bill_no = $1",
                        {back}),
                 QStringLiteral("1 %1 -30.00").arg(bills[1]));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'FEEKZ'"), QStringLiteral("0"));
        QCOMPARE(scalar("select sum(amount * sign)::numeric(18,2) from tbFAccountFlow where bill_no = any($1::text[])",
                        {QStringLiteral("{%1,%2}").arg(bills.join(u','), back)}),
                 QStringLiteral("60.00"));
        w->close();
        scalar("delete from tbGoodsPrice where bill_no = 'JGFEE' returning 1");
    }

    // A sold piece returned through the return dialog by Enter in its serial box, then looked for
    // again (查询) and 确定: the dialog says the line is on the bill, the list no longer offers it, and
    // the bill holds it once.
    void returnedOnceWhicheverWay()
    {
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, "
            "stock_manage_no, is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost) values "
            "('RT3', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 1, 5, 5, 3000, 10, 1500), "
            "('RT4', 'G1', '足金戒指', '01', 'AU', 'R', 1, 4, -1, 1, 3, 3, 1800, 10, 900); "
            "insert into tbGoodsSale (bill_no, dept_no, check_status, sum_amt) values ('XSR2', 'D010101', 1, 4800); "
            "insert into tbGoodsSale_dtl (bill_no, seq_no, ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, "
            "stock_manage_no, qty, wgt, metal_wgt, cost, amt, sale_amt, store_no, box_no) values "
            "('XSR2', 1, 'RT3', 'G1', '足金戒指', '01', 'AU', 'R', 4, 1, 5, 5, 1500, 3000, 3000, 'C1', 'C1T1'), "
            "('XSR2', 2, 'RT4', 'G1', '足金戒指', '01', 'AU', 'R', 4, 1, 3, 3, 900, 1800, 1800, 'C1', 'C1T1');"), &err),
                 qPrintable(err));
        RegisterCheckoutWindows();
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        QStringList seen;
        rec->dialogActions.push_back([&](QDialog& d) {
            auto* list = static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listGrid")));
            const auto listed = [&] {
                QStringList out;
                for (int r = 0; r < list->model()->dataRowCount(); ++r)
                    out << user::cellText(list, r, QStringLiteral("ser_no"));
                return out.join(u',');
            };
            QVERIFY(user::typeHere(QStringLiteral("RT3")));
            QVERIFY(user::press(Qt::Key_Return));
            seen << user::find(&d, QStringLiteral("lblAdded"))->property("text").toString();
            // 查询 with the serial still typed finds the sale, whose line is on the bill already
            rec->clear();
            QVERIFY(user::click(&d, QStringLiteral("cmdQuery")));
            seen << listed() + u'|' + rec->texts().join(u'|');
            rec->clear();
            QVERIFY(user::click(&d, QStringLiteral("cmdOk")));
            seen << rec->texts().join(u'|');
            // the sale's bill number alone: only the other line is offered
            rec->clear();
            QVERIFY(user::type(&d, QStringLiteral("txtInput"), QString()));
            QVERIFY(user::type(user::find(&d, QStringLiteral("txtData"), 4), QStringLiteral("XSR2")));
            QVERIFY(user::click(&d, QStringLiteral("cmdQuery")));
            seen << listed();
            // the serial again, alone: it is on the bill already
            QVERIFY(user::type(&d, QStringLiteral("txtInput"), QStringLiteral("RT3")));
            QVERIFY(user::press(Qt::Key_Return));
            seen << rec->texts().join(u'|');
            d.close();
        });
        QVERIFY(user::click(w.get(), QStringLiteral("cmdReturn")));
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen[0], SharedHelper().BuildMessage(QStringLiteral("goodsSale.return.added"),
                                                      {QStringLiteral("RT3"), QStringLiteral("XSR2"), QStringLiteral("1"),
                                                       QStringLiteral("1"), QStringLiteral("5")}));
        QCOMPARE(seen[1], u'|' + SharedHelper().BuildMessage(QStringLiteral("goodsSale.return.onBill"),
                                                            {QStringLiteral("RT3"), QStringLiteral("XSR2"), QStringLiteral("1")}));
        QCOMPARE(seen[2], SharedHelper().GetLocalMessage(15003));
        QCOMPARE(seen[3], QStringLiteral("RT4"));
        QCOMPARE(seen[4], SharedHelper().BuildMessage(QStringLiteral("main.singleSerNo.remainExit"), {QStringLiteral("RT3")}));
        int lines = 0;
        for (int r = 0; r < w->listGrid()->model()->rowCount(); ++r)
            if (w->Lines().Text(*w->listGrid(), r, QStringLiteral("ser_no")) == u"RT3")
                ++lines;
        QCOMPARE(lines, 1);
        QCOMPARE(w->Lines().Number(*w->listGrid(), 0, QStringLiteral("qty")).toDouble(), -1.0);
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        w->close();
    }

    // Every bill window has the same keys for its toolbar, shown in the buttons' tips; a key does
    // nothing where its button cannot be pressed.
    void toolbarKeys()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        const std::pair<const char*, QKeySequence> keys[] = {
            {"cmdadd", QKeySequence(Qt::CTRL | Qt::Key_N)},  {"cmdsave", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"cmdcheck", QKeySequence(Qt::Key_F9)},         {"cmduncheck", QKeySequence(Qt::SHIFT | Qt::Key_F9)},
            {"cmddele", QKeySequence(Qt::CTRL | Qt::Key_Delete)}, {"cmdprint", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {"cmdAccount", QKeySequence(Qt::Key_F12)}};
        for (const auto& [name, key] : keys) {
            auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
            QVERIFY2(b, name);
            QVERIFY2(b->toolTip().contains(key.toString(QKeySequence::NativeText)), qPrintable(b->toolTip()));
        }
        QVERIFY(!w->Button("cmdsave")->isEnabled());
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier)); // nothing to save in VIEW
        QVERIFY(w->Handler().isView());
        QVERIFY(rec->texts().isEmpty());
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(w->Handler().IsNew());
        QVERIFY(user::click(w.get(), QStringLiteral("cmdCancel")));
        QVERIFY(w->Handler().isView());
        w->close();
    }
};

QTEST_MAIN(TestGoodsSaleWindow)
#include "tst_goodssale_window.moc"
