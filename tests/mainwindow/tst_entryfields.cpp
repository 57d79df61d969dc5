// Every window the program registers at start-up, and every dialog the windows open, opened as a
// user opens it: in the mode where he enters data (New pressed, or the window as it opens when it has
// no New), each field he types or picks into is shown, enabled, writable and reached by Tab in the
// order of the window's fields; in VIEW, before New, he can type into none of them. A registered
// window missing from the table fails.
//
// With TAVARO_ENTRY_DUMP set, each window's writable fields in Tab order are printed instead, for
// comparing a new window with its description before it gets its row.
#include "BillWindow.h"
#include "BoundControl.h"
#include "EntryBehaviour.h"
#include "Grid.h"
#include "FormRegistry.h"
#include "FormRegistryNames.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "ReportHelper.h"
#include "SellingStrategy.h"
#include "TestDb.h"
#include "UserInput.h"
#include "WindowWalk.h"
#include "frmGoodsSaleSerNo.h"
#include "frmMDImain.h"
#include "frmParameter.h"
#include "frmPrint.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

enum class Entry
{
    New,  // the fields open for entry when New (cmdadd) is pressed; in VIEW none can be typed into
    Open, // a window without New: the fields take entry as the window opens
};

// How a dialog that is no registered window is opened: the opener brings it up the way the user
// does (a button of the window that owns it, or the call its caller makes), hands it to run() while
// it shows, and closes it and what it opened.
struct Opening
{
    frmMDImain* main;
    tav::RecordingDialogs& rec;
    std::function<void(QWidget*)> check;
    bool ran = false;
    void run(QWidget* dialog)
    {
        ran = true;
        QApplication::processEvents();
        check(dialog);
    }
};
using Opener = void (*)(Opening&);

struct WindowFields
{
    const char* form;
    Entry entry;
    // the fields a user types or picks into, in the order Tab reaches them: a field is named by its
    // data field, or by its control name where it has none, a member of a control array as
    // "name(index)"
    QStringList fields;
    Opener open = nullptr; // a dialog: how it is opened
};

// A module of the tree, opened by the main window.
QWidget* openModule(Opening& o, const QString& module, const QString& form)
{
    o.main->ShowModels(module);
    QApplication::processEvents();
    return windowwalk::mdiWindow(*o.main, form);
}

// A report module, opened from its node of the module tree (chosen, then Enter).
QWidget* openReportModule(Opening& o, const QString& module)
{
    QApplication::setActiveWindow(o.main);
    QTreeWidget* tree = o.main->tvModels();
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == module)
            node = *it;
    if (!node || !user::clickItem(tree, tree->indexFromItem(node)) || !user::press(Qt::Key_Return))
        return nullptr;
    for (QMdiSubWindow* sub : o.main->MdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == u"frmQuery"
            && sub->widget()->property("reportModelNo").toString() == module)
            return sub->widget();
    return nullptr;
}

// Back to VIEW without a trace, and the window closed.
void closeBill(Opening& o, QWidget* bill)
{
    if (!bill)
        return;
    for (const char* name : {"cmdcancel", "cmdCancel"}) {
        auto* cancel = bill->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (cancel && cancel->isVisible() && cancel->isEnabled()) {
            o.rec.replies.push_back(tav::MsgReply::Yes);
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        }
    }
    bill->close();
    QApplication::processEvents();
}

// A picker a bill window opens from one of its buttons while the bill is new.
void openFromNewBill(Opening& o, const QString& form, const char* button, const QString& picker)
{
    QWidget* bill = openModule(o, form, form);
    QVERIFY2(bill, qPrintable(form));
    QVERIFY(user::click(bill, QStringLiteral("cmdadd")));
    QVERIFY(user::click(bill, QString::fromLatin1(button)));
    if (QWidget* w = user::shownWindow(picker)) {
        o.run(w);
        w->close();
    }
    closeBill(o, bill);
}

void openSearchBill(Opening& o)
{
    // wide enough that the search button stands in the toolbar, not folded away
    const QSize size = o.main->size();
    const auto restore = qScopeGuard([&] { o.main->resize(size); });
    o.main->resize(1920, 1000);
    QWidget* bill = openModule(o, QStringLiteral("frmGoodsMove"), QStringLiteral("frmGoodsMove"));
    QVERIFY(bill);
    QVERIFY(user::click(bill, QStringLiteral("cmdsearch")));
    QWidget* w = user::shownWindow(QStringLiteral("frmSearchBill"));
    if (!w)
        w = windowwalk::mdiWindow(*o.main, QStringLiteral("frmSearchBill"));
    if (w) {
        o.run(w);
        w->close();
    }
    closeBill(o, bill);
}

// Opened by nothing in the program: built and shown as it stands.
void openParameter(Opening& o)
{
    auto* w = new frmParameter;
    w->show();
    o.run(w);
    w->close();
}

void openReport(Opening& o, const QString& module)
{
    QWidget* w = openReportModule(o, module);
    if (w) {
        o.run(w);
        w->close();
    }
}
void openReportStock(Opening& o) { openReport(o, QStringLiteral("R01")); }
void openReportSales(Opening& o) { openReport(o, QStringLiteral("R03")); }

void openAdvanceCondition(Opening& o)
{
    QWidget* report = openReportModule(o, QStringLiteral("R01"));
    QVERIFY(report);
    // the report run once, which names the fields the dialog offers
    QVERIFY(user::click(report, QStringLiteral("cmdQuery")));
    o.rec.dialogActions.push_back([&o](QDialog& d) { o.run(&d); });
    QVERIFY(user::click(report, QStringLiteral("cmdAdvanceCondition")));
    report->close();
}

// The preview of a bill's template, as the template chooser opens it.
void openPrint(Opening& o)
{
    ReportHelper::SetReportFolder(testdb::sourcePath(QStringLiteral("resources/rp")) + u'/');
    auto* w = new frmPrint;
    w->ShowForm(o.main, QStringLiteral("GoodsIn"), {});
    if (w->isVisible())
        o.run(w);
    w->close();
}

// The sale bill hands the dialog the line it edits and the line's selling strategy.
void openSaleLine(Opening& o)
{
    auto line = tav::RecordSet::create({{QStringLiteral("ser_no"), tav::FieldType::Text},
                                        {QStringLiteral("goods_name"), tav::FieldType::Text},
                                        {QStringLiteral("wgt"), tav::FieldType::Text},
                                        {QStringLiteral("metal_wgt"), tav::FieldType::Text},
                                        {QStringLiteral("label_prc"), tav::FieldType::Text},
                                        {QStringLiteral("sale_prc"), tav::FieldType::Text},
                                        {QStringLiteral("discount"), tav::FieldType::Text},
                                        {QStringLiteral("sale_wage"), tav::FieldType::Text}});
    line->addRow({QStringLiteral("A0001"), QStringLiteral("戒指"), QStringLiteral("3.2"), QStringLiteral("3"),
                  QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("1"), QStringLiteral("0")});
    frmGoodsSaleSerNo dialog(o.main);
    o.rec.dialogActions.push_back([&o](QDialog& d) { o.run(&d); });
    dialog.ShowForm(line, std::make_shared<SellingStrategy>());
}

void openGoodsStockShow(Opening& o)
{
    openFromNewBill(o, QStringLiteral("frmGoodsMove"), "cmdInputSerNo", QStringLiteral("frmGoodsStockShow"));
}
void openMaterialStockShow(Opening& o)
{
    openFromNewBill(o, QStringLiteral("frmMetalMtrOut"), "cmdInputMetalMtrNo", QStringLiteral("frmMaterialStockShow"));
}
void openSerFilter(Opening& o)
{
    openFromNewBill(o, QStringLiteral("frmGoodsMove"), "cmdFilterSerNo", QStringLiteral("frmSerFilter"));
}

// clang-format off
const QList<WindowFields>& FixedTable()
{
    static const QList<WindowFields> table = {
#include "entryfields_table.inc"
    };
    return table;
}
// clang-format on

bool dumping()
{
    return qEnvironmentVariableIsSet("TAVARO_ENTRY_DUMP");
}

// In a dump every registered window gets a row without fields.
QList<QByteArray> dumpNames;
QList<WindowFields> dumpRows;

const QList<WindowFields>& Table()
{
    return dumping() ? dumpRows : FixedTable();
}

bool isEntry(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QCheckBox*>(w);
}

bool insideOther(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || isEntry(p))
            return true;
    return false;
}

QString keyOf(const QWidget* w)
{
    const QString field = tav::dataFieldOf(w);
    return field.isEmpty() ? w->objectName() : field;
}

// The key, a member of a control array without a data field as "name(index)".
QString arrayKeyOf(const QWidget* w)
{
    const QVariant index = w->property("index");
    if (!tav::dataFieldOf(w).isEmpty() || !index.isValid())
        return keyOf(w);
    return QStringLiteral("%1(%2)").arg(w->objectName()).arg(index.toInt());
}

// The window's field of that key, the shown one first; "Frame2/goods_id" is the one inside Frame2
// where a window has the field twice (a query condition and the record's own field).
QWidget* fieldOf(QWidget* window, QString key)
{
    QWidget* within = window;
    if (const int slash = key.indexOf(u'/'); slash > 0) {
        within = window->findChild<QWidget*>(key.left(slash));
        key = key.mid(slash + 1);
        if (!within)
            return nullptr;
    }
    if (const int paren = key.indexOf(u'('); paren > 0 && key.endsWith(u')'))
        return user::find(within, key.left(paren), key.mid(paren + 1).chopped(1).toInt());
    QWidget* hidden = nullptr;
    for (QWidget* w : within->findChildren<QWidget*>()) {
        if (!isEntry(w) || insideOther(w, window) || keyOf(w) != key)
            continue;
        if (w->isVisible())
            return w;
        hidden = hidden ? hidden : w;
    }
    return hidden;
}

// The listed field the focus is in now (the focused widget or one of its parents), or nullptr.
QWidget* focusedField(const QList<QWidget*>& fields)
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (fields.contains(w))
            return w;
    return nullptr;
}

// Every field a user can type into, in the order of the window's focus chain.
QStringList writableInTabOrder(QWidget* window)
{
    QStringList keys;
    QWidget* w = window;
    for (int guard = 0; guard < 2000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == window)
            break;
        if (!window->isAncestorOf(w) || !isEntry(w) || insideOther(w, window) || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (user::whyNotUsable(w, true).isEmpty())
            keys << arrayKeyOf(w);
    }
    return keys;
}

QAbstractButton* buttonOf(QWidget* window, const QString& name)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>(name))
        if (b->isVisible())
            return b;
    return nullptr;
}

} // namespace

class TestEntryFields : public QObject
{
    Q_OBJECT
    QString db;
    frmMDImain* main = nullptr;

    // Opens the window the way the program does: a module through the main window's tree service,
    // another registered window by its name.
    QWidget* open(const QString& form)
    {
        if (FormRegistry::FormNames().contains(form)) {
            main->ShowModels(form);
            if (QWidget* w = windowwalk::mdiWindow(*main, form))
                return w;
        }
        QWidget* w = form == u"frmMDImain" ? main : FormRegistry::instance().Window(form);
        if (w && !w->isVisible()) {
            w->show();
            QApplication::processEvents();
        }
        return w;
    }

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        FormRegistry::instance().Clear();
        RegisterAllWindows();
        main = new frmMDImain;
        windowwalk::showMain(*main, QSize(1280, 800));
    }

    void cleanupTestCase()
    {
        delete main;
        FormRegistry::instance().Clear();
    }

    void everyRegisteredWindowHasItsRow()
    {
        QStringList inTable;
        for (const WindowFields& row : Table())
            if (!row.open)
                inTable << QString::fromLatin1(row.form);
        QStringList missing, unknown;
        for (const QString& name : RegisteredFormNames())
            if (!inTable.contains(name))
                missing << name;
        for (const QString& name : inTable)
            if (!FormRegistry::instance().IsRegistered(name))
                unknown << name;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no row: ") + missing.join(u' ')));
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("not registered: ") + unknown.join(u' ')));
    }

    void entryFields_data()
    {
        QTest::addColumn<int>("index");
        if (dumping() && dumpRows.isEmpty()) {
            for (const QString& name : RegisteredFormNames())
                dumpNames << name.toLatin1();
            for (const QByteArray& name : dumpNames)
                dumpRows.append({name.constData(), Entry::Open, {}});
            for (const WindowFields& dialog : FixedTable())
                if (dialog.open)
                    dumpRows.append({dialog.form, dialog.entry, {}, dialog.open});
        }
        for (int i = 0; i < Table().size(); ++i)
            QTest::newRow(Table()[i].form) << i;
    }

    void entryFields()
    {
        QFETCH(int, index);
        const WindowFields& row = Table()[index];
        const QString form = QString::fromLatin1(row.form);
        tav::ScopedRecordingDialogs rec;
        if (row.open) {
            bool entered = false;
            Opening o{main, *rec, [&](QWidget* dialog) { checkFields(dialog, row, *rec, entered); }};
            row.open(o);
            QVERIFY2(o.ran, qPrintable(form + QStringLiteral(" did not open: ") + rec->texts().join(u'|')));
            return;
        }
        QWidget* window = open(form);
        QVERIFY2(window, qPrintable(form + QStringLiteral(" did not open: ") + rec->texts().join(u'|')));
        QVERIFY2(window->isVisible(), qPrintable(form));
        QTest::qWait(10);
        bool entered = false;
        // back to VIEW without a trace, also after a failed check, so the next window opens over a
        // quiet main window
        const auto done = qScopeGuard([&] {
            if (entered) {
                QAbstractButton* cancel = buttonOf(window, QStringLiteral("cmdcancel"));
                if (!cancel)
                    cancel = buttonOf(window, QStringLiteral("cmdCancel"));
                if (cancel && cancel->isEnabled()) {
                    rec->replies.push_back(tav::MsgReply::Yes);
                    QTest::mouseClick(cancel, Qt::LeftButton);
                }
            }
            if (window != main)
                window->close();
            QApplication::processEvents();
        });
        checkFields(window, row, *rec, entered);
    }

private:
    // The row's fields in the window: not writable in VIEW, then (after New where the window enters
    // data so) each writable and reached by Tab in the row's order.
    static void checkFields(QWidget* window, const WindowFields& row, tav::RecordingDialogs& rec, bool& entered)
    {
        const QString form = QString::fromLatin1(row.form);
        const bool dump = dumping();
        QAbstractButton* add = buttonOf(window, QStringLiteral("cmdadd"));
        if (dump && add)
            qInfo().noquote() << "DUMP-VIEW" << form << writableInTabOrder(window).join(u' ');
        if (dump && add && add->isEnabled() && add->isVisible()) {
            QVERIFY(user::click(add));
            entered = true;
        }
        if (row.entry == Entry::New && !dump) {
            QVERIFY2(add, "the window has no New button");
            // VIEW: nothing listed takes typing
            QStringList open;
            for (const QString& key : row.fields) {
                QWidget* f = fieldOf(window, key);
                QVERIFY2(f, qPrintable(QStringLiteral("no field ") + key));
                if (user::whyNotUsable(f, true).isEmpty())
                    open << key;
            }
            QVERIFY2(open.isEmpty(), qPrintable(QStringLiteral("writable in VIEW: ") + open.join(u' ')));
            QVERIFY(user::click(add));
            entered = true;
            QTest::qWait(10);
        }
        if (dump) {
            qInfo().noquote() << "DUMP" << form << (add ? "New" : "Open") << writableInTabOrder(window).join(u' ');
            if (qEnvironmentVariableIsSet("TAVARO_ENTRY_WHY"))
                for (QWidget* w : window->findChildren<QWidget*>())
                    if (isEntry(w) && !insideOther(w, window))
                        qInfo().noquote() << "  WHY" << arrayKeyOf(w) << user::whyNotUsable(w, true) << rec.texts().join(u'|');
        }

        QList<QWidget*> fields;
        for (const QString& key : row.fields) {
            QWidget* f = fieldOf(window, key);
            QVERIFY2(f, qPrintable(QStringLiteral("no field ") + key));
            const QString why = user::whyNotUsable(f, true);
            QVERIFY2(why.isEmpty(), qPrintable(key + QStringLiteral(": ") + why + QStringLiteral(" | ")
                                               + rec.texts().join(u'|')));
            fields << f;
        }
        if (!fields.isEmpty()) {
            QVERIFY(user::focus(fields.first()));
            for (int i = 1; i < fields.size(); ++i) {
                QWidget* reached = nullptr;
                for (int presses = 0; presses < 60 && !reached; ++presses) {
                    if (!user::press(Qt::Key_Tab))
                        break;
                    QWidget* now = focusedField(fields);
                    if (now && now != fields[i - 1])
                        reached = now;
                }
                QVERIFY2(reached == fields[i],
                         qPrintable(QStringLiteral("Tab from %1 reaches %2, not %3")
                                        .arg(row.fields[i - 1], reached ? arrayKeyOf(reached) : QStringLiteral("nothing"),
                                             row.fields[i])));
            }
            // Enter from the last field walks on to what takes typing next: never a command bar or
            // the go-to box, never the window's frame; in a bill with lines never a button either
            // (the lines follow the header)
            QVERIFY(user::focus(fields.last()));
            QVERIFY(user::press(Qt::Key_Return));
            if (qobject_cast<QDialog*>(window) && !window->isVisible())
                return; // Enter in a dialog's last field answers it
            QWidget* now = QApplication::focusWidget();
            const QString where = now ? QStringLiteral("%1 %2").arg(QString::fromLatin1(now->metaObject()->className()),
                                                                   user::focusedName())
                                      : QStringLiteral("nothing");
            QVERIFY2(now && window->isAncestorOf(now), qPrintable(QStringLiteral("Enter from %1 leaves the window: %2")
                                                                      .arg(row.fields.last(), where)));
            QVERIFY2(!tav::isPassedByEnter(now) && !qobject_cast<QScrollArea*>(now),
                     qPrintable(QStringLiteral("Enter from %1 stops on %2").arg(row.fields.last(), where)));
            if (qobject_cast<BillWindow*>(window) && window->findChild<tav::Grid*>())
                QVERIFY2(!qobject_cast<QAbstractButton*>(now),
                         qPrintable(QStringLiteral("Enter from %1 stops on %2").arg(row.fields.last(), where)));
        }
    }
};

QTEST_MAIN(TestEntryFields)
#include "tst_entryfields.moc"
