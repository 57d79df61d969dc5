// The goods catalogue window over the demo database: the edit frame's look-ups and composed name,
// inserting and saving many entries, editing rows and deleting them at once, the query, the
// server's own refusals, a server lost in the middle of a look-up, and opening from the module tree.
#include "BoundCombo.h"
#include "BoundContainer.h"
#include "BoundText.h"
#include "ControlTree.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "GoodsKindRegistration.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PgConnection.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmGoodsKind.h"
#include "frmMDImain.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

const QString Injection = QStringLiteral("x' or '1'='1");

tav::BoundCombo* combo(QWidget& w, int index)
{
    return tav::findControl<tav::BoundCombo>(&w, QStringLiteral("tcbData"), index);
}

tav::BoundText* text(QWidget& w, int index)
{
    return tav::findControl<tav::BoundText>(&w, QStringLiteral("txtData"), index);
}

void click(QWidget& w, const char* name)
{
    QVERIFY2(user::click(&w, QString::fromLatin1(name)), name);
}

// Types into a combo as the user does and leaves it with Tab.
void choose(tav::BoundCombo* c, const QString& typed)
{
    QVERIFY(user::type(c, typed));
    QVERIFY(user::press(Qt::Key_Tab));
    QTRY_VERIFY(!c->hasFocus());
}

// Enters a combo and leaves it without changing anything.
void passThrough(tav::BoundCombo* c)
{
    QVERIFY(user::focus(c));
    QVERIFY(user::press(Qt::Key_Tab));
    QTRY_VERIFY(!c->hasFocus());
}

// Types into a text field as the user does.
void type(tav::BoundText* t, const QString& typed)
{
    QVERIFY(user::type(t, typed));
}

int rowOf(tav::Grid* grid, const QString& id)
{
    const int c = grid->columnIndex(u"goods_id");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->model()->text(r, c) == id)
            return r;
    return -1;
}

QStringList ids(tav::Grid* grid)
{
    QStringList out;
    const int c = grid->columnIndex(u"goods_id");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (!grid->model()->text(r, c).isEmpty())
            out << grid->model()->text(r, c);
    return out;
}

} // namespace

class TestGoodsKind : public QObject
{
    Q_OBJECT
    QString db;

    QVariant scalar(const QString& sql, const QVariantList& values = {})
    {
        const auto r = testdb::superExec(db, sql, values);
        return r.rows && r.rows->count() ? r.rows->value(0, 0) : QVariant();
    }

    void as(const QString& empl)
    {
        const QString pw = empl == u"ADMIN" ? testdb::env().adminPassword : testdb::env().demoPassword;
        QVERIFY(!testdb::login(empl, pw).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // A window shown and active, so that focus moves as the user moves it.
    static std::unique_ptr<frmGoodsKind> window()
    {
        auto w = std::make_unique<frmGoodsKind>();
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->activateWindow();
        [&] { QVERIFY(QTest::qWaitForWindowActive(w.get())); }();
        return w;
    }

    // The fields of a new entry, with the goods type's defaults, its metal and its kind.
    void fillEntry(frmGoodsKind& w, const QString& id, const QString& name)
    {
        type(text(w, 2), id);
        choose(combo(w, 4), QStringLiteral("足金"));
        choose(combo(w, 5), QStringLiteral("足金"));
        choose(combo(w, 9), QStringLiteral("戒指"));
        type(text(w, 1), name);
    }

    // The hint (message key) of a server call's refusal; empty when it went through.
    static QString refusal(const QVariantList& params)
    {
        tav::Err::clear();
        const DataSetPtr answer = SharedDataAccessor()->ExecuteProcedure(QStringLiteral("sp_GoodsKind_oprt"), params);
        const QString hint = answer ? QString() : tav::Err::current().hint;
        tav::Err::clear();
        return answer ? QString() : (hint.isEmpty() ? QStringLiteral("?") : hint);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase(QStringLiteral("demo"));
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, stone_no, kind_no, sale_kind_no, "
            "sale_type_no, stock_manage_no, type) values "
            "('ZQ001', '测试甲', '01', 'AU', 'NONE', 'R', 'SK1', 15, 5, 'goods'), "
            "('ZQ002', '测试乙', '02', 'AU750', 'NONE', 'N', 'SK2', 16, 4, 'goods'), "
            "('x'' or ''1''=''1', '怪编码', '06', 'AG925', 'NONE', 'B', 'SK2', 0, 0, 'goods');"), &err),
                 qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterGoodsKindWindows();
        as(QStringLiteral("ADMIN"));
        SharedHelper().LoadCaches();
    }

    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }

    // Leaving the edit frame's combos: goods-type defaults, the sale type tied to the sale kind, the
    // composed name; and a query choice copied into the edit frame.
    void comboLeaveSteps()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        // a query choice reaches the edit frame, while the edit frame is still closed; the copy
        // runs none of the leave steps (the shown entry keeps its name)
        const QString nameBefore = text(*w, 1)->text();
        QVERIFY(!nameBefore.isEmpty());
        choose(combo(*w, 1), QStringLiteral("铂金"));
        QCOMPARE(combo(*w, 5)->text(), QStringLiteral("铂金"));
        QCOMPARE(combo(*w, 5)->tag(), QStringLiteral("PT950"));
        QCOMPARE(text(*w, 1)->text(), nameBefore);

        click(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(text(*w, 1)->text(), QString());
        // nothing is chosen for a new entry: no first metal, stone, kind or stock management
        for (int i : {4, 5, 6, 7, 8, 9, 10})
            QCOMPARE(combo(*w, i)->tag() + combo(*w, i)->text(), QString());

        // the goods type's defaults replace what was chosen before, every time
        choose(combo(*w, 6), QStringLiteral("标价销售"));
        choose(combo(*w, 4), QStringLiteral("足金"));
        QCOMPARE(combo(*w, 4)->tag(), QStringLiteral("01"));
        QCOMPARE(combo(*w, 6)->tag(), QStringLiteral("SK1"));
        QCOMPARE(combo(*w, 6)->text(), QStringLiteral("计重销售"));
        QCOMPARE(combo(*w, 7)->tag(), QStringLiteral("15"));
        QCOMPARE(combo(*w, 7)->text(), QStringLiteral("价格表金价及克工费"));
        QCOMPARE(combo(*w, 10)->tag(), QStringLiteral("5"));
        QCOMPARE(combo(*w, 10)->text(), QStringLiteral("单品计重"));

        // the sale types offered are those of the sale kind; passing through the sale kind keeps the
        // sale type, another sale kind asks for it again
        choose(combo(*w, 7), QStringLiteral("价格表金价×重量"));
        QCOMPARE(combo(*w, 7)->tag(), QStringLiteral("5"));
        passThrough(combo(*w, 6));
        QCOMPARE(combo(*w, 7)->tag() + u'/' + combo(*w, 7)->text(), QStringLiteral("5/价格表金价×重量"));
        choose(combo(*w, 6), QStringLiteral("标价销售"));
        QCOMPARE(combo(*w, 7)->tag(), QString());
        QCOMPARE(combo(*w, 7)->text(), QString());

        // metal, stone, kind joined in that order with nothing between; an empty stone adds nothing;
        // a typed name is overwritten
        choose(combo(*w, 5), QStringLiteral("足金"));
        choose(combo(*w, 9), QStringLiteral("戒指"));
        type(text(*w, 1), QStringLiteral("手写名称"));
        choose(combo(*w, 8), QString());
        QCOMPARE(text(*w, 1)->text(), QStringLiteral("足金戒指"));
        choose(combo(*w, 9), QStringLiteral("项链"));
        QCOMPARE(text(*w, 1)->text(), QStringLiteral("足金项链"));
        choose(combo(*w, 5), QStringLiteral("铂金"));
        QCOMPARE(text(*w, 1)->text(), QStringLiteral("铂金项链"));
        choose(combo(*w, 8), QStringLiteral("钻石"));
        QCOMPARE(text(*w, 1)->text(), QStringLiteral("铂金钻石项链"));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));

        rec->replies = {tav::MsgReply::Yes};
        click(*w, "cmdcancel");
        QVERIFY(w->Handler().isView());
    }

    // A goods type typed as its code chooses it as its name does: the code in the Tag, the name
    // shown once the field is left, the type's defaults brought.
    // Every edit list's drop-down is headed by its own list's columns, its code and its name, never by the
    // code lists' common heading (the goods kind's "品类编号 / 品类" over the sale types).
    void listsHeadedByTheirOwnColumns()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        click(*w, "cmdadd");
        choose(combo(*w, 6), QStringLiteral("标价销售"));
        for (int i : {4, 5, 6, 7, 8, 10}) {
            auto* list = combo(*w, i);
            QVERIFY(user::focus(list));
            QVERIFY(user::press(Qt::Key_F4));
            auto* view = qobject_cast<QTableView*>(list->dropDown());
            QVERIFY(view && view->isVisible());
            QStringList shown;
            for (int c = 0; c < view->model()->columnCount(); ++c)
                if (!view->isColumnHidden(c))
                    shown << view->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY(user::press(Qt::Key_Escape));
            const QString name = shown.value(1);
            QVERIFY2(shown.size() == 2 && !name.isEmpty() && name != u"品类" && shown[0] == name + QStringLiteral("编号"),
                     qPrintable(QString::number(i) + u':' + shown.join(u'|')));
            if (i == 7)
                QCOMPARE(name, QStringLiteral("计价方式"));
        }
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
    }

    void comboTakesCodeOrName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("name") << "足金";
        QTest::newRow("code") << "01";
        QTest::newRow("code with blanks around") << " 01 ";
    }
    void comboTakesCodeOrName()
    {
        QFETCH(QString, typed);
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        click(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        choose(combo(*w, 6), QStringLiteral("标价销售"));
        choose(combo(*w, 4), typed);
        QCOMPARE(combo(*w, 4)->tag() + u'/' + combo(*w, 4)->text(), QStringLiteral("01/足金"));
        QCOMPARE(combo(*w, 6)->tag() + u'/' + combo(*w, 7)->tag() + u'/' + combo(*w, 10)->tag(),
                 QStringLiteral("SK1/15/5"));
        rec->replies = {tav::MsgReply::Yes};
        click(*w, "cmdcancel");
        QVERIFY(w->Handler().isView());
    }

    // A button that cannot act looks so: the query frame's 查询/清除/关闭 while an entry is edited, 插入
    // while none is. A button that can act shows its caption in the command colour (dark blue); one that
    // cannot shows it greyed, as the style greys what is disabled.
    void buttonsThatCannotActLookSo()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        const auto button = [&w](const char* name) { return w->findChild<QAbstractButton*>(QString::fromLatin1(name)); };
        // the pixels of the caption drawn in the command colour
        const auto commandInk = [&](const char* name) {
            const QImage image = button(name)->grab().toImage();
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    ink += c.blue() > 90 && c.red() < 60 && c.green() < 60;
                }
            return ink;
        };
        const auto looksUsable = [&](const char* name) { return commandInk(name) > 0; };
        const auto usable = [&](const char* name) { return user::whyNotUsable(button(name), false).isEmpty(); };
        const QList<const char*> names = {"cmdQuery", "cmdClear", "cmdQuit", "cmdInsert"};
        for (const char* name : names)
            QVERIFY2(usable(name) == looksUsable(name) && usable(name) == (qstrcmp(name, "cmdInsert") != 0), name);
        QVERIFY(user::click(w.get(), QStringLiteral("cmdadd")));
        for (const char* name : names)
            QVERIFY2(usable(name) == looksUsable(name) && usable(name) == (qstrcmp(name, "cmdInsert") == 0), name);
        rec->replies = {tav::MsgReply::Yes};
        click(*w, "cmdcancel");
        for (const char* name : names)
            QVERIFY2(usable(name) == looksUsable(name), name);
    }

    // New ids go into the grid once; an id in the grid or in the catalogue is refused; Save adds
    // them all in one request, whose header document the server reads as a well-formed one; an entry
    // without a stone names the stone list's own 无, as the others do.
    void insertAndSaveNewEntries()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        // New by its key, as in every window with a toolbar
        QVERIFY(user::focus(text(*w, 3))); // the query frame's field, open in VIEW
        // 查询's key is the toolbar's (which hides and shows the query frame), not the frame's own button's
        auto* queryFrame = w->findChild<tav::BoundContainer*>(QStringLiteral("frameMain"));
        QVERIFY(user::press(Qt::Key_F, Qt::ControlModifier));
        QVERIFY(!queryFrame->isVisible());
        QVERIFY(user::press(Qt::Key_F, Qt::ControlModifier));
        QVERIFY(queryFrame->isVisible());
        QVERIFY(user::focus(text(*w, 3)));
        QVERIFY(user::press(Qt::Key_N, Qt::ControlModifier));
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(ids(grid), QStringList());
        QCOMPARE(text(*w, 3)->text(), QString()); // New empties the query frame too
        QVERIFY(text(*w, 2)->isEnabled());
        QVERIFY(!w->findChild<tav::BoundContainer*>(QStringLiteral("frameMain"))->isEnabled());

        fillEntry(*w, QStringLiteral("ZQ100"), QStringLiteral("新甲"));
        click(*w, "cmdInsert");
        QCOMPARE(ids(grid), QStringList{QStringLiteral("ZQ100")});
        QCOMPARE(grid->model()->text(0, grid->columnIndex(u"seq_no")), QStringLiteral("1"));
        QCOMPARE(grid->model()->text(0, grid->columnIndex(u"sale_kind_no")), QStringLiteral("SK1"));
        QCOMPARE(grid->model()->text(0, grid->columnIndex(u"goods_type_name")), QStringLiteral("足金"));
        QVERIFY(rec->shown.empty());

        const auto refused = [&](const QString& id) {
            rec->clear();
            type(text(*w, 2), id);
            click(*w, "cmdInsert");
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品编码%1已经存在，请重新输入！").arg(id)});
        };
        refused(QStringLiteral("ZQ100"));    // in the grid
        refused(QStringLiteral("ZQ001"));    // in the catalogue only
        refused(Injection);                  // a quote in the id is only a character of it
        QCOMPARE(ids(grid), QStringList{QStringLiteral("ZQ100")});

        rec->clear();
        type(text(*w, 2), QStringLiteral("ZQ101"));
        type(text(*w, 1), QStringLiteral("新乙"));
        click(*w, "cmdInsert");
        QCOMPARE(ids(grid), (QStringList{QStringLiteral("ZQ100"), QStringLiteral("ZQ101")}));
        QCOMPARE(grid->model()->text(1, grid->columnIndex(u"seq_no")), QStringLiteral("2"));

        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(w->findChild<tav::BoundContainer*>(QStringLiteral("frameMain"))->isEnabled());
        QCOMPARE(scalar(QStringLiteral("select string_agg(goods_id || ':' || goods_name || ':' || sale_kind_no || ':' "
                                       "|| sale_type_no || ':' || stock_manage_no || ':' || type || ':' || create_man, ',' "
                                       "order by goods_id) from tbGoodsKind where goods_id in ('ZQ100', 'ZQ101')"))
                     .toString(),
                 QStringLiteral("ZQ100:新甲:SK1:15:5:goods:ADMIN,ZQ101:新乙:SK1:15:5:goods:ADMIN"));
        // the answer shows the catalogue; the saved id does not land in the query frame's goods id
        QVERIFY(rowOf(grid, QStringLiteral("ZQ101")) >= 0 && rowOf(grid, QStringLiteral("AUR001")) >= 0);
        // saved without a stone, as the catalogue's gold rings were with 无: stored and shown as they are
        const int stoneName = grid->columnIndex(u"stone_name");
        QCOMPARE(grid->model()->text(rowOf(grid, QStringLiteral("ZQ101")), stoneName), QStringLiteral("无"));
        QCOMPARE(grid->model()->text(rowOf(grid, QStringLiteral("AUR001")), stoneName), QStringLiteral("无"));
        QCOMPARE(scalar(QStringLiteral("select string_agg(distinct stone_no, ',') from tbGoodsKind "
                                       "where goods_id in ('ZQ100', 'ZQ101', 'AUR001')")).toString(),
                 QStringLiteral("NONE"));
        QCOMPARE(text(*w, 3)->text(), QString());
    }

    // What the edit frame holds is saved by Ctrl+S without 插入, or the save says why not and keeps
    // the window in its edit; a list field keeps only a row of its list; a stone of "无" is left
    // out of the composed name.
    void entryOnScreenSavedOrRefused()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        click(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        fillEntry(*w, QStringLiteral("ZK777"), QString());
        choose(combo(*w, 8), QStringLiteral("无"));
        QCOMPARE(text(*w, 1)->text(), QStringLiteral("足金戒指"));

        // free text in a list field is answered as the grids answer it and stays there, selected, to
        // be corrected; left again as it is, the field goes back to the row it held
        QCOMPARE(combo(*w, 6)->tag(), QStringLiteral("SK1"));
        // (said by the field's caption and what was typed)
        const auto refusedTwice = [&](tav::BoundCombo* c, const QString& typed, const QString& said) {
            rec->clear();
            QVERIFY(user::type(c, typed));
            QVERIFY(user::press(Qt::Key_Tab));
            QTRY_COMPARE(rec->texts(), QStringList{said});
            QTRY_VERIFY(c->hasFocus());
            QCOMPARE(c->text() + u'/' + c->selectedText() + u'/' + c->tag(), typed + u'/' + typed + u'/');
            rec->clear();
            QVERIFY(user::press(Qt::Key_Tab));
            QTRY_VERIFY(!c->hasFocus());
            QCOMPARE(rec->texts(), QStringList{said});
        };
        refusedTwice(combo(*w, 6), QStringLiteral("随便写"), QStringLiteral("销售方式“随便写”不存在！"));
        QCOMPARE(combo(*w, 6)->tag() + u'/' + combo(*w, 6)->text(), QStringLiteral("SK1/计重销售"));
        choose(combo(*w, 7), QStringLiteral("价格表金价及克工费"));
        refusedTwice(combo(*w, 7), QStringLiteral("乱写的计价"), QStringLiteral("计价方式“乱写的计价”不存在！"));
        QCOMPARE(combo(*w, 7)->tag() + u'/' + combo(*w, 7)->text(), QStringLiteral("15/价格表金价及克工费"));

        rec->clear();
        QVERIFY(user::focus(text(*w, 1)));
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select goods_name || ':' || sale_kind_no || ':' || sale_type_no || ':' || stone_no "
                                       "from tbGoodsKind where goods_id = 'ZK777'"))
                     .toString(),
                 QStringLiteral("足金戒指:SK1:15:NONE"));

        // an id taken already: the save says so, stays in the new entry and stores nothing
        click(*w, "cmdadd");
        fillEntry(*w, QStringLiteral("ZQ001"), QStringLiteral("重复的"));
        rec->clear();
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品编码ZQ001已经存在，请重新输入！")});
        QVERIFY(w->Handler().IsNew());
        QCOMPARE(ids(grid), QStringList());
        QCOMPARE(scalar(QStringLiteral("select goods_name from tbGoodsKind where goods_id = 'ZQ001'")).toString(),
                 QStringLiteral("测试甲"));
        rec->replies = {tav::MsgReply::Yes};
        click(*w, "cmdcancel");
        QVERIFY(w->Handler().isView());
    }

    // While editing: a double-clicked row is written back by Insert; Delete row asks and deletes the
    // entry at once, by its id and nothing else; an entry still in use stays.
    void editRowsAndDeleteAtOnce()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        const QString idColumn = QStringLiteral("goods_id");
        const qlonglong before = scalar(QStringLiteral("select count(*) from tbGoodsKind")).toLongLong();

        int row = rowOf(grid, QStringLiteral("ZQ002"));
        QVERIFY(row >= 0);
        QVERIFY(user::doubleClickCell(grid, row, idColumn));
        QCOMPARE(text(*w, 2)->text(), QStringLiteral("ZQ002"));
        QVERIFY(!text(*w, 2)->isEnabled());
        click(*w, "cmdedit");
        QVERIFY2(w->Handler().IsUpdate(), qPrintable(rec->texts().join(u'|')));

        // a row loaded by double-click, changed and written back
        row = rowOf(grid, QStringLiteral("ZQ001"));
        QVERIFY(user::doubleClickCell(grid, row, idColumn));
        QCOMPARE(text(*w, 1)->text(), QStringLiteral("测试甲"));
        QCOMPARE(combo(*w, 4)->tag(), QStringLiteral("01"));
        type(text(*w, 1), QStringLiteral("测试甲改"));
        click(*w, "cmdInsert");
        QCOMPARE(grid->model()->text(row, grid->columnIndex(u"goods_name")), QStringLiteral("测试甲改"));
        QCOMPARE(grid->model()->text(row, grid->columnIndex(u"metal_name")), QStringLiteral("足金"));
        // the walk left the grid past its last row: Delete row does nothing until a row is chosen
        click(*w, "cmdDelRow");
        QVERIFY(rec->shown.empty());
        QCOMPARE(rowOf(grid, QStringLiteral("ZQ001")), row);

        // the entry whose id is an SQL fragment goes, and only it
        rec->replies = {tav::MsgReply::Yes};
        QVERIFY(user::clickCell(grid, rowOf(grid, Injection), idColumn));
        click(*w, "cmdDelRow");
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("确定要删除当前行的商品编码吗？删除后将立即生效，不能撤销。")});
        QCOMPARE(rowOf(grid, Injection), -1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsKind")).toLongLong(), before - 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsKind where goods_id = $1"), {Injection}).toLongLong(), 0);

        // answered No: nothing happens; an entry a style names: the server keeps it, and so does the grid
        rec->clear();
        rec->replies = {tav::MsgReply::No};
        QVERIFY(user::clickCell(grid, rowOf(grid, QStringLiteral("AUR001")), idColumn));
        click(*w, "cmdDelRow");
        QVERIFY(rowOf(grid, QStringLiteral("AUR001")) >= 0);
        rec->replies = {tav::MsgReply::Yes};
        click(*w, "cmdDelRow");
        QCOMPARE(rec->texts().last(), QStringLiteral("商品编码AUR001已被库存、款式或单据使用，不能删除！"));
        QVERIFY(rowOf(grid, QStringLiteral("AUR001")) >= 0);
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsKind where goods_id = 'AUR001'")).toLongLong(), 1);

        rec->clear();
        click(*w, "cmdsave");
        QVERIFY2(w->Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select goods_name from tbGoodsKind where goods_id = 'ZQ001'")).toString(),
                 QStringLiteral("测试甲改"));
        // no lock is left behind: neither the one the edit took nor the row's
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDistributed")).toLongLong(), 0);
    }

    void deleteRowByMode()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("goods_id")));
        click(*w, "cmdDelRow");
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("不允许此操作，请在编辑或新建状态下进行此操作")});

        rec->clear();
        click(*w, "cmdadd");
        click(*w, "cmdDelRow"); // empty grid
        fillEntry(*w, QStringLiteral("ZQ200"), QStringLiteral("丙"));
        click(*w, "cmdInsert");
        type(text(*w, 2), QStringLiteral("ZQ201"));
        click(*w, "cmdInsert");
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("goods_id")));
        click(*w, "cmdDelRow");
        QCOMPARE(ids(grid), QStringList{QStringLiteral("ZQ201")});
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        rec->replies = {tav::MsgReply::Yes};
        click(*w, "cmdcancel");
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsKind where goods_id like 'ZQ20%'")).toLongLong(), 0);
    }

    void query_data()
    {
        QTest::addColumn<QStringList>("tags"); // goods type, metal, stone, kind
        QTest::addColumn<QString>("goodsId");
        QTest::addColumn<QString>("where"); // the rows expected, as a condition on tbGoodsKind
        QTest::newRow("metal") << QStringList{"", "PT950", "", ""} << "" << "metal_no = 'PT950'";
        QTest::newRow("type and kind") << QStringList{"04", "", "", "R"} << "" << "goods_type_no = '04' and kind_no = 'R'";
        QTest::newRow("id prefix, any case") << QStringList{"", "", "", ""} << "aur" << "goods_id ilike 'AUR%'";
        QTest::newRow("wildcards are characters") << QStringList{"", "", "", ""} << "%" << "false";
        QTest::newRow("quote") << QStringList{"", "", "", ""} << "x' or" << "goods_id like 'x'' or%'";
    }

    void query()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, goodsId);
        QFETCH(QString, where);
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        for (int i = 0; i < 4; ++i)
            if (!tags[i].isEmpty())
                QVERIFY(user::pick(combo(*w, i), tags[i]));
        type(text(*w, 3), goodsId);
        click(*w, "cmdQuery");
        const QStringList expected = scalar(QStringLiteral("select coalesce(string_agg(goods_id, ',' order by goods_id), '') "
                                                           "from tbGoodsKind where ") + where)
                                         .toString()
                                         .split(u',', Qt::SkipEmptyParts);
        QCOMPARE(ids(grid), expected);
        QCOMPARE(rec->texts(), expected.isEmpty() ? QStringList{QStringLiteral("没有找到符合条件的商品编码！")}
                                                  : QStringList());
    }

    // What the server refuses whatever the window sends.
    void serverRefuses()
    {
        const auto doc = [](const QString& attrs) { return QStringLiteral("<ROOT><DETAIL %1></DETAIL></ROOT>").arg(attrs); };
        const QString main = doc(QStringLiteral("goods_id=\"ZQ300\" goods_name=\"甲\""));
        const QString one = doc(QStringLiteral("seq_no=\"1\" goods_id=\"ZQ300\" goods_name=\"甲\" goods_type_no=\"01\""));
        const auto call = [](const QString& mode, const QString& key, const QString& main, const QString& grid) {
            return QVariantList{QStringLiteral("OperateMode"), mode, QStringLiteral("KeyValue"), key,
                                QStringLiteral("Operator"), OperatorNo(), QStringLiteral("main"), main,
                                QStringLiteral("Grid"), grid};
        };
        // a header that names goods_id twice is no document
        QCOMPARE(refusal(call(QStringLiteral("NEW"), QStringLiteral("ZQ300"),
                              doc(QStringLiteral("goods_id=\"\" goods_id=\"ZQ300\"")), one)),
                 QStringLiteral("main.document.invalid"));
        // one id twice in one request, or an id already taken
        QCOMPARE(refusal(call(QStringLiteral("NEW"), QStringLiteral("ZQ300"), main,
                              QStringLiteral("<ROOT><DETAIL goods_id=\"ZQ300\"></DETAIL><DETAIL goods_id=\"zq300\"></DETAIL></ROOT>"))),
                 QStringLiteral("GoodsKind.goodsId.exist"));
        QCOMPARE(refusal(call(QStringLiteral("NEW"), QStringLiteral("ZQ002"), main,
                              doc(QStringLiteral("goods_id=\"ZQ002\" goods_type_no=\"01\"")))),
                 QStringLiteral("GoodsKind.goodsId.exist"));
        QCOMPARE(scalar(QStringLiteral("select goods_name from tbGoodsKind where goods_id = 'ZQ002'")).toString(),
                 QStringLiteral("测试乙"));
        // "~" begins the server's provisional keys, never a typed code: refused naming the field and line
        QCOMPARE(refusal(call(QStringLiteral("NEW"), QStringLiteral("ZQ301"), main,
                              QStringLiteral("<ROOT><DETAIL goods_id=\"ZQ301\" goods_name=\"乙\" goods_type_no=\"01\"></DETAIL>"
                                             "<DETAIL goods_id=\"~ABC\" goods_name=\"丙\" goods_type_no=\"01\"></DETAIL></ROOT>"))),
                 QStringLiteral("main.key.provisionalLine"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsKind where goods_id in ('ZQ301', '~ABC')")).toLongLong(), 0);

        // an entry another user is editing
        as(QStringLiteral("E0010"));
        const auto held = SharedDataAccessor()->ExecuteProcedureOnly(
            QStringLiteral("sp_distributed_limit"), {QStringLiteral("model_name"), QStringLiteral("GoodsKind"),
                                                     QStringLiteral("bill_no"), QStringLiteral("ZQ002")});
        QVERIFY(held && held->count() == 0);
        as(QStringLiteral("ADMIN"));
        QCOMPARE(refusal(call(QStringLiteral("DELE"), QStringLiteral("ZQ002"), {}, {})), QStringLiteral("main.lock.held"));
        QCOMPARE(refusal(call(QStringLiteral("UPDATE"), QString(), main,
                              doc(QStringLiteral("goods_id=\"ZQ002\" goods_name=\"改\" goods_type_no=\"02\"")))),
                 QStringLiteral("main.lock.held"));

        // a shop manager may open the window but neither add nor delete
        as(QStringLiteral("E0001"));
        QCOMPARE(refusal(call(QStringLiteral("NEW"), QStringLiteral("ZQ300"), main, one)),
                 QStringLiteral("main.operate.noRight"));
        QCOMPARE(refusal(call(QStringLiteral("DELE"), QStringLiteral("ZQ001"), {}, {})),
                 QStringLiteral("main.operate.noRight"));
        as(QStringLiteral("ADMIN"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbGoodsKind where goods_id in ('ZQ001', 'ZQ002', 'ZQ300')"))
                     .toLongLong(),
                 2);
    }

    // Look-ups of a window whose server has gone: a box, never a crash, and nothing unchecked added.
    void lookupsSurviveLostServer()
    {
        tav::ScopedRecordingDialogs rec;
        auto w = window();
        auto* grid = w->findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        click(*w, "cmdadd");
        QVERIFY(w->Handler().IsNew());
        type(text(*w, 2), QStringLiteral("ZQ400"));
        type(text(*w, 1), QStringLiteral("丁"));
        choose(combo(*w, 4), QStringLiteral("足金"));
        QCOMPARE(combo(*w, 4)->tag(), QStringLiteral("01"));
        choose(combo(*w, 6), QString());
        QCOMPARE(combo(*w, 6)->tag(), QString());
        rec->clear();

        const QString client = testdb::env().clientUser;
        QVERIFY(testdb::superExec(db, QStringLiteral("revoke connect on database %1 from public").arg(db)).ok);
        testdb::superExec(db, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                             "where datname = $1 and usename = $2"), {db, client});
        tav::PgPool::instance().clear();

        choose(combo(*w, 4), QStringLiteral("足金"));
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Critical);
        QCOMPARE(combo(*w, 6)->tag(), QString()); // no defaults came
        rec->clear();
        click(*w, "cmdInsert");
        QCOMPARE(rec->shown.size(), size_t(1));
        QCOMPARE(ids(grid), QStringList());

        QVERIFY(testdb::superExec(db, QStringLiteral("grant connect on database %1 to public").arg(db)).ok);
        tav::PgPool::instance().clear();
        rec->clear();
        choose(combo(*w, 4), QStringLiteral("足金"));
        QCOMPARE(combo(*w, 6)->tag(), QStringLiteral("SK1"));
        click(*w, "cmdInsert");
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(ids(grid), QStringList{QStringLiteral("ZQ400")});
        rec->replies = {tav::MsgReply::Yes};
        click(*w, "cmdcancel");
        QVERIFY(w->Handler().isView());
    }

    // The module tree opens the window for a role that may run it, and refuses the others.
    void opensFromModuleTree()
    {
        tav::ScopedRecordingDialogs rec;
        const auto openIn = [](frmMDImain& m) {
            int n = 0;
            for (QMdiSubWindow* sub : m.MdiArea()->subWindowList())
                n += sub->widget() && sub->widget()->objectName() == u"frmGoodsKind";
            return n;
        };
        const auto mainWindow = [] {
            auto m = std::make_unique<frmMDImain>();
            m->ShowMain();
            if (auto* timer = m->findChild<QTimer*>(QStringLiteral("Timer")))
                timer->stop();
            return m;
        };
        as(QStringLiteral("E0002"));
        {
            auto m = mainWindow();
            m->ShowModels(QStringLiteral("frmGoodsKind"));
            QCOMPARE(openIn(*m), 0);
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("您没有使用该模块的权限！")});
            QVERIFY(m->close());
        }
        rec->clear();
        as(QStringLiteral("E0010"));
        {
            auto m = mainWindow();
            m->ShowModels(QStringLiteral("frmGoodsKind"));
            QCOMPARE(openIn(*m), 1);
            QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
            QVERIFY(m->close());
        }
        as(QStringLiteral("ADMIN"));
    }
};

QTEST_MAIN(TestGoodsKind)
#include "tst_goodskind.moc"
