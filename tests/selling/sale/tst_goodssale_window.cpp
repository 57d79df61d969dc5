// The retail sale on the client: the line amounts of each sale type and edited column, the trade-in
// lines and their allocation, the totals; the line dialog within the policy's discount limit; and the
// window on its road (scan, price, save, check), its hand-backs and its refusals.

#include "BoundNumber.h"
#include "BoundText.h"
#include "ErrorState.h"
#include "GoodsSaleLines.h"
#include "GoodsSaleRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SaleFixture.h"
#include "SellingStrategy.h"
#include "TestDb.h"
#include "frmGoodsSale.h"
#include "BoundCombo.h"
#include "frmGoodsSaleCash.h"
#include "frmGoodsSaleMetal.h"
#include "frmGoodsSaleSerNo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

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

    static void click(QWidget& w, const char* button)
    {
        auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        QVERIFY2(b->isEnabled(), button);
        b->click();
    }

    // Types into a cell of the goods grid through its editor and moves on with Enter.
    static void type(frmGoodsSale& w, int row, const char* field, const QString& text)
    {
        tav::Grid* g = w.listGrid();
        QVERIFY(g->setCurrentCell(row, g->columnIndex(QString::fromLatin1(field))));
        QVERIFY(g->editCurrentCell());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    std::unique_ptr<frmGoodsSale> window()
    {
        auto w = std::make_unique<frmGoodsSale>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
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
        dialog.Fill(nullptr, ss);
        QVERIFY(dialog.DiscountField()->value() == tav::Decimal(1)); // the policy's, not the line's
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.PriceField()->setValue(tav::Decimal::parse(price));
        dialog.DiscountField()->setValue(tav::Decimal::parse(discount));
        dialog.WageField()->setValue(tav::Decimal::parse(wage));
        // Ctrl+Enter in the labour field is OK
        dialog.WageField()->setFocus();
        QTest::keyClick(dialog.WageField(), Qt::Key_Return, Qt::ControlModifier);
        if (refusal.isEmpty()) {
            QVERIFY(rec->texts().isEmpty());
            QVERIFY(ss->Discount() == *tav::Decimal::parse(discount));
            QVERIFY(ss->SalePrice() == *tav::Decimal::parse(price));
            QVERIFY(ss->SaleWage() == *tav::Decimal::parse(wage));
            QVERIFY(!dialog.isVisible());
        } else {
            QCOMPARE(rec->texts(), QStringList{refusal});
            QVERIFY(ss->Discount() == tav::Decimal(1));
            QVERIFY(ss->SalePrice() == tav::Decimal(3000));
            QVERIFY(dialog.isVisible());
        }
    }

    // Scan in VIEW starts a sale, the piece is priced by its policy and the line editor opens; a second
    // scan of the same piece is refused; the sale saves and checks the piece out of stock.
    void scanPriceSaveCheck()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        QVERIFY(w->Handler().isView());
        w->ScanBox()->setText(QStringLiteral("p1"));
        QTest::keyClick(w->ScanBox(), Qt::Key_Return);
        QVERIFY2(w->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("frmGoodsSaleSerNo")});
        // a closed editor leaves the policy's price on the new line: 3000 a gram, 5 g
        QCOMPARE(number(*w, 0, "sale_prc"), QStringLiteral("3000.00"));
        // 3000 a gram for 5 g and 10 labour for the piece
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("15010.00"));
        QCOMPARE(QString::number(w->Number(4)->value()->toDouble(), 'f', 2), QStringLiteral("15010.00"));
        rec->clear();
        w->ScanSerNo(QStringLiteral("P1"));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.singleSerNo.remainExit"),
                                                                       {QStringLiteral("P1")})});
        QCOMPARE(w->listGrid()->model()->dataRowCount(), 1);

        // a typed discount below the policy's limit is refused, and so is an amount that implies one
        rec->clear();
        type(*w, 0, "discount", QStringLiteral("0.7"));
        type(*w, 0, "amt", QStringLiteral("9000"));
        QCOMPARE(rec->texts(), QStringList(2, SharedHelper().GetLocalMessage(42001)));
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("15010.00"));
        type(*w, 0, "amt", QStringLiteral("13500"));
        QCOMPARE(number(*w, 0, "discount"), QStringLiteral("0.90"));
        // the line editor closed without OK leaves the line as it was
        w->EditLinePrice(0);
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("13500.00"));

        rec->clear();
        QVERIFY(w->Save());
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QVERIFY(bill.startsWith(u"XS"));
        QCOMPARE(scalar("select amt::numeric(18,2)::text from tbGoodsSale_dtl where bill_no = $1", {bill}),
                 QStringLiteral("13500.00"));
        // no line leaves a shown bill
        rec->clear();
        const int shown = w->listGrid()->model()->dataRowCount();
        w->listGrid()->setCurrentCell(0, 1);
        click(*w, "cmdDelRow");
        QCOMPARE(w->listGrid()->model()->dataRowCount(), shown);
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("ser_no")), QStringLiteral("P1"));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetLocalMessage(12002)});

        w->Handler().CheckBill(1);
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("1"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'P1'"), QStringLiteral("0"));
        w->Handler().CheckBill(0);
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'P1'"), QStringLiteral("1"));
        w->close();
    }

    // The stock picker appended two rows after the first line: exactly those are priced.
    void pickerHandBackPricesTheAppendedRows()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        click(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        tav::Grid& g = *w->listGrid();
        put(g, 0, cells("ser_no=P2;qty=1;metal_wgt=3;sale_type_no=1;sale_prc=123;discount=1"));
        put(g, 1, cells("ser_no=P3;qty=1;metal_wgt=4;sale_type_no=1;label_prc=2400"));
        put(g, 2, cells("ser_no=FEE1;qty=1;sale_type_no=0;label_prc=50"));
        w->InputSerNoCallBack(1, 2);
        QCOMPARE(number(*w, 0, "sale_prc"), QStringLiteral("123.00"));
        QCOMPARE(number(*w, 0, "amt"), QStringLiteral("0.00"));
        QCOMPARE(number(*w, 1, "sale_prc"), QStringLiteral("2400.00"));
        QCOMPARE(number(*w, 1, "amt"), QStringLiteral("9610.00")); // 4 g at 2400 and 10 labour
        QCOMPARE(number(*w, 2, "amt"), QStringLiteral("50.00"));
        QCOMPARE(number(*w, 2, "discount"), QStringLiteral("1.00"));
        QCOMPARE(QString::number(w->Number(4)->value()->toDouble(), 'f', 2), QStringLiteral("9660.00"));
        click(*w, "cmdCancel");
        w->close();
    }

    // A save the server refuses keeps the bill in entry with its member field and its line policies;
    // a deleted trade-in line leaves no goods line pointing at it.
    void refusedSaveKeepsTheEntry()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        w->ScanSerNo(QStringLiteral("P2"));
        QVERIFY(w->Handler().IsNew());
        tav::Grid& metalGrid = *w->GridNamed(QStringLiteral("listMetal"));
        put(metalGrid, 0, cells("ser_no=MTR;goods_sale_metal_id=M1;wgt=2;return_wgt=2;sale_prc=500"));
        w->CalculateAmt();
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("goods_sale_metal_id")), QStringLiteral("M1"));
        metalGrid.model()->removeRows(0, 1);
        QCOMPARE(metalGrid.model()->dataRowCount(), 0);

        const QString moved = scalar("delete from tbGoodsStock where ser_no = 'P2' returning ser_no");
        QCOMPARE(moved, QStringLiteral("P2"));
        rec->clear();
        QVERIFY(!w->Save());
        QVERIFY(w->Handler().IsNew());
        QVERIFY(rec->texts().join(u'|').contains(QStringLiteral("P2")));
        QVERIFY(w->Text(3)->isEnabled());
        QVERIFY(w->Lines().HasPolicyCache());

        testdb::superExec(db, QStringLiteral("insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, "
                                             "metal_wgt, cost) values ('P2', 'D010101', 'C1', 'C1T1', -1, 1, 3, 3, 900)"));
        rec->clear();
        QVERIFY2(w->Save(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select goods_sale_metal_id || '/' || return_wgt::numeric(18,0) from tbGoodsSale_dtl "
                        "where bill_no = $1", {bill}),
                 QStringLiteral("/0"));
        QVERIFY(!w->Text(3)->isEnabled());
        QVERIFY(!w->Lines().HasPolicyCache());
        // the settlement is for a shown bill only, and is not there yet
        rec->clear();
        click(*w, "cmdAccount");
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.function.notAvailable"),
                                                                       {SharedHelper().GetFormCaption(QStringLiteral("frmGoodsSaleAccount"))})});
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
        QTest::newRow("unknown") << "Q9999" << "" << "" << yes << unknown << "/0/1000";
        QTest::newRow("expired") << "E0005" << "" << "" << yes << unknown << "/0/1000";
        QTest::newRow("another shop") << "B0005" << "" << "" << yes << unknown << "/0/1000";
        QTest::newRow("single use on another line")
            << "Q0011" << "Q0011" << "" << yes
            << SharedHelper().BuildMessage(QStringLiteral("main.singlecashNo.remainExit"), {QStringLiteral("Q0011")})
            << "/0/1000";
        QTest::newRow("single use on its own line") << "Q0012" << "" << "Q0012" << yes << "" << "Q0012/100/900";
        QTest::newRow("reusable on another line") << "R0011" << "R0011" << "" << yes << "" << "R0011/50/950";
        QTest::newRow("on a checked bill") << "Q0050" << "" << "" << yes << SharedHelper().GetLocalMessage(13002)
                                           << "/0/1000";
        const QString question = SharedHelper().BuildMessage(QStringLiteral("goodsSale.saleStatus.error"),
                                                             {QStringLiteral("Q0060"), QStringLiteral("XSU1")});
        QTest::newRow("on an unchecked bill, taken") << "Q0060" << "" << "" << yes << question << "Q0060/100/900";
        QTest::newRow("on an unchecked bill, refused") << "Q0060" << "" << "" << no << question << "/0/1000";
        QTest::newRow("blanks clear the line's coupon") << "   " << "" << "Q0013" << yes << "" << "/0/1000";
    }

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
        click(*w, "cmdadd");
        tav::Grid& g = *w->listGrid();
        put(g, 0, cells("ser_no=P1;qty=1;sale_type_no=0;sale_prc=1000;discount=1;cash_no=" + otherLine));
        put(g, 1, cells("ser_no=P2;qty=1;sale_type_no=0;sale_prc=1000;discount=1;cash_no=" + ownLine
                        + (ownLine.isEmpty() ? ";cash_value=0" : ";cash_value=100")));
        w->Lines().RecalculateLine(1, QStringLiteral("SALE_PRC"));
        QVERIFY(g.setCurrentCell(1, 1));
        frmGoodsSaleCash dialog;
        dialog.ShowForm(&g, QStringLiteral("D010101"), QDate::currentDate());
        dialog.NumberField()->setText(typed);
        rec->replies.push_back(tav::MsgReply(reply));
        const bool wrote = dialog.Confirm();
        QCOMPARE(rec->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        const QString line = w->Lines().Text(g, 1, QStringLiteral("cash_no")) + u'/'
                             + QString::number(w->Lines().Number(g, 1, QStringLiteral("cash_value")).toDouble()) + u'/'
                             + QString::number(w->Lines().Number(g, 1, QStringLiteral("sale_amt")).toDouble());
        if (wrote) {
            QCOMPARE(line, written);
        } else {
            // a refused coupon writes nothing: the line keeps what it had
            QCOMPARE(w->Lines().Text(g, 1, QStringLiteral("cash_no")), ownLine);
            QCOMPARE(written, QStringLiteral("/0/1000"));
        }
        click(*w, "cmdCancel");
        w->close();
    }

    // A trade-in line through the dialog: metal codes only, a tray, a loss rate within 0 to 100; the
    // line gets its identifier and the sale sets its weight against the goods; saved and checked, the
    // metal is in stock at its tray.
    void tradeInDialog()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        w->ScanSerNo(QStringLiteral("P1"));
        QVERIFY(w->Handler().IsNew());
        tav::Grid& metalGrid = *w->GridNamed(QStringLiteral("listMetal"));
        frmGoodsSaleMetal dialog;
        dialog.ShowForm(&metalGrid, QStringLiteral("D010101"));
        QCOMPARE(QString::number(dialog.Number(4)->value().value_or(tav::Decimal(0)).toDouble()), QStringLiteral("3000"));
        dialog.Number(4)->setValue(tav::Decimal(500));
        rec->clear();
        dialog.Field(0)->setText(QStringLiteral("P2"));
        QVERIFY(!dialog.Confirm());
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsSale.returnMetal.errorStockManage"),
                                                                       {QStringLiteral("P2")})});
        dialog.Field(0)->setText(QStringLiteral("MTR"));
        dialog.Number(0)->setValue(tav::Decimal(10));
        dialog.Number(1)->setValue(tav::Decimal(2));
        dialog.CalculateReturnWeight();
        QCOMPARE(QString::number(dialog.Number(2)->value()->toDouble()), QStringLiteral("9.8"));
        rec->clear();
        QVERIFY(!dialog.Confirm());
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("goodsSale.return.selectBox"))});
        SharedHelper().GetStore(dialog.Combo(0), QStringLiteral("D010101"));
        SharedHelper().SetComboText(dialog.Combo(0), QStringLiteral("C1"));
        SharedHelper().GetBox(dialog.Combo(1), QStringLiteral("D010101"), QStringLiteral("C1"));
        SharedHelper().SetComboText(dialog.Combo(1), QStringLiteral("C1T1"));
        dialog.Number(1)->setValue(tav::Decimal(101));
        rec->clear();
        QVERIFY(!dialog.Confirm());
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsSale.tradeIn.lossRate"),
                                                                       {QStringLiteral("1")})});
        QCOMPARE(metalGrid.model()->dataRowCount(), 0);
        dialog.Number(1)->setValue(tav::Decimal(2));
        rec->clear();
        QVERIFY2(dialog.Confirm(), qPrintable(rec->texts().join(u'|')));
        const QString id = w->Lines().Text(metalGrid, 0, QStringLiteral("goods_sale_metal_id"));
        QVERIFY(id.startsWith(u'M') && id.size() == 13);
        // the goods line (5 g of metal at 1500 cost) took 5 g of the 9.8 credited
        QCOMPARE(w->Lines().Text(*w->listGrid(), 0, QStringLiteral("goods_sale_metal_id")), id);
        QCOMPARE(differences(w->Lines(), metalGrid, 0, cells("return_wgt=9.8;sale_wgt=5;sale_cost=1500;amt=4900")),
                 QString());

        rec->clear();
        QVERIFY2(w->Save(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        w->Handler().CheckBill(1);
        QCOMPARE(scalar("select format('%s %s', box_no, wgt::numeric(18,1)) from tbGoodsStock where ser_no = 'MTR'"),
                 QStringLiteral("C1T1 9.8"));
        w->Handler().CheckBill(0);
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'MTR'"), QStringLiteral("0"));
        QCOMPARE(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("0"));
        w->close();
    }
};

QTEST_MAIN(TestGoodsSaleWindow)
#include "tst_goodssale_window.moc"
