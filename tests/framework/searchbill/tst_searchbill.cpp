// The bill search window over goods receipts and styles: conditions over several rows joined by
// their relations find exactly the bills that meet them, a row without a field ends the condition,
// typed values never change what the server runs, a double-click shows the bill in its window, a
// failed search keeps the conditions, and cost columns stay hidden and unsent without the cost right.
#include "GoodsInRegistration.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "Report.h"
#include "ReportDisplayViewer.h"
#include "SearchBillRegistration.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsIn.h"
#include "frmSearchBill.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

const char* const kReceipts = R"SQL(
insert into tbGoodsIn (bill_no, bill_date, dept_no, remark, metal_prc, check_status) values
  ('RKT-A', '2026-03-01', 'D010101', 'alpha', 500, 1),
  ('RKT-B', '2026-03-02', 'D010101', 'beta', 600, 0),
  ('RKT-C', '2026-03-03', 'D010101', 'x'' or ''1''=''1', 700, 1);
insert into tbGoodsStyle (style_no, goods_id, goods_name, ref_cost, label_prc) values
  ('STT-1', 'AUR001', '测试款', 123.45, 300);
)SQL";

struct Row
{
    QString field, op, value, relation; // relation joins the row to the next one
};

// Picks the choice of that code by the words its list shows.
bool pick(QComboBox* box, const QString& code)
{
    const int at = box->findData(code);
    if (at < 0) {
        qWarning() << "no choice" << code;
        return false;
    }
    return user::pick(box, box->itemText(at));
}

// The cell of a shown row under the column titled `title`, where the user points at it.
QModelIndex shownCell(tav::ReportDisplayViewer* viewer, int row, const QString& title)
{
    const QAbstractItemModel* m = viewer->view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title && !viewer->view()->isColumnHidden(c))
            return m->index(row, c);
    return {};
}

QStringList column(const tav::RecordSetPtr& rs, const QString& field)
{
    QStringList out;
    for (int r = 0; rs && r < rs->count(); ++r)
        out << rs->value(r, rs->fieldIndex(field)).toString();
    out.sort();
    return out;
}

} // namespace

class TestSearchBill : public QObject
{
    Q_OBJECT
    QString db;

    frmSearchBill* openSearch(QWidget& bill, const QString& view, const QString& key)
    {
        auto* search = new frmSearchBill;
        search->ShowForm(view, &bill, key);
        return search;
    }

    // The rows chosen and typed after the clear button, as a user fills them.
    void setRows(frmSearchBill& s, const QVector<Row>& rows)
    {
        QVERIFY(user::click(&s, QStringLiteral("cmdClear")));
        for (int i = 0; i < rows.size(); ++i) {
            if (!rows[i].field.isEmpty())
                QVERIFY(pick(s.FieldBox(i), rows[i].field));
            if (!rows[i].op.isEmpty())
                QVERIFY(pick(s.ConditionBox(i), rows[i].op));
            if (!rows[i].value.isEmpty())
                QVERIFY(user::type(s.ValueBox(i), rows[i].value));
            if (!rows[i].relation.isEmpty() && s.RelationBox(i))
                QVERIFY(pick(s.RelationBox(i), rows[i].relation));
        }
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kReceipts), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterGoodsInWindows();
        RegisterSearchBillWindow();
    }

    void init()
    {
        QVERIFY(!testdb::login(QStringLiteral("E0010"), testdb::env().demoPassword).isEmpty());
        SetOperatorNo(QStringLiteral("E0010"));
    }

    void conditions_data()
    {
        QTest::addColumn<QVector<Row>>("rows");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("text");
        const QString like = QStringLiteral("like");
        QTest::newRow("like and number")
            << QVector<Row>{{"remark", like, "a", "and"}, {"check_status", "", "1", ""}} << QStringList{"RKT-A"}
            << QStringLiteral("remark like '%a%' and check_status = '1'");
        QTest::newRow("or") << QVector<Row>{{"metal_prc", ">", " 650 ", "or"}, {"remark", "", "alpha", ""}}
                            << QStringList{"RKT-A", "RKT-C"} << QStringLiteral("metal_prc > 650 or remark = 'alpha'");
        QTest::newRow("row without field ends")
            << QVector<Row>{{"remark", "", "alpha", ""}, {"", "", "", ""}, {"metal_prc", "", "700", ""}}
            << QStringList{"RKT-A"} << QStringLiteral("remark = 'alpha'");
        QTest::newRow("quote typed") << QVector<Row>{{"remark", "", "x' or '1'='1", ""}} << QStringList{"RKT-C"}
                                     << QStringLiteral("remark = 'x' or '1'='1'");
        QTest::newRow("text is only text") << QVector<Row>{{"bill_no", "", "RKT-A' or 'x'='x", ""}} << QStringList{}
                                           << QStringLiteral("bill_no = 'RKT-A' or 'x'='x'");
        QTest::newRow("no condition") << QVector<Row>{} << QStringList{"RKT-A", "RKT-B", "RKT-C"} << QString();
    }
    void conditions()
    {
        QFETCH(QVector<Row>, rows);
        QFETCH(QStringList, found);
        QFETCH(QString, text);
        tav::ScopedRecordingDialogs rec;
        QWidget bill;
        bill.setObjectName(QStringLiteral("frmGoodsIn"));
        std::unique_ptr<frmSearchBill> s(openSearch(bill, QStringLiteral("tbGoodsIn_search"), QStringLiteral("bill_no")));
        s->setAttribute(Qt::WA_DeleteOnClose, false);
        s->show();
        setRows(*s, rows);
        QCOMPARE(s->BuildConditionText(), text);
        QVERIFY(user::click(s.get(), QStringLiteral("cmdQuery")));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QStringList bills = column(s->LastResult(), QStringLiteral("bill_no"));
        bills.removeIf([](const QString& b) { return !b.startsWith(u"RKT-"); });
        QCOMPARE(bills, found);
        QCOMPARE(s->CurrentReport()->recordCount(), s->LastResult()->count());
    }

    // A number that is no number is refused by the server with its message; the conditions and the
    // rows shown stay.
    void failedSearchKeepsConditions()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget bill;
        bill.setObjectName(QStringLiteral("frmGoodsIn"));
        std::unique_ptr<frmSearchBill> s(openSearch(bill, QStringLiteral("tbGoodsIn_search"), QStringLiteral("bill_no")));
        s->setAttribute(Qt::WA_DeleteOnClose, false);
        s->show();
        const int before = s->LastResult()->count();
        setRows(*s, {{"metal_prc", "", "1 or 1=1", ""}});
        rec->clear();
        QVERIFY(user::click(s.get(), QStringLiteral("cmdQuery")));
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(!rec->texts().first().contains(QStringLiteral("syntax")), qPrintable(rec->texts().first()));
        QCOMPARE(s->FieldBox(0)->currentData().toString(), QStringLiteral("metal_prc"));
        QCOMPARE(s->ValueBox(0)->currentText(), QStringLiteral("1 or 1=1"));
        QCOMPARE(s->LastResult()->count(), before);
        QCOMPARE(s->CurrentReport()->recordCount(), before);
    }

    // The window from the receipt's search button: title, columns with dictionary captions and the
    // sum line, the date choices, and a double-click that shows the receipt.
    void fromReceiptWindow()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsIn w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1400, 700);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdsearch")));
        frmSearchBill* s = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmSearchBill*>(t))
                s = f;
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), S("单据查询-") + w.windowTitle());
        const tav::Report* rep = s->CurrentReport();
        QVERIFY(rep);
        QCOMPARE(rep->columnByName(QStringLiteral("bill_no"))->title, S("入库单号"));
        QVERIFY(!rep->boxByName(QStringLiteral("sum_metal_prc"))); // a price per unit has no total
        QVERIFY(!rep->boxByName(QStringLiteral("sum_remark")));

        QVERIFY(pick(s->FieldBox(0), QStringLiteral("bill_date")));
        QCOMPARE(s->ValueBox(0)->count(), 31);
        QCOMPARE(s->ValueBox(0)->itemText(0), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));

        // a bill's check reads as a word, never as the number it is kept as
        setRows(*s, {{"bill_no", "", "RKT-A", ""}});
        QVERIFY(user::click(s, QStringLiteral("cmdQuery")));
        QCOMPARE(shownCell(s->Viewer(), 0, S("审核")).data().toString(), S("是"));
        setRows(*s, {{"bill_no", "", "  RKT-B ", ""}});
        QVERIFY(user::click(s, QStringLiteral("cmdQuery")));
        QCOMPARE(s->CurrentReport()->recordCount(), 1);
        QCOMPARE(shownCell(s->Viewer(), 0, S("审核")).data().toString(), S("否"));
        // the right button copies the cell under it
        const QModelIndex billNo = shownCell(s->Viewer(), 0, S("入库单号"));
        QVERIFY(billNo.isValid());
        QVERIFY(user::rightClickItem(s->Viewer()->view(), billNo));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("RKT-B"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bills.xlsx"));
        QString offered;
        rec->dialogActions.push_back(user::chooseFile(file, &offered));
        QVERIFY(user::click(s, QStringLiteral("cmdExport")));
        QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("ExportFile")});
        QCOMPARE(offered, s->windowTitle() + QStringLiteral(".xlsx")); // the search's name, not "report"
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY(user::doubleClickItem(s->Viewer()->view(), billNo));
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("txtData"))->property("text").toString(), QStringLiteral("RKT-B"));
        s->close();
    }

    // At a shop's screen the list of found bills shows every title, bill number and date whole: its
    // columns are as wide as their text and the list scrolls sideways.
    void listReadableWhole()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsIn w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.resize(1280, 800);
        w.show();
        QVERIFY(user::click(&w, QStringLiteral("cmdsearch")));
        auto* s = qobject_cast<frmSearchBill*>(user::shownWindow(QStringLiteral("frmSearchBill")));
        QVERIFY(s);
        QVERIFY(s->width() <= 1280);
        QVERIFY(user::click(s, QStringLiteral("cmdQuery")));
        QTableView* view = s->Viewer()->view();
        const QAbstractItemModel* m = view->model();
        QVERIFY(m->rowCount() >= 3);
        const QFontMetrics fm(view->font());
        int shownColumns = 0;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            ++shownColumns;
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            const int width = view->horizontalHeader()->sectionSize(c);
            QVERIFY2(width >= fm.horizontalAdvance(title), qPrintable(title));
            if (title != S("入库单号") && title != S("入库日期"))
                continue;
            for (int r = 0; r < m->rowCount(); ++r) {
                const QString text = m->index(r, c).data().toString();
                QVERIFY2(width >= fm.horizontalAdvance(text), qPrintable(title + u':' + text));
            }
        }
        QVERIFY(shownColumns > 10);
        QVERIFY(view->horizontalScrollBar()->maximum() > 0); // more than the window: it scrolls
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        s->close();
    }

    // Without the cost right the server sends no cost, the field list offers none, and the cost
    // columns are hidden.
    void costColumnsWithoutRight()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget bill;
        bill.setObjectName(QStringLiteral("frmGoodsStyle"));
        {
            std::unique_ptr<frmSearchBill> s(openSearch(bill, QStringLiteral("tbGoodsStyle_search"), QStringLiteral("style_no")));
            s->setAttribute(Qt::WA_DeleteOnClose, false);
            const tav::RecordSetPtr rs = s->LastResult();
            QVERIFY(rs && rs->fieldIndex(QStringLiteral("ref_cost")) >= 0);
            const int row = rs->find(QStringLiteral("style_no"), QStringLiteral("STT-1"));
            QVERIFY(row >= 0);
            QCOMPARE(rs->value(row, QStringLiteral("ref_cost")).toString().toDouble(), 123.45);
        }
        testdb::superExec(db, QStringLiteral("update tbRoleRight set allow_cost = 0 where role_no = 'R03'"));
        ReleaseSharedHelper();
        QVERIFY(!testdb::login(QStringLiteral("E0010"), testdb::env().demoPassword).isEmpty());
        std::unique_ptr<frmSearchBill> s(openSearch(bill, QStringLiteral("tbGoodsStyle_search"), QStringLiteral("style_no")));
        s->setAttribute(Qt::WA_DeleteOnClose, false);
        const tav::RecordSetPtr rs = s->LastResult();
        QVERIFY(rs);
        QVERIFY(rs->count() >= 1);
        for (int r = 0; r < rs->count(); ++r)
            QVERIFY(rs->value(r, QStringLiteral("ref_cost")).isNull());
        QVERIFY(s->FieldBox(0)->findData(QStringLiteral("ref_cost")) < 0);
        const tav::ReportColumn* cost = s->CurrentReport()->columnByName(QStringLiteral("ref_cost"));
        QVERIFY(cost && !cost->visible);
    }
};

QTEST_MAIN(TestSearchBill)
#include "tst_searchbill.moc"
