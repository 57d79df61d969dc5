// The field-dictionary editor over a real database: the module tree, editing and saving a module's
// rows, the dictionary copy reloaded afterwards, and a module chain that comes back on itself.
#include "BoundText.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "ModuleTree.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmFieldName.h"

#include <QAbstractButton>
#include <QHash>
#include <QTest>
#include <QTreeWidget>

using fieldname::ModuleRow;

namespace {

// Looks only at the top level, so a module that sits under a parent gives null.
// treeFollowsTheModuleTable relies on that to show that frmFieldName is not a top node.
QTreeWidgetItem* topNode(QTreeWidget* tree, const QString& key)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (fieldname::NodeKey(tree->topLevelItem(i)) == key)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

// Gives the direct children in displayed order, without grandchildren. The loop condition tests
// the node too, so a null node gives an empty list and the caller's comparison fails instead of
// crashing.
QStringList childKeys(const QTreeWidgetItem* node)
{
    QStringList keys;
    for (int i = 0; node && i < node->childCount(); ++i)
        keys << fieldname::NodeKey(node->child(i));
    return keys;
}

// Every node of the tree as "parent>key", depth first.
QStringList shape(QTreeWidget* tree)
{
    QStringList out;
    // A lambda cannot name itself through auto, so the walk is held in a std::function that it
    // captures by reference and calls again for each child.
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* n, const QString& parent) {
        const QString key = fieldname::NodeKey(n);
        // The entry is written before the children are visited, and a top node has an empty
        // parent, so A with child B gives ">A" and then "A>B".
        out << parent + QLatin1Char('>') + key;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), key);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return out;
}

} // namespace

// The tests share one database and run in the order they are declared, so a later test sees what
// an earlier one saved: after editSaveAndTheDictionaryFollows the caption of zzTop's remark is 说明
// in the table and in the dictionary copy.
class TestFieldName : public QObject
{
    Q_OBJECT
    QString db;

    // Returns the first cell of the first row, or -1 when there is no result or no row. A query
    // that failed can therefore not pass for an expected count of 0.
    qlonglong count(const QString& sql, const QVariantList& values = {})
    {
        const auto r = testdb::superExec(db, sql, values);
        return r.rows && r.rows->count() ? r.rows->value(0, 0).toLongLong() : -1;
    }

    // Finds a button by its object name at any depth. An unknown name gives null, and the callers
    // use the result unchecked, so a renamed button has to be renamed here too.
    static QAbstractButton* button(QWidget& w, const char* name)
    {
        return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }

    // Row of a field in the grid, negative when it is not there. Rows move and get renamed in
    // these tests, so the row is looked up by name shortly before it is used.
    static int rowOf(tav::Grid* grid, const QString& field)
    {
        return grid->model()->findText(grid->columnIndex(u"field_name"), field);
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        // zzKid2 is inserted before zzKid1 but has the higher seq_no, so the expected order
        // zzKid1, zzKid2 cannot come from insertion order. zzGrand hangs under zzKid2 to give the
        // tree a third level.
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbModel (model_no, model_name, parent_model_no, seq_no) values "
            "('zzTop', '顶层测试', '', 999), ('zzKid2', '子二', 'zzTop', 2), ('zzKid1', '子一', 'zzTop', 1), "
            "('zzGrand', '孙', 'zzKid2', 1);"
            "insert into tbFieldName (model_no, field_name, chinese_name, english_name, control_type, format_no, "
            "visible, must_input, allow_focus, seq_no) values "
            "('zzTop', 'remark', '备注甲', 'Remark', 'TDBText', '', -1, 0, -1, 1), "
            "('zzTop', 'qty', '数量甲', 'Qty', 'TDBNumber', '', -1, 0, -1, 2);"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        // Loaded after the rows above are in place, because editSaveAndTheDictionaryFollows
        // expects the copy to hold 备注甲 before it opens a window.
        SharedHelper().LoadCaches();
    }

    // Runs before each test. Two tests end while their window is still in update mode, and a row
    // left in tbDistributed by them would upset the exact counts of 1 and 0 that the save test
    // expects.
    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }

    void treeFollowsTheModuleTable()
    {
        tav::ScopedRecordingDialogs rec;
        frmFieldName w;
        w.show();
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        // QVERIFY returns from the test on failure, so the lines below may use the pointer.
        QVERIFY(tree);
        QCOMPARE(fieldname::NodeKey(tree->topLevelItem(0)), QStringLiteral("global"));
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("全局通用"));
        QTreeWidgetItem* top = topNode(tree, QStringLiteral("zzTop"));
        QVERIFY(top);
        QCOMPARE(top->text(0), QStringLiteral("顶层测试"));
        QCOMPARE(childKeys(top), (QStringList{QStringLiteral("zzKid1"), QStringLiteral("zzKid2")}));
        QCOMPARE(childKeys(top->child(1)), QStringList{QStringLiteral("zzGrand")});
        // a seeded module sits under its parent, not at the top
        QVERIFY(!topNode(tree, QStringLiteral("frmFieldName")));
        // filter() matches part of a string, and the leading ">" restricts it to entries where the
        // name starts the key, not the parent. One match means that the module appears once in the
        // whole tree, and with the check above that it is below some parent.
        QVERIFY(shape(tree).filter(QStringLiteral(">frmFieldName")).size() == 1);
        // the first answer showed the rows that serve every window
        QCOMPARE(w.findChild<tav::BoundText*>(QStringLiteral("txtType_no"))->text(), QStringLiteral("global"));
        QVERIFY(w.findChild<tav::Grid*>(QStringLiteral("ListGrid"))->rowCount() > 0);
    }

    void editSaveAndTheDictionaryFollows()
    {
        tav::ScopedRecordingDialogs rec;
        // The starting point for the last check of this test: the copy must hold the old caption
        // now, or finding the new one later would prove nothing.
        QCOMPARE(SharedHelper().GetWordChinese(QStringLiteral("zzTop"), QStringLiteral("remark")), QStringLiteral("备注甲"));
        frmFieldName w;
        w.show();
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        auto* key = w.findChild<tav::BoundText*>(QStringLiteral("txtType_no"));
        QTreeWidgetItem* top = topNode(tree, QStringLiteral("zzTop"));
        QVERIFY(user::clickItem(tree, tree->indexFromItem(top)));
        QCOMPARE(key->text(), QStringLiteral("zzTop"));
        QVERIFY(rowOf(grid, QStringLiteral("remark")) >= 0 && rowOf(grid, QStringLiteral("qty")) >= 0);
        QVERIFY(rowOf(grid, QStringLiteral("bill_no")) < 0); // the module's own rows, not the global ones
        QCOMPARE(grid->caption(), QStringLiteral("顶层测试-设置"));
        QVERIFY(button(w, "cmdedit")->isEnabled());
        QVERIFY(!button(w, "PushButton6")->isEnabled()); // the row buttons are closed in VIEW

        QVERIFY(user::click(button(w, "cmdedit")));
        // The recorded messages are printed on failure, so a refusal to enter update mode shows
        // its reason in the test output.
        QVERIFY2(w.Handler().IsUpdate(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(button(w, "PushButton6")->isEnabled());
        // Entering update mode leaves one row in tbDistributed, and the save has to take it away
        // again, which is checked as a count of 0 below.
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed")), 1);

        // no other module can be clicked while editing
        const int editRows = grid->rowCount();
        // With the tree disabled the window stays on zzTop, so the key, the row count and the rows
        // still belong to the module being edited.
        QVERIFY(!tree->isEnabled());
        QCOMPARE(key->text(), QStringLiteral("zzTop"));
        QCOMPARE(grid->rowCount(), editRows);
        QVERIFY(rowOf(grid, QStringLiteral("remark")) >= 0);

        QVERIFY(user::editCell(grid, rowOf(grid, QStringLiteral("remark")), QStringLiteral("chinese_name"),
                               QStringLiteral("说明")));
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(count(QStringLiteral("select count(*) from tbFieldName where model_no = 'zzTop' "
                                      "and field_name = 'remark' and chinese_name = '说明'")), 1);
        // The module still has its two rows, so saving an edited row neither adds a second copy
        // nor loses the row that was not touched.
        QCOMPARE(count(QStringLiteral("select count(*) from tbFieldName where model_no = 'zzTop'")), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from tbDistributed")), 0);
        // a window dressed from now on gets the new caption
        QCOMPARE(SharedHelper().GetWordChinese(QStringLiteral("zzTop"), QStringLiteral("remark")), QStringLiteral("说明"));
    }

    // Makes the server refuse a save and checks four places: the window stays in update mode, the
    // grid keeps the typed text, and the table and the dictionary copy keep what they had.
    void refusedSaveKeepsRowsAndCopy()
    {
        tav::ScopedRecordingDialogs rec;
        frmFieldName w;
        w.show();
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        QTreeWidgetItem* top = topNode(tree, QStringLiteral("zzTop"));
        QVERIFY(user::clickItem(tree, tree->indexFromItem(top)));
        QVERIFY(user::click(button(w, "cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
        // Read before the edit and not written as a literal, so the check at the end holds
        // whatever caption earlier tests left.
        const QString before = SharedHelper().GetWordChinese(QStringLiteral("zzTop"), QStringLiteral("qty"));
        // two rows of one field: the server refuses the module
        const int qty = rowOf(grid, QStringLiteral("qty"));
        // The row number is taken while the field is still called qty. The next edit renames it to
        // remark, after which a search by name would no longer find this row.
        QVERIFY(user::editCell(grid, qty, QStringLiteral("chinese_name"), QStringLiteral("改了")));
        QVERIFY(user::editCell(grid, qty, QStringLiteral("field_name"), QStringLiteral("remark")));
        // Drops messages from opening and editing, so the texts checked below come from the save.
        rec->clear();
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY(w.Handler().IsUpdate());
        QVERIFY(!rec->texts().isEmpty());
        QVERIFY(rec->texts().last().startsWith(QStringLiteral("保存失败")));
        QCOMPARE(grid->model()->text(qty, grid->columnIndex(u"chinese_name")), QStringLiteral("改了"));
        // The grid no longer has a row named qty but the table does, so the refused save removed
        // nothing.
        QCOMPARE(count(QStringLiteral("select count(*) from tbFieldName where model_no = 'zzTop' and field_name = 'qty'")), 1);
        QCOMPARE(SharedHelper().GetWordChinese(QStringLiteral("zzTop"), QStringLiteral("qty")), before);
    }

    void rowButtonsMoveAndRenumber()
    {
        tav::ScopedRecordingDialogs rec;
        frmFieldName w;
        w.show();
        auto* tree = w.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        QTreeWidgetItem* top = topNode(tree, QStringLiteral("zzTop"));
        QVERIFY(user::clickItem(tree, tree->indexFromItem(top)));
        QVERIFY(user::click(button(w, "cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
        const int field = grid->columnIndex(u"field_name");
        const int seq = grid->columnIndex(u"seq_no");
        // The click makes qty the current row, which is the one the up button moves.
        QVERIFY(user::clickCell(grid, rowOf(grid, QStringLiteral("qty")), QStringLiteral("field_name")));
        QVERIFY(user::click(button(w, "PushButton2"))); // up
        QVERIFY(user::click(button(w, "PushButton6"))); // renumber
        // The rows start as remark 1, qty 2. Up puts qty first, and renumbering then writes 1 and
        // 2 from the top, so qty ends with 1 and remark with 2.
        QCOMPARE(grid->model()->text(0, field), QStringLiteral("qty"));
        QCOMPARE(grid->model()->text(1, field), QStringLiteral("remark"));
        QCOMPARE(grid->model()->text(0, seq), QStringLiteral("1"));
        QCOMPARE(grid->model()->text(1, seq), QStringLiteral("2"));
    }

    // Each case lists module rows and the nodes expected from them, as shape() writes them.
    // ">global" leads each expected list although no row supplies it, because the fill adds that
    // node itself.
    void moduleChainsEnd_data()
    {
        QTest::addColumn<QList<QStringList>>("rows"); // {parent, module, name}
        QTest::addColumn<QStringList>("expected");
        const auto r = [](const char* p, const char* m) { return QStringList{QString::fromLatin1(p), QString::fromLatin1(m), QString::fromLatin1(m)}; };
        // C names A as its child, but A is already above C on the path, so the branch ends at
        // "B>C".
        QTest::newRow("back to an ancestor")
            << QList<QStringList>{r("", "A"), r("A", "B"), r("B", "C"), r("C", "A")}
            << QStringList{">global", ">A", "A>B", "B>C"};
        // A is listed under itself and is left out there, while its other child B is still added.
        // A repeated module drops only its own node, not its siblings.
        QTest::newRow("own parent") << QList<QStringList>{r("", "A"), r("A", "A"), r("A", "B")}
                                    << QStringList{">global", ">A", "A>B"};
        // The node b finds its child through the parent spelled "B", and that child "a" counts as
        // the ancestor A. Ignoring case in only one of the two places would give a different tree.
        QTest::newRow("letter case") << QList<QStringList>{r("", "A"), r("A", "b"), r("B", "a")}
                                     << QStringList{">global", ">A", "A>b"};
        QTest::newRow("siblings in order") << QList<QStringList>{r("", "A"), r("", "B"), r("A", "A1"), r("A", "A2")}
                                           << QStringList{">global", ">A", "A>A1", "A>A2", ">B"};
    }

    void moduleChainsEnd()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, expected);
        int calls = 0;
        const fieldname::ModuleChildren children = [&](const QString& parent) -> std::optional<QList<ModuleRow>> {
            // A fill that followed a loop would ask for children without end. From the 101st call
            // on it gets no answer, so the walk can stop and the check on calls fails instead of
            // the test hanging.
            if (++calls > 100)
                return std::nullopt; // the walk would not have ended
            QList<ModuleRow> out;
            for (const QStringList& row : rows) {
                // Compared without regard to case, as the letter case row needs: asked for "b", it
                // must return the row whose parent is "B".
                if (row[0].compare(parent, Qt::CaseInsensitive) == 0)
                    out.append({row[1], row[2], row[0]});
            }
            return out;
        };
        // A bare tree and the lambda are enough here, so these cases need neither the window nor
        // rows in the database.
        QTreeWidget tree;
        fieldname::FillModuleTree(&tree, children);
        QVERIFY(calls < 100);
        QCOMPARE(shape(&tree), expected);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include below is required
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFieldName)
#include "tst_fieldname.moc"
