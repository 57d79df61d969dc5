// Member grades, point rules and points types: the department scope a new bill offers by right level;
// what a checked grade bill does to a piece's point rate and what does not reach it; the server's
// refusals of bad bands, rates, departments, duplicate points types and unknown accounts; the rule
// lists' row buttons and the points-type window's duplicate check driven through the windows; and the
// points calculator on a table of amounts and rates.

#include "BoundCombo.h"
#include "BoundText.h"
#include "DataAccessor.h"
#include "DataSet.h"
#include "ErrorState.h"
#include "GradeRegistration.h"
#include "Grid.h"
#include "GridSplit.h"
#include "GridModel.h"
#include "Helper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "PointHelper.h"
#include "RecordSet.h"
#include "TestDb.h"
#include "UserInput.h"
#include "formHandler.h"
#include "frmVipGrade.h"
#include "frmVipPointsTypeManage.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {

// Head office D010101 (seed) and D010102 in level D0101 of group D01; D010201 in level D0102 of D01;
// D020101 in group D02. Every employee works in D010102; E<n> has right level n on both windows, EN no
// rights row. Pieces: A1024 (AUR001: type 01, metal AU, kind R), CH001 (AGC01: type 02, metal AG, kind
// C). Members: V001 grade 01 of D010102, V002 grade 02 of D010201.
const char* const kFixture = R"SQL(
set role tavaro_owner;
insert into tbDeptLevel (level_no, level_name, parent_level_no, seq_no) values
  ('D0102', '南区', 'D01', 2), ('D02', '加盟', 'Root1', 2), ('D0201', '加盟一区', 'D02', 1);
insert into tbDept (dept_no, dept_name, dept_level, dept_level1, seq_no) values
  ('D010102', '一号店', 'D0101', 'D01', 2), ('D010201', '南区店', 'D0102', 'D01', 3),
  ('D020101', '加盟店', 'D0201', 'D02', 4);
insert into tbRole (role_no, role_name)
select 'L' || l, '角色' || l from unnest(array['1', '2', '3', '4', '5', 'N']) l;
insert into tbRoleRight (role_no, model_no, right_level, allow_run, allow_add, allow_edit, allow_dele, allow_check,
                         allow_uncheck)
select 'L' || l, m, l, -1, -1, -1, -1, -1, -1
  from generate_series(1, 5) l, unnest(array['frmVipGrade', 'frmVipPointsTypeManage']) m;
insert into tbEmployee (empl_no, empl_name, password_hash, dept_no, dept_level, dept_level1, role_no)
select 'E' || l, '员工' || l, crypt('pw', gen_salt('bf', 4)), 'D010102', 'D0101', 'D01', 'L' || l
  from unnest(array['1', '2', '3', '4', '5', 'N']) l;
insert into tbKind_dtl (type_no, kind_no, kind_name, remark, is_type, visible, seq_no) values
  ('vip_level', 'G01', '普卡', '', 0, -1, 1), ('vip_level', 'G02', '金卡', '', 0, -1, 2),
  ('points_type', 'JF1', '储值积分', '', 0, -1, 2)
on conflict do nothing;
insert into tbGoodsKind (goods_id, goods_name, goods_type_no, metal_no, kind_no, type, stock_manage_no) values
  ('AUR001', '足金戒指', '01', 'AU', 'R', 'goods', 5), ('AGC01', '银链', '02', 'AG', 'C', 'goods', 5);
insert into tbGoods (ser_no, type, goods_id, goods_name, goods_type_no, metal_no, kind_no, stock_manage_no, is_single)
values ('A1024', 'goods', 'AUR001', '足金戒指', '01', 'AU', 'R', 5, -1),
       ('CH001', 'goods', 'AGC01', '银链', '02', 'AG', 'C', 5, -1);
insert into tbVIP (vip_no, vip_name, vip_level_no, dept_no) values
  ('V001', '王芳', 'G01', 'D010102'), ('V002', '李娜', 'G02', 'D010201');
insert into tbFAccount (faccount_no, faccount_name, faccount_type_no, dept_no) values ('A01', '积分抵现', '01', 'D010102');
)SQL";

using Row = QMap<QString, QString>;

QString cell(const tav::Grid* grid, int row, const char* field)
{
    return grid->model()->text(row, grid->columnIndex(QString::fromLatin1(field))).trimmed();
}

// The non-empty values of a column, in row order, joined by commas.
QString column(const tav::Grid* grid, const char* field)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (const QString v = cell(grid, r, field); !v.isEmpty())
            out << v;
    return out.join(u',');
}

// Types into the cell through its editor, as a user does (the grid numbers a new row itself).
void typeCell(tav::Grid* grid, int row, const char* field, const QString& value)
{
    QVERIFY(user::editCell(grid, row, QString::fromLatin1(field), value));
}

void showWindow(QWidget& w)
{
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.resize(1400, 800);
    w.show();
}

void press(QWidget& w, const char* button)
{
    QVERIFY(user::click(&w, QString::fromLatin1(button)));
}

} // namespace

class TestMembersGrade : public QObject
{
    Q_OBJECT
    QString db;

    void as(const QString& user)
    {
        testdb::logout();
        QVERIFY(!testdb::login(user, QStringLiteral("pw")).isEmpty());
        SetOperatorNo(user);
        SetOperatorName(user);
    }

    QString value(const QString& sql, const QVariantList& values = {})
    {
        return testdb::superValue(db, sql, values).toString();
    }

    // "" when the call succeeded, else the server's text.
    QString call(const QString& proc, const QVariantList& params, DataSetPtr* answer = nullptr)
    {
        tav::Err::clear();
        DataSetPtr ds = SharedDataAccessor()->ExecuteProcedure(proc, params);
        if (answer)
            *answer = ds;
        return ds ? QString() : tav::Err::current().description;
    }

    // The server's text is the message of that key (every literal piece of it is there).
    bool saysKey(const QString& failure, const QString& key)
    {
        const QString text =
            value(QStringLiteral("select message from tbSystemMessage where message_id = $1"), {key});
        if (text.isEmpty() || failure.isEmpty())
            return false;
        for (const QString& piece :
             text.split(QRegularExpression(QStringLiteral("\\{\\d\\}")), Qt::SkipEmptyParts))
            if (!failure.contains(piece))
                return false;
        return true;
    }

    static QString deptDoc(const QString& depts)
    {
        QList<Row> rows;
        int n = 0;
        for (const QString& d : depts.split(u',', Qt::SkipEmptyParts))
            rows << Row{{"seq_no", QString::number(++n)}, {"selected", "-1"}, {"dept_no", d}};
        return testdb::requestDoc(rows);
    }

    // Saves a new grade bill; its number, or the server's text prefixed "!".
    QString saveGrade(const QList<Row>& bands, const QList<Row>& rules, const QString& depts,
                      const QString& date = QStringLiteral("2026-06-01 10:00:00"))
    {
        const Row header{{"bill_date", date}, {"dept_no", "D010102"}, {"remark", ""}};
        DataSetPtr ds;
        const QString failure = call(QStringLiteral("sp_VipGrade_oprt"),
                                     {"operatemode", "NEW", "keyvalue", "GZ", "operator", OperatorNo(),
                                      "main", testdb::requestDoc({header}), "dept", deptDoc(depts), "prod",
                                      testdb::requestDoc(bands), "mark", testdb::requestDoc(rules)},
                                     &ds);
        if (!failure.isEmpty())
            return QStringLiteral("!") + failure;
        return ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
    }

    QString savePointsTypes(const QList<Row>& lines, const QString& depts)
    {
        const Row header{{"bill_date", "2026-06-01 10:00:00"}, {"dept_no", "D010102"}, {"remark", ""}};
        DataSetPtr ds;
        const QString failure = call(QStringLiteral("sp_vipPointsTypeManage_oprt"),
                                     {"operatemode", "NEW", "keyvalue", "JF", "operator", OperatorNo(),
                                      "main", testdb::requestDoc({header}), "dept", deptDoc(depts),
                                      "pointstype", testdb::requestDoc(lines)},
                                     &ds);
        if (!failure.isEmpty())
            return QStringLiteral("!") + failure;
        return ds->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
    }

    QString check(const QString& model, const QString& key, int value)
    {
        return call(QStringLiteral("SP_%1_CHECK").arg(model),
                    {"operator", OperatorNo(), "keyvalue", key, "check_value", value});
    }

    // The point rate the server gives, as text without trailing zeros ("0" when none).
    QString rate(const QString& serNo, const QString& vipNo, const QString& dept)
    {
        const tav::Decimal r = SharedHelper().GetPointRate(serNo, vipNo, dept);
        return r.normalized().toString();
    }

    static Row band(const char* level, const char* from, const char* to)
    {
        return {{"seq_no", "0"}, {"vip_level_no", level}, {"start_point", from}, {"end_point", to}};
    }

    static Row rule(const char* level, const char* type, const char* metal, const char* kind,
                    const char* goodsId, const char* rate)
    {
        return {{"seq_no", "0"},  {"vip_level_no", level}, {"goods_type_no", type}, {"metal_no", metal},
                {"stone_no", ""}, {"kind_no", kind},       {"goods_id", goodsId},   {"point_rate", rate}};
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        RegisterGradeWindows();
    }

    void cleanupTestCase() { ReleaseSharedHelper(); }

    // ---- department scope on New ----

    void scopeOnNew_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("depts");
        QTest::newRow("level 1: every department") << "E1"
                                                   << "D010101,D010102,D010201,D020101";
        QTest::newRow("level 2: his group") << "E2"
                                            << "D010101,D010102,D010201";
        QTest::newRow("level 3: his level") << "E3"
                                            << "D010101,D010102";
        QTest::newRow("level 4: his department") << "E4"
                                                 << "D010102";
        QTest::newRow("level 5: as level 4") << "E5"
                                             << "D010102";
    }

    // Both windows offer the departments of the user's right level, with his own department locked in
    // the header.
    void scopeOnNew()
    {
        QFETCH(QString, user);
        QFETCH(QString, depts);
        as(user);
        tav::ScopedRecordingDialogs rec;
        {
            frmVipGrade w;
            showWindow(w);
            press(w, "cmdadd");
            QCOMPARE(column(w.ListDept(), "dept_no"), depts);
            QCOMPARE(w.Combo(0)->tag(), QStringLiteral("D010102"));
            QVERIFY(!w.Combo(0)->isEnabled());
            press(w, "cmdcancel");
        }
        frmVipPointsTypeManage w;
        showWindow(w);
        press(w, "cmdadd");
        QCOMPARE(column(w.ListDept(), "dept_no"), depts);
        press(w, "cmdcancel");
    }

    // Without a rights row nothing is open to the user: New is refused in the window, the scope list
    // stays empty, and the server shows and saves no bill for him.
    void scopeWithoutRightsRow()
    {
        as(QStringLiteral("EN"));
        tav::ScopedRecordingDialogs rec;
        frmVipGrade w;
        showWindow(w);
        QVERIFY(!w.Button("cmdadd")->isEnabled());
        QCOMPARE(column(w.ListDept(), "dept_no"), QString());
        QVERIFY(
            !call(QStringLiteral("sp_VipGrade_show"), {"operatemode", "LAST", "operator", "EN"}).isEmpty());
        const QString answer =
            saveGrade({band("G01", "0", "999")}, {rule("", "", "", "", "", "10")}, "D010102");
        QVERIFY2(saysKey(answer, QStringLiteral("main.operate.noRight")), qPrintable(answer));
    }

    // ---- the server's rules ----

    void refusedGradeBills_data()
    {
        QTest::addColumn<QList<Row>>("bands");
        QTest::addColumn<QList<Row>>("rules");
        QTest::addColumn<QString>("depts");
        QTest::addColumn<QString>("key");
        const QList<Row> okRules{rule("", "", "", "", "", "10")};
        const QList<Row> okBands{band("G01", "0", "999"), band("G02", "1000", "0")};
        QTest::newRow("bands of one grade overlap")
            << QList<Row>{band("G01", "0", "999"), band("G02", "1000", "4999"), band("G01", "500", "2000")}
            << okRules << "D010102"
            << "vipGrade.band.overlap";
        QTest::newRow("an open band overlaps a later one")
            << QList<Row>{band("G01", "100", "0"), band("G01", "5000", "6000")} << okRules << "D010102"
            << "vipGrade.band.overlap";
        QTest::newRow("bands of two grades share points")
            << QList<Row>{band("G01", "1000", "4999"), band("G02", "4000", "99999")} << okRules << "D010102"
            << "vipGrade.band.overlap";
        QTest::newRow("bands touch at one point")
            << QList<Row>{band("G01", "0", "1000"), band("G01", "1000", "2000")} << okRules << "D010102"
            << "vipGrade.band.overlap";
        QTest::newRow("a band ends below its start")
            << QList<Row>{band("G01", "500", "100")} << okRules << "D010102"
            << "vipGrade.band.order";
        QTest::newRow("a rate of 0") << okBands
                                     << QList<Row>{rule("G01", "", "", "", "", "5"),
                                                   rule("", "01", "", "", "", "0")}
                                     << "D010102"
                                     << "vipGrade.rate.notPositive";
        QTest::newRow("a negative rate") << okBands << QList<Row>{rule("", "", "", "", "", "-3")} << "D010102"
                                         << "vipGrade.rate.notPositive";
        QTest::newRow("a department outside the scope") << okBands << okRules << "D010102,D020101"
                                                        << "main.dept.noRight";
    }

    // A shop clerk (level 4) saves nothing that breaks a rule; the refusal names the rule.
    void refusedGradeBills()
    {
        QFETCH(QList<Row>, bands);
        QFETCH(QList<Row>, rules);
        QFETCH(QString, depts);
        QFETCH(QString, key);
        as(QStringLiteral("E4"));
        const QString before = value(QStringLiteral("select count(*) from tbVipGrade"));
        const QString answer = saveGrade(bands, rules, depts);
        QVERIFY2(saysKey(answer, key), qPrintable(answer));
        QCOMPARE(value(QStringLiteral("select count(*) from tbVipGrade")), before);
        QCOMPARE(value(QStringLiteral("select count(*) from tbVipRule r where not exists "
                                      "(select 1 from tbVipGrade h where h.bill_no = r.bill_no)")),
                 QStringLiteral("0"));
    }

    // Bands follow each other, of one grade or of several: a member's points name one grade.
    void acceptedBands()
    {
        as(QStringLiteral("E4"));
        const QString bill =
            saveGrade({band("G01", "0", "999"), band("G02", "1000", "4999"), band("G01", "5000", "0")},
                      {rule("", "", "", "", "", "10")}, "D010102");
        QVERIFY2(!bill.startsWith(u'!'), qPrintable(bill));
        QCOMPARE(
            value(
                QStringLiteral(
                    "select string_agg(vip_level_no || ':' || start_point::int || '-' || end_point::int, ',' "
                    "order by seq_no) from tbVipRule where bill_no = $1"),
                {bill}),
            QStringLiteral("G01:0-999,G02:1000-4999,G01:5000-0"));
        QCOMPARE(call(QStringLiteral("sp_VipGrade_oprt"),
                      {"operatemode", "DELE", "keyvalue", bill, "operator", "E4"}),
                 QString());
    }

    // A grade bill reaches a piece's rate once checked, in the departments it selects only, the latest
    // checked bill of a department winning; among its rules the most specific one; no department means
    // the member's own.
    void checkedGradeBillSetsRates()
    {
        as(QStringLiteral("E1"));
        QCOMPARE(rate("A1024", "V001", "D010102"), QStringLiteral("0"));
        const QList<Row> rules{rule("", "", "", "", "", "100"),         rule("G01", "", "", "", "", "80"),
                               rule("G01", "01", "AU", "", "", "60"),   rule("", "", "", "", "AUR001", "50"),
                               rule("G01", "", "", "", "AUR001", "40"), rule("", "02", "", "", "", "70")};
        const QString bill = saveGrade({band("G01", "0", "999")}, rules, "D010102");
        QVERIFY2(!bill.startsWith(u'!'), qPrintable(bill));
        QCOMPARE(rate("A1024", "V001", "D010102"), QStringLiteral("0")); // saved is not checked
        QCOMPARE(check("VipGrade", bill, 1), QString());

        struct Case
        {
            const char* ser;
            const char* vip;
            const char* dept;
            const char* rate;
        };
        const Case cases[] = {
            {"A1024", "V001", "D010102", "40"},  // grade and goods id
            {"A1024", "V002", "D010102", "50"},  // goods id alone for another grade
            {"CH001", "V001", "D010102", "80"},  // grade beats goods type (one criterion each, earlier line)
            {"CH001", "V002", "D010102", "70"},  // goods type
            {"A1024", "V001", "", "40"},         // the member's department
            {"A1024", "V002", "", "0"},          // V002's department has no grade bill
            {"A1024", "V001", "D010201", "0"},   // another shop
            {"NOPIECE", "V001", "D010102", "0"}, // no such piece
            {"A1024", "V999", "D010102", "0"},   // no such member
        };
        for (const Case& c : cases)
            QVERIFY2(
                rate(c.ser, c.vip, c.dept) == QLatin1String(c.rate),
                qPrintable(
                    QStringLiteral("%1 %2 %3: %4").arg(c.ser, c.vip, c.dept, rate(c.ser, c.vip, c.dept))));

        // a later checked bill of the shop takes over; an unchecked later one does not
        const QString later = saveGrade({band("G01", "0", "999")}, {rule("", "", "", "", "", "25")},
                                        "D010102", QStringLiteral("2026-07-01 10:00:00"));
        QVERIFY2(!later.startsWith(u'!'), qPrintable(later));
        QCOMPARE(rate("A1024", "V001", "D010102"), QStringLiteral("40"));
        QCOMPARE(check("VipGrade", later, 1), QString());
        QCOMPARE(rate("A1024", "V001", "D010102"), QStringLiteral("25"));
        QCOMPARE(check("VipGrade", later, 0), QString());
        QCOMPARE(rate("A1024", "V001", "D010102"), QStringLiteral("40"));
        QCOMPARE(check("VipGrade", bill, 0), QString());
        QCOMPARE(rate("A1024", "V001", "D010102"), QStringLiteral("0"));
    }

    // Points types: one line per type, an existing account and a rate above 0, or nothing is stored; a
    // checked bill is what the till's settlement reads for its departments.
    void pointsTypeBills()
    {
        as(QStringLiteral("E1"));
        const auto line = [](const char* type, const char* account, const char* rate) {
            return Row{
                {"seq_no", "0"}, {"points_type_no", type}, {"account_no", account}, {"account_rate", rate}};
        };
        const QString before = value(QStringLiteral("select count(*) from tbVipPointsTypeManage"));
        QString answer =
            savePointsTypes({line("99", "A01", "10"), line("JF1", "A01", "1"), line("99", "A01", "5")},
                            QStringLiteral("D010102"));
        QVERIFY2(saysKey(answer, QStringLiteral("vipPointsType.type.repeat")), qPrintable(answer));
        answer = savePointsTypes({line("99", "NOACC", "10")}, QStringLiteral("D010102"));
        QVERIFY2(saysKey(answer, QStringLiteral("vipPointsType.account.unknown")), qPrintable(answer));
        answer = savePointsTypes({line("99", "A01", "0")}, QStringLiteral("D010102"));
        QVERIFY2(saysKey(answer, QStringLiteral("vipPointsType.rate.notPositive")), qPrintable(answer));
        as(QStringLiteral("E4"));
        answer = savePointsTypes({line("99", "A01", "10")}, QStringLiteral("D010201"));
        QVERIFY2(saysKey(answer, QStringLiteral("main.dept.noRight")), qPrintable(answer));
        QCOMPARE(value(QStringLiteral("select count(*) from tbVipPointsTypeManage")), before);

        as(QStringLiteral("E1"));
        const QString bill = savePointsTypes({line("99", "A01", "10"), line("JF1", "A01", "2")},
                                             QStringLiteral("D010102,D010201"));
        QVERIFY2(!bill.startsWith(u'!'), qPrintable(bill));
        const QString tillTypes = QStringLiteral(
            "select coalesce(string_agg(points_type_no || ':' || account_no || ':' || account_rate::int, ',' "
            "order by points_type_no), '') from fn_goodssale_points_types($1)");
        QCOMPARE(value(tillTypes, {"D010102"}), QString());
        QCOMPARE(check("vipPointsTypeManage", bill, 1), QString());
        QCOMPARE(value(tillTypes, {"D010102"}), QStringLiteral("99:A01:10,JF1:A01:2"));
        QCOMPARE(value(tillTypes, {"D010201"}), QStringLiteral("99:A01:10,JF1:A01:2"));
        QCOMPARE(value(tillTypes, {"D010101"}), QString());
        QCOMPARE(check("vipPointsTypeManage", bill, 0), QString());
    }

    // ---- the windows ----

    // Up and down move the current row of both rule lists; delete removes the current row of the list
    // shown and nothing of the other; the delete-row button removes a point rule only; the saved bill
    // keeps what the lists show, numbered in their order.
    void gradeWindowRuleButtons()
    {
        as(QStringLiteral("E4"));
        tav::ScopedRecordingDialogs rec;
        frmVipGrade w;
        showWindow(w);
        press(w, "cmdadd");
        press(w, "cmdAllSelect");
        tav::Grid* bands = w.ListProd();
        tav::Grid* rules = w.ListMark();
        const char* levels[] = {"G01", "G02", "G01"};
        const char* starts[] = {"0", "0", "1000"};
        const char* ends[] = {"999", "999", "0"};
        for (int r = 0; r < 3; ++r) {
            typeCell(bands, r, "vip_level_name", QString::fromLatin1(levels[r])); // the code typed, its name follows
            typeCell(bands, r, "start_point", QString::fromLatin1(starts[r]));
            typeCell(bands, r, "end_point", QString::fromLatin1(ends[r]));
        }
        QVERIFY(user::clickTab(&w, QStringLiteral("SSTab1"), QStringLiteral("积分规则")));
        for (int r = 0; r < 3; ++r)
            typeCell(rules, r, "point_rate", QString::number(10 * (r + 1)));
        QCOMPARE(column(bands, "start_point"), QStringLiteral("0,0,1000"));
        QCOMPARE(column(bands, "seq_no"), QStringLiteral("1,2,3"));
        QCOMPARE(column(rules, "seq_no"), QStringLiteral("1,2,3"));
        // the grade list of the bands serves the point rules too: a typed code gets its name
        typeCell(rules, 1, "vip_level_name", QStringLiteral("G02"));
        QCOMPARE(cell(rules, 1, "vip_level_name"), QStringLiteral("金卡"));
        QCOMPARE(cell(rules, 1, "vip_level_no"), QStringLiteral("G02"));

        // the second row of each list made current where the user sees it
        QVERIFY(user::clickCell(rules, 1, QStringLiteral("point_rate")));
        QVERIFY(user::clickTab(&w, QStringLiteral("SSTab1"), QStringLiteral("会员等级")));
        QVERIFY(user::clickCell(bands, 1, QStringLiteral("start_point")));
        press(w, "PushButton2"); // up
        QCOMPARE(column(bands, "vip_level_no"), QStringLiteral("G02,G01,G01"));
        QCOMPARE(column(rules, "point_rate"), QStringLiteral("20,10,30"));
        press(w, "PushButton1"); // down
        QCOMPARE(column(bands, "vip_level_no"), QStringLiteral("G01,G02,G01"));
        QCOMPARE(column(rules, "point_rate"), QStringLiteral("10,20,30"));

        QVERIFY(user::clickCell(bands, 0, QStringLiteral("start_point")));
        QVERIFY(user::clickTab(&w, QStringLiteral("SSTab1"), QStringLiteral("积分规则")));
        QVERIFY(user::clickCell(rules, 0, QStringLiteral("point_rate")));
        press(w, "PushButton3"); // delete on the point-rule tab
        QCOMPARE(column(rules, "point_rate"), QStringLiteral("20,30"));
        QCOMPARE(column(bands, "vip_level_no"), QStringLiteral("G01,G02,G01"));
        QVERIFY(user::clickTab(&w, QStringLiteral("SSTab1"), QStringLiteral("会员等级")));
        QVERIFY(user::clickCell(bands, 1, QStringLiteral("start_point")));
        press(w, "PushButton3"); // and on the band tab
        QCOMPARE(column(bands, "vip_level_no"), QStringLiteral("G01,G01"));
        QCOMPARE(column(rules, "point_rate"), QStringLiteral("20,30"));
        QVERIFY(user::clickTab(&w, QStringLiteral("SSTab1"), QStringLiteral("积分规则")));
        QVERIFY(user::clickCell(rules, 1, QStringLiteral("point_rate")));
        press(w, "cmdDelRow");
        QCOMPARE(column(rules, "point_rate"), QStringLiteral("20"));
        QCOMPARE(column(bands, "vip_level_no"), QStringLiteral("G01,G01"));

        press(w, "PushButton6"); // renumber
        QCOMPARE(column(bands, "seq_no"), QStringLiteral("1,2"));
        QCOMPARE(column(rules, "seq_no"), QStringLiteral("1"));
        press(w, "cmdsave");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        const QString bill = w.KeyControl()->text().trimmed();
        QVERIFY2(bill.startsWith(QStringLiteral("GZ")), qPrintable(bill));
        QCOMPARE(value(QStringLiteral(
                           "select string_agg(seq_no || ':' || vip_level_no || ':' || start_point::int, ',' "
                           "order by seq_no) from tbVipRule where bill_no = $1"),
                       {bill}),
                 QStringLiteral("1:G01:0,2:G01:1000"));
        QCOMPARE(value(QStringLiteral(
                           "select string_agg(vip_level_no || ':' || point_rate::int, ',') from tbPointRule "
                           "where bill_no = $1"),
                       {bill}),
                 QStringLiteral("G02:20"));
        QCOMPARE(value(QStringLiteral(
                           "select string_agg(dept_no, ',') from tbVipGrade_dept where bill_no = $1 and "
                           "selected <> 0"),
                       {bill}),
                 QStringLiteral("D010102"));

        // shown, not edited: the buttons change nothing
        rec->clear();
        press(w, "PushButton3");
        QCOMPARE(column(bands, "vip_level_no"), QStringLiteral("G01,G01"));
        QCOMPARE(rec->texts().size(), 1);
        // Edit leaves the bill with its department
        press(w, "cmdedit");
        QVERIFY(w.Handler().IsUpdate());
        QVERIFY(!w.Combo(0)->isEnabled());
        press(w, "cmdcancel");
        w.close();
    }

    // Bands that share points, of two grades, are refused at the save with one message naming both; once
    // they follow each other the bill is saved.
    void gradeWindowRefusesOverlappingBands()
    {
        as(QStringLiteral("E4"));
        tav::ScopedRecordingDialogs rec;
        frmVipGrade w;
        showWindow(w);
        press(w, "cmdadd");
        press(w, "cmdAllSelect");
        tav::Grid* bands = w.ListProd();
        const char* levels[] = {"G01", "G02"};
        const char* starts[] = {"1000", "4000"};
        const char* ends[] = {"4999", "99999"};
        for (int r = 0; r < 2; ++r) {
            typeCell(bands, r, "vip_level_name", QString::fromLatin1(levels[r]));
            typeCell(bands, r, "start_point", QString::fromLatin1(starts[r]));
            typeCell(bands, r, "end_point", QString::fromLatin1(ends[r]));
        }
        QVERIFY(user::clickTab(&w, QStringLiteral("SSTab1"), QStringLiteral("积分规则")));
        typeCell(w.ListMark(), 0, "point_rate", QStringLiteral("10"));
        const QString before = value(QStringLiteral("select count(*) from tbVipGrade"));
        rec->clear();
        press(w, "cmdsave");
        QCOMPARE(rec->texts(), QStringList{QStringLiteral(
                                   "第2行的积分段4000-99999与第1行的积分段1000-4999重叠，一个积分只能属于一个会员等级！")});
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(value(QStringLiteral("select count(*) from tbVipGrade")), before);

        QVERIFY(user::clickTab(&w, QStringLiteral("SSTab1"), QStringLiteral("会员等级")));
        typeCell(bands, 1, "start_point", QStringLiteral("5000"));
        rec->clear();
        press(w, "cmdsave");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        QCOMPARE(value(QStringLiteral("select string_agg(vip_level_no || ':' || start_point::int || '-' || "
                                      "end_point::int, ',' order by seq_no) from tbVipRule where bill_no = $1"),
                       {w.KeyControl()->text().trimmed()}),
                 QStringLiteral("G01:1000-4999,G02:5000-99999"));
        w.close();
    }

    // Two lines of one points type: the duplicate list is shown and the bill stays in its mode with
    // nothing saved; select none clears every tick that select all set.
    void pointsTypeWindowDuplicate()
    {
        as(QStringLiteral("E2"));
        tav::ScopedRecordingDialogs rec;
        frmVipPointsTypeManage w;
        showWindow(w);
        press(w, "cmdadd");
        press(w, "cmdAllSelect");
        QCOMPARE(column(w.ListDept(), "selected"), QStringLiteral("-1,-1,-1"));
        press(w, "cmdNotSelect");
        QCOMPARE(column(w.ListDept(), "selected"), QStringLiteral("0,0,0"));
        QVERIFY(user::clickCell(w.ListDept(), 1, QStringLiteral("selected")));
        QCOMPARE(column(w.ListDept(), "selected"), QStringLiteral("0,-1,0"));

        tav::Grid* g = w.ListPointsType();
        const char* types[] = {"99", "JF1", "99"};
        for (int r = 0; r < 3; ++r) {
            typeCell(g, r, "points_type_name", QString::fromLatin1(types[r])); // codes typed, names follow
            typeCell(g, r, "account_name", QStringLiteral("A01"));
            typeCell(g, r, "account_rate", QStringLiteral("1"));
        }
        const QString before = value(QStringLiteral("select count(*) from tbVipPointsTypeManage"));
        press(w, "cmdsave");
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().contains(QStringLiteral("重复")) &&
                     rec->texts().first().contains(u"99"),
                 qPrintable(rec->texts().first()));
        QVERIFY(w.Handler().IsNew());
        QCOMPARE(value(QStringLiteral("select count(*) from tbVipPointsTypeManage")), before);

        // the check sorted the lines by type: the second "99" line is taken away by its row selector and
        // Delete (an emptied number cell gives its value back, so a line is not emptied away)
        rec->clear();
        int second = -1;
        for (int r = g->rowCount() - 1; r >= 0 && second < 0; --r)
            if (cell(g, r, "points_type_no") == u"99")
                second = r;
        QVERIFY(second >= 0);
        QTableView* view = g->split(0)->view();
        QHeaderView* selectors = view->verticalHeader();
        QVERIFY(selectors->isVisible());
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, {},
                          QPoint(selectors->width() / 2, selectors->sectionViewportPosition(second) + 3));
        QCOMPARE(g->selectedRows(), QList<int>{second});
        view->setFocus(Qt::MouseFocusReason); // where the click on the selector leaves the keyboard
        QVERIFY(user::press(Qt::Key_Delete));
        press(w, "cmdsave");
        QVERIFY2(rec->texts().isEmpty(), qPrintable(rec->texts().join(u'\n')));
        QVERIFY(!w.Handler().IsNew());
        const QString bill = w.KeyControl()->text().trimmed();
        QVERIFY2(bill.startsWith(QStringLiteral("JF")), qPrintable(bill));
        QCOMPARE(value(QStringLiteral("select string_agg(points_type_no, ',' order by seq_no) "
                                      "from tbVIPPointsTypeManage_dtl where bill_no = $1"),
                       {bill}),
                 QStringLiteral("99,JF1"));
        QCOMPARE(column(g, "account_name"), QStringLiteral("积分抵现,积分抵现"));
        w.close();
    }

    // ---- the points calculator ----

    void pointHelper_data()
    {
        QTest::addColumn<QString>("vip");
        QTest::addColumn<QStringList>("lines"); // serial:amount
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<qlonglong>("total");
        // a checked bill for D010102: A1024 earns a point per 3 for G01 (V001), CH001 a point per 4
        QTest::newRow("no line") << "V001" << QStringList{} << QStringList{} << 0LL;
        QTest::newRow("1000 at rate 3, twice")
            << "V001" << QStringList{"A1024:1000", "A1024:1000"}
            << QStringList{"333.333333333333333333", "333.333333333333333333"} << 667LL;
        QTest::newRow("a total ending in .5 goes down to even")
            << "V001" << QStringList{"CH001:10"} << QStringList{"2.5"} << 2LL;
        QTest::newRow("a total ending in .5 goes up to even")
            << "V001" << QStringList{"CH001:14"} << QStringList{"3.5"} << 4LL;
        QTest::newRow("a return") << "V001" << QStringList{"CH001:-10"} << QStringList{"-2.5"} << -2LL;
        QTest::newRow("sale and return") << "V001" << QStringList{"A1024:300", "A1024:-150", "CH001:6"}
                                         << QStringList{"100", "-50", "1.5"} << 52LL;
        QTest::newRow("no rate: recorded with 0")
            << "V002" << QStringList{"A1024:1000", "NOPIECE:50"} << QStringList{"0", "0"} << 0LL;
    }

    void pointHelper()
    {
        QFETCH(QString, vip);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, points);
        QFETCH(qlonglong, total);
        as(QStringLiteral("E1"));
        if (value(QStringLiteral("select count(*) from tbVipGrade where remark = 'calculator'")) == u"0") {
            QVERIFY(testdb::superScript(
                db,
                QStringLiteral(
                    "insert into tbVipGrade (bill_no, bill_date, dept_no, remark, check_status) "
                    "  values ('GZCALC', '2030-01-01', 'D010102', 'calculator', 1);"
                    "insert into tbVipGrade_dept (bill_no, seq_no, selected, dept_no) values ('GZCALC', 1, "
                    "-1, 'D010102');"
                    "insert into tbPointRule (bill_no, seq_no, vip_level_no, goods_id, point_rate) values "
                    "  ('GZCALC', 1, 'G01', 'AUR001', 3), ('GZCALC', 2, 'G01', 'AGC01', 4);")));
        }
        PointHelper helper;
        QCOMPARE(helper.GetAllPoints(), 0LL);
        helper.SetVipNo(vip);
        QCOMPARE(helper.vipNo(), vip);
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList parts = lines[i].split(u':');
            const tav::Decimal amt = *tav::Decimal::parse(parts[1]);
            QCOMPARE(helper.GetSumPoints(parts[0], amt).normalized().toString(), points[i]);
            QCOMPARE(helper.Lines().count(), i);
            QCOMPARE(helper.GetPoints(parts[0], amt).normalized().toString(), points[i]);
            QCOMPARE(helper.Lines().value(i, QStringLiteral("ser_no")).toString(), parts[0]);
        }
        QCOMPARE(helper.Lines().count(), lines.size());
        QCOMPARE(helper.GetAllPoints(), total);
        // another member later changes no recorded line
        helper.SetVipNo(QStringLiteral("V999"));
        QCOMPARE(helper.GetAllPoints(), total);
    }
};

QTEST_MAIN(TestMembersGrade)
#include "tst_members_grade.moc"
