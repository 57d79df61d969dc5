// No English word and no field name where the user reads Chinese: every window the program opens by
// name, dressed from the demo database's field dictionary, and every shipped print template show no
// caption, button, header or label made only of ASCII letters, digits and underscores. The few texts
// that are meant so are listed with their reason.
#include "FormRegistry.h"
#include "Grid.h"
#include "UserInput.h"
#include "frmCheckUser.h"
#include "frmGoodsCheckStockDiff.h"
#include "frmGoodsSaleCash.h"
#include "frmGoodsSaleMetal.h"
#include "frmGoodsSaleSerNo.h"
#include "frmGridListSet.h"
#include "frmMaterialStockShow.h"
#include "frmQueryGoodsMove.h"
#include "frmupdate.h"
#include "GridColumn.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "ReportHelper.h"
#include "WindowWalk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTableView>
#include <QTreeView>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>

#include <functional>

namespace {

// Texts meant to be read as they are.
const QStringList Deliberate = {
    QStringLiteral("frmAdvanceConditon"), // the advanced condition dialog's title, as its users know it
    QStringLiteral("QQ"), QStringLiteral("MSN"), // the member card's messenger numbers, named as the services are
};

bool identifierOnly(const QString& text)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    const QString t = QString(text).remove(u'&').trimmed();
    return identifier.match(t).hasMatch() && !number.match(t).hasMatch() && !Deliberate.contains(t);
}

// What the user reads in a shown window: its title, labels, buttons, frame titles, tabs and the
// headers of its lists.
QStringList visibleTexts(QWidget* window)
{
    QStringList texts{window->windowTitle()};
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->textFormat() != Qt::RichText)
            texts << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            texts << box->title();
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        else if (auto* grid = qobject_cast<tav::Grid*>(w))
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (grid->isColumnVisible(c))
                    texts << grid->column(c)->caption();
            }
        else if (auto* table = qobject_cast<QTableView*>(w); table && !qobject_cast<tav::Grid*>(w->parentWidget())) {
            QHeaderView* header = table->horizontalHeader();
            if (!table->model() || header->isHidden())
                continue;
            for (int c = 0; c < table->model()->columnCount(); ++c)
                if (!header->isSectionHidden(c))
                    texts << table->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    return texts;
}

// Captions a shown grid gives to more than one visible column: a code and its name both headed
// "托盘" read as one column twice.
QStringList repeatedCaptions(QWidget* window)
{
    QStringList repeated;
    for (auto* grid : window->findChildren<tav::Grid*>()) {
        if (!grid->isVisibleTo(window))
            continue;
        QStringList seen;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (!grid->isColumnVisible(c))
                continue;
            const QString caption = grid->column(c)->caption().trimmed();
            if (caption.isEmpty())
                continue;
            if (seen.contains(caption))
                repeated << grid->objectName() + u':' + caption;
            seen << caption;
        }
    }
    return repeated;
}

QStringList englishIn(QWidget* window)
{
    QStringList english;
    for (const QString& text : visibleTexts(window))
        if (identifierOnly(text))
            english << text;
    return english;
}

// A Latin word of two letters or more: what Qt's own dialogs show untranslated ("OK", "Print",
// "Options >>"); digits, signs and paper sizes such as "A4" are no words.
QStringList latinWordsIn(QWidget* dialog)
{
    static const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{2,}\\b"));
    // names that are the same in every language: the printer of PDF files, the units
    static const QStringList names = {QStringLiteral("PDF"), QStringLiteral("mm"), QStringLiteral("cm"),
                                      QStringLiteral("in"), QStringLiteral("pt")};
    QStringList found;
    for (const QString& text : visibleTexts(dialog)) {
        auto it = word.globalMatch(QString(text).remove(u'&'));
        while (it.hasNext()) {
            const QString w = it.next().captured();
            if (!names.contains(w))
                found << text;
        }
    }
    return found;
}

// The side dialogs the registered windows open for a line, a coupon, a member, a serial and so on,
// as the user meets them. Each maker gives a new dialog, or one the program keeps for reuse.
using DialogMaker = std::function<QWidget*()>;

QWidget* created(const char* name) { return FormRegistry::instance().Create(QString::fromLatin1(name)); }
QWidget* registered(const char* name) { return FormRegistry::instance().Window(QString::fromLatin1(name)); }

// The shown top-level window of that object name; nullptr when none.
// An unchecked transfer of the demo shops, shown in its window as a user opens it from the home page.
QWidget* shownTransfer(const QString& db)
{
    static bool added = false;
    if (!added)
        added = testdb::superScript(db, QStringLiteral(
            "insert into tbGoodsMove (bill_no, bill_date, dept_no, out_dept_no, in_dept_no, remark, check_status, "
            "create_man, create_date) values ('DB09999999', localtimestamp(0), 'D020101', 'D020101', 'D020201', "
            "'', 0, 'ADMIN', localtimestamp(0));"));
    QWidget* bill = registered("frmGoodsMove");
    bill->resize(1280, 760);
    bill->show();
    QMetaObject::invokeMethod(bill, "ShowBill", Qt::DirectConnection, Q_ARG(QString, QStringLiteral("DB09999999")));
    QCoreApplication::processEvents();
    return bill;
}

// The print button of the shown transfer, then (with `preview`) the chooser's preview button: the
// window the user sees next.
QWidget* printedTransfer(const QString& db, bool preview)
{
    QWidget* bill = shownTransfer(db);
    user::command(bill, QStringLiteral("cmdprint"));
    QWidget* chooser = user::shownWindow(QStringLiteral("frmPrintBill"));
    if (!preview || !chooser)
        return chooser;
    user::click(chooser, QStringLiteral("PusPreview"));
    return user::shownWindow(QStringLiteral("frmPrint"));
}

} // namespace

Q_DECLARE_METATYPE(DialogMaker)

class TestWindowTexts : public QObject
{
    Q_OBJECT
    QString db;
    QTemporaryDir reports;

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        RegisterAllWindows();
        // the transfer's shipped template, in a report folder of the test's own
        QVERIFY(reports.isValid());
        QVERIFY(QFile::copy(QStringLiteral(TAVARO_SOURCE_DIR "/resources/rp/GoodsMove.grf"),
                            reports.filePath(QStringLiteral("GoodsMove.grf"))));
        ReportHelper::SetReportFolder(reports.path() + u'/');
    }

    void cleanupTestCase()
    {
        FormRegistry::instance().Clear();
    }

    void everyWindowSpeaksChinese_data()
    {
        QTest::addColumn<QString>("form");
        for (const QString& form : FormRegistry::FormNames())
            if (FormRegistry::instance().IsRegistered(form))
                QTest::addRow("%s", qPrintable(form)) << form;
    }

    void everyWindowSpeaksChinese()
    {
        QFETCH(QString, form);
        // the field-dictionary editor lists the dictionary's own columns by their field names, which
        // are what its administrator edits
        if (form == u"frmFieldName")
            QSKIP("the dictionary editor's columns are field names by design");
        tav::ScopedRecordingDialogs rec;
        QWidget* window = FormRegistry::instance().Window(form);
        QVERIFY2(window, qPrintable(rec->texts().join(u'|')));
        window->resize(1280, 760);
        window->show();
        QCoreApplication::processEvents();
        QStringList english;
        for (const QString& text : visibleTexts(window))
            if (identifierOnly(text))
                english << text;
        const QStringList repeated = repeatedCaptions(window);
        window->close();
        QCoreApplication::processEvents();
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
        QVERIFY2(repeated.isEmpty(), qPrintable(QStringLiteral("one caption over two columns: ") + repeated.join(QStringLiteral(", "))));
    }

    void everyDialogSpeaksChinese_data()
    {
        QTest::addColumn<DialogMaker>("make");
        QTest::addRow("line") << DialogMaker([] { return new frmGoodsSaleSerNo; });
        QTest::addRow("coupon") << DialogMaker([] { return new frmGoodsSaleCash; });
        QTest::addRow("trade-in") << DialogMaker([] { return new frmGoodsSaleMetal; });
        QTest::addRow("settlement") << DialogMaker([] { return registered("frmGoodsSaleAccount"); });
        QTest::addRow("salesman") << DialogMaker([] { return registered("frmGoodsSaleMan"); });
        QTest::addRow("return") << DialogMaker([] {
            // dressed as the sale opens it, for a grid that takes lines
            static tav::Grid lines;
            lines.setAllowUpdate(true);
            QWidget* dialog = registered("frmGoodsSaleReturn");
            QMetaObject::invokeMethod(dialog, "ShowForm", Qt::DirectConnection, Q_ARG(tav::Grid*, &lines),
                                      Q_ARG(QString, QStringLiteral("D020101")), Q_ARG(QString, QString()));
            return dialog;
        });
        QTest::addRow("supervisor") << DialogMaker([] { return &frmCheckUser::instance(); });
        QTest::addRow("member picker") << DialogMaker([] { return registered("frmQueryVIP"); });
        QTest::addRow("stock picker") << DialogMaker([] { return created("frmGoodsStockShow"); });
        QTest::addRow("material picker") << DialogMaker([] { return new frmMaterialStockShow; });
        QTest::addRow("serial filter") << DialogMaker([] { return created("frmSerFilter"); });
        QTest::addRow("incoming list") << DialogMaker([] { return &frmQueryGoodsMove::Instance(); });
        QTest::addRow("differences") << DialogMaker([] { return new frmGoodsCheckStockDiff; });
        QTest::addRow("snapshot") << DialogMaker([] { return registered("frmGoodsHistoryStock"); });
        QTest::addRow("column settings") << DialogMaker([] {
            // over a grid of a window, so that its lists and tabs show
            auto* dialog = new frmGridListSet;
            if (auto* grid = registered("frmGoodsMove")->findChild<tav::Grid*>(QStringLiteral("listGrid")))
                dialog->PrepareForm(*grid);
            return dialog;
        });
        QTest::addRow("advanced condition") << DialogMaker([] { return created("frmAdvanceConditon"); });
        QTest::addRow("template chooser") << DialogMaker([this] { return printedTransfer(db, false); });
        QTest::addRow("print window and preview") << DialogMaker([this] { return printedTransfer(db, true); });
    }

    // Titles, buttons, labels and headers of every side dialog: none is a class name, a field name or
    // an English word (the title a dialog gives itself is kept when its module has no caption).
    void everyDialogSpeaksChinese()
    {
        QFETCH(DialogMaker, make);
        tav::ScopedRecordingDialogs rec;
        QWidget* dialog = make();
        QVERIFY2(dialog, qPrintable(rec->texts().join(u'|')));
        dialog->show();
        QCoreApplication::processEvents();
        const QString title = dialog->windowTitle();
        const QStringList english = englishIn(dialog);
        dialog->hide();
        QCoreApplication::processEvents();
        QVERIFY2(!title.trimmed().isEmpty(), "the dialog has no title");
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
    }

    // Qt's own dialogs speak Chinese as the program's do: the check's confirmation (a real message box
    // of the program's dialog seam, answered No), the printer dialog, the page set-up and a file choice.
    void qtDialogsSpeakChinese()
    {
        QStringList english;
        QStringList confirmButtons;
        {
            // the check of a shown bill asks before it checks
            QWidget* bill = shownTransfer(db);
            auto* check = bill->findChild<QAbstractButton*>(QStringLiteral("cmdcheck"));
            QVERIFY(check);
            bool asked = false;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                asked = true;
                for (QAbstractButton* b : box->buttons())
                    confirmButtons << b->text();
                english << latinWordsIn(box);
                box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click() : box->reject();
            });
            QVERIFY2(check->isEnabled(), "the demo's unchecked transfer is not shown");
            QVERIFY(user::click(check));
            QVERIFY2(asked, "no confirmation was shown");
            QVERIFY2(confirmButtons.contains(QStringLiteral("否(&N)")) || confirmButtons.contains(QStringLiteral("否")),
                     qPrintable(confirmButtons.join(u',')));
            bill->close();
        }
        QPrinter printer;
        QPrintDialog print(&printer);
        QPageSetupDialog page(&printer);
        QFileDialog files(nullptr, QStringLiteral("导入"), QDir::tempPath(), QStringLiteral("Excel (*.xlsx)"));
        files.setOption(QFileDialog::DontUseNativeDialog);
        for (QDialog* dialog : std::initializer_list<QDialog*>{&print, &page, &files}) {
            dialog->show();
            QCoreApplication::processEvents();
            english << latinWordsIn(dialog);
            dialog->hide();
        }
        english.removeAll(QStringLiteral("Excel (*.xlsx)")); // the file kind as the program names it
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
    }

    // Qt's file dialog as the upload window opens it: the list of a folder in its detail view names a
    // folder's kind, a file's kind and the dates in Chinese, not "Folder", "executable" or "15 Dec".
    void uploadFileDialogSpeaksChinese()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("archive")));
        QFile archive(folder.filePath(QStringLiteral("update.rar"))); // what the first filter lists
        QVERIFY(archive.open(QIODevice::WriteOnly));
        archive.close();
        frmupdate upload;
        upload.show();
        QStringList english;
        QStringList rows;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            QFileDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                    dialog = d;
            if (!dialog)
                return;
            opened = true;
            // the user goes to the folder by typing it and switches to the detail view
            user::type(dialog, QStringLiteral("fileNameEdit"), folder.path());
            user::press(Qt::Key_Return);
            user::click(dialog, QStringLiteral("detailModeButton"));
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            // the list, then the kinds and dates, come from the file dialog's own thread: waited for as
            // long as a loaded machine may take
            const auto listed = [&] {
                const QAbstractItemModel* m = view->model();
                if (m->rowCount(view->rootIndex()) < 2)
                    return false;
                for (int r = 0; r < m->rowCount(view->rootIndex()); ++r)
                    for (int c : {2, 3})
                        if (m->index(r, c, view->rootIndex()).data().toString().isEmpty())
                            return false;
                return true;
            };
            if (view && QTest::qWaitFor(listed, 60000)) {
                for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                    QStringList cells;
                    for (int c = 1; c < view->model()->columnCount(view->rootIndex()); ++c)
                        if (!view->isColumnHidden(c))
                            cells << view->model()->index(r, c, view->rootIndex()).data().toString();
                    rows << cells.join(u'|');
                }
            }
            english << latinWordsIn(dialog);
            dialog->reject();
        });
        QVERIFY(user::click(&upload, QStringLiteral("Command2")));
        QVERIFY2(opened, "the upload window opened no file dialog");
        QCOMPARE(rows.size(), 2);
        // a word, not a kind's own abbreviation ("RAR 归档文件")
        static const QRegularExpression word(QStringLiteral("\\b[A-Za-z][a-z]+\\b"));
        for (const QString& row : rows)
            if (row.contains(word))
                english << row;
        // the filters are the upload window's own texts and stay as they are
        english.removeIf([](const QString& t) { return t.contains(QLatin1String("Files")); });
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" ; "))));
    }

    // A template's static texts outside its report header print as they are written (the print
    // window translates only the header's through the field dictionary): none may be a field name.
    void everyTemplateSpeaksChinese()
    {
        const QDir folder(QStringLiteral(TAVARO_SOURCE_DIR "/resources/rp"));
        const QStringList files = folder.entryList({QStringLiteral("*.grf")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        QStringList english;
        for (const QString& name : files) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QXmlStreamReader xml(&file);
            QString section;
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"section")
                    section = xml.attributes().value(QLatin1String("kind")).toString();
                else if (xml.isEndElement() && xml.name() == u"section")
                    section.clear();
                else if (xml.isStartElement() && xml.name() == u"box" && xml.attributes().value(QLatin1String("kind")) == u"0"
                         && !section.isEmpty() && section != u"reportHeader") {
                    const QString text = xml.attributes().value(QLatin1String("text")).toString();
                    if (identifierOnly(text))
                        english << name + u':' + text;
                }
            }
            QVERIFY2(!xml.hasError(), qPrintable(name + u' ' + xml.errorString()));
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
