// What a save takes and what it leaves, in the windows of the module tree as a clerk works them by
// keys: a bill without lines is refused before the server is asked; the field being typed in goes
// through its own check whatever starts the save; 撤销 is offered only while there is something to
// undo; Esc in a cell gives up that cell only; a refused save leaves disabled what was disabled.
#include "BillWindow.h"
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundDate.h"
#include "BoundNumber.h"
#include "ControlTree.h"
#include "BoundText.h"
#include "BoundControl.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "TestDb.h"
#include "UserInput.h"
#include "WindowFit.h"
#include "WindowWalk.h"
#include "frmMDImain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace billsave {

void settle()
{
    QApplication::processEvents();
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

QAbstractButton* ownButton(QWidget* window, const char* name)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
        if (b->window() == window->window())
            return b;
    return nullptr;
}

// The window's 撤销, whichever spelling it has.
QAbstractButton* cancelOf(QWidget* window)
{
    QAbstractButton* lower = ownButton(window, "cmdcancel");
    return lower ? lower : ownButton(window, "cmdCancel");
}

bool reachable(QWidget* window, const char* name)
{
    return tav::commandReachable(ownButton(window, name));
}

} // namespace billsave

class TestBillSave : public QObject
{
    Q_OBJECT
    QString db;
    frmMDImain* main = nullptr;

    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // Opens the module from the tree as a user does (a click on its node, Enter); its window.
    QWidget* open(const QString& module)
    {
        QApplication::setActiveWindow(main);
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(main->tvModels()); *it && !node; ++it)
            if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toString() == module)
                node = *it;
        if (!node || !user::clickItem(main->tvModels(), main->tvModels()->indexFromItem(node)) ||
            !user::press(Qt::Key_Return))
            return nullptr;
        billsave::settle();
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub && sub->widget() && sub->widget()->objectName().compare(module, Qt::CaseInsensitive) == 0
                   ? sub->widget()
                   : nullptr;
    }

    // 商品类型设置, as a user reaches it: the goods types' node of 分类字典, its list double-clicked.
    QWidget* openGoodsTypes()
    {
        QWidget* kinds = open(QStringLiteral("frmKind"));
        auto* tree = kinds ? kinds->findChild<QTreeWidget*>() : nullptr;
        if (!tree)
            return nullptr;
        QTreeWidgetItem* node = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it && !node; ++it)
            if ((*it)->text(0).contains(QStringLiteral("商品类型")))
                node = *it;
        auto* list = kinds->findChild<tav::Grid*>();
        if (!node || !list || !user::clickItem(tree, tree->indexFromItem(node)))
            return nullptr;
        billsave::settle();
        QString first;
        for (int c = 0; c < list->columnCount() && first.isEmpty(); ++c)
            if (list->isColumnVisible(c))
                first = list->column(c)->dataField();
        if (!user::doubleClickCell(list, 0, first))
            return nullptr;
        billsave::settle();
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == u"frmGoodsType")
                return sub->widget();
        return user::shownWindow(QStringLiteral("frmGoodsType"));
    }

    // Gives up the entry (Esc, yes) where there is one and closes the window (Ctrl+Q).
    void close(QPointer<QWidget> window, tav::RecordingDialogs& rec)
    {
        if (!window)
            return;
        rec.replies = {tav::MsgReply::Yes, tav::MsgReply::Yes};
        if (billsave::reachable(window, "cmdcancel") || billsave::reachable(window, "cmdCancel")) {
            // a click into the window where the keyboard is elsewhere: on the field it last had
            if (!window->isAncestorOf(QApplication::focusWidget()))
                user::focus(window->focusWidget() ? window->focusWidget() : window.data());
            // after a refusal that left a cell open, the first Esc gives up the cell, the next asks
            const qsizetype said = rec.texts().size();
            user::press(Qt::Key_Escape);
            billsave::settle();
            if (window && rec.texts().size() == said) {
                user::press(Qt::Key_Escape);
                billsave::settle();
            }
        }
        rec.replies = {tav::MsgReply::Yes};
        user::press(Qt::Key_Q, Qt::ControlModifier);
        billsave::settle();
    }

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        // the head office's second counter, for a piece moved out of the store room
        testdb::superExec(db, QStringLiteral("insert into tbStoreBox (no, name, parent_no, seq_no, kind) values "
                                             "('D01010102', '展示柜', 'D010101', 2, 0), "
                                             "('D0101010201', '展示柜托盘', 'D01010102', 1, 1)"));
        FormRegistry::instance().Clear();
        RegisterAllWindows();
        main = new frmMDImain;
        windowwalk::showMain(*main, QSize(1280, 800));
        QApplication::setActiveWindow(main);
    }

    // Whatever a case left open (a failed one too) is given up and closed, so the next case opens its
    // window afresh.
    void cleanup()
    {
        tav::ScopedRecordingDialogs rec;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList()) {
            main->MdiArea()->setActiveSubWindow(sub);
            close(sub->widget(), *rec);
        }
        main->resize(1280, 800);
    }

    void cleanupTestCase()
    {
        delete main;
        FormRegistry::instance().Clear();
    }

    // Every bill of the tree whose lines are its content, begun (Ctrl+N), its mandatory header given and
    // saved (Ctrl+S): refused with the message naming its lines, still in entry, and nothing stored.
    // (调拨验收单 is begun from the transfer it receives, which brings the lines with it.)
    void billWithoutLinesRefused_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("lines");
        const std::pair<const char*, const char*> bills[] = {
            {"frmGoodsSale", "商品明细"}, {"frmGoodsSelfSale", "明细"},
            {"frmGoodsWholesale", "商品明细"}, {"frmGoodsPrice", "明细"}, {"frmTempGoodsPrice", "明细"},
            {"frmDiscount", "明细"}, {"frmMantissaSetting", "明细"}, {"frmGoodsIn", "明细"},
            {"frmGoodsInSettlement", "材料明细或金额明细"}, {"frmGoodsOutFactory", "明细"}, {"frmGoodsReturnFactory", "明细"},
            {"frmGoodsOut", "明细"}, {"frmGoodsReturn", "明细"}, {"frmGoodsMove", "明细"},
{"frmGoodsMoveBox", "明细"}, {"frmGoodsModifyPrice", "明细"},
            {"frmGoodsModify", "明细"}, {"frmAdjustGoodsStock", "明细"}, {"frmGoodsSplit", "明细"},
            {"frmVipGrade", "会员等级明细或积分规则明细"}, {"frmVipAjustPoint", "明细"}, {"frmVIPPointsRecharge", "明细"},
            {"frmVipPointsTypeManage", "明细"}, {"frmVipExchangeGift", "明细"}, {"frmCashTicketManage", "明细"},
            {"frmCustomerRepair", "明细"}, {"frmMetalMtrIn", "明细"}, {"frmStoneMtrIn", "明细"},
            {"frmMetalMtrOut", "明细"}, {"frmStoneMtrOut", "明细"}, {"frmMaterialToAmt", "明细"},
            {"frmIncomeManagement", "明细"}, {"frmOutlayManagement", "明细"}, {"frmTransferAccount", "明细"},
            {"frmAccountMgr", "明细"}, {"frmSettlement", "材料明细或金额明细"}, {"frmAccountSettlement", "明细"},
            {"frmMarketContract", "明细"}, {"frmTempMarketContract", "明细"}};
        for (const auto& [module, lines] : bills)
            QTest::newRow(module) << QString::fromLatin1(module) << QString::fromUtf8(lines);
    }

    void billWithoutLinesRefused()
    {
        QFETCH(QString, module);
        QFETCH(QString, lines);
        tav::ScopedRecordingDialogs rec;
        for (int i = 0; i < 3; ++i)
            rec->dialogActions.push_back([](QDialog&) { user::press(Qt::Key_Escape); });
        QPointer<QWidget> window = open(module);
        QVERIFY2(window, qPrintable(module + QStringLiteral(" did not open: ") + rec->texts().join(u'|')));
        auto* bill = qobject_cast<BillWindow*>(window.data());
        QVERIFY(bill);
        const QString table = QStringLiteral("tb") + bill->WindowPlan().model;
        const QString stored = scalar(QStringLiteral("select count(*) from %1").arg(table));
        rec->clear();
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        billsave::settle();
        QVERIFY2(bill->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::fillMandatoryFields(bill));
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        billsave::settle();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("单据没有%1，不能保存！").arg(lines)});
        QVERIFY(bill->Handler().IsNew());
        QCOMPARE(scalar(QStringLiteral("select count(*) from %1").arg(table)), stored);
        close(window, *rec);
        QVERIFY2(!window || !window->isVisible(), "the window stays");
    }

    // Every bill of the tree, begun and given its header: each number column of its grids that takes
    // typing on the first line refuses letters ("Q00700", never 700) in the cell, naming the line, the
    // column and the value, the keyboard there with the value selected; Esc gives it up. A cell the
    // window keeps from typing on a line without its key is passed over.
    void numberCellsRefuseLetters_data() { billWithoutLinesRefused_data(); }

    void numberCellsRefuseLetters()
    {
        QFETCH(QString, module);
        tav::ScopedRecordingDialogs rec;
        for (int i = 0; i < 3; ++i)
            rec->dialogActions.push_back([](QDialog&) { user::press(Qt::Key_Escape); });
        QPointer<QWidget> window = open(module);
        QVERIFY2(window, qPrintable(module + QStringLiteral(" did not open: ") + rec->texts().join(u'|')));
        auto* bill = qobject_cast<BillWindow*>(window.data());
        QVERIFY(bill);
        rec->clear();
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        billsave::settle();
        QVERIFY2(bill->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::fillMandatoryFields(bill));
        billsave::settle();
        QStringList walked;
        for (tav::Grid* grid : window->findChildren<tav::Grid*>()) {
            if (grid->window() != window->window() || !grid->isVisible())
                continue;
            for (int c = 0; c < grid->columnCount(); ++c) {
                const tav::GridColumn* col = grid->column(c);
                if (col->editor() != tav::GridEditor::Number || !grid->isColumnVisible(c) || !col->allowFocus()
                    || col->isLocked() || !grid->allowUpdate() || grid->rowCount() == 0)
                    continue;
                rec->clear();
                if (!user::typeCell(grid, 0, col->dataField(), QStringLiteral("Q00700"), 0) || !grid->isEditing()
                    || !rec->texts().isEmpty()) {
                    rec->clear();
                    user::press(Qt::Key_Escape); // kept from typing here: nothing to walk
                    billsave::settle();
                    continue;
                }
                QVERIFY(user::press(Qt::Key_Return));
                billsave::settle();
                const QString where = grid->objectName() + u'.' + col->dataField();
                QVERIFY2(rec->texts() == QStringList{QStringLiteral("第1行%1“Q00700”数据有误，请输入正确的数据！")
                                                         .arg(col->caption().trimmed())},
                         qPrintable(where + u':' + rec->texts().join(u'|')));
                QVERIFY2(grid->isEditing() && grid->currentRow() == 0 && grid->currentColumn() == c, qPrintable(where));
                auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY2(edit && edit->selectedText() == u"Q00700", qPrintable(where));
                QVERIFY(user::press(Qt::Key_Escape));
                billsave::settle();
                QVERIFY2(!grid->model()->text(0, c).contains(u'7'), qPrintable(where)); // nothing of it taken
                walked << where;
            }
        }
        qInfo("%s: %s", qPrintable(module), qPrintable(walked.join(u' ')));
        if (module == u"frmCashTicketManage")
            QVERIFY2(walked.contains(QStringLiteral("listGrid.cash_value")), qPrintable(walked.join(u' ')));
        close(window, *rec);
    }

    // Every bill of the tree whose lines are stored by a key: a line given a value by keys but no key
    // (as a line whose key was emptied stands) is no line the server would store, so the save (Ctrl+S)
    // refuses it naming the line and its key, with the keyboard on that line, and stores nothing; a
    // grid that takes no typing on a line without its key cannot make one.
    void lineWithoutItsKeyRefused_data() { billWithoutLinesRefused_data(); }

    void lineWithoutItsKeyRefused()
    {
        QFETCH(QString, module);
        tav::ScopedRecordingDialogs rec;
        for (int i = 0; i < 3; ++i)
            rec->dialogActions.push_back([](QDialog&) { user::press(Qt::Key_Escape); });
        QPointer<QWidget> window = open(module);
        QVERIFY2(window, qPrintable(module + QStringLiteral(" did not open: ") + rec->texts().join(u'|')));
        auto* bill = qobject_cast<BillWindow*>(window.data());
        QVERIFY(bill);
        tav::Grid* grid = bill->listGrid();
        QVERIFY(grid);
        const QString key = scalar(QStringLiteral("select lower(key_field) from tbBillGrid where model = $1 "
                                                  "and lower(result_name) = lower($2)"),
                                   {bill->WindowPlan().model, grid->objectName().mid(4)});
        int keyColumn = -1;
        for (int c = 0; c < grid->columnCount() && keyColumn < 0 && !key.isEmpty(); ++c)
            if (grid->column(c)->dataField().compare(key, Qt::CaseInsensitive) == 0)
                keyColumn = c;
        if (keyColumn < 0)
            return; // its lines are stored without a key: none is dropped for want of one
        const QString table = QStringLiteral("tb") + bill->WindowPlan().model;
        const QString stored = scalar(QStringLiteral("select count(*) from %1").arg(table));
        rec->clear();
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        billsave::settle();
        QVERIFY2(bill->Handler().IsNew(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(user::fillMandatoryFields(bill));
        billsave::settle();
        // the first cell of the first line that takes typing, a number where there is one
        QString field;
        for (bool numbers : {true, false})
            for (int c = 0; c < grid->columnCount() && field.isEmpty(); ++c) {
                const tav::GridColumn* col = grid->column(c);
                if (c == keyColumn || !grid->isColumnVisible(c) || !col->allowFocus() || col->isLocked()
                    || col->dataField() == u"seq_no" || !col->dropDown().isEmpty() || col->isNumeric() != numbers)
                    continue;
                field = col->dataField();
            }
        rec->clear();
        if (field.isEmpty() || !user::typeCell(grid, 0, field, QStringLiteral("5"))) {
            // a grid whose lines come by scan or picker: no value is typed onto a line without its key
            close(window, *rec);
            return;
        }
        billsave::settle();
        const bool line = grid->model()->holdsLine(0) && grid->model()->isBlank(0, keyColumn);
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        billsave::settle();
        const QStringList said = rec->texts();
        QVERIFY2(said.size() == 1, qPrintable(said.join(u'|')));
        if (line) {
            // the save's own word, or the window's that names the line as well
            const QString caption = grid->column(keyColumn)->caption().trimmed();
            QVERIFY2(said[0].contains(QStringLiteral("第1行")), qPrintable(said[0]));
            if (said[0].endsWith(QStringLiteral("第1行没有%1，不能保存！").arg(caption)))
                QVERIFY2(grid->isAncestorOf(user::focused()) && grid->currentRow() == 0, qPrintable(user::focusedName()));
        } else {
            // the window took the value back from a line without its key: a bill without lines
            QVERIFY2(said[0].startsWith(QStringLiteral("单据没有")), qPrintable(said[0]));
        }
        QVERIFY(bill->Handler().IsNew());
        QCOMPARE(scalar(QStringLiteral("select count(*) from %1").arg(table)), stored);
        close(window, *rec);
        QVERIFY2(!window || !window->isVisible(), "the window stays");
    }

    // 移柜单: a counter typed over the target counter that no row of its list shows, saved at once by
    // each way a clerk saves: refused with the field's own message, nothing stored; the counter chosen
    // from the list then saves with that counter.
    void typedValueGoesThroughItsCheck_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+S") << "key";
        QTest::newRow("the 保存 button") << "button";
        QTest::newRow("the toolbar's overflow menu") << "overflow";
    }

    void typedValueGoesThroughItsCheck()
    {
        QFETCH(QString, how);
        tav::ScopedRecordingDialogs rec;
        QPointer<QWidget> window = open(QStringLiteral("frmGoodsMoveBox"));
        if (how == u"overflow" && window) {
            // the window on a narrow screen of its own, where 保存 folds behind the toolbar's "»"
            main->MdiArea()->removeSubWindow(window);
            window->setParent(nullptr);
            window->resize(200, 600);
            window->show();
            QApplication::setActiveWindow(window);
            billsave::settle();
        }
        const auto gone = qScopeGuard([window] {
            if (window && !window->parentWidget())
                delete window.data();
        });
        auto* bill = qobject_cast<BillWindow*>(window.data());
        QVERIFY(bill);
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        billsave::settle();
        QVERIFY(bill->Handler().IsNew());
        const QString shop = bill->Combo(0)->tag().trimmed();
        const QString piece = scalar(QStringLiteral("select s.ser_no from tbGoodsStock s join tbGoods g on g.ser_no = s.ser_no "
                                                    "where s.dept_no = $1 and s.qty > 0 and g.is_single <> 0 "
                                                    "order by s.ser_no limit 1"),
                                     {shop});
        QVERIFY2(!piece.isEmpty(), qPrintable(shop));
        QVERIFY(user::type(bill->ScanBox(), piece));
        QVERIFY(user::press(Qt::Key_Return));
        billsave::settle();
        QCOMPARE(user::cellText(bill->listGrid(), 0, QStringLiteral("ser_no")), piece);
        const QString stored = scalar(QStringLiteral("select count(*) from tbGoodsMoveBox"));
        auto* target = qobject_cast<tav::BoundCombo*>(user::find(window, QStringLiteral("tcbData"), 2)); // 目标柜台
        QVERIFY(target);
        rec->clear();
        QVERIFY(user::type(target, QStringLiteral("XX柜")));
        if (how == u"key") {
            QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        } else if (how == u"button") {
            QVERIFY(user::click(window, QStringLiteral("cmdsave")));
        } else {
            auto* bar = qobject_cast<tav::FoldingToolBar*>(billsave::ownButton(window, "cmdsave")->parentWidget());
            QVERIFY2(bar && bar->isFolded(billsave::ownButton(window, "cmdsave")),
                     qPrintable(QStringLiteral("保存 in sight at a width of %1").arg(window->width())));
            QVERIFY(user::command(window, QStringLiteral("cmdsave")));
        }
        billsave::settle();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("目标柜台“XX柜”不存在！")});
        QVERIFY(bill->Handler().IsNew());
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsMoveBox")), stored);
        QCOMPARE(user::focused(), static_cast<QWidget*>(target));

        // a counter of the list (another than the piece's), typed and saved at once, is the one stored
        const QString other = QStringLiteral("from tbStoreBox b where b.parent_no = $1 and b.kind = 0 and b.no <> "
                                             "(select s.store_no from tbGoodsStock s where s.ser_no = $2 and s.dept_no = $1) "
                                             "order by b.no limit 1");
        const QString counter = scalar(QStringLiteral("select b.name ") + other, {shop, piece});
        const QString counterNo = scalar(QStringLiteral("select b.no ") + other, {shop, piece});
        QVERIFY2(!counter.isEmpty(), "the shop has one counter only");
        rec->clear();
        QVERIFY(user::type(target, counter));
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        billsave::settle();
        QVERIFY2(bill->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select store_no from tbGoodsMoveBox where bill_no = $1"), {bill->BillNo()}),
                 counterNo);
        close(window, *rec);
    }

    // 撤销 has nothing to undo on a bill only shown, checked or not; it has while one is entered.
    void cancelOnlyWhileEntering_data()
    {
        QTest::addColumn<QString>("module");
        for (const char* module :
             {"frmGoodsSale", "frmGoodsInSettlement", "frmMetalMtrIn", "frmMetalMtrOut", "frmMaterialToAmt",
              "frmSettlement", "frmAccountMgr", "frmAccountSettlement", "frmMantissaSetting", "frmGoodsModifyPrice",
              "frmGoodsIn", "frmGoodsMoveBox", "frmGoodsOut", "frmOutlayManagement"})
            QTest::newRow(module) << QString::fromLatin1(module);
    }

    void cancelOnlyWhileEntering()
    {
        QFETCH(QString, module);
        tav::ScopedRecordingDialogs rec;
        QPointer<QWidget> window = open(module);
        auto* bill = qobject_cast<BillWindow*>(window.data());
        QVERIFY2(bill, qPrintable(rec->texts().join(u'|')));
        QAbstractButton* cancel = billsave::cancelOf(window);
        QVERIFY(cancel);
        QVERIFY2(!tav::commandReachable(cancel), "撤销 offered on the bill the window opens with");
        // a checked bill of the window, shown by its number as a clerk goes to it
        const QString model = bill->WindowPlan().model;
        QString checked = scalar(QStringLiteral("select bill_no from tb%1 where check_status = 1 order by bill_no limit 1").arg(model));
        if (checked.isEmpty()) {
            // the demo shop's first bill of the kind, checked for the case; without one, a checked bill
            // of the head office with nothing on it but its number
            checked = scalar(QStringLiteral("select bill_no from tb%1 order by bill_no limit 1").arg(model));
            if (!checked.isEmpty()) {
                testdb::superExec(db, QStringLiteral("update tb%1 set check_status = 1 where bill_no = $1").arg(model), {checked});
            } else {
                const QString number = bill->WindowPlan().prefix + QStringLiteral("CHECKED");
                QStringList columns{QStringLiteral("bill_no"), QStringLiteral("check_status")};
                QStringList values{u'\'' + number + u'\'', QStringLiteral("1")};
                // the head office, the demo's first customer and its supplier, today, where the bill names them
                for (const auto& [column, value] :
                     {std::pair{"dept_no", "'D010101'"}, std::pair{"cust_no", "'C00001'"}, std::pair{"supplier_no", "'C00004'"},
                      std::pair{"relation_bill_no", "''"}, std::pair{"settle_date", "current_date"}})
                    if (scalar(QStringLiteral("select count(*) from information_schema.columns where "
                                              "table_name = lower($1) and column_name = $2"),
                               {QStringLiteral("tb") + model, QString::fromLatin1(column)}) == u"1") {
                        columns << QString::fromLatin1(column);
                        values << QString::fromLatin1(value);
                    }
                QString why;
                const QString insert = QStringLiteral("set role tavaro_owner; insert into tb%1 (%2) values (%3)")
                                           .arg(model, columns.join(u','), values.join(u','));
                if (testdb::superScript(db, insert, &why))
                    checked = number;
                else
                    qWarning("no checked bill made: %s", qPrintable(why));
            }
        }
        if (!checked.isEmpty()) {
            QVERIFY(user::type(window, QStringLiteral("bill_no"), checked));
            QVERIFY(user::press(Qt::Key_Return));
            billsave::settle();
            QCOMPARE(bill->BillNo(), checked);
            QVERIFY(bill->CheckBox()->isChecked());
            QVERIFY2(!tav::commandReachable(cancel), "撤销 offered on a checked bill");
            // Esc has nothing to give up there either
            rec->clear();
            QVERIFY(user::press(Qt::Key_Escape));
            billsave::settle();
            QCOMPARE(rec->texts(), QStringList());
        }
        if (billsave::reachable(window, "cmdadd")) {
            QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
            billsave::settle();
            QVERIFY(bill->Handler().IsNew());
            QVERIFY2(tav::commandReachable(cancel), "no 撤销 for the bill being entered");
        }
        close(window, *rec);
        if (checked.isEmpty())
            QSKIP("no bill of this kind in the demo shop: only the window as it opens was tried");
    }

    // 商品编码: a new entry saved with nothing typed is refused, and the query panel stays closed
    // under the entry (its 查询 would fill the list under the entry being made).
    void refusedSaveLeavesQueryClosed()
    {
        tav::ScopedRecordingDialogs rec;
        QPointer<QWidget> window = open(QStringLiteral("frmGoodsKind"));
        QVERIFY(window);
        QVERIFY(billsave::reachable(window, "cmdQuery"));
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        billsave::settle();
        QVERIFY(!billsave::reachable(window, "cmdQuery"));
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        billsave::settle();
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("不能为空")), qPrintable(rec->texts().first()));
        QVERIFY(billsave::reachable(window, "cmdsave"));
        QVERIFY2(!billsave::reachable(window, "cmdQuery"), "查询 came alive under the entry");
        QVERIFY(!billsave::reachable(window, "cmdClear"));
        // Ctrl+F, the query's key, finds nothing to press either
        rec->clear();
        QVERIFY(user::press(Qt::Key_F, Qt::ControlModifier));
        billsave::settle();
        QCOMPARE(rec->texts(), QStringList());
        // the entry given up, the panel is the user's again
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::press(Qt::Key_Escape));
        billsave::settle();
        QVERIFY(billsave::reachable(window, "cmdQuery"));
        close(window, *rec);
    }

    // Esc in a cell being typed gives up that cell's typing and asks nothing; Esc outside a cell edit
    // asks about the bill.
    void escapeInACellGivesUpTheCell_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("tab");
        QTest::newRow("商品类型设置") << "frmGoodsType" << "ListGrid" << "remark" << "";
        QTest::newRow("商品类型设置, a list cell") << "frmGoodsType" << "ListGrid" << "sale_kind_name" << "";
        QTest::newRow("批发单's 旧料") << "frmGoodsWholesale" << "listMetal" << "remark" << "旧料";
        QTest::newRow("批发单's 旧料, a number") << "frmGoodsWholesale" << "listMetal" << "wgt" << "旧料";
        QTest::newRow("支出单") << "frmOutlayManagement" << "listGrid" << "remark" << "";
    }

    void escapeInACellGivesUpTheCell()
    {
        QFETCH(QString, module);
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(QString, tab);
        tav::ScopedRecordingDialogs rec;
        QPointer<QWidget> window = module == u"frmGoodsType" ? openGoodsTypes() : open(module);
        QVERIFY(window);
        const bool adds = billsave::reachable(window, "cmdadd");
        QVERIFY(user::command(window, adds ? QStringLiteral("cmdadd") : QStringLiteral("cmdedit")));
        billsave::settle();
        if (!tab.isEmpty())
            QVERIFY(user::clickTab(window, QStringLiteral("C1Tab1"), tab));
        auto* lines = window->findChild<tav::Grid*>(grid);
        QVERIFY(lines);
        const QString before = user::cellText(lines, 0, field);
        rec->clear();
        QVERIFY(user::typeCell(lines, 0, field, field == u"wgt" ? QStringLiteral("12") : QStringLiteral("不要了"), 0));
        QVERIFY(lines->isEditing());
        QVERIFY(user::press(Qt::Key_Escape));
        billsave::settle();
        QCOMPARE(rec->texts(), QStringList());
        QVERIFY(!lines->isEditing());
        QCOMPARE(user::cellText(lines, 0, field), before);
        QVERIFY(billsave::reachable(window, "cmdsave"));
        // outside a cell edit, Esc is the bill's 撤销: it asks
        rec->replies = {tav::MsgReply::No};
        QVERIFY(user::press(Qt::Key_Escape));
        billsave::settle();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("是否撤销该单？")});
        QVERIFY(billsave::reachable(window, "cmdsave"));
        close(window, *rec);
    }
};

QTEST_MAIN(TestBillSave)
#include "tst_billsave.moc"
