// What the user reads in the windows of the demo chain, as the administrator: shop lists with their
// names, fields that refuse typing looking so, date-times with their time, a typed code with its name,
// windows and columns wide enough for what they show, one button per command, frame titles, the bill
// search's fields and condition in words, the home page's bill kinds and the lists that know what was
// just added.
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundControl.h"
#include "BoundDate.h"
#include "ControlTree.h"
#include "DeptTree.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridColumn.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "RegisterWindows.h"
#include "SetData.h"
#include "UserInput.h"
#include "WindowWalk.h"
#include "frmGoodsType.h"
#include "frmGridListSet.h"
#include "frmMenu.h"
#include "frmQuery.h"
#include "ReportLayout.h"
#include "TestDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

QWidget* window(const QString& form, const QSize& size = {1024, 700})
{
    QWidget* w = FormRegistry::instance().Window(form);
    if (!w)
        return nullptr;
    w->resize(size);
    w->show();
    QCoreApplication::processEvents();
    return w;
}

// Whether the column shows whole inside its grid, unscrolled: its header section ends within the view.
bool columnShowsWhole(tav::Grid* grid, const QString& field)
{
    const int c = grid->columnIndex(field);
    if (c < 0 || !grid->isColumnVisible(c))
        return false;
    for (QTableView* view : grid->findChildren<QTableView*>()) {
        const QHeaderView* header = view->horizontalHeader();
        if (!view->isVisible() || header->isSectionHidden(c))
            continue;
        const int at = header->sectionViewportPosition(c);
        return at >= 0 && at + header->sectionSize(c) <= view->viewport()->width();
    }
    return false;
}

// The colour a user sees in the middle of a field.
QColor shownColour(QWidget* field)
{
    const QImage image = field->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QWidget* fieldOf(QWidget* w, const QString& dataField)
{
    for (const tav::ControlEntry& e : tav::boundControls(w))
        if (tav::dataFieldOf(e.widget) == dataField && e.widget->isVisibleTo(w))
            return e.widget;
    return nullptr;
}

} // namespace

class TestScreenWords : public QObject
{
    Q_OBJECT
    QString db;

private slots:
    void initTestCase()
    {
        db = windowwalk::openDemoAsAdmin();
        QVERIFY(!db.isEmpty());
        RegisterAllWindows();
    }

    void cleanupTestCase() { FormRegistry::instance().Clear(); }

    // The department lists of the settings bills show each shop's name beside its code, in the narrow
    // panel the bill gives them at 1024 pixels.
    void scopeListsShowNames_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("startsNew");
        for (const char* form : {"frmVipGrade", "frmGoodsPrice", "frmTempGoodsPrice", "frmDiscount", "frmVipPointsTypeManage"})
            QTest::addRow("%s", form) << QString::fromLatin1(form) << QStringLiteral("ListDept") << true;
        QTest::addRow("frmStockWarnSetting") << QStringLiteral("frmStockWarnSetting") << QStringLiteral("list_dept") << false;
    }

    void scopeListsShowNames()
    {
        QFETCH(QString, form);
        QFETCH(QString, grid);
        QFETCH(bool, startsNew);
        tav::ScopedRecordingDialogs rec;
        QWidget* w = window(form);
        QVERIFY(w);
        if (startsNew)
            QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        auto* scope = w->findChild<tav::Grid*>(grid);
        QVERIFY(scope);
        QVERIFY(scope->model()->dataRowCount() > 0);
        QVERIFY(!user::cellText(scope, 0, QStringLiteral("dept_name")).isEmpty());
        QVERIFY2(columnShowsWhole(scope, QStringLiteral("dept_name")), "the shop's name is cut off");
        if (startsNew)
            QVERIFY(user::click(w, QStringLiteral("cmdcancel")));
        w->close();
    }

    // A field that refuses typing while a bill is only shown looks so, also after it was typed into
    // (its focus colours came and went) and the bill went back to VIEW.
    void viewFieldsThatRefuseTypingLookIt_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("cancel");
        QTest::addRow("transfer remark") << "frmGoodsMove" << "remark" << "cmdcancel";
        QTest::addRow("sale remark") << "frmGoodsSale" << "remark" << "cmdCancel";
        QTest::addRow("member referrer") << "frmVip" << "referrer_man" << "cmdcancel";
        QTest::addRow("member telephone") << "frmVip" << "telephone" << "cmdcancel";
    }

    void viewFieldsThatRefuseTypingLookIt()
    {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, cancel);
        tav::ScopedRecordingDialogs rec;
        QWidget* w = window(form, {1280, 760});
        QVERIFY(w);
        QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        QWidget* entry = fieldOf(w, field);
        QVERIFY(entry);
        QVERIFY(user::type(entry, QStringLiteral("x")));
        const QColor typing = shownColour(entry);
        QVERIFY(user::press(Qt::Key_Tab));
        QVERIFY(user::click(w, cancel)); // answered Yes
        QVERIFY2(!user::whyNotUsable(entry, true).isEmpty(), "the field takes typing in VIEW");
        QVERIFY2(shownColour(entry) != typing, qPrintable(shownColour(entry).name()));
        w->close();
    }

    // Bills stamped with the moment they were made show their time; so does the snapshot list.
    void dateTimesShowTheirTime()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* recharge = window(QStringLiteral("frmVIPPointsRecharge"));
        QVERIFY(user::click(recharge, QStringLiteral("cmdadd")));
        auto* date = qobject_cast<tav::BoundDate*>(fieldOf(recharge, QStringLiteral("bill_date")));
        QVERIFY(date);
        static const QRegularExpression dateTimePattern(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        QVERIFY2(dateTimePattern.match(date->text()).hasMatch(), qPrintable(date->text()));
        QVERIFY(user::click(recharge, QStringLiteral("cmdcancel")));
        recharge->close();

        QWidget* snapshots = window(QStringLiteral("frmGoodsHistoryStock"));
        QVERIFY(user::type(snapshots, QStringLiteral("txtData"), QStringLiteral("月末盘点")));
        QVERIFY(user::click(snapshots, QStringLiteral("cmdSaveStock")));
        auto* list = snapshots->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        const QString taken = user::cellText(list, 0, QStringLiteral("stock_date"));
        QVERIFY2(dateTimePattern.match(taken).hasMatch(), qPrintable(taken));
        snapshots->close();
    }

    // One way of writing a date wherever the user reads one, on screen, on paper and in the server's
    // messages: a day as yyyy/mm/dd, a moment as yyyy/mm/dd hh:mm:ss, never as 2026-12-16.
    void datesReadOneWay_data()
    {
        QTest::addColumn<QString>("place");
        for (const char* place : {"网络订单", "维修单处理的记录", "日结后的审核", "报表打印的页脚"})
            QTest::newRow(place) << QString::fromUtf8(place);
    }
    void datesReadOneWay()
    {
        QFETCH(QString, place);
        tav::ScopedRecordingDialogs rec;
        // every grid cell of a window that holds a date
        const auto gridDates = [](QWidget* w) {
            static const QRegularExpression anyDate(QStringLiteral("\\d{4}[-/]\\d{2}[-/]\\d{2}"));
            QStringList out;
            for (tav::Grid* g : w->findChildren<tav::Grid*>())
                for (int r = 0; r < g->model()->rowCount(); ++r)
                    for (int c = 0; c < g->model()->columnCount(); ++c)
                        if (const QString t = user::cellText(g, r, g->column(c)->dataField()); anyDate.match(t).hasMatch())
                            out << t;
            return out;
        };
        QStringList read;
        if (place == QString::fromUtf8("网络订单")) {
            QWidget* w = window(QStringLiteral("frmOnlineOrderManage"), {1280, 760});
            QVERIFY(user::click(w, QStringLiteral("cmdQuery")));
            read = gridDates(w);
            w->close();
        } else if (place == QString::fromUtf8("维修单处理的记录")) {
            QVERIFY(testdb::superScript(db, QStringLiteral(
                "insert into tbCustomerRepair (bill_no, dept_no, cust_name, check_status) values ('WX9116', 'D010101', '陈先生', 1); "
                "insert into tbCustomerRepair_log (bill_no, status, empl_no, operate_time) values ('WX9116', 1, 'ADMIN', localtimestamp(0)); "
                "update tbCustomerRepair set is_sended_factory = 1 where bill_no = 'WX9116';")));
            QWidget* w = window(QStringLiteral("frmCustomerRepairManagement"), {1280, 760});
            QVERIFY(user::click(w, QStringLiteral("cmdQuery")));
            auto* orders = w->findChild<tav::Grid*>(QStringLiteral("listResult"));
            QVERIFY(orders);
            const int row = orders->model()->findText(orders->columnIndex(QStringLiteral("bill_no")), QStringLiteral("WX9116"));
            QVERIFY(row >= 0);
            QVERIFY(user::clickCell(orders, row, QStringLiteral("bill_no")));
            read = gridDates(w);
            w->close();
        } else if (place == QString::fromUtf8("日结后的审核")) {
            // the demo shop's wholesale bill of today, its shop's day closed
            QVERIFY(testdb::superScript(db, QStringLiteral(
                "insert into tbDayClose (dept_no, close_date, bill_no) values ('D020101', current_date, 'RJ9116')")));
            QWidget* w = window(QStringLiteral("frmGoodsWholesale"), {1280, 760});
            QVERIFY(QMetaObject::invokeMethod(w, "ShowBill", Q_ARG(QString, QStringLiteral("PF00000001"))));
            rec->replies = {tav::MsgReply::Yes}; // 确定审核…吗？
            QVERIFY(user::click(w, QStringLiteral("cmdcheck")));
            for (const QString& t : rec->texts())
                if (t.contains(QString::fromUtf8("已日结")))
                    read << t;
            QVERIFY(testdb::superScript(db, QStringLiteral("delete from tbDayClose where bill_no = 'RJ9116'")));
            w->close();
        } else {
            auto* w = qobject_cast<frmQuery*>(FormRegistry::instance().Create(QStringLiteral("frmQuery")));
            QVERIFY(w);
            w->resize(1280, 700);
            w->ShowForm(QStringLiteral("R08"), QStringLiteral("账户流水"), QStringLiteral("rpt_FAccountFlow"));
            w->show();
            QVERIFY(user::click(w, QStringLiteral("cmdQuery")));
            QVERIFY(w->reportObject());
            for (const tav::ReportPage& page : tav::layoutReport(*w->reportObject()).pages)
                for (const tav::PlacedItem& item : page.items)
                    if (item.kind == tav::PlacedItem::Kind::Text && item.text.contains(QRegularExpression(QStringLiteral("\\d{4}[-/]\\d{2}"))))
                        read << item.text;
            delete w;
        }
        QVERIFY2(!read.isEmpty(), qPrintable(rec->texts().join(u'|')));
        static const QRegularExpression oneWay(QStringLiteral("\\d{4}/\\d{2}/\\d{2}"));
        static const QRegularExpression otherWay(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
        for (const QString& t : std::as_const(read)) {
            QVERIFY2(oneWay.match(t).hasMatch() && !otherWay.match(t).hasMatch(), qPrintable(t));
            // a moment with its seconds
            if (t.contains(QRegularExpression(QStringLiteral("\\d{2}:\\d{2}"))))
                QVERIFY2(t.contains(QRegularExpression(QStringLiteral("\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}"))), qPrintable(t));
        }
    }

    // A column is wide enough for what its rows show: a pricing way, a place read whole, not cut to
    // "价格表金价…" or "天河店/钻…", at a shop's screen size.
    void columnsHoldWhatTheyShow_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("serial"); // typed and queried first
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("商品类型设置") << "frmGoodsType" << "ListGrid" << "" << QStringList{"sale_type_name", "stock_manage_name"};
        QTest::newRow("条码流水") << "frmSerNoFlow" << "listGrid" << "2401AG92500000001"
                              << QStringList{"begin_position", "end_position", "type"};
    }
    void columnsHoldWhatTheyShow()
    {
        QFETCH(QString, form);
        QFETCH(QString, grid);
        QFETCH(QString, serial);
        QFETCH(QStringList, fields);
        tav::ScopedRecordingDialogs rec;
        // 商品类型设置 opens from 商品类别设置's list of goods types
        QWidget* w = form == u"frmGoodsType" ? new frmGoodsType : window(form, {1280, 760});
        QVERIFY(w);
        if (form == u"frmGoodsType") {
            w->resize(1280, 760);
            w->show();
        }
        if (!serial.isEmpty()) {
            QVERIFY(user::type(w, QStringLiteral("txt_ser_no"), serial));
            QVERIFY(user::click(w, QStringLiteral("cmdQuery")));
        }
        QCoreApplication::processEvents();
        auto* g = w->findChild<tav::Grid*>(grid);
        QVERIFY(g);
        QVERIFY(g->model()->dataRowCount() > 0);
        for (const QString& f : fields) {
            const int c = g->columnIndex(f);
            QVERIFY(c >= 0);
            bool any = false;
            for (int r = 0; r < g->model()->dataRowCount(); ++r) {
                const QString text = user::cellText(g, r, f);
                any = any || !text.isEmpty();
                QVERIFY2(g->fontMetrics().horizontalAdvance(text) + 8 <= g->columnWidth(c),
                         qPrintable(f + u' ' + text + u' ' + QString::number(g->columnWidth(c))));
            }
            QVERIFY2(any, qPrintable(f));
        }
        w->close();
    }

    // A points-type code typed into the recharge's line shows its name as the cell is left.
    void typedCodeFillsItsName()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* w = window(QStringLiteral("frmVIPPointsRecharge"));
        QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        QVERIFY(user::editCell(grid, 0, QStringLiteral("points_type_no"), QStringLiteral("99"), Qt::Key_Tab));
        QCOMPARE(user::cellText(grid, 0, QStringLiteral("points_type_name")), QStringLiteral("消费积分"));
        QVERIFY(user::click(w, QStringLiteral("cmdcancel")));
        w->close();
    }

    // The snapshot window opens wide enough for its list, the snapshot's maker included; a snapshot
    // taken while the stocktake is open is offered there at its next New.
    void snapshotShownWholeAndOffered()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* stocktake = window(QStringLiteral("frmGoodsCheckStock"), {1280, 760});
        QVERIFY(user::click(stocktake, QStringLiteral("cmdadd")));
        QVERIFY(user::click(stocktake, QStringLiteral("cmdcancel")));

        QWidget* snapshots = FormRegistry::instance().Window(QStringLiteral("frmGoodsHistoryStock"));
        snapshots->show();
        QCoreApplication::processEvents();
        auto* list = snapshots->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        QVERIFY2(columnShowsWhole(list, QStringLiteral("create_man_name")),
                 qPrintable(QStringLiteral("%1x%2").arg(snapshots->width()).arg(snapshots->height())));
        QVERIFY(user::type(snapshots, QStringLiteral("txtData"), QStringLiteral("盘点前快照")));
        QVERIFY(user::click(snapshots, QStringLiteral("cmdSaveStock")));
        snapshots->close();

        QVERIFY(user::click(stocktake, QStringLiteral("cmdadd")));
        QWidget* snapshot = fieldOf(stocktake, QStringLiteral("stock_no"));
        QVERIFY(snapshot);
        QVERIFY(user::pick(snapshot, QStringLiteral("盘点前快照")));
        QVERIFY(user::click(stocktake, QStringLiteral("cmdcancel")));
        stocktake->close();
    }

    // The bill search lists each field once under its caption, no field name, and shows the
    // condition as the user chose it, in words.
    void billSearchInWords()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* receipt = window(QStringLiteral("frmGoodsIn"), {1280, 760});
        QVERIFY(user::click(receipt, QStringLiteral("cmdsearch")));
        QWidget* search = user::shownWindow(QStringLiteral("frmSearchBill"));
        QVERIFY(search);
        auto* fields = search->findChildren<QComboBox*>(QStringLiteral("tcbFields")).value(0);
        QVERIFY(fields);
        QStringList captions;
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_]+$"));
        for (int i = 1; i < fields->count(); ++i) {
            const QString caption = fields->itemText(i);
            QVERIFY2(!identifier.match(caption).hasMatch(), qPrintable(caption));
            QVERIFY2(!captions.contains(caption), qPrintable(caption));
            captions << caption;
        }
        const QString billNo = SharedHelper().GetWordChinese(QStringLiteral("frmGoodsIn"), QStringLiteral("bill_no"));
        QVERIFY(user::pick(fields, billNo));
        auto* op = search->findChildren<QComboBox*>(QStringLiteral("tcbCondition")).value(0);
        QVERIFY(user::pick(op, QStringLiteral("包含")));
        QVERIFY(user::type(search->findChildren<QComboBox*>(QStringLiteral("tcbvalue")).value(0), QStringLiteral("RK0000")));
        QVERIFY(user::click(search, QStringLiteral("cmdQuery")));
        const QString condition = search->findChild<QLabel*>(QStringLiteral("lblCondition"))->text();
        QCOMPARE(condition, billNo + QStringLiteral(" 包含 RK0000"));
        search->close();
        receipt->close();
    }

    // The home page's unchecked bills are named by their module, never by their window class.
    void homePageNamesBillKinds()
    {
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "insert into tbGoodsMove (bill_no, bill_date, dept_no, out_dept_no, in_dept_no, remark, check_status, "
            "create_man, create_date) values ('DB09999998', localtimestamp(0), 'D020101', 'D020101', 'D020201', '', 0, "
            "'ADMIN', localtimestamp(0));")));
        tav::ScopedRecordingDialogs rec;
        QWidget main;
        frmMenu home(&main);
        home.resize(1024, 600);
        home.show();
        // its date range reads as the dates of the bills do
        static const QRegularExpression datePattern(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
        for (QWidget* box : {static_cast<QWidget*>(home.dateBeginDate()), static_cast<QWidget*>(home.dateEndDate())}) {
            const QString shownDate = box->property("text").toString();
            QVERIFY2(datePattern.match(shownDate).hasMatch(), qPrintable(shownDate));
        }
        QVERIFY(user::click(&home, QStringLiteral("cmdQueryAll")));
        tav::Grid* grid = home.listGrid();
        QStringList shown;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->isColumnVisible(c))
                shown << grid->column(c)->caption();
        QCOMPARE(shown.count(QStringLiteral("单据类型")), 1);
        const int kind = grid->columnIndex(u"model_name");
        QVERIFY(grid->isColumnVisible(kind));
        QVERIFY(!grid->isColumnVisible(grid->columnIndex(u"model_no")));
        bool transfer = false;
        int dated = 0;
        for (int r = 0; r < grid->model()->dataRowCount(); ++r) {
            const QString text = user::cellText(grid, r, QStringLiteral("model_name"));
            QVERIFY2(!text.startsWith(QLatin1String("frm")), qPrintable(text));
            transfer |= text == u"调拨单";
            // and the bills' dates read as everywhere else
            const QString made = user::cellText(grid, r, QStringLiteral("create_date"));
            static const QRegularExpression madePattern(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
            QVERIFY2(made.isEmpty() || madePattern.match(made).hasMatch(), qPrintable(made));
            dated += made.isEmpty() ? 0 : 1;
        }
        QVERIFY(transfer);
        QVERIFY(dated > 0);
    }

    // One 删除行 a window, whether the window deletes its lines itself or the bill base does.
    void oneDeleteRowButton_data()
    {
        QTest::addColumn<QString>("form");
        for (const char* form : {"frmAccountSettlement", "frmAccountMgr", "frmGoodsSelfSale", "frmGoodsMove"})
            QTest::addRow("%s", form) << QString::fromLatin1(form);
    }

    void oneDeleteRowButton()
    {
        QFETCH(QString, form);
        tav::ScopedRecordingDialogs rec;
        QWidget* w = window(form, {1280, 760});
        QVERIFY(w);
        int count = 0;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == u"删除行" && !b->isHidden())
                ++count;
        QCOMPARE(count, 1);
        w->close();
    }

    // The shop structure's record frame is titled for what the chosen node is: a counter or a tray.
    void structureFrameSaysWhatItEdits()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* w = window(QStringLiteral("frmDept"), {1280, 760});
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        auto* frame = w->findChild<tav::BoundContainer*>(QStringLiteral("frameStoreBox"));
        QVERIFY(tree && frame);
        for (const auto& [key, title] : {std::pair{"D02010101", "柜台设置"}, {"D0201010101", "托盘设置"}}) {
            QTreeWidgetItem* node = depttree::FindNode(tree, QString::fromLatin1(key));
            QVERIFY(node);
            tree->scrollToItem(node);
            QVERIFY(user::clickItem(tree, tree->indexFromItem(node)));
            QVERIFY(frame->isVisible());
            QCOMPARE(frame->caption(), QString::fromUtf8(title));
        }
        w->close();
    }

    // The move-to-counter bill's lines show the tray each piece is in, so their columns are not
    // titled with the header's target tray.
    void moveToCounterCaptions()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* w = window(QStringLiteral("frmGoodsMoveBox"), {1280, 760});
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        for (const char* field : {"box_no", "box_name"})
            QVERIFY2(!grid->column(QString::fromLatin1(field))->caption().contains(QStringLiteral("目标")), field);
        bool headerSaysTarget = false;
        for (QLabel* label : w->findChildren<QLabel*>())
            headerSaysTarget |= label->isVisible() && label->text().contains(QStringLiteral("目标托盘"));
        QVERIFY(headerSaysTarget);
        // the target tray's list is headed as the field it fills
        QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        auto* target = qobject_cast<tav::BoundCombo*>(fieldOf(w, QStringLiteral("box_no")));
        QVERIFY(target);
        QVERIFY(user::focus(target));
        QVERIFY(user::press(Qt::Key_F4));
        auto* list = qobject_cast<QTableView*>(target->dropDown());
        QVERIFY(list && list->isVisible());
        QStringList headings;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (!list->isColumnHidden(c))
                headings << list->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(headings.contains(QStringLiteral("目标托盘")) && !headings.join(u' ').contains(QStringLiteral("原托盘")),
                 qPrintable(headings.join(u' ')));
        QVERIFY(user::press(Qt::Key_Escape));
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::click(w, QStringLiteral("cmdcancel")));
        w->close();
    }

    // The column settings dialog can be left without storing anything.
    void columnSettingsCanBeCancelled()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* w = window(QStringLiteral("frmGoodsMove"), {1280, 760});
        bool cancelled = false;
        rec->dialogActions.push_back([&cancelled](QDialog& dialog) {
            auto* cancel = dialog.findChild<QAbstractButton*>(QStringLiteral("cmdCancel"));
            cancelled = cancel && cancel->text() == u"取消" && user::click(cancel) && !dialog.isVisible();
        });
        QVERIFY(user::click(w, QStringLiteral("cmdConfigGrid")));
        QVERIFY(cancelled);
        w->close();
    }

    // A box without a title of its own carries the program's one title (the company's name, or the
    // start-up's "Tavaro Information" while none is known), never the program file's name: a name the
    // list does not know, typed into a line.
    void boxesCarryTheProgramsTitle()
    {
        tav::ScopedRecordingDialogs rec;
        QWidget* w = window(QStringLiteral("frmVIPPointsRecharge"));
        QVERIFY(user::click(w, QStringLiteral("cmdadd")));
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("listGrid"));
        rec->clear();
        user::editCell(grid, 0, QStringLiteral("points_type_name"), QStringLiteral("无此类型"), Qt::Key_Tab);
        QVERIFY2(!rec->shown.empty(), "the unknown name was taken");
        for (const auto& shown : rec->shown) {
            QCOMPARE(shown.request.title, SetData::DefaultTitle()); // the program's one title
            QVERIFY2(!shown.request.title.contains(QStringLiteral("Tavaro_main")), qPrintable(shown.request.title));
        }
        QVERIFY(user::click(w, QStringLiteral("cmdcancel")));
        w->close();
    }
};

QTEST_MAIN(TestScreenWords)
#include "tst_screenwords.moc"
