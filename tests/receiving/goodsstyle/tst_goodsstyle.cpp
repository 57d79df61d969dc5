// The goods-style window over the demo chain: a style entered through the real widgets with its
// three grids, saved and found again by the bill search; the refusals of a used style number and
// of a goods id without catalogue entry, also for a later style of the same window; an edit refused
// by another user's lock; the server's own checks; opening from the module tree by role.
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "EntryBehaviour.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "GoodsStyleRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsStyle.h"
#include "frmImage.h"
#include "frmMDImain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include "BoundLabel.h"

#include <QTabWidget>
#include <QTimer>

namespace {

// The controls of one open window, by the names the window gives them.
struct StyleWindow
{
    frmGoodsStyle w;

    tav::BoundText* text(int i) { return tav::findControl<tav::BoundText>(&w, QStringLiteral("txtData"), i); }
    tav::BoundCombo* combo(int i) { return tav::findControl<tav::BoundCombo>(&w, QStringLiteral("tcbData"), i); }
    tav::BoundNumber* number(const char* field)
    {
        for (const tav::ControlEntry& e : tav::boundControls(&w))
            if (e.kind == tav::ControlKind::TDBNumber && tav::dataFieldOf(e.widget) == QLatin1String(field))
                return dynamic_cast<tav::BoundNumber*>(e.widget);
        return nullptr;
    }
    QWidget* frame(const char* name) { return w.findChild<QWidget*>(QString::fromLatin1(name)); }
    tav::Grid* grid(const char* name) { return w.findChild<tav::Grid*>(QString::fromLatin1(name)); }
    void click(const char* name) { QVERIFY2(user::click(&w, QString::fromLatin1(name)), name); }

    void show()
    {
        w.resize(1280, 760); // the work area of a usual screen: the whole toolbar shows
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    // Types into a field and leaves it for another, as the user does.
    void type(QWidget* field, const QString& value, QWidget* next)
    {
        QVERIFY(user::type(field, value));
        QVERIFY(user::focus(next));
    }
    // Types a line into the first row whose key cell is blank (the grid's entry row at the end).
    void line(const char* gridName, const QString& key, const QList<std::pair<const char*, QString>>& cells)
    {
        tav::Grid* g = grid(gridName);
        for (QWidget* p = g->parentWidget(); p; p = p->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(p)) { // the grid's page comes forward first
                QVERIFY(user::clickTab(&w, tabs->objectName(), tabs->tabText(tabs->indexOf(g)).remove(u'&')));
                break;
            }
        tav::GridModel* m = g->model();
        const int k = g->columnIndex(key);
        int row = 0;
        while (row < m->rowCount() && !m->text(row, k).trimmed().isEmpty())
            ++row;
        for (const auto& [field, value] : cells)
            QVERIFY2(user::editCell(g, row, QString::fromLatin1(field), value), field);
    }
    int filledRows(const char* gridName, const QString& key)
    {
        tav::Grid* g = grid(gridName);
        int n = 0;
        for (int r = 0; r < g->rowCount(); ++r)
            n += !g->model()->text(r, g->columnIndex(key)).trimmed().isEmpty();
        return n;
    }
};

} // namespace

class TestGoodsStyle : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& empl)
    {
        const QString password = empl == u"ADMIN" ? testdb::env().adminPassword : testdb::env().demoPassword;
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    qlonglong count(const QString& sql, const QVariantList& values = {})
    {
        const auto r = testdb::superExec(db, sql, values);
        return r.rows && r.rows->count() ? r.rows->value(0, 0).toLongLong() : -1;
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterGoodsStyleWindows();
        tav::installEntryBehaviour();
        frmImage::SetShowImageQuery([] { return false; });
    }

    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }

    // A list text wider than its field (计价方式 "价格表金价及克工费" in a narrow window) reads from its
    // first character: shown, chosen by keys and left, it is never cut on the left.
    void longListTextReadsFromItsStart()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        StyleWindow s;
        s.show();
        tav::BoundCombo* saleType = s.combo(1);
        saleType->setFixedWidth(90); // as narrow as a small screen leaves it
        s.w.ShowBill(QStringLiteral("KS-AUR-001"));
        QCOMPARE(saleType->text(), QStringLiteral("价格表金价及克工费"));
        QVERIFY(saleType->fontMetrics().horizontalAdvance(saleType->text()) > saleType->width() - 30);
        QCOMPARE(saleType->cursorPosition(), 0); // the text stands from its start
        s.click("cmdedit");
        QVERIFY(user::focus(saleType));
        QVERIFY(user::press(Qt::Key_Up));
        QVERIFY(user::press(Qt::Key_Down));
        QVERIFY(user::focus(s.text(3)));
        QCOMPARE(saleType->text(), QStringLiteral("价格表金价及克工费"));
        QCOMPARE(saleType->cursorPosition(), 0);
        QVERIFY(rec->texts().isEmpty());
        rec->replies = {tav::MsgReply::Yes};
        s.click("cmdcancel");
    }

    // A demo style shows with the names of its codes in all three grids; the picture window opens
    // only while pictures are switched on.
    void demoStyleShowsWithGridsAndPicture()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        StyleWindow s;
        s.w.ShowBill(QStringLiteral("ks-dip-002"));
        QCOMPARE(s.text(0)->text(), QStringLiteral("KS-DIP-002"));
        QCOMPARE(s.text(2)->text(), QStringLiteral("钻石吊坠"));
        QCOMPARE(s.combo(4)->tag(), QStringLiteral("AU750"));
        QCOMPARE(s.combo(7)->text(), QStringLiteral("深圳金源首饰厂"));
        QCOMPARE(s.filledRows("listMetalMtr", QStringLiteral("metalMtr_no")), 1);
        QCOMPARE(s.filledRows("listStoneMtr", QStringLiteral("stoneMtr_no")), 2);
        QCOMPARE(s.filledRows("listSupplier", QStringLiteral("supplier_no")), 1);
        tav::Grid* stones = s.grid("listStoneMtr");
        QCOMPARE(stones->model()->text(1, stones->columnIndex(u"stoneMtr_type_name")), QStringLiteral("副石"));
        QCOMPARE(stones->model()->text(1, stones->columnIndex(u"stoneMtr_name")), QStringLiteral("钻石0.30ct"));
        QVERIFY(!frmImage::Instance());
        QVERIFY(!s.frame("FrameNo")->isEnabled()); // nothing is typed in VIEW

        frmImage::SetShowImageQuery([] { return true; });
        s.w.ShowBill(QStringLiteral("KS-AUB-002"));
        frmImage::SetShowImageQuery([] { return false; });
        QVERIFY(frmImage::Instance());
        QCOMPARE(s.text(6)->text(), QStringLiteral("2201"));
        delete frmImage::Instance();
        QVERIFY(rec->texts().isEmpty());
    }

    // A new style typed through the window: the goods id fills the catalogue fields, the three grids
    // are stored, the bill search finds it and it shows again by its number.
    void newStyleSavesAndIsFoundBySearch()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        StyleWindow s;
        s.show();
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier)); // New by its key
        QVERIFY(s.w.Handler().IsNew());
        QVERIFY(s.text(0)->isEnabled());
        // nothing is chosen for the clerk: no sale kind, sale type, stock management, classification or
        // supplier is the first of its list (the catalogue entry brings its own)
        for (int c = 0; c <= 7; ++c)
            QVERIFY2(s.combo(c)->tag().isEmpty() && s.combo(c)->text().isEmpty(),
                     qPrintable(QStringLiteral("tcbData(%1): %2 %3").arg(c).arg(s.combo(c)->tag(), s.combo(c)->text())));
        // metal and stone under the captions the catalogue entries and pieces give them
        QStringList captions;
        for (auto* label : s.w.findChildren<tav::BoundLabel*>())
            if (label->isVisible())
                captions << label->text();
        QVERIFY2(captions.contains(QStringLiteral("成色")) && captions.contains(QStringLiteral("石类")) &&
                     !captions.contains(QStringLiteral("金属")) && !captions.contains(QStringLiteral("宝石")),
                 qPrintable(captions.join(u',')));
        s.type(s.text(0), QStringLiteral("KS-NEW-01"), s.text(1));
        s.type(s.text(1), QStringLiteral("diar01"), s.text(3));
        QCOMPARE(s.text(1)->text(), QStringLiteral("DIAR01"));
        QCOMPARE(s.text(2)->text(), QStringLiteral("钻石戒指"));
        QCOMPARE(s.combo(4)->tag(), QStringLiteral("AU750"));
        QCOMPARE(s.combo(6)->tag(), QStringLiteral("DIA"));
        QVERIFY(s.combo(4)->isLocked() && s.text(2)->isReadOnly());
        QCOMPARE(s.combo(0)->tag(), QStringLiteral("SK2"));

        // another sale kind leaves no sale type of the old one
        QVERIFY(user::pick(s.combo(1), QStringLiteral("16")));
        QCOMPARE(s.combo(1)->tag(), QStringLiteral("16"));
        QVERIFY(user::pick(s.combo(0), QStringLiteral("SK1")));
        QVERIFY(user::focus(s.text(3)));
        QVERIFY(s.combo(1)->text().isEmpty() && s.combo(1)->tag().isEmpty());
        QVERIFY(user::pick(s.combo(1), QStringLiteral("15"))); // the list of the new sale kind
        QVERIFY(user::focus(s.text(3)));
        QCOMPARE(s.combo(1)->tag(), QStringLiteral("15"));

        s.type(s.number("label_prc"), QStringLiteral("12800"), s.text(8));
        s.type(s.text(8), QStringLiteral("新款六爪"), s.text(3));
        s.line("listMetalMtr", QStringLiteral("metalMtr_no"),
               {{"metalMtr_type_name", QStringLiteral("01")}, {"metalMtr_name", QStringLiteral("M-AU999")},
                {"metalMtr_wgt", QStringLiteral("3.1")}});
        s.line("listStoneMtr", QStringLiteral("stoneMtr_no"),
               {{"stoneMtr_type_name", QStringLiteral("main")}, {"stoneMtr_name", QStringLiteral("S-DIA030")},
                {"stoneMtr_qty", QStringLiteral("1")}, {"stoneMtr_wgt", QStringLiteral("0.3")}});
        s.line("listSupplier", QStringLiteral("supplier_no"),
               {{"supplier_name", QStringLiteral("C00004")}, {"supplier_style_no", QStringLiteral("JY-N0001")}});
        s.line("listSupplier", QStringLiteral("supplier_no"),
               {{"supplier_name", QStringLiteral("C00005")}, {"supplier_style_no", QStringLiteral("ZS-N0002")}});
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier)); // saved by its key, from the line just typed
        QVERIFY2(s.w.Handler().isView(), qPrintable(rec->texts().join(u'|')));

        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle where style_no = 'KS-NEW-01' and goods_id = 'DIAR01' "
                                      "and metal_no = 'AU750' and sale_kind_no = 'SK1' and sale_type_no = 15 "
                                      "and label_prc = 12800 and description = '新款六爪' and create_man = 'E0010'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle_metal where style_no = 'KS-NEW-01' "
                                      "and metalmtr_no = 'M-AU999' and metalmtr_wgt = 3.1")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle_stone where style_no = 'KS-NEW-01'")), 1);
        QCOMPARE(count(QStringLiteral("select string_agg(seq_no::text || supplier_no, ',' order by seq_no) = '1C00004,2C00005' "
                                      "from tbGoodsStyle_supplier where style_no = 'KS-NEW-01'")), 1);

        // the bill search of the window's model finds it by part of its number
        const tav::RecordSetPtr found = SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_search_bill_query"),
            {QStringLiteral("modelNo"), QStringLiteral("frmGoodsStyle"), QStringLiteral("emplNo"), OperatorNo(),
             QStringLiteral("viewName"), QStringLiteral("tbGoodsStyle_search"), QStringLiteral("conSql"),
             QStringLiteral("<ROOT><DETAIL field=\"style_no\" operator=\"like\" value=\"new-0\" relation=\"and\"></DETAIL></ROOT>")});
        QVERIFY2(found, qPrintable(tav::Err::current().description));
        QCOMPARE(found->count(), 1);
        QCOMPARE(found->value(0, "style_no").toString(), QStringLiteral("KS-NEW-01"));

        StyleWindow again;
        again.w.ShowBill(found->value(0, "style_no").toString());
        QCOMPARE(again.text(1)->text(), QStringLiteral("DIAR01"));
        QCOMPARE(again.filledRows("listSupplier", QStringLiteral("supplier_no")), 2);
        tav::Grid* sup = again.grid("listSupplier");
        QCOMPARE(sup->model()->text(1, sup->columnIndex(u"supplier_name")), QStringLiteral("周氏珠宝供应"));
    }

    // A used style number and a goods id without catalogue entry are refused where they are typed;
    // a goods id checked for an earlier style does not let a later one through.
    void refusedStyleNumberAndGoodsId()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        StyleWindow s;
        s.show();
        s.click("cmdadd");
        s.type(s.text(0), QStringLiteral("ks-aur-001"), s.text(1));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("款号ks-aur-001已存在！")});
        QVERIFY(s.text(0)->text().isEmpty());

        rec->clear();
        s.type(s.text(0), QStringLiteral("KS-NEW-02"), s.text(1));
        s.type(s.text(1), QStringLiteral("NOPE-1"), s.text(3));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品编码NOPE-1不存在，请先建立商品编码！")});
        QVERIFY(s.text(1)->text().isEmpty());

        // a good id, then another typed over it and Save clicked straight from the field: the field's
        // own check refuses it (and empties it), and that stops the save
        s.type(s.text(1), QStringLiteral("AUR001"), s.text(3));
        QVERIFY(user::type(s.text(1), QStringLiteral("NOPE-2")));
        rec->clear();
        s.click("cmdsave");
        QVERIFY(s.w.Handler().IsNew());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品编码NOPE-2不存在，请先建立商品编码！")});
        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle where style_no = 'KS-NEW-02'")), 0);

        // the first style is saved; the next one starts unchecked, whatever the first passed
        s.type(s.text(1), QStringLiteral("AUR001"), s.text(3));
        rec->clear();
        s.click("cmdsave");
        QVERIFY2(s.w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        s.click("cmdadd");
        s.type(s.text(0), QStringLiteral("KS-NEW-03"), s.text(3));
        rec->clear();
        s.click("cmdsave"); // no goods id typed for this style
        QVERIFY(s.w.Handler().IsNew());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品编码不存在，请先建立商品编码！")});
        // so is a number typed last, Save clicked straight from it
        s.type(s.text(1), QStringLiteral("PTN001"), s.text(3));
        QVERIFY(user::type(s.text(0), QStringLiteral("KS-PTN-001")));
        rec->clear();
        s.click("cmdsave");
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("款号KS-PTN-001已存在！")});
        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle where style_no in ('KS-NEW-03', 'KS-NEW-02') ")), 1);

        // an empty number saves nothing and says nothing
        QVERIFY(user::type(s.text(0), QString()));
        rec->clear();
        s.click("cmdsave");
        QVERIFY(rec->texts().isEmpty());
        QVERIFY(s.w.Handler().IsNew());
        rec->replies = {tav::MsgReply::Yes};
        s.click("cmdcancel");
        QVERIFY(s.w.Handler().isView());
    }

    // Edit refused by another user's lock leaves the window in VIEW with every frame closed; an edit
    // that goes through locks the prices, and a later new style has them open again.
    void editLockAndPriceFields()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("ADMIN"));
        StyleWindow holder;
        holder.show();
        holder.w.ShowBill(QStringLiteral("KS-PTN-001"));
        holder.click("cmdedit");
        QVERIFY(holder.w.Handler().IsUpdate());

        as(QStringLiteral("E0010"));
        StyleWindow s;
        s.show();
        s.w.ShowBill(QStringLiteral("KS-PTN-001"));
        rec->clear();
        s.click("cmdedit");
        QVERIFY(s.w.Handler().isView());
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->texts().first().contains(QStringLiteral("编辑修改")));
        for (const char* frame : {"FrameMain", "FrameNo", "FrameCost", "FrameStone", "FrameInfo"})
            QVERIFY2(!s.frame(frame)->isEnabled(), frame);
        QVERIFY(!s.number("sale_wage")->isLocked());

        s.w.ShowBill(QStringLiteral("KS-DIA-001"));
        s.click("cmdedit");
        QVERIFY(s.w.Handler().IsUpdate());
        QVERIFY(s.frame("FrameNo")->isEnabled() && s.frame("FrameCost")->isEnabled());
        QVERIFY(!s.frame("FrameStone")->isEnabled() && !s.frame("FrameInfo")->isEnabled());
        QVERIFY(s.number("sale_wage")->isLocked() && s.number("label_prc")->isLocked());
        // an edit saves without touching the checks again
        QVERIFY(user::type(s.number("ref_wgt"), QStringLiteral("3.25")));
        s.click("cmdsave");
        QVERIFY2(s.w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle where style_no = 'KS-DIA-001' and ref_wgt = 3.25 "
                                      "and edit_man = 'E0010'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle_stone where style_no = 'KS-DIA-001'")), 1);

        s.click("cmdadd");
        QVERIFY(!s.number("sale_wage")->isLocked() && !s.number("label_prc")->isLocked());
        QVERIFY(s.frame("FrameStone")->isEnabled() && s.frame("FrameInfo")->isEnabled());
        rec->replies = {tav::MsgReply::Yes};
        s.click("cmdcancel");
        QVERIFY(s.w.Handler().isView());
    }

    // 金料明细: a line with a weight and no code is refused at the save naming the line and the code, the
    // keyboard on that line; nothing is stored and the style stays new.
    void keylessMetalLineRefusedNamingIt()
    {
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("E0010"));
        StyleWindow s;
        s.show();
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(s.w.Handler().IsNew());
        s.type(s.text(0), QStringLiteral("KS-KEYLESS"), s.text(1));
        s.type(s.text(1), QStringLiteral("AUR001"), s.text(3));
        s.line("listMetalMtr", QStringLiteral("metalMtr_no"), {{"metalMtr_wgt", QStringLiteral("1.5")}});
        tav::Grid* metal = s.grid("listMetalMtr");
        QVERIFY(metal->model()->holdsLine(0));
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QTRY_COMPARE(rec->texts().size(), 1);
        const QString said = rec->texts().front();
        // named by the tab and the cell the metal is chosen in, as the user sees them
        QCOMPARE(said, QStringLiteral("金料明细第1行没有金料，不能保存！"));
        QVERIFY(s.w.Handler().IsNew());
        QVERIFY2(metal->isAncestorOf(QApplication::focusWidget()) && metal->currentRow() == 0,
                 qPrintable(user::focusedName()));
        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle where style_no = 'KS-KEYLESS'")), 0);
    }

    // The server refuses on its own what the window refuses, and a user without the right to add.
    void serverChecks_data()
    {
        QTest::addColumn<QString>("empl");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("goodsId");
        QTest::addColumn<QString>("metalNo");
        QTest::addColumn<QString>("supplierNo");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("metalWgt"); // a weight on the metal line, "" for none
        QTest::newRow("used number") << "E0010" << "NEW" << "KS-AUR-001" << "AUR001" << "" << "" << "goods.check.GoodsStyleIsexist" << "";
        QTest::newRow("unknown goods id") << "E0010" << "NEW" << "KS-SRV-01" << "NOPE" << "" << "" << "goods.check.noGoodsId" << "";
        QTest::newRow("goods id emptied") << "E0010" << "UPDATE" << "KS-AUR-001" << "" << "" << "" << "main.mustInput.empty" << "";
        QTest::newRow("unknown material") << "E0010" << "NEW" << "KS-SRV-02" << "AUR001" << "M-NOPE" << "" << "main.MaterialNo.notExists" << "";
        QTest::newRow("unknown supplier") << "E0010" << "NEW" << "KS-SRV-03" << "AUR001" << "" << "C99999" << "goods.check.noSupplier" << "";
        QTest::newRow("no right to add") << "E0001" << "NEW" << "KS-SRV-04" << "AUR001" << "" << "" << "main.operate.noRight" << "";
        // a line that holds a weight but lost its code is refused naming it, not dropped
        QTest::newRow("a metal weight without its code")
            << "E0010" << "NEW" << "KS-SRV-06" << "AUR001" << "" << "" << "main.document.lineNoKey" << "1.500";
        QTest::newRow("catalogue fields follow the goods id") << "E0010" << "NEW" << "KS-SRV-05" << "pTN001" << "" << "" << "" << "";
    }

    void serverChecks()
    {
        QFETCH(QString, empl);
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QString, goodsId);
        QFETCH(QString, metalNo);
        QFETCH(QString, supplierNo);
        QFETCH(QString, hint);
        QFETCH(QString, metalWgt);
        tav::ScopedRecordingDialogs rec;
        as(empl);
        const auto doc = [](const QString& attrs) {
            return QStringLiteral("<ROOT>\r\n<DETAIL\r\n%1\r\n></DETAIL>\r\n</ROOT>").arg(attrs);
        };
        const QString main = QStringLiteral("<ROOT><DETAIL\r\nstyle_no=\"%1\"\r\ngoods_id=\"%2\"\r\ngoods_name=\"伪造\"\r\n"
                                            "metal_no=\"AG925\"\r\n></DETAIL></ROOT>").arg(key, goodsId);
        const auto snapshot = [this] {
            const auto r = testdb::superExec(db, QStringLiteral(
                "select md5((select string_agg(t::text, ',' order by style_no) from tbGoodsStyle t) || "
                "(select string_agg(t::text, ',' order by style_no, seq_no) from tbGoodsStyle_metal t) || "
                "(select string_agg(t::text, ',' order by style_no, seq_no) from tbGoodsStyle_supplier t))"));
            return r.rows ? r.rows->value(0, 0).toString() : QString();
        };
        const QString before = snapshot();
        tav::Err::clear();
        const DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsStyle_oprt"),
            {QStringLiteral("OperateMode"), mode, QStringLiteral("KeyValue"), key, QStringLiteral("Operator"), empl,
             QStringLiteral("main"), main,
             QStringLiteral("MetalMtr"),
             doc(QStringLiteral("seq_no=\"1\"\r\nmetalMtr_no=\"%1\"\r\nmetalMtr_wgt=\"%2\"").arg(metalNo, metalWgt)),
             QStringLiteral("StoneMtr"), doc(QStringLiteral("seq_no=\"1\"\r\nstoneMtr_no=\"\"")),
             QStringLiteral("Supplier"), doc(QStringLiteral("seq_no=\"1\"\r\nsupplier_no=\"%1\"").arg(supplierNo))});
        if (!hint.isEmpty()) {
            QVERIFY(!ds);
            QCOMPARE(tav::Err::current().hint, hint);
            tav::Err::clear();
            QCOMPARE(snapshot(), before);
            return;
        }
        QVERIFY2(ds, qPrintable(tav::Err::current().description));
        QCOMPARE(ds->GetResult(QStringLiteral("main"))->count(), 1);
        // the name and metal sent are the catalogue's, not the document's
        QCOMPARE(count(QStringLiteral("select count(*) from tbGoodsStyle where style_no = $1 and goods_id = 'PTN001' "
                                      "and goods_name = '铂金项链' and metal_no = 'PT950'"), {key}), 1);
    }

    // The module tree opens the window for a role that may run it, and not for one that may not.
    void opensFromTheModuleTreeByRole_data()
    {
        QTest::addColumn<QString>("empl");
        QTest::addColumn<bool>("opens");
        QTest::newRow("head office") << "E0010" << true;
        QTest::newRow("shop manager, view only") << "E0001" << true;
        QTest::newRow("clerk") << "E0002" << false;
    }

    void opensFromTheModuleTreeByRole()
    {
        QFETCH(QString, empl);
        QFETCH(bool, opens);
        tav::ScopedRecordingDialogs rec;
        as(empl);
        auto w = std::make_unique<frmMDImain>();
        w->ShowMain();
        if (auto* timer = w->findChild<QTimer*>(QStringLiteral("Timer")))
            timer->stop();
        w->ShowModels(QStringLiteral("frmGoodsStyle"));
        frmGoodsStyle* style = nullptr;
        for (QMdiSubWindow* sub : w->MdiArea()->subWindowList())
            if (auto* s = qobject_cast<frmGoodsStyle*>(sub->widget()))
                style = s;
        QCOMPARE(style != nullptr, opens);
        if (opens) {
            QVERIFY(rec->texts().isEmpty());
            QVERIFY(!style->findChild<QAbstractButton*>(QStringLiteral("cmdfirst"))->text().isEmpty());
            QCOMPARE(style->findChild<QAbstractButton*>(QStringLiteral("cmdadd"))->isEnabled(), empl == u"E0010");
        } else {
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("您没有使用该模块的权限！")});
        }
        QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestGoodsStyle)
#include "tst_goodsstyle.moc"
