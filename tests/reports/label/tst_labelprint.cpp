// Label printing: the pieces of a bill or of a serial range within the user's departments, the label
// rows (numbers without separators, texts whole, no cost columns without the cost right), the
// template route through the shared print window, and the hand-over to an outside label program.
#include "DataAccessor.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "LabelProgram.h"
#include "LabelRegistration.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PrintingRegistration.h"
#include "Report.h"
#include "ReportHelper.h"
#include "ReportPrint.h"
#include "SetData.h"
#include "TestDb.h"
#include "frmLabelPrint.h"
#include "PrintHands.h"
#include "ReportPrintViewer.h"
#include "UserInput.h"
#include "frmPrint.h"
#include "modMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The literals passed here hold Chinese field names as UTF-8 bytes. Reading them as Latin-1 would
// turn each byte into its own character, and fieldIndex or contains would then look for a name
// that no column has.
QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The test functions run in the order they are declared and share one demo database, so rows
// inserted by longSerialsPrintWhole are still there for those after it. They carry the bill number
// ZLONG1, which keeps billPieces valid. The usual order in a test is as, freshWindow, showByName,
// then clicks, and last a look at the list, the LabelPrint rows, the PDF or the outside program's
// count.
class TestLabelPrint : public QObject
{
    Q_OBJECT
    QString db;
    // Holds the report folder, the PDFs, the copied label programs and the count file. It is
    // deleted with its contents when the test object goes.
    QTemporaryDir work;
    QString bill; // an opening-stock bill of the head shop
    // The number of distinct serials in bill, counted once in initTestCase by plain SQL. The tests
    // hold it against the list, the label rows, the report and the outside program's count.
    int billPieces = 0;

    // Switches the user for what follows. A window already loaded still belongs to the user
    // before, so call freshWindow after this and before checking scope or costs.
    void as(const QString& empl)
    {
        QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // The one label window, loaded anew for the user logged in now.
    frmLabelPrint* freshWindow()
    {
        if (QWidget* old = FormRegistry::instance().Window(QStringLiteral("frmLabelPrint")))
            old->close();
        // A deferred deletion waits for the event loop, which is not running between two
        // statements of a test. Sending these events now carries out what close() may have posted,
        // before the registry is asked for the window again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* w = qobject_cast<frmLabelPrint*>(FormRegistry::instance().Window(QStringLiteral("frmLabelPrint")));
        return w;
    }

    // Opened by name, as the bill windows' label buttons do.
    static void showByName(QWidget* w, const QString& billNo, const QString& begin = {}, const QString& end = {})
    {
        // The call goes by method name and signature, so ShowForm must stay invokable with three
        // QString parameters; after a rename this still compiles but fails here. The direct
        // connection runs it before invokeMethod returns, so callers can check the list at once.
        QVERIFY(QMetaObject::invokeMethod(w, "ShowForm", Qt::DirectConnection, Q_ARG(QString, billNo),
                                          Q_ARG(QString, begin), Q_ARG(QString, end)));
    }

    static void click(QWidget& w, const char* button)
    {
        auto* b = w.findChild<QAbstractButton*>(QString::fromLatin1(button));
        QVERIFY2(b, button);
        QVERIFY(user::click(b));
    }

    // Counts only rows with a serial, because rowCount is not the number of pieces: a cleared list
    // still has a row 0, which templateRoute clicks.
    static int pieces(const frmLabelPrint& w)
    {
        const tav::Grid& g = *w.listGrid();
        const int serial = g.columnIndex(u"ser_no");
        int n = 0;
        for (int r = 0; r < g.rowCount(); ++r)
            n += g.model()->text(r, serial).isEmpty() ? 0 : 1;
        return n;
    }

    // Serials in list order, blank rows left out. An index here equals the grid row only while no
    // blank row stands above it; templateRoute relies on that when it compares row 2 with at(2).
    static QStringList serials(const frmLabelPrint& w)
    {
        const tav::Grid& g = *w.listGrid();
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            if (const QString s = g.model()->text(r, g.columnIndex(u"ser_no")); !s.isEmpty())
                out << s;
        return out;
    }

    // The label rows of the last print. A print replaces the earlier rows: after PrintAll has
    // written billPieces rows, PrintCurrent leaves exactly one. Fetch again after each print,
    // since a record set taken earlier shows the earlier rows.
    static tav::RecordSetPtr localTable()
    {
        return SharedDataAccessor()->Execute(QStringLiteral("select * from LabelPrint order by x"), true);
    }

    static QStringList fieldNames(const tav::RecordSet& rs)
    {
        QStringList out;
        for (const auto& f : rs.fields())
            out << f.name;
        return out;
    }

    // Expected values are read here by plain SQL on the test database, not through the window or
    // its query procedure, so the two sides of a comparison do not share the code under test. The
    // values fill $1, $2 and so on in order.
    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        // The closing slash is needed, as file names are appended directly to this string.
        const QString folder = work.path() + QStringLiteral("/rp/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::copy(testdb::sourcePath(QStringLiteral("resources/rp/LabelPrint.grf")),
                            folder + QStringLiteral("LabelPrint.grf")));
        ReportHelper::SetReportFolder(folder);
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        // Both registrations must come before the first freshWindow, which finds the label window
        // by its name in the registry.
        RegisterPrintingWindows();
        RegisterLabelWindows();
        SetData::SetMessageTitle(S("金钻珠宝"));
        bill = QStringLiteral("QCD020101");
        // Distinct, because the list shows a piece once even if the bill has several flow rows for
        // it.
        billPieces = scalar(QStringLiteral("select count(distinct ser_no) from tbStockFlow where bill_no = $1"), {bill})
                         .toInt();
        // templateRoute works on row 2, the third piece, so a bill of one or two pieces would not
        // do.
        QVERIFY(billPieces > 3);
    }

    void cleanup()
    {
        // This runs after each test function, a failed one too, so no preview stays open for the
        // next. topLevelWidgets returns a list of its own, and deferred deletions are carried out
        // only after the loop, so closing windows inside it does not disturb the iteration.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmPrint*>(w))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A bill gives one row per piece it moved; a query adds below, ShowForm starts afresh; texts that
    // look like SQL are only values.
    void queryAppendsAndShowFormEmpties()
    {
        as(QStringLiteral("E0010"));
        frmLabelPrint* w = freshWindow();
        QVERIFY(w);
        tav::ScopedRecordingDialogs rec;
        showByName(w, bill);
        QCOMPARE(pieces(*w), billPieces);
        QCOMPARE(w->txtData(0)->text(), bill);
        const QStringList first = serials(*w);

        const QString other = scalar(QStringLiteral("select min(ser_no) from tbStockFlow where bill_no = 'QCD020102'"))
                                  .toString();
        // The bill number is cleared first so that the range alone decides. With the same serial
        // as begin and end the range holds one piece, hence billPieces + 1 below.
        QVERIFY(user::type(w->txtData(0), QString()));
        QVERIFY(user::type(w->txtData(1), other));
        QVERIFY(user::type(w->txtData(2), other));
        click(*w, "cmdOK");
        QCOMPARE(pieces(*w), billPieces + 1);
        // The first billPieces serials must be unchanged and in the same order, which shows that
        // the new piece was added below and the list not rebuilt.
        QCOMPARE(serials(*w).mid(0, billPieces), first);
        QCOMPARE(serials(*w).last(), other);

        showByName(w, bill);
        QCOMPARE(serials(*w), first);

        // The first text would close a quoted SQL string and the second would extend an unquoted
        // condition; either would then be true for every row. Used as values they match nothing,
        // so the count must be 0, and no error message may appear either.
        for (const QString& evil : {QStringLiteral("x' or '1'='1"), QStringLiteral("1 or 1=1")}) {
            showByName(w, evil, evil, evil);
            QCOMPARE(pieces(*w), 0);
        }
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        click(*w, "cmdClearGrid");
        QCOMPARE(pieces(*w), 0);
    }

    // A serial range counts serials of the same length between the bounds; departments outside the
    // user's scope and costs without the right stay on the server.
    void rangeScopeAndCosts()
    {
        const QString lo = scalar(QStringLiteral("select min(ser_no) from tbStockFlow where bill_no = $1"), {bill}).toString();
        const QString hi = scalar(QStringLiteral("select max(ser_no) from tbStockFlow where bill_no = $1"), {bill}).toString();
        // The expected count, worked out separately. Collation C compares by character code,
        // whatever the database's locale. The length test is needed because text order ignores
        // length: between 100 and 200 the text 15 also sorts inside, but has two characters and is
        // left out. The exists clause drops goods that have no stock flow.
        const int inRange = scalar(QStringLiteral("select count(*) from tbGoods where ser_no::text collate \"C\" between $1 collate \"C\" and $2 collate \"C\" "
                                                  "and length(ser_no) = length($1) and exists (select 1 from tbStockFlow f where f.ser_no = tbGoods.ser_no)"),
                                   {lo, hi})
                                .toInt();
        as(QStringLiteral("E0010"));
        frmLabelPrint* w = freshWindow();
        showByName(w, QString(), lo, hi);
        QCOMPARE(pieces(*w), inRange);
        QVERIFY(w->AllowCost());

        // the head shop's manager: own department only, no costs
        as(QStringLiteral("E0001"));
        w = freshWindow();
        QVERIFY(!w->AllowCost());
        // The piece the previous test took from this bill was visible to E0010. For E0001 the same
        // bill gives an empty list, without an error.
        showByName(w, QStringLiteral("QCD020102"));
        QCOMPARE(pieces(*w), 0);
        showByName(w, bill);
        QCOMPARE(pieces(*w), billPieces);
        // the server sends no cost at all
        const tav::RecordSetPtr answer = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_labelPrint_query"), {QStringLiteral("bill_no"), bill, QStringLiteral("begin_ser_no"),
                                                    QString(), QStringLiteral("end_ser_no"), QString()});
        QVERIFY(answer);
        QCOMPARE(answer->count(), billPieces);
        for (const char* cost : {"metal_cost", "stone_cost", "wage"})
            for (int r = 0; r < answer->count(); ++r)
                QVERIFY2(answer->value(r, QString::fromLatin1(cost)).isNull(), cost);
        // A filled label price shows that the empty costs are not just the result of an empty row.
        QVERIFY(!answer->value(0, QStringLiteral("label_prc")).isNull());
    }

    // PrintAll writes one label row per piece and opens the shared print window on "LabelPrint";
    // PrintCurrent writes exactly one. Numbers carry no separators, long texts stay whole, and cost
    // columns reach the labels empty without the cost right.
    void templateRoute()
    {
        as(QStringLiteral("E0010"));
        frmLabelPrint* w = freshWindow();
        tav::ScopedRecordingDialogs rec;
        showByName(w, bill);
        click(*w, "cmdPrintAll");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        tav::RecordSetPtr rows = localTable();
        QVERIFY(rows);
        QCOMPARE(rows->count(), billPieces);
        QVERIFY(fieldNames(*rows).contains(S("金料成本")));
        const int price = rows->fieldIndex(S("标签价"));
        const int weight = rows->fieldIndex(S("重量"));
        QVERIFY(price >= 0 && weight >= 0);
        // Digits, a point and two decimals: 12345.60 passes, 12,345.60 does not.
        const QRegularExpression plain(QStringLiteral("^-?\\d+\\.\\d\\d$"));
        bool sawThousands = false;
        for (int r = 0; r < rows->count(); ++r) {
            const QString p = rows->value(r, price).toString();
            QVERIFY2(plain.match(p).hasMatch(), qPrintable(p));
            // 1234.50 has 7 characters and 12345.60 has 8, so a positive price counts from 10000
            // up. Unless such a price occurs, the pattern above would say little about separators.
            sawThousands = sawThousands || p.size() > 7;
            QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3}$")).match(rows->value(r, weight).toString()).hasMatch());
        }
        QVERIFY(sawThousands);

        frmPrint* preview = w->PrintWindow();
        QVERIFY(preview && preview->isVisible());
        QCOMPARE(preview->BaseName(), QStringLiteral("LabelPrint"));
        QVERIFY(preview->CurrentReport());
        QCOMPARE(preview->CurrentReport()->recordCount(), billPieces);
        // the labels reach the printer (the PDF printer here) through the preview's print button
        const QString pdf = work.path() + QStringLiteral("/labels.pdf");
        tav::ReportPrintViewer* viewer = preview->GRPrintViewer();
        // The output must be turned to a PDF file before the print button is clicked; the labels
        // then go to a file that can be read back and not to a real printer.
        viewer->printer()->setOutputFormat(QPrinter::PdfFormat);
        viewer->printer()->setOutputFileName(pdf);
        // The answer to the print dialog is queued before the click, because the dialog comes up
        // while the click is still being handled.
        rec->dialogActions.push_back(printhands::acceptPrintDialog());
        QVERIFY(user::click(viewer, "cmdPrint"));
        QVERIFY(rec->dialogsShown.contains(QStringLiteral("PrintDialog")));
        const QString printed = printhands::pdfText(pdf);
        for (const QString& serial : serials(*w))
            QVERIFY2(printed.contains(serial), qPrintable(serial));
        // and at once, without the dialog
        QFile::remove(pdf);
        rec->clear();
        QVERIFY(user::click(viewer, "cmdPrintNow"));
        QVERIFY(rec->dialogsShown.isEmpty());
        QVERIFY(printhands::pdfText(pdf).contains(serials(*w).first()));

        // the current row alone, its long description whole; the same print window shows it
        tav::Grid& g = *w->listGrid();
        const QString longText = QString(40, QChar(u'描'));
        // a long description as the piece's record brings it (the list takes no typing)
        g.model()->setValue(2, g.columnIndex(u"description"), longText);
        // The click makes row 2 the current row, and PrintCurrent takes its piece from there. Rows
        // count from 0, so this is the third piece, the one whose description was just set.
        QVERIFY(user::clickCell(&g, 2, QStringLiteral("ser_no")));
        click(*w, "cmdPrintCurrent");
        rows = localTable();
        QCOMPARE(rows->count(), 1);
        QCOMPARE(rows->value(0, rows->fieldIndex(S("条码"))).toString(), serials(*w).at(2));
        QCOMPARE(rows->value(0, rows->fieldIndex(S("描述"))).toString(), longText);
        // The same pointer, so the second print reused the open window; its report must now hold
        // one record instead of billPieces.
        QCOMPARE(w->PrintWindow(), preview);
        QCOMPARE(preview->CurrentReport()->recordCount(), 1);

        // an empty list still gives the one label row PrintCurrent promises, all empty
        click(*w, "cmdClearGrid");
        QVERIFY(user::clickCell(&g, 0, QStringLiteral("ser_no")));
        click(*w, "cmdPrintCurrent");
        rows = localTable();
        QCOMPARE(rows->count(), 1);
        QCOMPARE(rows->value(0, rows->fieldIndex(S("条码"))).toString(), QString());

        as(QStringLiteral("E0001"));
        // The grid behind g belongs to the window closed here, so g must not be used from this
        // point on.
        w = freshWindow();
        showByName(w, bill);
        click(*w, "cmdPrintAll");
        rows = localTable();
        QCOMPARE(rows->count(), billPieces);
        // the cost fields stay for the template, with nothing in them
        for (const char* cost : {"金料成本", "石料成本", "工费成本"}) {
            const int at = rows->fieldIndex(S(cost));
            QVERIFY2(at >= 0, cost);
            for (int r = 0; r < rows->count(); ++r)
                QVERIFY2(rows->value(r, at).toString().isEmpty(), cost);
        }
        QVERIFY(fieldNames(*rows).contains(S("标签价")));
    }

    // The longest serial the numbering makes, seventeen characters, prints whole on its label: the
    // text, and the bar code a scanner reads back.
    void longSerialsPrintWhole()
    {
        QString err;
        // The goods row is copied through JSON: the right side of || wins, so only ser_no and
        // source_bill_no change, and the other columns need not be listed. The flow row is copied
        // from the first flow of QCD020101, so the new pieces have the same departments as that
        // bill. Its flow_id is left out of the column list and not copied.
        QVERIFY2(testdb::superScript(db, QStringLiteral(R"SQL(
set role tavaro_owner;
insert into tbGoods
select (jsonb_populate_record(null::tbGoods, to_jsonb(g) || jsonb_build_object('ser_no', s.n, 'source_bill_no', 'ZLONG1'))).*
  from tbGoods g, (values ('2612AU75000000001'), ('2612AU75000000002')) s(n)
 where g.ser_no = (select min(ser_no) from tbStockFlow where bill_no = 'QCD020101');
insert into tbStockFlow (ser_no, model, form_name, bill_no, seq_no, bill_date, flow_type, from_dept, to_dept,
                         to_store, to_box, qty, wgt, metal_wgt, cost, sign, empl_no, create_date)
select s.n, f.model, f.form_name, 'ZLONG1', f.seq_no, f.bill_date, f.flow_type, f.from_dept, f.to_dept,
       f.to_store, f.to_box, f.qty, f.wgt, f.metal_wgt, f.cost, f.sign, f.empl_no, f.create_date
  from tbStockFlow f, (values ('2612AU75000000001'), ('2612AU75000000002')) s(n)
 where f.flow_id = (select min(flow_id) from tbStockFlow where bill_no = 'QCD020101');
)SQL"), &err), qPrintable(err));
        as(QStringLiteral("E0010"));
        frmLabelPrint* w = freshWindow();
        tav::ScopedRecordingDialogs rec;
        showByName(w, QString(), QStringLiteral("2612AU75000000001"), QStringLiteral("2612AU75000000002"));
        const QStringList wanted{QStringLiteral("2612AU75000000001"), QStringLiteral("2612AU75000000002")};
        // The bounds are the two serials themselves, so this also shows that both ends of a range
        // are included and that the list comes in ascending order.
        QCOMPARE(serials(*w), wanted);
        click(*w, "cmdPrintAll");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        frmPrint* preview = w->PrintWindow();
        QVERIFY(preview && preview->CurrentReport());
        const QString pdf = work.path() + QStringLiteral("/long.pdf");
        tav::ReportPrintViewer* viewer = preview->GRPrintViewer();
        viewer->printer()->setOutputFormat(QPrinter::PdfFormat);
        viewer->printer()->setOutputFileName(pdf);
        QVERIFY(user::click(viewer, "cmdPrintNow"));
        const QString printed = printhands::pdfText(pdf);
        for (const QString& serial : wanted)
            QVERIFY2(printed.contains(serial), qPrintable(printed));
        QStringList read = printhands::pdfBarcodes(pdf);
        // The bar codes are compared as a set, in whatever order they were read from the page. The
        // equality also fails on a missing or an extra code.
        read.sort();
        QCOMPARE(read, wanted);
    }

    // Expected names: slashes and backslashes become underscores, leading dots go, so ../x gives
    // _x, and a setting with nothing usable left, such as blanks or two dots, gives Tavaro.
    void databaseNames_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << QStringLiteral("shop1") << QStringLiteral("shop1");
        QTest::newRow("empty") << QString() << QStringLiteral("Tavaro");
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("Tavaro");
        QTest::newRow("parent") << QStringLiteral("../x") << QStringLiteral("_x");
        QTest::newRow("absolute") << QStringLiteral("/etc/x") << QStringLiteral("_etc_x");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a_b");
        QTest::newRow("dots") << QStringLiteral("..") << QStringLiteral("Tavaro");
    }
    void databaseNames()
    {
        QFETCH(QString, setting);
        QFETCH(QString, file);
        QCOMPARE(LabelProgram::PlainDatabaseName(setting), file);
        // The file name is what follows the last slash of the path, so it equals name plus .mdb
        // only if the setting brought no folder of its own into it.
        QCOMPARE(QFileInfo(LabelProgram::DatabasePath(setting)).fileName(), file + QStringLiteral(".mdb"));
    }

    // The label program gets the label rows in its SQLite file and is started on its own; a program
    // that is missing, not executable or not set is refused with 32004 and nothing is started.
    void labelProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("starts");
        QTest::newRow("stub") << QStringLiteral(TAVARO_LABEL_STUB) << true;
        QTest::newRow("short name") << QStringLiteral("lp") << true; // copied under that name below
        QTest::newRow("missing") << QStringLiteral("/nonexistent/labels") << false;
        // A copy of the same working program, made below without the execute right, so the
        // permission alone is the reason for the refusal.
        QTest::newRow("not executable") << QStringLiteral("plain.txt") << false;
        QTest::newRow("folder") << QStringLiteral("/tmp") << false;
        QTest::newRow("unset") << QString() << false;
    }
    void labelProgram()
    {
        QFETCH(QString, program);
        QFETCH(bool, starts);
        if (program == u"lp" || program == u"plain.txt") {
            const QString path = work.path() + u'/' + program;
            // QFile::copy does not overwrite, so a copy left under this name would make it fail.
            QFile::remove(path);
            QVERIFY(QFile::copy(QStringLiteral(TAVARO_LABEL_STUB), path));
            QFile::setPermissions(path, program == u"lp" ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                         : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            program = path;
        }
        const QString out = work.path() + QStringLiteral("/count.txt");
        // A count left by an earlier data row would pass for this one's result, or look like a
        // start in the rows that must be refused.
        QFile::remove(out);
        modMain::State().CfgDbName = QStringLiteral("tst_labelprint");
        modMain::State().CfgLabelProgram = program;
        // The child process inherits the environment, so both variables must be set before the
        // button starts it. The path comes from the same DatabasePath call and name as CfgDbName
        // above, so the stub opens the file the window writes.
        qputenv("TAVARO_LABEL_DB", QFile::encodeName(LabelProgram::DatabasePath(QStringLiteral("tst_labelprint"))));
        qputenv("TAVARO_LABEL_OUT", QFile::encodeName(out));

        as(QStringLiteral("E0010"));
        frmLabelPrint* w = freshWindow();
        showByName(w, bill);
        tav::ScopedRecordingDialogs rec;
        click(*w, "cmdShellLabelProgram");
        if (!starts) {
            QCOMPARE(rec->texts(), QStringList{SetData::GetResourceText(32004)});
            // A process started by mistake needs a moment to write its file; checking at once
            // would pass too early.
            QTest::qWait(300);
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        // The stub renames its finished file to this name, so once it exists it can be read whole.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(out), 120000); // the label program, a process of its own
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The stub writes the count and a line break, which trimmed removes. It writes the word
        // error if it was given arguments or could not read the table, so equality also shows a
        // start without arguments.
        QCOMPARE(f.readAll().trimmed(), QByteArray::number(billPieces));
        const QFileInfo file(LabelProgram::DatabasePath(QStringLiteral("tst_labelprint")));
        // Masks out the read rights of group and others and expects none to be left: only the
        // owner may read the label rows.
        QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    }

    // The database file lies where DatabasePath puts it, so its removal is not left to the
    // temporary folder.
    void cleanupTestCase() { QFile::remove(LabelProgram::DatabasePath(QStringLiteral("tst_labelprint"))); }
};

// The main function made here creates a QApplication, which the widgets need. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestLabelPrint)
#include "tst_labelprint.moc"
