// Where the keyboard goes, in every window the module tree opens (and those its commands open into
// the work area), worked by keys as a clerk works through a day: opened from the tree, the shown bill
// found again by its number in the go-to box, edited (修改) and saved (Ctrl+S), a new bill (Ctrl+N),
// each of its window's own commands with the dialog or picker it opens closed again, the empty bill
// saved (Ctrl+S) and its message read, the entry given up (Esc), the shown bill checked and unchecked
// (F9, Shift+F9), and the window closed by Ctrl+Q. After each step the keyboard is in that window, on
// a field that takes typing wherever the window is in entry, and never in the box that finds another
// bill; an entry (new, edit) begins at the window's first field that takes typing in its Tab order
// unless the window names its home (the scan box); every window has a 退出. The windows other windows
// open (not the tree) are walked too, and a header field that refuses a text not in its list keeps
// the keyboard with the text.
#include "FormRegistry.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "TestDb.h"
#include "UserInput.h"
#include "WindowWalk.h"
#include "BillWindow.h"
#include "BoundControl.h"
#include "Grid.h"
#include "GridModel.h"
#include "WindowFit.h"
#include "frmMDImain.h"
#include "KindTree.h"
#include "BoundCombo.h"
#include "BoundDate.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QTableView>
#include "GridSplit.h"
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace walk {

// Commands that leave the program (a label program, a message to the members' phones): not pressed.
const char* const NotPressed[] = {"cmdShellLabelProgram", "cmdSend", "cmdSendMsg", "cmdPrintAll", "cmdPrintCurrent"};

QTreeWidgetItem* treeNode(frmMDImain& main, const QString& module)
{
    for (QTreeWidgetItemIterator it(main.tvModels()); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toString() == module)
            return *it;
    return nullptr;
}

void settle()
{
    QApplication::processEvents();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The box that finds another bill (beside its 转到).
bool isGoToBox(const QWidget* w)
{
    return w && w->objectName() == u"bill_no" && w->parentWidget()
           && w->parentWidget()->window()->findChild<QAbstractButton*>(QStringLiteral("redirect"));
}

bool inside(const QWidget* window, const QWidget* w)
{
    return window && w && (w == window || window->isAncestorOf(w));
}

QString where()
{
    QWidget* f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("nowhere");
    return f->window()->objectName() + u'/' + user::focusedName();
}

// Where the keyboard must be after a step: in the window, not in its go-to box; in entry, on a field
// that takes typing.
QString keyboardWrong(QWidget* window, bool entry)
{
    QWidget* f = QApplication::focusWidget();
    if (!inside(window, f))
        return QStringLiteral("not in the window but in ") + where();
    if (isGoToBox(f))
        return QStringLiteral("in the go-to box");
    if (entry && !user::whyNotUsable(f, true).isEmpty() && !qobject_cast<const QAbstractItemView*>(f)
        && !qobject_cast<const QAbstractItemView*>(f->parentWidget()))
        return QStringLiteral("on %1, which takes no typing").arg(user::focusedName());
    return {};
}

QAbstractButton* buttonOf(QWidget* window, const char* name)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (b->window() == window->window())
            return b;
    return nullptr;
}

// The command a user can press now: enabled, where it shows or through the toolbar's "»".
bool enabled(QWidget* window, const char* name)
{
    return tav::commandReachable(buttonOf(window, name));
}

// The window's exit: its button, captioned 退出.
QAbstractButton* exitOf(QWidget* window)
{
    for (const char* name : {"cmd_exit", "cmdExit", "cmdexit"})
        if (QAbstractButton* b = buttonOf(window, name))
            return b;
    return nullptr;
}

// A bill or record being entered or edited.
bool isEntry(QWidget* window)
{
    if (auto* bill = qobject_cast<BillWindow*>(window))
        return !bill->Handler().isView();
    QAbstractButton* save = buttonOf(window, "cmdsave");
    return save && save->isEnabled();
}

// The window's own commands a user can press now (where they show, or through the toolbar's "»").
QList<QAbstractButton*> ownCommands(QWidget* window)
{
    QList<QAbstractButton*> commands;
    auto* functions = window->findChild<tav::FoldingToolBar*>(QStringLiteral("functions"));
    if (!functions)
        return commands;
    for (QAbstractButton* b : functions->findChildren<QAbstractButton*>()) {
        const QByteArray name = b->objectName().toLatin1();
        const bool leaves = std::any_of(std::begin(NotPressed), std::end(NotPressed), [&](const char* n) { return name == n; });
        if (!name.isEmpty() && !leaves && b->isEnabled() && b != functions->overflowButton() && functions->isItemShown(b))
            commands << b;
    }
    return commands;
}

// The window's scan box, where it has one shown: the home it names for its entries.
QWidget* scanBox(QWidget* window)
{
    for (QWidget* box : window->findChildren<QWidget*>(QStringLiteral("txtInput")))
        if (box->isVisible() && box->isEnabled() && walk::inside(window, box))
            return box;
    return nullptr;
}

// Where an entry begins by the rule: the first field of the window, in its Tab order, that takes
// typing (a grid that takes edits included), the go-to box never; nullptr when none.
QWidget* firstTypingField(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || isGoToBox(w)
            || qobject_cast<QAbstractButton*>(w) || !w->isVisible() || !w->isEnabled())
            continue;
        if (user::whyNotUsable(w, true).isEmpty())
            return w;
        if (auto* grid = qobject_cast<tav::Grid*>(w); grid && grid->allowUpdate())
            return w;
    }
    return nullptr;
}

// An entry just begun: the keyboard at the window's named home (the scan box, the self-service lines)
// or at its first field; empty when so, else what is wrong.
QString entryBeginsWrong(QWidget* window)
{
    QWidget* f = QApplication::focusWidget();
    if (!inside(window, f))
        return QStringLiteral("not in the window but in ") + where();
    if (isGoToBox(f))
        return QStringLiteral("in the go-to box");
    if (QWidget* scan = scanBox(window); scan && f == scan)
        return {};
    if (window->objectName() == u"frmGoodsSelfSale")
        return {}; // its lines are its home
    QWidget* first = firstTypingField(window);
    if (!first || f == first || first->isAncestorOf(f))
        return {};
    return QStringLiteral("on %1, not on the first field %2").arg(user::focusedName(), first->objectName() + u'/' + tav::dataFieldOf(first));
}

} // namespace walk

class TestKeyboardHome : public QObject
{
    Q_OBJECT
    QString db;
    frmMDImain* main = nullptr;
    QStringList edited; // the windows whose shown bill the walk edited and saved

    // The window a module opens: the shown window of the work area, or a window of its own.
    QWidget* shownWindowOf(const QString& module)
    {
        if (QWidget* free = user::shownWindow(module))
            return free;
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

#define KEYS_HOME(window, entry, step) KEYS_HOME_OF(window, entry, step, (*rec))
#define KEYS_HOME_OF(window, entry, step, rec)                                                                       \
    do {                                                                                                           \
        walk::settle();                                                                                                  \
        const QString wrong = window ? walk::keyboardWrong(window, entry) : QStringLiteral("the window is gone");                                                        \
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1: %2 [%3]")                                         \
                                                 .arg(QString::fromLatin1(step), wrong, rec.texts().join(u'|')))); \
    } while (false)

    // Presses the window's command as a user does, closes by Esc the dialog or picker it opens (or by
    // Ctrl+Q a window of the work area it opens, with the keyboard there), and checks where the
    // keyboard is afterwards.
    void pressAndCloseWhatOpens(QPointer<QWidget> window, const QString& name, tav::RecordingDialogs& rec, bool entry)
    {
        rec.clear();
        for (int i = 0; i < 3; ++i)
            rec.dialogActions.push_back([](QDialog&) { user::press(Qt::Key_Escape); });
        QList<QWidget*> shownBefore;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                shownBefore << top;
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        QVERIFY(user::command(window, name));
        walk::settle();
        const QByteArray step = name.toLatin1();
        // another window of the work area (积分充值, 标签打印): the keyboard went there with the user;
        // closed by Ctrl+Q, the keyboard comes back
        if (QMdiSubWindow* now = main->MdiArea()->activeSubWindow(); now && now != sub && now->widget()) {
            QPointer<QWidget> other = now->widget();
            KEYS_HOME_OF(other, false, step.constData(), rec);
            rec.replies = {tav::MsgReply::Yes};
            QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
            walk::settle();
            QVERIFY2(!other || !other->isVisible(), qPrintable(name + QStringLiteral(": its window stays")));
            if (main->MdiArea()->activeSubWindow() != sub)
                main->MdiArea()->setActiveSubWindow(sub);
        }
        // a picker of its own, with the keyboard in it, closed by Esc as a clerk closes it
        QList<QPointer<QWidget>> opened;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !shownBefore.contains(top) && top->windowType() != Qt::Popup
                && top->windowType() != Qt::ToolTip)
                opened << top;
        for (const QPointer<QWidget>& top : opened) {
            if (!top || !top->isVisible())
                continue;
            const QString picker = top->objectName();
            QVERIFY2(walk::inside(top, QApplication::focusWidget()), qPrintable(picker + QStringLiteral(" opened without the keyboard")));
            QVERIFY(user::press(Qt::Key_Escape));
            walk::settle();
            QVERIFY2(!top || !top->isVisible(), qPrintable(picker + QStringLiteral(" stays after Esc")));
        }
        QVERIFY2(!QApplication::activePopupWidget(), qPrintable(name + QStringLiteral(" left a menu open")));
        QVERIFY2(window, qPrintable(name + QStringLiteral(" closed the window")));
        KEYS_HOME_OF(window, entry && walk::isEntry(window), step.constData(), rec);
    }

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        FormRegistry::instance().Clear();
        RegisterAllWindows();
        main = new frmMDImain;
        windowwalk::showMain(*main, QSize(1024, 768));
        QApplication::setActiveWindow(main);
    }

    void cleanupTestCase()
    {
        qInfo("edited and saved: %s", qPrintable(edited.join(u' ')));
        delete main;
        FormRegistry::instance().Clear();
    }

    void everyWindow_data()
    {
        QTest::addColumn<QString>("module");
        for (QTreeWidgetItemIterator it(main->tvModels()); *it; ++it)
            if ((*it)->childCount() == 0)
                QTest::newRow(qPrintable((*it)->text(0))) << (*it)->data(0, Qt::UserRole).toString();
    }

    void everyWindow()
    {
        QFETCH(QString, module);
        tav::ScopedRecordingDialogs rec;
        // the messages take the keyboard and give it back as the desktop's boxes do
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        // a dialog is closed by Esc, whatever it was about
        const auto closeByEscape = [](QDialog&) { user::press(Qt::Key_Escape); };
        QApplication::setActiveWindow(main);
        QTreeWidgetItem* node = walk::treeNode(*main, module);
        QVERIFY(node);
        QVERIFY(user::clickItem(main->tvModels(), main->tvModels()->indexFromItem(node)));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QPointer<QWidget> window = shownWindowOf(module);
        QVERIFY2(window, qPrintable(module + QStringLiteral(" did not open: ") + rec->texts().join(u'|')));
        KEYS_HOME(window, false, "opened");

        QAbstractButton* exit = walk::exitOf(window);
        QVERIFY2(exit, "no 退出");
        QCOMPARE(exit->text().remove(u'&').trimmed(), QStringLiteral("退出"));

        // the bill shown, found again by its number typed in the go-to box, edited and saved: the
        // keyboard leaves the go-to box for the first field to change, and stays out of it after the save
        if (walk::enabled(window, "cmdedit")) {
            QLineEdit* goTo = nullptr;
            for (auto* box : window->findChildren<QLineEdit*>(QStringLiteral("bill_no")))
                if (walk::isGoToBox(box) && box->isVisible())
                    goTo = box;
            auto* bill = qobject_cast<BillWindow*>(window.data());
            const QString shown = bill && bill->KeyControl() ? bill->KeyControl()->text().trimmed() : QString();
            if (goTo && !shown.isEmpty()) {
                rec->clear();
                QVERIFY(user::type(goTo, shown));
                QVERIFY(user::press(Qt::Key_Return));
                walk::settle();
                QCOMPARE(user::focused(), static_cast<QWidget*>(goTo));
            } else if (goTo) {
                QVERIFY(user::focus(goTo)); // the user went there, to find another record
            }
            if (walk::enabled(window, "cmdedit")) {
                rec->clear();
                rec->replies = {tav::MsgReply::Yes, tav::MsgReply::Yes};
                QVERIFY(user::command(window, QStringLiteral("cmdedit")));
                KEYS_HOME(window, walk::isEntry(window), "edit");
                if (walk::isEntry(window)) {
                    edited << module;
                    const QString wrong = walk::entryBeginsWrong(window);
                    QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("edit: ") + wrong));
                    rec->clear();
                    rec->replies = {tav::MsgReply::Yes, tav::MsgReply::Yes};
                    QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
                    KEYS_HOME(window, walk::isEntry(window), "save of the shown bill");
                }
                if (walk::isEntry(window)) {
                    rec->clear();
                    rec->replies = {tav::MsgReply::Yes, tav::MsgReply::Yes};
                    QVERIFY(user::press(Qt::Key_Escape));
                    KEYS_HOME(window, false, "cancel of the edit");
                }
            }
        }

        if (walk::enabled(window, "cmdadd")) {
            // the last bill's lines read far to the right, as a user leaves them by the grid's bar
            for (QScrollBar* bar : window->findChildren<QScrollBar*>(QStringLiteral("hbar")))
                if (bar->isVisible())
                    bar->setValue(bar->maximum());
            rec->clear();
            QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
            KEYS_HOME(window, walk::isEntry(window), "new");
            if (walk::isEntry(window)) {
                const QString wrong = walk::entryBeginsWrong(window);
                QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("new: ") + wrong));
                // the new bill's lines are read from their first column
                for (tav::Grid* grid : window->findChildren<tav::Grid*>())
                    for (int i = 0; i < grid->splitCount(); ++i)
                        if (QTableView* view = grid->split(i)->view(); view->isVisible())
                            QVERIFY2(view->horizontalScrollBar()->value() == 0,
                                     qPrintable(grid->objectName() + QStringLiteral(" opens scrolled sideways")));
            }
            // each of the window's own commands, with what it opens closed again
            for (const QPointer<QAbstractButton>& b : walk::ownCommands(window)) {
                if (!window || !b || !walk::isEntry(window))
                    break;
                if (b->isEnabled())
                    pressAndCloseWhatOpens(window, b->objectName(), *rec, true);
                if (QTest::currentTestFailed())
                    return;
            }
            rec->clear();
            if (walk::isEntry(window)) {
                QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
                KEYS_HOME(window, walk::isEntry(window), "save");
            }
            rec->clear();
            if (walk::isEntry(window)) {
                rec->replies = {tav::MsgReply::Yes, tav::MsgReply::Yes};
                QVERIFY(user::press(Qt::Key_Escape));
                KEYS_HOME(window, false, "cancel");
            }
        }
        // the bill search and the print's template chooser, from the shown bill
        for (const char* command : {"cmdsearch", "cmdprint"})
            if (window && walk::enabled(window, command)) {
                pressAndCloseWhatOpens(window, QString::fromLatin1(command), *rec, false);
                if (QTest::currentTestFailed())
                    return;
            }
        if (window && walk::enabled(window, "cmdcheck")) {
            rec->clear();
            rec->replies = {tav::MsgReply::Yes, tav::MsgReply::Yes};
            for (int i = 0; i < 2; ++i)
                rec->dialogActions.push_back(closeByEscape);
            QVERIFY(user::press(Qt::Key_F9));
            KEYS_HOME(window, false, "check");
            if (walk::enabled(window, "cmduncheck")) {
                rec->replies = {tav::MsgReply::Yes, tav::MsgReply::Yes};
                QVERIFY(user::press(Qt::Key_F9, Qt::ShiftModifier));
                KEYS_HOME(window, false, "uncheck");
            }
        }

        // Ctrl+Q closes it
        QVERIFY(window);
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
        QVERIFY2(!window || !window->isVisible(), qPrintable(module + QStringLiteral(" stays after Ctrl+Q ") + walk::where()
                                                           + u' ' + rec->texts().join(u'|')));
    }

    // A save refused for a field that is empty (the window's own check, or the server's answer naming
    // the field): the keyboard goes to that field, and what was typed elsewhere stays.
    void messageAboutAFieldKeepsTheKeyboardThere_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("typedField");
        QTest::addColumn<QString>("namedField");
        QTest::newRow("往来单位, the window's check") << "frmCustomer" << "remark" << "cust_name";
        QTest::newRow("员工资料, the window's check") << "frmEmployee" << "remark" << "empl_name";
        QTest::newRow("维修单, the window's check") << "frmCustomerRepair" << "remark" << "cust_name";
        QTest::newRow("会员卡, the framework's check") << "frmVip" << "remark" << "vip_name";
    }

    void messageAboutAFieldKeepsTheKeyboardThere()
    {
        QFETCH(QString, module);
        QFETCH(QString, typedField);
        QFETCH(QString, namedField);
        tav::ScopedRecordingDialogs rec;
        main->ShowModels(module);
        walk::settle();
        auto* bill = qobject_cast<BillWindow*>(shownWindowOf(module));
        QVERIFY(bill);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(bill->Handler().IsNew());
        QWidget* typed = nullptr;
        for (QWidget* w : bill->findChildren<QWidget*>())
            if (tav::dataFieldOf(w) == typedField && w->isVisible())
                typed = w;
        QVERIFY(typed);
        QVERIFY(user::type(typed, QStringLiteral("键盘测试")));
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        walk::settle();
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(bill->Handler().IsNew());
        QVERIFY2(tav::dataFieldOf(user::focused()) == namedField,
                 qPrintable(user::focusedName() + QStringLiteral(" after ") + rec->texts().join(u'|')));
        QCOMPARE(typed->property("text").toString(), QStringLiteral("键盘测试"));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // A line's kind typed that its list does not hold (支出单's 支出类型, by Enter): told, and the
    // keyboard is back on that cell, so that the correction typed next ("日常费用") goes there.
    void messageAboutACellKeepsTheKeyboardThere()
    {
        tav::ScopedRecordingDialogs rec;
        main->ShowModels(QStringLiteral("frmOutlayManagement"));
        walk::settle();
        auto* bill = qobject_cast<BillWindow*>(shownWindowOf(QStringLiteral("frmOutlayManagement")));
        QVERIFY(bill);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        tav::Grid* lines = bill->listGrid();
        const int kind = lines->columnIndex(QStringLiteral("outlay_type_name"));
        QVERIFY(user::typeCell(lines, 0, QStringLiteral("outlay_type_name"), QStringLiteral("没有的类型")));
        walk::settle();
        // the message names the line, the column and what was typed
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第1行%1“没有的类型”数据有误，请输入正确的数据！")
                                               .arg(lines->column(kind)->caption().trimmed())});
        QVERIFY(lines->isAncestorOf(user::focused()));
        QCOMPARE(lines->currentRow(), 0);
        QCOMPARE(lines->currentColumn(), kind);
        rec->clear();
        QVERIFY(user::typeHere(QStringLiteral("日"))); // the first key opens the cell's editor
        QVERIFY(user::typeHere(QStringLiteral("常费用")));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(user::cellText(lines, 0, QStringLiteral("outlay_type_name")), QStringLiteral("日常费用"));
        QCOMPARE(lines->model()->text(0, lines->columnIndex(QStringLiteral("outlay_type_no"))), QStringLiteral("02"));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(bill, QStringLiteral("cmdcancel")));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // A bill the server refuses for its date (a day to come, a day its shop has closed, another day
    // without the date right): after the message the keyboard is in the bill's date with the date
    // selected, whatever field the user left for Ctrl+S, in every kind of bill.
    void aRefusedDateTakesTheKeyboardToTheDate_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("line"); // field=text typed into the first line's cells
        QTest::addColumn<QString>("refusal");  // tomorrow, closed, noRight
        QTest::addColumn<QString>("said");     // what the message says of the date
        const QStringList outlay{"outlay_type_name=日常费用", "outlay_name=快递费", "fAccount_type_name=现金",
                                 "fAccount_name=总部现金", "amount=25"};
        const QStringList income{"income_type_name=其他收入", "income_name=杂项收入", "fAccount_type_name=现金",
                                 "fAccount_name=总部现金", "amount=25"};
        const QStringList metal{"metal_id=JM01", "wgt=3", "wgt_prc=400"};
        const QStringList stone{"stone_id=SD01", "qty=1", "wgt=0.3"};
        for (const char* refusal : {"tomorrow", "closed"}) {
            const QString said = QString::fromUtf8(refusal == QByteArray("tomorrow") ? "晚于今天" : "已日结，此单据不能保存");
            QTest::addRow("金料入库单 %s", refusal) << "frmMetalMtrIn" << metal << refusal << said;
            QTest::addRow("石料入库单 %s", refusal) << "frmStoneMtrIn" << stone << refusal << said;
            QTest::addRow("支出单 %s", refusal) << "frmOutlayManagement" << outlay << refusal << said;
            QTest::addRow("收入单 %s", refusal) << "frmIncomeManagement" << income << refusal << said;
        }
    }

    void aRefusedDateTakesTheKeyboardToTheDate()
    {
        QFETCH(QString, module);
        QFETCH(QStringList, line);
        QFETCH(QString, refusal);
        QFETCH(QString, said);
        // the demo chain buys no materials: a gold and a stone material of its head office's
        static const bool materials = testdb::superScript(db, QStringLiteral(
            "set role tavaro_owner;"
            "insert into tbGoodsKind (goods_id, goods_name, goods_type_no, type, stock_manage_no, sale_type_no) values"
            " ('JM01', '足金料', 'M1', 'metalmtr', 1, 3), ('SD01', '钻石料', 'S1', 'stonemtr', 4, 0);"));
        QVERIFY(materials);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(module);
        walk::settle();
        QPointer<BillWindow> bill = qobject_cast<BillWindow*>(shownWindowOf(module));
        QVERIFY(bill);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        walk::settle();
        QVERIFY(bill->Handler().IsNew());
        QVERIFY(user::fillMandatoryFields(bill));
        for (const QString& cell : line)
            QVERIFY2(user::typeCell(bill->listGrid(), 0, cell.section(u'=', 0, 0), cell.section(u'=', 1)), qPrintable(cell));
        walk::settle();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        tav::BoundDate* date = nullptr;
        for (auto* d : bill->findChildren<tav::BoundDate*>())
            if (tav::dataFieldOf(d) == u"bill_date" && d->isVisible())
                date = d;
        QVERIFY(date);
        const QDate today = QDate::currentDate();
        if (refusal == u"tomorrow") {
            QVERIFY(user::type(date, today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))));
        } else if (refusal == u"closed") {
            QVERIFY(user::type(date, today.toString(QStringLiteral("yyyy-MM-dd"))));
            testdb::superExec(db, QStringLiteral("insert into tbDayClose (dept_no, close_date, bill_no) "
                                                 "select dept_no, current_date, 'RJTEST' from tbDept"));
        }
        // the keyboard left in another field of the header
        QWidget* remark = nullptr;
        for (QWidget* w : bill->findChildren<QWidget*>())
            if (tav::dataFieldOf(w) == u"remark" && w->isVisible() && !bill->listGrid()->isAncestorOf(w))
                remark = w;
        QVERIFY(remark);
        QVERIFY(user::focus(remark));
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        walk::settle();
        testdb::superExec(db, QStringLiteral("delete from tbDayClose where bill_no = 'RJTEST'"));
        QVERIFY2(bill->Handler().IsNew(), "saved");
        QVERIFY2(rec->texts().size() == 1 && rec->texts().constFirst().contains(said), qPrintable(rec->texts().join(u'|')));
        QVERIFY2(user::focused() == date, qPrintable(walk::where() + u' ' + rec->texts().join(u'|')));
        QCOMPARE(date->selectedText(), date->text());
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        walk::settle();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // Esc after a refused value: the first gives up the value in the field (or cell) the refusal
    // kept the keyboard in, back to what it held before; the second asks to cancel the bill, as after
    // a plain edit. A save refused for a line's emptied cell leaves nothing typed to give up: the
    // first Esc asks.
    void escGivesUpARefusedValueThenAsks_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("givenUpTo"); // what the field or cell shows after the first Esc
        QTest::addColumn<QString>("said");
        // a tray of 天河店 typed as 移柜单's target: it exists, under another counter or shop
        QTest::newRow("移柜单 目标托盘 of another counter")
            << "frmGoodsMoveBox" << "trayOfCounter" << "" << "目标托盘“D0201010101”不属于目标柜台“库房”！";
        QTest::newRow("移柜单 目标托盘 of another shop")
            << "frmGoodsMoveBox" << "trayOfShop" << "" << "目标托盘“D0201010101”不属于部门“总部”！";
        QTest::newRow("支出单 支出类型 not listed")
            << "frmOutlayManagement" << "unlistedKind" << "日常费用" << "第1行支出类别“没有的类型”数据有误，请输入正确的数据！";
        QTest::newRow("支出单 支出项目 emptied, Ctrl+S")
            << "frmOutlayManagement" << "emptiedItem" << "" << "明细第1行没有支出项目，不能保存！";
    }

    void escGivesUpARefusedValueThenAsks()
    {
        QFETCH(QString, module);
        QFETCH(QString, how);
        QFETCH(QString, givenUpTo);
        QFETCH(QString, said);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(module);
        walk::settle();
        QPointer<BillWindow> bill = qobject_cast<BillWindow*>(shownWindowOf(module));
        QVERIFY(bill);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        walk::settle();
        QVERIFY(bill->Handler().IsNew());
        tav::Grid* lines = bill->listGrid();
        tav::BoundCombo* tray = nullptr;
        QString field = QStringLiteral("outlay_type_name");
        if (how.startsWith(u"tray")) {
            QVERIFY(user::pick(bill, QStringLiteral("tcbData"), QStringLiteral("总部")));
            if (how == u"trayOfCounter") {
                tav::BoundCombo* counter = nullptr;
                for (auto* c : bill->findChildren<tav::BoundCombo*>())
                    if (tav::dataFieldOf(c) == u"store_no" && c->isVisible())
                        counter = c;
                QVERIFY(counter);
                QVERIFY(user::pick(counter, QStringLiteral("库房")));
            }
            for (auto* c : bill->findChildren<tav::BoundCombo*>())
                if (tav::dataFieldOf(c) == u"box_no" && c->isVisible())
                    tray = c;
            QVERIFY(tray);
            QVERIFY(user::type(tray, QStringLiteral("D0201010101")));
            QVERIFY(user::press(Qt::Key_Return));
        } else {
            for (const char* cell : {"outlay_type_name=日常费用", "outlay_name=快递费", "fAccount_type_name=现金",
                                     "fAccount_name=总部现金", "amount=25"}) {
                const QString c = QString::fromUtf8(cell);
                QVERIFY(user::typeCell(lines, 0, c.section(u'=', 0, 0), c.section(u'=', 1)));
            }
            if (how == u"emptiedItem") {
                field = QStringLiteral("outlay_name");
                QVERIFY(user::clickCell(lines, 0, field));
                QVERIFY(user::press(Qt::Key_F2));
                QVERIFY(user::press(Qt::Key_A, Qt::ControlModifier));
                QVERIFY(user::press(Qt::Key_Delete));
                QVERIFY(user::press(Qt::Key_Return));
                walk::settle();
                rec->clear();
                QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
            } else {
                rec->clear();
                QVERIFY(user::typeCell(lines, 0, field, QStringLiteral("没有的类型")));
            }
        }
        walk::settle();
        QCOMPARE(rec->texts(), QStringList{said});
        const auto shown = [&] { return tray ? tray->text() : user::cellText(lines, 0, field); };
        if (how != u"emptiedItem") {
            rec->clear();
            QVERIFY(user::press(Qt::Key_Escape));
            walk::settle();
            QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
            QCOMPARE(shown(), givenUpTo);
            QVERIFY(bill->Handler().IsNew());
            QVERIFY2(tray ? user::focused() == tray : lines->isAncestorOf(user::focused()), qPrintable(walk::where()));
        }
        rec->clear();
        rec->replies = {tav::MsgReply::No};
        QVERIFY(user::press(Qt::Key_Escape));
        walk::settle();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("是否撤销该单？")});
        QCOMPARE(shown(), givenUpTo);
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        walk::settle();
        QVERIFY(!bill->Handler().IsNew());
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // A window of its own opened from the module tree over a window of the work area (库存快照), closed
    // by Esc: the keyboard is back in the window shown under it, whose keys work at once (Ctrl+Q
    // closes it) without a click into it.
    void windowUnderAClosedDialogTakesTheKeys()
    {
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(QStringLiteral("frmOutlayManagement"));
        walk::settle();
        QPointer<QWidget> under = shownWindowOf(QStringLiteral("frmOutlayManagement"));
        QVERIFY(under);
        QTreeWidgetItem* node = walk::treeNode(*main, QStringLiteral("frmGoodsHistoryStock"));
        QVERIFY(node);
        QVERIFY(user::clickItem(main->tvModels(), main->tvModels()->indexFromItem(node)));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QPointer<QWidget> snapshot = user::shownWindow(QStringLiteral("frmGoodsHistoryStock"));
        QVERIFY(snapshot);
        QVERIFY2(walk::inside(snapshot, QApplication::focusWidget()), qPrintable(walk::where()));
        QVERIFY(user::press(Qt::Key_Escape));
        walk::settle();
        QVERIFY(!snapshot || !snapshot->isVisible());
        QVERIFY2(walk::inside(under, QApplication::focusWidget()), qPrintable(walk::where()));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
        QVERIFY2(!under || !under->isVisible(), qPrintable(walk::where()));
    }

    // A line whose item was emptied, saved: the message names the item by its column's caption (the
    // code is chosen by its name, 收入项目) and the keyboard is in that cell of that line.
    void aLineWithoutItsItemIsToldByItsColumn_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<QString>("emptied");
        QTest::newRow("收入单 收入项目") << "frmIncomeManagement"
                                   << QStringList{"income_type_name=其他收入", "income_name=杂项收入",
                                                  "fAccount_type_name=现金", "fAccount_name=总部现金", "amount=25"}
                                   << "income_name";
        QTest::newRow("支出单 支出项目") << "frmOutlayManagement"
                                   << QStringList{"outlay_type_name=日常费用", "outlay_name=快递费",
                                                  "fAccount_type_name=现金", "fAccount_name=总部现金", "amount=25"}
                                   << "outlay_name";
    }

    void aLineWithoutItsItemIsToldByItsColumn()
    {
        QFETCH(QString, module);
        QFETCH(QStringList, line);
        QFETCH(QString, emptied);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(module);
        walk::settle();
        QPointer<BillWindow> bill = qobject_cast<BillWindow*>(shownWindowOf(module));
        QVERIFY(bill);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        walk::settle();
        tav::Grid* lines = bill->listGrid();
        for (const QString& cell : line)
            QVERIFY2(user::typeCell(lines, 0, cell.section(u'=', 0, 0), cell.section(u'=', 1)), qPrintable(cell));
        QVERIFY(user::clickCell(lines, 0, emptied));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(user::press(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(user::press(Qt::Key_Delete));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        walk::settle();
        QVERIFY(bill->Handler().IsNew());
        const QString caption = lines->column(lines->columnIndex(emptied))->caption().trimmed();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("明细第1行没有%1，不能保存！").arg(caption)});
        QVERIFY2(lines->isAncestorOf(user::focused()), qPrintable(walk::where()));
        QCOMPARE(lines->currentRow(), 0);
        QCOMPARE(lines->currentColumn(), lines->columnIndex(emptied));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        walk::settle();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // 入库单: a 商品编码 typed fills the line's 商品类型, 成色 and 品类; emptied again, it takes them
    // away with it, so that no line keeps what only the emptied code said.
    void fieldsFilledFromACodeEmptyWithIt()
    {
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(QStringLiteral("frmGoodsIn"));
        walk::settle();
        QPointer<BillWindow> bill = qobject_cast<BillWindow*>(shownWindowOf(QStringLiteral("frmGoodsIn")));
        QVERIFY(bill);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        walk::settle();
        tav::Grid* lines = bill->listGrid();
        QVERIFY(user::typeCell(lines, 0, QStringLiteral("goods_id"), QStringLiteral("AGR001")));
        walk::settle();
        const QStringList filled{"goods_type_name", "metal_name", "kind_name", "goods_name"};
        for (const QString& f : filled)
            QVERIFY2(!user::cellText(lines, 0, f).trimmed().isEmpty(), qPrintable(f));
        QVERIFY(user::clickCell(lines, 0, QStringLiteral("goods_id")));
        QVERIFY(user::press(Qt::Key_F2));
        QVERIFY(user::press(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(user::press(Qt::Key_Delete));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QStringList kept;
        for (const QString& f : filled)
            if (!user::cellText(lines, 0, f).trimmed().isEmpty())
                kept << f + u'=' + user::cellText(lines, 0, f);
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(u' ')));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        walk::settle();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // The go-to box is the user's when he goes there: a number of no bill typed there and Enter is told,
    // and the keyboard stays in the box with the number selected for the next one.
    void goToBoxWhenTheUserGoesThere()
    {
        tav::ScopedRecordingDialogs rec;
        main->ShowModels(QStringLiteral("frmVipExchangeGift"));
        walk::settle();
        QWidget* window = shownWindowOf(QStringLiteral("frmVipExchangeGift"));
        QVERIFY(window);
        QWidget* goTo = nullptr;
        for (auto* box : window->findChildren<QLineEdit*>(QStringLiteral("bill_no")))
            if (walk::isGoToBox(box))
                goTo = box;
        QVERIFY(goTo);
        QVERIFY(user::type(goTo, QStringLiteral("V00000001")));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QCOMPARE(rec->texts().size(), 1);
        QCOMPARE(user::focused(), goTo);
        QCOMPARE(qobject_cast<QLineEdit*>(goTo)->selectedText(), QStringLiteral("V00000001"));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // What a window computes (a member's name found by his card, totals of the lines, points) takes
    // no typing in any mode: in a new bill a user can neither type into it nor Tab onto it.
    void computedBoxesTakeNoTyping_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QStringList>("computed");
        const QStringList saleSummary{"vip_name", "sum_qty", "sum_wgt", "sum_discount_amt", "sum_sale_amt", "sum_amt",
                                      "sum_points"};
        QTest::newRow("零售单") << "frmGoodsSale" << saleSummary;
        QTest::newRow("自助销售单") << "frmGoodsSelfSale" << saleSummary;
        QTest::newRow("批发单") << "frmGoodsWholesale" << QStringList{"wholesale_amt", "amt"};
        QTest::newRow("积分兑换礼品单") << "frmVipExchangeGift" << QStringList{"current_point", "exchange_point_sum"};
        QTest::newRow("客户往来账单") << "frmAccountMgr" << QStringList{"sum_original_amt", "sum_diff_amt", "sum_amt"};
    }

    void computedBoxesTakeNoTyping()
    {
        QFETCH(QString, module);
        QFETCH(QStringList, computed);
        tav::ScopedRecordingDialogs rec;
        main->ShowModels(module);
        walk::settle();
        auto* bill = qobject_cast<BillWindow*>(shownWindowOf(module));
        QVERIFY(bill);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(bill->Handler().IsNew());
        QStringList typed;
        for (QWidget* w : bill->findChildren<QWidget*>()) {
            const QString field = tav::dataFieldOf(w);
            if (!computed.contains(field) || !w->isVisible())
                continue;
            computed.removeAll(field);
            if (user::whyNotUsable(w, true).isEmpty() || (w->focusPolicy() & Qt::TabFocus))
                typed << field;
        }
        QVERIFY2(computed.isEmpty(), qPrintable(QStringLiteral("not shown: ") + computed.join(u' ')));
        QVERIFY2(typed.isEmpty(), qPrintable(QStringLiteral("take typing: ") + typed.join(u' ')));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // A text that names no row of a header field's list, left by Enter: told by the field's caption
    // and the text, and the keyboard stays in that field with the text selected, so that the
    // correction typed next replaces it.
    void headerFieldRefusedByItsList_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("盘点单 柜台") << "frmGoodsCheckStock" << "store_no" << "乱柜" << "柜台“乱柜”不存在！";
        QTest::newRow("商品编码 商品类型") << "frmGoodsKind" << "goods_type_no" << "XYZ" << "商品类型“XYZ”不存在！";
        QTest::newRow("支出单 部门") << "frmOutlayManagement" << "dept_no" << "没有的部门" << "部门“没有的部门”不存在！";
        QTest::newRow("移柜单 目标柜台") << "frmGoodsMoveBox" << "store_no" << "D0209999" << "目标柜台“D0209999”不存在！";
        // the header's tray is where the pieces go: named as its label says
        QTest::newRow("移柜单 目标托盘 unknown") << "frmGoodsMoveBox" << "box_no" << "T9999" << "目标托盘“T9999”不存在！";

    }

    void headerFieldRefusedByItsList()
    {
        QFETCH(QString, module);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(module);
        walk::settle();
        QPointer<QWidget> window = shownWindowOf(module);
        QVERIFY(window);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        walk::settle();
        tav::BoundCombo* combo = nullptr;
        for (auto* c : window->findChildren<tav::BoundCombo*>())
            if (tav::dataFieldOf(c) == field && c->isVisible())
                combo = c;
        QVERIFY(combo);
        QVERIFY(user::type(combo, typed));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QCOMPARE(rec->texts(), QStringList{said});
        QVERIFY2(user::focused() == combo, qPrintable(walk::where()));
        QCOMPARE(combo->text(), typed);
        QCOMPARE(combo->selectedText(), typed);
        QVERIFY(combo->tag().isEmpty());
        // left again unchanged: told again, the field holds nothing it does not list, and the
        // keyboard goes on
        rec->clear();
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(combo->text() != typed);
        QVERIFY(user::focused() != combo);
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        walk::settle();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
        QVERIFY(!window || !window->isVisible());
    }

    // A record found by its number typed in the go-to box, then edited (修改) and saved (Ctrl+S):
    // the edit begins at its first field, and after the save the keyboard is anywhere but the go-to
    // box, so that what is typed next never finds another record by mistake.
    void editedAndSavedFromTheGoToBox_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("number");
        QTest::newRow("员工资料") << "frmEmployee" << "E0005";
    }

    void editedAndSavedFromTheGoToBox()
    {
        QFETCH(QString, module);
        QFETCH(QString, number);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(module);
        walk::settle();
        QPointer<QWidget> window = shownWindowOf(module);
        QVERIFY(window);
        QLineEdit* goTo = nullptr;
        for (auto* box : window->findChildren<QLineEdit*>(QStringLiteral("bill_no")))
            if (walk::isGoToBox(box) && box->isVisible())
                goTo = box;
        QVERIFY(goTo);
        QVERIFY(user::type(goTo, number));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(user::focused(), static_cast<QWidget*>(goTo));
        QVERIFY(user::command(window, QStringLiteral("cmdedit")));
        walk::settle();
        QVERIFY(walk::isEntry(window));
        const QString wrong = walk::entryBeginsWrong(window);
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("edit: ") + wrong));
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        walk::settle();
        QVERIFY2(!walk::isEntry(window), qPrintable(rec->texts().join(u'|')));
        const QString after = walk::keyboardWrong(window, false);
        QVERIFY2(after.isEmpty(), qPrintable(QStringLiteral("save: ") + after));
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // Enter on the last field of 员工资料 (角色) goes no further: it never jumps back into the password
    // typed above with its text selected, where the next keys would overwrite it.
    void enterOnTheLastFieldStays()
    {
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(QStringLiteral("frmEmployee"));
        walk::settle();
        QPointer<QWidget> window = shownWindowOf(QStringLiteral("frmEmployee"));
        QVERIFY(window);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        walk::settle();
        QWidget* password = nullptr;
        QWidget* role = nullptr;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            if (tav::dataFieldOf(w) == u"password")
                password = w;
            if (tav::dataFieldOf(w) == u"role_no")
                role = w;
        }
        QVERIFY(password && role);
        QVERIFY(user::type(password, QStringLiteral("pw-new")));
        QVERIFY(user::focus(role));
        QVERIFY(user::press(Qt::Key_Return));
        walk::settle();
        QWidget* now = user::focused();
        QVERIFY2(walk::inside(window, now), qPrintable(walk::where()));
        QVERIFY2(now != password, "back in the password");
        // wherever it went, it is not a field before 角色 in the Tab order
        for (QWidget* w = window->nextInFocusChain(); w && w != role; w = w->nextInFocusChain())
            QVERIFY2(w != now || !user::whyNotUsable(w, true).isEmpty(), qPrintable(QStringLiteral("back to ") + walk::where()));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        walk::settle();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }

    // Windows no tree node opens, opened by the user from the window that serves them: the keyboard
    // is in them, they have a 退出, Ctrl+Q closes them, and the keyboard is back in the window they
    // were opened from.
    void windowsOpenedFromOtherWindows_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("opened");
        QTest::newRow("商品类型设置, from 分类字典") << "frmKind" << "frmGoodsType";
        QTest::newRow("入库用料明细, from 入库单") << "frmGoodsIn" << "frmGoodsInMaterial";
    }

    void windowsOpenedFromOtherWindows()
    {
        QFETCH(QString, module);
        QFETCH(QString, opened);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        main->ShowModels(module);
        walk::settle();
        QPointer<QWidget> opener = shownWindowOf(module);
        QVERIFY(opener);
        if (module == u"frmKind") {
            auto* tree = opener->findChild<QTreeWidget*>(QStringLiteral("tvMain"));
            QTreeWidgetItem* node = kindtree::FindNode(tree, QStringLiteral("goods_type"));
            QVERIFY(node);
            QVERIFY(user::clickItem(tree, tree->indexFromItem(node)));
            QVERIFY(user::doubleClickCell(opener->findChild<tav::Grid*>(QStringLiteral("ListGrid")), 0,
                                          QStringLiteral("kind_name")));
        } else {
            QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
            auto* lines = qobject_cast<BillWindow*>(opener.data())->listGrid();
            QVERIFY(user::typeCell(lines, 0, QStringLiteral("goods_id"), QStringLiteral("AGR001")));
            QVERIFY(user::command(opener, QStringLiteral("cmdGoodsMtrDetail")));
        }
        walk::settle();
        QPointer<QWidget> window = user::shownWindow(opened);
        if (!window)
            window = windowwalk::mdiWindow(*main, opened);
        QVERIFY2(window && window->isVisible(), qPrintable(rec->texts().join(u'|')));
        KEYS_HOME(window, false, "opened");
        QAbstractButton* exit = walk::exitOf(window);
        QVERIFY2(exit && exit->isVisible(), "no 退出");
        QCOMPARE(exit->text().remove(u'&').trimmed(), QStringLiteral("退出"));
        rec->clear();
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
        QVERIFY2(!window || !window->isVisible(), qPrintable(opened + QStringLiteral(" stays after Ctrl+Q ") + walk::where()));
        KEYS_HOME(opener, false, "back from the window it opened");
        if (qobject_cast<BillWindow*>(opener.data()) && walk::isEntry(opener)) {
            rec->replies = {tav::MsgReply::Yes};
            QVERIFY(user::press(Qt::Key_Escape));
        }
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
        walk::settle();
    }
};

QTEST_MAIN(TestKeyboardHome)
#include "tst_keyboardhome.moc"
