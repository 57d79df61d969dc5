// Every window of the program, opened from the main window with the module tree open at the screen
// sizes the shops use, shows each of its buttons, labels and entry fields either inside the work
// area or inside a scroll area that reaches it, and no entry field is squeezed below room for eight
// Chinese characters. The report window (with the report of most conditions too) and the chart window
// it opens also keep their result view within reach. With TAVARO_WINDOW_PICTURES set, a picture of each window at each size is
// written to that folder for a person to look at.
#include "FieldNameRegistration.h"
#include "FormRegistry.h"
#include "GoodsInRegistration.h"
#include "GoodsKindRegistration.h"
#include "GoodsRegistration.h"
#include "GoodsStyleRegistration.h"
#include "KindRegistration.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "UserInput.h"
#include "WindowFit.h"
#include "WindowWalk.h"
#include "frmMDImain.h"
#include "frmQuery.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QStringList LandedWindows = {QStringLiteral("frmGoodsIn"),   QStringLiteral("frmGoods"),
                                   QStringLiteral("frmGoodsStyle"), QStringLiteral("frmGoodsKind"),
                                   QStringLiteral("frmKind"),       QStringLiteral("frmFieldName")};

// The report windows: the module opened, and whether its chart window is what is measured.
struct ReportCase
{
    const char* module;
    bool chart;
};
const ReportCase ReportWindows[] = {{"R01", false}, {"R03", false}, {"R01", true}};

bool insideItemView(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Where the control can be seen: inside the work area, or inside the body of a scroll area whose
// view lies in the work area (the user scrolls to it). Empty when neither.
QString placeOf(const QWidget* w, const QRect& workArea)
{
    if (workArea.contains(globalRect(w)))
        return QStringLiteral("work area");
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* scroll = qobject_cast<const QScrollArea*>(p);
        if (!scroll || !scroll->widget())
            continue;
        const QWidget* body = scroll->widget();
        const QRect inBody(w->mapTo(body, QPoint(0, 0)), w->size());
        if (body->rect().contains(inBody) && workArea.contains(globalRect(scroll->viewport())))
            return QStringLiteral("scroll area");
    }
    return {};
}

// A module opened from its node of the module tree (chosen, then Enter).
bool openFromTree(frmMDImain& main, const QString& module)
{
    QTreeWidget* tree = main.tvModels();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == module)
            return user::clickItem(tree, tree->indexFromItem(*it)) && user::press(Qt::Key_Return);
    return false;
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        RegisterFieldNameWindow();
        RegisterKindWindows();
        RegisterGoodsKindWindows();
        RegisterGoodsStyleWindows();
        RegisterGoodsWindows();
        RegisterGoodsInWindows();
        RegisterAllWindows();
    }

    void everyControlReachable_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("module");
        QTest::addColumn<bool>("chart");
        QTest::addColumn<QSize>("screen");
        for (const QSize& size : {QSize(1280, 800), QSize(1024, 768)}) {
            for (const QString& form : LandedWindows)
                QTest::addRow("%s %dx%d", qPrintable(form), size.width(), size.height()) << form << form << false << size;
            for (const ReportCase& r : ReportWindows)
                QTest::addRow("%s %s %dx%d", r.chart ? "FrmReportChart" : "frmQuery", r.module, size.width(), size.height())
                    << QStringLiteral("frmQuery") << QString::fromLatin1(r.module) << r.chart << size;
        }
    }

    void everyControlReachable()
    {
        QFETCH(QString, form);
        QFETCH(QString, module);
        QFETCH(bool, chart);
        QFETCH(QSize, screen);
        tav::ScopedRecordingDialogs rec;
        frmMDImain main;
        windowwalk::showMain(main, screen);
        QVERIFY(main.tvModels()->isVisible());
        if (form == u"frmQuery")
            QVERIFY(openFromTree(main, module));
        else
            main.ShowModels(module);
        QWidget* window = windowwalk::mdiWindow(main, form);
        QVERIFY2(window, qPrintable(rec->texts().join(u'|')));
        QApplication::processEvents();
        QTest::qWait(20);
        if (chart) {
            // the chart window on the report the query shows (its chart button asks first for a
            // template of the user's own, which a fresh database has not)
            QVERIFY(user::click(window, QStringLiteral("cmdQuery")));
            QVERIFY2(qobject_cast<frmQuery*>(window)->resultRS(), qPrintable(rec->texts().join(u'|')));
            qobject_cast<frmQuery*>(window)->OpenChart();
            window = windowwalk::mdiWindow(main, QStringLiteral("FrmReportChart"));
            QVERIFY2(window, qPrintable(rec->texts().join(u'|')));
            QApplication::processEvents();
            QTest::qWait(20);
        }

        // the work area as far as it lies inside the program's window
        const QRect workArea = globalRect(main.MdiArea()->viewport()) & globalRect(&main);
        QVERIFY(!workArea.isEmpty());
        QStringList lost;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const bool entry = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
            if (!w->isVisible() || w->isWindow() || insideItemView(w, window)
                || !(entry || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w)))
                continue;
            if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QLineEdit*>(w->parentWidget()))
                continue; // a combo's own line, the drop-down button inside a field
            const QString name = QStringLiteral("%1 %2").arg(w->metaObject()->className(), w->objectName());
            if (placeOf(w, workArea).isEmpty())
                lost << name + QStringLiteral(" outside");
            auto* line = qobject_cast<QLineEdit*>(w);
            if (entry && !(line && line->isReadOnly()) && w->width() < tav::entryMinWidth(w) - 1)
                lost << name + QStringLiteral(" squeezed to %1").arg(w->width());
            if (!entry && w->width() < w->minimumSizeHint().width() - 1)
                lost << name + QStringLiteral(" cut to %1").arg(w->width());
        }
        // the result of a report and the chart's picture: at least their upper left part, and the
        // rest by their own scroll bars
        for (const char* view : {"GRDisplayViewer1", "chartViewer"}) {
            QWidget* v = window->findChild<QWidget*>(QString::fromLatin1(view));
            if (!v || !v->isVisible())
                continue;
            const QRect shown = globalRect(v) & workArea;
            if (shown.width() < qMin(v->width(), 200) || shown.height() < qMin(v->height(), 100))
                lost << QStringLiteral("%1 shows only %2x%3 of %4x%5")
                            .arg(QString::fromLatin1(view)).arg(shown.width()).arg(shown.height())
                            .arg(v->width()).arg(v->height());
            else if (globalRect(v).right() > workArea.right() && placeOf(v, workArea).isEmpty())
                lost << QString::fromLatin1(view) + QStringLiteral(" wider than the work area");
        }
        const QString folder = qEnvironmentVariable("TAVARO_WINDOW_PICTURES");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            main.grab().save(QDir(folder).filePath(
                QStringLiteral("%1_%2x%3.png").arg(form).arg(screen.width()).arg(screen.height())));
        }
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
        for (QMdiSubWindow* sub : main.MdiArea()->subWindowList())
            sub->close();
        main.close();
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
