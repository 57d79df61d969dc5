// The classification dictionary over a real database: the tree of lists (hidden lists, their
// order, rows that name each other as parent), editing, reordering and saving one list, the
// refusals of a save, the goods-type settings opened from it, and opening it from the module tree.
#include "BoundText.h"
#include "DataAccessor.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "KindRegistration.h"
#include "KindTree.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmKind.h"
#include "frmMDImain.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeySequence>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Every node of the tree as "parent>key", depth first.
QStringList shape(QTreeWidget* tree)
{
    QStringList out;
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* n, const QString& parent) {
        const QString key = kindtree::NodeKey(n);
        out << parent + QLatin1Char('>') + key;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), key);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return out;
}

QStringList column(tav::Grid* grid, const char* field)
{
    QStringList out;
    const int c = grid->columnIndex(QString::fromLatin1(field));
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (!grid->model()->isRowBlank(r))
            out << grid->model()->text(r, c);
    }
    return out;
}

} // namespace

class TestKind : public QObject
{
    Q_OBJECT
    QString db;

    QString scalar(const QString& sql)
    {
        const QVariant v = testdb::superValue(db, sql);
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    }

    static QAbstractButton* button(QWidget& w, const char* name)
    {
        return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // The window showing list `key`, in UPDATE when edit is set.
    static void choose(frmKind& w, const QString& key)
    {
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        QTreeWidgetItem* node = kindtree::FindNode(tree, key);
        QVERIFY(node);
        QVERIFY(user::clickItem(tree, tree->indexFromItem(node)));
        QCOMPARE(w.findChild<tav::BoundText*>(QStringLiteral("txtType_no"))->text(), key);
    }

    void as(const QString& empl, const QString& password)
    {
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        // zzB comes before zzA; zzC and zzB name each other as parent; zzHid is hidden with a
        // visible list below it; e4 is a hidden entry.
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values "
            "('ROOT', 'zzA', '甲表', '', 1, -1, 901), ('ROOT', 'zzB', '乙表', '', 1, -1, 900), "
            "('zzB', 'zzC', '丙表', '', 1, -1, 1), ('zzC', 'zzB', '回到乙', '', 1, -1, 1), "
            "('zzA', 'zzHid', '隐藏表', '', 1, 0, 5), ('zzHid', 'zzUnder', '下层表', '', 1, -1, 1), "
            "('zzUnder', 'u1', '下层项', '', 0, -1, 1), "
            "('zzA', 'zzFlat', '非表', '', 0, -1, 6), "
            "('zzA', 'e1', '一', '', 0, -1, 1), ('zzA', 'e2', '二', '', 0, -1, 2), "
            "('zzA', 'e3', '三', '说明', 0, -1, 3), ('zzA', 'e4', '四', '', 0, 0, 4);"
            "insert into tbRole (role_no, role_name) values ('ZZNOKIND', '无字典权限');"
            "insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) "
            "select 'ZZ1', '测试员', crypt('test1', gen_salt('bf', 4)), dept_no, dept_level, dept_level1, 'ZZNOKIND' "
            "from tbEmployee where empl_no = 'ADMIN';"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        SharedHelper().LoadCaches();
    }

    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }

    void treeOfVisibleListsInOrder()
    {
        tav::ScopedRecordingDialogs rec;
        frmKind w;
        w.show();
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        const QStringList nodes = shape(tree);
        // the two rows naming each other end after one round
        QCOMPARE(nodes.filter(QRegularExpression(QStringLiteral(">zz[ABC]$"))),
                 (QStringList{QStringLiteral(">zzB"), QStringLiteral("zzB>zzC"), QStringLiteral(">zzA")}));
        QVERIFY(nodes.contains(QStringLiteral("sale_kind>SK1")));
        // a hidden list hides what is below it; an entry that is no list is no node
        for (const char* absent : {"zzHid", "zzUnder", "zzFlat"})
            QVERIFY2(nodes.filter(QLatin1Char('>') + QLatin1String(absent)).isEmpty(), absent);
        // the first answer showed the first list of the tree
        QCOMPARE(kindtree::NodeKey(tree->currentItem()), QStringLiteral("format"));
        QCOMPARE(w.findChild<tav::BoundText*>(QStringLiteral("txtType_no"))->text(), QStringLiteral("format"));
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        QVERIFY(column(grid, "kind_no").contains(QStringLiteral("wgt")));
        QCOMPARE(grid->caption(), QStringLiteral("数字格式-设置"));
        QVERIFY(rec->shown.empty());
    }

    void editMoveDeleteAndSaveStoresTheOrder()
    {
        tav::ScopedRecordingDialogs rec;
        frmKind w;
        w.show();
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        choose(w, QStringLiteral("zzA"));
        QCOMPARE(column(grid, "kind_no"), (QStringList{"e1", "e2", "e3", "e4", "zzHid", "zzFlat"}));
        QVERIFY(!button(w, "PushButton2")->isEnabled());

        QVERIFY(user::click(button(w, "cmdedit")));
        QVERIFY2(w.Handler().IsUpdate(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select bill_no from tbDistributed where model_name = 'kind'")), QStringLiteral("zzA"));

        // another list cannot be chosen while editing: the tree is closed to the user
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        QVERIFY(!user::whyNotUsable(tree, false).isEmpty());
        QCOMPARE(w.findChild<tav::BoundText*>(QStringLiteral("txtType_no"))->text(), QStringLiteral("zzA"));
        QCOMPARE(grid->rowCount() > 0 && column(grid, "kind_no").first() == u"e1", true);

        QVERIFY(user::clickCell(grid, 0, QStringLiteral("kind_no")));
        QVERIFY(user::click(button(w, "PushButton2"))); // the first row cannot move up
        QCOMPARE(column(grid, "kind_no").first(), QStringLiteral("e1"));
        QVERIFY(user::clickCell(grid, 2, QStringLiteral("kind_no")));
        QVERIFY(user::click(button(w, "PushButton2"))); // e3 up
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("kind_no")));
        QVERIFY(user::click(button(w, "PushButton3"))); // e1 removed
        QCOMPARE(column(grid, "kind_no"), (QStringList{"e3", "e2", "e4", "zzHid", "zzFlat"}));

        // saved by the key every window with a toolbar has, from the grid the user works in
        QVERIFY(button(w, "cmdsave")->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText)));
        QVERIFY(user::clickCell(grid, 0, QStringLiteral("kind_no")));
        QVERIFY(user::press(Qt::Key_S, Qt::ControlModifier));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(scalar(QStringLiteral("select string_agg(kind_no || ':' || seq_no || ':' || visible || ':' || is_type, ' ' "
                                       "order by seq_no) from tbKind_dtl where type_no = 'zzA'")),
                 QStringLiteral("e3:1:-1:0 e2:2:-1:0 e4:3:0:0 zzHid:4:0:1 zzFlat:5:-1:0"));
        QCOMPARE(scalar(QStringLiteral("select remark from tbKind_dtl where type_no = 'zzA' and kind_no = 'e3'")),
                 QStringLiteral("说明"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDistributed")), QStringLiteral("0"));
    }

    // The number a row gets when it becomes current is its place in the whole list, also when the
    // grid is scrolled far down.
    void numberingFollowsTheRowNotTheView()
    {
        tav::ScopedRecordingDialogs rec;
        frmKind w;
        w.resize(500, 220);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        choose(w, QStringLiteral("zzB"));
        QVERIFY(user::click(button(w, "cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
        // forty entries typed one under the other, the grid scrolling along
        const int first = column(grid, "kind_no").size();
        for (int r = first; r < first + 40; ++r)
            QVERIFY(user::editCell(grid, r, QStringLiteral("kind_no"), QStringLiteral("n%1").arg(r)));
        QVERIFY(user::clickCell(grid, 35, QStringLiteral("kind_name")));
        QCOMPARE(grid->model()->text(35, grid->columnIndex(u"seq_no")), QStringLiteral("36"));
        QVERIFY(user::click(button(w, "cmdcancel"))); // the question is answered yes
        QVERIFY(w.Handler().isView());
    }

    void saveRefusals()
    {
        tav::ScopedRecordingDialogs rec;
        frmKind w;
        w.show();
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        choose(w, QStringLiteral("zzA"));
        QVERIFY(user::click(button(w, "cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
        const QString before = scalar(QStringLiteral("select string_agg(kind_no, ' ' order by seq_no) from tbKind_dtl "
                                                     "where type_no = 'zzA'"));

        // no list chosen (the tree of a fresh database can be empty; here the choice is taken away
        // behind the tree): nothing is saved under an empty key
        tree->setCurrentItem(nullptr);
        rec->clear();
        QVERIFY(user::click(button(w, "cmdsave")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("请先在左边选择要保存的分类！")});
        QVERIFY(w.Handler().IsUpdate());
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbKind_dtl where type_no = ''")), QStringLiteral("0"));

        // a list that still has entries is not removed from its parent
        tree->setCurrentItem(kindtree::FindNode(tree, QStringLiteral("zzA"))); // the choice given back
        QVERIFY(user::clickCell(grid, column(grid, "kind_no").indexOf(QStringLiteral("zzHid")), QStringLiteral("kind_no")));
        QVERIFY(user::click(button(w, "PushButton3")));
        rec->clear();
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY(w.Handler().IsUpdate());
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("zzHid已被使用")), qPrintable(rec->texts().first()));
        QCOMPARE(scalar(QStringLiteral("select string_agg(kind_no, ' ' order by seq_no) from tbKind_dtl "
                                       "where type_no = 'zzA'")), before);

        // an entry given a name but no code is refused naming its line, the keyboard on it: the name
        // typed is neither stored nor dropped
        int row = 0;
        while (row < grid->model()->dataRowCount() && grid->model()->holdsLine(row))
            ++row;
        QVERIFY(user::editCell(grid, row, QStringLiteral("kind_name"), QStringLiteral("珍珠")));
        rec->clear();
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY(w.Handler().IsUpdate());
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("第%1行没有").arg(row + 1)), qPrintable(rec->texts().first()));
        QVERIFY2(grid->isAncestorOf(QApplication::focusWidget()) && grid->currentRow() == row,
                 qPrintable(user::focusedName()));
        QCOMPARE(grid->model()->text(row, grid->columnIndex(u"kind_name")), QStringLiteral("珍珠"));
        QCOMPARE(scalar(QStringLiteral("select string_agg(kind_no, ' ' order by seq_no) from tbKind_dtl "
                                       "where type_no = 'zzA'")), before);
        QVERIFY(user::click(button(w, "cmdcancel")));
        QVERIFY(w.Handler().isView());
    }

    void serverRefusesWhatTheWindowWouldNotSend_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("hint");
        QTest::newRow("empty key") << "" << "<ROOT><DETAIL kind_no=\"x\"/></ROOT>" << "kind.list.notChosen";
        QTest::newRow("no such list") << "zzNope" << "<ROOT/>" << "main.moveBillByNo.error";
        QTest::newRow("a name without its code") << "zzB" << "<ROOT><DETAIL kind_no=\"q\"/><DETAIL kind_no=\"\" kind_name=\"珍珠\"/></ROOT>"
                                                 << "main.document.lineNoKey";
        QTest::newRow("code twice") << "zzB" << "<ROOT><DETAIL kind_no=\"q\"/><DETAIL kind_no=\"Q\"/></ROOT>"
                                    << "main.item.duplicate";
        // a goods type that the goods-type settings still use
        QTest::newRow("goods type in use") << "goods_type" << "<ROOT/>" << "main.item.inUse";
        // a sale type that a goods type of this sale kind still uses
        QTest::newRow("sale type in use") << "SK1" << "<ROOT><DETAIL kind_no=\"3\"/></ROOT>" << "main.item.inUse";
        // a code of the form the server gives its own keys
        QTest::newRow("provisional code") << "zzB" << "<ROOT><DETAIL kind_no=\"a\" kind_name=\"甲\"/><DETAIL kind_no=\"~b\" kind_name=\"乙\"/></ROOT>"
                                          << "main.key.provisionalLine";
    }

    void serverRefusesWhatTheWindowWouldNotSend()
    {
        QFETCH(QString, key);
        QFETCH(QString, grid);
        QFETCH(QString, hint);
        QString err;
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbKind_dtl (type_no, kind_no, kind_name) values ('goods_type', 'zzG', '测试类型') "
            "on conflict do nothing;"
            "insert into tbGoodsType (goods_type_no, sale_kind_no, sale_type_no) values ('zzG', 'SK1', 15) "
            "on conflict do nothing;"), &err), qPrintable(err));
        const QString before = scalar(QStringLiteral("select count(*) from tbKind_dtl"));
        tav::Err::clear();
        const DataSetPtr answer = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_kind_oprt"), {QStringLiteral("OperateMode"), QStringLiteral("UPDATE"), QStringLiteral("KeyValue"),
                                             key, QStringLiteral("Operator"), OperatorNo(), QStringLiteral("main"),
                                             QStringLiteral("<ROOT/>"), QStringLiteral("Grid"), grid});
        QVERIFY(!answer);
        QVERIFY(tav::Err::pending());
        QCOMPARE(tav::Err::current().hint, hint);
        tav::Err::clear();
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbKind_dtl")), before);
    }

    void doubleClickOpensGoodsTypesOnlyFromTheirList()
    {
        tav::ScopedRecordingDialogs rec;
        frmKind w;
        w.show();
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        // a list other than the goods types opens nothing
        QVERIFY(user::doubleClickCell(grid, 0, QStringLiteral("kind_name")));
        QVERIFY(!w.GoodsTypeWindow());
        choose(w, QStringLiteral("goods_type"));
        QVERIFY(user::doubleClickCell(grid, 0, QStringLiteral("kind_name")));
        QVERIFY(w.GoodsTypeWindow());
        QCOMPARE(w.GoodsTypeWindow()->objectName(), QStringLiteral("frmGoodsType"));
        QVERIFY(w.GoodsTypeWindow()->isVisible());
        QPointer<QWidget> first = w.GoodsTypeWindow();
        w.activateWindow();
        QVERIFY(user::doubleClickCell(grid, 0, QStringLiteral("kind_name")));
        QCOMPARE(w.GoodsTypeWindow(), first.data()); // brought forward, not opened twice
        QVERIFY(rec->shown.empty());
        delete first.data();
    }

    void opensFromTheModuleTreeByRight()
    {
        tav::ScopedRecordingDialogs rec;
        RegisterKindWindows();
        const auto kindWindows = [](frmMDImain& m) {
            int n = 0;
            for (QMdiSubWindow* sub : m.MdiArea()->subWindowList())
                n += sub->widget() && sub->widget()->objectName() == u"frmKind";
            return n;
        };
        {
            as(QStringLiteral("ZZ1"), QStringLiteral("test1"));
            frmMDImain m;
            m.ShowMain();
            if (auto* timer = m.findChild<QTimer*>(QStringLiteral("Timer")))
                timer->stop();
            rec->clear();
            m.ShowModels(QStringLiteral("frmKind"));
            QCOMPARE(kindWindows(m), 0);
            QCOMPARE(rec->texts(), QStringList{QStringLiteral("您没有使用该模块的权限！")});
            m.close();
        }
        {
            as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
            frmMDImain m;
            m.ShowMain();
            if (auto* timer = m.findChild<QTimer*>(QStringLiteral("Timer")))
                timer->stop();
            m.ShowModels(QStringLiteral("frmKind"));
            QCOMPARE(kindWindows(m), 1);
            m.close();
        }
        FormRegistry::instance().Clear();
    }
};

QTEST_MAIN(TestKind)
#include "tst_kind.moc"
