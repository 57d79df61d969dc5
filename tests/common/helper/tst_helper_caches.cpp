// Helper's start-up caches against a real database: the serial-number prefix, the field dictionary
// with its fall-back, database messages and their boxes, format kinds and the reload members.

#include "DataAccessor.h"
#include "Helper.h"
#include "HelperClock.h"
#include "MessageSeam.h"
#include "SetData.h"
#include "SetDataMessages.h"
#include "TestDb.h"

#include <QTest>

namespace {
// The same field_name stands under 'frmT' and 'global' with different values, so an answer shows
// which row gave it: own_cap is 'amt' in the window row and 'wgt' in the global one. only_global
// has no window row. The format kinds keep their number of decimals as text in remark, hence one
// word, one empty, one negative and one fractional remark.
const char* const kFixture = R"sql(
-- A window's row whose caption is Null must be possible for the fall-back rule to be shown.
alter table tbFieldName alter column chinese_name drop not null;
insert into tbFieldName (model_no, field_name, chinese_name, control_type, format_no, visible, must_input, allow_focus, code, field_no) values
  ('frmT',   'own_cap',     '窗口标题', 'TDBNumber', 'amt', -1, 1,  -1, 'C1', 7),
  ('global', 'own_cap',     '全局标题', 'TDBCombo',  'wgt',  0, 0,   0, 'C1', 8),
  ('global', 'only_global', '仅全局',   'TDBCombo',  'qty', -1, -1, -1, 'C2', 7),
  ('frmT',   'null_cap',    null,       '',          '',     0, 0,   0, '',   0),
  ('global', 'null_cap',    '全局空',   'TDBDate',   '',    -1, -1,  0, '',   0),
  ('frmT',   'self_cap',    'self_cap', 'TDBText',   '',     1, 0,   0, '',   0),
  ('global', 'self_cap',    '全局自身', 'TDBText',   '',     1, 0,   0, '',   0);
insert into tbSystemMessage (message_id, message) values
  ('t.blanks',  '  前后有空格  '),
  ('t.two',     '{0}-{1}'),
  ('t.yesno',   '确定删除{0}吗？');
insert into tbKind_dtl (type_no, kind_no, kind_name, remark) values
  ('format', 't_text',   '非数字', 'two'),
  ('format', 't_empty',  '空',     ''),
  ('format', 't_neg',    '负数',   '-2'),
  ('format', 't_half',   '半',     '2.5');
)sql";
} // namespace

// The cases share one database and run in the order they are declared.
// refreshServesNewRowsWithoutRestart overwrites rows that earlier cases read (own_cap, t.blanks,
// t_text), so it has to stay after them.
class TestHelperCaches : public QObject
{
    Q_OBJECT
    QString db;

    // Drops the shared helper and asks for it again, so that the prefix is read from tbParam as it
    // stands now. A case that changes the row must do so before calling this, and must take its
    // reference from here.
    Helper& fresh()
    {
        ReleaseSharedHelper();
        return SharedHelper();
    }
    // Leaves at most the one SerPrefix row given here, whatever the case before it wrote. An
    // invalid tmpl means that no row is wanted; a valid but empty string would still be inserted.
    void setPrefixRow(const QVariant& tmpl, int length)
    {
        testdb::superExec(db, QStringLiteral("delete from tbParam where key_id = 'SerPrefix'"));
        if (tmpl.isValid())
            testdb::superExec(
                db,
                QStringLiteral("insert into tbParam (key_id, key_value, type) values ('SerPrefix', $1, $2)"),
                {tmpl, length});
    }

private slots:
    void initTestCase()
    {
        // The order matters: the fixture needs the database, and the shared connection must point
        // at it before a helper loads anything. The release at the end makes the first
        // SharedHelper call load from this database with the fixture rows already in it.
        db = testdb::createDatabase();
        QString err;
        QVERIFY2(testdb::superScript(db, QString::fromUtf8(kFixture), &err), qPrintable(err));
        QCOMPARE(testdb::connectShared(db), 1);
        ReleaseSharedHelper();
    }
    void cleanupTestCase()
    {
        // Replaces the clock the prefix cases installed, so that none of their fixed dates
        // outlives the run.
        SetHelperClock({});
        ReleaseSharedHelper();
    }

    void serialPrefix_data()
    {
        QTest::addColumn<QVariant>("tmpl"); // invalid: no row
        QTest::addColumn<int>("length");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("expectedLength");
        // Without a row the prefix is "1" and the length 8. The field list is not empty then: it
        // holds one empty string, as it does for a template without brackets.
        QTest::newRow("no row") << QVariant() << 0 << QDate(2025, 3, 5) << "1" << QStringList{""} << 8;
        // On 2025-03-05 YY becomes 25 and MM becomes 03. The bracketed name stays in the prefix,
        // brackets included, and is also given bare in the field list.
        QTest::newRow("field and year-month") << QVariant("[dept_no]YYMM") << 6 << QDate(2025, 3, 5)
                                              << "[dept_no]2503" << QStringList{"dept_no"} << 6;
        // The field names come in the order they stand in the template, and day 9 is padded to 09.
        QTest::newRow("two fields and day")
            << QVariant("A[kind_no]B[style_no]DD") << 8 << QDate(2025, 3, 9) << "A[kind_no]B[style_no]09"
            << QStringList{"kind_no", "style_no"} << 8;
        QTest::newRow("lower case left alone")
            << QVariant("yymmdd") << 8 << QDate(2025, 3, 5) << "yymmdd" << QStringList{""} << 8;
        // ADD_NO holds the letters DD. Replacing over the whole template would give
        // [A05_NO]250305, so text inside brackets must be left out of the date replacement.
        QTest::newRow("field names never rewritten") << QVariant("[ADD_NO]YYMMDD") << 8 << QDate(2025, 3, 5)
                                                     << "[ADD_NO]250305" << QStringList{"ADD_NO"} << 8;
        // Only the end is trimmed: the two leading blanks are part of the prefix and must survive
        // into the numbers built from it.
        QTest::newRow("right blanks removed, left kept")
            << QVariant("  P-YY  ") << 8 << QDate(2025, 3, 5) << "  P-25" << QStringList{""} << 8;
        // An unclosed bracket runs to the end of the template: YY before it becomes 25, while the
        // DD after it belongs to the field name openDD and is not replaced.
        QTest::newRow("bracket left open")
            << QVariant("YY[openDD") << 8 << QDate(2025, 3, 5) << "25[openDD" << QStringList{"openDD"} << 8;
    }
    void serialPrefix()
    {
        QFETCH(QVariant, tmpl);
        QFETCH(int, length);
        QFETCH(QDate, day);
        QFETCH(QString, prefix);
        QFETCH(QStringList, fields);
        QFETCH(int, expectedLength);
        // Row and clock are set before fresh(), because the new helper reads the template. After
        // that the three getters are asked of the same helper, so they must agree on one template.
        setPrefixRow(tmpl, length);
        SetHelperClock([day] { return day; });
        Helper& h = fresh();
        QCOMPARE(h.GetSerPrefix(), prefix);
        QCOMPARE(h.GetSerPrefixFields(), fields);
        QCOMPARE(h.GetSerLengh(), expectedLength);
    }

    void serialPrefixTakesTheDateOfTheNumber()
    {
        setPrefixRow(QStringLiteral("YYMMDD[metal_no]"), 8);
        QDate today(2025, 3, 31);
        SetHelperClock([&today] { return today; });
        Helper& h = fresh();
        QCOMPARE(h.GetSerPrefix(), QStringLiteral("250331[metal_no]"));
        // No fresh() comes between the two calls, so the helper may keep the template but not the
        // finished prefix. Moving from 250331 to 250401 changes month and day together, which
        // shows that both are filled in anew.
        today = QDate(2025, 4, 1); // the client runs past midnight
        QCOMPARE(h.GetSerPrefix(), QStringLiteral("250401[metal_no]"));
        QCOMPARE(h.GetCustWholesaleDiscount(QStringLiteral("A1"), QStringLiteral("D010101")),
                 tav::Decimal(0));
    }

    void dictionaryTexts_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Both rows have a caption here, so this fixes the order of the look-up: 'frmT' first,
        // 'global' second.
        QTest::newRow("caption: window row wins") << "caption"
                                                  << "own_cap"
                                                  << "窗口标题";
        // The fall-back depends on the row, not on the value: the window row exists, so its Null
        // comes out as empty text and the global caption 全局空 is not used.
        QTest::newRow("caption: Null in the window row is empty") << "caption"
                                                                  << "null_cap"
                                                                  << "";
        QTest::newRow("caption: only global") << "caption"
                                              << "only_global"
                                              << "仅全局";
        // The exception to that rule: a window caption that merely repeats the field name counts
        // as not filled in, so the global caption is taken.
        QTest::newRow("caption: caption equal to its name falls back") << "caption"
                                                                       << "self_cap"
                                                                       << "全局自身";
        // With no row at all the caller gets the field name back, so a label shows something
        // instead of being blank.
        QTest::newRow("caption: neither row") << "caption"
                                              << "nowhere"
                                              << "nowhere";
        // A key of blanks comes back as it was given, all three blanks kept, whereas a real name
        // is looked up without the blanks around it, as the next row shows.
        QTest::newRow("caption: blanks only") << "caption"
                                              << "   "
                                              << "   ";
        QTest::newRow("caption: blanks around the name") << "caption"
                                                         << " own_cap "
                                                         << "窗口标题";
        QTest::newRow("format: window row") << "format"
                                            << "own_cap"
                                            << "amt";
        QTest::newRow("format: only global") << "format"
                                             << "only_global"
                                             << "qty";
        // An unknown field gives its own name as the format, not an empty one, so callers can't
        // take an empty result as the sign of a missing row.
        QTest::newRow("format: neither row") << "format"
                                             << "nowhere"
                                             << "nowhere";
        QTest::newRow("control: window row") << "control"
                                             << "own_cap"
                                             << "TDBNumber";
        QTest::newRow("control: only global") << "control"
                                              << "only_global"
                                              << "TDBCombo";
        // The window row has an empty control type, and the answer is the default TDBText, not the
        // TDBDate of the global row. As with captions, an existing window row stops the fall-back.
        QTest::newRow("control: empty in the window row") << "control"
                                                          << "null_cap"
                                                          << "TDBText";
        QTest::newRow("control: neither row") << "control"
                                              << "nowhere"
                                              << "TDBText";
    }
    void dictionaryTexts()
    {
        QFETCH(QString, member);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Helper& h = SharedHelper();
        const QString form = QStringLiteral("frmT");
        // One body serves the three text members; any member name other than caption or format
        // ends in GetControlType, so a misspelt name in the data would test the wrong member.
        const QString got = member == u"caption"  ? h.GetWordChinese(form, key)
                            : member == u"format" ? h.GetFormatType(form, key)
                                                  : h.GetControlType(form, key);
        QCOMPARE(got, expected);
    }

    void dictionaryFlags_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("mustInput");
        QTest::addColumn<bool>("visible");
        // own_cap stores must_input as 1 and visible as -1, so this one row covers both spellings
        // of true.
        QTest::newRow("window row: 1 and -1 are true") << "own_cap" << true << true;
        QTest::newRow("global row: -1") << "only_global" << true << true;
        // A stored 0 is an answer, not a gap: the global row says -1 for both flags and must not
        // be asked.
        QTest::newRow("window row: 0 wins over the global -1") << "null_cap" << false << false;
        QTest::newRow("neither row") << "nowhere" << false << false;
        QTest::newRow("blanks only") << "  " << false << false;
    }
    void dictionaryFlags()
    {
        QFETCH(QString, key);
        QFETCH(bool, mustInput);
        QFETCH(bool, visible);
        Helper& h = SharedHelper();
        QCOMPARE(h.GetMustInput(QStringLiteral("frmT"), key), mustInput);
        QCOMPARE(h.GetVisible(QStringLiteral("frmT"), key), visible);
    }

    void fieldConfigs()
    {
        Helper& h = SharedHelper();
        // modelNo tells which row the configuration was built from: 'frmT' here, and 'global' for
        // the field that has no window row.
        const FieldConfig own = h.GetFieldConfig(QStringLiteral("frmT"), QStringLiteral("own_cap"));
        QCOMPARE(own.modelNo(), QStringLiteral("frmT"));
        QCOMPARE(own.FormatNo(), QStringLiteral("amt"));
        QVERIFY(own.IsMustInput() && own.IsVisible() && own.IsAllowFocus());
        // The editor's name is derived from the field, "ete_" followed by own_cap; the drop-down
        // checked below is built the same way with "tdd_".
        QCOMPARE(own.ExtrEditer(), QStringLiteral("ete_own_cap"));

        const FieldConfig global = h.GetFieldConfig(QStringLiteral("frmT"), QStringLiteral("only_global"));
        QCOMPARE(global.modelNo(), QStringLiteral("global"));
        QCOMPARE(global.ChineseName(), QStringLiteral("仅全局"));
        QCOMPARE(global.DropDown(), QStringLiteral("tdd_only_global"));

        // An unknown field yields a configuration with empty texts and false flags. This differs
        // from GetWordChinese, which hands back the field name, so callers can test modelNo for
        // emptiness.
        const FieldConfig none = h.GetFieldConfig(QStringLiteral("frmT"), QStringLiteral("nowhere"));
        QVERIFY(none.modelNo().isEmpty() && none.FiledName().isEmpty() && none.ChineseName().isEmpty());
        QVERIFY(!none.IsVisible() && !none.IsMustInput() && !none.IsAllowFocus());
    }

    void dictionaryRowsByCode()
    {
        Helper& h = SharedHelper();
        // The blanks around the code are ignored, and both own_cap rows carry C1, so window and
        // global rows are listed side by side without fall-back. The cursor starts on the first
        // row.
        auto rs = h.GetWordRS(QStringLiteral(" C1 "));
        QCOMPARE(rs->count(), 2);
        QCOMPARE(rs->position(), 0);
        // Caption and field number must both match. The window's own_cap also has number 7 but
        // another caption, so one row is left; number 8 belongs to a row with another caption, so
        // the second query finds none.
        rs = h.GetWordRSByChinese(QStringLiteral("仅全局"), QStringLiteral("7"));
        QCOMPARE(rs->count(), 1);
        QCOMPARE(rs->value(0, "field_name").toString(), QStringLiteral("only_global"));
        QCOMPARE(h.GetWordRSByChinese(QStringLiteral("仅全局"), QStringLiteral("8"))->count(), 0);
    }

    void messages_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing key shows the key") << "main.nosuch.key" << QStringList{} << "main.nosuch.key";
        QTest::newRow("missing key with arguments")
            << "main.nosuch.key" << QStringList{"x"} << "main.nosuch.key";
        // The first argument is itself the text {1}. Replacing one placeholder after the other
        // would turn it into "x-x"; the expected "{1}-x" holds only if inserted arguments are not
        // scanned again.
        QTest::newRow("one pass") << "t.two" << QStringList{"{1}", "x"} << "{1}-x";
        // Too few arguments are no error: {0} is filled and {1} stays visible in the text.
        QTest::newRow("placeholder without argument stays") << "t.two" << QStringList{"a"} << "a-{1}";
        QTest::newRow("blanks around removed") << "t.blanks" << QStringList{} << "前后有空格";
        // This text is not in the fixture above, so it shows that a newly created database already
        // brings its messages.
        QTest::newRow("seeded main key")
            << "main.right.refuse" << QStringList{} << "您没有使用该模块的权限！";
    }
    void messages()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(SharedHelper().BuildMessage(key, args), expected);
    }

    void everyMainKeyHasItsText()
    {
        const QStringList keys = {"main.GoodsID.notExists",
                                  "main.GoodsIn.noGoodsId",
                                  "main.MaterialNo.notExists",
                                  "main.SaveConfigGrid.message",
                                  "main.billCheck.errorStock",
                                  "main.billDate.NoMatch",
                                  "main.billDate.noSelect",
                                  "main.checkSerNo.message",
                                  "main.checked.message",
                                  "main.date.noEqual",
                                  "main.executeProc.error",
                                  "main.goods.noRecord",
                                  "main.goods.noStock",
                                  "main.goods.noVIP",
                                  "main.goodsSale.noSale",
                                  "main.materialId.notExists",
                                  "main.materials.noStock",
                                  "main.moveBill.error",
                                  "main.moveBillByNo.error",
                                  "main.mustInput.empty",
                                  "main.notEditState.message",
                                  "main.operate.noRight",
                                  "main.right.refuse",
                                  "main.searchSerNo.message",
                                  "main.serNo.notExists",
                                  "main.singleSerNo.remainExit",
                                  "main.singlecashNo.remainExit",
                                  "main.stockManagement.noMatch",
                                  "main.unchecked.message",
                                  "main.unloadForm.refuse"};
        // GetMessage hands back the key itself when there is no text for it, so a result that
        // differs from the key proves that the message was found.
        for (const QString& k : keys)
            QVERIFY2(SharedHelper().GetMessage(k) != k, qPrintable(k));
    }

    void messageBoxes()
    {
        Helper& h = SharedHelper();
        SetData::SetMessageTitle(QStringLiteral("Tavaro 珠宝"));
        // While rec lives, the boxes are recorded in order of appearance instead of waiting for a
        // user. The indexes into shown below count from 0 over the whole test, so a box added in
        // between shifts them.
        tav::ScopedRecordingDialogs rec;
        h.ShowMessage(QStringLiteral("t.two"), {"a", "b"});
        h.ShowErrorMessage(QStringLiteral("main.right.refuse"));
        h.ShowLocalMessage(43001, {"timeout"});
        QCOMPARE(rec->shown.size(), std::size_t(3));
        QCOMPARE(rec->texts(),
                 (QStringList{"a-b", "您没有使用该模块的权限！", "保存失败，错误提示为：timeout"}));
        QCOMPARE(rec->shown[0].request.icon, tav::MsgIcon::Information);
        QCOMPARE(rec->shown[1].request.icon, tav::MsgIcon::Critical);
        QCOMPARE(rec->shown[2].request.icon, tav::MsgIcon::Information);
        QCOMPARE(rec->shown[1].request.title, QStringLiteral("Tavaro 珠宝"));
        // A local message number without a text gives "SID:" and the number, so the gap can be
        // seen on screen.
        QCOMPARE(h.GetLocalMessage(19999), QStringLiteral("SID:19999"));

        // Replies are used up in order: Yes answers the box asked by message key, No the one with
        // literal text. Three boxes came before, so the first question is shown[3].
        rec->replies = {tav::MsgReply::Yes, tav::MsgReply::No};
        QVERIFY(h.ShowYesNoMessageByID(QStringLiteral("t.yesno"), {"RK001"}));
        QVERIFY(!h.ShowYesNoMessage(QStringLiteral("是否撤销该单？")));
        QCOMPARE(rec->shown[3].request.text, QStringLiteral("确定删除RK001吗？"));
        QCOMPARE(rec->shown[3].request.icon, tav::MsgIcon::None);
        QCOMPARE(rec->shown[3].request.buttons, tav::MsgButtons::YesNo);

        // The empty optional stands for a cancelled input box, which reaches the caller as an
        // empty string; the caller can't tell it from an empty entry.
        rec->inputs = {std::optional<QString>(QStringLiteral("SCRAP")), std::nullopt};
        QCOMPARE(h.ShowInputBox(QStringLiteral("t.two"), {"a", "b"}), QStringLiteral("SCRAP"));
        QCOMPARE(h.ShowInputBox(QStringLiteral("t.two")), QString());
        QCOMPARE(SetData::GetMessageText(QStringLiteral("t.two")), QStringLiteral("{0}-{1}"));
        // The title is held by SetData and not by this helper, so it must be put back for the
        // cases that follow.
        SetData::SetMessageTitle(QString());
    }

    void formatKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::newRow("two decimals") << "amt"
                                      << "###,###,##0.00";
        QTest::newRow("three decimals") << "wgt"
                                        << "###,###,##0.000";
        QTest::newRow("no decimals") << "qty"
                                     << "###,###,##0";
        // A remark that can't be read as a number is treated as no decimals, and so are an empty
        // remark, a negative one and a kind that doesn't exist. None of them raises an error.
        QTest::newRow("remark not a number") << "t_text"
                                             << "###,###,##0";
        QTest::newRow("empty remark") << "t_empty"
                                      << "###,###,##0";
        QTest::newRow("negative remark") << "t_neg"
                                         << "###,###,##0";
        // 2.5 is rounded to the even neighbour 2, giving two decimals; rounding halves up would
        // give three.
        QTest::newRow("half to even") << "t_half"
                                      << "###,###,##0.00";
        QTest::newRow("unknown kind") << "nosuch"
                                      << "###,###,##0";
        QTest::newRow("date kind in any case") << " dte "
                                               << "yyyy/mm/dd";
        // Only the empty kind gives no format at all; an unknown kind such as "nosuch" still gets
        // the whole-number format.
        QTest::newRow("empty kind") << ""
                                    << "";
    }
    void formatKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, format);
        QCOMPARE(SharedHelper().GetFromatString(kind), format);
    }

    void modulesAndCostFields()
    {
        Helper& h = SharedHelper();
        QCOMPARE(h.GetFormCaption(QStringLiteral("frmGoodsIn")), QStringLiteral("入库单"));
        // As with captions of fields, a module that isn't known is shown by its own name.
        QCOMPARE(h.GetFormCaption(QStringLiteral("frmNoSuch")), QStringLiteral("frmNoSuch"));
        QVERIFY(h.IsCostField(QStringLiteral("cost")));
        QVERIFY(h.IsCostField(QStringLiteral("unit_wgt_cost")));
        QVERIFY(!h.IsCostField(QStringLiteral("label_prc")));
        // Unlike the dictionary look-ups, this test doesn't trim: a leading blank makes the name a
        // different field.
        QVERIFY(!h.IsCostField(QStringLiteral(" cost")));
    }

    void refreshServesNewRowsWithoutRestart()
    {
        Helper& h = SharedHelper();
        testdb::superExec(db, QStringLiteral("update tbFieldName set chinese_name = '新标题' where model_no "
                                             "= 'frmT' and field_name = 'own_cap'"));
        testdb::superExec(
            db,
            QStringLiteral("update tbSystemMessage set message = '新消息' where message_id = 't.blanks'"));
        testdb::superExec(
            db, QStringLiteral(
                    "update tbKind_dtl set remark = '4' where type_no = 'format' and kind_no = 't_text'"));
        // The row has already been changed, yet the old caption is still served. This proves that
        // reads come from the cache, without which the checks after the refresh would show
        // nothing.
        QCOMPARE(h.GetWordChinese(QStringLiteral("frmT"), QStringLiteral("own_cap")),
                 QStringLiteral("窗口标题"));
        h.RefreshFieldName();
        QCOMPARE(h.GetWordChinese(QStringLiteral("frmT"), QStringLiteral("own_cap")),
                 QStringLiteral("新标题"));
        h.RefreshMessage();
        QCOMPARE(h.GetMessage(QStringLiteral("t.blanks")), QStringLiteral("新消息"));
        h.RefreshFormat();
        // The remark changed from 'two', which gave no decimals, to '4', which gives four zeros
        // after the point.
        QCOMPARE(h.GetFromatString(QStringLiteral("t_text")), QStringLiteral("###,###,##0.0000"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the meta-object code is missing at link time.
QTEST_MAIN(TestHelperCaches)
#include "tst_helper_caches.moc"
