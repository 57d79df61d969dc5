// The factory windows and the receipt settlement on their road: the return's costing chain and the
// settled amount of a line; a receipt's settlement button opening a proposal, then the saved
// settlement; pieces scanned into a send-to-factory bill and loaded back into a back-from-factory
// bill, each line once; a ring back from the factory with gold added, costed, settled and read in the
// partner balance report as the clerk works it.

#include "BoundCombo.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "FactoryRegistration.h"
#include "FormRegistry.h"
#include "GoodsInRegistration.h"
#include "Grid.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "ReportHands.h"
#include "ReturnFactoryLines.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsIn.h"
#include "frmGoodsInSettlement.h"
#include "frmSettlement.h"
#include "frmGoodsOutFactory.h"
#include "frmGoodsReturnFactory.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QLabel>
#include <QDate>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include "GridSplit.h"
#include <QTest>

namespace {

using Cells = QMap<QString, double>;

double cell(const tav::Grid& g, int row, const QString& field)
{
    return g.model()->text(row, g.columnIndex(field)).remove(u',').toDouble();
}

void setCells(tav::Grid& g, int row, const Cells& cells)
{
    if (g.rowCount() <= row)
        g.model()->setRowCount(row + 1);
    for (auto it = cells.begin(); it != cells.end(); ++it)
        g.model()->setNumber(row, g.columnIndex(it.key()), tav::Decimal::parse(QString::number(it.value())).value());
}

QString Zh(const char* text) { return QString::fromUtf8(text); }

} // namespace

class TestFactoryWindow : public QObject
{
    Q_OBJECT
    QString db;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    static void click(QWidget& w, const char* button)
    {
        auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(button));
        QVERIFY(b);
        QVERIFY2(b->isEnabled(), button);
        QVERIFY(user::click(b));
    }

    template <class W> std::unique_ptr<W> opened()
    {
        auto w = std::make_unique<W>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 700);
        w->show();
        return w;
    }

    void scan(BillWindow& w, const QString& text)
    {
        QVERIFY(user::type(w.ScanBox(), text));
        click(w, "cmdOK");
    }

    // Save as the user clicks it: true when the bill went back to VIEW.
    static bool save(BillWindow& w)
    {
        return user::click(&w, QStringLiteral("cmdsave")) && w.Handler().isView();
    }

    static void cancel(BillWindow& w, tav::RecordingDialogs& rec)
    {
        if (w.Handler().isView())
            return;
        rec.replies = {tav::MsgReply::Yes};
        click(w, "cmdcancel");
        QVERIFY(w.Handler().isView());
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QVERIFY(testdb::superExec(db, "update tbRoleRight set allow_autocheck = 0").ok);
        QVERIFY(testdb::superExec(db, "insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, "
                                      "sale_kind_no, sale_type_no, stock_manage_no, type) select 'CNT01', '计件吊坠', "
                                      "goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no, 0, 'goods' "
                                      "from tbGoodsKind where goods_id = 'AUR001'")
                    .ok);
        QVERIFY(testdb::superExec(db, "insert into tbGoods (ser_no, type, goods_id, goods_name, stock_manage_no, is_single, cost) "
                                      "values ('CNT-1', 'goods', 'CNT01', '计件吊坠', 0, 0, 300)")
                    .ok);
        QVERIFY(testdb::superExec(db, "insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, qty, cost) "
                                      "values ('CNT-1', 'D010101', 'D01010101', 'D0101010101', 3, 300)")
                    .ok);
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login(QStringLiteral("E0010"), testdb::env().demoPassword).isEmpty());
        SetOperatorNo(QStringLiteral("E0010"));
        SetOperatorName(QStringLiteral("E0010"));
        RegisterGoodsInWindows();
        RegisterFactoryWindows();
    }

    void cleanupTestCase() { FormRegistry::instance().Clear(); }

    // The return's costing: each edit runs its steps and no others.
    void returnCosting_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<Cells>("typed");
        QTest::addColumn<Cells>("expected");
        const Cells line{{"metal_wgt", 10},  {"mstone_wgt", 0.5},  {"astone_wgt", 0},   {"metal_loss_rate", 0.05},
                         {"metal_prc", 300}, {"metal_wage", 2},    {"process_wage", 5}, {"plating_wage", 0},
                         {"qty", 1},         {"stone_wage", 0},    {"stone_cost", 0},   {"fittings_cost", 0},
                         {"original_cost", 100}, {"original_qty", 1}, {"original_unit_qty_cost", 100},
                         {"wage", 7}, {"cost", 50}};
        QTest::newRow("metal weight: the whole chain")
            << "metal_wgt" << line
            << Cells{{"wgt", 10.1}, {"metal_loss_wgt", 10.5}, {"metal_cost", 3000}, {"wage", 25}, {"cost", 3125}};
        Cells twice = line;
        twice["original_qty"] = 2;
        QTest::newRow("original quantity: original cost and cost, labour kept")
            << "original_qty" << twice << Cells{{"original_cost", 200}, {"cost", 207}, {"wage", 7}};
        QTest::newRow("a typed cost changes nothing else")
            << "cost" << line << Cells{{"cost", 50}, {"wage", 7}, {"metal_cost", 0}};
        Cells two = line;
        two["qty"] = 2;
        QTest::newRow("quantity: labour per piece follows")
            << "qty" << two << Cells{{"wage", 30}, {"cost", 130}};
    }
    void returnCosting()
    {
        QFETCH(QString, edited);
        QFETCH(Cells, typed);
        QFETCH(Cells, expected);
        tav::Grid grid;
        ReturnFactoryLines::AddLineColumns(grid);
        ReturnFactoryLines lines(grid);
        setCells(grid, 0, typed);
        grid.model()->setText(0, grid.columnIndex(QStringLiteral("stock_manage_no")), QStringLiteral("0"));
        tav::ScopedRecordingDialogs rec;
        lines.AfterColUpdate(0, grid.columnIndex(edited));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(qAbs(cell(grid, 0, it.key()) - it.value()) < 1e-9,
                     qPrintable(it.key() + '=' + QString::number(cell(grid, 0, it.key()))));
        QVERIFY(rec->texts().isEmpty());
    }

    // A serial typed on a return line: only goods of codes 0, 2 and 3 fill the line; a known piece then
    // locks the catalogue cells, an unknown or cleared serial leaves them open.
    void returnSerialLookUp_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("goodsId");
        QTest::addColumn<QString>("message");
        QTest::newRow("counted goods") << "CNT-1" << 2 << "CNT01" << "";
        QTest::newRow("a single piece") << "SL00000003" << -1 << "" << "goodsReturnFactory.IsSingel.message";
        QTest::newRow("unknown") << "NO-SUCH" << -1 << "" << "";
        QTest::newRow("cleared") << "" << -1 << "" << "";
    }
    void returnSerialLookUp()
    {
        QFETCH(QString, serial);
        QFETCH(int, status);
        QFETCH(QString, goodsId);
        QFETCH(QString, message);
        tav::ScopedRecordingDialogs rec;
        auto w = opened<frmGoodsReturnFactory>();
        click(*w, "cmdadd");
        tav::Grid* g = w->listGrid();
        // a line as a send-to-factory bill loads it: the serial cell opens only on such lines
        g->model()->setText(0, g->columnIndex(QStringLiteral("out_factory_ser_no")), QStringLiteral("OUT-1"));
        g->model()->setText(0, g->columnIndex(QStringLiteral("qty")), QStringLiteral("5"));
        if (serial.isEmpty()) // a serial typed, then taken away again
            QVERIFY(user::editCell(g, 0, QStringLiteral("ser_no"), QStringLiteral("NO-SUCH")));
        rec->clear();
        QVERIFY(user::editCell(g, 0, QStringLiteral("ser_no"), serial));
        if (serial.isEmpty()) // Enter moved on and the cursor's lock step took the known-piece bit off again
            QCOMPARE(int(cell(*g, 0, QStringLiteral("goods_status"))) & 2, 0);
        else
            QCOMPARE(cell(*g, 0, QStringLiteral("goods_status")), double(status));
        QCOMPARE(g->model()->text(0, g->columnIndex(QStringLiteral("goods_id"))).trimmed(), goodsId);
        QCOMPARE(cell(*g, 0, QStringLiteral("qty")), status == 2 ? 0.0 : 5.0);
        QCOMPARE(rec->texts(), message.isEmpty() ? QStringList()
                                                 : QStringList{SharedHelper().BuildMessage(message, {serial})});
        QVERIFY(user::clickCell(g, 0, QStringLiteral("goods_id")));
        QCOMPARE(g->column(QStringLiteral("goods_id"))->isLocked(), status == 2);
        QVERIFY(user::press(Qt::Key_F2));
        QCOMPARE(g->isEditing(), status != 2);
        if (g->isEditing())
            QVERIFY(user::press(Qt::Key_Escape));
        cancel(*w, *rec);
    }

    // settle_amt = wgt × wgt_prc + qty × qty_prc after an edit of one of the four; other edits keep it.
    void settleAmount_data()
    {
        QTest::addColumn<QString>("edited");
        QTest::addColumn<double>("amount");
        for (const char* f : {"wgt", "qty", "wgt_prc", "qty_prc"})
            QTest::newRow(f) << QString::fromLatin1(f) << 800.0;
        QTest::newRow("remark") << "remark" << 123.0;
        QTest::newRow("material_no") << "material_no" << 123.0;
        QTest::newRow("typed amount") << "settle_amt" << 123.0;
    }
    void settleAmount()
    {
        QFETCH(QString, edited);
        QFETCH(double, amount);
        tav::Grid grid;
        for (const char* f : {"seq_no", "material_no", "remark", "qty", "qty_prc", "wgt", "wgt_prc", "settle_amt"})
            grid.addColumn(QString::fromLatin1(f));
        setCells(grid, 0, {{"wgt", 2.5}, {"wgt_prc", 300}, {"qty", 1}, {"qty_prc", 50}, {"settle_amt", 123}});
        QVERIFY(grid.setCurrentCell(0, grid.columnIndex(edited)));
        frmGoodsInSettlement::CalculateSettleAmt(grid, grid.columnIndex(edited));
        QCOMPARE(cell(grid, 0, QStringLiteral("settle_amt")), amount);
    }

    // The receipt's settlement button: a proposal first, the saved settlement the second time; a
    // bill being entered in the settlement window is given up only when the user agrees.
    void receiptSettlementButton()
    {
        tav::ScopedRecordingDialogs rec;
        const QString line = QStringLiteral(
            "<ROOT><DETAIL ser_no=\"WS-1\" goods_id=\"AUR001\" goods_name=\"足金戒指\" metal_no=\"AU\" "
            "sale_kind_no=\"%1\" sale_type_no=\"1\" stock_manage_no=\"5\" qty=\"1\" wgt=\"3\" metal_wgt=\"3\" "
            "metal_loss_wgt=\"3\" metal_cost=\"1500\" wage=\"60\" cost=\"1560\"></DETAIL></ROOT>")
                                 .arg(scalar("select sale_kind_no from tbGoodsKind where goods_id = 'AUR001'"));
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsIn_oprt"),
            {"operatemode", "NEW", "keyvalue", "RK", "operator", "E0010", "main",
             "<ROOT><DETAIL bill_date=\"2024-03-05\" dept_no=\"D010101\" supplier_no=\"C00004\" store_no=\"D01010101\" "
             "box_no=\"D0101010101\"></DETAIL></ROOT>",
             "grid", line});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        const QString rk = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        QVERIFY(SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsIn_CHECK"),
                                                       {"operator", "E0010", "keyvalue", rk, "check_value", 1}));

        auto receipt = opened<frmGoodsIn>();
        receipt->ShowBill(rk);
        click(*receipt, "cmdSettlement");
        auto* settlement = qobject_cast<frmGoodsInSettlement*>(FormRegistry::instance().Window(QStringLiteral("frmGoodsInSettlement")));
        QVERIFY(settlement);
        settlement->resize(1400, 700); // as the main window's work area gives it: the whole toolbar shows
        QVERIFY2(settlement->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(settlement->Text(1)->text(), rk);
        // the source's kind reads as the module tree names it, not as the model the server keeps
        QStringList kinds;
        for (auto* box : settlement->findChildren<tav::BoundText*>())
            if (box->dataField() == u"relation_model")
                kinds << box->text();
        QCOMPARE(kinds, QStringList{Zh("入库单")});
        tav::Grid* materials = settlement->GridNamed(QStringLiteral("ListGrid"));
        tav::Grid* amounts = settlement->GridNamed(QStringLiteral("listAmt"));
        QCOMPARE(materials->model()->text(0, materials->columnIndex(QStringLiteral("material_no"))), QStringLiteral("AU"));
        QCOMPARE(cell(*materials, 0, QStringLiteral("settle_amt")), 1500.0);
        QCOMPARE(cell(*amounts, 0, QStringLiteral("settle_amt")), 60.0);

        // the delete-row button removes a line of the tab shown
        const int materialRows = materials->rowCount();
        auto* tabs = settlement->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
        QVERIFY(user::clickTab(settlement, QStringLiteral("SSTab1"), tabs->tabText(1).remove(u'&')));
        QVERIFY(user::clickCell(amounts, 0, QStringLiteral("remark")));
        click(*settlement, "cmdDelRow");
        QCOMPARE(amounts->model()->text(0, amounts->columnIndex(QStringLiteral("account_item_no"))).trimmed(), QString());
        QCOMPARE(materials->rowCount(), materialRows);

        QVERIFY2(save(*settlement), qPrintable(rec->texts().join(u'|')));
        const QString js = settlement->KeyControl()->text().trimmed();
        QVERIFY(js.startsWith(u"RKJS"));
        QCOMPARE(scalar("select relation_bill_no from tbGoodsInSettlement where bill_no = $1", {js}), rk);
        QCOMPARE(scalar("select relation_model from tbGoodsInSettlement where bill_no = $1", {js}), QStringLiteral("GoodsIn"));

        // in the edit of a stored bill the department stays
        click(*settlement, "cmdedit");
        QVERIFY(settlement->Handler().IsUpdate());
        QVERIFY(!settlement->Combo(0)->isEnabled());
        // asked to show another bill while editing: No keeps the edit, Yes gives it up and shows it
        rec->clear();
        rec->replies = {tav::MsgReply::No};
        click(*receipt, "cmdSettlement");
        QVERIFY(settlement->Handler().IsUpdate());
        QCOMPARE(rec->texts(), QStringList{Zh("是否撤销该单？")});
        rec->replies = {tav::MsgReply::Yes};
        click(*receipt, "cmdSettlement");
        QVERIFY(settlement->Handler().isView());
        QCOMPARE(scalar("select count(*) from tbDistributed where bill_no = $1", {js}), QStringLiteral("0"));

        // pressed again, the button shows the stored settlement
        click(*settlement, "cmdfirst");
        click(*receipt, "cmdSettlement");
        QVERIFY(settlement->Handler().isView());
        QCOMPARE(settlement->KeyControl()->text().trimmed(), js);
        rec->clear();
        click(*receipt, "cmduncheck");
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("GoodsIn.Settle.SettleBillExist"), {js})});
    }

    // Pieces scanned into a send-to-factory bill, then loaded back into a back-from-factory bill.
    // The scan box follows 备注, the last header field: Enter there lands in it, and a serial typed
    // and entered is taken as a line. Each scan box carries the caption of what it takes.
    void scanBoxReachedByEnter()
    {
        tav::ScopedRecordingDialogs rec;
        auto out = opened<frmGoodsOutFactory>();
        auto captionOf = [](BillWindow& w) {
            auto* label = w.findChild<QLabel*>(QStringLiteral("lblInput"));
            return label && label->isVisible() ? label->text() : QString();
        };
        QCOMPARE(captionOf(*out), SharedHelper().GetWordChinese(QStringLiteral("frmGoodsOutFactory"), QStringLiteral("ser_no")));
        click(*out, "cmdadd");
        QVERIFY(user::type(out->Text(1), QStringLiteral("改圈口")));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(user::focused(), static_cast<QWidget*>(out->ScanBox()));
        QVERIFY(user::typeHere(QStringLiteral("SL00000002")));
        QVERIFY(user::press(Qt::Key_Return));
        tav::Grid* g = out->listGrid();
        QCOMPARE(g->model()->text(0, g->columnIndex(QStringLiteral("ser_no"))).trimmed(), QStringLiteral("SL00000002"));
        QCOMPARE(user::focused(), static_cast<QWidget*>(out->ScanBox()));
        cancel(*out, *rec);

        auto back = opened<frmGoodsReturnFactory>();
        QCOMPARE(captionOf(*back), QStringLiteral("发厂单号"));
    }

    // 发厂单 and 发厂回库单 open with their grid at its first column, as a new bill's does, at a usual
    // screen's size and at a small one.
    void gridsOpenAtTheirFirstColumn_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 760);
        QTest::newRow("1024x768") << QSize(1024, 720);
    }
    void gridsOpenAtTheirFirstColumn()
    {
        QFETCH(QSize, size);
        tav::ScopedRecordingDialogs rec;
        const auto atFirstColumn = [](BillWindow& w) {
            QStringList off;
            for (tav::Grid* g : w.findChildren<tav::Grid*>())
                for (int i = 0; i < g->splitCount(); ++i)
                    if (g->split(i)->view()->horizontalScrollBar()->value() != 0)
                        off << g->objectName();
            return off.join(u',');
        };
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<BillWindow> w;
            if (kind == 0)
                w = std::make_unique<frmGoodsOutFactory>();
            else
                w = std::make_unique<frmGoodsReturnFactory>();
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(size);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QTest::qWait(50);
            QCOMPARE(atFirstColumn(*w), QString());
            click(*w, "cmdadd");
            QTest::qWait(50);
            QCOMPARE(atFirstColumn(*w), QString());
            cancel(*w, *rec);
        }
    }

    void toTheFactoryAndBack()
    {
        tav::ScopedRecordingDialogs rec;
        auto out = opened<frmGoodsOutFactory>();
        click(*out, "cmdadd");
        QVERIFY(out->Handler().IsNew());
        QCOMPARE(out->Combo(0)->tag(), QStringLiteral("D010101"));
        QVERIFY(user::pick(out->Combo(1), QStringLiteral("C00006")));
        QCOMPARE(out->Combo(1)->tag(), QStringLiteral("C00006"));
        tav::Grid* g = out->listGrid();
        const int serCol = g->columnIndex(QStringLiteral("ser_no"));
        auto lines = [&] {
            QStringList s;
            for (int r = 0; r < g->rowCount(); ++r)
                if (!g->model()->isBlank(r, serCol))
                    s << g->model()->text(r, serCol).trimmed();
            return s;
        };
        rec->clear();
        scan(*out, QString());
        QVERIFY(rec->texts().isEmpty());
        scan(*out, QStringLiteral("SL00000002"));
        scan(*out, QStringLiteral("SL00000002"));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.singleSerNo.remainExit"),
                                                                        {QStringLiteral("SL00000002")})});
        rec->clear();
        for (int i = 0; i < 4; ++i)
            scan(*out, QStringLiteral("CNT-1"));
        QCOMPARE(lines(), (QStringList{"SL00000002", "CNT-1", "CNT-1", "CNT-1"}));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("GoodsOutFactory.stock.exceed"),
                                                                        {QStringLiteral("CNT-1")})});
        rec->clear();
        QVERIFY2(save(*out), qPrintable(rec->texts().join(u'|')));
        const QString fc = out->KeyControl()->text().trimmed();
        click(*out, "cmdcheck");
        QCOMPARE(scalar("select check_status from tbGoodsOutFactory where bill_no = $1", {fc}), QStringLiteral("1"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no in ('SL00000002', 'CNT-1')"), QStringLiteral("0"));
        rec->clear();
        // a shown bill takes no lines: its scan box and button are closed to the user and say why
        QVERIFY(!user::whyNotUsable(out->ScanBox(), true).isEmpty());
        QVERIFY(!user::whyNotUsable(out->Button("cmdOK"), false).isEmpty());
        QCOMPARE(out->ScanBox()->toolTip(), SetData::GetResourceText(12002));
        QCOMPARE(lines(), (QStringList{"SL00000002", "CNT-1", "CNT-1", "CNT-1"}));
        QVERIFY(rec->texts().isEmpty());

        auto back = opened<frmGoodsReturnFactory>();
        click(*back, "cmdadd");
        QVERIFY(back->Handler().IsNew());
        QVERIFY(user::pick(back->Combo(2), QStringLiteral("C00006")));
        QCOMPARE(back->Combo(2)->tag(), QStringLiteral("C00006"));
        tav::Grid* r = back->listGrid();
        QVERIFY(user::editCell(r, 0, QStringLiteral("goods_id"), QStringLiteral("AUR001"))); // typed before
        rec->clear();
        scan(*back, QStringLiteral("FC-NONE"));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("GoodsReturnFactory.BillNo.IsReturened"),
                                                                        {QStringLiteral("FC-NONE")})});
        QVERIFY(back->Combo(2)->isEnabled());
        scan(*back, fc);
        scan(*back, fc); // a second load adds nothing
        const int outCol = r->columnIndex(QStringLiteral("goods_out_factory_no"));
        int loaded = 0;
        for (int row = 0; row < r->rowCount(); ++row)
            loaded += r->model()->text(row, outCol).trimmed() == fc;
        QCOMPARE(loaded, 4);
        QCOMPARE(r->model()->text(0, r->columnIndex(QStringLiteral("goods_id"))), QStringLiteral("AUR001"));
        QVERIFY(!back->Combo(2)->isEnabled());

        // the serial cell opens only on lines of a piece that went out
        QVERIFY(user::clickCell(r, 0, QStringLiteral("ser_no")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(!r->isEditing());
        QVERIFY(user::clickCell(r, 1, QStringLiteral("ser_no")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(r->isEditing());
        QVERIFY(user::press(Qt::Key_Escape));

        // the typed line has no serial: the line checks stop the save
        rec->clear();
        QVERIFY(!save(*back));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("GoodsIn.SerNo.Empty"), {"1"})});
        QVERIFY(user::clickCell(r, 0, QStringLiteral("remark")));
        click(*back, "cmdDelRow");
        // what comes back is a quantity above 0: a negative one stops the save at its cell
        const int qtyCol = r->columnIndex(QStringLiteral("qty"));
        QCOMPARE(r->model()->number(1, qtyCol), tav::Decimal(1));
        QVERIFY(user::editCell(r, 1, QStringLiteral("qty"), QStringLiteral("-1")));
        rec->clear();
        QVERIFY(!save(*back));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetLocalMessage(11001, {"2"})});
        QCOMPARE(r->currentRow(), 1);
        QCOMPARE(r->currentColumn(), qtyCol);
        QVERIFY(user::editCell(r, 1, QStringLiteral("qty"), QStringLiteral("1")));
        // pieces sent from more than one place: the counter and tray are the clerk's to choose
        if (back->Combo(4)->tag().isEmpty()) {
            QVERIFY(user::pick(back->Combo(3), QStringLiteral("D01010101")));
            QVERIFY(user::pick(back->Combo(4), QStringLiteral("D0101010101")));
        }
        rec->clear();
        QVERIFY2(save(*back), qPrintable(rec->texts().join(u'|')));
        click(*back, "cmdcheck");
        const QString fchk = back->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select check_status from tbGoodsReturnFactory where bill_no = $1", {fchk}), QStringLiteral("1"));
        QCOMPARE(scalar("select sum(qty)::int from tbGoodsStock where ser_no = 'CNT-1'"), QStringLiteral("3"));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'SL00000002'"), QStringLiteral("1"));
    }

    // A new back-from-factory bill names no partner: the send bill typed brings its factory (whatever
    // the combo showed) and, when its pieces left from one counter and tray of the shop, that place;
    // counter and tray are required, the server refuses a bill without them.
    void returnTakesFactoryAndPlaceFromTheSendBill()
    {
        tav::ScopedRecordingDialogs rec;
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsOutFactory_oprt"),
            {"operatemode", "NEW", "keyvalue", "FC", "operator", "E0010", "main",
             testdb::requestDoc({{{"bill_date", QDate::currentDate().toString(Qt::ISODate)}, {"dept_no", "D010101"},
                                  {"supplier_no", "C00006"}}}),
             "grid", testdb::requestDoc({{{"ser_no", "CNT-1"}, {"qty", "1"}, {"wgt", "0"},
                                          {"store_no", "D01010101"}, {"box_no", "D0101010101"}}})});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        const QString fc = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        QVERIFY(SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsOutFactory_CHECK"),
                                                       {"operator", "E0010", "keyvalue", fc, "check_value", 1}));

        auto back = opened<frmGoodsReturnFactory>();
        click(*back, "cmdadd");
        QCOMPARE(back->Combo(2)->tag() + back->Combo(2)->text(), QString());
        QCOMPARE(back->Combo(3)->tag() + back->Combo(4)->tag(), QString());
        // counter and tray are marked as required
        QCOMPARE(back->Combo(3)->toolTip(), QStringLiteral("*"));
        QCOMPARE(back->Combo(4)->toolTip(), QStringLiteral("*"));
        // another factory shown does not hide the bill: its own factory comes with its lines
        QVERIFY(user::pick(back->Combo(2), QStringLiteral("C00004")));
        scan(*back, fc);
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(back->Combo(2)->tag(), QStringLiteral("C00006"));
        QCOMPARE(back->Combo(2)->text(), scalar("select cust_name from tbcustomer where cust_no = 'C00006'"));
        QVERIFY(!back->Combo(2)->isEnabled());
        QCOMPARE(back->Combo(3)->tag(), QStringLiteral("D01010101"));
        QCOMPARE(back->Combo(4)->tag(), QStringLiteral("D0101010101"));
        QVERIFY(!back->Combo(4)->text().isEmpty());
        QVERIFY2(save(*back), qPrintable(rec->texts().join(u'|')));
        const QString fchk = back->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select cust_no || ' ' || store_no || ' ' || box_no from tbGoodsReturnFactory where bill_no = $1",
                        {fchk}),
                 QStringLiteral("C00006 D01010101 D0101010101"));
        const QString before = scalar("select coalesce(sum(qty), 0)::int from tbGoodsStock where ser_no = 'CNT-1' "
                                      "and box_no = 'D0101010101'");
        click(*back, "cmdcheck");
        QCOMPARE(scalar("select coalesce(sum(qty), 0)::int from tbGoodsStock where ser_no = 'CNT-1' "
                        "and box_no = 'D0101010101'"),
                 QString::number(before.toInt() + 1));
        QCOMPARE(scalar("select count(*) from tbGoodsStock where ser_no = 'CNT-1' and (store_no = '' or box_no = '')"),
                 QStringLiteral("0"));

        // from any caller, a bill without a tray is refused
        QVERIFY(!SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsReturnFactory_oprt"),
            {"operatemode", "NEW", "keyvalue", "FCHK", "operator", "E0010", "main",
             testdb::requestDoc({{{"bill_date", QDate::currentDate().toString(Qt::ISODate)}, {"dept_no", "D010101"},
                                  {"cust_no", "C00006"}, {"store_no", "D01010101"}}}),
             "grid", QString()}));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("GoodsReturnFactory.place.empty"));
        tav::Err::clear();
    }

    // The ring of a send-to-factory bill comes back with 0.10 g of gold added at 560, as the clerk types
    // it: the line costs the gold added alone and the piece gets heavier by it; without a price the
    // save asks for one. The piece, the settlement the return's button opens (that gold at 560, priced
    // by weight) and the factory's row in 往来余额 read the same.
    void factoryRoundTripCostedRight()
    {
        tav::ScopedRecordingDialogs rec;
        // the ring as its receipt costed it: 5.23 g of gold with 3 % loss (5.387 g) at 560, labour 99.87
        QVERIFY(testdb::superScript(db, QString::fromUtf8(R"SQL(
insert into tbcustomer (cust_no, cust_name, cust_kind_no, check_status) values ('C00116', '花都金工坊', '04', 1);
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, sale_kind_no, sale_type_no,
                     stock_manage_no, is_single, wgt, metal_wgt, metal_prc, metal_loss_rate, metal_loss_wgt, metal_cost,
                     process_wage, wage, cost)
select 'RING-116', 'goods', k.goods_id, k.goods_name, k.goods_type_no, k.metal_no, k.kind_no, k.sale_kind_no,
       k.sale_type_no, k.stock_manage_no, -1, 5.387, 5.23, 560, 0.03, 5.387, 3016.72, 99.87, 99.87, 3116.59
  from tbGoodsKind k where k.goods_id = 'AUR001';
insert into tbGoodsStock (ser_no, dept_no, store_no, box_no, is_single, qty, wgt, metal_wgt, cost)
values ('RING-116', 'D010101', 'D01010101', 'D0101010101', -1, 1, 5.387, 5.23, 3116.59);
)SQL")));
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsOutFactory_oprt"),
            {"operatemode", "NEW", "keyvalue", "FC", "operator", "E0010", "main",
             testdb::requestDoc({{{"bill_date", QDate::currentDate().toString(Qt::ISODate)}, {"dept_no", "D010101"},
                                  {"supplier_no", "C00116"}}}),
             "grid", testdb::requestDoc({{{"ser_no", "RING-116"}, {"qty", "1"}, {"wgt", "5.387"}}})});
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        const QString fc = ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        QVERIFY(SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_GoodsOutFactory_CHECK"),
                                                       {"operator", "E0010", "keyvalue", fc, "check_value", 1}));

        auto back = opened<frmGoodsReturnFactory>();
        click(*back, "cmdadd");
        scan(*back, fc);
        tav::Grid* r = back->listGrid();
        QCOMPARE(user::cellText(r, 0, QStringLiteral("ser_no")), QStringLiteral("RING-116"));
        const auto shown = [r](const char* field) { return user::cellText(r, 0, QString::fromLatin1(field)); };
        QVERIFY(user::editCell(r, 0, QStringLiteral("metal_wgt"), QStringLiteral("5.33")));
        QCOMPARE(shown("wgt"), QStringLiteral("5.487"));
        QCOMPARE(shown("metal_loss_wgt"), QStringLiteral("5.490"));
        QCOMPARE(tav::Decimal::parse(shown("metal_loss_rate")), tav::Decimal::parse(QStringLiteral("0.03")));
        // no price yet: the gold added is not costed at nothing, the save asks for its price
        rec->clear();
        QVERIFY(!save(*back));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("GoodsReturnFactory.metalPrice.empty"),
                                                                        {QStringLiteral("1")})});
        QCOMPARE(r->currentColumn(), r->columnIndex(QStringLiteral("metal_prc")));
        QVERIFY(user::editCell(r, 0, QStringLiteral("metal_prc"), QStringLiteral("560")));
        QCOMPARE(shown("metal_cost"), QStringLiteral("56.00"));
        QCOMPARE(shown("cost"), QStringLiteral("3,172.59"));
        if (back->Combo(4)->tag().isEmpty()) {
            QVERIFY(user::pick(back->Combo(3), QStringLiteral("D01010101")));
            QVERIFY(user::pick(back->Combo(4), QStringLiteral("D0101010101")));
        }
        rec->clear();
        QVERIFY2(save(*back), qPrintable(rec->texts().join(u'|')));
        click(*back, "cmdcheck");
        const QString fchk = back->KeyControl()->text().trimmed();
        QCOMPARE(scalar("select check_status from tbGoodsReturnFactory where bill_no = $1", {fchk}), QStringLiteral("1"));
        QCOMPARE(scalar("select format('%s %s %s %s %s %s', wgt::numeric(18,3), metal_wgt::numeric(18,3), "
                        "metal_loss_wgt::numeric(18,3), metal_loss_rate::numeric(18,2), metal_cost, cost) "
                        "from tbGoods where ser_no = 'RING-116'"),
                 QStringLiteral("5.487 5.330 5.490 0.03 3072.7200 3172.5900"));
        QCOMPARE(scalar("select format('%s %s', wgt, cost) from tbGoodsStock where ser_no = 'RING-116'"),
                 QStringLiteral("5.4870 3172.5900"));

        // the settlement the return's button opens takes the gold added at the price it was costed with
        click(*back, "cmdSettlement");
        auto* settlement =
            qobject_cast<frmGoodsInSettlement*>(FormRegistry::instance().Window(QStringLiteral("frmGoodsInSettlement")));
        QVERIFY(settlement);
        settlement->resize(1400, 700);
        QVERIFY2(settlement->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        tav::Grid* m = settlement->GridNamed(QStringLiteral("ListGrid"));
        QStringList line;
        for (const char* f : {"material_no", "material_name", "wgt", "wgt_prc", "settle_amt", "sale_type_name"})
            line << user::cellText(m, 0, QString::fromLatin1(f));
        QCOMPARE(line.join(u'|'), Zh("AU|足金|0.100|560.00|56.00|金价×重量"));
        QCOMPARE(user::cellText(m, 1, QStringLiteral("material_no")), QString());
        // 18K gold and a stone typed beside the gold: the weight footer adds no metal to another and no
        // carats to grams, the amounts stay one sum; taken away again, the gold's weight is its total
        const auto footer = [m](const char* field) {
            return QString(m->column(m->columnIndex(QString::fromLatin1(field)))->footerText());
        };
        QCOMPARE(footer("wgt"), QStringLiteral("0.100"));
        settlement->show();
        QApplication::setActiveWindow(settlement);
        QVERIFY(user::clickTab(settlement, QStringLiteral("SSTab1"), Zh("材料")));
        QVERIFY(user::editCell(m, 1, QStringLiteral("material_no"), QStringLiteral("AU750")));
        QVERIFY(user::editCell(m, 1, QStringLiteral("wgt"), QStringLiteral("-0.05")));
        QCOMPARE(footer("wgt"), QString());
        QVERIFY(user::editCell(m, 2, QStringLiteral("material_no"), QStringLiteral("S-DIA030")));
        QVERIFY(user::editCell(m, 2, QStringLiteral("wgt"), QStringLiteral("0.52")));
        QVERIFY(user::editCell(m, 2, QStringLiteral("settle_amt"), QStringLiteral("900")));
        QCOMPARE(footer("wgt"), QString());
        QCOMPARE(footer("settle_amt"), QStringLiteral("956.00"));
        for (int row : {2, 1}) {
            QVERIFY(user::clickCell(m, row, QStringLiteral("remark")));
            click(*settlement, "cmdDelRow");
        }
        QCoreApplication::processEvents();
        QCOMPARE(user::cellText(m, 1, QStringLiteral("material_no")), QString());
        QCOMPARE(footer("wgt"), QStringLiteral("0.100"));
        QVERIFY2(save(*settlement), qPrintable(rec->texts().join(u'|')));
        click(*settlement, "cmdcheck");
        QCOMPARE(scalar("select check_status from tbGoodsInSettlement where relation_bill_no = $1", {fchk}),
                 QStringLiteral("1"));

        // 往来余额: the factory, chosen in its partner list, holds 0.100 g of gold less of ours, worth 56.00
        auto report = reporthands::open(QStringLiteral("R09"), Zh("往来余额"), QStringLiteral("rpt_CustAccount"));
        QVERIFY(reporthands::pickCondition(*report, QStringLiteral("cust_no"), Zh("花都金工坊")));
        QVERIFY(reporthands::query(*report));
        QCOMPARE(reporthands::shownRows(*report, {Zh("客户"), Zh("材料"), Zh("重量"), Zh("金额")}),
                 QStringList{Zh("花都金工坊|足金|-0.100|-56.00")});
        cancel(*settlement, *rec);

        // the factory's gold is settled in 客户结算单, as a customer's is: then nothing of it is open
        auto js = opened<frmSettlement>();
        QApplication::setActiveWindow(js.get());
        rec->clear();
        click(*js, "cmdadd");
        QVERIFY(user::pick(js->Combo(0), QStringLiteral("D010101")));
        QVERIFY(user::pick(js->Combo(1), Zh("花都金工坊")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        click(*js, "cmdSettle");
        tav::Grid* gold = js->MaterialGrid();
        QCOMPARE(user::cellText(gold, 0, QStringLiteral("material_no")) + u'|'
                     + user::cellText(gold, 0, QStringLiteral("wgt")) + u'|'
                     + user::cellText(gold, 0, QStringLiteral("settle_amt")),
                 QStringLiteral("AU|-0.100|-56.00"));
        QVERIFY2(save(*js), qPrintable(rec->texts().join(u'|')));
        click(*js, "cmdcheck");
        QCOMPARE(scalar("select check_status from tbSettlement where bill_no = $1", {js->KeyControl()->text().trimmed()}),
                 QStringLiteral("1"));
        QVERIFY(reporthands::query(*report));
        QCOMPARE(reporthands::shownRows(*report, {Zh("客户")}), QStringList());
    }
};

QTEST_MAIN(TestFactoryWindow)
#include "tst_factory_window.moc"
