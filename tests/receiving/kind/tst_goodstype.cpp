// The goods-type settings over a real database: the sale types offered per line follow its sale
// kind, another sale kind empties the sale type, the list is saved as a whole, and a refused save
// leaves the window editing without offering Edit again.
#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridDropDown.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "UserInput.h"
#include "KindTree.h"
#include "frmGoodsType.h"
#include "frmKind.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>

// Drives the goods-type window through simulated clicks and keys, then reads the stored rows back
// over a separate route (testdb::superValue) to see what was really written. initTestCase creates
// one database, seeds it and connects, and the tests then share it, so rows saved by one are there
// for the next. The helpers find widgets by object name and rows by goods type code. The last test
// leaves the window out and sends XML lists straight to the stored procedure to check its
// refusals.
class TestGoodsType : public QObject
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

    // The result is -1 when the goods type is not in the grid, which
    // refusedSaveStaysEditingWithoutEdit uses to see that a line has gone. An index is good only
    // until lines are added or removed.
    static int rowOf(tav::Grid* grid, const QString& goodsType)
    {
        return grid->model()->findText(grid->columnIndex(u"goods_type_no"), goodsType);
    }

    static QString cell(tav::Grid* grid, int row, const char* field)
    {
        return grid->model()->text(row, grid->columnIndex(QString::fromLatin1(field)));
    }

    // The codes the sale-type drop-down offers when the sale type of that row is edited.
    static QStringList offeredSaleTypes(frmGoodsType& w, tav::Grid* grid, int row)
    {
        // Clicking, F2 and the open editor are checked in turn. The marker entry keeps "the cell
        // could not be edited" apart from an empty list, which is a valid answer for a line
        // without a sale kind.
        if (!user::clickCell(grid, row, QStringLiteral("sale_type_name")) || !user::press(Qt::Key_F2)
            || !grid->isEditing())
            return {QStringLiteral("<no editor>")};
        // Escape closes the editor without an entry, so asking for the offer does not change the
        // line. The codes are read afterwards from the drop-down, which still holds what it was
        // filled with for this row.
        user::press(Qt::Key_Escape);
        QStringList codes;
        auto* dd = w.findChild<tav::GridDropDown*>(QStringLiteral("tdd_sale_type"));
        for (int i = 0; dd && i < dd->count(); ++i)
            codes << dd->code(i);
        // Codes sort as text, not as numbers, so expected lists must be written that way: "15"
        // comes before "3", and "12" and "16" before "4".
        codes.sort();
        return codes;
    }

    // Makes an entry and requires that the editor has closed on it, so it suits only entries the
    // grid accepts. A failed QVERIFY returns from this helper alone; the calling test is marked
    // failed but runs on.
    static void type(tav::Grid* grid, int row, const char* field, const QString& value)
    {
        QVERIFY(user::editCell(grid, row, QString::fromLatin1(field), value));
        QVERIFY(!grid->isEditing());
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        // The three goods types differ on purpose: zzG1 has a sale kind with a matching sale type,
        // zzG2 is used by the catalogue entry zzK1 and so cannot be removed, and zzG3 has no sale
        // kind. zzG2 also carries 'metalmtr' in type, to show that a save leaves that column
        // alone.
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbKind_dtl (type_no, kind_no, kind_name, seq_no) values "
            "('goods_type', 'zzG1', '戒指', 1), ('goods_type', 'zzG2', '吊坠', 2), ('goods_type', 'zzG3', '手链', 3);"
            "insert into tbGoodsType (goods_type_no, sale_kind_no, sale_type_no, stock_manage_no, type, remark, seq_no) "
            "values ('zzG1', 'SK1', 15, 5, 'goods', '', 1), ('zzG2', 'SK2', 16, 4, 'metalmtr', '', 2), "
            "('zzG3', '', 0, 0, 'goods', '', 3);"
            "insert into tbGoodsKind (goods_id, goods_name, goods_type_no) values ('zzK1', '测试吊坠', 'zzG2');"),
            &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        QVERIFY(!testdb::login().isEmpty());
        SetOperatorNo(QStringLiteral("ADMIN"));
        SharedHelper().LoadCaches();
    }

    // Qt Test runs this before each test function and each data row. Clearing the table keeps rows
    // left by a test that stopped while editing away from the next one, and lets the count of 0
    // after a save mean something.
    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }

    void saleTypesFollowTheSaleKind()
    {
        // Declared before the window, so it is destroyed after it and still records messages
        // raised while the window closes. The recorded texts also serve as the failure message of
        // later checks.
        tav::ScopedRecordingDialogs rec;
        frmGoodsType w;
        w.show();
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        const int g1 = rowOf(grid, QStringLiteral("zzG1"));
        const int g3 = rowOf(grid, QStringLiteral("zzG3"));
        QVERIFY(g1 >= 0 && g3 >= 0);
        QCOMPARE(cell(grid, g1, "sale_kind_name"), QStringLiteral("计重销售"));
        QCOMPARE(cell(grid, g1, "stock_manage_name"), QStringLiteral("单品计重"));
        QVERIFY(button(w, "cmdedit")->isEnabled());
        QVERIFY(user::click(button(w, "cmdedit")));
        QVERIFY2(w.Handler().IsUpdate(), qPrintable(rec->texts().join(u'|')));

        // These are the codes under SK1; the stored 15 is among them.
        QCOMPARE(offeredSaleTypes(w, grid, g1), (QStringList{"1", "15", "3", "5", "7"}));
        QCOMPARE(offeredSaleTypes(w, grid, g3), QStringList{}); // no sale kind, no sale type

        // the same sale kind again still empties the sale type
        type(grid, g1, "sale_kind_name", QStringLiteral("SK1"));
        QCOMPARE(cell(grid, g1, "sale_kind_no"), QStringLiteral("SK1"));
        QCOMPARE(cell(grid, g1, "sale_type_no"), QString());
        QCOMPARE(cell(grid, g1, "sale_type_name"), QString());

        // The code is typed into the name column: the line must then hold SK2 in sale_kind_no and
        // show the name that belongs to it.
        type(grid, g1, "sale_kind_name", QStringLiteral("SK2"));
        QCOMPARE(cell(grid, g1, "sale_kind_no"), QStringLiteral("SK2"));
        QCOMPARE(cell(grid, g1, "sale_kind_name"), QStringLiteral("标价销售"));
        QCOMPARE(cell(grid, g1, "sale_type_no"), QString());
        // The offer has changed with the sale kind: 15 is gone, and 12, picked next, was not
        // offered under SK1.
        QCOMPARE(offeredSaleTypes(w, grid, g1), (QStringList{"0", "12", "16", "4"}));
        type(grid, g1, "sale_type_name", QStringLiteral("12"));
        QCOMPARE(cell(grid, g1, "sale_type_no"), QStringLiteral("12"));

        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QVERIFY(button(w, "cmdedit")->isEnabled());
        // Sale kind and sale type are the new entries, while the 5 is the seeded stock_manage_no,
        // which must come through the save unchanged.
        QCOMPARE(scalar(QStringLiteral("select sale_kind_no || '/' || sale_type_no || '/' || stock_manage_no "
                                       "from tbGoodsType where goods_type_no = 'zzG1'")),
                 QStringLiteral("SK2/12/5"));
        // a column the grid does not carry keeps its value
        QCOMPARE(scalar(QStringLiteral("select type from tbGoodsType where goods_type_no = 'zzG2'")),
                 QStringLiteral("metalmtr"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDistributed")), QStringLiteral("0"));
    }

    // A sale kind the list does not know: "数据有误" is said with the line, the column and what was
    // typed, and the cursor stays in that cell with what was typed selected in its editor (the row keeps
    // what it held), for the clerk to correct; the next Enter goes on from there.
    void wrongEntryStaysWhereTyped()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsType w;
        w.show();
        // Keyboard focus needs an active window, and the checks below ask which widget has the
        // focus.
        QApplication::setActiveWindow(&w);
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        const int g3 = rowOf(grid, QStringLiteral("zzG3"));
        QVERIFY(user::click(button(w, "cmdedit")));
        // typeCell is used here because the entry is refused and the editor must stay open, which
        // the type helper would count as a failure.
        QVERIFY(user::typeCell(grid, g3, QStringLiteral("sale_kind_name"), QStringLiteral("SK9"), Qt::Key_Return));
        const int kind = grid->columnIndex(u"sale_kind_name");
        // The message counts lines from 1 and the grid from 0, so row index 2 is reported as 第3行.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("第%1行%2“SK9”数据有误，请输入正确的数据！")
                                               .arg(g3 + 1)
                                               .arg(grid->column(kind)->caption().trimmed())});
        QCOMPARE(user::focusedName(), QStringLiteral("ListGrid"));
        QCOMPARE(grid->currentRow(), g3);
        QCOMPARE(grid->currentColumn(), kind);
        QVERIFY(grid->isEditing());
        // grid->value gives the text in the open editor, while cell reads the model. The two must
        // differ here: SK9 is still being edited and has not reached the row.
        QCOMPARE(grid->value(kind).toString(), QStringLiteral("SK9"));
        QVERIFY(cell(grid, g3, "sale_kind_name") != QStringLiteral("SK9"));
        rec->clear();
        // Typed without clearing the cell first. This works only if SK9 is selected and gets
        // replaced; otherwise the two texts would run together and the entry would be refused
        // again.
        QVERIFY(user::typeHere(QStringLiteral("SK1")));
        QVERIFY(user::press(Qt::Key_Return));
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(cell(grid, g3, "sale_kind_no"), QStringLiteral("SK1"));
        QCOMPARE(cell(grid, g3, "sale_kind_name"), QStringLiteral("计重销售"));
        QVERIFY(grid->currentColumn() != grid->columnIndex(u"sale_kind_name"));
        // F4 on the list cell opens its list before anything is typed
        QVERIFY(user::clickCell(grid, g3, QStringLiteral("sale_kind_name")));
        QVERIFY(!grid->isEditing());
        QVERIFY(user::press(Qt::Key_F4));
        QVERIFY(grid->isEditing());
        // The focus may be on a child of the combo box, such as its line edit, so the parents are
        // walked up until the box itself is found.
        QComboBox* list = nullptr;
        for (QWidget* f = user::focused(); f && !list; f = f->parentWidget())
            list = qobject_cast<QComboBox*>(f);
        QVERIFY(list);
        QTRY_VERIFY(list->view()->isVisible());
        QVERIFY(list->count() > 0);
        // The popup is closed first so that Escape goes to the cell editor and ends the editing.
        list->hidePopup();
        QVERIFY(user::press(Qt::Key_Escape));
        QVERIFY(!grid->isEditing());
        // Cancelling drops the SK1 entered for zzG3, so the database keeps it without a sale kind,
        // as storedSaleTypeShownAlike needs.
        QVERIFY(user::click(button(w, "cmdcancel")));
    }

    // One stored sale type reads the same for every goods type, whichever sale kind the type has.
    void storedSaleTypeShownAlike()
    {
        // With zzG3 this gives sale type 0 under no sale kind, under SK1 and under SK2. SK1 does
        // not offer 0, so the name shown cannot depend on the list offered for the line's sale
        // kind.
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "insert into tbKind_dtl (type_no, kind_no, kind_name, seq_no) values ('goods_type', 'zzG4', '耳饰', 4), "
            "('goods_type', 'zzG5', '摆件', 5);"
            "insert into tbGoodsType (goods_type_no, sale_kind_no, sale_type_no, stock_manage_no, type, remark, seq_no) "
            "values ('zzG4', 'SK1', 0, 4, 'goods', '', 4), ('zzG5', 'SK2', 0, 4, 'goods', '', 5);")));
        tav::ScopedRecordingDialogs rec;
        frmGoodsType w;
        w.show();
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        QStringList shown;
        for (const char* type : {"zzG3", "zzG4", "zzG5"})
            shown << cell(grid, rowOf(grid, QString::fromLatin1(type)), "sale_type_name");
        QCOMPARE(shown, (QStringList{"标签价", "标签价", "标签价"}));
        QVERIFY(testdb::superScript(db, QStringLiteral(
            "delete from tbGoodsType where goods_type_no in ('zzG4', 'zzG5');"
            "delete from tbKind_dtl where type_no = 'goods_type' and kind_no in ('zzG4', 'zzG5');")));
    }

    void refusedSaveStaysEditingWithoutEdit()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsType w;
        w.show();
        auto* grid = w.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        QVERIFY(user::click(button(w, "cmdedit")));
        QVERIFY(w.Handler().IsUpdate());
        // Joins code and remark in list order, so a lost line, a changed remark or a new order
        // would each alter the text.
        const QString before = scalar(QStringLiteral("select string_agg(goods_type_no || remark, ' ' order by seq_no) "
                                                     "from tbGoodsType"));
        // zzG2 is used by a catalogue entry and cannot go
        const int g2 = rowOf(grid, QStringLiteral("zzG2"));
        // A valid change goes into the same save as the forbidden removal. The later comparison
        // with the earlier text shows that it was not stored on its own.
        type(grid, rowOf(grid, QStringLiteral("zzG1")), "remark", QStringLiteral("改"));
        QVERIFY(user::clickCell(grid, g2, QStringLiteral("remark")));
        QVERIFY(user::clickRowSelector(grid, g2));
        QVERIFY(user::press(Qt::Key_Delete));
        QCOMPARE(rowOf(grid, QStringLiteral("zzG2")), -1);
        // Forgets earlier messages, so that the count of one below covers the save alone.
        rec->clear();
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY(w.Handler().IsUpdate());
        QVERIFY(!button(w, "cmdedit")->isEnabled());
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("zzG2已被使用")), qPrintable(rec->texts().first()));
        QCOMPARE(scalar(QStringLiteral("select string_agg(goods_type_no || remark, ' ' order by seq_no) "
                                       "from tbGoodsType")), before);
        QVERIFY(user::click(button(w, "cmdcancel")));
        QVERIFY(w.Handler().isView());
        QVERIFY(button(w, "cmdedit")->isEnabled());
    }

    // A goods type added in the classification dictionary is offered in the goods-type settings at
    // once, though the settings window had read its lists before (the lists are read again after a
    // save of what they come from).
    void dictionaryEntryOfferedAtOnce()
    {
        tav::ScopedRecordingDialogs rec;
        frmGoodsType types;
        types.show();
        auto* grid = types.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
        // Editing once and cancelling makes the window read its lists before the new entry exists;
        // without this the test could pass on a first reading.
        QVERIFY(user::click(button(types, "cmdedit")));
        QVERIFY(user::click(button(types, "cmdcancel")));
        QVERIFY2(types.Handler().isView(), qPrintable(rec->texts().join(u'|')));

        {
            frmKind kinds;
            kinds.show();
            auto* tree = kinds.findChild<QTreeWidget*>(QStringLiteral("tvMain"));
            QTreeWidgetItem* node = kindtree::FindNode(tree, QStringLiteral("goods_type"));
            QVERIFY(node);
            QVERIFY(user::clickItem(tree, tree->indexFromItem(node)));
            QVERIFY(user::click(button(kinds, "cmdedit")));
            auto* list = kinds.findChild<tav::Grid*>(QStringLiteral("ListGrid"));
            // The index just past the data is the blank line. It is taken once, because typing the
            // code turns that line into data and a second count would point one line further.
            const int blank = list->model()->dataRowCount();
            QVERIFY(user::editCell(list, blank, QStringLiteral("kind_no"), QStringLiteral("zzG9")));
            QVERIFY(user::editCell(list, blank, QStringLiteral("kind_name"), QStringLiteral("耳环")));
            QVERIFY(user::click(button(kinds, "cmdsave")));
            QVERIFY2(kinds.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        }

        QVERIFY(user::click(button(types, "cmdedit")));
        const int blank = grid->model()->dataRowCount();
        // Picks by the name shown; the next check confirms that the matching code zzG9 was filled
        // in.
        QVERIFY(user::pickCell(grid, blank, QStringLiteral("goods_type_name"), QStringLiteral("耳环")));
        QCOMPARE(cell(grid, blank, "goods_type_no"), QStringLiteral("zzG9"));
        QVERIFY(user::click(button(types, "cmdcancel")));
    }

    void serverChecksTheList_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("hint");
        // The line for zzG2 goes into each list but the last, because leaving it out is itself
        // refused: zzG2 is in use. Each row thus meets only the refusal it is meant to test.
        const QString g2 = QStringLiteral("<DETAIL goods_type_no=\"zzG2\" sale_kind_no=\"SK2\" sale_type_no=\"16\"/>");
        QTest::newRow("not a goods type") << "<ROOT>" + g2 + "<DETAIL goods_type_no=\"zzX\"/></ROOT>"
                                          << "goodsType.goodsType.notExists";
        QTest::newRow("twice") << "<ROOT>" + g2 + g2 + "</ROOT>" << "main.item.duplicate";
        // 16 is a sale type of SK2, so it is refused under SK1.
        QTest::newRow("sale type of another kind")
            << "<ROOT>" + g2 + "<DETAIL goods_type_no=\"zzG3\" sale_kind_no=\"SK1\" sale_type_no=\"16\"/></ROOT>"
            << "goodsType.saleType.notOfKind";
        QTest::newRow("sale kind without its sale type")
            << "<ROOT>" + g2 + "<DETAIL goods_type_no=\"zzG3\" sale_kind_no=\"SK1\" sale_type_no=\"\"/></ROOT>"
            << "goodsType.saleType.notOfKind";
        // The list is taken as a whole, so an empty one means that every goods type is removed,
        // including zzG2.
        QTest::newRow("used goods type removed") << "<ROOT/>" << "main.item.inUse";
    }

    void serverChecksTheList()
    {
        QFETCH(QString, grid);
        QFETCH(QString, hint);
        const QString before = scalar(QStringLiteral("select string_agg(goods_type_no || sale_kind_no || sale_type_no, ' ' "
                                                     "order by seq_no) from tbGoodsType"));
        // An error left from an earlier call would be mistaken for the answer to this one.
        tav::Err::clear();
        // Arguments go in as name and value pairs. The list travels in Grid, while main is an
        // empty document and KeyValue is empty.
        const DataSetPtr answer = SharedDataAccessor()->ExecuteProcedure(
            QStringLiteral("sp_GoodsType_oprt"),
            {QStringLiteral("OperateMode"), QStringLiteral("UPDATE"), QStringLiteral("KeyValue"), QString(),
             QStringLiteral("Operator"), OperatorNo(), QStringLiteral("main"), QStringLiteral("<ROOT/>"),
             QStringLiteral("Grid"), grid});
        // A refusal shows as a null answer, with the reason in the hint of the current error.
        QVERIFY(!answer);
        QCOMPARE(tav::Err::current().hint, hint);
        tav::Err::clear();
        QCOMPARE(scalar(QStringLiteral("select string_agg(goods_type_no || sale_kind_no || sale_type_no, ' ' "
                                       "order by seq_no) from tbGoodsType")), before);
    }
};

// The moc include below is needed because the Q_OBJECT class is declared in this .cpp and not in a
// header.
QTEST_MAIN(TestGoodsType)
#include "tst_goodstype.moc"
