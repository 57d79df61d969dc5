// The shop structure over a real database: the tree of groups, levels, departments, counters and
// trays; keys formed by the server below the preset of each kind; refusals of the server (numeric
// level numbers, wrong parents, records still in use, missing rights, another user's lock); and the
// window's add, save, delete and failed save.
#include "BoundButton.h"
#include "BoundCombo.h"
#include "BoundText.h"
#include "DeptTree.h"
#include "ErrorState.h"
#include "FormRegistry.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "SetData.h"
#include "StructureRegistration.h"
#include "TestDb.h"
#include "UserInput.h"
#include "frmDept.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

namespace {

// Serves both as the root text handed to depttree::Build and as the message title set in
// initTestCase, so the expected root lines and the root tip are built from the same name.
const QString Company = QStringLiteral("测试珠宝");

// Every node as "parent>key:tag:text", depth first.
QStringList shape(QTreeWidget* tree)
{
    // A top node is walked with an empty parent, so the root reads ">Root1:Root1:" plus the
    // company, while a group below it reads "Root1>g1:DeptLevel0:[g1]华东". Children keep the tree's
    // own order, so a comparison with this list checks order as well as nesting.
    QStringList out;
    // A lambda cannot call itself by name, hence the std::function that captures itself by
    // reference; it must not outlive this call.
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* n, const QString& parent) {
        out << QStringLiteral("%1>%2:%3:%4").arg(parent, depttree::NodeKey(n), depttree::NodeTag(n), n->text(0));
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), depttree::NodeKey(n));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return out;
}

// Rows written "L key name parent", "D key name level", "B key name parent", separated by ";".
depttree::Rows rowsOf(const QString& spec)
{
    // Each item needs four words parted by single blanks, so a name cannot hold a blank. Levels
    // and boxes are grouped under their parent's key in lower case ("Root1" is filed under
    // "root1"), while a department keeps its level as written. An empty spec gives no rows, and
    // the order of the items is kept, which decides which of two repeated keys comes first.
    depttree::Rows rows;
    for (const QString& item : spec.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = item.trimmed().split(u' ');
        if (f.at(0) == u"L")
            rows.levelsOf[f.at(3).toLower()].append({f.at(1), f.at(2)});
        else if (f.at(0) == u"D")
            rows.depts.append({f.at(1), f.at(2), f.at(3)});
        else
            rows.boxesOf[f.at(3).toLower()].append({f.at(1), f.at(2)});
    }
    return rows;
}

// Finds an input by the data field it is bound to rather than by its object name. Fields in hidden
// frames are searched too, the first match wins, and the result is null when no widget of type T
// carries the field.
template <typename T>
T* field(QWidget& w, const char* dataField)
{
    for (T* c : w.findChildren<T*>()) {
        if (c->dataField() == QLatin1String(dataField))
            return c;
    }
    return nullptr;
}

} // namespace

// All tests share one database and run in the order they are declared, so what one saves is still
// there for the next. They stay apart by their key letters: serverSaves works below A, the group
// check below B, the window's adds below D02 and the delete below Q. A new test that adds records
// needs a prefix of its own, or the expected numbers shift.
class TestStructure : public QObject
{
    Q_OBJECT
    QString db;
    // The session token of the second user, ZZ2, taken at the start so that a lock can later be
    // written in that user's name.
    QString otherToken;

    QString scalar(const QString& sql)
    {
        const QVariant v = testdb::superValue(db, sql);
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    }

    // The login changes the session, and the operator number must follow it because oprt sends
    // OperatorNo() with each request. A failed check leaves only this helper: the caller runs on
    // with the operator unchanged.
    void as(const QString& empl, const QString& password)
    {
        QVERIFY(!testdb::login(empl, password).isEmpty());
        SetOperatorNo(empl);
        SetOperatorName(empl);
    }

    // The saved record's key, "" after a delete, or "!" + the key of the server's refusal.
    static QString oprt(const QString& kind, const QString& mode, const QString& key, const testdb::DocRow& attrs)
    {
        // Cleared first, so that a hint read after a refusal belongs to this call and not to an
        // earlier one.
        tav::Err::clear();
        // The kind picks the procedure, so "Dept" calls sp_Dept_oprt. The arguments alternate name
        // and value, and without attributes, as in the delete rows, MAIN goes out as an empty
        // text.
        const tav::RecordSetPtr rs = SharedHelper().ExecuteQueryWithParamArray(
            QStringLiteral("sp_") + kind + QStringLiteral("_oprt"),
            {QStringLiteral("OPERATEMODE"), mode, QStringLiteral("OPERATOR"), OperatorNo(), QStringLiteral("KEYVALUE"),
             key, QStringLiteral("MAIN"), attrs.isEmpty() ? QString() : testdb::requestDoc({attrs})});
        // A null record set means the call was refused. The hint is returned as
        // "!dept.name.empty", for example, so one string column can hold either a new key or a
        // refusal, and the error is cleared again so that it does not leak into the next step.
        if (!rs) {
            const QString why = QLatin1Char('!') + tav::Err::current().hint;
            tav::Err::clear();
            return why;
        }
        if (rs->isEmpty())
            return {};
        // Each kind returns its key in a different column; counters and trays share "no".
        const char* keyField = kind == u"DeptLevel" ? "level_no" : kind == u"Dept" ? "dept_no" : "no";
        return rs->value(0, QString::fromLatin1(keyField)).toString();
    }

    static QTreeWidget* tree(frmDept& w) { return w.findChild<QTreeWidget*>(QStringLiteral("tvMain")); }
    static QAbstractButton* button(frmDept& w, const char* name)
    {
        return w.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // Clicks the node through the view as a user would, so the window's own selection handling
    // runs. A missing node fails the test but returns only from this helper.
    static void click(frmDept& w, const QString& key)
    {
        QTreeWidgetItem* node = depttree::FindNode(tree(w), key);
        QVERIFY2(node, qPrintable(key));
        QVERIFY(user::clickItem(tree(w), tree(w)->indexFromItem(node)));
    }
    static QString currentKey(frmDept& w) { return depttree::NodeKey(tree(w)->currentItem()); }
    // Asks isHidden() and not isVisible(), so the answer depends on the frame itself and not on
    // whether its window is on screen. A frame that does not exist counts as not shown.
    static bool frameShown(frmDept& w, const QString& kind)
    {
        auto* f = w.findChild<QWidget*>(QStringLiteral("frame") + kind);
        return f && !f->isHidden();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        // ZZ1 has the clerk role, whose saves are expected to be refused; ZZ2 has the ADMIN role
        // and plays the second workstation. Both belong to D010101, which makes that department
        // undeletable, and ZZSTK holds one piece of stock for the same purpose.
        QVERIFY2(testdb::superScript(db, QStringLiteral(
            "insert into tbRole (role_no, role_name) values ('ZZCLERK', '只看结构');"
            "insert into tbRoleRight (role_no, model_no, right_level, allow_run) values ('ZZCLERK', 'frmDept', 4, -1);"
            "insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no) values "
            "('ZZ1', '店员甲', crypt('clerk1', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ZZCLERK'),"
            "('ZZ2', '员工乙', crypt('other2', gen_salt('bf', 4)), 'D010101', 'D0101', 'D01', 'ADMIN');"
            "insert into tbDept (dept_no, dept_name, dept_level, dept_level1) values ('ZZSTK', '有库存', 'D0101', 'D01');"
            "insert into tbGoods (ser_no) values ('ZZS1');"
            "insert into tbGoodsStock (ser_no, dept_no, qty) values ('ZZS1', 'ZZSTK', 1);"), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        // ZZ2 logs in before ADMIN, so that the session left for the tests is the administrator's
        // and only the token of ZZ2 is kept.
        otherToken = testdb::login(QStringLiteral("ZZ2"), QStringLiteral("other2"));
        QVERIFY(!otherToken.isEmpty());
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        SharedHelper().LoadCaches();
        SetData::SetMessageTitle(Company);
    }

    // Runs before each test and each data row, so no lock outlives the step that took it.
    // deleteLeafOrRefuse relies on this when it counts the locks left over.
    void init() { testdb::superExec(db, QStringLiteral("delete from tbDistributed")); }

    void treeShape_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("nodes");
        QTest::newRow("empty structure: the root alone") << QString() << QStringList{">Root1:Root1:" + Company};
        // The digit in a tag gives the tier: DeptLevel0 is a group and DeptLevel1 a level below
        // it, StoreBox0 is a counter and StoreBox1 a tray.
        QTest::newRow("every kind under its parent")
            << "L g1 华东 Root1; L v1 上海 g1; D s1 一店 v1; B c1 柜一 s1; B t1 盘一 c1"
            << QStringList{">Root1:Root1:" + Company, "Root1>g1:DeptLevel0:[g1]华东", "g1>v1:DeptLevel1:[v1]上海",
                           "v1>s1:Dept:[s1]一店", "s1>c1:StoreBox0:[c1]柜一", "c1>t1:StoreBox1:[t1]盘一"};
        QTest::newRow("a department of no known level hangs at the root by its name")
            << "L g1 华东 Root1; D s9 散店 nowhere"
            << QStringList{">Root1:Root1:" + Company, "Root1>g1:DeptLevel0:[g1]华东", "Root1>s9:Dept:散店"};
        // The second g1 and the g1 below x1 repeat a group, department x1 repeats a level, the c1
        // below c2 would close a loop, and box s1 repeats a department. Keys must therefore be
        // unique across all kinds, not just within one, and six nodes remain of the ten rows and
        // the root.
        QTest::newRow("repeated and looping keys are left out with what is below them")
            << "L g1 甲 Root1; L g1 重 Root1; L x1 乙 g1; L g1 环 x1; D x1 同号 g1; D s1 店 x1; "
               "B c1 柜 s1; B c2 柜二 c1; B c1 环柜 c2; B s1 自身 c2"
            << QStringList{">Root1:Root1:" + Company, "Root1>g1:DeptLevel0:[g1]甲", "g1>x1:DeptLevel1:[x1]乙",
                           "x1>s1:Dept:[s1]店", "s1>c1:StoreBox0:[c1]柜", "c1>c2:StoreBox1:[c2]柜二"};
    }

    void treeShape()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, nodes);
        QTreeWidget t;
        depttree::Build(&t, Company, rowsOf(rows));
        QCOMPARE(shape(&t), nodes);
    }

    // The server test below refuses "12" as a level number; these rows fix what counts as a number
    // in the tree code, where blanks around it are ignored but one letter is enough to make it a
    // code.
    void readsAsNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("digits") << "12" << true;
        QTest::newRow("sign and point") << "-1.5" << true;
        QTest::newRow("blanks around") << " +3 " << true;
        QTest::newRow("letter code") << "D01" << false;
        QTest::newRow("digits then letter") << "1A" << false;
        QTest::newRow("empty") << "" << false;
    }

    void readsAsNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QCOMPARE(depttree::ReadsAsNumber(text), number);
    }

    // Rows run in order: each builds on the records of the rows before it.
    void serverSaves_data()
    {
        using R = testdb::DocRow;
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<R>("attrs");
        QTest::addColumn<QString>("result");
        const R root{{"level_name", "甲区"}, {"parent_level_no", "Root1"}};
        // The key sent with NEW is the preset, and the server adds two digits: "A" gives A01, A01
        // gives A0101, and so on down to the tray A0101010101.
        QTest::newRow("group below a letter preset") << "DeptLevel" << "NEW" << "A" << root << "A01";
        QTest::newRow("level number reading as a number") << "DeptLevel" << "NEW" << "12" << root
                                                          << "!dept.levelNo.refuseNumber";
        QTest::newRow("level below a group") << "DeptLevel" << "NEW" << "A01"
                                             << R{{"level_name", "甲级"}, {"parent_level_no", "A01"}} << "A0101";
        // A0101 already lies below the group A01, and levels go no deeper than that, so a third
        // tier is refused.
        QTest::newRow("level below a level") << "DeptLevel" << "NEW" << "A0101"
                                             << R{{"level_name", "深"}, {"parent_level_no", "A0101"}}
                                             << "!dept.parent.invalid";
        QTest::newRow("department in a group") << "Dept" << "NEW" << "A01"
                                               << R{{"dept_name", "店"}, {"dept_level", "A01"}} << "!dept.level.invalid";
        QTest::newRow("department in a level") << "Dept" << "NEW" << "A0101"
                                               << R{{"dept_name", "甲店"}, {"dept_level", "A0101"},
                                                    {"dept_level1", "D01"}, {"address", "南京路1号"}}
                                               << "A010101";
        QTest::newRow("counter") << "StoreBox" << "NEW" << "A010101" << R{{"name", "柜一"}, {"parent_no", "A010101"}}
                                 << "A01010101";
        QTest::newRow("tray") << "StoreBox" << "NEW" << "A01010101" << R{{"name", "盘一"}, {"parent_no", "A01010101"}}
                              << "A0101010101";
        QTest::newRow("below a tray") << "StoreBox" << "NEW" << "A0101010101"
                                      << R{{"name", "深"}, {"parent_no", "A0101010101"}} << "!dept.parent.invalid";
        QTest::newRow("no name") << "StoreBox" << "NEW" << "A010101" << R{{"name", " "}, {"parent_no", "A010101"}}
                                 << "!dept.name.empty";
        // For UPDATE the key names the record itself, and it comes back unchanged. No lock is
        // taken first, so a save passes as long as nobody else holds the record.
        QTest::newRow("department renamed") << "Dept" << "UPDATE" << "A010101"
                                            << R{{"dept_name", "甲总店"}, {"dept_level", "A0101"}} << "A010101";
        // The refusals must come before the deletes at the end, while the counter, the tray and
        // the department still exist; the deletes then go from the tray upwards, since a record
        // with something below it is kept.
        QTest::newRow("department with a counter kept") << "Dept" << "DELE" << "A010101" << R{} << "!dept.delete.inUse";
        QTest::newRow("counter with a tray kept") << "StoreBox" << "DELE" << "A01010101" << R{} << "!dept.delete.inUse";
        QTest::newRow("level with a department kept") << "DeptLevel" << "DELE" << "A0101" << R{} << "!dept.delete.inUse";
        QTest::newRow("department with employees kept") << "Dept" << "DELE" << "D010101" << R{} << "!dept.delete.inUse";
        QTest::newRow("department with stock kept") << "Dept" << "DELE" << "ZZSTK" << R{} << "!dept.delete.inUse";
        QTest::newRow("tray deleted") << "StoreBox" << "DELE" << "A0101010101" << R{} << "";
        QTest::newRow("counter deleted") << "StoreBox" << "DELE" << "A01010101" << R{} << "";
        QTest::newRow("department deleted") << "Dept" << "DELE" << "A010101" << R{} << "";
    }

    void serverSaves()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(testdb::DocRow, attrs);
        QFETCH(QString, result);
        tav::ScopedRecordingDialogs rec;
        QCOMPARE(oprt(kind, mode, key, attrs), result);
    }

    void serverKeepsWhatTheFrameCannotSay()
    {
        // the group of a department is its level's, the kind of a counter or tray its parent's
        tav::ScopedRecordingDialogs rec;
        // Each returned key is the parent of the next record, so a refusal anywhere in the chain
        // carries on as a "!" text and shows up in the comparisons at the end.
        const QString level = oprt(QStringLiteral("DeptLevel"), QStringLiteral("NEW"), QStringLiteral("B"),
                                   {{"level_name", "乙区"}, {"parent_level_no", "Root1"}});
        const QString sub = oprt(QStringLiteral("DeptLevel"), QStringLiteral("NEW"), level,
                                 {{"level_name", "乙级"}, {"parent_level_no", level}});
        // The group D01 is sent on purpose although the level lies in the new group; the stored
        // dept_level1 must be the level's own group and not the one sent.
        const QString dept = oprt(QStringLiteral("Dept"), QStringLiteral("NEW"), sub,
                                  {{"dept_name", "乙店"}, {"dept_level", sub}, {"dept_level1", "D01"}});
        const QString counter = oprt(QStringLiteral("StoreBox"), QStringLiteral("NEW"), dept,
                                     {{"name", "柜"}, {"parent_no", dept}});
        const QString tray = oprt(QStringLiteral("StoreBox"), QStringLiteral("NEW"), counter,
                                  {{"name", "盘"}, {"parent_no", counter}});
        QCOMPARE(scalar(QStringLiteral("select dept_level1 || '/' || dept_level from tbDept where dept_no = '%1'").arg(dept)),
                 level + u'/' + sub);
        // Neither request named a kind, so 0 and 1 come from the parents. The counter's key is the
        // beginning of the tray's and sorts first, which gives "0,1".
        QCOMPARE(scalar(QStringLiteral("select string_agg(kind::text, ',' order by no) from tbStoreBox where no in ('%1', '%2')")
                            .arg(counter, tray)),
                 QStringLiteral("0,1"));
    }

    void clerkRefusedByTheServer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::newRow("add") << "DeptLevel" << "NEW" << "D";
        QTest::newRow("edit") << "Dept" << "UPDATE" << "D010101";
        // ZZNONE does not exist, so the expected noRight also shows that the right is checked
        // before the record is looked up.
        QTest::newRow("delete") << "StoreBox" << "DELE" << "ZZNONE";
    }

    void clerkRefusedByTheServer()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(QString, key);
        tav::ScopedRecordingDialogs rec;
        as(QStringLiteral("ZZ1"), QStringLiteral("clerk1"));
        // One set of attributes serves all three rows. The result is kept, and the administrator
        // logged in again, before it is compared: a failed comparison leaves the test at once, and
        // the tests after it would otherwise run as the clerk.
        const QString got = oprt(kind, mode, key,
                                 {{"level_name", "x"}, {"parent_level_no", "Root1"}, {"dept_name", "x"},
                                  {"dept_level", "D0101"}});
        as(QStringLiteral("ADMIN"), testdb::env().adminPassword);
        QCOMPARE(got, QStringLiteral("!main.operate.noRight"));
    }

    void openedByFormName()
    {
        tav::ScopedRecordingDialogs rec;
        RegisterStructureWindows();
        QWidget* w = FormRegistry::instance().Window(QStringLiteral("frmDept"));
        QVERIFY(qobject_cast<frmDept*>(w));
        FormRegistry::instance().Clear();
    }

    void rootShowsNoRecord()
    {
        // Declared before the window and so destroyed after it, which means a message raised while
        // the window closes is still recorded.
        tav::ScopedRecordingDialogs rec;
        frmDept w;
        w.show();
        w.resize(1280, 800);
        QCOMPARE(currentKey(w), QStringLiteral("Root1"));
        // A level is shown first, so that the hidden frames checked below prove that the root
        // clears a record, and not merely that none was ever shown.
        click(w, QStringLiteral("D0101"));
        QVERIFY(frameShown(w, QStringLiteral("DeptLevel")));
        QCOMPARE(field<tav::BoundText>(w, "level_name")->text(), QStringLiteral("总部"));
        click(w, QStringLiteral("Root1"));
        for (const char* kind : {"DeptLevel", "Dept", "StoreBox"})
            QVERIFY(!frameShown(w, QString::fromLatin1(kind)));
        QVERIFY(!button(w, "cmdedit")->isEnabled());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblWarn"))->text(),
                 SharedHelper().BuildMessage(QStringLiteral("dept.Root1.Tip"), {Company}));
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
    }

    // Rows run in order: each adds below the record the row before it saved.
    void addEveryKind_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<QString>("newKey");
        QTest::addColumn<QString>("newTag");
        // The root has no key to build on, so the window presets "D"; D01 is in use already, and
        // the new group becomes D02.
        QTest::newRow("group") << "Root1" << "DeptLevel" << "level_name" << "D02" << "DeptLevel0";
        QTest::newRow("level") << "D02" << "DeptLevel" << "level_name" << "D0201" << "DeptLevel1";
        QTest::newRow("department") << "D0201" << "Dept" << "dept_name" << "D020101" << "Dept";
        QTest::newRow("counter") << "D020101" << "StoreBox" << "name" << "D02010101" << "StoreBox0";
        QTest::newRow("tray") << "D02010101" << "StoreBox" << "name" << "D0201010101" << "StoreBox1";
    }

    void addEveryKind()
    {
        QFETCH(QString, at);
        QFETCH(QString, kind);
        QFETCH(QString, nameField);
        QFETCH(QString, newKey);
        QFETCH(QString, newTag);
        tav::ScopedRecordingDialogs rec;
        frmDept w;
        w.show();
        w.resize(1280, 800);
        click(w, at);
        QVERIFY(user::click(button(w, "cmdadd")));
        QVERIFY(w.Handler().IsNew());
        QVERIFY(frameShown(w, kind));
        // the key field holds the preset and takes no typing
        const char* keyField = kind == u"DeptLevel" ? "level_no" : kind == u"Dept" ? "dept_no" : "no";
        auto* key = field<tav::BoundText>(w, keyField);
        QCOMPARE(key->text(), at == u"Root1" ? QStringLiteral("D") : at);
        QVERIFY(!key->isEnabled());
        // The user picks neither combo: the level is the node the department is added to, and the
        // group is that level's parent. Each row opens a new window, so the text [D0201]广州 also
        // proves that the name saved by the row before was read back.
        if (kind == u"Dept") {
            QCOMPARE(field<tav::BoundCombo>(w, "dept_level1")->tag(), QStringLiteral("D02"));
            QCOMPARE(field<tav::BoundCombo>(w, "dept_level")->tag(), at);
            QCOMPARE(field<tav::BoundCombo>(w, "dept_level")->text(), QStringLiteral("[D0201]广州"));
        }
        // Only a visible input will do, since the frames of the other kinds stay in the window
        // while hidden.
        tav::BoundText* name = nullptr;
        for (auto* t : w.findChildren<tav::BoundText*>())
            if (t->dataField() == nameField && t->isVisible())
                name = t;
        // Only the level row adds at D02, and its name 广州 is what the department row expects in
        // its combo.
        QVERIFY(user::type(name, at == u"D02" ? QStringLiteral("广州") : QStringLiteral("新") + newTag));
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY2(w.Handler().isView(), qPrintable(rec->texts().join(u'|')));
        QCOMPARE(currentKey(w), newKey);
        QCOMPARE(depttree::NodeTag(tree(w)->currentItem()), newTag);
        QCOMPARE(depttree::NodeKey(tree(w)->currentItem()->parent()), at);
        // A tray is the lowest tier, so Add is off once it is the current node.
        QCOMPARE(button(w, "cmdadd")->isEnabled(), newTag != u"StoreBox1");
        // what a tray took away, the root gives back (and takes Edit)
        click(w, QStringLiteral("Root1"));
        QVERIFY(button(w, "cmdadd")->isEnabled());
        QVERIFY(!button(w, "cmdedit")->isEnabled());
        QVERIFY2(rec->shown.empty(), qPrintable(rec->texts().join(u'|')));
    }

    void failedSaveKeepsInputAndMode()
    {
        tav::ScopedRecordingDialogs rec;
        frmDept w;
        w.show();
        w.resize(1280, 800);
        // Nothing has been clicked in the tree, so the root is current and Add starts a new group
        // with the preset "D".
        QVERIFY(user::click(button(w, "cmdadd")));
        QVERIFY(user::type(field<tav::BoundText>(w, "level_name"), QStringLiteral(" ")));
        QVERIFY(user::click(button(w, "cmdsave")));
        QVERIFY(w.Handler().IsNew());
        QVERIFY(frameShown(w, QStringLiteral("DeptLevel")));
        QCOMPARE(field<tav::BoundText>(w, "level_no")->text(), QStringLiteral("D"));
        QCOMPARE(rec->shown.size(), size_t(1));
        QVERIFY2(rec->texts().first().contains(SharedHelper().GetMessage(QStringLiteral("dept.name.empty"))),
                 qPrintable(rec->texts().join(u'|')));
        // A reply has to be queued before the click that may ask for it.
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(button(w, "cmdcancel")));
        QVERIFY(w.Handler().isView());
    }

    void secondWorkstationGetsTheHolder()
    {
        // Writes the lock as another session would hold it: the table keeps the SHA-256 of the
        // token, not the token itself. The refusal is then expected to name the holder 员工乙, the
        // employee name of ZZ2.
        testdb::superExec(db, QStringLiteral("insert into tbDistributed (model_name, bill_no, operator, session_hash, lock_time) "
                                             "values ('dept', 'D0101', 'ZZ2', digest($1, 'sha256'), localtimestamp(0))"),
                          {otherToken});
        tav::ScopedRecordingDialogs rec;
        frmDept w;
        w.show();
        w.resize(1280, 800);
        click(w, QStringLiteral("D0101"));
        QVERIFY(user::click(button(w, "cmdedit")));
        QVERIFY(w.Handler().isView());
        QVERIFY2(rec->texts().join(u'|').contains(QStringLiteral("员工乙")), qPrintable(rec->texts().join(u'|')));
        // and the server refuses the save that skips the lock
        QCOMPARE(oprt(QStringLiteral("DeptLevel"), QStringLiteral("UPDATE"), QStringLiteral("D0101"),
                      {{"level_name", "改"}}),
                 QStringLiteral("!main.lock.held"));
    }

    void deleteLeafOrRefuse()
    {
        tav::ScopedRecordingDialogs rec;
        // Created before the window is built, so that its tree already contains the group.
        const QString group = oprt(QStringLiteral("DeptLevel"), QStringLiteral("NEW"), QStringLiteral("Q"),
                                   {{"level_name", "待删"}, {"parent_level_no", "Root1"}});
        frmDept w;
        w.show();
        w.resize(1280, 800);
        click(w, QStringLiteral("D010101"));
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(button(w, "cmddele")));
        QVERIFY(depttree::FindNode(tree(w), QStringLiteral("D010101")));
        // Yes was given, so the refusal comes from the server, because D010101 still has
        // employees. Both the node and the record must survive it.
        QCOMPARE(rec->shown.size(), size_t(2)); // the question, then the server's refusal
        QVERIFY(rec->texts().last().contains(QStringLiteral("D010101")));
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDept where dept_no = 'D010101'")), QStringLiteral("1"));

        rec->clear();
        click(w, group);
        rec->replies.push_back(tav::MsgReply::Yes);
        QVERIFY(user::click(button(w, "cmddele")));
        QVERIFY2(!depttree::FindNode(tree(w), group), qPrintable(rec->texts().join(u'|')));
        // With its node gone, the selection falls to the parent, here the root.
        QCOMPARE(currentKey(w), QStringLiteral("Root1"));
        // init() emptied the table, so any row found here would be a lock that the window took for
        // a delete and did not give back.
        QCOMPARE(scalar(QStringLiteral("select count(*) from tbDistributed")), QStringLiteral("0"));
        QVERIFY(w.Handler().isView());
    }
};

// Needs the QApplication that main creates first, as the tests open real widgets. The result is
// zero only when no test failed, and main folds it into the exit code.
int runStructureTests(int argc, char* argv[])
{
    TestStructure t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_structure.moc"
