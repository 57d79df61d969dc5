// The goods receipt window on its road: opened from the module tree by role, lines entered by goods
// id through the grid, saved and checked into stock; the save's refusals (line checks, duplicate
// serials, the open import window); copies, workbook import, settlement and uncheck guards.
#include "BoundCombo.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "GoodsInLines.h"
#include "GoodsInRegistration.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"
#include "Workbook.h"
#include "frmGoodsIn.h"
#include "frmMDImain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTableWidget>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

} // namespace

class TestGoodsInWindow : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& empl)
    {
        QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    static int col(frmGoodsIn& w, const char* field) { return w.listGrid()->columnIndex(QString::fromLatin1(field)); }

    static void click(frmGoodsIn& w, const char* button)
    {
        auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(button));
        QVERIFY(b);
        QVERIFY2(b->isEnabled(), button);
        QVERIFY(user::click(b));
    }

    // Types into a cell through the grid's editor and moves on with Enter.
    // (the grid starts a new line once the last one holds something)
    static void type(frmGoodsIn& w, int row, const char* field, const QString& text)
    {
        QVERIFY2(user::editCell(w.listGrid(), row, QString::fromLatin1(field), text), field);
    }

    // Save as the user clicks it: true when the receipt went back to VIEW.
    static bool save(frmGoodsIn& w)
    {
        return user::click(&w, QStringLiteral("cmdsave")) && w.Handler().isView();
    }

    // Cancel of a bill being entered, the question answered yes.
    static void cancel(frmGoodsIn& w, tav::RecordingDialogs& rec)
    {
        if (w.Handler().isView())
            return;
        rec.replies = {tav::MsgReply::Yes};
        click(w, "cmdcancel");
        QVERIFY(w.Handler().isView());
    }

    // Imports a workbook through the import button: the user picks the file and names the sheet.
    static void importFile(frmGoodsIn& w, const QString& file, const QString& sheet, tav::RecordingDialogs& rec)
    {
        rec.dialogActions.push_back(user::chooseFile(file));
        rec.inputs.push_back(sheet);
        click(w, "cmdexeclimport");
        QVERIFY(rec.dialogActions.empty() && rec.inputs.empty());
    }

    // The counter and the tray of the head office's store room, where a receipt's pieces land: a
    // receipt must name both.
    static void pickPlace(frmGoodsIn& w)
    {
        QVERIFY(user::focus(w.Combo(2)));
        QVERIFY(user::pick(w.Combo(2), QStringLiteral("D01010101")));
        QVERIFY(user::focus(w.Combo(3)));
        QVERIFY(user::pick(w.Combo(3), QStringLiteral("D0101010101")));
    }

    // A window shown in NEW for the head-office clerk, who may receive goods (and, with place, the
    // counter and the tray picked).
    std::unique_ptr<frmGoodsIn> newReceipt(bool place = true)
    {
        auto w = std::make_unique<frmGoodsIn>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 700);
        w->show();
        QApplication::setActiveWindow(w.get());
        click(*w, "cmdadd");
        // the supplier is the clerk's to choose: the list's first is nobody's default
        [&] {
            QVERIFY(w->Combo(1)->rowCount() > 0);
            QCOMPARE(w->Combo(1)->tag() + w->Combo(1)->text(), QString());
            QVERIFY(user::pick(w->Combo(1), QStringLiteral("C00004")));
            QCOMPARE(w->Combo(1)->tag(), QStringLiteral("C00004"));
            if (place)
                pickPlace(*w);
        }();
        return w;
    }

    // A complete line put straight into the row array (what an import leaves, faults included that
    // the look-ups of typed lines never leave).
    static void fullLine(frmGoodsIn& w, int row, const QString& serial, const QString& stockManage, const QString& qty,
                         const QString& wgt)
    {
        tav::GridModel& m = *w.listGrid()->model();
        if (m.rowCount() <= row)
            m.setRowCount(row + 1);
        const QList<std::pair<const char*, QString>> cells = {
            {"ser_no", serial}, {"goods_id", QStringLiteral("AUR001")}, {"goods_name", S("足金戒指")},
            {"sale_kind_no", QStringLiteral("SK1")}, {"sale_kind_name", S("计重销售")}, {"sale_type_no", QStringLiteral("15")},
            {"stock_manage_no", stockManage}, {"qty", qty}, {"wgt", wgt}};
        for (const auto& [field, value] : cells)
            m.setValue(row, col(w, field), value);
    }

    // A single piece as the clerk types it: goods id, serial and weight.
    static void typedPiece(frmGoodsIn& w, int row, const QString& serial)
    {
        type(w, row, "goods_id", QStringLiteral("K18R01"));
        type(w, row, "ser_no", serial);
        type(w, row, "wgt", QStringLiteral("2"));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterGoodsInWindows();
    }

    void init() { as(QStringLiteral("E0010")); }

    // Cancel of a new receipt gives up its lines: with no receipt stored the window is empty (no number,
    // no line, nothing to edit or print); once one is, the receipt shown before comes back.
    void cancelOfANewReceipt()
    {
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsIn")), QStringLiteral("0"));
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        const auto key = [&w] { return w->KeyControl()->text().trimmed(); };
        const auto goodsIds = [&w] {
            QStringList ids;
            for (int r = 0; r < w->listGrid()->rowCount(); ++r)
                if (const QString id = w->listGrid()->model()->text(r, col(*w, "goods_id")).trimmed(); !id.isEmpty())
                    ids << id;
            return ids;
        };
        type(*w, 0, "goods_id", QStringLiteral("AGR001"));
        cancel(*w, *rec);
        QCOMPARE(key(), QString());
        QCOMPARE(goodsIds(), QStringList());
        for (const char* button : {"cmdedit", "cmddele", "cmdprint", "cmdcheck"})
            QVERIFY2(!w->Button(button)->isEnabled(), button);

        click(*w, "cmdadd");
        QVERIFY(user::pick(w->Combo(1), QStringLiteral("C00004")));
        pickPlace(*w);
        type(*w, 0, "goods_id", QStringLiteral("AGR001"));
        type(*w, 0, "qty", QStringLiteral("2"));
        rec->clear();
        QVERIFY2(save(*w), qPrintable(rec->texts().join(u'|')));
        const QString stored = key();
        QVERIFY(stored.startsWith(u"RK"));
        click(*w, "cmdadd");
        QVERIFY(user::pick(w->Combo(1), QStringLiteral("C00004")));
        type(*w, 0, "goods_id", QStringLiteral("AUR001"));
        type(*w, 1, "goods_id", QStringLiteral("AUN001"));
        cancel(*w, *rec);
        QCOMPARE(key(), stored);
        QCOMPARE(goodsIds(), QStringList{QStringLiteral("AGR001")});
        QVERIFY(w->Button("cmdedit")->isEnabled());
    }

    // The lines come back from the save in the order they were typed, with their serials made at the save.
    void linesKeepTheirTypedOrder()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        const QStringList typed{QStringLiteral("AUR001"), QStringLiteral("AGR001"), QStringLiteral("AUN001")};
        for (int r = 0; r < typed.size(); ++r) {
            type(*w, r, "goods_id", typed[r]);
            type(*w, r, "qty", QStringLiteral("1"));
            type(*w, r, "wgt", QStringLiteral("2"));
        }
        rec->clear();
        QVERIFY2(save(*w), qPrintable(rec->texts().join(u'|')));
        QStringList shown;
        for (int r = 0; r < w->listGrid()->rowCount(); ++r)
            if (const QString id = w->listGrid()->model()->text(r, col(*w, "goods_id")).trimmed(); !id.isEmpty())
                shown << id;
        QCOMPARE(shown, typed);
        QCOMPARE(scalar(QStringLiteral("select string_agg(goods_id, ',' order by seq_no) from tbGoodsIn_dtl where bill_no = $1"),
                        {w->KeyControl()->text().trimmed()}),
                 typed.join(u','));
    }

    // The head office's clerk opens the receipt from the module tree; a shop assistant may not.
    void opensFromModuleTreeByRole()
    {
        tav::ScopedRecordingDialogs rec;
        for (const QString& empl : {QStringLiteral("E0010"), QStringLiteral("E0002")}) {
            as(empl);
            frmMDImain main;
            main.ShowMain();
            if (auto* timer = main.findChild<QTimer*>(QStringLiteral("Timer")))
                timer->stop();
            rec->clear();
            main.ShowModels(QStringLiteral("frmGoodsIn"));
            bool open = false;
            for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
                open = open || (sub->widget() && sub->widget()->objectName() == u"frmGoodsIn");
            if (empl == u"E0010") {
                QVERIFY(open);
                QVERIFY(rec->texts().isEmpty());
                for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
                    sub->close();
            } else {
                QVERIFY(!open);
                QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("main.right.refuse"))});
            }
            main.close();
        }
    }

    // New receipt, lines by goods id through the grid, save, check: the pieces are in stock.
    void receiptIntoStock()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        QVERIFY(w->Handler().IsNew());
        tav::Grid* g = w->listGrid();
        type(*w, 0, "goods_id", QStringLiteral("AUCH01"));  // kept by weight
        type(*w, 0, "metal_wgt", QStringLiteral("12.5"));
        type(*w, 1, "goods_id", QStringLiteral("K18R01"));  // a single piece
        g->model()->setNumber(1, col(*w, "qty"), tav::Decimal(3)); // as a sheet may bring it
        type(*w, 2, "goods_id", QStringLiteral("AGR001"));  // counted
        type(*w, 2, "qty", QStringLiteral("4"));
        QCOMPARE(g->model()->text(0, col(*w, "wgt")), QStringLiteral("12.5"));
        QCOMPARE(g->model()->text(1, col(*w, "goods_status")), QStringLiteral("1"));
        rec->clear();

        QVERIFY2(save(*w), qPrintable(rec->texts().join(u'|')));
        const QString billNo = w->findChild<QWidget*>(QStringLiteral("txtData"))->property("text").toString();
        QVERIFY(billNo.startsWith(u"RK"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsIn_dtl where bill_no = $1"), {billNo}), QStringLiteral("3"));
        QCOMPARE(scalar(QStringLiteral("select qty from tbGoodsIn_dtl where bill_no = $1 and goods_id = 'K18R01'"), {billNo})
                     .toDouble(), 1.0);
        QCOMPARE(scalar(QStringLiteral("select count(distinct unique_id) from tbGoodsIn_dtl where bill_no = $1"), {billNo}),
                 QStringLiteral("3"));

        rec->clear();
        click(*w, "cmdcheck");
        QCOMPARE(scalar(QStringLiteral("select check_status from tbGoodsIn where bill_no = $1"), {billNo}), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsStock s join tbGoodsIn_dtl d on d.ser_no = s.ser_no "
                                       "where d.bill_no = $1 and s.dept_no = 'D010101'"),
                        {billNo}),
                 QStringLiteral("3"));
        QCOMPARE(scalar(QStringLiteral("select sum(s.wgt) from tbGoodsStock s join tbGoodsIn_dtl d on d.ser_no = s.ser_no "
                                       "where d.bill_no = $1 and d.goods_id = 'AUCH01'"),
                        {billNo})
                     .toDouble(),
                 12.5);

        // a checked receipt without settlement: the settlement window is a later part of the program
        rec->clear();
        click(*w, "cmdSettlement");
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.function.notAvailable"),
                                                                       {SharedHelper().GetFormCaption(QStringLiteral("frmGoodsInSettlement"))})});
        // a settlement refers to it: no uncheck
        testdb::superExec(db, QStringLiteral("insert into tbGoodsInSettlement (bill_no, dept_no, supplier_no, relation_bill_no) "
                                             "values ('RKJS-T1', 'D010101', '', $1)"),
                          {billNo});
        rec->clear();
        click(*w, "cmduncheck");
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("GoodsIn.Settle.SettleBillExist"),
                                                                       {QStringLiteral("RKJS-T1")})});
        QCOMPARE(scalar(QStringLiteral("select check_status from tbGoodsIn where bill_no = $1"), {billNo}), QStringLiteral("1"));
    }

    // The checks run from the last line to the first and stop at the first fault, naming its line.
    void lineChecks_data()
    {
        QTest::addColumn<QStringList>("faults"); // per line: "" valid, else what is wrong
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");

        QTest::newRow("weight line without weight") << QStringList{"", "weight0"} << S("第2的重量不允许为空或零！") << 1 << "wgt";
        QTest::newRow("counted line without quantity") << QStringList{"qty0", ""} << S("第1的数量不允许为空或零！") << 0 << "qty";
        QTest::newRow("last faulty line first")
            << QStringList{"", "noname", "", "", "noname"}
            << SharedHelper().BuildMessage(QStringLiteral("GoodsIn.goodsName.Empty"), {QStringLiteral("5")}) << 4
            << "goods_name";
        // Save makes the missing serial before the line checks run
        QTest::newRow("serial missing is made") << QStringList{"noserial"} << QString() << -1 << "";
        QTest::newRow("stock management not a number")
            << QStringList{"nomanage"}
            << SharedHelper().BuildMessage(QStringLiteral("GoodsIn.stockManage.Empty"), {QStringLiteral("1")}) << 0
            << "stock_manage_name";
        QTest::newRow("single piece of three with a weight passes") << QStringList{"single3"} << QString() << -1 << "";
        QTest::newRow("empty lines are no lines") << QStringList{"", "blank"} << QString() << -1 << "";
    }

    void lineChecks()
    {
        QFETCH(QStringList, faults);
        QFETCH(QString, message);
        QFETCH(int, row);
        QFETCH(QString, column);
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        tav::GridModel& m = *w->listGrid()->model();
        for (int i = 0; i < faults.size(); ++i) {
            const QString& f = faults.at(i);
            const bool weight = f == u"weight0";
            fullLine(*w, i, QStringLiteral("T%1-%2").arg(QString::fromLatin1(QTest::currentDataTag()).left(12)).arg(i), f == u"single3" ? QStringLiteral("5") : weight ? QStringLiteral("1") : QStringLiteral("0"),
                     f == u"qty0" ? QString() : f == u"single3" ? QStringLiteral("3") : QStringLiteral("2"),
                     weight ? QStringLiteral("0") : QStringLiteral("3.5"));
            if (f == u"noname")
                m.clearCell(i, col(*w, "goods_name"));
            if (f == u"noserial")
                m.clearCell(i, col(*w, "ser_no"));
            if (f == u"nomanage")
                m.setText(i, col(*w, "stock_manage_no"), QString());
            if (f == u"blank")
                for (int c = 0; c < m.columnCount(); ++c)
                    m.clearCell(i, c);
        }
        rec->clear();
        const bool ok = save(*w);
        QCOMPARE(ok, message.isEmpty());
        QCOMPARE(rec->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!ok) {
            QCOMPARE(w->listGrid()->currentRow(), row);
            QCOMPARE(w->listGrid()->column(w->listGrid()->currentColumn())->dataField(), column);
        }
        if (faults.contains(QStringLiteral("single3")))
            QCOMPARE(m.number(0, col(*w, "qty")), std::optional<tav::Decimal>(tav::Decimal(1)));
        if (faults.contains(QStringLiteral("noserial")))
            QVERIFY(!m.text(0, col(*w, "ser_no")).trimmed().isEmpty());
        cancel(*w, *rec);
    }

    // Two lines with one serial stop the save with the list; the bill stays being entered.
    void duplicateSerialsStopTheSave()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        typedPiece(*w, 0, QStringLiteral("DUP-1"));
        typedPiece(*w, 1, QStringLiteral("DUP-1"));
        rec->clear();
        QVERIFY(!save(*w));
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(rec->shown.size(), size_t(1));
        QVERIFY2(rec->texts().first().contains(QStringLiteral("DUP-1")) && rec->texts().first().contains(S("重复")),
                 qPrintable(rec->texts().first()));
        cancel(*w, *rec);
    }

    // While the outsourced import is open the receipt neither saves nor cancels.
    void openImportWindowBlocksSaveAndCancel()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        typedPiece(*w, 0, QStringLiteral("IMP-1"));
        QWidget import;
        import.setWindowTitle(S("委外入库导入"));
        import.show();
        rec->clear();
        QVERIFY(!save(*w));
        click(*w, "cmdcancel");
        QCOMPARE(rec->texts(), (QStringList{SetData::GetResourceText(11004), SetData::GetResourceText(11004)}));
        QVERIFY(w->Handler().IsNew());
        import.close();
        cancel(*w, *rec);
    }

    // Three typed lines show a fourth, empty row: the cursor marks it with a number and a line key,
    // yet the footer, the sums, the detail document and the duplicate check leave it out; a goods
    // id typed into it makes the fourth line and a fifth, empty row.
    void entryRowIsNoLine()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        tav::Grid* g = w->listGrid();
        tav::GridModel& m = *g->model();
        QCOMPARE(g->rowCount(), 1);
        int row = 0;
        for (const char* serial : {"EN-2", "EN-1", "EN-3"}) {
            QCOMPARE(g->rowCount(), row + 1);
            type(*w, row, "goods_id", QStringLiteral("AGR001"));
            type(*w, row, "qty", QStringLiteral("2"));
            type(*w, row, "ser_no", QString::fromLatin1(serial));
            ++row;
        }
        QCOMPARE(g->rowCount(), 4);
        QVERIFY(user::clickCell(g, 3, QStringLiteral("remark"))); // the clerk clicks into the empty row
        QVERIFY(!m.text(3, col(*w, "unique_id")).isEmpty());
        QCOMPARE(g->rowCount(), 4);

        GridHelper& gh = SharedGridHelper();
        gh.CalculateSumOnGrid(*g);
        QCOMPARE(g->column(u"seq_no")->footerText(), QStringLiteral("3行"));
        QCOMPARE(gh.GetColumnSumValue(*g, QStringLiteral("qty")), tav::Decimal(6));
        QCOMPARE(gh.BuildDTLXML(*g).count(QStringLiteral("<DETAIL")), 3);
        QCOMPARE(gh.ValidateDuplicate(*g, QStringLiteral("ser_no")), QString());
        QCOMPARE(m.text(3, col(*w, "goods_id")), QString()); // the sort left the entry row last

        type(*w, 3, "goods_id", QStringLiteral("AGR001"));
        QCOMPARE(m.text(3, col(*w, "goods_name")), S("银戒指"));
        QCOMPARE(g->rowCount(), 5);
        QCOMPARE(m.dataRowCount(), 4);
        cancel(*w, *rec);
    }

    // The footer adds up what a line holds, never a price of one piece: the processing fee is charged
    // per piece, the labour total is the line's, the label price the line's label amount.
    void footerAddsLinesNotPiecePrices()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        tav::Grid* g = w->listGrid();
        for (int row = 0; row < 3; ++row) {
            type(*w, row, "goods_id", QStringLiteral("AGR001"));
            type(*w, row, "qty", QStringLiteral("2"));
            type(*w, row, "process_wage", QStringLiteral("38"));
        }
        QApplication::processEvents(); // footers follow the rows once the typing is done
        QCOMPARE(g->column(u"process_wage")->footerText(), QString());
        QCOMPARE(g->column(u"wage")->footerText(), QStringLiteral("228.00"));
        QVERIFY(!g->column(u"label_prc")->footerText().isEmpty());
        cancel(*w, *rec);
    }

    // The cost columns say the unit the costing takes them in: a lot of 20 silver rings with 加工费
    // 70 per piece and 金工费 2 per gram of 10 g costs 20 × 70 + 10 × 2 in labour. A workbook written
    // under the plain headings still lands in its columns.
    void costHeadingsSayTheirUnit()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        tav::Grid* g = w->listGrid();
        const auto caption = [&](const char* field) { return g->column(QString::fromLatin1(field))->caption(); };
        QCOMPARE(caption("process_wage"), S("加工费（每件）"));
        QCOMPARE(caption("plating_wage"), S("电镀费（每件）"));
        QCOMPARE(caption("metal_wage"), S("金工费（每克）"));
        QCOMPARE(caption("mstone_wage"), S("主石工费（每粒）"));
        QCOMPARE(caption("mstone_wgt"), S("主石重（克拉）"));
        QCOMPARE(caption("wage"), S("工费合计（整行）"));
        QCOMPARE(caption("cost"), S("成本（整行）"));
        type(*w, 0, "goods_id", QStringLiteral("AGR001"));
        type(*w, 0, "qty", QStringLiteral("20"));
        for (const char* field : {"stone_wage", "plating_wage"})
            type(*w, 0, field, QStringLiteral("0"));
        type(*w, 0, "process_wage", QStringLiteral("70"));
        type(*w, 0, "metal_wgt", QStringLiteral("10"));
        type(*w, 0, "metal_wage", QStringLiteral("2"));
        tav::GridModel& m = *g->model();
        QCOMPARE(m.displayText(0, col(*w, "wage")), QStringLiteral("1,420.00"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plain.xlsx"));
        tav::Workbook book;
        book.sheets << tav::WorkbookSheet{
            QStringLiteral("sheet1"),
            {{tav::WorkbookCell::fromText(caption("goods_id")), tav::WorkbookCell::fromText(S("数量")),
              tav::WorkbookCell::fromText(S("加工费"))},
             {tav::WorkbookCell::fromText(QStringLiteral("AGR001")), tav::WorkbookCell::fromText(QStringLiteral("3")),
              tav::WorkbookCell::fromText(QStringLiteral("45"))}}};
        QVERIFY(tav::writeWorkbook(book, file).ok);
        importFile(*w, file, QStringLiteral("sheet1"), *rec);
        QCOMPARE(m.text(1, col(*w, "process_wage")), QStringLiteral("45"));
        cancel(*w, *rec);
    }

    // The metal weight typed again runs its chain again: a metal cost typed over by mistake is worked
    // out afresh from the weight, the loss and the price, as a different weight would.
    void aRetypedMetalWeightCostsTheLineAgain()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        tav::GridModel& m = *w->listGrid()->model();
        type(*w, 0, "goods_id", QStringLiteral("AUCH01"));
        type(*w, 0, "metal_prc", QStringLiteral("400"));
        type(*w, 0, "metal_wgt", QStringLiteral("12.5"));
        const QString worked = m.displayText(0, col(*w, "metal_cost"));
        QVERIFY2(!m.number(0, col(*w, "metal_cost")).value_or(tav::Decimal(0)).isZero(), qPrintable(worked));
        type(*w, 0, "metal_cost", QStringLiteral("9999"));
        QCOMPARE(m.displayText(0, col(*w, "metal_cost")), QStringLiteral("9,999.00"));
        QVERIFY(user::typeCell(w->listGrid(), 0, QStringLiteral("metal_wgt"), QStringLiteral("12.5")));
        QCOMPARE(m.displayText(0, col(*w, "metal_cost")), worked);
        cancel(*w, *rec);
    }

    // The copy prompt takes 1 to 999 copies; anything else is refused with a message and adds nothing.
    void copyCountPrompt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("copies"); // -1: refused
        QTest::newRow("three") << "3" << 3;
        QTest::newRow("the most") << "999" << 999;
        QTest::newRow("none") << "0" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("one too many") << "1000" << -1;
        QTest::newRow("past any grid") << "2000000000" << -1;
        QTest::newRow("not a number") << "3x" << -1;
        QTest::newRow("cancelled") << "" << 0;
    }
    void copyCountPrompt()
    {
        QFETCH(QString, answer);
        QFETCH(int, copies);
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        type(*w, 0, "goods_id", QStringLiteral("AGR001"));
        QVERIFY(user::clickCell(w->listGrid(), 0, QStringLiteral("remark")));
        const int lines = w->listGrid()->model()->dataRowCount();
        rec->clear();
        rec->inputs = {answer};
        click(*w, "cmdMultiCopyRow");
        const QStringList refused{SharedHelper().BuildMessage(QStringLiteral("goodsIn.copyRow.count"), {QStringLiteral("999")})};
        QCOMPARE(rec->texts().mid(1), copies < 0 ? refused : QStringList{}); // after the prompt
        QCOMPARE(w->listGrid()->model()->dataRowCount(), lines + std::max(copies, 0));
        cancel(*w, *rec);
    }

    // The duplicate check names the repeated serial and leaves the lines in the order they were typed
    // (a refused save leaves the window as it was).
    void duplicateCheckKeepsTheTypedOrder()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        int row = 0;
        for (const char* serial : {"SRT-B", "SRT-A", "SRT-B"})
            typedPiece(*w, row++, QString::fromLatin1(serial));
        rec->clear();
        QVERIFY(!save(*w));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().endsWith(QStringLiteral("行：SRT-B重复 ")), qPrintable(rec->texts().first()));
        tav::GridModel& m = *w->listGrid()->model();
        QStringList serials;
        for (int r = 0; r < m.dataRowCount(); ++r)
            serials << m.text(r, col(*w, "ser_no"));
        QCOMPARE(serials, (QStringList{"SRT-B", "SRT-A", "SRT-B"}));
        cancel(*w, *rec);
    }

    // Copies follow the last goods line, without serials, each with a line key of its own.
    void copiesAreOwnPieces()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        type(*w, 0, "goods_id", QStringLiteral("K18R01"));
        tav::GridModel& m = *w->listGrid()->model();
        type(*w, 0, "ser_no", QStringLiteral("CP-1"));
        const QString key = m.text(0, col(*w, "unique_id"));
        QVERIFY(!key.isEmpty());
        QVERIFY(user::clickCell(w->listGrid(), 0, QStringLiteral("remark")));
        rec->inputs = {QStringLiteral("3")};
        click(*w, "cmdMultiCopyRow");
        QSet<QString> keys{key};
        for (int r = 1; r <= 3; ++r) {
            QCOMPARE(m.text(r, col(*w, "goods_id")), QStringLiteral("K18R01"));
            QVERIFY(m.text(r, col(*w, "ser_no")).isEmpty());
            QCOMPARE(m.text(r, col(*w, "seq_no")), QString::number(r + 1));
            keys << m.text(r, col(*w, "unique_id"));
        }
        QCOMPARE(keys.size(), 4);
        cancel(*w, *rec);
    }

    // Lines read from the import template are appended after the typed ones and filled from the catalogue.
    void workbookImportAppends()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        type(*w, 0, "goods_id", QStringLiteral("AUCH01"));
        tav::GridModel& m = *w->listGrid()->model();
        const QString key = m.text(0, col(*w, "unique_id"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("lines.xlsx"));
        QVERIFY(SharedGridHelper().GetGridCaptionToExcel(*w->listGrid(), file));
        tav::WorkbookReadResult read = tav::readWorkbook(file);
        QVERIFY(read.ok);
        tav::WorkbookSheet sheet = read.workbook.sheets.first();
        const tav::WorkbookRow heading = sheet.rows.first();
        auto at = [&](const char* field) {
            const QString caption = w->listGrid()->column(QString::fromLatin1(field))->caption();
            for (int c = 0; c < heading.size(); ++c)
                if (heading.at(c).text() == caption)
                    return c;
            return -1;
        };
        QVERIFY(at("goods_id") >= 0 && at("qty") >= 0);
        for (const auto& [id, qty] : {std::pair{"AGR001", "2"}, std::pair{"AGB001", "x"}}) {
            tav::WorkbookRow row(heading.size());
            row[at("goods_id")] = tav::WorkbookCell::fromText(QString::fromLatin1(id));
            row[at("qty")] = tav::WorkbookCell::fromText(QString::fromLatin1(qty));
            sheet.rows << row;
        }
        tav::Workbook book;
        book.sheets << sheet;
        QVERIFY(tav::writeWorkbook(book, file).ok);
        rec->clear();
        importFile(*w, file, QStringLiteral("sheet1"), *rec);
        QCOMPARE(m.text(0, col(*w, "goods_id")), QStringLiteral("AUCH01"));
        QCOMPARE(m.text(0, col(*w, "unique_id")), key);
        QCOMPARE(m.text(1, col(*w, "goods_id")), QStringLiteral("AGR001"));
        QCOMPARE(m.text(1, col(*w, "qty")), QStringLiteral("2"));
        QCOMPARE(m.text(1, col(*w, "goods_name")), S("银戒指"));
        QCOMPARE(m.text(2, col(*w, "goods_status")), QStringLiteral("1"));
        QVERIFY(!m.text(1, col(*w, "unique_id")).isEmpty());
        QVERIFY(m.text(1, col(*w, "unique_id")) != m.text(2, col(*w, "unique_id")));
        // the bad quantity is listed and the list stays in the message box (after the sheet prompt)
        QCOMPARE(rec->shown.size(), size_t(2));
        QVERIFY(rec->texts().last().startsWith(S("数据导入完成！但以下数据有误！")));
        QCOMPARE(w->findChild<QWidget*>(QStringLiteral("txt_msg"))->property("text").toString().isEmpty(), false);

        // a sheet that is not there
        rec->clear();
        importFile(*w, file, QStringLiteral("nosheet"), *rec);
        QCOMPARE(rec->texts().size(), 2); // the prompt and the refusal
        QCOMPARE(m.text(3, col(*w, "goods_id")), QString());
        cancel(*w, *rec);
    }

    // Windows of later parts of the program say so; the tools that change lines refuse a shown bill.
    void laterWindowsAndShownBills()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        type(*w, 0, "goods_id", QStringLiteral("AGR001"));
        QVERIFY(user::clickCell(w->listGrid(), 0, QStringLiteral("remark")));
        rec->clear();
        for (const char* button : {"cmdLabelPrint", "cmdGoodsMtrDetail", "cmdGoodsMtrDtlImport"})
            click(*w, button);
        const auto notAvailable = [](const QString& what) {
            return SharedHelper().BuildMessage(QStringLiteral("main.function.notAvailable"), {what});
        };
        Helper& h = SharedHelper();
        QCOMPARE(rec->texts(), (QStringList{notAvailable(h.GetFormCaption(QStringLiteral("frmLabelPrint"))),
                                            notAvailable(h.GetFormCaption(QStringLiteral("frmGoodsInMaterial"))),
                                            notAvailable(h.GetFormCaption(QStringLiteral("frmEntrustInImport")))}));
        // material detail of a line without goods id
        QVERIFY(user::clickCell(w->listGrid(), 1, QStringLiteral("remark"))); // the entry row
        rec->clear();
        click(*w, "cmdGoodsMtrDetail");
        QCOMPARE(rec->texts(), QStringList{h.GetMessage(QStringLiteral("main.GoodsIn.noGoodsId"))});

        cancel(*w, *rec);
        rec->clear();
        for (const char* button : {"cmdGoodsMtrDtlImport", "cmdexeclimport", "cmdMantissaSet"})
            click(*w, button);
        QCOMPARE(rec->texts(), QStringList(3, SetData::GetResourceText(12002)));
    }

    // Counters and trays follow the department: bound when entered, emptied when the department changes.
    void headerCounterAndTray()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt(false);
        auto* dept = tav::findControl<tav::BoundCombo>(w.get(), QStringLiteral("tcbData"), 0);
        auto* store = tav::findControl<tav::BoundCombo>(w.get(), QStringLiteral("tcbData"), 2);
        auto* box = tav::findControl<tav::BoundCombo>(w.get(), QStringLiteral("tcbData"), 3);
        QVERIFY(dept && store && box);
        QCOMPARE(dept->tag(), QStringLiteral("D010101")); // the clerk's own department
        QVERIFY(store->tag().isEmpty());
        QVERIFY(user::focus(store));
        QCOMPARE(store->rowCount(), 1);
        QCOMPARE(store->rowCode(0), QStringLiteral("D01010101"));
        QVERIFY(user::pick(store, QStringLiteral("D01010101")));
        QCOMPARE(store->tag(), QStringLiteral("D01010101"));
        QVERIFY(user::focus(box));
        QCOMPARE(box->rowCount(), 1);
        QVERIFY(user::pick(box, QStringLiteral("D0101010101")));
        QCOMPARE(box->tag(), QStringLiteral("D0101010101"));
        QVERIFY(user::focus(dept));
        QVERIFY(dept->rowCount() > 1);
        QVERIFY(user::press(Qt::Key_Down)); // another department is chosen (one of the two moves)
        QVERIFY(user::press(Qt::Key_Up));
        QVERIFY(store->tag().isEmpty());
        QVERIFY(box->tag().isEmpty());
        QVERIFY(store->text().isEmpty());
        // without a counter the pieces would stand at none: the save says so and stores nothing
        type(*w, 0, "goods_id", QStringLiteral("AGR001"));
        type(*w, 0, "qty", QStringLiteral("1"));
        rec->clear();
        QVERIFY(!save(*w));
        QVERIFY2(rec->texts().join(u'|').contains(QStringLiteral("柜台不能为空")), qPrintable(rec->texts().join(u'|')));
        QVERIFY(w->Handler().IsNew());
        cancel(*w, *rec);
    }

    // Typing five characters of a goods id in the grid shows the matching ids in the finder.
    void finderFollowsTyping()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        auto* finder = w->findChild<QCheckBox*>(QStringLiteral("chkShowGoodsID"));
        QVERIFY(user::click(finder));
        QVERIFY(finder->isChecked());
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("frameGoodsID"))->isVisible());
        tav::Grid* g = w->listGrid();
        QVERIFY(user::clickCell(g, 0, QStringLiteral("goods_id")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(g->isAncestorOf(user::focused()));
        QVERIFY(user::typeHere(QStringLiteral("AUR0")));
        auto* list = w->findChild<QTableWidget*>(QStringLiteral("lst_goods_id"));
        QCOMPARE(list->rowCount(), 0);
        QVERIFY(user::typeHere(QStringLiteral("0")));
        const tav::RecordSetPtr matches = SharedHelper().FindGoodsIDRS(QStringLiteral("AUR00"));
        QVERIFY(matches && matches->count() > 0);
        QCOMPARE(list->rowCount(), matches->count());
        QCOMPARE(list->item(0, 0)->text(), QStringLiteral("AUR001"));
        QVERIFY(user::press(Qt::Key_Escape));
        cancel(*w, *rec);
    }

    // An unchecked receipt cannot be settled; a shown bill keeps its lines.
    void settlementNeedsACheckedReceipt()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = newReceipt();
        type(*w, 0, "goods_id", QStringLiteral("AGR001"));
        type(*w, 0, "qty", QStringLiteral("1"));
        QVERIFY(save(*w));
        const QString billNo = w->findChild<QWidget*>(QStringLiteral("txtData"))->property("text").toString();
        rec->clear();
        click(*w, "cmdSettlement");
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("GoodsIn.Settle.BillNoChecked"), {billNo})});

        rec->clear();
        const int rows = w->listGrid()->rowCount();
        QVERIFY(user::clickCell(w->listGrid(), 0, QStringLiteral("goods_id")));
        click(*w, "cmdDelRow");
        QCOMPARE(w->listGrid()->rowCount(), rows);
        QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(12002)});
    }
};

QTEST_MAIN(TestGoodsInWindow)
#include "tst_goodsin_window.moc"
