// Stepping back, as a clerk does it through a day at a small screen: Esc gives up one thing at a time
// (a cell being edited, its value given back; then a value a check refused; only then the question
// "是否撤销该单？"); a cancel, a tree choice or a close never runs a refused field's check again, and a
// refusal and the question never show together; a member's card hands the keyboard to where the sale's
// next piece is taken; and every field of a bill is reached by Tab and Shift+Tab where the user sees it.
#include "BillWindow.h"
#include "BoundCombo.h"
#include "BoundControl.h"
#include "BoundText.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridModel.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "TestDb.h"
#include "UserInput.h"
#include "WindowWalk.h"
#include "frmMDImain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString CancelQuestion = QStringLiteral("是否撤销该单？");

void settle()
{
    QApplication::processEvents();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The shown header field of the window bound to that data field (a combo or a text box).
QWidget* headerField(QWidget* window, const QString& field)
{
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && tav::dataFieldOf(w) == field &&
            (qobject_cast<tav::BoundText*>(w) || qobject_cast<tav::BoundCombo*>(w)))
            return w;
    return nullptr;
}

QString textOf(const QWidget* w)
{
    if (auto* line = qobject_cast<const QLineEdit*>(w))
        return line->text();
    return {};
}

// Why the user cannot see the widget that has the keyboard: hidden, scrolled away or cut by the window.
// Empty when he sees it (whole, where it fits in what shows it).
QString outOfSight(QWidget* w)
{
    if (!w || !w->isVisible())
        return QStringLiteral("not shown");
    const QRegion seen = w->visibleRegion();
    if (seen.isEmpty())
        return QStringLiteral("out of sight");
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p); area && area->viewport()->isAncestorOf(w)) {
            const QRect inView(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
            const QRect view = area->viewport()->rect();
            const bool fits = w->width() <= view.width() && w->height() <= view.height();
            if (fits ? !view.contains(inView) : !view.intersects(inView))
                return QStringLiteral("scrolled out of %1's sight").arg(area->objectName());
        }
    return {};
}

QString named(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    const QString field = tav::dataFieldOf(w);
    return user::focusedName() + (field.isEmpty() ? QString() : u'/' + field);
}

} // namespace

class TestStepBack : public QObject
{
    Q_OBJECT
    QString db;
    frmMDImain* main = nullptr;

    QTreeWidgetItem* treeNode(const QString& module)
    {
        for (QTreeWidgetItemIterator it(main->tvModels()); *it; ++it)
            if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toString() == module)
                return *it;
        return nullptr;
    }

    // The module opened from the tree as the user opens it, a new bill begun by Ctrl+N.
    BillWindow* newBill(const QString& module)
    {
        QTreeWidgetItem* node = treeNode(module);
        if (!node || !user::doubleClickItem(main->tvModels(), main->tvModels()->indexFromItem(node)))
            return nullptr;
        settle();
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        auto* bill = sub ? qobject_cast<BillWindow*>(sub->widget()) : nullptr;
        if (!bill || bill->objectName() != module)
            return nullptr;
        if (!user::press(Qt::Key_N, Qt::ControlModifier))
            return nullptr;
        settle();
        return bill->Handler().IsNew() ? bill : nullptr;
    }

    // The bill given up and its window closed, whatever state a failed check left it in.
    void closeBill(QPointer<BillWindow> bill, tav::RecordingDialogs& rec)
    {
        for (int i = 0; bill && !bill->Handler().isView() && i < 4; ++i) {
            rec.replies = {tav::MsgReply::Yes};
            if (QWidget* w =
                    bill->findChild<QAbstractButton*>(QString::fromLatin1(bill->WindowPlan().cancelName)))
                user::command(bill, w->objectName());
            settle();
        }
        if (bill) {
            main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(bill->parentWidget()));
            settle();
            user::press(Qt::Key_Q, Qt::ControlModifier);
            settle();
        }
        rec.clear();
    }

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        // a card written but not checked yet: no bill may use it
        testdb::superExec(
            db, QStringLiteral("insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no, begin_date, "
                               "end_date, check_status, create_man, create_date) values ('V00000023', "
                               "'未审会员', '01', 'D010101', current_date - 1, current_date + 365, 0, "
                               "'ADMIN', localtimestamp(0))"));
        FormRegistry::instance().Clear();
        RegisterAllWindows();
        main = new frmMDImain;
        windowwalk::showMain(*main, QSize(1024, 768));
        QApplication::setActiveWindow(main);
    }

    void cleanupTestCase()
    {
        delete main;
        FormRegistry::instance().Clear();
    }

    // A cell whose editor is open: the first Esc closes it with the value the cell held before and
    // says nothing; the second asks to cancel the bill. Typed as keys, or composed by an input method
    // (a name typed onto the cell in pinyin: the editor shows while the keyboard is still in the grid).
    void escClosesAnOpenCellFirst_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("composing");
        QTest::newRow("自助销售单 石类, typed") << "frmGoodsSelfSale"
                                                << "listGrid"
                                                << ""
                                                << "stone_name"
                                                << "钻石" << false;
        QTest::newRow("自助销售单 石类, composing") << "frmGoodsSelfSale"
                                                    << "listGrid"
                                                    << ""
                                                    << "stone_name"
                                                    << "钻石" << true;
        QTest::newRow("批发单 旧料 柜台, typed") << "frmGoodsWholesale"
                                                 << "listMetal"
                                                 << "旧料"
                                                 << "store_name"
                                                 << "库房" << false;
        QTest::newRow("批发单 旧料 柜台, composing") << "frmGoodsWholesale"
                                                     << "listMetal"
                                                     << "旧料"
                                                     << "store_name"
                                                     << "库房" << true;
        QTest::newRow("积分充值单 积分类型, composing") << "frmVIPPointsRecharge"
                                                        << "listGrid"
                                                        << ""
                                                        << "points_type_name"
                                                        << "消费积分" << true;
        QTest::newRow("支出单 支出类型, typed") << "frmOutlayManagement"
                                                << "listGrid"
                                                << ""
                                                << "outlay_type_name"
                                                << "日常费用" << false;
        // (the first row the cell's list offers)
        QTest::newRow("料转款单 往来类型, composing") << "frmMaterialToAmt"
                                                      << "listGrid"
                                                      << ""
                                                      << "account_type_name"
                                                      << "" << true;
        QTest::newRow("入库单 商品类型, typed") << "frmGoodsIn"
                                                << "listGrid"
                                                << ""
                                                << "goods_type_name"
                                                << "" << false;
    }

    void escClosesAnOpenCellFirst()
    {
        QFETCH(QString, module);
        QFETCH(QString, grid);
        QFETCH(QString, tab);
        QFETCH(QString, field);
        QFETCH(QString, held);
        QFETCH(bool, composing);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        QPointer<BillWindow> bill = newBill(module);
        QVERIFY2(bill, qPrintable(rec->texts().join(u'|')));
        if (!tab.isEmpty())
            QVERIFY(user::clickTab(bill, QStringLiteral("C1Tab1"), tab));
        tav::Grid* lines = bill->GridNamed(grid);
        QVERIFY(lines);
        if (held.isEmpty()) {
            // what the list offers first, as the user reads it in the cell's open list
            QVERIFY(user::clickCell(lines, 0, field));
            QVERIFY(user::press(Qt::Key_F2));
            auto* list = qobject_cast<QComboBox*>(user::focused());
            QVERIFY2(list && list->count() > 0, qPrintable(named(user::focused())));
            held = list->itemText(0);
            QVERIFY(user::press(Qt::Key_Escape));
        }
        QVERIFY(user::pickCell(lines, 0, field, held));
        QCOMPARE(user::cellText(lines, 0, field), held);
        // back on the cell, something else begun in it
        QVERIFY(user::clickCell(lines, 0, field));
        if (composing)
            QVERIFY(user::compose(QStringLiteral("fei")));
        else
            QVERIFY(user::typeHere(QStringLiteral("翡")));
        QVERIFY(lines->isEditing());
        rec->clear();
        QVERIFY(user::press(Qt::Key_Escape));
        settle();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(!lines->isEditing());
        QCOMPARE(user::cellText(lines, 0, field), held);
        QVERIFY(bill->Handler().IsNew());
        QVERIFY2(lines->isAncestorOf(user::focused()), qPrintable(named(user::focused())));
        rec->replies = {tav::MsgReply::No};
        QVERIFY(user::press(Qt::Key_Escape));
        settle();
        QCOMPARE(rec->texts(), QStringList{CancelQuestion});
        QCOMPARE(user::cellText(lines, 0, field), held);
        QVERIFY(bill->Handler().IsNew());
        closeBill(bill, *rec);
    }

    // A value a check refused, kept in its field to be corrected, and the ways back from it: 撤销 asks
    // and says nothing else (answered No, the value waits where it was); Esc gives it up, back to what
    // the field held, and only the next Esc asks; a choice in the module tree opens that window without
    // a word, giving the value up; a close is refused by itself.
    void stepBackFromARefusedValue_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("refused"); // card, tray, cell
        QTest::addColumn<QString>("step");    // cancel, escape, tree, close
        for (const char* step : {"cancel", "escape", "tree", "close"})
            QTest::addRow("积分充值单 unchecked card, %s", step) << "frmVIPPointsRecharge"
                                                                 << "card" << step;
        for (const char* step : {"cancel", "escape", "tree"})
            QTest::addRow("移柜单 another counter's tray, %s", step) << "frmGoodsMoveBox"
                                                                     << "tray" << step;
        QTest::newRow("自助销售单 unchecked card, cancel") << "frmGoodsSelfSale"
                                                           << "card"
                                                           << "cancel";
        QTest::newRow("零售单 unchecked card, close") << "frmGoodsSale"
                                                      << "card"
                                                      << "close";
        QTest::newRow("礼品兑换 unchecked card, tree") << "frmVipExchangeGift"
                                                       << "card"
                                                       << "tree";
        QTest::newRow("支出单 支出类型 not listed, cancel") << "frmOutlayManagement"
                                                            << "cell"
                                                            << "cancel";
        QTest::newRow("支出单 支出类型 not listed, tree") << "frmOutlayManagement"
                                                          << "cell"
                                                          << "tree";
    }

    void stepBackFromARefusedValue()
    {
        QFETCH(QString, module);
        QFETCH(QString, refused);
        QFETCH(QString, step);
        tav::ScopedRecordingDialogs rec;
        rec->activationGap = true;
        rec->messagesTakeKeyboard = true;
        QPointer<BillWindow> bill = newBill(module);
        QVERIFY2(bill, qPrintable(rec->texts().join(u'|')));
        tav::Grid* lines = bill->listGrid();
        QWidget* field = nullptr;
        QString given; // what the field shows once the refused value is given up
        const QString cell = QStringLiteral("outlay_type_name");
        if (refused == u"card") {
            field = headerField(bill, QStringLiteral("vip_no"));
            QVERIFY(field);
            QVERIFY(user::type(field, QStringLiteral("V00000023")));
            QVERIFY(user::press(Qt::Key_Return));
        } else if (refused == u"tray") {
            QVERIFY(user::pick(bill, QStringLiteral("tcbData"), QStringLiteral("总部")));
            field = headerField(bill, QStringLiteral("box_no"));
            QVERIFY(field);
            QVERIFY(user::type(field, QStringLiteral("D0201010101")));
            QVERIFY(user::press(Qt::Key_Return));
        } else {
            QVERIFY(user::typeCell(lines, 0, cell, QStringLiteral("没有的类型")));
        }
        settle();
        QVERIFY2(rec->texts().size() == 1, qPrintable(rec->texts().join(u'|')));
        const QString refusal = rec->texts().constFirst();
        const auto shown = [&] {
            if (field)
                return textOf(field);
            // the cell's editor holds the value while it waits for its correction
            QWidget* f = user::focused();
            auto* edit = qobject_cast<QLineEdit*>(f);
            if (!edit && f)
                edit = f->findChild<QLineEdit*>();
            return lines->isEditing() && edit ? edit->text() : user::cellText(lines, 0, cell);
        };
        const QString typed = shown();
        QVERIFY2(!typed.isEmpty(), "the refused value did not stay to be corrected");
        const auto keyboardOnIt = [&] {
            QWidget* f = user::focused();
            return field ? f == field : lines->isAncestorOf(f);
        };
        QVERIFY2(keyboardOnIt(), qPrintable(named(user::focused())));
        rec->clear();

        if (step == u"cancel") {
            rec->replies = {tav::MsgReply::No};
            QVERIFY(user::command(bill, QString::fromLatin1(bill->WindowPlan().cancelName)));
            settle();
            QCOMPARE(rec->texts(), QStringList{CancelQuestion});
            QVERIFY(bill->Handler().IsNew());
            QCOMPARE(shown(), typed);
            QVERIFY2(keyboardOnIt(), qPrintable(named(user::focused())));
            rec->clear();
            rec->replies = {tav::MsgReply::Yes};
            QVERIFY(user::command(bill, QString::fromLatin1(bill->WindowPlan().cancelName)));
            settle();
            QCOMPARE(rec->texts(), QStringList{CancelQuestion});
            QVERIFY(bill->Handler().isView());
        } else if (step == u"escape") {
            QVERIFY(user::press(Qt::Key_Escape));
            settle();
            QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
            QCOMPARE(shown(), given);
            QVERIFY(bill->Handler().IsNew());
            rec->replies = {tav::MsgReply::No};
            QVERIFY(user::press(Qt::Key_Escape));
            settle();
            QCOMPARE(rec->texts(), QStringList{CancelQuestion});
        } else if (step == u"tree") {
            const QString other = module == u"frmGoodsSale" ? QStringLiteral("frmGoodsSelfSale")
                                                            : QStringLiteral("frmGoodsSale");
            QTreeWidgetItem* node = treeNode(other);
            QVERIFY(node);
            QVERIFY(user::doubleClickItem(main->tvModels(), main->tvModels()->indexFromItem(node)));
            settle();
            QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
            QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
            QVERIFY(sub && sub->widget());
            QCOMPARE(sub->widget()->objectName(), other);
            // the bill left behind waits in its entry, the refused value given up
            QVERIFY(bill && bill->Handler().IsNew());
            QCOMPARE(shown(), given);
            QVERIFY(user::press(Qt::Key_Q, Qt::ControlModifier));
            settle();
            main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(bill->parentWidget()));
            settle();
        } else {
            QVERIFY(user::command(bill, QString::fromLatin1(bill->WindowPlan().exitName)));
            settle();
            QCOMPARE(rec->texts().size(), 1);
            QVERIFY2(rec->texts().constFirst() != refusal &&
                         rec->texts().constFirst().contains(bill->windowTitle()),
                     qPrintable(rec->texts().join(u'|')));
            QVERIFY(bill->Handler().IsNew());
            QCOMPARE(shown(), typed);
        }
        closeBill(bill, *rec);
    }

    // A card taken by Enter hands the keyboard to where the sale takes its next piece: what is typed
    // next is that piece's code, never the bill's remark.
    void theCardThenTheCode_data()
    {
        QTest::addColumn<QString>("module");
        QTest::newRow("零售单: the scan box") << "frmGoodsSale";
        QTest::newRow("自助销售单: the next line's code") << "frmGoodsSelfSale";
    }

    void theCardThenTheCode()
    {
        QFETCH(QString, module);
        tav::ScopedRecordingDialogs rec;
        QPointer<BillWindow> bill = newBill(module);
        QVERIFY2(bill, qPrintable(rec->texts().join(u'|')));
        QWidget* card = headerField(bill, QStringLiteral("vip_no"));
        QWidget* remark = headerField(bill, QStringLiteral("remark"));
        QVERIFY(card && remark);
        QVERIFY(user::type(card, QStringLiteral("V00000001")));
        QVERIFY(user::press(Qt::Key_Return));
        settle();
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(textOf(headerField(bill, QStringLiteral("vip_name"))), QStringLiteral("王芳"));
        if (QWidget* scan = bill->ScanBox()) {
            QCOMPARE(user::focused(), scan);
            QVERIFY(user::typeHere(QStringLiteral("AUR001")));
            QCOMPARE(textOf(scan), QStringLiteral("AUR001"));
        } else {
            QVERIFY(user::typeHere(QStringLiteral("AUR001")));
            QVERIFY(user::press(Qt::Key_Return));
            settle();
            QCOMPARE(user::cellText(bill->listGrid(), 0, QStringLiteral("goods_id")),
                     QStringLiteral("AUR001"));
            QVERIFY(!user::cellText(bill->listGrid(), 0, QStringLiteral("goods_name")).isEmpty());
        }
        QCOMPARE(textOf(remark), QString());
        closeBill(bill, *rec);
    }

    // At 1024x768, with the window scrolled down to its lines as the clerk leaves it, Tab and Shift+Tab
    // from where an entry begins reach every field of the bill, 会员卡号 included, and every stop on the
    // way is in sight.
    void everyFieldByTabInSight_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("key");
        for (const char* module : {"frmGoodsSale", "frmGoodsSelfSale", "frmGoodsWholesale",
                                   "frmVIPPointsRecharge", "frmGoodsMoveBox"}) {
            QTest::addRow("%s, Shift+Tab", module) << module << int(Qt::Key_Backtab);
            QTest::addRow("%s, Tab", module) << module << int(Qt::Key_Tab);
        }
    }

    void everyFieldByTabInSight()
    {
        QFETCH(QString, module);
        QFETCH(int, key);
        tav::ScopedRecordingDialogs rec;
        QPointer<BillWindow> bill = newBill(module);
        QVERIFY2(bill, qPrintable(rec->texts().join(u'|')));
        // the header's fields that take typing now: each must be met on the way round
        QStringList fields;
        for (QWidget* w : bill->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !tav::dataFieldOf(w).isEmpty() && user::whyNotUsable(w, true).isEmpty() &&
                tav::boundControl(w) && w->objectName() != u"bill_no")
                fields << tav::dataFieldOf(w);
        QVERIFY(fields.contains(QStringLiteral("bill_date")));
        auto* body = bill->findChild<QScrollArea*>(QStringLiteral("scrollBody"));
        QVERIFY(body);
        QVERIFY(user::wheel(body->viewport(), 10));
        QWidget* start = user::focused();
        QVERIFY(start && bill->isAncestorOf(start));
        QStringList met;
        for (int i = 0; i < 80; ++i) {
            QVERIFY(user::press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier));
            QWidget* now = user::focused();
            QVERIFY2(now && bill->isAncestorOf(now),
                     qPrintable(QStringLiteral("the keyboard left the window for %1").arg(named(now))));
            const QString seen = outOfSight(now);
            QVERIFY2(seen.isEmpty(),
                     qPrintable(QStringLiteral("stop %1, %2: %3").arg(i + 1).arg(named(now), seen)));
            QString field;
            for (QWidget* w = now; w && w != bill && field.isEmpty(); w = w->parentWidget())
                field = tav::dataFieldOf(w);
            met << (field.isEmpty() ? user::focusedName() : field);
            if (now == start)
                break;
        }
        for (const QString& f : std::as_const(fields))
            QVERIFY2(met.contains(f),
                     qPrintable(QStringLiteral("%1 never reached; met %2").arg(f, met.join(u' '))));
        closeBill(bill, *rec);
    }
};

QTEST_MAIN(TestStepBack)
#include "tst_stepback.moc"
