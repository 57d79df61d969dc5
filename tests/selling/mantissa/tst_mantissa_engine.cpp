// The price-tail engine against the server's settings, and the server functions behind the setting
// bill and the rule editor, through the client's own data layer.

#include "DataAccessor.h"
#include "ErrorState.h"
#include "Grid.h"
#include "GridModel.h"
#include "Helper.h"
#include "MantissaHelper.h"
#include "MessageSeam.h"
#include "OperatorNo.h"
#include "TestDb.h"
#include "mantissa_fixture.h"

#include <QTest>

namespace {

using Row = QMap<QString, QString>;

QString doc(const QList<Row>& rows)
{
    QString out = QStringLiteral("<ROOT>\r\n");
    for (const Row& row : rows) {
        out += QStringLiteral("<DETAIL\r\n");
        for (auto it = row.begin(); it != row.end(); ++it)
            out += it.key() + QStringLiteral("=\"") + it.value() + QStringLiteral("\"\r\n");
        out += QStringLiteral("></DETAIL>\r\n");
    }
    return out + QStringLiteral("</ROOT>");
}

Row section(const QString& id, const QString& begin, const QString& end, const QString& digital)
{
    return {{"section_id", id},
            {"section_begin", begin},
            {"section_end", end},
            {"digital", digital},
            {"remark", ""}};
}

Row rule(const QString& begin, const QString& end, const QString& aim)
{
    return {{"section_id", ""}, {"num_begin", begin}, {"num_end", end}, {"aim_num", aim}, {"remark", ""}};
}

const Row kHeader{{"bill_date", "2024-04-01 10:00:00"}, {"dept_no", "D010101"}, {"remark", ""}};
const QList<Row> kDepts{{{"selected", "-1"}, {"dept_no", "D010101"}}};

// The refusal's message key of the last call, "" when it went through.
QString refusal(const DataSetPtr& answer)
{
    const QString key = answer ? QString() : tav::Err::current().hint;
    tav::Err::clear();
    return key;
}

} // namespace

class TestMantissaEngine : public QObject
{
    Q_OBJECT
    QString db;
    QString adminToken;
    std::unique_ptr<tav::ScopedRecordingDialogs> boxes;

    DataSetPtr call(const QString& proc, const QVariantList& params)
    {
        tav::Err::clear();
        return SharedDataAccessor()->ExecuteProcedure(proc, params);
    }

    DataSetPtr saveSetting(const QString& mode, const QString& key, const QList<Row>& sections,
                           const QList<Row>& depts = kDepts)
    {
        return call(QStringLiteral("sp_MantissaSetting_oprt"),
                    {"operatemode", mode, "keyvalue", key, "operator", "ADMIN", "main", doc({kHeader}),
                     "dept", doc(depts), "section", doc(sections)});
    }

    DataSetPtr saveRules(const QString& sectionId, const QList<Row>& rules)
    {
        return call(
            QStringLiteral("sp_MantissaRule_oprt"),
            {"OPERATEMODE", "UPDATE", "OPERATOR", OperatorNo(), "KeyValue", sectionId, "Rule", doc(rules)});
    }

    QString ruleText(const QString& sectionId) { return storedRules(db, sectionId); }

    void loginAs(const QString& user, const QString& password = {})
    {
        testdb::logout();
        QVERIFY(!testdb::login(user, password).isEmpty());
        ReleaseSharedHelper();
    }

private slots:
    void initTestCase()
    {
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kMantissaFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        adminToken = testdb::login();
        QVERIFY(!adminToken.isEmpty());
        ReleaseSharedHelper();
        boxes = std::make_unique<tav::ScopedRecordingDialogs>();
    }

    void cleanupTestCase()
    {
        boxes.reset();
        ReleaseSharedHelper();
    }

    void tails_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const struct
        {
            const char* name;
            const char* value;
            const char* expected;
        } cases[] = {
            // two digits, first matching rule of three bands (a later rule covering all never wins)
            {"low band", "1234", "1238"},
            {"high band", "1285", "1298"},
            {"cents survive, tail from the rounded value", "1234.56", "1237.56"},
            {"lower bound", "1000", "1038"},
            {"upper bound", "9999", "9998"},
            // three digits, beyond a 16-bit range
            {"above 32767, first of two matching rules", "45321", "45388"},
            {"above 32767, second rule", "45678", "45999"},
            {"upper bound with cents", "99999.99", "100387.99"},
            {"far beyond 32 bits", "12345678", "12345888"},
            // one digit: halves round to the even neighbour before the tail is taken
            {"half down to even", "234.5", "239.5"},
            {"half up to even, no rule", "235.5", "235.5"},
            {"negative tail", "-1234", "-1238"},
            {"in no section", "55", "55"},
            {"between sections", "999.5", "999.5"},
            {"zero", "0", "0"},
        };
        for (const auto& c : cases)
            QTest::newRow(c.name) << QString::fromLatin1(c.value) << QString::fromLatin1(c.expected);
    }

    // The checked setting WS01 decides; the older one, the unchecked one and another shop's do not.
    void tails()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        MantissaHelper engine;
        QCOMPARE(engine.Calculate(*tav::Decimal::parse(value)), *tav::Decimal::parse(expected));
    }

    // One section and one rule question per section, however many values; a value in no section is
    // asked once per pass; a zero never.
    void gridPassAsksOncePerSection()
    {
        tav::Grid grid;
        grid.addColumn(QStringLiteral("remark"));
        grid.addColumn(QStringLiteral("unit_label_prc"))->setNumeric(true);
        tav::GridModel& m = *grid.model();
        const QStringList values{"1234",  "1285", "0", "55",       "55", "abc",
                                 "45321", "1001", "",  "12345678", "55", ""};
        m.clear(int(values.size()));
        for (int r = 0; r < values.size(); ++r) {
            if (values[r].isEmpty())
                continue;
            if (auto d = tav::Decimal::parse(values[r]))
                m.setNumber(r, 1, *d);
            else
                m.setText(r, 1, values[r]);
        }
        (*boxes)->clear();
        MantissaHelper engine;
        engine.AdjustMantissInGrid(grid, QStringLiteral("unit_label_prc"));
        QStringList after;
        for (int r = 0; r < m.rowCount(); ++r)
            after << m.text(r, 1);
        QCOMPARE(after, (QStringList{"1238", "1298", "0", "55", "55", "abc", "45388", "1038", "", "12345888",
                                     "55", ""}));
        // HUN, THO, BIG: a section and its rules each; 55: one question
        QCOMPARE(engine.ServerCalls(), 7);
        // the cell that is no number is named, and the pass went on past it
        QCOMPARE((*boxes)->texts(),
                 QStringList{SharedHelper().BuildMessage(QStringLiteral("Mantissa.Adjust.badCells"), {"6"})});

        engine.AdjustMantissInGrid(grid, QStringLiteral("unit_label_prc"));
        QCOMPARE(engine.ServerCalls(), 8); // the kept sections serve; 55 is asked again in the new pass
        QCOMPARE(m.text(0, 1), QStringLiteral("1238"));
    }

    // A question the server refuses (here: no login) leaves the prices and is told once per pass.
    void refusedQuestionToldOnce()
    {
        tav::Grid grid;
        grid.addColumn(QStringLiteral("unit_label_prc"))->setNumeric(true);
        grid.model()->clear(3);
        for (int r = 0; r < 3; ++r)
            grid.model()->setNumber(r, 0, tav::Decimal(1234 + r * 1000));
        testdb::logout();
        (*boxes)->clear();
        MantissaHelper engine;
        engine.AdjustMantissInGrid(grid, QStringLiteral("unit_label_prc"));
        QCOMPARE((*boxes)->shown.size(), size_t(1));
        QCOMPARE(grid.model()->text(2, 0), QStringLiteral("3234"));
        loginAs(QStringLiteral("ADMIN"));
    }

    // Kept sections are dropped by Reset (a save, check or uncheck in this program) and by a new login.
    void cacheFollowsChangesAndLogins()
    {
        MantissaHelper engine;
        const tav::Decimal price(1234);
        QCOMPARE(engine.Calculate(price), tav::Decimal(1238));
        testdb::superExec(
            db,
            QStringLiteral("update tbMantissaRule set aim_num = 31 where section_id = 'HUN' and seq_no = 1"));
        QCOMPARE(engine.Calculate(price), tav::Decimal(1238)); // kept for the run
        engine.Reset();
        QCOMPARE(engine.Calculate(price), tav::Decimal(1231));
        testdb::superExec(
            db,
            QStringLiteral("update tbMantissaRule set aim_num = 38 where section_id = 'HUN' and seq_no = 1"));
        loginAs(QStringLiteral("ADMIN"));
        QCOMPARE(engine.Calculate(price), tav::Decimal(1238));
    }

    // A section the server gives with a digit count no price has is reported and not kept.
    void sectionThatCannotBeLoaded()
    {
        testdb::superExec(
            db, QStringLiteral("update tbMantissaSetting_section set digital = 25 where section_id = 'TEN'"));
        (*boxes)->clear();
        MantissaHelper engine;
        QCOMPARE(engine.Calculate(tav::Decimal(234)), tav::Decimal(234));
        QCOMPARE((*boxes)->texts(),
                 QStringList{SharedHelper().GetMessage(QStringLiteral("Mantissa.Rule.InitializeFailure"))});
        testdb::superExec(
            db, QStringLiteral("update tbMantissaSetting_section set digital = 1 where section_id = 'TEN'"));
        QCOMPARE(engine.Calculate(tav::Decimal(234)), tav::Decimal(239));
    }

    void settingSaveRefusals_data()
    {
        QTest::addColumn<QList<Row>>("sections");
        QTest::addColumn<QString>("key");
        QTest::newRow("overlap") << QList<Row>{section("N1", "100", "200", "1"),
                                               section("N2", "200", "300", "1")}
                                 << "MantissaSetting.section.overlap";
        QTest::newRow("inside another")
            << QList<Row>{section("N1", "100", "500", "1"), section("N2", "200", "300", "1")}
            << "MantissaSetting.section.overlap";
        QTest::newRow("inverted") << QList<Row>{section("N1", "300", "200", "1")}
                                  << "MantissaSetting.section.overlap";
        QTest::newRow("no section id")
            << QList<Row>{section("N1", "100", "200", "1"), section("", "300", "400", "2")}
            << "MantissaSetting.sectionId.empty";
        QTest::newRow("digits") << QList<Row>{section("N1", "100", "200", "19")}
                                << "MantissaSetting.digital.invalid";
        QTest::newRow("id of another bill")
            << QList<Row>{section("HUN", "100", "200", "1")} << "MantissaSetting.sectionId.repeat";
        QTest::newRow("apart") << QList<Row>{section("N1", "100", "199.99", "1"),
                                             section("N2", "200", "300", "1")}
                               << "";
    }

    // Sections that overlap, turn round or have no id are refused even when a window let them through.
    void settingSaveRefusals()
    {
        QFETCH(QList<Row>, sections);
        QFETCH(QString, key);
        QCOMPARE(refusal(saveSetting(QStringLiteral("NEW"), QStringLiteral("WS"), sections)), key);
        testdb::superExec(db, QStringLiteral("delete from tbMantissaSetting where bill_no like 'WS0000%'"));
    }

    // A scope row outside the user's departments is refused.
    void settingScope()
    {
        testdb::superExec(db, QStringLiteral("update tbRoleRight set right_level = 4 where role_no = 'ADMIN' "
                                             "and model_no = 'frmMantissaSetting'"));
        const QList<Row> depts{{{"selected", "-1"}, {"dept_no", "D010102"}}};
        QCOMPARE(refusal(saveSetting("NEW", "WS", {section("N1", "1", "2", "0")}, depts)),
                 QStringLiteral("main.dept.noRight"));
        testdb::superExec(db, QStringLiteral("update tbRoleRight set right_level = 1 where role_no = 'ADMIN' "
                                             "and model_no = 'frmMantissaSetting'"));
    }

    // Saving a setting again keeps the rules of the sections it keeps; a removed section takes its rules.
    void resavingKeepsRules()
    {
        const DataSetPtr saved =
            saveSetting("NEW", "WS", {section("K1", "1", "99", "1"), section("K2", "100", "199", "1")});
        QVERIFY2(saved, qPrintable(tav::Err::current().description));
        const QString bill =
            saved->GetResult(QStringLiteral("main"))->value(0, QStringLiteral("bill_no")).toString();
        QCOMPARE(refusal(saveRules(QStringLiteral("K1"), {rule("0", "4", "3"), rule("5", "9", "8")})),
                 QString());
        QCOMPARE(refusal(saveRules(QStringLiteral("K2"), {rule("0", "9", "6")})), QString());
        QCOMPARE(ruleText(QStringLiteral("K1")), QStringLiteral("0-4:3 5-9:8"));

        QCOMPARE(refusal(saveSetting("UPDATE", bill, {section("K1", "1", "98", "1")})), QString());
        QCOMPARE(ruleText(QStringLiteral("K1")), QStringLiteral("0-4:3 5-9:8"));
        QCOMPARE(ruleText(QStringLiteral("K2")), QString());
        testdb::superExec(db, QStringLiteral("delete from tbDistributed"));
        const DataSetPtr deleted = call(QStringLiteral("sp_MantissaSetting_oprt"),
                                        {"operatemode", "DELE", "keyvalue", bill, "operator", "ADMIN"});
        QVERIFY2(deleted, qPrintable(tav::Err::current().description));
        QCOMPARE(ruleText(QStringLiteral("K1")), QString());
    }

    // The rule editor's load: the section and its rules in order; nothing for an unknown section.
    void ruleShow()
    {
        const DataSetPtr answer = call(QStringLiteral("sp_MantissaRule_show"),
                                       {"OPERATEMODE", "", "OPERATOR", "ADMIN", "KEYVALUE", "hun"});
        QVERIFY(answer);
        QCOMPARE(answer->GetResult(QStringLiteral("main"))->count(), 1);
        const tav::RecordSetPtr rules = answer->GetResult(QStringLiteral("RULE"));
        QCOMPARE(rules->count(), 4);
        QCOMPARE(rules->value(3, QStringLiteral("aim_num")).toString(), QStringLiteral("11.0000"));
        const DataSetPtr none = call(QStringLiteral("sp_MantissaRule_show"),
                                     {"OPERATEMODE", "BYNO", "OPERATOR", "ADMIN", "KEYVALUE", "NOPE"});
        QVERIFY(none);
        QCOMPARE(none->GetResult(QStringLiteral("Rule"))->count(), 0);
    }

    // Rules change only on an unchecked setting, with the edit right, under the section's lock, with
    // tail ranges apart.
    void ruleSaveRefusals()
    {
        QCOMPARE(refusal(saveRules(QStringLiteral("HUN"), {rule("0", "99", "1")})),
                 QStringLiteral("main.bill.checked"));
        QCOMPARE(ruleText(QStringLiteral("HUN")), QStringLiteral("0-39:38 40-79:78 80-99:98 0-99:11"));
        QCOMPARE(refusal(saveRules(QStringLiteral("DRAFT"), {rule("0", "50", "1"), rule("50", "99", "2")})),
                 QStringLiteral("Mantissa.Rule.overlap"));
        QCOMPARE(refusal(saveRules(QStringLiteral("DRAFT"), {rule("9", "0", "1")})),
                 QStringLiteral("Mantissa.Rule.overlap"));
        QCOMPARE(refusal(saveRules(QString(), {rule("0", "9", "1")})),
                 QStringLiteral("Mantissa.Rule.noSection"));
        QCOMPARE(
            refusal(saveRules(QStringLiteral("DRAFT"), {rule("0", "9", "1"), rule("10", "19", "2"), {}})),
            QString());
        QCOMPARE(ruleText(QStringLiteral("DRAFT")), QStringLiteral("0-9:1 10-19:2"));
        testdb::superExec(db, QStringLiteral("delete from tbDistributed"));

        loginAs(QStringLiteral("E3"), QStringLiteral("thirdpass1234567"));
        QCOMPARE(refusal(saveRules(QStringLiteral("DRAFT"), {rule("0", "9", "5")})),
                 QStringLiteral("main.operate.noRight"));
        loginAs(QStringLiteral("ADMIN"));
        QCOMPARE(ruleText(QStringLiteral("DRAFT")), QStringLiteral("0-9:1 10-19:2"));
    }

    // A second workstation holding the section's lock stops a save of its rules.
    void ruleLockOfAnotherWorkstation()
    {
        testdb::logout();
        const QString second = testdb::login(QStringLiteral("E2"), QStringLiteral("secondpass123456"));
        QVERIFY(!second.isEmpty());
        loginAs(QStringLiteral("ADMIN"));
        const auto held =
            testdb::concurrently(db, {{second,
                                       QStringLiteral("select * from sp_distributed_limit($1, $2, $3, $4)"),
                                       {"MantissaRule", "DRAFT", 0, "E2"}}});
        QVERIFY(held.at(0).ok);
        QCOMPARE(refusal(saveRules(QStringLiteral("DRAFT"), {rule("0", "9", "7")})),
                 QStringLiteral("main.lock.held"));
        testdb::superExec(db, QStringLiteral("delete from tbDistributed"));
    }
};

QTEST_MAIN(TestMantissaEngine)
#include "tst_mantissa_engine.moc"
