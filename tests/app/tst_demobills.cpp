// The demo shop as a new user meets it: every numbered model of the bill registry makes and saves a new
// bill (or record) through its window, as a user of the demo whose role works that module: New, the
// mandatory fields chosen or typed where they are empty, what the model cannot be saved without, Save.
// The saved bill has a number of its own past the demo's rows, and the window shows who made it and
// when; the lists the demo bills need offer rows (the labour kinds of a receipt line's material detail).
#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "RegisterWindows.h"
#include "UserInput.h"
#include "WindowWalk.h"
#include "frmQueryVIP.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QTest>
#include <functional>

namespace {

// The demo's users in the order a module is tried with: the shop assistant, the shop manager, the head
// office's clerk, the administrator; the first whose role may run and add on the module makes its bill.
const char* const DemoUsers[] = {"E0002", "E0001", "E0010", "ADMIN"};

// What a model cannot be saved without beyond its mandatory header fields, typed as its user types it;
// db names the database, for the pieces of the demo's stock that the user scans.
using Lines = std::function<void(BillWindow&, const QString& db)>;

QString scalar(const QString& db, const QString& sql, const QVariantList& values = {})
{
    return testdb::superValue(db, sql, values).toString();
}

void typeCell(BillWindow& w, const char* grid, int row, const char* field, const QString& text)
{
    tav::Grid* g = w.GridNamed(QString::fromLatin1(grid));
    QVERIFY2(g, grid);
    QVERIFY2(user::editCell(g, row, QString::fromLatin1(field), text), field);
}

// A window another window opened, found among the shown top-level windows by its name.
QWidget* shownWindow(const char* name) { return user::shownWindow(QString::fromLatin1(name)); }

// A single piece of the shop's stock that no demo bill holds, the n-th of them, scanned as the clerk
// scans it.
void scanPiece(BillWindow& w, const QString& db, const QString& shop, int n)
{
    const QString serial = scalar(
        db, QStringLiteral("select s.ser_no from tbGoodsStock s where s.dept_no = $1 and s.is_single <> 0 "
                           "and s.in_transit_no = '' and s.qty > 0 and not exists (select 1 from tbGoodsWholesale_dtl d "
                           "where d.ser_no = s.ser_no) order by s.ser_no desc offset $2 limit 1"),
        {shop, n});
    QVERIFY2(!serial.isEmpty(), "no piece left in the shop");
    QVERIFY(user::type(w.ScanBox(), serial));
    QVERIFY(user::press(Qt::Key_Return));
}

// The member picker of a points bill: the member's card found by its number and taken by a double-click,
// which closes the picker.
void pickMember(BillWindow& w, const QString& vipNo)
{
    QVERIFY(user::click(&w, QStringLiteral("cmdfrmQueryVIP")));
    QPointer<frmQueryVIP> picker = qobject_cast<frmQueryVIP*>(shownWindow("frmQueryVIP"));
    QVERIFY(picker);
    QVERIFY(user::click(picker, QStringLiteral("cmdClear")));
    QVERIFY(user::type(picker->Text(0), vipNo));
    QVERIFY(user::click(picker, QStringLiteral("cmdOK")));
    QVERIFY(picker->ResultList()->rowCount() > 0);
    QVERIFY(user::doubleClickCell(picker->ResultList(), 0, QStringLiteral("vip_name")));
    QVERIFY(!picker || !picker->isVisible());
}

// A sale credited to the clerk at the till: his number typed into the salesman picker, then 确定.
void pickSalesman(BillWindow& w)
{
    auto* rec = dynamic_cast<tav::RecordingDialogs*>(&tav::dialogs());
    QVERIFY(rec);
    rec->dialogActions.push_back([](QDialog& d) {
        QVERIFY(user::type(&d, QStringLiteral("txtempl_no"), OperatorNo()));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY(user::click(&d, QStringLiteral("cmdOK")));
    });
    QVERIFY(user::click(&w, QStringLiteral("cmdSaleMan")));
    QVERIFY(w.GridNamed(QStringLiteral("ListMan"))->model()->dataRowCount() > 0);
}

// A combo's row chosen by what it shows, as a user picks it.
void pickRow(BillWindow& w, const char* field, const QString& shown)
{
    for (const tav::ControlEntry& e : tav::boundControls(&w))
        if (auto* combo = dynamic_cast<tav::BoundCombo*>(e.widget); combo && combo->dataField() == QLatin1String(field)) {
            QVERIFY(user::focus(combo));
            QVERIFY2(user::pick(combo, shown), field);
            return;
        }
    QFAIL(field);
}

const QHash<QString, Lines>& ModelLines()
{
    static const QHash<QString, Lines> lines{
        {QStringLiteral("GoodsIn"),
         [](BillWindow& w, const QString&) {
             typeCell(w, "listGrid", 0, "goods_id", QStringLiteral("AGR001"));
             typeCell(w, "listGrid", 0, "qty", QStringLiteral("2"));
             // a line's material detail offers the demo's labour kinds
             QVERIFY(user::click(&w, QStringLiteral("cmdGoodsMtrDetail")));
             QWidget* detail = shownWindow("frmGoodsInMaterial");
             QVERIFY(detail);
             auto* labour = detail->findChild<tav::GridDropDown*>(QStringLiteral("tdd_wagemtr_type"));
             QVERIFY(labour);
             QVERIFY2(labour->count() > 0, "no labour kind to choose");
             detail->close();
         }},
        {QStringLiteral("GoodsCheckIn"),
         [](BillWindow& w, const QString&) {
             // the transfer on its way to the shop, taken from the incoming list
             QVERIFY(user::click(&w, QStringLiteral("cmdQueryGoodsMove")));
             QWidget* list = shownWindow("frmQueryGoodsMove");
             QVERIFY(list);
             QVERIFY(user::click(list, QStringLiteral("cmdQuery")));
             auto* transfers = list->findChild<tav::Grid*>(QStringLiteral("listGrid"));
             QVERIFY(transfers && transfers->model()->dataRowCount() > 0);
             QVERIFY(user::doubleClickCell(transfers, 0, QStringLiteral("bill_no")));
             list->close();
         }},
        {QStringLiteral("GoodsCheckStock"),
         [](BillWindow& w, const QString&) { QVERIFY(user::click(&w, QStringLiteral("cmdstart"))); }},
        {QStringLiteral("GoodsReturnFactory"),
         [](BillWindow& w, const QString&) { pickRow(w, "cust_no", QStringLiteral("番禺精工首饰加工厂")); }},
        {QStringLiteral("GoodsSale"),
         [](BillWindow& w, const QString& db) {
             scanPiece(w, db, QStringLiteral("D020101"), 0);
             pickSalesman(w);
         }},
        {QStringLiteral("GoodsWholesale"),
         [](BillWindow& w, const QString& db) {
             QVERIFY(user::type(w.Number(0), QStringLiteral("520")));
             scanPiece(w, db, QStringLiteral("D020101"), 1);
         }},
        {QStringLiteral("GoodsSelfSale"),
         [](BillWindow& w, const QString&) {
             for (const auto& [field, typed] : std::initializer_list<std::pair<const char*, const char*>>{
                      {"goods_name", "足金吊坠"}, {"metal_name", "AU"}, {"qty", "1"}, {"sale_amt", "800"},
                      {"discount", "1"}, {"amt", "800"}})
                 typeCell(w, "listGrid", 0, field, QString::fromUtf8(typed));
             pickSalesman(w);
         }},
        {QStringLiteral("VIPPointsRecharge"),
         [](BillWindow& w, const QString&) {
             pickMember(w, QStringLiteral("V00000001"));
             QVERIFY(user::type(w.Number(0), QStringLiteral("100")));
             typeCell(w, "listGrid", 0, "points_type_no", QStringLiteral("99"));
             typeCell(w, "listGrid", 0, "recharge_point", QStringLiteral("10"));
         }},
        {QStringLiteral("VipExchangeGift"),
         [](BillWindow& w, const QString& db) {
             pickMember(w, QStringLiteral("V00000001"));
             scanPiece(w, db, QStringLiteral("D020101"), 2);
             typeCell(w, "listGrid", 0, "exchange_point", QStringLiteral("100"));
         }},
    };
    return lines;
}

// The models whose new bill is begun elsewhere than by their own New: a receipt's settlement is made from
// the checked receipt, by its 结算 button. The window in NEW, or nullptr.
using Start = std::function<BillWindow*(const QString& db)>;

const QHash<QString, Start>& ModelStarts()
{
    static const QHash<QString, Start> starts{
        {QStringLiteral("GoodsInSettlement"),
         [](const QString& db) -> BillWindow* {
             auto* receipt = qobject_cast<BillWindow*>(FormRegistry::instance().Window(QStringLiteral("frmGoodsIn")));
             if (!receipt)
                 return nullptr;
             receipt->resize(1280, 760);
             receipt->show();
             if (!user::click(receipt, QStringLiteral("cmdadd")))
                 return nullptr;
             // a receipt to be settled names its supplier, whom the settlement then settles with
             if (!user::pick(receipt->Combo(1), QStringLiteral("C00004")))
                 return nullptr;
             // and the counter and the tray its pieces land at
             if (!user::focus(receipt->Combo(2)) || !user::pick(receipt->Combo(2), QStringLiteral("D01010101"))
                 || !user::focus(receipt->Combo(3)) || !user::pick(receipt->Combo(3), QStringLiteral("D0101010101")))
                 return nullptr;
             ModelLines().value(QStringLiteral("GoodsIn"))(*receipt, db);
             if (!user::click(receipt, QStringLiteral("cmdsave")) || !receipt->Handler().isView())
                 return nullptr;
             if (!user::click(receipt, QStringLiteral("cmdcheck")) || !user::click(receipt, QStringLiteral("cmdSettlement")))
                 return nullptr;
             receipt->close();
             return qobject_cast<BillWindow*>(shownWindow("frmGoodsInSettlement"));
         }},
    };
    return starts;
}

// The demo's user who works a module when the first of DemoUsers may not: the check-in belongs to the
// shop the demo's transfer goes to.
const QHash<QString, QString> ModelUser{{QStringLiteral("GoodsCheckIn"), QStringLiteral("E0007")}};

// The window of a form as the registry knows it (the member card is registered as "frmVip").
QWidget* windowOf(const QString& form)
{
    for (const QString& name : FormRegistry::FormNames())
        if (name.compare(form, Qt::CaseInsensitive) == 0 && FormRegistry::instance().IsRegistered(name))
            return FormRegistry::instance().Window(name);
    return nullptr;
}

} // namespace

class TestDemoBills : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& empl)
    {
        testdb::logout();
        const QString password = empl == u"ADMIN" ? testdb::env().adminPassword : testdb::env().demoPassword;
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(scalar(db, QStringLiteral("select empl_name from tbEmployee where empl_no = $1"), {empl}));
    }

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        RegisterAllWindows();
    }

    void cleanupTestCase()
    {
        FormRegistry::instance().Clear();
        testdb::logout();
    }

    void newBillOfEveryModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        const tav::StatementResult models = testdb::superExec(
            db, QStringLiteral("select model::text, form_name::text, pre_char::text, header_table, key_field "
                               "from tbBillModel where pre_char <> '' order by model"));
        QVERIFY(models.ok && models.rows && models.rows->count() > 30);
        for (int r = 0; r < models.rows->count(); ++r) {
            const QString model = models.rows->value(r, 0).toString();
            QTest::addRow("%s", qPrintable(model))
                << model << models.rows->value(r, 1).toString() << models.rows->value(r, 2).toString()
                << models.rows->value(r, 3).toString() << models.rows->value(r, 4).toString();
        }
    }

    void newBillOfEveryModel()
    {
        QFETCH(QString, model);
        QFETCH(QString, form);
        QFETCH(QString, prefix);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QString user = ModelUser.value(model);
        for (const char* empl : DemoUsers) {
            if (!user.isEmpty())
                break;
            const QString rights = scalar(
                db, QStringLiteral("select count(*) from tbEmployee e join tbRoleRight r on r.role_no = e.role_no "
                                   "where e.empl_no = $1 and r.model_no = $2 and r.allow_run = -1 and r.allow_add <> 0"),
                {QString::fromLatin1(empl), form});
            if (rights == u"1") {
                user = QString::fromLatin1(empl);
                break;
            }
        }
        QVERIFY2(!user.isEmpty(), "no demo user may add on the module");
        as(user);

        tav::ScopedRecordingDialogs rec;
        BillWindow* w = nullptr;
        if (const auto start = ModelStarts().constFind(model); start != ModelStarts().constEnd()) {
            rec->replies = {tav::MsgReply::Yes}; // the check's question
            w = (*start)(db);
            QVERIFY2(w, qPrintable(rec->texts().join(u'|')));
        } else {
            w = qobject_cast<BillWindow*>(windowOf(form));
            QVERIFY2(w, qPrintable(rec->texts().join(u'|')));
            w->resize(1280, 760);
            w->show();
            QApplication::setActiveWindow(w);
            QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        }
        QVERIFY2(w->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::fillMandatoryFields(w));
        // the models whose lines above are what the bill moves; the others' bills go without lines
        static const QStringList typedLines{"GoodsIn",       "GoodsCheckIn",      "GoodsSale",      "GoodsWholesale",
                                            "GoodsSelfSale", "VIPPointsRecharge", "VipExchangeGift"};
        const bool withLines = typedLines.contains(model);
        if (const auto lines = ModelLines().constFind(model); lines != ModelLines().constEnd())
            (*lines)(*w, db);
        rec->clear();
        const QString headers = QStringLiteral("select count(*) from %1").arg(table);
        const QString before = scalar(db, headers);
        if (QAbstractButton* save = w->Button("cmdsave"); save && save->isEnabled())
            QVERIFY(user::click(save));
        // a bill whose lines are what it moves is not saved without them, and the clerk is told
        if (!withLines && scalar(db, QStringLiteral("select count(*) from tbBillGrid where model = $1 and lines_group > 0"),
                                 {model}) != u"0") {
            QVERIFY2(w->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
            QVERIFY2(rec->texts().join(u'|').contains(QStringLiteral("没有")), qPrintable(rec->texts().join(u'|')));
            QCOMPARE(scalar(db, headers), before);
            rec->replies = {tav::MsgReply::Yes};
            QVERIFY(user::click(w, QString::fromLatin1(w->Button("cmdcancel") ? "cmdcancel" : "cmdCancel")));
            w->close();
            QCoreApplication::processEvents();
            return;
        }
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));

        const QString no = w->BillNo();
        QVERIFY2(no.startsWith(prefix, Qt::CaseInsensitive) && no.size() > prefix.size(), qPrintable(no));
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from %1 where %2 = $1").arg(table, key), {no}),
                 QStringLiteral("1"));
        // who made it and when, read-only under 单据信息：
        auto* maker = qobject_cast<tav::BoundText*>(user::find(w, QStringLiteral("txtcreate_man_name")));
        QVERIFY(maker && maker->isVisible() && maker->isReadOnly());
        QCOMPARE(maker->text().trimmed(), OperatorName());
        auto* made = qobject_cast<tav::BoundDate*>(user::find(w, QStringLiteral("txtdate"), 0));
        QVERIFY(made && made->isVisible());
        QCOMPARE(made->value().value_or(QDateTime()).date(), QDate::currentDate());

        w->close();
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestDemoBills)
#include "tst_demobills.moc"
