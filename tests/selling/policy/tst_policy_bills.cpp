// The pricing policy bills from the window to the counter: a new bill's defaults, the department
// ticks, the goods-id list per line, what the server refuses at save (and that the window keeps what
// was typed), rights on the server, a reopened bill, and what saving, checking and unchecking a bill
// change in the selling strategy of a piece.

#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PolicyRegistration.h"
#include "RecordSet.h"
#include "SellingStrategy.h"
#include "TestDb.h"
#include "UserInput.h"
#include "Workbook.h"
#include "frmPolicyBill.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Cells = QList<std::pair<const char*, QString>>;

// Pieces priced from the tables (sale type 12: price and labour) and from their label (type 1).
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbGoods (ser_no, goods_id, goods_name, goods_type_no, metal_no, kind_no, stone_no, sale_type_no,
                     label_prc, sale_wage) values
  ('PA001', 'AUR001', '足金戒指', '01', 'AU', 'R', 'NONE', 12, 2300, 7),
  ('PA002', 'AUR001', '足金戒指', '01', 'AU', 'R', 'NONE', 1, 2300, 7);
-- saves are checked by hand here
update tbRoleRight set allow_autocheck = 0 where model_no in ('frmGoodsPrice', 'frmTempGoodsPrice', 'frmDiscount');
)SQL";

// Ampersands are replaced first. If they came last, the "&" of an entity just written would be
// escaped again, and "<" would end as "&amp;lt;" instead of "&lt;".
QString esc(QString v)
{
    return v.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

// Builds the text the server functions take for their "main", "dept" and "grid" arguments: one
// DETAIL element per row, with each cell as an attribute. An empty row list still gives a ROOT
// element with nothing inside. Values pass through esc(), while field names are written as they
// stand, so they must already be plain attribute names.
QString doc(const QList<Cells>& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const Cells& row : rows) {
        out += QStringLiteral("<DETAIL\r\n");
        for (const auto& [field, value] : row)
            out += QString::fromLatin1(field) + QStringLiteral("=\"") + esc(value) + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

// Dates are counted from today so that validity periods hold whenever the suite runs: day(-1) is
// yesterday and day(5) lies five days ahead. The ISO form is the one saveRefusals() parses back.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

} // namespace

// All tests share the one database made in initTestCase(), and Qt Test runs the slots in the order
// they are declared, so bills saved by one test are still there for the next. Tests therefore
// compare with counts or prices read beforehand, or look a bill up by its number, and must not
// expect empty tables. The helpers that use QVERIFY return void because the macro leaves the
// function with a plain return.
class TestPolicyBills : public QObject
{
    Q_OBJECT
    QString db;

    // Switches the user on both sides: the login for the database session, then the operator
    // number and name the program keeps. saveDirect() sends OperatorNo() to the server, so the two
    // must change together.
    void as(const QString& empl)
    {
        QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // Reads one value straight from the test database by its name, not through the
    // SharedDataAccessor the windows and server calls are tested with. The result is text, which
    // is why counts and statuses are compared with strings such as "1". Values fill the $1
    // placeholders in order.
    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    std::unique_ptr<frmPolicyBill> open(PolicyKind kind)
    {
        auto w = std::make_unique<frmPolicyBill>(kind);
        // The unique_ptr owns the window. Were Qt to delete it on close as well, it would be
        // destroyed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 700);
        w->show();
        // Keyboard focus belongs to the active window, and newBill() checks the focus widget while
        // other tests send bare key presses.
        QApplication::setActiveWindow(w.get());
        return w;
    }

    static void pressButton(frmPolicyBill& w, const char* button)
    {
        QVERIFY(user::click(&w, QString::fromLatin1(button)));
    }

    // Types a line as the user does: a list's name picked from its drop-down (a code given alone is
    // typed into the name cell, which takes codes), every other value typed into its cell.
    static void put(tav::Grid* g, int row, const Cells& cells)
    {
        // Cells are entered in the order given, so a caller decides which column is filled first.
        for (const auto& [field, value] : cells) {
            const QString f = QString::fromLatin1(field);
            if (f.endsWith(QLatin1String("_no"))) {
                // Dropping the three characters of "_no" gives the stem shared by both columns:
                // "metal_no" becomes "metal", and the partner column is "metal_name".
                const QString stem = f.chopped(3);
                const auto named = std::find_if(cells.begin(), cells.end(), [&stem](const auto& c) {
                    return QString::fromLatin1(c.first) == stem + QLatin1String("_name");
                });
                // With a name in the same list the code is not typed at all; the pick from the
                // drop-down has to bring it. So {"metal_no", "AU"} beside {"metal_name", "足金"}
                // only records the expected code, while {"metal_no", "PT950"} alone is typed into
                // metal_name.
                if (named == cells.end())
                    QVERIFY(user::editCell(g, row, stem + QLatin1String("_name"), value));
                continue;
            }
            if (f.endsWith(QLatin1String("_name")))
                QVERIFY(user::pickCell(g, row, f, value));
            else
                QVERIFY(user::editCell(g, row, f, value));
        }
    }

    // Goes through the keyboard, not a setter, so the control's own parsing of a typed date is
    // exercised too.
    static void typeDate(tav::BoundDate* date, const QDate& day)
    {
        QVERIFY(user::type(date, day.toString(QStringLiteral("yyyy-MM-dd"))));
    }

    // Joins a column's text over the data rows with commas, an empty cell leaving an empty place:
    // "AU," means two rows, the second blank. A grid without rows and a single blank row both give
    // "".
    static QString cells(tav::Grid* g, const char* field)
    {
        QStringList out;
        const int c = g->columnIndex(QString::fromLatin1(field));
        for (int r = 0; r < g->model()->dataRowCount(); ++r)
            out << g->model()->text(r, c);
        return out.join(u',');
    }

    // The column's numbers without trailing zeros.
    static QString numbers(tav::Grid* g, const char* field)
    {
        // Each text goes through a double and back, so "33.0000,1.0000" becomes "33,1". An empty
        // cell turns into "0", so use cells() where blank and zero must be told apart.
        QStringList out;
        for (const QString& t : cells(g, field).split(u','))
            out << QString::number(t.toDouble());
        return out.join(u',');
    }

    // What the strategy gives a piece: "price/labour/discount", or "failed".
    QString strategy(const QString& ser, const QString& dept, int days = 0)
    {
        // A fresh strategy object is made for each call, so nothing from an earlier pricing
        // carries over. The days argument shifts the sale date, which lets a test ask for a price
        // outside a bill's validity period.
        SellingStrategy s;
        if (!s.Initialize(ser, QDate::currentDate().addDays(days), QString(), dept))
            return QStringLiteral("failed");
        // The decimals keep their scale here: a bill's 777 comes out as "777.0000". Comparisons
        // must use that form.
        return s.SalePrice().toString() + u'/' + s.SaleWage().toString() + u'/' + s.Discount().toString();
    }

    // Saves a new bill of a model through its server function; the refusal's key, "" when saved.
    QString saveDirect(const QString& model, const Cells& header, const QList<Cells>& depts, const QList<Cells>& lines)
    {
        // The key of a new bill starts as its model's prefix: ZK for Discount, JJ for GoodsPrice,
        // and TG for whatever else is passed.
        const QString prefix = model == u"Discount" ? QStringLiteral("ZK") : model == u"GoodsPrice" ? "JJ" : "TG";
        // The model name completes the function name, so "Discount" calls sp_Discount_oprt. The
        // arguments are a flat list of alternating names and values, and adding one means adding
        // both.
        auto ds = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_%1_oprt").arg(model),
            {"operatemode", "NEW", "keyvalue", prefix, "operator", OperatorNo(), "main", doc({header}), "dept",
             doc(depts), "grid", doc(lines)});
        // The hint is read directly after the failed call, while the current error is still that
        // call's.
        return ds ? QString() : tav::Err::current().hint;
    }

private slots:
    void initTestCase()
    {
        // The order matters: the database must exist before the fixture is loaded, and the shared
        // connection is opened only once the pieces and rights are in place.
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString error;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &error), qPrintable(error));
        QCOMPARE(testdb::connectShared(db), 1);
        // openByName() looks the windows up in the form registry, which needs this registration
        // first.
        RegisterPolicyWindows();
    }

    // Qt Test calls this before each test function and each data row, so a test that logs in as
    // someone else needs no clean-up. Tests that name no user run as E0010.
    void init() { as(QStringLiteral("E0010")); }

    // The three windows open by their form names, each with its model's validity dates or none.
    void openByName_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("dated");
        QTest::newRow("price list") << "frmGoodsPrice" << false;
        QTest::newRow("temporary price") << "frmTempGoodsPrice" << true;
        QTest::newRow("discount policy") << "frmDiscount" << true;
    }
    void openByName()
    {
        QFETCH(QString, form);
        QFETCH(bool, dated);
        // Keeps the messages shown while it is in scope, so a test can read them through texts()
        // and quote them when a check fails.
        tav::ScopedRecordingDialogs rec;
        QVERIFY(FormRegistry::instance().IsRegistered(form));
        // The registry hands back a plain pointer, and the test takes over its ownership.
        std::unique_ptr<QWidget> window(FormRegistry::instance().Window(form));
        auto* w = qobject_cast<frmPolicyBill*>(window.get());
        QVERIFY(w);
        QCOMPARE(w->objectName(), form);
        // Date(1) and Date(2) are the begin and end of validity and are null for the price list.
        // Date(0), the bill date, is not part of this check.
        QCOMPARE(w->Date(1) != nullptr, dated);
        QCOMPARE(w->Date(2) != nullptr, dated);
        QVERIFY(w->ListDept());
    }

    // A shop manager's new discount bill: his shop in the fixed department combo, today's date with
    // the focus, the departments he may use; ticks all and none; editing keeps the combo fixed.
    void newBill()
    {
        // E0001 is offered the single department D020101, which makes the exact one-row
        // comparisons below possible.
        as(QStringLiteral("E0001"));
        tav::ScopedRecordingDialogs rec;
        auto w = open(PolicyKind::Discount);
        pressButton(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        // The combo's tag holds the department code; it is trimmed because only the code itself
        // matters here.
        QCOMPARE(w->Combo(0)->tag().trimmed(), QStringLiteral("D020101"));
        QVERIFY(!w->Combo(0)->isEnabled());
        QCOMPARE(w->Date(0)->value()->date(), QDate::currentDate());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->Date(0)));
        QVERIFY(w->Date(1) && w->Date(2));
        tav::Grid* depts = w->ListDept();
        QCOMPARE(cells(depts, "dept_no"), QStringLiteral("D020101"));
        pressButton(*w, "cmdAllSelect");
        // A tick is stored as -1 and no tick as 0, in the grid as in the saved bill.
        QCOMPARE(cells(depts, "selected"), QStringLiteral("-1"));
        pressButton(*w, "cmdNotSelect");
        QCOMPARE(cells(depts, "selected"), QStringLiteral("0"));
        // Up to here nothing may have raised a message; any that did are printed with the failure.
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        // the lines' drop-downs are loaded
        for (const char* list : {"tdd_vip_level", "tdd_goods_type", "tdd_metal", "tdd_kind", "tdd_stone"}) {
            // The drop-down and its row set are tested for null before the count is read, and a
            // failure prints the name of the list concerned.
            const tav::GridDropDown* dd = w->listGrid()->dropDown(QString::fromLatin1(list));
            QVERIFY2(dd && dd->rows() && dd->rows()->count() > 0, list);
        }

        // saved and edited: the department stays fixed, the department grid as it was
        typeDate(w->Date(1), QDate::currentDate());
        typeDate(w->Date(2), QDate::currentDate().addDays(3));
        pressButton(*w, "cmdAllSelect");
        put(w->listGrid(), 0, {{"metal_no", "AU"}, {"metal_name", "足金"}, {"default_dis", "0.95"}, {"max_dis", "0.9"}});
        pressButton(*w, "cmdsave");
        // A successful save takes the window from NEW to view. On a refusal the recorded messages
        // explain why.
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        // a marker no user types: Edit must not fill the department grid again
        depts->model()->setValue(0, depts->columnIndex(QStringLiteral("dept_name")), QStringLiteral("marker"));
        pressButton(*w, "cmdedit");
        QVERIFY(w->Handler().IsUpdate());
        QVERIFY(!w->Combo(0)->isEnabled());
        // The marker is only in the grid, so filling the grid again from the database would have
        // replaced it.
        QCOMPARE(cells(depts, "dept_name"), QStringLiteral("marker"));
        pressButton(*w, "cmdcancel");

        // the price list has no validity dates
        auto list = open(PolicyKind::PriceList);
        QVERIFY(!list->Date(1));
        QCOMPARE(list->objectName(), QStringLiteral("frmGoodsPrice"));
    }

    // The department ticks are tick boxes: a click ticks, Space unticks and ticks again, and the saved
    // bill's department carries -1 as the server always took it.
    void departmentTickBoxes()
    {
        as(QStringLiteral("E0001"));
        tav::ScopedRecordingDialogs rec;
        auto w = open(PolicyKind::Discount);
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        tav::Grid* depts = w->ListDept();
        QCOMPARE(cells(depts, "dept_no"), QStringLiteral("D020101"));
        // One click has to do the whole toggle, from 0 to -1, without opening an editor; the
        // isEditing() check below holds it to that.
        QVERIFY(user::clickCell(depts, 0, QStringLiteral("selected")));
        QCOMPARE(cells(depts, "selected"), QStringLiteral("-1"));
        QVERIFY(!depts->isEditing());
        // The key press names no cell: it goes to the one the click left current, so nothing that
        // moves the focus may come between.
        QVERIFY(user::press(Qt::Key_Space));
        QCOMPARE(cells(depts, "selected"), QStringLiteral("0"));
        QVERIFY(user::press(Qt::Key_Space));
        QCOMPARE(cells(depts, "selected"), QStringLiteral("-1"));

        typeDate(w->Date(1), QDate::currentDate());
        typeDate(w->Date(2), QDate::currentDate().addDays(3));
        put(w->listGrid(), 0, {{"metal_no", "AU"}, {"metal_name", "足金"}, {"default_dis", "0.95"}, {"max_dis", "0.9"}});
        QVERIFY(user::click(w.get(), QStringLiteral("cmdsave")));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        // Aggregating over all of the bill's department rows checks two things at once: exactly
        // one row was saved, and its value is -1. Two ticked departments would read "-1,-1".
        QCOMPARE(scalar(QStringLiteral("select string_agg(selected::text, ',') from tbDiscount_dept where bill_no = $1"),
                        {w->KeyControl()->text().trimmed()}),
                 QStringLiteral("-1"));
    }

    // Entering a line's goods-id cell lists the goods ids of its type, metal, kind and stone; other
    // cells leave the list alone; deleting at the entry row deletes nothing.
    void goodsIdList()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = open(PolicyKind::TempPrice);
        pressButton(*w, "cmdadd");
        tav::Grid* g = w->listGrid();
        // Kind and stone stay blank, and the expected list below filters only by type and metal: a
        // blank criterion does not narrow the list.
        put(g, 0, {{"goods_type_no", "01"}, {"goods_type_name", "足金"}, {"metal_no", "AU"}, {"metal_name", "足金"}});
        // Leaving for the remark first makes the next click a real entry into the goods-id cell,
        // which is what loads the list.
        QVERIFY(user::clickCell(g, 0, QStringLiteral("remark")));
        QVERIFY(user::clickCell(g, 0, QStringLiteral("goods_id_name")));
        // Reads the first column of the list as it is at the moment of the call, so the same
        // lambda serves before and after the metal changes.
        auto ids = [&] {
            QStringList out;
            if (auto rs = g->dropDown(QStringLiteral("tdd_goods_id"))->rows())
                for (int r = 0; r < rs->count(); ++r)
                    out << rs->value(r, 0).toString();
            return out.join(u',');
        };
        const QString expected = scalar(QStringLiteral("select string_agg(goods_id::text, ',' order by goods_id) from tbGoodsKind "
                                                       "where goods_type_no = '01' and metal_no = 'AU'"));
        // Without this, an empty list would equal an empty expectation and the comparison would
        // prove nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ids(), expected);
        // The metal is now PT950, yet the list must still show the ids for AU: it is reloaded on
        // entering the goods-id cell, not on each change of a criterion.
        put(g, 0, {{"metal_no", "PT950"}});
        QVERIFY(user::clickCell(g, 0, QStringLiteral("remark")));
        QCOMPARE(ids(), expected);

        const int lines = g->model()->dataRowCount();
        // The last grid row is the entry row, which holds no line yet, so the row count taken
        // above must survive cmdDelRow.
        QVERIFY(user::clickCell(g, g->rowCount() - 1, QStringLiteral("remark")));
        pressButton(*w, "cmdDelRow");
        QCOMPARE(g->model()->dataRowCount(), lines);
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
    }

    // A code typed into 商品编码 of a price list or temporary price names its entry, as a name chosen
    // from the list does, and is saved so; an unknown code is said and does not stay.
    void goodsIdTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("price list") << int(PolicyKind::PriceList);
        QTest::newRow("temporary price") << int(PolicyKind::TempPrice);
    }
    void goodsIdTyped()
    {
        QFETCH(int, kind);
        tav::ScopedRecordingDialogs rec;
        auto w = open(PolicyKind(kind));
        pressButton(*w, "cmdadd");
        tav::Grid* g = w->listGrid();
        QVERIFY(user::editCell(g, 0, QStringLiteral("goods_id"), QStringLiteral("没有这个编码")));
        // The whole message list is compared, so the unknown code must be reported exactly once
        // and with nothing else.
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("main.GoodsID.notExists"),
                                                                       {QStringLiteral("没有这个编码")})});
        QCOMPARE(cells(g, "goods_id"), QString());
        rec->clear();
        // Typed in lower case on purpose: the cell must end up with the stored spelling, AUR001,
        // and the entry's name must follow.
        QVERIFY(user::editCell(g, 0, QStringLiteral("goods_id"), QStringLiteral("aur001")));
        QCOMPARE(cells(g, "goods_id"), QStringLiteral("AUR001"));
        QCOMPARE(cells(g, "goods_id_name"), scalar(QStringLiteral("select goods_name from tbGoodsKind where goods_id = 'AUR001'")));
        QVERIFY(user::editCell(g, 0, QStringLiteral("sale_prc"), QStringLiteral("600")));
        // A price list has no validity dates, so its controls are null and this step is left out.
        if (w->Date(1)) {
            typeDate(w->Date(1), QDate::currentDate());
            typeDate(w->Date(2), QDate::currentDate().addDays(3));
        }
        pressButton(*w, "cmdAllSelect");
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString table = kind == int(PolicyKind::PriceList) ? QStringLiteral("tbGoodsPrice_dtl")
                                                                 : QStringLiteral("tbTempGoodsPrice_dtl");
        // The cast to two decimals fixes the text, so 600 reads "600.00" whatever scale the column
        // has.
        QCOMPARE(scalar(QStringLiteral("select goods_id || ' ' || sale_prc::numeric(18,2) from %1 where bill_no = $1")
                            .arg(table),
                        {w->KeyControl()->text().trimmed()}),
                 QStringLiteral("AUR001 600.00"));
    }

    // Save refusals shown to the user; the window stays in NEW with every line as typed.
    void saveRefusals_data()
    {
        // The kind travels as an int and is cast back to PolicyKind in the test. "value" goes into
        // max_dis for a discount and into sale_wage for a price list.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The test sets the end to tomorrow, so a begin five days ahead is four days too late,
        // while 0.9 is an acceptable discount. Only the dates are wrong in this row.
        QTest::newRow("inverted dates") << int(PolicyKind::Discount) << day(5) << "0.9"
                                        << SharedHelper().BuildMessage(QStringLiteral("policy.date.order"), {});
        // The begin is yesterday and the end tomorrow, so the dates are in order and only the 1.2
        // is left to refuse.
        QTest::newRow("a largest discount above 1")
            << int(PolicyKind::Discount) << day(-1) << "1.2"
            << SharedHelper().BuildMessage(QStringLiteral("policy.maxDis.aboveOne"), {QStringLiteral("1")});
        // The begin stays empty because a price list has no date controls to type it into. The -10
        // is entered as labour, and the message names that column, 销售工费.
        QTest::newRow("a negative price") << int(PolicyKind::PriceList) << QString() << "-10"
                                          << SharedHelper().BuildMessage(QStringLiteral("policy.value.negative"),
                                                                         {QStringLiteral("1"), QStringLiteral("销售工费")});
    }
    void saveRefusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, begin);
        QFETCH(QString, value);
        QFETCH(QString, message);
        tav::ScopedRecordingDialogs rec;
        auto w = open(PolicyKind(kind));
        pressButton(*w, "cmdadd");
        if (w->Date(1)) {
            typeDate(w->Date(1), QDate::fromString(begin, Qt::ISODate));
            typeDate(w->Date(2), QDate::currentDate().addDays(1));
        }
        pressButton(*w, "cmdAllSelect");
        tav::Grid* g = w->listGrid();
        const bool discount = PolicyKind(kind) == PolicyKind::Discount;
        // One line serves both kinds: 0.95 goes into the default discount or the sale price, and
        // the value under test into the column beside it.
        put(g, 0, {{"metal_no", "AU"}, {"metal_name", "足金"}, {discount ? "default_dis" : "sale_prc", "0.95"},
                   {discount ? "max_dis" : "sale_wage", value}});
        // Taken from the grid after typing, so the later comparison is with the text as the cell
        // displays it, not with the raw input.
        const QString before = cells(g, discount ? "max_dis" : "sale_wage");
        // The sum covers both tables the data rows can write to, so a bill stored in spite of the
        // refusal would show for either kind.
        const int bills = scalar(QStringLiteral("select (select count(*) from tbDiscount) + (select count(*) from tbGoodsPrice)")).toInt();
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY(w->Handler().IsNew());
        QVERIFY2(rec->texts().join(u'|').contains(message), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(cells(g, discount ? "max_dis" : "sale_wage"), before);
        QCOMPARE(cells(g, "metal_no"), QStringLiteral("AU"));
        QCOMPARE(scalar(QStringLiteral("select (select count(*) from tbDiscount) + (select count(*) from tbGoodsPrice)")).toInt(),
                 bills);
    }

    // The server refuses departments outside the user's scope, a missing date, and users without
    // the add or the check right; a blank line is no line.
    void serverRefusals()
    {
        const Cells header{{"bill_date", day(0)}, {"begin_date", day(0)}, {"end_date", day(1)}, {"dept_no", "D020101"}};
        const QList<Cells> own{{{"seq_no", "1"}, {"selected", "-1"}, {"dept_no", "D020101"}}};
        // The second line has a number, zeros and empty texts but no criterion or discount. The
        // server must drop it, so the count below is 1, not 2.
        const QList<Cells> lines{{{"seq_no", "1"}, {"metal_no", "AU"}, {"default_dis", "0.95"}, {"max_dis", "0.8"}},
                                 {{"seq_no", "2"}, {"metal_no", ""}, {"default_dis", "0"}, {"max_dis", "0"}, {"remark", ""}}};
        as(QStringLiteral("E0001"));
        tav::ScopedRecordingDialogs rec;
        // The header names the user's own shop; only the ticked department, D020102, is outside
        // E0001's scope, so the refusal comes from the department rows.
        QCOMPARE(saveDirect(QStringLiteral("Discount"), header,
                            {{{"seq_no", "1"}, {"selected", "-1"}, {"dept_no", "D020102"}}}, lines),
                 QStringLiteral("main.dept.noRight"));
        // The same bill without begin_date.
        QCOMPARE(saveDirect(QStringLiteral("Discount"), {{"bill_date", day(0)}, {"end_date", day(1)}, {"dept_no", "D020101"}},
                            own, lines),
                 QStringLiteral("policy.date.empty"));
        // The unaltered documents are accepted, which shows that the two refusals above came from
        // the one thing changed in each.
        QCOMPARE(saveDirect(QStringLiteral("Discount"), header, own, lines), QString());
        // The highest bill number is taken to be the bill just saved.
        const QString bill = scalar(QStringLiteral("select max(bill_no) from tbDiscount"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDiscount_dtl where bill_no = $1"), {bill}), QStringLiteral("1"));

        // an update replaces the lines and keeps the header's owner
        QVERIFY(SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_Discount_oprt"),
            {"operatemode", "UPDATE", "keyvalue", bill, "operator", "E0001", "main", doc({header}), "dept", doc(own), "grid",
             doc({{{"seq_no", "1"}, {"kind_no", "R"}, {"default_dis", "0.9"}, {"max_dis", "0.7"}}})}));
        // The AU line of the first save must be gone: had the update added to the lines, the
        // aggregate would hold more than this one entry.
        QCOMPARE(scalar(QStringLiteral("select string_agg(kind_no || '/' || max_dis::numeric(4,2), ',') from tbDiscount_dtl "
                                       "where bill_no = $1"),
                        {bill}),
                 QStringLiteral("R/0.70"));
        QCOMPARE(scalar(QStringLiteral("select create_man || '/' || edit_man from tbDiscount where bill_no = $1"), {bill}),
                 QStringLiteral("E0001/E0001"));

        // Takes the check right from role R01 for the discount form alone. It is given back a few
        // lines below, because the database is shared with the tests that follow.
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_check = 0 where role_no = 'R01' and model_no = 'frmDiscount'"));
        QVERIFY(!SharedDataAccessor()->ExecuteProcedure(QStringLiteral("SP_Discount_CHECK"),
                                                        {"operator", "E0001", "keyvalue", bill, "check_value", 1}));
        QCOMPARE(tav::Err::current().hint, QStringLiteral("main.operate.noRight"));
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_check = -1 where role_no = 'R01' and model_no = 'frmDiscount'"));
        // The refused check must not have touched the bill: its status is still 0.
        QCOMPARE(scalar(QStringLiteral("select check_status from tbDiscount where bill_no = $1"), {bill}), QStringLiteral("0"));

        as(QStringLiteral("E0002")); // a shop assistant keeps no policies
        QCOMPARE(saveDirect(QStringLiteral("Discount"), header, own, lines), QStringLiteral("main.operate.noRight"));
        // Repeated for the price list, so the missing right is shown on two models, each with its
        // own server function.
        QCOMPARE(saveDirect(QStringLiteral("GoodsPrice"), {{"bill_date", day(0)}, {"dept_no", "D020101"}}, own,
                            {{{"metal_no", "AU"}, {"sale_prc", "1"}}}),
                 QStringLiteral("main.operate.noRight"));
    }

    // A temporary price saved, checked and unchecked through the window: the strategy takes it for a
    // piece of the selected shop within its dates only while it is checked; a reopened bill shows
    // its departments and lines as saved, without the blank rows.
    void takesEffectWhenChecked()
    {
        tav::ScopedRecordingDialogs rec;
        // The four baselines are read before the bill exists: the piece in the shop, in another
        // shop, five days later, and the piece sold by label. Each is compared again once the bill
        // is checked.
        const QString before = strategy(QStringLiteral("PA001"), QStringLiteral("D020101"));
        const QString otherShop = strategy(QStringLiteral("PA001"), QStringLiteral("D020102"));
        const QString later = strategy(QStringLiteral("PA001"), QStringLiteral("D020101"), 5);
        const QString byLabel = strategy(QStringLiteral("PA002"), QStringLiteral("D020101"));
        // If the price were 777 already, the check further down could not tell whether the bill
        // had any effect.
        QVERIFY(!before.startsWith(u"777"));

        auto w = open(PolicyKind::TempPrice);
        pressButton(*w, "cmdadd");
        // Yesterday to tomorrow covers today's sale but not the one five days ahead, which must
        // keep its old price.
        typeDate(w->Date(1), QDate::currentDate().addDays(-1));
        typeDate(w->Date(2), QDate::currentDate().addDays(1));
        tav::Grid* depts = w->ListDept();
        // This user may see several departments, so the row is found by code. indexOf gives -1
        // when the shop is missing, hence the check.
        const int shop = cells(depts, "dept_no").split(u',').indexOf(QStringLiteral("D020101"));
        QVERIFY(shop >= 0);
        QVERIFY(user::clickCell(depts, shop, QStringLiteral("selected")));
        tav::Grid* g = w->listGrid();
        // Type 01 and metal AU fit both fixture pieces, PA001 and PA002. The kind is left blank
        // and so does not limit the line.
        put(g, 0, {{"goods_type_no", "01"}, {"goods_type_name", "足金"}, {"metal_no", "AU"}, {"metal_name", "足金"},
                   {"sale_prc", "777"}, {"sale_wage", "33"}});
        // Both pieces are of kind R, so this line for kind N must not win over the first. Were it
        // applied, the price would be 1.
        put(g, 1, {{"kind_no", "N"}, {"kind_name", "项链"}, {"sale_prc", "1"}, {"sale_wage", "1"}});
        rec->clear();
        pressButton(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const QString bill = w->KeyControl()->text().trimmed();
        QVERIFY(bill.startsWith(u"TG"));
        QCOMPARE(strategy(QStringLiteral("PA001"), QStringLiteral("D020101")), before); // saved is not checked

        pressButton(*w, "cmdcheck");
        QCOMPARE(scalar(QStringLiteral("select check_status from tbTempGoodsPrice where bill_no = $1"), {bill}), QStringLiteral("1"));
        // Only price and labour are compared; section() cuts off the discount, the third part.
        QCOMPARE(strategy(QStringLiteral("PA001"), QStringLiteral("D020101")).section(u'/', 0, 1),
                 QStringLiteral("777.0000/33.0000"));
        QCOMPARE(strategy(QStringLiteral("PA001"), QStringLiteral("D020102")), otherShop);
        QCOMPARE(strategy(QStringLiteral("PA001"), QStringLiteral("D020101"), 5), later);
        // PA002 has the same type, metal and kind as PA001 and differs in its sale type, 1 instead
        // of 12. The bill must leave its price alone.
        QCOMPARE(strategy(QStringLiteral("PA002"), QStringLiteral("D020101")), byLabel);
        // the shared look-up prices the piece the same way
        auto price = SharedDataAccessor()->ExecuteProcedureOnly(QStringLiteral("sp_GoodsSerNoPrc_Get"),
                                                                {"ser_no", "pa001", "dept_no", "D020101"});
        // The serial number was passed as "pa001", so finding the one row also shows that letter
        // case does not matter to the look-up.
        QVERIFY(price && price->count() == 1);
        QCOMPARE(price->value(0, QStringLiteral("sale_prc")).toString(), QStringLiteral("777.0000"));
        QCOMPARE(price->value(0, QStringLiteral("sale_wage")).toString(), QStringLiteral("33.0000"));

        // no print is offered; 导出 writes the lines as the window shows them into the workbook chosen,
        // on a sheet named after the window, the prices as numbers, and the shops ticked beside them
        rec->clear();
        // whyNotUsable() returns the reason a control cannot be used, so a non-empty answer is
        // what is wanted here.
        QVERIFY(!user::whyNotUsable(user::find(w.get(), QStringLiteral("cmdprint")), false).isEmpty());
        QTemporaryDir dir;
        const QString book = dir.filePath(QStringLiteral("临时价格.xlsx"));
        // The answer to the file dialog has to be queued before the command runs, since the dialog
        // opens during it.
        rec->dialogActions.push_back(user::chooseFile(book));
        QVERIFY(user::command(w.get(), QStringLiteral("cmd")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("数据导出完毕！")});
        const tav::WorkbookReadResult read = tav::readWorkbook(book);
        QVERIFY2(read.ok, qPrintable(read.error));
        const tav::WorkbookSheet& sheet = read.workbook.sheets.constFirst();
        const auto rowText = [&sheet](int r) {
            QStringList texts;
            for (const auto& cell : sheet.rows.at(r))
                texts << cell.text();
            return texts.join(u'|');
        };
        // One heading row and two lines; the grid's empty entry row must not be exported.
        QCOMPARE(sheet.rows.size(), 3);
        QCOMPARE(rowText(0), QStringLiteral("序号|会员等级|商品类型|成色|品类|石类|商品编码|商品名称|销售价|销售工费|备注"));
        // The line has ten cells under eleven headings: the empty remark at its end is not
        // written, while empty cells in the middle keep their place.
        QCOMPARE(rowText(1), QStringLiteral("1||足金|足金|||||777|33"));
        QCOMPARE(rowText(2), QStringLiteral("2||||项链||||1|1"));
        QCOMPARE(read.workbook.sheetNames().value(0), w->windowTitle());
        // Columns count from 0, so 8 is the sale price and 9 the labour. Their text alone would
        // not show whether they were stored as numbers.
        QVERIFY(sheet.cell(1, 8).isNumber() && sheet.cell(2, 9).isNumber());
        const tav::WorkbookSheet* shops = read.workbook.sheet(QStringLiteral("适用门店"));
        QVERIFY(shops && shops->rowCount() >= 2);
        QStringList shopCodes;
        // Row 0 holds the headings, so the shop codes start at row 1.
        for (int r = 1; r < shops->rowCount(); ++r)
            shopCodes << shops->cell(r, 0).text();
        QVERIFY2(shopCodes.contains(QStringLiteral("D020101")), qPrintable(shopCodes.join(u',')));

        pressButton(*w, "cmduncheck");
        QCOMPARE(scalar(QStringLiteral("select check_status from tbTempGoodsPrice where bill_no = $1"), {bill}), QStringLiteral("0"));
        // Unchecking must undo the effect completely, so the full text is compared this time,
        // discount included.
        QCOMPARE(strategy(QStringLiteral("PA001"), QStringLiteral("D020101")), before);

        // Unchecking leaves the lines stored, and exactly two of them, in the order they were
        // typed.
        QCOMPARE(scalar(QStringLiteral("select string_agg(sale_prc::numeric(18,0)::text, ',' order by seq_no) "
                                       "from tbTempGoodsPrice_dtl where bill_no = $1"),
                        {bill}),
                 QStringLiteral("777,1"));
        // reopened in a fresh window through its go-to box
        auto again = open(PolicyKind::TempPrice);
        // Typing the number and pressing Return is what loads the bill; the fresh window has
        // nothing from the first one to show.
        QVERIFY(user::type(again.get(), QStringLiteral("bill_no"), bill));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(again->KeyControl()->text().trimmed(), bill);
        // the two lines as saved, no blank line among them (an entry row stays empty)
        QStringList prices = cells(again->listGrid(), "sale_prc").split(u',');
        // Two saved lines, plus at most one entry row if the grid counts it. The next check
        // requires that third place to be empty.
        QVERIFY(prices.size() >= 2 && prices.size() <= 3);
        QCOMPARE(prices.mid(2).join(QString()), QString());
        QCOMPARE(numbers(again->listGrid(), "sale_wage").section(u',', 0, 1), QStringLiteral("33,1"));
        QCOMPARE(QString::number(prices[0].toDouble()) + u',' + QString::number(prices[1].toDouble()), QStringLiteral("777,1"));
        // "AU," shows that the second line came back without a metal, just as it was entered; the
        // kind names below are the mirror image.
        QCOMPARE(cells(again->listGrid(), "metal_no").section(u',', 0, 1), QStringLiteral("AU,"));
        QCOMPARE(cells(again->listGrid(), "kind_name").section(u',', 0, 1), QStringLiteral(",项链"));
        // The first window is still open, so its department grid serves as the expected value for
        // both the departments and their ticks.
        QCOMPARE(cells(again->ListDept(), "dept_no"), cells(depts, "dept_no"));
        QCOMPARE(cells(again->ListDept(), "selected"), cells(depts, "selected"));
    }
};

// Supplies main() with the application object the windows need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestPolicyBills)
#include "tst_policy_bills.moc"
