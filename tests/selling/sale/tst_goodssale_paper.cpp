// The retail sale on paper: a sale of two pieces (one with labour by the gram) and two rings of a lot,
// with a coupon, a trade-in, two salesmen and two payments, entered through the window and its dialogs,
// printed on the till receipt and the A4 sheet to PDF, and read back as a person reads it: the lines
// less the coupon and the trade-in make the amount due, the payments less the change make it again, and
// on the receipt every line's pieces or grams times its price plus its labour make its amount.

#include "BoundControl.h"
#include "BoundNumber.h"
#include "CheckoutRegistration.h"
#include "GoodsSaleRegistration.h"
#include "Grid.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PrintHands.h"
#include "PrintingRegistration.h"
#include "ReportHelper.h"
#include "SaleFixture.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsSale.h"
#include "frmGoodsStockShow.h"
#include "frmPrint.h"
#include "frmPrintBill.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {
namespace sale_paper {

QString U(const char* text)
{
    return QString::fromUtf8(text);
}

// A second till account, two salesmen of the shop, labour of 15 a gram on the second piece, and a lot
// of 10 silver rings at 168 a ring.
const char* const kPaperFixture = R"SQL(
set role tavaro_owner;
update tbGoods set sale_type_no = 3, sale_wage = 15 where ser_no = 'P2';
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, unit_label_prc, sale_wage, cost) values
  ('C5', 'G9', '银戒指', '01', '', 'R', 0, 0, 0, 0, 45, 0, 168, 168, 0, 800);
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost) values
  ('C5', 'D010101', 'C1', 'C1T1', 0, 10, 45, 0, 800);
-- two more gold rings priced by the gram from the tables, for a member's points
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no,
                     is_single, status, wgt, metal_wgt, label_prc, sale_wage, cost)
select 'PT' || n, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_type_no, stock_manage_no, is_single,
       status, wgt, metal_wgt, label_prc, sale_wage, cost
  from tbGoods, (values (1, 'P1'), (2, 'P3')) v(n, src) where ser_no = v.src;
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost)
select 'PT' || n, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost
  from tbGoodsStock, (values (1, 'P1'), (2, 'P3')) v(n, src) where ser_no = v.src;
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, dept_no, seq_no) values
  ('0102', '银行卡', '01', 'D010101', 2);
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, role_no)
  values ('E71', '营业员甲', crypt('x', gen_salt('bf', 4)), 'D010101', 'SUP');
)SQL";

// What one side of the paper holds: the amounts of its lines and the total printed under them.
struct Side
{
    QList<double> amounts;
    std::optional<double> total;
    double sum() const
    {
        double s = 0;
        for (const double a : amounts)
            s += a;
        return s;
    }
};

bool has(const QList<double>& amounts, double wanted)
{
    for (const double a : amounts)
        if (std::abs(a - wanted) < 0.005)
            return true;
    return false;
}

} // namespace sale_paper
} // namespace

class TestGoodsSalePaper : public QObject
{
    Q_OBJECT
    QString db;
    QTemporaryDir work;
    QString pdf;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    double number(const QString& sql, const QString& bill)
    {
        return scalar(sql, {bill}).toDouble();
    }

    // A scanned piece, the line dialog taking the policy's figures.
    static void scan(tav::RecordingDialogs& rec, const char* serial)
    {
        QVERIFY(user::typeHere(QString::fromLatin1(serial)));
        rec.dialogActions.push_back([](QDialog&) {
            for (int i = 0; i < 4; ++i)
                QVERIFY(user::press(Qt::Key_Return));
        });
        QVERIFY(user::press(Qt::Key_Return));
    }

    // The receipt printed at once through the print button and the chooser, read back from its PDF.
    QString print(frmGoodsSale& w, const QString& entry)
    {
        QFile::remove(pdf);
        if (!user::click(&w, QStringLiteral("cmdprint")))
            return {};
        frmPrintBill* chooser = frmPrintBill::Instance();
        if (!chooser || !user::pick(chooser->TemplateList(), entry) || !user::click(chooser, QStringLiteral("PusPrint")))
            return {};
        return printhands::pdfText(pdf);
    }

    // The goods side (down to 应收金额) and the payment side (down to 实收合计) of a printout.
    static std::pair<sale_paper::Side, sale_paper::Side> sides(const QString& text)
    {
        using sale_paper::U;
        sale_paper::Side goods, paid;
        sale_paper::Side* side = &goods;
        for (const QString& line : printhands::linesFrom(text, {U("品名"), U("金额")})) {
            const std::optional<double> amount = printhands::lineAmount(line);
            if (line.contains(U("应收金额"))) {
                goods.total = amount;
                side = &paid;
            } else if (line.contains(U("实收合计"))) {
                paid.total = amount;
                break;
            } else if (amount) {
                side->amounts << *amount;
            }
        }
        return {goods, paid};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_fixture::kSql), &err), qPrintable(err));
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(sale_paper::kPaperFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        SetOperatorName(QStringLiteral("ADMIN"));
        ReleaseSharedHelper();
        RegisterGoodsSaleWindows();
        RegisterCheckoutWindows();
        RegisterPrintingWindows();
        // the templates the program ships, in a template folder of the test's own
        const QString folder = work.path() + QStringLiteral("/rp/");
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"GoodsSale.grf", "GoodsSale-80mm.grf"})
            QVERIFY(QFile::copy(testdb::sourcePath(QStringLiteral("resources/rp/") + QLatin1String(name)),
                                folder + QLatin1String(name)));
        ReportHelper::SetReportFolder(folder);
        pdf = work.path() + QStringLiteral("/receipt.pdf");
        frmPrint::SetPrinterSetup([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });
    }

    void cleanupTestCase() { testdb::logout(); }

    void saleAddsUpOnPaper()
    {
        using sale_paper::U;
        tav::ScopedRecordingDialogs rec;
        frmGoodsSale w;
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QTest::qWait(10);
        QCOMPARE(user::focusedName(), QStringLiteral("txtInput"));

        // two pieces; a coupon of 100 on the second
        scan(*rec, "P1");
        scan(*rec, "P2");
        QVERIFY2(w.Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(w.listGrid()->model()->dataRowCount(), 2);
        // two rings of the lot through 多品输入
        QVERIFY(user::click(&w, QStringLiteral("cmdInputSerNo")));
        auto* picker = qobject_cast<frmGoodsStockShow*>(user::shownWindow(QStringLiteral("frmGoodsStockShow")));
        QVERIFY(picker);
        QVERIFY(user::type(picker->txtInput(), QStringLiteral("C5")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::typeHere(QStringLiteral("2")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::press(Qt::Key_Return));
        picker->close();
        QCOMPARE(w.listGrid()->model()->dataRowCount(), 3);
        QVERIFY(user::clickCell(w.listGrid(), 1, QStringLiteral("ser_no")));
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("Q0001")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdCashValue")));
        // 10 g of old gold, 2 % lost, at 150 a gram
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("MTR")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 0), U("一号柜")));
            QVERIFY(user::pick(user::find(&d, QStringLiteral("tcbData"), 1), U("一号盘")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 0), QStringLiteral("10")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QStringLiteral("2")));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 4), QStringLiteral("150")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdReturnMetal")));
        // two salesmen by their numbers
        rec->dialogActions.push_back([](QDialog& d) {
            for (const char* empl : {"S1", "E71"}) {
                QVERIFY(user::type(&d, QStringLiteral("txtempl_no"), QString::fromLatin1(empl)));
                QVERIFY(user::press(Qt::Key_Return));
            }
            QVERIFY(user::click(&d, QStringLiteral("cmdOK")));
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdSaleMan")));
        rec->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(scalar("select count(*) from tbGoodsSale_man where bill_no = $1", {bill}), QStringLiteral("2"));
        const double due = number("select sum_amt from tbGoodsSale where bill_no = $1", bill);
        QCOMPARE(number("select sum(cash_value) from tbGoodsSale_dtl where bill_no = $1", bill), 100.0);
        QVERIFY(number("select sum(amt) from tbGoodsSale_metal where bill_no = $1", bill) > 0);

        // paid 1,000 on the first account, the rest with 500 over on the second: 500 change
        rec->dialogActions.push_back([due](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("1000")));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::press(Qt::Key_Down));
            QVERIFY(user::type(user::find(&d, QStringLiteral("numdata"), 1), QString::number(due - 1000 + 500, 'f', 2)));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::click(&d, QStringLiteral("cmdOk")));
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdAccount")));
        QCOMPARE(scalar("select string_agg(format('%s %s %s', account_no, amt::numeric(18,2), real_amt::numeric(18,2)), '; ' "
                        "order by seq_no) from tbGoodsSaleAccount_dtl where bill_no = $1", {bill}),
                 QStringLiteral("0101 1000.00 1000.00; 0102 %1 %2")
                     .arg(QString::number(due - 1000, 'f', 2), QString::number(due - 500, 'f', 2)));

        for (const QString& entry : {QStringLiteral("80mm"), U("默认格式")}) {
            const QString text = print(w, entry);
            QVERIFY2(!text.isEmpty(), qPrintable(entry + u' ' + rec->texts().join(u'|')));
            const auto [goods, paid] = sides(text);
            const QString seen = entry + u'\n' + text;
            // lines less coupon less trade-in make the amount due printed under them
            QVERIFY2(goods.total && std::abs(*goods.total - due) < 0.005, qPrintable(seen));
            QVERIFY2(std::abs(goods.sum() - due) < 0.005, qPrintable(seen));
            QCOMPARE(goods.amounts.size(), 5);
            const tav::StatementResult lines = testdb::superExec(
                db, QStringLiteral("select amt + cash_value from tbGoodsSale_dtl where bill_no = $1 order by seq_no"), {bill});
            QVERIFY(lines.ok && lines.rows->count() == 3);
            for (int r = 0; r < 3; ++r)
                QVERIFY2(sale_paper::has(goods.amounts, lines.rows->value(r, 0).toDouble()), qPrintable(seen));
            QVERIFY2(sale_paper::has(goods.amounts, -100), qPrintable(seen));
            QVERIFY2(sale_paper::has(goods.amounts, -number("select amt from tbGoodsSale_metal where bill_no = $1", bill)),
                     qPrintable(seen));
            // the trade-in's weight and price
            QVERIFY2(text.contains(QStringLiteral("9.800")) && text.contains(QStringLiteral("150.00")), qPrintable(seen));
            // each payment by its account, less the change, make it again
            QVERIFY2(paid.total && std::abs(*paid.total - due) < 0.005, qPrintable(seen));
            QVERIFY2(std::abs(paid.sum() - due) < 0.005, qPrintable(seen));
            QVERIFY2(sale_paper::has(paid.amounts, 1000) && sale_paper::has(paid.amounts, due - 500) &&
                         sale_paper::has(paid.amounts, -500),
                     qPrintable(seen));
            for (const char* word : {"现金", "银行卡", "找零", "营业员", "店长", "营业员甲"})
                QVERIFY2(text.contains(U(word)), qPrintable(U(word) + u'\n' + seen));
            if (entry != u"80mm")
                continue;
            // the receipt: pieces or grams, times the price of one, plus the line's labour, make the
            // line's amount (the trade-in at its price taken off); the rings read 2 pieces at 168.00
            static const QRegularExpression figures(
                QStringLiteral("(-?[0-9.]+)(件|克)\\s+(-?[0-9,]+\\.[0-9]{2})\\s+(-?[0-9,]+\\.[0-9]{2})\\s+(-?[0-9,]+\\.[0-9]{2})"));
            QStringList read;
            for (const QString& line : printhands::linesFrom(text, {U("品名"), U("金额")})) {
                const QRegularExpressionMatch m = figures.match(line);
                if (!m.hasMatch())
                    continue;
                const auto n = [&m](int i) { return QString(m.captured(i)).remove(u',').toDouble(); };
                read << m.captured(0);
                // a trade-in prints the price per gram as paid and its amount as what it takes off the bill
                const double sign = line.contains(U("旧料")) ? -1 : 1;
                QVERIFY2(std::abs(sign * n(1) * n(3) + n(4) - n(5)) < 0.005, qPrintable(line + u'\n' + seen));
            }
            QCOMPARE(read.size(), 4);
            QVERIFY2(read.join(u'|').contains(QRegularExpression(U("2件\\s+168\\.00\\s+0\\.00\\s+336\\.00"))),
                     qPrintable(read.join(u'|')));
            QVERIFY2(read.join(u'|').contains(QRegularExpression(U("3\\.000克\\s+\\S+\\s+45\\.00"))),
                     qPrintable(read.join(u'|')));
        }
        rec->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdcheck")));
        QVERIFY2(scalar("select check_status from tbGoodsSale where bill_no = $1", {bill}) == u"1",
                 qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::click(&w, QStringLiteral("cmduncheck")));
    }

    // A return of a sale whose line carried a coupon, on the till receipt: the returned line reads as
    // the line it returns (grams times the price of one plus the labour make its amount), the share of
    // the sale's coupon comes back on a line of its own, and the lines make the amount refunded.
    void returnAddsUpOnPaper()
    {
        using sale_paper::U;
        tav::ScopedRecordingDialogs rec;
        frmGoodsSale w;
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QTest::qWait(10);
        // the sale: a ring priced by the gram with a coupon of 100, paid and checked
        scan(*rec, "P3");
        QCOMPARE(w.listGrid()->model()->dataRowCount(), 1);
        QVERIFY(user::clickCell(w.listGrid(), 0, QStringLiteral("ser_no")));
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::typeHere(QStringLiteral("Q0002")));
            QVERIFY(user::click(&d, QStringLiteral("cmdsure")));
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdCashValue")));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString sold = w.KeyControl()->text().trimmed();
        QCOMPARE(number("select cash_value from tbGoodsSale_dtl where bill_no = $1", sold), 100.0);
        const double due = number("select sum_amt from tbGoodsSale where bill_no = $1", sold);
        rec->dialogActions.push_back([due](QDialog& d) {
            QVERIFY(user::typeHere(QString::number(due, 'f', 2)));
            QVERIFY(user::press(Qt::Key_Return));
            QVERIFY(user::click(&d, QStringLiteral("cmdOk")));
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdAccount")));
        QVERIFY(user::click(&w, QStringLiteral("cmdcheck")));
        QVERIFY2(scalar("select check_status from tbGoodsSale where bill_no = $1", {sold}) == u"1",
                 qPrintable(rec->texts().join(u'|')));

        // the return: the sale found by its number, its line given back
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        rec->dialogActions.push_back([&sold](QDialog& d) {
            QVERIFY(user::type(user::find(&d, QStringLiteral("txtData"), 4), sold));
            QVERIFY(user::click(&d, QStringLiteral("cmdQuery")));
            QVERIFY(user::clickCell(static_cast<tav::Grid*>(user::find(&d, QStringLiteral("listGrid"))), 0,
                                    QStringLiteral("ser_no")));
            QVERIFY(user::type(&d, QStringLiteral("txt_qty"), QStringLiteral("1")));
            QVERIFY(user::press(Qt::Key_Return));
            d.close();
        });
        QVERIFY(user::click(&w, QStringLiteral("cmdReturn")));
        QCOMPARE(w.listGrid()->model()->dataRowCount(), 1);
        rec->clear();
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString returned = w.KeyControl()->text().trimmed();
        QVERIFY(returned != sold);
        const double refund = number("select sum_amt from tbGoodsSale where bill_no = $1", returned);
        QCOMPARE(refund, -due);

        for (const QString& entry : {QStringLiteral("80mm"), U("默认格式")}) {
            const QString text = print(w, entry);
            QVERIFY2(!text.isEmpty(), qPrintable(entry + u' ' + rec->texts().join(u'|')));
            const auto [goods, paid] = sides(text);
            // the returned line, the coupon's share coming back, and nothing else make the refund
            QVERIFY2(goods.total && std::abs(*goods.total - refund) < 0.005, qPrintable(text));
            QVERIFY2(std::abs(goods.sum() - refund) < 0.005, qPrintable(text));
            QCOMPARE(goods.amounts.size(), 2);
            QVERIFY2(sale_paper::has(goods.amounts, 100) && sale_paper::has(goods.amounts, refund - 100), qPrintable(text));
            QVERIFY2(text.contains(U("原单现金券")), qPrintable(text));
            if (entry != u"80mm")
                continue;
            static const QRegularExpression figures(
                QStringLiteral("(-?[0-9.]+)(件|克)\\s+(-?[0-9,]+\\.[0-9]{2})\\s+(-?[0-9,]+\\.[0-9]{2})\\s+(-?[0-9,]+\\.[0-9]{2})"));
            int read = 0;
            for (const QString& line : printhands::linesFrom(text, {U("品名"), U("金额")})) {
                const QRegularExpressionMatch m = figures.match(line);
                if (!m.hasMatch())
                    continue;
                ++read;
                const auto n = [&m](int i) { return QString(m.captured(i)).remove(u',').toDouble(); };
                QVERIFY2(std::abs(n(1) * n(3) + n(4) - n(5)) < 0.005, qPrintable(line + u'\n' + text));
            }
            QCOMPARE(read, 1);
        }
    }

    // Points read alike wherever they show: while the sale is entered, on the saved bill and on its
    // receipt, each line's points kept at the scale the bill stores them (a point per 10 yuan, two lines
    // of 1,200.004 and 960.004 points) and every figure in the points' format: 2,160.01, never
    // 2,160.00 while entering or 2160.01 on paper.
    void pointsReadAlikeEnteredSavedAndPrinted()
    {
        using sale_paper::U;
        tav::ScopedRecordingDialogs rec;
        frmGoodsSale w;
        w.resize(1400, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QTest::qWait(10);
        QVERIFY(user::click(&w, QStringLiteral("cmdadd")));
        auto* card = qobject_cast<QLineEdit*>(user::find(&w, QStringLiteral("txtData"), 5));
        QVERIFY(card);
        QVERIFY(user::type(card, QStringLiteral("V1")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::click(w.findChild<QWidget*>(QStringLiteral("txtInput"))));
        scan(*rec, "PT1");
        scan(*rec, "PT2");
        QCOMPARE(w.listGrid()->model()->dataRowCount(), 2);
        QVERIFY(user::editCell(w.listGrid(), 0, QStringLiteral("amt"), QStringLiteral("12000.04")));
        QVERIFY(user::editCell(w.listGrid(), 1, QStringLiteral("amt"), QStringLiteral("9600.04")));
        QLineEdit* points = nullptr;
        for (auto* n : w.findChildren<QLineEdit*>())
            if (tav::dataFieldOf(n) == u"sum_points")
                points = n;
        QVERIFY(points);
        QCOMPARE(points->text(), QStringLiteral("2,160.01"));
        QVERIFY(user::click(&w, QStringLiteral("cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w.KeyControl()->text().trimmed();
        QCOMPARE(scalar("select sum_points from tbGoodsSale where bill_no = $1", {bill}), QStringLiteral("2160.0080"));
        QCOMPARE(points->text(), QStringLiteral("2,160.01"));
        for (const QString& entry : {QStringLiteral("80mm"), U("默认格式")}) {
            const QString text = print(w, entry);
            QVERIFY2(text.contains(QRegularExpression(U("积分\\s+2,160\\.01"))), qPrintable(entry + u'\n' + text));
        }
    }
};

QTEST_MAIN(TestGoodsSalePaper)
#include "tst_goodssale_paper.moc"
