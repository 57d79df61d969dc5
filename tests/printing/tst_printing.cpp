// Printing a bill: template families in the template folder, the chooser behind a bill window's
// print button, the print window's preview and printing at once (to PDF), its parameters and
// translations, deleting variants, and the designer's save, save-as and exit, also after the print
// window was closed.
#include "BoundCombo.h"
#include "DataAccessor.h"
#include "DesignSurface.h"
#include "GoodsInRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "HelperFormats.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PrintHands.h"
#include "PrintingRegistration.h"
#include "Report.h"
#include "ReportDesigner.h"
#include "ReportHelper.h"
#include "ReportLayout.h"
#include "ReportPrintViewer.h"
#include "SetData.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsIn.h"
#include "frmGoodsSale.h"
#include "frmGoodsWholesale.h"
#include "frmPrint.h"
#include "frmPrintBill.h"
#include "frmReportDesign.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

QList<frmPrint*> printWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<frmPrint*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<frmPrint*>(w))
            out << p;
    return out;
}

void closeAllPrintWindows()
{
    for (frmPrint* p : printWindows())
        p->close();
    if (frmPrintBill* chooser = frmPrintBill::Instance())
        chooser->close();
    if (frmReportDesign* designer = frmReportDesign::Instance())
        designer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList comboTexts(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Every text the laid-out pages show, in page order.
QStringList pageTexts(const tav::Report& report)
{
    QStringList out;
    for (const tav::ReportPage& page : tav::layoutReport(report).pages)
        for (const tav::PlacedItem& item : page.items)
            if (item.kind == tav::PlacedItem::Kind::Text)
                out << item.text;
    return out;
}

QString shownText(QWidget* root, const char* field)
{
    auto* edit = root->findChild<QLineEdit*>(QString::fromLatin1(field));
    return edit ? edit->text() : QStringLiteral("(no field %1)").arg(QString::fromLatin1(field));
}

// Clicks the box of that name on the designer's canvas, where it is drawn, as a user picks it; true
// when the property fields then show it.
bool clickBox(ReportDesigner* d, const QString& name)
{
    using K = tav::ReportSectionKind;
    const tav::ReportDesign& g = d->design();
    const auto boxesOf = [&g](K kind, int i) -> const QVector<tav::ReportBox>* {
        switch (kind) {
        case K::ReportHeader:
            return i < g.reportHeaders.size() ? &g.reportHeaders[i].boxes : nullptr;
        case K::PageHeader:
            return i < g.pageHeaders.size() ? &g.pageHeaders[i].boxes : nullptr;
        case K::PageFooter:
            return i < g.pageFooters.size() ? &g.pageFooters[i].boxes : nullptr;
        case K::ReportFooter:
            return i < g.reportFooters.size() ? &g.reportFooters[i].boxes : nullptr;
        case K::GroupHeader:
            return i < g.detail.groups.size() ? &g.detail.groups[i].header.boxes : nullptr;
        case K::GroupFooter:
            return i < g.detail.groups.size() ? &g.detail.groups[i].footer.boxes : nullptr;
        default:
            return nullptr;
        }
    };
    for (K kind : {K::ReportHeader, K::PageHeader, K::PageFooter, K::ReportFooter, K::GroupHeader, K::GroupFooter})
        for (int i = 0; const QVector<tav::ReportBox>* boxes = boxesOf(kind, i); ++i)
            for (int b = 0; b < boxes->size(); ++b)
                if ((*boxes)[b].name == name) {
                    const QRect r = d->surface()->boxRect({kind, i}, b);
                    if (!user::clickAt(d->surface(), r.center()))
                        return false;
                    if (shownText(d, "txtName") == name)
                        return true;
                    qWarning() << "the click on" << name << "shows" << shownText(d, "txtName");
                    return false;
                }
    qWarning() << "the design has no box" << name;
    return false;
}

// Clicks the detail column of that name on the canvas; true when the property fields then show it.
bool clickColumn(ReportDesigner* d, const QString& name)
{
    const QVector<tav::ReportColumn>& columns = d->design().detail.columns;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].name == name) {
            if (!user::clickAt(d->surface(), d->surface()->columnRect(c).center()))
                return false;
            if (shownText(d, "txtName") == name)
                return true;
            qWarning() << "the click on column" << name << "shows" << shownText(d, "txtName");
            return false;
        }
    qWarning() << "the design has no column" << name;
    return false;
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT
    QString db;
    QTemporaryDir work;
    QString folder; // the template folder, inside work
    QString pdf;
    QString receiptNo;
    QString receiptCaption;

    void as(const QString& empl)
    {
        QVERIFY(!testdb::login(empl, testdb::env().demoPassword).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    void clearFolder()
    {
        QDir dir(folder);
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(f);
    }

    void ship(const QString& templateName)
    {
        QFile::remove(folder + templateName + QStringLiteral(".grf"));
        QVERIFY(QFile::copy(testdb::sourcePath(QStringLiteral("resources/rp/GoodsIn.grf")),
                            folder + templateName + QStringLiteral(".grf")));
        QFile::setPermissions(folder + templateName + QStringLiteral(".grf"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Types into a cell through the grid's editor and moves on with Enter (the grid starts a new line
    // once the last one holds something).
    static bool typeCell(frmGoodsIn& w, int row, const char* field, const QString& text)
    {
        return user::editCell(w.listGrid(), row, QString::fromLatin1(field), text);
    }

    // The receipt window on a saved and checked receipt of three lines, its working tables written.
    std::unique_ptr<frmGoodsIn> checkedReceipt()
    {
        auto w = std::make_unique<frmGoodsIn>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 700);
        w->show();
        QApplication::setActiveWindow(w.get());
        if (receiptNo.isEmpty()) {
            if (!user::click(w.get(), "cmdadd"))
                return nullptr;
            // the counter and the tray of the head office's store room, which a receipt must name
            if (!user::focus(w->Combo(2)) || !user::pick(w->Combo(2), QStringLiteral("D01010101")) ||
                !user::focus(w->Combo(3)) || !user::pick(w->Combo(3), QStringLiteral("D0101010101")))
                return nullptr;
            if (!typeCell(*w, 0, "goods_id", QStringLiteral("AUCH01")) ||
                !typeCell(*w, 0, "metal_wgt", QStringLiteral("12.5")) ||
                !typeCell(*w, 1, "goods_id", QStringLiteral("K18R01")) ||
                !typeCell(*w, 2, "goods_id", QStringLiteral("AGR001")) || !typeCell(*w, 2, "qty", QStringLiteral("4")))
                return nullptr;
            if (!user::click(w.get(), QStringLiteral("cmdsave")) || !w->Handler().isView())
                return nullptr;
            receiptNo = w->findChild<QWidget*>(QStringLiteral("txtData"))->property("text").toString();
            if (!user::click(w.get(), QStringLiteral("cmdcheck")))
                return nullptr;
        } else {
            w->ShowBill(receiptNo);
        }
        receiptCaption = w->windowTitle();
        return w;
    }

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        folder = work.path() + QStringLiteral("/rp/");
        QVERIFY(QDir().mkpath(folder));
        pdf = work.path() + QStringLiteral("/out.pdf");
        ReportHelper::SetReportFolder(folder);
        frmPrint::SetPrinterSetup([this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });
        db = testdb::createDatabase(QStringLiteral("demo"));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterGoodsInWindows();
        RegisterPrintingWindows();
        SetData::SetMessageTitle(S("金钻珠宝"));
    }

    void init()
    {
        as(QStringLiteral("E0010"));
        clearFolder();
        QFile::remove(pdf);
    }
    void cleanup() { closeAllPrintWindows(); }

    // Families are listed by exact file name, variants first, the base as "默认格式"; the list is
    // selected once, so a variant with an empty name cannot hold the window up.
    void templateFamilies()
    {
        for (const char* f : {"12-A.grf", "12-.grf", "123-B.grf", "12-C.GRF", "12.grf", "12x-D.grf"}) {
            QFile file(folder + QString::fromLatin1(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ReportHelper& rh = SharedReportHelper();
        QCOMPARE(rh.CreateReportFileName(QStringLiteral("GoodsIn")), folder + QStringLiteral("GoodsIn.grf"));
        QCOMPARE(rh.ReportVariantNames(QStringLiteral("12")), (QStringList{QString(), QStringLiteral("A")}));
        QComboBox combo;
        rh.GetReportListNameIntoCombo(&combo, QStringLiteral("12"));
        QCOMPARE(comboTexts(&combo), (QStringList{QString(), QStringLiteral("A"), S("默认格式")}));
        QCOMPARE(combo.currentIndex(), 0);
        rh.GetReportListNameIntoCombo(&combo, QStringLiteral("99"));
        QCOMPARE(comboTexts(&combo), QStringList{S("默认格式")});

        // a rename never loses a template: an existing name is refused and the old file stays
        QVERIFY(!rh.RenameReportVariant(QStringLiteral("12"), QStringLiteral("A"), QString()).isEmpty());
        QVERIFY(!rh.RenameReportVariant(QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("A")).isEmpty());
        QVERIFY(!rh.RenameReportVariant(QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("../A")).isEmpty());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("12-A.grf")));
        QCOMPARE(rh.RenameReportVariant(QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("B")), QString());
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("12-A.grf")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("12-B.grf")));
    }

    // The templates the program ships read without error.
    void shippedTemplatesLoad()
    {
        const QDir shipped(testdb::sourcePath(QStringLiteral("resources/rp")));
        const QStringList files = shipped.entryList({QStringLiteral("*.grf")}, QDir::Files);
        QVERIFY(files.contains(QStringLiteral("GoodsIn.grf")));
        for (const QString& f : files) {
            tav::Report rep;
            const tav::ReportResult r = rep.loadFromFile(shipped.filePath(f));
            QVERIFY2(r.ok, qPrintable(r.error));
            QVERIFY2(rep.parameterByName(QStringLiteral("billName")), qPrintable(f));
        }
    }

    // Every template the program ships shows a figure as the bill's window shows it: each date as
    // yyyy/mm/dd (with hh:mm:ss where it shows a time), each number the window's dictionary knows in
    // that number's format (money with its two decimals, weights with three, points with two …), and a
    // total under every column whose figures the window's grid footer adds up.
    void shippedTemplatesShowFiguresAsTheirWindows_data()
    {
        QTest::addColumn<QString>("file");
        const QDir shipped(testdb::sourcePath(QStringLiteral("resources/rp")));
        for (const QString& f : shipped.entryList({QStringLiteral("*.grf")}, QDir::Files))
            if (f != u"chart.grf")
                QTest::newRow(qPrintable(f)) << shipped.filePath(f);
    }
    void shippedTemplatesShowFiguresAsTheirWindows()
    {
        QFETCH(QString, file);
        tav::Report rep;
        QVERIFY(rep.loadFromFile(file).ok);
        const QString model = QFileInfo(file).completeBaseName().section(u'-', 0, 0);
        QString window = scalar(QStringLiteral("select form_name from tbBillModel where model = $1"), {model});
        if (window.isEmpty())
            window = QStringLiteral("frm") + model;
        const Helper& h = SharedHelper();
        for (const tav::ReportField& f : rep.design().fields) {
            if (f.type == tav::ReportFieldType::DateTime)
                QVERIFY2(f.format == u"yyyy/mm/dd" || f.format == u"yyyy/mm/dd hh:nn:ss", qPrintable(f.name + u' ' + f.format));
            const FieldConfig entry = h.GetFieldConfig(window, f.name);
            if (f.type != tav::ReportFieldType::Float || entry.controlType() != u"TDBNumber" || entry.FormatNo().isEmpty())
                continue;
            const QString shown = h.GetFromatString(entry.FormatNo());
            for (const char* v : {"2743.697", "-0.5", "1234567.0049", "7"}) {
                const tav::Decimal d = *tav::Decimal::parse(QString::fromLatin1(v));
                QCOMPARE(HelperFormats::FormatNumber(d, f.format), HelperFormats::FormatNumber(d, shown));
            }
        }
        for (const tav::ReportColumn& c : rep.design().detail.columns) {
            const FieldConfig entry = h.GetFieldConfig(window, c.dataField);
            if (!c.visible || entry.controlType() != u"TDBNumber"
                || !HelperFormats::IsSummedField(c.dataField, entry.FormatNo()))
                continue;
            bool totalled = !rep.design().reportFooters.isEmpty() && tav::totalUnder(rep.design().reportFooters.first(), c);
            for (const tav::ReportGroup& g : rep.design().detail.groups)
                for (const tav::ReportBox& b : g.footer.boxes)
                    totalled = totalled || b.alignColumn.compare(c.name, Qt::CaseInsensitive) == 0;
            QVERIFY2(totalled, qPrintable(c.dataField));
        }
    }

    void variantNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("A4") << true;
        QTest::newRow("chinese") << S("小票 80mm") << true;
        QTest::newRow("parent") << QStringLiteral("../x") << false;
        QTest::newRow("dots") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        QTest::newRow("control") << QStringLiteral("a\tb") << false;
        QTest::newRow("blank") << QStringLiteral("  ") << false;
    }
    void variantNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(ReportHelper::IsValidVariantName(name), valid);
    }

    // The shared parameter table: "companyName" first, then the pairs; applying it matches names
    // trimmed and without case, first entry first, and empties the table.
    void parameterTable()
    {
        ReportHelper& rh = SharedReportHelper();
        rh.ClearReportParams();
        rh.FillReportParams({QStringLiteral("bill_no"), QStringLiteral("001"), QStringLiteral("companyName"),
                             QStringLiteral("假公司"), QStringLiteral("remark"), QVariant()});
        QCOMPARE(rh.ReportParams(), (QStringList{QStringLiteral("companyName"), S("金钻珠宝"), QStringLiteral("bill_no"),
                                                 QStringLiteral("001"), QStringLiteral("companyName"), S("假公司"),
                                                 QStringLiteral("remark"), QString()}));
        tav::Report rep;
        rep.design().parameters = {{QStringLiteral(" COMPANYNAME "), QString()},
                                   {QStringLiteral("Bill_No"), QString()},
                                   {QStringLiteral("other"), QStringLiteral("kept")}};
        rh.SetReportParams(rep);
        QCOMPARE(rep.design().parameters[0].value, S("金钻珠宝"));
        QCOMPARE(rep.design().parameters[1].value, QStringLiteral("001"));
        QCOMPARE(rep.design().parameters[2].value, QStringLiteral("kept"));
        QVERIFY(rh.ReportParams().isEmpty());
    }

    // The print button of a checked receipt: the chooser, a preview with header, lines, totals and
    // check state as the server returned them, then printing at once to PDF.
    void checkedReceiptPreviewsAndPrints()
    {
        tav::ScopedRecordingDialogs rec;
        ship(QStringLiteral("GoodsIn"));
        auto w = checkedReceipt();
        QVERIFY2(w, qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select check_status from tbGoodsIn where bill_no = $1"), {receiptNo}),
                 QStringLiteral("1"));

        rec->clear();
        QVERIFY(user::click(w.get(), "cmdprint"));
        // the chooser deletes itself once it has handed over, so it is held by a guarded pointer
        QPointer<frmPrintBill> chooser = frmPrintBill::Instance();
        QVERIFY(chooser && chooser->isVisible());
        QCOMPARE(comboTexts(chooser->TemplateList()), QStringList{S("默认格式")});
        QCOMPARE(chooser->GetSelectedReportName(), QStringLiteral("GoodsIn"));
        QVERIFY(user::click(chooser, "PusPreview"));
        QVERIFY(chooser.isNull()); // it closed and went

        const QList<frmPrint*> open = printWindows();
        QCOMPARE(open.size(), 1);
        frmPrint* preview = open.first();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), SharedHelper().GetFormCaption(QStringLiteral("frmPrint")) + u'-' + receiptCaption);
        const tav::Report* rep = preview->CurrentReport();
        QVERIFY(rep);
        QCOMPARE(rep->recordCount(), 3);
        QVERIFY(preview->GRPrintViewer()->pageCount() >= 1);
        QCOMPARE(rep->parameterByName(QStringLiteral("billName"))->value, receiptCaption);
        QCOMPARE(rep->parameterByName(QStringLiteral("companyName"))->value, S("金钻珠宝"));

        const QStringList texts = pageTexts(*rep);
        QVERIFY(texts.contains(S("金钻珠宝")));
        QVERIFY(texts.contains(receiptNo));
        QVERIFY(texts.contains(S("已审核")));
        // static header texts and column titles in the receipt window's own words
        QVERIFY(texts.contains(S("入库单号")));
        QVERIFY(texts.contains(S("条码")));
        QVERIFY(!texts.contains(QStringLiteral("bill_no")));
        // every line, and the totals of the lines
        const tav::RecordSetPtr lines = SharedDataAccessor()->Execute(
            QStringLiteral("select ser_no from frmGoodsIn_Grid_view"), true);
        QVERIFY(lines && lines->count() == 3);
        for (int r = 0; r < lines->count(); ++r)
            QVERIFY2(texts.contains(lines->value(r, 0).toString()), qPrintable(lines->value(r, 0).toString()));
        const QString totalWgt = scalar(QStringLiteral("select to_char(sum(wgt), 'FM999999990.000') from tbGoodsIn_dtl where bill_no = $1"),
                                        {receiptNo});
        QVERIFY2(texts.contains(totalWgt), qPrintable(totalWgt));
        const QString totalQty = scalar(QStringLiteral("select trim(trailing '.' from trim(trailing '0' from sum(qty)::text)) "
                                                       "from tbGoodsIn_dtl where bill_no = $1"),
                                        {receiptNo});
        QVERIFY2(texts.contains(totalQty), qPrintable(totalQty));

        // unchecked: the working table follows, and so does the print
        preview->close();
        QVERIFY(user::click(w.get(), "cmduncheck"));
        QVERIFY(user::click(w.get(), "cmdprint"));
        // by the keyboard this time: Tab to 预览, and Enter presses it
        chooser = frmPrintBill::Instance();
        QVERIFY(chooser);
        chooser->activateWindow();
        QApplication::setActiveWindow(chooser);
        if (!chooser->isAncestorOf(user::focused()))
            chooser->focusWidget() ? chooser->focusWidget()->setFocus() : chooser->setFocus();
        for (int i = 0; i < 12 && user::focusedName() != u"PusPreview"; ++i)
            QVERIFY(user::press(Qt::Key_Tab));
        QCOMPARE(user::focusedName(), QStringLiteral("PusPreview"));
        QVERIFY(user::press(Qt::Key_Return));
        QCOMPARE(printWindows().size(), 1);
        QVERIFY(pageTexts(*printWindows().first()->CurrentReport()).contains(S("未审核")));
        printWindows().first()->close();
        QVERIFY(user::click(w.get(), "cmdcheck"));

        // printing at once: no dialog, a PDF, and no window left behind
        rec->clear();
        QVERIFY(user::click(w.get(), "cmdprint"));
        QVERIFY(user::click(frmPrintBill::Instance(), "PusPrint"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(printWindows().isEmpty());
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.read(5) == "%PDF-");
    }

    // A print that cannot start (the file the printer writes into cannot be written): 打印 of the
    // chooser names the file and why, and leaves the print window showing the bill it was to print,
    // never an empty preview; its 直接打印 failing the same way leaves the bill on it as it was. 导出PDF
    // to a place that cannot be written names the file, never a printer.
    void printThatCannotStartShowsTheBill()
    {
        tav::ScopedRecordingDialogs rec;
        ship(QStringLiteral("GoodsIn"));
        auto w = checkedReceipt();
        QVERIFY2(w, qPrintable(rec->texts().join(u'|')));
        // the printer: a file in a folder that is not there, which will not start as a missing printer
        const QString nowhere = work.path() + QStringLiteral("/no-such-folder/out.pdf");
        frmPrint::SetPrinterSetup([nowhere](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(nowhere);
        });
        const auto printerBack = qScopeGuard([this] {
            frmPrint::SetPrinterSetup([this](QPrinter& printer) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
            });
        });

        const QString notThere = S("无法写入文件“%1”：文件或目录不存在。").arg(nowhere);
        rec->clear();
        QVERIFY(user::click(w.get(), "cmdprint"));
        QVERIFY(user::click(frmPrintBill::Instance(), "PusPrint"));
        QCOMPARE(rec->texts(), QStringList{notThere});
        const QList<frmPrint*> open = printWindows();
        QCOMPARE(open.size(), 1);
        frmPrint* print = open.first();
        QVERIFY(print->isVisible());
        tav::ReportPrintViewer* viewer = print->GRPrintViewer();
        QVERIFY(viewer->pageCount() >= 1);
        QCOMPARE(viewer->pageLabel()->text(), QStringLiteral("1 / %1").arg(viewer->pageCount()));
        QVERIFY(viewer->preview()->pageCount() >= 1);
        QVERIFY(print->CurrentReport() && pageTexts(*print->CurrentReport()).contains(receiptNo));

        // the preview's own print at once, on a printer that will not start either
        viewer->printer()->setOutputFormat(QPrinter::PdfFormat);
        viewer->printer()->setOutputFileName(nowhere);
        const int pages = viewer->pageCount();
        rec->clear();
        QVERIFY(user::click(print, "cmdPrintNow"));
        QCOMPARE(rec->texts(), QStringList{notThere}); // said once, no empty box after it
        QCOMPARE(viewer->pageCount(), pages);
        QCOMPARE(viewer->pageLabel()->text(), QStringLiteral("1 / %1").arg(pages));
        QCOMPARE(viewer->preview()->pageCount(), pages);
        QVERIFY(!QFileInfo::exists(nowhere));

        // 导出PDF into a folder that is not there, and below a file: the file is named, and why
        const QString plain = work.path() + QStringLiteral("/plain");
        {
            QFile f(plain);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const std::pair<QString, QString> exports[] = {
            {nowhere, notThere},
            {plain + QStringLiteral("/out.pdf"),
             S("无法写入文件“%1/out.pdf”：路径中有一段不是目录。").arg(plain)}};
        for (const auto& [file, said] : exports) {
            rec->clear();
            rec->dialogActions.push_back(user::chooseFile(file));
            QVERIFY(user::click(print, "cmdExportPdf"));
            QCOMPARE(rec->dialogsShown, QStringList{QStringLiteral("PdfFileDialog")});
            QCOMPARE(rec->texts(), QStringList{said});
            QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
        }
        QVERIFY(!QFileInfo::exists(nowhere));
        QCOMPARE(QFileInfo(plain).size(), 0);
        // a file that can be written is written
        rec->clear();
        rec->dialogActions.push_back(user::chooseFile(pdf));
        QVERIFY(user::click(print, "cmdExportPdf"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(printhands::pdfText(pdf).contains(receiptNo));
        print->close();
    }

    // The demo's wholesale bill with the customer's own metal, printed by the clerk who made it and who
    // has no cost right: 5 g of his old gold at the bill's 560 comes off (2,800.00) and its labour of 3 a
    // gram goes on, each on the paper, so that the goods lines' total (货品合计) and the metal's
    // (来料合计) make 批发金额, as the bill books it.
    void wholesaleMetalCreditAddsUpOnPaper()
    {
        QVERIFY(QFile::copy(testdb::sourcePath(QStringLiteral("resources/rp/GoodsWholesale.grf")),
                            folder + QStringLiteral("GoodsWholesale.grf")));
        as(QStringLiteral("E0002"));
        QCOMPARE(scalar(QStringLiteral("select coalesce(max(r.allow_cost), 0) from tbEmployee e join tbRoleRight r "
                                       "on r.role_no = e.role_no and r.model_no = 'frmGoodsWholesale' where e.empl_no = 'E0002'")),
                 QStringLiteral("0"));
        tav::ScopedRecordingDialogs rec;
        auto w = std::make_unique<frmGoodsWholesale>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1400, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
        w->ShowBill(QStringLiteral("PF00000001"));
        QVERIFY(user::click(w.get(), "cmdedit"));
        QVERIFY(user::clickTab(w.get(), QStringLiteral("C1Tab1"), S("旧料")));
        tav::Grid* metal = w->GridNamed(QStringLiteral("listMetal"));
        QVERIFY(user::editCell(metal, 0, QStringLiteral("ser_no"), QStringLiteral("OLD-AU")));
        for (const auto& [field, text] : {std::pair{"store_name", "D02010101"}, std::pair{"box_name", "D0201010101"},
                                          std::pair{"wgt", "5"}, std::pair{"loss_rate", "0"}, std::pair{"return_wage", "3"}})
            QVERIFY2(user::editCell(metal, 0, QString::fromLatin1(field), QString::fromLatin1(text)), field);
        rec->clear();
        QVERIFY(user::click(w.get(), "cmdsave"));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        const double booked =
            scalar(QStringLiteral("select wholesale_amt from tbGoodsWholesale where bill_no = 'PF00000001'")).toDouble();
        const double goods =
            scalar(QStringLiteral("select sum(amt) from tbGoodsWholesale_dtl where bill_no = 'PF00000001'")).toDouble();
        QCOMPARE(booked, goods + 15 - 2800);

        QVERIFY(user::click(w.get(), "cmdprint"));
        QVERIFY(user::click(frmPrintBill::Instance(), "PusPrint"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        const QString text = printhands::pdfText(pdf);
        // the credit and the labour of the customer's metal stand on its line
        QVERIFY2(text.contains(QRegularExpression(S("来料 旧足金[^\\n]*5\\.000[^\\n]*560\\.00[^\\n]*-2,800\\.00[^\\n]*15\\.00"))),
                 qPrintable(text));
        // each part's lines make its subtotal; the subtotals make 批发金额
        std::optional<double> goodsTotal, metalTotal, due;
        double lines = 0, goodsLines = 0;
        for (const QString& line : printhands::linesFrom(text, {S("标签价"), S("金额")})) {
            const std::optional<double> amount = printhands::lineAmount(line);
            if (line.contains(S("货品合计"))) {
                goodsTotal = amount;
                goodsLines = lines;
                lines = 0;
            } else if (line.contains(S("来料合计"))) {
                metalTotal = amount;
            } else if (line.contains(S("批发金额"))) {
                due = amount;
                break;
            } else if (amount) {
                lines += *amount;
            }
        }
        QVERIFY2(goodsTotal && metalTotal && due, qPrintable(text));
        QCOMPARE(qRound64(goodsLines * 100), qRound64(*goodsTotal * 100));
        QCOMPARE(qRound64(*goodsTotal * 100), qRound64(goods * 100));
        QCOMPARE(qRound64(lines * 100), qRound64(*metalTotal * 100));
        QCOMPARE(qRound64(*metalTotal * 100), -278500);
        QCOMPARE(qRound64((*goodsTotal + *metalTotal) * 100), qRound64(*due * 100));
        QCOMPARE(qRound64(*due * 100), qRound64(booked * 100));
        w->close();
    }

    // The till receipt of a retail sale with a trade-in (the demo's first sale at 天河店, 4.9 g of old
    // gold taken at 580 a gram and 1 g of old platinum at 260): each trade-in line prints the price per
    // gram the shop paid as it is, and its amount as what it takes off the bill; the lines still add
    // up to the amount due, which is the bill's.
    void receiptPrintsATradeInsPricePaid()
    {
        for (const char* name : {"GoodsSale.grf", "GoodsSale-80mm.grf"})
            QVERIFY(QFile::copy(testdb::sourcePath(QStringLiteral("resources/rp/") + QLatin1String(name)),
                                folder + QLatin1String(name)));
        QString err;
        QVERIFY2(testdb::superScript(
                     db,
                     QStringLiteral(
                         "set role tavaro_owner;"
                         "insert into tbGoodsSale_metal (bill_no, seq_no, ser_no, goods_id, goods_name, wgt, "
                         "return_wgt, "
                         "                               sale_wgt, sale_prc, sum_wage, amt) values"
                         "  ('XS00000001', 1, 'OLD-AU', 'AU', '旧足金', 4.9, 4.9, 4.9, 580, 0, 2842),"
                         "  ('XS00000001', 2, 'OLD-PT', 'PT', '旧铂金', 1, 1, 1, 260, 0, 260);"
                         "update tbGoodsSale set sum_amt = sum_amt - 3102 where bill_no = 'XS00000001';"),
                     &err),
                 qPrintable(err));
        const auto restore = qScopeGuard([this] {
            testdb::superScript(
                db, QStringLiteral(
                        "set role tavaro_owner;"
                        "delete from tbGoodsSale_metal where bill_no = 'XS00000001';"
                        "update tbGoodsSale set sum_amt = sum_amt + 3102 where bill_no = 'XS00000001';"));
        });
        const double due =
            scalar(QStringLiteral("select sum_amt from tbGoodsSale where bill_no = 'XS00000001'")).toDouble();
        as(QStringLiteral("E0002"));
        tav::ScopedRecordingDialogs rec;
        auto w = std::make_unique<frmGoodsSale>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1280, 800);
        w->show();
        QApplication::setActiveWindow(w.get());
        w->ShowBill(QStringLiteral("XS00000001"));
        QVERIFY(user::click(w.get(), "cmdprint"));
        frmPrintBill* chooser = frmPrintBill::Instance();
        QVERIFY(chooser);
        QCOMPARE(chooser->GetSelectedReportName(), QStringLiteral("GoodsSale-80mm"));
        QVERIFY(user::click(chooser, "PusPrint"));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        const QString text = printhands::pdfText(pdf);
        // grams, the price paid, the labour, and the amount off the bill
        for (const char* line : {"4\\.900克\\s+580\\.00\\s+0\\.00\\s+-2,842\\.00",
                                 "1\\.000克\\s+260\\.00\\s+0\\.00\\s+-260\\.00"})
            QVERIFY2(text.contains(QRegularExpression(S(line))), qPrintable(S(line) + u'\n' + text));
        // the lines make the amount due printed under them, which is the bill's
        double lines = 0;
        std::optional<double> total;
        for (const QString& line : printhands::linesFrom(text, {S("品名"), S("金额")})) {
            const std::optional<double> amount = printhands::lineAmount(line);
            if (line.contains(S("应收金额"))) {
                total = amount;
                break;
            }
            if (amount)
                lines += *amount;
        }
        QVERIFY2(total, qPrintable(text));
        QCOMPARE(qRound64(*total * 100), qRound64(due * 100));
        QCOMPARE(qRound64(lines * 100), qRound64(due * 100));
        w->close();
    }

    // The preview as a shop uses it: the page count and the page buttons, the printer dialog printing
    // the receipt's lines on the PDF printer (Ctrl+P and the print button alike), a landscape page
    // set-up kept with the template and back when the template is opened again, Esc closing it.
    void previewPrintsAndKeepsPageSetup()
    {
        tav::ScopedRecordingDialogs rec;
        ship(QStringLiteral("GoodsIn"));
        auto w = checkedReceipt();
        QVERIFY2(w, qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::click(w.get(), "cmdprint"));
        QVERIFY(user::click(frmPrintBill::Instance(), "PusPreview"));
        QCOMPARE(printWindows().size(), 1);
        frmPrint* preview = printWindows().first();
        tav::ReportPrintViewer* viewer = preview->GRPrintViewer();
        QVERIFY(viewer->pageCount() >= 1);
        QCOMPARE(viewer->pageLabel()->text(), QStringLiteral("1 / %1").arg(viewer->pageCount()));
        QVERIFY(user::click(viewer, "cmdLastPage"));
        QCOMPARE(viewer->currentPage(), viewer->pageCount());
        QVERIFY(user::click(viewer, "cmdFirstPage"));
        QCOMPARE(viewer->currentPage(), 1);
        const qreal zoom = viewer->preview()->zoomFactor();
        QVERIFY(user::click(viewer, "cmdZoomIn"));
        QVERIFY(viewer->preview()->zoomFactor() > zoom);

        // the PDF printer is the printer this workstation has
        const tav::RecordSetPtr lines =
            SharedDataAccessor()->Execute(QStringLiteral("select ser_no from frmGoodsIn_Grid_view"), true);
        QVERIFY(lines && lines->count() == 3);
        for (const bool byKey : {true, false}) {
            QFile::remove(pdf);
            viewer->printer()->setOutputFormat(QPrinter::PdfFormat);
            viewer->printer()->setOutputFileName(pdf);
            rec->clear();
            rec->dialogActions.push_back(printhands::acceptPrintDialog());
            if (byKey) {
                QVERIFY(user::focus(viewer->preview()->findChild<QGraphicsView*>()));
                QVERIFY(user::press(Qt::Key_P, Qt::ControlModifier));
            } else {
                QVERIFY(user::click(viewer, "cmdPrint"));
            }
            QVERIFY(rec->dialogsShown.contains(QStringLiteral("PrintDialog")));
            const QString text = printhands::pdfText(pdf);
            QVERIFY2(text.contains(receiptNo), qPrintable(text));
            for (int r = 0; r < lines->count(); ++r)
                QVERIFY2(text.contains(lines->value(r, 0).toString()), qPrintable(lines->value(r, 0).toString()));
        }

        // landscape through the page set-up: the preview turns at once; the template file, which
        // every later print of this workstation reads, stays as it was unless the user says yes to
        // the question that names it and the new page
        QCOMPARE(preview->CurrentReport()->design().page.orientation, tav::ReportOrientation::Portrait);
        const auto fileBytes = [this] {
            QFile f(folder + QStringLiteral("GoodsIn.grf"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray shipped = fileBytes();
        QVERIFY(!shipped.isEmpty());
        const auto landscape = [](QDialog& d) {
            QVERIFY(user::click(&d, "optLandscape"));
            QVERIFY(user::type(&d, "txtLeftMargin", QStringLiteral("2.5")));
            QVERIFY(user::click(&d, "cmdOK"));
        };
        rec->clear();
        rec->dialogActions.push_back(landscape);
        rec->replies.push_back(tav::MsgReply::No);
        QVERIFY(user::click(viewer, "cmdPageSetup"));
        QVERIFY(rec->dialogsShown.contains(QStringLiteral("PageSetup")));
        QCOMPARE(preview->CurrentReport()->design().page.orientation, tav::ReportOrientation::Landscape);
        QCOMPARE(viewer->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(S("“GoodsIn”")) && rec->texts().first().contains(S("横向")) &&
                     rec->texts().first().contains(S("左2.5")),
                 qPrintable(rec->texts().join(u'|')));
        QCOMPARE(fileBytes(), shipped);
        // asked again and answered yes, the template keeps the page
        rec->dialogActions.push_back(landscape);
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(viewer, "cmdPageSetup"));
        QVERIFY(fileBytes() != shipped);
        QVERIFY(user::focus(viewer->preview()->findChild<QGraphicsView*>()));
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(printWindows().isEmpty());

        QVERIFY(user::click(w.get(), "cmdprint"));
        QVERIFY(user::click(frmPrintBill::Instance(), "PusPreview"));
        QCOMPARE(printWindows().size(), 1);
        const tav::ReportPageSettings page = printWindows().first()->CurrentReport()->design().page;
        QCOMPARE(page.orientation, tav::ReportOrientation::Landscape);
        QCOMPARE(page.leftMargin, 2.5);
        QCOMPARE(page.paperSize, 9);
        // only the page went into the file: its texts are still the field names the window translates
        tav::Report stored;
        QVERIFY(stored.loadFromFile(folder + QStringLiteral("GoodsIn.grf")).ok);
        QCOMPARE(stored.design().page.orientation, tav::ReportOrientation::Landscape);
        QVERIFY(stored.columnByName(QStringLiteral("ser_no")));
        QCOMPARE(stored.columnByName(QStringLiteral("ser_no"))->title, QStringLiteral("ser_no"));
        QCOMPARE(stored.parameterByName(QStringLiteral("billName"))->value, QString());
    }

    // A bill kind without a template: the chooser offers the base layout, which becomes the base
    // template drawn from the bill on screen, opens in the preview with the designer, and prints
    // the bill's lines.
    void newTemplateFromBaseLayout()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = checkedReceipt();
        QVERIFY2(w, qPrintable(rec->texts().join(u'|')));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("GoodsIn.grf")));
        QVERIFY(user::click(w.get(), "cmdprint"));
        frmPrintBill* chooser = frmPrintBill::Instance();
        QVERIFY(user::click(chooser, "PusNewTemplate")); // the chooser closes and goes
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("GoodsIn.grf")));
        QCOMPARE(printWindows().size(), 1);
        const tav::Report* rep = printWindows().first()->CurrentReport();
        QVERIFY(rep);
        QCOMPARE(rep->recordCount(), 3);
        QVERIFY(frmReportDesign::Instance() && frmReportDesign::Instance()->isVisible());
        QCOMPARE(frmReportDesign::Instance()->ReportName(), QStringLiteral("GoodsIn"));
        const QStringList texts = pageTexts(*rep);
        QVERIFY(texts.contains(receiptNo));
        QVERIFY(texts.contains(receiptCaption));
        // the header's words are the window's own, as in the shipped templates
        QVERIFY(texts.contains(S("入库单号")));
        // once the family has its template, the chooser offers no second base layout
        printWindows().first()->close();
        QVERIFY(user::click(w.get(), "cmdprint"));
        QVERIFY(!frmPrintBill::Instance()->findChild<QWidget*>(QStringLiteral("PusNewTemplate"))->isVisible());
    }

    // Every bill kind whose print button prints has a base template among the shipped ones.
    void everyPrintedBillHasATemplate()
    {
        tav::ScopedRecordingDialogs rec;
        // these windows' print buttons do nothing (coupon batches and the three policy bills)
        const QStringList silent{QStringLiteral("CashTicketManage"), QStringLiteral("GoodsPrice"),
                                 QStringLiteral("TempGoodsPrice"), QStringLiteral("Discount")};
        const QStringList models =
            scalar(QStringLiteral("select string_agg(model, ',' order by model) from tbBillModel where kind = 'bill'"))
                .split(u',', Qt::SkipEmptyParts);
        QVERIFY(models.size() > 30);
        const QDir shipped(testdb::sourcePath(QStringLiteral("resources/rp")));
        QStringList missing;
        for (const QString& model : models)
            if (!silent.contains(model) && !shipped.exists(model + QStringLiteral(".grf")))
                missing << model;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no base template: ") + missing.join(u' ')));
    }

    // Parameters reach the template whatever their case; a caller's own "companyName" never
    // replaces the company name.
    void parametersAndCompanyName()
    {
        ship(QStringLiteral("GoodsIn"));
        QFile file(folder + QStringLiteral("GoodsIn.grf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray xml = file.readAll();
        file.close();
        xml.replace("<parameter name=\"billName\"", "<parameter name=\" BILLNAME \"");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xml);
        file.close();

        tav::ScopedRecordingDialogs rec;
        QWidget caller;
        caller.setObjectName(QStringLiteral("frmGoodsIn"));
        auto* print = new frmPrint;
        print->ShowPrintForm(&caller, QStringLiteral("GoodsIn"), 0, QStringLiteral("GoodsIn"),
                             {QStringLiteral("companyName"), S("假公司"), QStringLiteral("billName"), S("入库单")});
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(print->ReportParameterList(),
                 (QStringList{QStringLiteral("companyName"), S("金钻珠宝"), QStringLiteral("companyName"), S("假公司"),
                              QStringLiteral("billName"), S("入库单")}));
        const tav::Report* rep = print->CurrentReport();
        QVERIFY(rep);
        QCOMPARE(rep->parameterByName(QStringLiteral("companyName"))->value, S("金钻珠宝"));
        QCOMPARE(rep->design().parameters.last().name, QStringLiteral(" BILLNAME "));
        QCOMPARE(rep->design().parameters.last().value, S("入库单"));

        // a label print passes no pairs: the list holds the company name alone
        auto* labels = new frmPrint;
        labels->ShowForm(&caller, QStringLiteral("GoodsIn"), {});
        QCOMPARE(labels->ReportParameterList(), (QStringList{QStringLiteral("companyName"), S("金钻珠宝")}));
    }

    // A family with variants preselects its first variant; without variants "默认格式"; without any
    // file both buttons show the message, print nothing and leave no window.
    void chooserFamilies()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget caller;
        caller.setObjectName(QStringLiteral("frmGoodsIn"));
        caller.setWindowTitle(S("入库单"));
        frmPrintBill* chooser = frmPrintBill::Instance();

        for (const char* button : {"PusPreview", "PusPrint"}) {
            rec->clear();
            frmPrintBill::Instance()->ShowForm(&caller, QStringLiteral("GoodsIn"), QStringLiteral("billName"), S("入库单"));
            QVERIFY(user::click(frmPrintBill::Instance(), QString::fromLatin1(button)));
            QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("report.file.noExists"))});
            QCOMPARE(rec->shown.front().request.icon, tav::MsgIcon::Critical);
            QVERIFY(printWindows().isEmpty());
            QVERIFY(!QFileInfo::exists(pdf));
        }

        ship(QStringLiteral("GoodsIn"));
        chooser = frmPrintBill::Instance();
        chooser->ShowForm(&caller, QStringLiteral("GoodsIn"), QStringLiteral("billName"), S("入库单"));
        QCOMPARE(comboTexts(chooser->TemplateList()), QStringList{S("默认格式")});
        ship(QStringLiteral("GoodsIn-A4"));
        ship(QStringLiteral("GoodsIn-B5"));
        chooser->ShowForm(&caller, QStringLiteral("GoodsIn"), QStringLiteral("billName"), S("入库单"));
        QCOMPARE(comboTexts(chooser->TemplateList()),
                 (QStringList{QStringLiteral("A4"), QStringLiteral("B5"), S("默认格式")}));
        QCOMPARE(chooser->GetSelectedReportName(), QStringLiteral("GoodsIn-A4"));
        QVERIFY(user::pick(chooser->TemplateList(), QStringLiteral("B5")));
        QVERIFY(user::click(chooser, "PusPreview"));
        QCOMPARE(printWindows().size(), 1);
        QCOMPARE(printWindows().first()->TemplateList()->currentText(), QStringLiteral("B5"));
        QCOMPARE(printWindows().first()->GetSelectedReportName(), QStringLiteral("GoodsIn-B5"));
    }

    // Deleting removes only the chosen variant's file and reloads the list; "默认格式" deletes
    // nothing and asks nothing.
    void deleteVariant()
    {
        tav::ScopedRecordingDialogs rec;
        ship(QStringLiteral("GoodsIn"));
        ship(QStringLiteral("GoodsIn-A4"));
        ship(QStringLiteral("GoodsIn-B5"));
        QWidget caller;
        auto* print = new frmPrint;
        print->ShowForm(&caller, QStringLiteral("GoodsIn"), {});
        QCOMPARE(print->GetSelectedReportName(), QStringLiteral("GoodsIn-A4"));

        rec->replies.push_back(tav::MsgReply::No);
        QVERIFY(user::click(print, "cmdDeleteModule"));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().BuildMessage(QStringLiteral("report.dele.prompt"), {QStringLiteral("A4")})});
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("GoodsIn-A4.grf")));

        rec->clear();
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(print, "cmdDeleteModule"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("GoodsIn-A4.grf")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("GoodsIn-B5.grf")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("GoodsIn.grf")));
        QCOMPARE(comboTexts(print->TemplateList()), (QStringList{QStringLiteral("B5"), S("默认格式")}));
        QVERIFY(print->CurrentReport());

        rec->clear();
        QVERIFY(user::pick(print->TemplateList(), S("默认格式")));
        QVERIFY(user::click(print, "cmdDeleteModule"));
        QVERIFY(rec->texts().isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // The designer: edits saved and loaded again keep their values; save-as writes a variant the
    // list shows; a name that leaves the folder is refused; closing the print window first, then
    // Save or Exit, neither crashes nor loses the file.
    // The designer's page set-up: paper, orientation and margins go into the design and are saved
    // with the template.
    void designerPageSetup()
    {
        tav::ScopedRecordingDialogs rec;
        ship(QStringLiteral("GoodsIn"));
        // the receipt on screen writes the working tables the report reads
        auto caller = checkedReceipt();
        QVERIFY2(caller, qPrintable(rec->texts().join(u'|')));
        QPointer<frmPrint> print = new frmPrint;
        print->ShowForm(caller.get(), QStringLiteral("GoodsIn"), {});
        QVERIFY(user::click(print.data(), "cmdDesignModule"));
        frmReportDesign* design = frmReportDesign::Instance();
        QVERIFY(design && design->isVisible());
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::pick(&d, "cmbPaper", QStringLiteral("A5")));
            QVERIFY(user::click(&d, "optLandscape"));
            QVERIFY(user::type(&d, "txtTopMargin", QStringLiteral("0.8")));
            QVERIFY(user::click(&d, "cmdOK"));
        });
        QVERIFY(user::click(design, "cmdPageSetup"));
        QCOMPARE(design->Designer()->design().page.paperSize, 11);
        // a cancelled set-up changes nothing
        rec->dialogActions.push_back([](QDialog& d) {
            QVERIFY(user::click(&d, "optPortrait"));
            QVERIFY(user::click(&d, "cmdCancel"));
        });
        QVERIFY(user::click(design, "cmdPageSetup"));
        QVERIFY(user::click(design, "cmdSave"));
        tav::Report stored;
        QVERIFY(stored.loadFromFile(folder + QStringLiteral("GoodsIn.grf")).ok);
        QCOMPARE(stored.design().page.paperSize, 11);
        QCOMPARE(stored.design().page.paperWidth, 14.8);
        QCOMPARE(stored.design().page.orientation, tav::ReportOrientation::Landscape);
        QCOMPARE(stored.design().page.topMargin, 0.8);
        if (print)
            print->close();
    }

    void designer()
    {
        tav::ScopedRecordingDialogs rec;
        ship(QStringLiteral("GoodsIn"));
        auto caller = checkedReceipt();
        QVERIFY2(caller, qPrintable(rec->texts().join(u'|')));
        QPointer<frmPrint> print = new frmPrint;
        print->ShowForm(caller.get(), QStringLiteral("GoodsIn"), {});
        QVERIFY(user::click(print, "cmdDesignModule"));
        frmReportDesign* design = frmReportDesign::Instance();
        QVERIFY(design);
        design->resize(1400, 900); // the user makes room for the whole canvas
        QCOMPARE(design->ReportName(), QStringLiteral("GoodsIn"));
        ReportDesigner* d = design->Designer();

        QVERIFY(clickBox(d, QStringLiteral("Remark")));
        QVERIFY(user::type(design, QStringLiteral("numLeft"), QStringLiteral("2.5")));
        QVERIFY(user::type(design, QStringLiteral("numWidth"), QStringLiteral("10")));
        QVERIFY(user::type(design, QStringLiteral("numFontSize"), QStringLiteral("11")));
        QVERIFY(user::click(design, QStringLiteral("chkBold")));
        auto* align = design->findChild<QComboBox*>(QStringLiteral("cmbAlignment"));
        QVERIFY(user::pick(align, align->itemText(align->findData(int(Qt::AlignRight | Qt::AlignVCenter)))));
        QVERIFY(user::type(design, QStringLiteral("txtColor"), QStringLiteral("#aa0000")));
        QVERIFY(clickBox(d, QStringLiteral("lblRemark")));
        QVERIFY(user::type(design, QStringLiteral("txtText"), S("说明")));
        // a box dragged on the canvas: picked by the press, its place follows in the fields
        QVERIFY(clickBox(d, QStringLiteral("Title")));
        const QRect title = d->surface()->boxRect(d->selection().section, d->selection().index);
        QVERIFY(user::drag(d->surface(), title.center(), title.center() + QPoint(0, 8)));
        QCOMPARE(shownText(d, "txtName"), QStringLiteral("Title"));
        QCOMPARE(design->findChild<QDoubleSpinBox*>(QStringLiteral("numTop"))->value(), 0.2);
        // columns added, moved and removed; a group added
        QVERIFY(clickColumn(d, QStringLiteral("goods_name")));
        QVERIFY(user::pick(design, QStringLiteral("cmbField"), QStringLiteral("box_name")));
        QVERIFY(user::click(design, QStringLiteral("cmdAddColumn")));
        QVERIFY(user::click(design, QStringLiteral("cmdColumnLeft")));
        QVERIFY(clickColumn(d, QStringLiteral("kind_name")));
        QVERIFY(user::click(design, QStringLiteral("cmdRemoveColumn")));
        QVERIFY(user::pick(design, QStringLiteral("cmbField"), QStringLiteral("metal_name")));
        QVERIFY(user::click(design, QStringLiteral("cmdAddGroup")));

        rec->clear();
        QVERIFY(user::click(design, QStringLiteral("cmdSave")));
        QCOMPARE(rec->texts(), QStringList{SharedHelper().GetMessage(QStringLiteral("report.save.success"))});
        tav::Report saved;
        QVERIFY(saved.loadFromFile(folder + QStringLiteral("GoodsIn.grf")).ok);
        const tav::ReportBox* remark = saved.boxByName(QStringLiteral("Remark"));
        QVERIFY(remark);
        QCOMPARE(remark->left, 2.5);
        QCOMPARE(remark->width, 10.0);
        QCOMPARE(remark->fontSize, 11.0);
        QVERIFY(remark->bold);
        QCOMPARE(remark->alignment, int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(remark->color, QColor(0xaa, 0, 0));
        QCOMPARE(saved.boxByName(QStringLiteral("lblRemark"))->text, S("说明"));
        QCOMPARE(saved.boxByName(QStringLiteral("Title"))->top, 0.2);
        QStringList columns;
        for (const tav::ReportColumn& c : saved.design().detail.columns)
            columns << c.name;
        QCOMPARE(columns, (QStringList{"seq_no", "ser_no", "goods_id", "box_name", "goods_name", "metal_name", "qty", "wgt",
                                       "metal_wgt", "label_prc"}));
        QCOMPARE(saved.design().detail.groups.size(), 1);
        QCOMPARE(saved.design().detail.groups[0].byFields, QStringList{QStringLiteral("metal_name")});
        // the preview shows the saved design
        QCOMPARE(print->CurrentReport()->boxByName(QStringLiteral("lblRemark"))->text, S("说明"));

        // save as: a name outside the folder is refused, a good one writes a variant
        QFile outside(work.path() + QStringLiteral("/x.grf"));
        rec->clear();
        rec->inputs.push_back(QStringLiteral("../x"));
        QVERIFY(user::click(design, QStringLiteral("cmdSaveAs")));
        QCOMPARE(rec->texts(), (QStringList{SharedHelper().GetMessage(QStringLiteral("report.saveAs.prompt")),
                                            SharedHelper().BuildMessage(QStringLiteral("report.saveAs.invalidName"),
                                                                        {QStringLiteral("../x")})}));
        QVERIFY(!outside.exists());
        QCOMPARE(design->ReportName(), QStringLiteral("GoodsIn"));
        rec->clear();
        rec->inputs.push_back(QString());
        QVERIFY(user::click(design, QStringLiteral("cmdSaveAs")));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        rec->inputs.push_back(QStringLiteral("A4"));
        QVERIFY(user::click(design, QStringLiteral("cmdSaveAs")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("GoodsIn-A4.grf")));
        QCOMPARE(design->ReportName(), QStringLiteral("GoodsIn-A4"));
        SharedReportHelper().GetReportListNameIntoCombo(print->TemplateList(), QStringLiteral("GoodsIn"));
        QCOMPARE(comboTexts(print->TemplateList()), (QStringList{QStringLiteral("A4"), S("默认格式")}));

        // exit: the print window loads the template from its file
        QVERIFY(clickBox(design->Designer(), QStringLiteral("lblRemark")));
        QVERIFY(user::type(design, QStringLiteral("txtText"), S("未保存")));
        QVERIFY(user::click(design, QStringLiteral("cmdExit")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmReportDesign::Instance());
        QCOMPARE(print->CurrentReport()->boxByName(QStringLiteral("lblRemark"))->text, S("说明"));

        // the print window closed while the designer is open: Save writes, Exit just closes
        QVERIFY(user::click(print, "cmdDesignModule"));
        design = frmReportDesign::Instance();
        QVERIFY(design);
        design->resize(1400, 900);
        print->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(print.isNull());
        QVERIFY(clickBox(design->Designer(), QStringLiteral("lblRemark")));
        QVERIFY(user::type(design, QStringLiteral("txtText"), S("关闭后保存")));
        rec->clear();
        QCOMPARE(design->ReportName(), QStringLiteral("GoodsIn-A4"));
        QVERIFY(user::click(design, QStringLiteral("cmdSave")));
        tav::Report again;
        QVERIFY(again.loadFromFile(folder + QStringLiteral("GoodsIn-A4.grf")).ok);
        QCOMPARE(again.boxByName(QStringLiteral("lblRemark"))->text, S("关闭后保存"));
        QVERIFY(user::click(design, QStringLiteral("cmdExit")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmReportDesign::Instance());
        QVERIFY(printWindows().isEmpty());
    }

    // A chart box in a design shows as a framed placeholder with its caption.
    void designerShowsChartPlaceholder()
    {
        tav::ReportDesign design;
        tav::ReportSection header;
        tav::ReportBox chart;
        chart.kind = tav::ReportBoxKind::Chart;
        chart.name = QStringLiteral("chartbar");
        chart.text = S("销售图");
        chart.width = 6;
        chart.height = 3;
        header.height = 4;
        header.boxes = {chart};
        design.reportHeaders = {header};
        ReportDesigner d;
        d.setDesign(design);
        d.resize(900, 500);
        const QRect r = d.surface()->boxRect({tav::ReportSectionKind::ReportHeader, 0}, 0);
        QCOMPARE(r.width(), int(6 * DesignSurface::PixelsPerCm));
        QImage image(d.surface()->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        d.surface()->render(&image);
        QCOMPARE(QColor(image.pixel(r.left(), r.center().y())), QColor(Qt::black)); // its frame
        d.show();
        QVERIFY(clickBox(&d, QStringLiteral("chartbar")));
    }
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
