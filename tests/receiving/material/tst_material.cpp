// What a received piece is made of: the material detail of a receipt line (write-back into the keyed
// line, totals counted once across saves, reloads and cancels, duplicates, look-ups, the cost right,
// the server's refusals and clean-up) and the outsourced-processing import (pieces and their
// identifiers, the look-up pass, the batch handed to the receipt, a refused store).
#include "BoundCombo.h"
#include "ControlTree.h"
#include "EntrustImportRows.h"
#include "ErrorState.h"
#include "FormHelper.h"
#include "FormRegistry.h"
#include "GoodsInRegistration.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridHelper.h"
#include "GridModel.h"
#include "Helper.h"
#include "MaterialCosts.h"
#include "MaterialRegistration.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"
#include "Workbook.h"
#include "frmEntrustInImport.h"
#include "frmGoodsIn.h"
#include "frmGoodsInMaterial.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

int col(const tav::Grid& g, const char* field) { return g.columnIndex(QString::fromLatin1(field)); }

QString cell(const tav::Grid& g, int row, const char* field) { return g.model()->text(row, col(g, field)); }

double num(const tav::Grid& g, int row, const char* field)
{
    return g.model()->number(row, col(g, field)).value_or(tav::Decimal(0)).toDouble();
}

// Types into a cell through the grid's editor and moves on with Enter.
void type(tav::Grid& g, int row, const char* field, const QString& text)
{
    QVERIFY2(user::editCell(&g, row, QString::fromLatin1(field), text), field);
}

// Opens a page of the material window by its tab.
void page(QWidget& w, int index)
{
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("C1Tab"));
    QVERIFY(tabs);
    QVERIFY(user::clickTab(&w, QStringLiteral("C1Tab"), tabs->tabText(index).remove(u'&')));
}

void press(QWidget& w, const char* button)
{
    QVERIFY2(user::click(&w, QString::fromLatin1(button)), button);
}

// The material window's Save, as the user clicks it: true when nothing is left unsaved.
bool saveDetail(frmGoodsInMaterial& w)
{
    return user::click(&w, QStringLiteral("cmdSave")) && !w.IsChanged();
}

// The receipt's Save: true when the receipt went back to VIEW. A receipt names the counter and the
// tray its pieces land at: the user picks the department's first ones where none is chosen yet.
bool saveReceipt(frmGoodsIn& receipt)
{
    for (int i : {2, 3}) {
        tav::BoundCombo* place = receipt.Combo(i);
        if (!receipt.Handler().isView() && place && place->tag().isEmpty()
            && !(user::focus(place) && place->rowCount() > 0 && user::pick(place, place->rowCode(0))))
            return false;
    }
    return user::click(&receipt, QStringLiteral("cmdsave")) && receipt.Handler().isView();
}

} // namespace

class TestMaterial : public QObject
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

    // A receipt in NEW with lines typed by the clerk: a counted silver ring, its serial, quantity,
    // weight, metal cost, labour, fittings and sale rate (the costs only where he sees them); the
    // cursor gives each line its key.
    std::unique_ptr<frmGoodsIn> newReceipt(int lines)
    {
        auto w = std::make_unique<frmGoodsIn>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 700);
        w->show();
        if (!user::click(w.get(), QStringLiteral("cmdadd")))
            return w; // the failed click has failed the test
        tav::Grid* g = w->listGrid();
        for (int row = 0; row < lines; ++row) {
            const QList<std::pair<const char*, QString>> cells = {
                {"goods_id", QStringLiteral("AGR001")},
                {"ser_no", QStringLiteral("MT%1%2").arg(QDateTime::currentMSecsSinceEpoch() % 100000).arg(row)},
                {"qty", QStringLiteral("2")}, {"wgt", QStringLiteral("3")}, {"metal_cost", QStringLiteral("10")},
                {"wage", QStringLiteral("5")}, {"fittings_cost", QStringLiteral("8")}, {"sale_rate", QStringLiteral("2")}};
            for (const auto& [field, value] : cells)
                if (g->isColumnVisible(g->columnIndex(QString::fromLatin1(field))) // costs hide without the cost right
                    && !user::editCell(g, row, QString::fromLatin1(field), value))
                    return w; // the failed entry has failed the test
        }
        return w;
    }

    // A sheet of the given columns (headed by the grid's captions) and lines, written to `file` and
    // imported by the window's import button: the user picks the file and names the sheet.
    static void importSheet(frmEntrustInImport& imp, const QStringList& fields, const QList<QStringList>& lines,
                            const QString& file, tav::RecordingDialogs& rec)
    {
        tav::Grid& g = *imp.listGrid();
        tav::WorkbookSheet sheet;
        sheet.name = QStringLiteral("sheet1");
        tav::WorkbookRow heading;
        for (const QString& f : fields)
            heading << tav::WorkbookCell::fromText(g.column(f)->caption());
        sheet.rows << heading;
        for (const QStringList& line : lines) {
            tav::WorkbookRow row;
            for (const QString& v : line)
                row << (v.isEmpty() ? tav::WorkbookCell() : tav::WorkbookCell::fromText(v));
            sheet.rows << row;
        }
        tav::Workbook book;
        book.sheets << sheet;
        QVERIFY(tav::writeWorkbook(book, file).ok);
        rec.dialogActions.push_back(user::chooseFile(file));
        rec.inputs.push_back(QStringLiteral("sheet1"));
        QVERIFY(user::click(&imp, QStringLiteral("cmdexeclimport")));
        QVERIFY(rec.dialogActions.empty() && rec.inputs.empty());
    }

    // The import window, opened by the receipt's own button.
    static frmEntrustInImport* openImport(frmGoodsIn& receipt)
    {
        if (!user::click(&receipt, QStringLiteral("cmdGoodsMtrDtlImport")))
            return nullptr;
        auto* imp = qobject_cast<frmEntrustInImport*>(FormRegistry::instance().Window(QStringLiteral("frmEntrustInImport")));
        return imp && imp->isVisible() ? imp : nullptr;
    }

    // The material window of the receipt's line `row`, opened by the receipt's own button.
    frmGoodsInMaterial* openDetail(frmGoodsIn& receipt, int row)
    {
        if (!user::clickCell(receipt.listGrid(), row, QStringLiteral("goods_id")))
            return nullptr;
        if (!user::click(&receipt, QStringLiteral("cmdGoodsMtrDetail")))
            return nullptr;
        auto* w = qobject_cast<frmGoodsInMaterial*>(FormRegistry::instance().Window(QStringLiteral("frmGoodsInMaterial")));
        return w && w->isVisible() ? w : nullptr;
    }

    // Material lines typed into the window: metal 100, main stone 50, side stone 20, another stone
    // type 7, labour 30.
    static void typeMaterials(frmGoodsInMaterial& w, const QString& metalPrice = QStringLiteral("50"))
    {
        page(w, 0);
        type(*w.MetalGrid(), 0, "metalmtr_no", QStringLiteral("JL00000001"));
        type(*w.MetalGrid(), 0, "metalmtr_wgt", QStringLiteral("2"));
        type(*w.MetalGrid(), 0, "metalmtr_wgt_prc", metalPrice);
        page(w, 1);
        const QList<std::tuple<const char*, const char*, const char*>> stones = {
            {"SL00000001", "main", "50"}, {"SL00000002", "second", "20"}, {"SL00000003", "other", "7"}};
        for (int i = 0; i < stones.size(); ++i) {
            type(*w.StoneGrid(), i, "stonemtr_no", QString::fromLatin1(std::get<0>(stones[i])));
            type(*w.StoneGrid(), i, "stonemtr_type_name", QString::fromLatin1(std::get<1>(stones[i])));
            type(*w.StoneGrid(), i, "stonemtr_qty", QStringLiteral("1"));
            type(*w.StoneGrid(), i, "stonemtr_qty_prc", QString::fromLatin1(std::get<2>(stones[i])));
        }
        page(w, 2);
        type(*w.WageGrid(), 0, "wagemtr_type_name", QStringLiteral("W1"));
        type(*w.WageGrid(), 0, "wagemtr_cost", QStringLiteral("30"));
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        testdb::superExec(db, QStringLiteral("insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) "
                                             "values ('wagemtr_type', 'W1', '加工费', '', 0, -1, 1), "
                                             "('wagemtr_type', 'W2', '电镀费', '', 0, -1, 2), "
                                             "('stonemtr_type', 'other', '其他石', '', 0, -1, 3) "
                                             "on conflict do nothing"));
        RegisterGoodsInWindows();
        RegisterMaterialWindows();
    }

    void init() { as(QStringLiteral("E0010")); }

    void cleanup()
    {
        if (QWidget* w = FormRegistry::instance().Window(QStringLiteral("frmGoodsInMaterial"))) {
            SharedFormHelper().SetAllowEnd(true);
            w->close();
            SharedFormHelper().SetAllowEnd(false);
        }
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The write-back on its own: the Part's example, a second save replacing (not adding to) the
    // first totals, and a line without quantity keeping its unit price.
    void writeBackRule()
    {
        auto receipt = newReceipt(2);
        tav::Grid& g = *receipt->listGrid();
        g.model()->setNumber(1, col(g, "qty"), tav::Decimal(0));
        g.model()->setNumber(1, col(g, "unit_label_prc"), tav::Decimal(9));
        const material::Totals first{tav::Decimal(100), tav::Decimal(50), tav::Decimal(20), tav::Decimal(30)};
        QVERIFY(material::WriteBack(g, 0, first));
        const QList<std::pair<const char*, double>> expected = {
            {"metal_cost", 110}, {"wage", 35}, {"mstone_cost", 50}, {"astone_cost", 20}, {"stone_cost", 70},
            {"cost", 223},       {"label_prc", 446}, {"unit_label_prc", 223}};
        for (const auto& [field, value] : expected)
            QCOMPARE(num(g, 0, field), value);

        const material::Totals second{tav::Decimal(60), tav::Decimal(0), tav::Decimal(20), tav::Decimal(30)};
        QVERIFY(material::WriteBack(g, 0, second));
        QCOMPARE(num(g, 0, "metal_cost"), 70.0);
        QCOMPARE(num(g, 0, "mstone_cost"), 0.0);
        QCOMPARE(num(g, 0, "cost"), 133.0);
        QCOMPARE(num(g, 0, "mtr_metal_cost"), 60.0);

        QVERIFY(!material::WriteBack(g, 1, first));
        QCOMPARE(num(g, 1, "label_prc"), 446.0);
        QCOMPARE(num(g, 1, "unit_label_prc"), 9.0);
        QCOMPARE(material::FindLine(g, cell(g, 1, "unique_id").toLower()), 1);
        QCOMPARE(material::FindLine(g, Helper::GetGUID()), -1);
    }

    // Through the window: look-ups and cost formulas, the save, the write-back into the keyed line
    // while the receipt's cursor stands elsewhere, and no second count after the receipt was saved,
    // reopened and the detail saved again.
    void saveWritesBackOnce()
    {
        tav::ScopedRecordingDialogs rec;
        auto receipt = newReceipt(2);
        tav::Grid& g = *receipt->listGrid();
        const QString key = cell(g, 0, "unique_id");
        frmGoodsInMaterial* w = openDetail(*receipt, 0);
        QVERIFY(w);
        QCOMPARE(w->LineKey(), key);
        // the line's numbers read in the header as in the receipt: its format, right-aligned
        for (int c = 0; c < g.columnCount(); ++c) {
            const QString field = g.column(c)->dataField();
            auto* shown = qobject_cast<QLineEdit*>(w->findChild<QWidget*>(QStringLiteral("hdr_") + field));
            if (!g.column(c)->isNumeric() || !g.isColumnVisible(c) || !shown)
                continue;
            QCOMPARE(shown->text(), user::cellText(&g, 0, field));
            QVERIFY2(shown->alignment() & Qt::AlignRight, qPrintable(field));
        }
        typeMaterials(*w);
        QCOMPARE(num(*w->MetalGrid(), 0, "metalmtr_cost"), 100.0);
        QVERIFY(!cell(*w->MetalGrid(), 0, "metalmtr_name").isEmpty());
        QCOMPARE(cell(*w->MetalGrid(), 0, "unique_id").size(), 32);
        QVERIFY(w->IsChanged());

        QVERIFY(user::clickCell(&g, 1, QStringLiteral("goods_id"))); // the receipt's cursor on another line
        rec->clear();
        QVERIFY2(saveDetail(*w), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(num(g, 0, "metal_cost"), 110.0);
        QCOMPARE(num(g, 0, "mstone_cost"), 50.0);
        QCOMPARE(num(g, 0, "astone_cost"), 20.0);
        QCOMPARE(num(g, 0, "wage"), 35.0);
        QCOMPARE(num(g, 0, "cost"), 223.0);
        QCOMPARE(num(g, 1, "metal_cost"), 10.0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsInMaterial_stone where unique_id = $1"), {key}),
                 QStringLiteral("3"));
        QCOMPARE(scalar(QStringLiteral("select string_agg(seq_no::text, ',' order by seq_no) from tbGoodsInMaterial_stone "
                                       "where unique_id = $1"),
                        {key}),
                 QStringLiteral("1,2,3"));

        // the receipt saved and shown again; a new window (the old one unloaded) loads the line anew
        QVERIFY2(saveReceipt(*receipt), qPrintable(rec->texts().join(u'|')));
        const QString billNo = receipt->findChild<QWidget*>(QStringLiteral("txtData"))->property("text").toString();
        QCOMPARE(scalar(QStringLiteral("select metal_cost from tbGoodsIn_dtl where unique_id = $1"), {key}).toDouble(), 110.0);
        cleanup();
        QVERIFY(user::click(receipt->findChild<QAbstractButton*>(QStringLiteral("cmdedit"))));
        const int row = material::FindLine(g, key);
        QVERIFY(row >= 0);
        w = openDetail(*receipt, row);
        QVERIFY(w);
        QCOMPARE(w->MetalGrid()->model()->dataRowCount(), 1);
        page(*w, 0);
        type(*w->MetalGrid(), 0, "metalmtr_wgt_prc", QStringLiteral("30")); // metal 60 now
        QVERIFY(saveDetail(*w));
        QCOMPARE(num(g, row, "metal_cost"), 70.0);
        QCOMPARE(num(g, row, "cost"), 183.0);

        // cancelled receipt: the line is back at its saved costs and totals; a further save counts once
        rec->replies = {tav::MsgReply::Yes};
        press(*receipt, "cmdcancel");
        QVERIFY(receipt->Handler().isView());
        QVERIFY(user::click(receipt->findChild<QAbstractButton*>(QStringLiteral("cmdedit"))));
        w = openDetail(*receipt, material::FindLine(g, key));
        QVERIFY(w);
        page(*w, 2);
        type(*w->WageGrid(), 0, "wagemtr_cost", QStringLiteral("40"));
        QVERIFY(saveDetail(*w));
        const int again = material::FindLine(g, key);
        QCOMPARE(num(g, again, "metal_cost"), 70.0); // stored 110 less 100 included, plus 60 stored now
        QCOMPARE(num(g, again, "wage"), 45.0);
        QVERIFY(!billNo.isEmpty());
    }

    // The keyed line deleted from the receipt before the save: nothing is written anywhere.
    void deletedLineGetsNothing()
    {
        tav::ScopedRecordingDialogs rec;
        auto receipt = newReceipt(2);
        tav::Grid& g = *receipt->listGrid();
        frmGoodsInMaterial* w = openDetail(*receipt, 0);
        QVERIFY(w);
        page(*w, 2);
        type(*w->WageGrid(), 0, "wagemtr_type_name", QStringLiteral("W1"));
        type(*w->WageGrid(), 0, "wagemtr_cost", QStringLiteral("30"));
        QVERIFY(user::clickCell(&g, 0, QStringLiteral("goods_id")));
        press(*receipt, "cmdDelRow");
        QVERIFY(saveDetail(*w));
        QCOMPARE(num(g, 0, "wage"), 5.0);
        QCOMPARE(g.model()->dataRowCount(), 1);
    }

    // Duplicates stop the save with the list; an unknown bar code gives its message and empties
    // the cell; unsaved changes hold Exit and ask before another line replaces them.
    void refusalsAndQuestions()
    {
        tav::ScopedRecordingDialogs rec;
        auto receipt = newReceipt(2);
        frmGoodsInMaterial* w = openDetail(*receipt, 0);
        QVERIFY(w);
        page(*w, 0);
        rec->clear();
        type(*w->MetalGrid(), 0, "metalmtr_no", QStringLiteral("NOPE-77"));
        QCOMPARE(rec->texts(), QStringList{SetData::FillPlaceholders(SetData::GetResourceText(44001), {QStringLiteral("NOPE-77")})});
        QCOMPARE(cell(*w->MetalGrid(), 0, "metalmtr_no"), QString());

        type(*w->MetalGrid(), 0, "metalmtr_no", QStringLiteral("JL00000001"));
        type(*w->MetalGrid(), 1, "metalmtr_no", QStringLiteral("JL00000001"));
        page(*w, 2);
        for (int i = 0; i < 2; ++i) {
            type(*w->WageGrid(), i, "wagemtr_type_name", QStringLiteral("W2"));
            type(*w->WageGrid(), i, "wagemtr_cost", QStringLiteral("3"));
        }
        rec->clear();
        QVERIFY(!saveDetail(*w));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->texts().first().contains(u"JL00000001"));
        QVERIFY(rec->texts().first().contains(u"W2"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsInMaterial_metal where unique_id = $1"), {w->LineKey()}),
                 QStringLiteral("0"));

        rec->clear();
        press(*w, "cmdExit");
        QVERIFY(w->isVisible());
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("goodsinmaterials.unloadFrom.refuse"),
                                                                       {w->windowTitle()})});
        const QString first = w->LineKey();
        rec->replies = {tav::MsgReply::No};
        QCOMPARE(openDetail(*receipt, 1), w);
        QCOMPARE(w->LineKey(), first);
        QVERIFY(w->IsChanged());
        rec->replies = {tav::MsgReply::Yes};
        openDetail(*receipt, 1);
        QCOMPARE(w->LineKey(), cell(*receipt->listGrid(), 1, "unique_id"));
        QVERIFY(!w->IsChanged());
        // Cancel asks, then shows the stored lines again
        page(*w, 2);
        type(*w->WageGrid(), 0, "wagemtr_type_name", QStringLiteral("W1"));
        type(*w->WageGrid(), 0, "wagemtr_cost", QStringLiteral("9"));
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        press(*w, "cmdCancel");
        QCOMPARE(rec->texts(), QStringList{S("是否撤销修改？")});
        QVERIFY(!w->IsChanged());
        QCOMPARE(w->WageGrid()->model()->dataRowCount(), 0);
        press(*w, "cmdExit");
        QVERIFY(!w->isVisible());
    }

    // Without the cost right: no cost column in the window or the header, none in the answer.
    void noCostRight()
    {
        tav::ScopedRecordingDialogs rec;
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_cost = 0 where role_no = 'R03' "
                                             "and model_no in ('frmGoodsInMaterial', 'frmGoodsIn')"));
        struct Restore
        {
            QString db;
            ~Restore() { testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_cost = -1 where role_no = 'R03'")); }
        } restore{db};
        auto receipt = newReceipt(1);
        const QString key = cell(*receipt->listGrid(), 0, "unique_id");
        testdb::superExec(db, QStringLiteral("insert into tbGoodsInMaterial_wage (unique_id, seq_no, wagemtr_type_no, wagemtr_cost, line_uid) "
                                             "values ($1, 1, 'W1', 12, 'X1')"),
                          {key});
        frmGoodsInMaterial* w = openDetail(*receipt, 0);
        QVERIFY(w);
        const tav::Grid& wage = *w->WageGrid();
        QVERIFY(!wage.isColumnVisible(col(wage, "wagemtr_cost")));
        QVERIFY(!w->MetalGrid()->isColumnVisible(col(*w->MetalGrid(), "metalmtr_cost")));
        QCOMPARE(cell(wage, 0, "wagemtr_type_no"), QStringLiteral("W1"));
        const DataSetPtr answer = SharedHelper().ExecuteQuery(
            QStringLiteral("sp_GoodsInMaterial_show"),
            {QStringLiteral("OPERATEMODE"), QStringLiteral("INI"), QStringLiteral("KEYVALUE"), key,
             QStringLiteral("OPERATOR"), OperatorNo()});
        QVERIFY(answer);
        QVERIFY(answer->GetResult(QStringLiteral("WageMtrDtl"))->value(0, QStringLiteral("wagemtr_cost")).isNull());
        QVERIFY(answer->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("mtr_wage")).isNull());
        QCOMPARE(answer->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("unique_id")).toString(), key);
        QVERIFY(w->findChild<QWidget*>(QStringLiteral("hdr_goods_id")));
        for (const char* cost : {"hdr_cost", "hdr_metal_cost", "hdr_wage"})
            QVERIFY2(!w->findChild<QWidget*>(QString::fromLatin1(cost)), cost);
        press(*w, "cmdExit");

        // His window writes no cost back; the receipt's save puts the material lines in the line's
        // costs all the same (his typed costs are not taken: the line starts from 0).
        QVERIFY2(saveReceipt(*receipt), qPrintable(rec->texts().join(u'|')));
        const QString costs = QStringLiteral("select format('%s %s %s %s %s', mtr_wage::numeric(18,2), wage::numeric(18,2), "
                                             "cost::numeric(18,2), label_prc::numeric(18,2), unit_label_prc::numeric(18,2)) "
                                             "from tbGoodsIn_dtl where unique_id = $1");
        QCOMPARE(scalar(costs, {key}), QStringLiteral("12.00 12.00 12.00 24.00 12.00"));

        // material lines changed since are taken at the next save
        testdb::superExec(db, QStringLiteral("update tbGoodsInMaterial_wage set wagemtr_cost = 20 where unique_id = $1"), {key});
        press(*receipt, "cmdedit");
        QVERIFY2(saveReceipt(*receipt), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(costs, {key}), QStringLiteral("20.00 20.00 20.00 40.00 20.00"));
    }

    // The look-up pass: pieces are runs of equal piece numbers directly below each other; every row
    // has its own material identifiers; a catalogue answer decides the status; an empty material
    // number takes no status from another row; a run of equal values asks once.
    void lookUpPass_data()
    {
        QTest::addColumn<QStringList>("seq");
        QTest::addColumn<QStringList>("goods");
        QTest::addColumn<QStringList>("metal");
        QTest::addColumn<QString>("pieces");   // one letter per row: equal letters, one piece
        QTest::addColumn<QString>("statuses"); // per row
        QTest::addColumn<int>("queries");

        QTest::newRow("two pieces of two rows")
            << QStringList{"1", "1", "2", "2"} << QStringList{"DIAR02", "DIAR02", "K18R02", "K18R02"}
            << QStringList{"JL00000001", "JL00000001", "", ""} << "AABB" << "1,1,1,1" << 3;
        QTest::newRow("same number apart is two pieces")
            << QStringList{"1", "2", "1"} << QStringList{"DIAR02", "K18R02", "DIAR02"} << QStringList{"", "", ""}
            << "ABC" << "1,1,1" << 3;
        QTest::newRow("unknown goods, material alone decides without goods id")
            << QStringList{"1", "2", "3"} << QStringList{"NOPE-9", "", ""}
            << QStringList{"JL00000001", "JL00000001", ""} << "ABC" << "-1,-1,-1" << 2;
        QTest::newRow("blank rows are no pieces")
            << QStringList{"1", "", "2"} << QStringList{"DIAR02", "", "DIAR02"} << QStringList{"", "", ""}
            << "A.B" << "1,,1" << 1;
    }

    void lookUpPass()
    {
        QFETCH(QStringList, seq);
        QFETCH(QStringList, goods);
        QFETCH(QStringList, metal);
        QFETCH(QString, pieces);
        QFETCH(QString, statuses);
        QFETCH(int, queries);
        tav::ScopedRecordingDialogs rec;
        frmEntrustInImport w;
        tav::Grid& g = *w.listGrid();
        g.model()->setRowCount(seq.size());
        for (int row = 0; row < seq.size(); ++row) {
            g.model()->setText(row, col(g, "seq_no"), seq[row]);
            g.model()->setText(row, col(g, "goods_id"), goods[row]);
            g.model()->setText(row, col(g, "metalmtr_no"), metal[row]);
        }
        EntrustImportRows rows;
        rows.RefreshRowInfo(g);
        QCOMPARE(rows.QueryCount(), queries);
        QStringList got;
        QHash<QString, QChar> letters;
        QString grouping;
        QSet<QString> uids;
        for (int row = 0; row < seq.size(); ++row) {
            got << cell(g, row, "goods_status");
            const QString id = cell(g, row, "goodsindtlid");
            if (id.isEmpty()) {
                grouping += u'.';
                QVERIFY(cell(g, row, "metalmtr_uid").isEmpty());
                continue;
            }
            QCOMPARE(id.size(), 32);
            if (!letters.contains(id))
                letters.insert(id, QChar(char16_t(u'A' + letters.size())));
            grouping += letters.value(id);
            for (const char* uid : {"metalmtr_uid", "stonemtr_uid", "wagemtr_uid"})
                uids.insert(cell(g, row, uid));
        }
        QCOMPARE(grouping, pieces);
        QCOMPARE(got.join(u','), statuses);
        QCOMPARE(uids.size(), 3 * int(grouping.size() - grouping.count(u'.')));
        QVERIFY(!uids.contains(QString()));
        if (goods.contains(QStringLiteral("DIAR02")))
            QCOMPARE(cell(g, 0, "goods_name"), S("钻石对戒"));
    }

    // A sheet built here: two pieces of two rows each with their materials; stored and handed to the
    // receipt, the receipt's lines are the pieces with their material rows, and its check puts them
    // in stock.
    void importIntoReceipt()
    {
        tav::ScopedRecordingDialogs rec;
        auto receipt = newReceipt(1);
        auto* imp = openImport(*receipt);
        QVERIFY(imp);
        QCOMPARE(imp->windowTitle(), S("委外入库导入"));
        tav::Grid& g = *imp->listGrid();
        const QStringList fields = {"seq_no", "goods_id", "metalmtr_no", "metalmtr_cost", "stonemtr_no",
                                    "stonemtr_type_no", "stonemtr_cost", "wagemtr_type_no", "wagemtr_cost",
                                    "metal_cost", "mstone_cost", "astone_cost", "wage"};
        const QList<QStringList> lines = {
            {"1", "DIAR02", "JL00000001", "100", "", "", "", "W1", "30", "100", "50", "0", "30"},
            {"1", "DIAR02", "", "", "SL00000001", "main", "50", "", "", "", "", "", ""},
            {"2", "K18R02", "JL00000001", "40", "", "", "", "", "", "40", "0", "20", "0"},
            {"2", "K18R02", "", "", "SL00000002", "second", "20", "", "", "", "", "", ""}};
        QTemporaryDir dir;
        rec->clear();
        importSheet(*imp, fields, lines, dir.filePath(QStringLiteral("pieces.xlsx")), *rec);
        QVERIFY2(rec->texts().isEmpty() || !rec->texts().join(u'|').contains(S("异常")), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(cell(g, 0, "goodsindtlid"), cell(g, 1, "goodsindtlid"));
        QCOMPARE(cell(g, 2, "goodsindtlid"), cell(g, 3, "goodsindtlid"));
        QVERIFY(cell(g, 0, "goodsindtlid") != cell(g, 2, "goodsindtlid"));
        QSet<QString> serials;
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(cell(g, row, "goods_status"), QStringLiteral("1"));
            QCOMPARE(cell(g, row, "qty"), QStringLiteral("1"));
            serials.insert(cell(g, row, "ser_no"));
        }
        QCOMPARE(serials.size(), 4);
        QVERIFY(!serials.contains(QString()));

        const QString firstPiece = cell(g, 0, "goodsindtlid"); // the window goes when it hands back
        rec->clear();
        QPointer<frmEntrustInImport> open(imp);
        QVERIFY(user::click(imp, QStringLiteral("cmdsaveMaterial")));
        QVERIFY2(!open || !open->isVisible(), qPrintable(rec->texts().join(u'|'))); // handed back and closed
        tav::Grid& r = *receipt->listGrid();
        QCOMPARE(r.model()->dataRowCount(), 2);
        QCOMPARE(cell(r, 0, "unique_id"), firstPiece);
        QCOMPARE(cell(r, 0, "goods_id"), QStringLiteral("DIAR02"));
        QCOMPARE(num(r, 0, "mtr_metal_cost"), 100.0);
        QCOMPARE(num(r, 0, "mtr_mstone_cost"), 50.0);
        QCOMPARE(num(r, 1, "mtr_astone_cost"), 20.0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsInMaterial_stone where unique_id = $1"),
                        {cell(r, 1, "unique_id")}),
                 QStringLiteral("1"));

        // the material detail of an imported line shows its rows
        frmGoodsInMaterial* detail = openDetail(*receipt, 0);
        QVERIFY(detail);
        QCOMPARE(detail->MetalGrid()->model()->dataRowCount(), 1);
        QCOMPARE(detail->WageGrid()->model()->dataRowCount(), 1);
        press(*detail, "cmdExit");

        QVERIFY2(saveReceipt(*receipt), qPrintable(rec->texts().join(u'|')));
        const QString billNo = receipt->findChild<QWidget*>(QStringLiteral("txtData"))->property("text").toString();
        // the batch records the receipt that took it over
        QCOMPARE(scalar(QStringLiteral("select string_agg(distinct b.used_bill_no, ',') from tbEntrustInImport b "
                                       "join tbEntrustInImport_dtl d on d.batch_no = b.batch_no where d.goodsindtlid = $1"),
                        {cell(r, 0, "unique_id")}),
                 billNo);
        press(*receipt, "cmdcheck");
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsStock s join tbGoodsIn_dtl d on d.ser_no = s.ser_no "
                                       "where d.bill_no = $1"),
                        {billNo}),
                 QStringLiteral("2"));
    }

    // A store the server refuses shows its text and leaves the receipt's lines as they were.
    void refusedStoreKeepsReceipt()
    {
        tav::ScopedRecordingDialogs rec;
        auto receipt = newReceipt(2);
        const QString key = cell(*receipt->listGrid(), 0, "unique_id");
        auto* imp = openImport(*receipt);
        QVERIFY(imp);
        QTemporaryDir dir;
        importSheet(*imp, {QStringLiteral("seq_no"), QStringLiteral("goods_id")}, {{QStringLiteral("1"), QString()}},
                    dir.filePath(QStringLiteral("nogoods.xlsx")), *rec); // a piece without goods id
        rec->clear();
        QVERIFY(user::click(imp, QStringLiteral("cmdsaveMaterial")));
        QVERIFY(imp->isVisible());
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->texts().first().contains(SharedHelper().BuildMessage(QStringLiteral("entrustInImport.goodsId.empty"),
                                                                          {QStringLiteral("1")})));
        QCOMPARE(receipt->listGrid()->model()->dataRowCount(), 2);
        QCOMPARE(cell(*receipt->listGrid(), 0, "unique_id"), key);
        imp->close(); // by its title bar
    }

    // The server: a checked receipt's line and unknown materials are refused; material lines go with
    // their receipt line when a save drops it and when the receipt is deleted.
    void serverRulesAndCleanUp()
    {
        tav::ScopedRecordingDialogs rec;
        auto call = [](const QString& key, const QString& metal) {
            tav::Err::clear();
            const DataSetPtr answer = SharedHelper().ExecuteQuery(
                QStringLiteral("sp_GoodsInMaterial_oprt"),
                {QStringLiteral("OperateMode"), QStringLiteral("UPDATE"), QStringLiteral("KeyValue"), key,
                 QStringLiteral("Operator"), OperatorNo(), QStringLiteral("MetalMtrDtl"),
                 QStringLiteral("<ROOT>\n<DETAIL\nseq_no=\"1\"\nunique_id=\"\"\nmetalmtr_no=\"") + metal
                     + QStringLiteral("\"\nmetalmtr_cost=\"5\"></DETAIL>\n</ROOT>")});
            const QString error = tav::Err::current().hint;
            tav::Err::clear();
            return answer ? QString() : error;
        };
        const QString loose = Helper::GetGUID();
        QCOMPARE(call(loose, QStringLiteral("NOPE-1")), QStringLiteral("goodsInMaterial.metalMtr.notExists"));
        QCOMPARE(call(loose, QStringLiteral("JL00000001")), QString());
        QCOMPARE(scalar(QStringLiteral("select metalmtr_cost from tbGoodsInMaterial_metal where unique_id = $1"), {loose}).toDouble(),
                 5.0);

        {
            // a new receipt cancelled: the material lines saved for its line go with it
            auto cancelled = newReceipt(1);
            const QString key = cell(*cancelled->listGrid(), 0, "unique_id");
            QCOMPARE(call(key, QStringLiteral("JL00000001")), QString());
            press(*cancelled, "cmdcancel"); // answered yes
            QVERIFY(!cancelled->Handler().IsNew());
            QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsInMaterial_metal where unique_id = $1"), {key}),
                     QStringLiteral("0"));
        }

        auto receipt = newReceipt(2);
        tav::Grid& g = *receipt->listGrid();
        const QString kept = cell(g, 0, "unique_id");
        const QString dropped = cell(g, 1, "unique_id");
        QCOMPARE(call(kept, QStringLiteral("JL00000001")), QString());
        QCOMPARE(call(dropped, QStringLiteral("JL00000001")), QString());
        QVERIFY2(saveReceipt(*receipt), qPrintable(rec->texts().join(u'|')));
        const QString billNo = receipt->findChild<QWidget*>(QStringLiteral("txtData"))->property("text").toString();
        QVERIFY(user::click(receipt->findChild<QAbstractButton*>(QStringLiteral("cmdedit"))));
        QVERIFY(user::clickCell(&g, material::FindLine(g, dropped), QStringLiteral("goods_id")));
        press(*receipt, "cmdDelRow");
        QVERIFY2(saveReceipt(*receipt), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsInMaterial_metal where unique_id = $1"), {dropped}),
                 QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsInMaterial_metal where unique_id = $1"), {kept}),
                 QStringLiteral("1"));

        press(*receipt, "cmdcheck");
        QCOMPARE(scalar(QStringLiteral("select check_status from tbGoodsIn where bill_no = $1"), {billNo}), QStringLiteral("1"));
        QCOMPARE(call(kept, QStringLiteral("JL00000001")), QStringLiteral("main.bill.checked"));

        testdb::superExec(db, QStringLiteral("update tbGoodsIn set check_status = 0 where bill_no = $1"), {billNo});
        testdb::superExec(db, QStringLiteral("delete from tbGoodsIn where bill_no = $1"), {billNo});
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsInMaterial_metal where unique_id = $1"), {kept}),
                 QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsInMaterial_metal where unique_id = $1"), {loose}),
                 QStringLiteral("1"));
    }
};

QTEST_MAIN(TestMaterial)
#include "tst_material.moc"
