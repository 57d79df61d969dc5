// Deleting through each bill window as a clerk does (typing "DEL"): the bill is gone on the server and
// the window shows the bill it opens with; a delete the server refuses says why and keeps the bill.
#include "FormHelper.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoods.h"
#include "frmGoodsIn.h"
#include "frmGoodsStyle.h"

#include <QApplication>
#include <QTest>

namespace {

// Two of each: the newer one is what a window opens with and what the tests delete.
const char* const Fixture = R"(
set role tavaro_owner;
insert into tbGoodsIn (bill_no, dept_no, remark) values ('RKZZ0001', 'D010101', ''), ('RKZZ0002', 'D010101', '');
insert into tbGoodsIn_dtl (bill_no, seq_no, ser_no, goods_id, qty)
values ('RKZZ0001', 1, 'ZZIN-1', 'AUR001', 1), ('RKZZ0002', 1, 'ZZIN-2', 'AUR001', 1);
insert into tbGoods (ser_no, goods_id, goods_name, remark)
values ('ZZDEL1', 'AUR001', '待删甲', ''), ('ZZDEL2', 'AUR001', '待删乙', '');
insert into tbGoodsStyle (style_no, goods_id) values ('ZZSTY1', 'AUR001'), ('ZZSTY2', 'AUR001');
)";

// Ties a window to its server side: the model name the edit lock is taken under, and the table and
// key column that count() puts into its query.
struct Model
{
    const char* name;
    const char* table;
    const char* key;
};

// Any form name other than the first two gets the style entry, so a new window needs its own
// branch both here and in open(). The array is static, so the returned pointer stays valid after
// the call.
const Model* modelOf(const QString& form)
{
    static const Model models[] = {{"GoodsIn", "tbGoodsIn", "bill_no"},
                                   {"Goods", "tbGoods", "ser_no"},
                                   {"GoodsStyle", "tbGoodsStyle", "style_no"}};
    if (form == u"frmGoodsIn")
        return &models[0];
    if (form == u"frmGoods")
        return &models[1];
    return &models[2];
}

// window owns the form; handler only points at what that form's Handler() returned, so use it
// while window is alive.
struct Opened
{
    std::unique_ptr<QWidget> window;
    formHandler* handler = nullptr;
};

Opened open(const QString& form)
{
    Opened o;
    if (form == u"frmGoodsIn") {
        auto w = std::make_unique<frmGoodsIn>();
        // The handler is taken while w still has its concrete type, because QWidget has no
        // Handler(). Moving the unique_ptr afterwards does not move the form, so the pointer stays
        // good.
        o.handler = &w->Handler();
        o.window = std::move(w);
    } else if (form == u"frmGoods") {
        auto w = std::make_unique<frmGoods>();
        o.handler = &w->Handler();
        o.window = std::move(w);
    } else {
        auto w = std::make_unique<frmGoodsStyle>();
        o.handler = &w->Handler();
        o.window = std::move(w);
    }
    // The unique_ptr deletes the form; with delete-on-close set, closing it would delete it a
    // second time.
    o.window->setAttribute(Qt::WA_DeleteOnClose, false);
    o.window->resize(1400, 760); // the whole toolbar shows
    o.window->show();
    QApplication::setActiveWindow(o.window.get());
    return o;
}

// Reads the key through the "text" property, so one helper serves every form whatever widget class
// holds its key.
QString keyText(const Opened& o)
{
    return o.handler->KeyObj()->property("text").toString().trimmed();
}

} // namespace

class TestBillDelete : public QObject
{
    Q_OBJECT
    QString db;

    // A failed QVERIFY returns from this helper only, not from the test that called it; the
    // operator then stays as it was.
    void as(const QString& empl, const QString& password)
    {
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // Asks the database directly, so the result does not depend on what the window shows. Table
    // and column names cannot be bound parameters and are put into the text; the key is bound as
    // $1.
    int count(const Model& m, const QString& key)
    {
        return testdb::superValue(db, QStringLiteral("select count(*) from %1 where %2 = $1")
                                          .arg(QLatin1String(m.table), QLatin1String(m.key)),
                                  {key})
            .toInt();
    }

private slots:
    // Qt Test runs this before each data row, so every row gets a new database with both fixture
    // records, whatever the row before it deleted.
    void init()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString error;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(Fixture), &error), qPrintable(error));
        QCOMPARE(testdb::connectShared(db), 1);
        as(QStringLiteral("E0010"), testdb::env().demoPassword);
    }

    void deleteShowsTheFirstBill_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("goods receipt") << "frmGoodsIn" << "RKZZ0002" << "RKZZ0001";
        QTest::newRow("piece record") << "frmGoods" << "ZZDEL2" << "ZZDEL1";
        QTest::newRow("style") << "frmGoodsStyle" << "ZZSTY2" << "ZZSTY1";
    }

    void deleteShowsTheFirstBill()
    {
        QFETCH(QString, form);
        QFETCH(QString, deleted);
        QFETCH(QString, shownAfter);
        const Model& m = *modelOf(form);
        tav::ScopedRecordingDialogs rec;
        Opened o = open(form);
        QCOMPARE(keyText(o), deleted);
        QVERIFY(!o.handler->IsEmpty());

        // anything but "DEL" exactly leaves the bill
        rec->inputs = {QStringLiteral("del")};
        QVERIFY(user::click(o.window.get(), QStringLiteral("cmddele")));
        QCOMPARE(count(m, deleted), 1);
        QCOMPARE(keyText(o), deleted);

        // Drops the prompt recorded for "del", so the exact comparison of texts below sees the
        // second attempt alone.
        rec->clear();
        rec->inputs = {QStringLiteral("DEL")};
        QVERIFY(user::click(o.window.get(), QStringLiteral("cmddele")));
        QCOMPARE(count(m, deleted), 0);
        // the prompt, and nothing after it
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetLocalMessage(41002, {QStringLiteral("DEL"), deleted})});
        QVERIFY(o.handler->isView());
        QVERIFY(!o.handler->IsEmpty());
        QCOMPARE(keyText(o), shownAfter);
        QCOMPARE(count(m, shownAfter), 1);
        // Of the three, the goods receipt is the one whose fixture has detail lines; they must go
        // with the bill.
        if (form == u"frmGoodsIn")
            QCOMPARE(testdb::superValue(db, QStringLiteral("select count(*) from tbGoodsIn_dtl where bill_no = $1"),
                                        {deleted})
                         .toInt(),
                     0);
    }

    // Same rows; shownAfter is not fetched, since a refused delete leaves the key unchanged.
    void refusedDeleteKeepsTheBill_data() { deleteShowsTheFirstBill_data(); }

    // Another user edits the bill: the server refuses, the window says so and keeps showing it.
    void refusedDeleteKeepsTheBill()
    {
        QFETCH(QString, form);
        QFETCH(QString, deleted);
        const Model& m = *modelOf(form);
        tav::ScopedRecordingDialogs rec;
        Opened o = open(form);
        QCOMPARE(keyText(o), deleted);
        // The window is already open when ADMIN takes the lock on its bill. Switching back to
        // E0010 makes the delete come from someone other than the lock's holder.
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QVERIFY(!SharedFormHelper().DistributedLimit(QString::fromLatin1(m.name), deleted, 0));
        as(QStringLiteral("E0010"), testdb::env().demoPassword);

        rec->clear();
        rec->inputs = {QStringLiteral("DEL")};
        QVERIFY(user::click(o.window.get(), QStringLiteral("cmddele")));
        QCOMPARE(count(m, deleted), 1);
        const QString refusal = SharedHelper().BuildMessage(QStringLiteral("main.lock.held"), {QStringLiteral("系统管理员")});
        // mid(1) skips the "DEL" prompt. Exactly one message must follow: the delete error with
        // the lock refusal, naming the holder, set inside it.
        QCOMPARE(rec->texts().mid(1), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.deleteBill.error"), {refusal})});
        QCOMPARE(keyText(o), deleted);
        QVERIFY(!o.handler->IsEmpty());
    }
};

// The tests show real widgets, so the generated main has to create a QApplication.
QTEST_MAIN(TestBillDelete)
#include "tst_bill_delete.moc"
