// The folding toolbar: what does not fit goes behind its "»", whose menu offers the folded commands
// with the captions, states and keys of their buttons; an entry run there is a click on the button.
// What the window does not use stands nowhere; what is no command (running totals) never folds.
#include "BoundButton.h"
#include "BoundText.h"
#include "UserInput.h"
#include "WindowFit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace tav;

namespace {

struct BarWindow
{
    QWidget window;
    FoldingToolBar* bar = new FoldingToolBar(&window, QStringLiteral("toolbar"));
    QList<BoundButton*> buttons;
    QCheckBox* tick = new QCheckBox(QStringLiteral("显示编码"));
    BoundText* totals = new BoundText;

    BarWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addStretch();
        for (const char* caption : {"新增", "修改", "保存", "撤销", "删除", "审核", "反审核", "查询", "打印", "退出"})
            buttons << bar->addButton(QStringLiteral("cmd%1").arg(buttons.size()).toLatin1().constData(),
                                      QString::fromUtf8(caption));
        tick->setObjectName(QStringLiteral("chkShow"));
        bar->addItem(tick);
        totals->setObjectName(QStringLiteral("txtTotal"));
        totals->setReadOnly(true);
        bar->addItem(totals);
        buttons[9]->setProperty(CommandKeyProperty, QVariant::fromValue(QKeySequence(Qt::CTRL | Qt::Key_Q)));
        buttons[8]->setEnabled(false);
        setButtonShown(buttons[6], false); // a button the window does not use
        window.resize(420, 120);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
};

QStringList entries(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << QStringLiteral("%1%2%3").arg(a->text(), a->isEnabled() ? QString() : QStringLiteral(" (off)"),
                                            a->isCheckable() ? (a->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"))
                                                             : QString());
    return out;
}

} // namespace

class TestFoldingToolBar : public QObject
{
    Q_OBJECT
private slots:
    void foldedCommandsInTheMenu()
    {
        BarWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QVERIFY(w.bar->overflowButton()->isVisible());
        QVERIFY(w.totals->isVisible()); // no command: it never folds
        QVERIFY(!w.buttons[6]->isVisible());
        // the row keeps its order: in sight up to the first that does not fit, folded from there on
        const QList<QWidget*> folded = w.bar->foldedItems();
        QVERIFY(!folded.isEmpty());
        const int first = w.buttons.indexOf(static_cast<BoundButton*>(folded.first()));
        QVERIFY(first > 0);
        for (int i = 0; i < first; ++i)
            QVERIFY2(w.buttons[i]->isVisible(), qPrintable(w.buttons[i]->text()));
        for (int i = first; i < w.buttons.size(); ++i)
            QVERIFY(!w.buttons[i]->isVisible());

        QVERIFY(user::click(w.bar->overflowButton()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList expected;
        for (int i = first; i < w.buttons.size(); ++i)
            if (i != 6)
                expected << w.buttons[i]->text() + (i == 8 ? QStringLiteral(" (off)") : QString())
                                + (i == 9 ? QStringLiteral("\t") + QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText)
                                          : QString());
        expected << QStringLiteral("显示编码 [ ]");
        QCOMPARE(entries(menu), expected);
        QTest::keyClick(menu, Qt::Key_Escape);

        // an entry run from the menu is a click on its button; a tick box is ticked
        QSignalSpy clicked(w.buttons[9], &QAbstractButton::clicked);
        QVERIFY(user::command(&w.window, w.buttons[9]->objectName()));
        QCOMPARE(clicked.count(), 1);
        QVERIFY(user::command(&w.window, QStringLiteral("chkShow")));
        QVERIFY(w.tick->isChecked());
        QVERIFY(!QApplication::activePopupWidget());

        // what may be run by its key: in sight or folded, enabled, and used by the window
        QVERIFY(commandReachable(w.buttons[0]));
        QVERIFY(commandReachable(w.buttons[9]));
        QVERIFY(!commandReachable(w.buttons[8]));
        QVERIFY(!commandReachable(w.buttons[6]));

        // room enough: nothing folds, and the overflow goes
        w.window.resize(1400, 120);
        QApplication::processEvents();
        QVERIFY(w.bar->foldedItems().isEmpty());
        QVERIFY(!w.bar->overflowButton()->isVisible());
        QVERIFY(w.buttons[9]->isVisible());
        QVERIFY(!w.buttons[6]->isVisible());
    }
};

QTEST_MAIN(TestFoldingToolBar)
#include "tst_foldingtoolbar.moc"
