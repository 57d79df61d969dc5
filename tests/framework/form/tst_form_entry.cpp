// The entry-field feel of a bill window, its header request document and the binding of one panel,
// through real widgets of a sample bill window (no database).

#include "FormHelper.h"
#include "SampleBill.h"
#include "SetDataForms.h"

#include <QApplication>
#include <QTest>

namespace {

// Gives an empty string when no widget has focus, so a failed comparison prints two names instead
// of following a null pointer.
QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QString();
}

// Taken once, when the program loads. The slashes match the form in which an empty bill date is
// filled in and sent.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));

} // namespace

// Each test builds its own window, so no text, tag or focus passes from one test to the next. The
// helper under test is the shared one from SharedFormHelper(), and it finds the controls through
// the window it is given.
class TestFormEntry : public QObject
{
    Q_OBJECT
private slots:
    // Each pair of neighbours gives three rows, so seven pairs give 21. The pair txtamount,
    // txtmemo expects Enter to go from txtamount to txtmemo, Shift+Enter to go back from txtmemo
    // to txtamount, and Ctrl+Enter to stay on txtamount.
    void enterMovesLikeTab_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("to");
        // The modifiers travel as plain int because the column is declared as int; the test turns
        // them back into Qt::KeyboardModifiers.
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
        // tab order: txtbill_no, txtbill_date, cbodept_no, txtamount, txtmemo, cboKind, Chkok, txtcreate_man
        const QList<QStringList> chain{{"txtbill_no", "txtbill_date"}, {"txtbill_date", "cbodept_no"},
                                       {"cbodept_no", "txtamount"},    {"txtamount", "txtmemo"},
                                       {"txtmemo", "cboKind"},         {"cboKind", "Chkok"},
                                       {"Chkok", "txtcreate_man"}};
        for (const QStringList& step : chain) {
            QTest::addRow("Enter on %s", qPrintable(step[0])) << step[0] << none << step[1];
            QTest::addRow("Shift+Enter on %s", qPrintable(step[1])) << step[1] << shift << step[0];
            QTest::addRow("Ctrl+Enter on %s", qPrintable(step[0])) << step[0] << ctrl << step[0];
        }
    }
    void enterMovesLikeTab()
    {
        QFETCH(QString, from);
        QFETCH(int, modifiers);
        QFETCH(QString, to);
        SampleBill bill;
        bill.show();
        // The names in the table must be object names of widgets in the sample window, since the
        // pointer is used at once.
        QWidget* start = bill.window.findChild<QWidget*>(from);
        start->setFocus(Qt::TabFocusReason);
        // Focus may arrive only after some turns of the event loop once the window is shown, so
        // this waits. The check after the key does not wait: the move must be done when keyClick
        // returns.
        QTRY_COMPARE(focusName(), from);
        QTest::keyClick(start, Qt::Key_Return, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focusName(), to);
    }

    // Calls the key-code form directly, without a key event. The key is passed by reference: 10
    // comes back unchanged and focus stays, while 13 comes back as 0 and focus moves to the next
    // field.
    void keyCodeFormPassesOtherKeys()
    {
        SampleBill bill;
        bill.show();
        bill.txtbill_no->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("txtbill_no"));
        int key = 10; // Ctrl+Enter as a character
        SetData::EnterToTab(key, Qt::NoModifier);
        QCOMPARE(key, 10);
        QCOMPARE(focusName(), QStringLiteral("txtbill_no"));
        key = 13;
        SetData::EnterToTab(key, Qt::NoModifier);
        QCOMPARE(key, 0);
        QCOMPARE(focusName(), QStringLiteral("txtbill_date"));
    }

    // Trimming happens when the field loses focus, so each part first waits for the focus and then
    // leaves in another way: by Tab, by Enter and by a focus change from code.
    void leavingTrimsSpacesOnly()
    {
        SampleBill bill;
        bill.show();
        bill.txtbill_no->setFocus();
        QTRY_VERIFY(bill.txtbill_no->hasFocus());
        QTest::keyClicks(bill.txtbill_no, QStringLiteral("  12  "));
        QTest::keyClick(bill.txtbill_no, Qt::Key_Tab);
        QCOMPARE(bill.txtbill_no->text(), QStringLiteral("12"));

        bill.txtmemo->setFocus();
        QTRY_VERIFY(bill.txtmemo->hasFocus());
        // A field of blanks alone must end up empty, not keep one blank.
        QTest::keyClicks(bill.txtmemo, QStringLiteral("   "));
        QTest::keyClick(bill.txtmemo, Qt::Key_Return);
        QCOMPARE(bill.txtmemo->text(), QString());

        // Only the blank at the end may go. A general whitespace trim such as QString::trimmed()
        // would take the leading tab as well and fail the comparison below.
        bill.txtbill_no->setText(QStringLiteral("\tA "));
        bill.txtbill_no->setFocus();
        QTRY_VERIFY(bill.txtbill_no->hasFocus());
        bill.txtbill_date->setFocus();
        QTRY_VERIFY(bill.txtbill_date->hasFocus());
        QCOMPARE(bill.txtbill_no->text(), QStringLiteral("\tA")); // a tab is no space
    }

    void comboTagFollowsTheChosenRow()
    {
        SampleBill bill;
        bill.show();
        bill.cbodept_no->setFocus();
        QTRY_VERIFY(bill.cbodept_no->hasFocus());
        // The character has no key code of its own, so it is sent as the text of an unknown key.
        // This one character and Enter must complete to the row 分店.
        QTest::sendKeyEvent(QTest::Click, bill.cbodept_no, Qt::Key_unknown, QStringLiteral("分"), Qt::NoModifier);
        QTest::keyClick(bill.cbodept_no, Qt::Key_Return);
        QCOMPARE(bill.cbodept_no->text(), QStringLiteral("分店"));
        QCOMPARE(bill.cbodept_no->tag(), QStringLiteral("D02")); // the code, not the name

        bill.cbodept_no->setFocus();
        QTRY_VERIFY(bill.cbodept_no->hasFocus());
        // Emptying the box must drop the tag as well. Otherwise D02 would remain as the code
        // behind an empty field.
        bill.cbodept_no->selectAll();
        QTest::keyClick(bill.cbodept_no, Qt::Key_Backspace);
        QTest::keyClick(bill.cbodept_no, Qt::Key_Return);
        QCOMPARE(bill.cbodept_no->tag(), QString());
    }

    // Fills the controls in different ways and compares the whole document, so field order, line
    // ends and escaping all count. Combos with a tag send the tag: the text 总店 appears nowhere in
    // the result.
    void headerDocument()
    {
        SampleBill bill;
        bill.txtbill_no->setText(QStringLiteral("TB001"));
        bill.cbodept_no->setText(QStringLiteral("总店"));
        // The blanks around a tag are dropped, so this goes out as D010101, while the blanks
        // before ADMIN in a text field below are kept.
        bill.cbodept_no->setTag(QStringLiteral(" D010101 "));
        // Quotes, angle brackets and the ampersand must be escaped because the values stand
        // between double quotes. The apostrophe goes out as it is.
        bill.txtmemo->setText(QStringLiteral("say \"hi\" <b> & 'x'"));
        bill.cboKind->setCurrentIndex(1);
        bill.Chkok->setValue(0);
        bill.txtcreate_man->setText(QStringLiteral("  ADMIN")); // written as it stands
        bill.txtgoods_name->setText(QStringLiteral("ring"));
        bill.txtprice->setValue(tav::Decimal::parse("0.50"));
        bill.cbokind_no->setTag(QStringLiteral("K1"));
        bill.txtinner->setText(QStringLiteral("in"));
        // The window is the parent and deletes this control, so the test does not.
        auto* blank = new tav::BoundText(&bill.window); // a data field of blanks gives no line
        blank->setDataField(QStringLiteral("  "));
        // the amount and the date are empty

        const QString expected = QStringLiteral(
            "<ROOT><DETAIL\r\n"
            "bill_no=\"TB001\"\r\n"
            "bill_date=\"%1\"\r\n"
            "dept_no=\"D010101\"\r\n"
            "amount=\" 0\"\r\n"
            "remark=\"say &quot;hi&quot; &lt;b&gt; &amp; 'x'\"\r\n"
            "kind=\"1\"\r\n"
            "check_status=\"0\"\r\n"
            "create_man=\"  ADMIN\"\r\n"
            "goods_name=\"ring\"\r\n"
            "price=\" .5\"\r\n"
            "kind_no=\"K1\"\r\n"
            "inner=\"in\"\r\n"
            "></DETAIL></ROOT>").arg(kToday);
        // Building the document also changes the window: the empty amount is sent as 0 and the
        // empty date as today, and both controls then hold these values. The two checks after this
        // one depend on this call.
        QCOMPARE(SharedFormHelper().BuildMainXMl(&bill.window), expected);
        // what was sent is what the window shows
        QCOMPARE(bill.txtamount->value(), std::optional<tav::Decimal>(tav::Decimal(0)));
        QCOMPARE(bill.txtbill_date->text(), kToday);

        // Limited to one frame, the document holds only the controls standing directly in it. The
        // field inner is in the full header but not here, because its control lies one frame
        // deeper.
        QCOMPARE(SharedFormHelper().BuildMainXMlOnContainer(&bill.window, QStringLiteral("FrameMain")),
                 QStringLiteral("<ROOT><DETAIL\r\ngoods_name=\"ring\"\r\nprice=\" .5\"\r\nkind_no=\"K1\"\r\n"
                                "></DETAIL></ROOT>"));
    }

    // The smallest documents, made without the sample window: one with a check that was never set,
    // which is sent as 0, and one with no field at all.
    void headerOfTwoControlsAndOfNone()
    {
        QWidget window;
        auto* chk = new tav::BoundCheck(&window);
        chk->setObjectName(QStringLiteral("Chkok"));
        chk->setDataField(QStringLiteral("check_status"));
        auto* remark = new tav::BoundText(&window);
        remark->setDataField(QStringLiteral("remark"));
        remark->setText(QStringLiteral("abc"));
        const QString doc = SharedFormHelper().BuildMainXMl(&window);
        QCOMPARE(doc, QStringLiteral("<ROOT><DETAIL\r\ncheck_status=\"0\"\r\nremark=\"abc\"\r\n></DETAIL></ROOT>"));
        // The length counts each line end as two characters: 15 for the opening, 18 for
        // check_status, 14 for remark and 17 for the closing give 64.
        QCOMPARE(doc.size(), 64);

        QWidget empty;
        // A button without a data field adds no line, but the opening and closing of the document
        // are still written.
        new tav::BoundButton(QStringLiteral("ok"), &empty);
        QCOMPARE(SharedFormHelper().BuildMainXMl(&empty), QStringLiteral("<ROOT><DETAIL\r\n></DETAIL></ROOT>"));
    }

    // The first character is the place of the sign: a blank for zero and above, a minus below
    // zero. The zero before the point and the zeros at the end are dropped, so -0.25 becomes
    // "-.25".
    void headerNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("zero") << "0.00" << " 0";
        QTest::newRow("fraction") << "0.5" << " .5";
        QTest::newRow("negative fraction") << "-0.25" << "-.25";
        QTest::newRow("negative") << "-3" << "-3";
        QTest::newRow("no grouping") << "1234.50" << " 1234.5";
        // Nine digits stand before the point, which leaves six after it, and .123456789 rounds to
        // .123457.
        QTest::newRow("15 significant") << "123456789.123456789" << " 123456789.123457";
    }
    void headerNumbers()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QWidget window;
        auto* n = new tav::BoundNumber(&window);
        n->setDataField(QStringLiteral("amount"));
        n->setValue(tav::Decimal::parse(value));
        QCOMPARE(SharedFormHelper().BuildMainXMl(&window),
                 QStringLiteral("<ROOT><DETAIL\r\namount=\"%1\"\r\n></DETAIL></ROOT>").arg(written));
    }

    // Follows one panel through filling, reading back and clearing. The steps build on each other:
    // the values left by one fill are what the next step reads.
    void containerBinding()
    {
        SampleBill bill;
        // The fields inner and bill_no match controls outside the panel's direct reach. They carry
        // the value "no", so a fill that goes too far shows up at once.
        auto rs = tav::RecordSet::create({{QStringLiteral("goods_name")},
                                          {QStringLiteral("price"), tav::FieldType::Numeric},
                                          {QStringLiteral("kind_no")},
                                          {QStringLiteral("kind_name")},
                                          {QStringLiteral("inner")},
                                          {QStringLiteral("bill_no")}});
        // The blanks around these values are deliberate: the controls must show them trimmed.
        rs->addRow({QStringLiteral(" ring "), tav::Decimal::parse("12.50")->toVariant(), QStringLiteral("D02  "),
                    QStringLiteral("  分店"), QStringLiteral("no"), QStringLiteral("no")});
        auto& fh = SharedFormHelper();

        // Has the same fields as the filled set, so the missing row is the only difference between
        // the two calls.
        auto none = tav::RecordSet::create(rs->fields());
        fh.FillRsToContainer(&bill.window, QStringLiteral("FrameMain"), none, true);
        QCOMPARE(bill.txtgoods_name->text(), QString()); // a record set without a row changes nothing

        // With true the combo takes its text from kind_name and its code into the tag. With false,
        // further down, the row that belongs to the code is selected in the combo's own list.
        fh.FillRsToContainer(&bill.window, QStringLiteral("FrameMain"), rs, true);
        QCOMPARE(bill.txtgoods_name->text(), QStringLiteral("ring"));
        QCOMPARE(bill.txtprice->value(), tav::Decimal::parse("12.5"));
        QCOMPARE(bill.cbokind_no->tag(), QStringLiteral("D02"));
        QCOMPARE(bill.cbokind_no->text(), QStringLiteral("分店"));
        QCOMPARE(bill.txtinner->text(), QString()); // nested one frame deeper: not the panel's
        QCOMPARE(bill.txtbill_no->text(), QString());

        fh.FillRsToContainer(&bill.window, QStringLiteral("FrameMain"), rs, false);
        QCOMPARE(bill.cbokind_no->boundText(), QStringLiteral("D02")); // the row of the code is selected
        QCOMPARE(bill.cbokind_no->text(), QStringLiteral("分店"));

        // The text still reads 分店, so finding K9 in the record shows that the code is read from
        // the tag.
        bill.cbokind_no->setTag(QStringLiteral("K9"));
        auto out = fh.CreateRSFromContainer(&bill.window, QStringLiteral("FrameMain"), true);
        QStringList names;
        for (const tav::FieldInfo& f : out->fields())
            names << f.name;
        QCOMPARE(names, QStringList({"goods_name", "price", "kind_no", "kind_name"}));
        QCOMPARE(out->count(), 1);
        QCOMPARE(out->value(0, "price").toString(), QStringLiteral("12.5")); // no leading blank here
        QCOMPARE(out->value(0, "kind_no").toString(), QStringLiteral("K9"));
        bill.cbokind_no->setText(QString());
        // An emptied number is read back as Null here, whereas the header document sends an empty
        // amount as 0.
        bill.txtprice->clearValue();
        out = fh.CreateRSFromContainer(&bill.window, QStringLiteral("FrameMain"), true);
        QCOMPARE(out->value(0, "kind_no").toString(), QString()); // no text: no code, whatever the tag holds
        QVERIFY(out->value(0, "price").isNull());

        bill.txtbill_no->setText(QStringLiteral("outside"));
        bill.txtinner->setText(QStringLiteral("deeper"));
        // Clearing sets a number to 0 and does not leave it empty. Controls outside the frame, or
        // in a frame nested in it, must keep their text.
        fh.ClearControlsOnContainer(&bill.window, QStringLiteral("FrameMain"));
        QCOMPARE(bill.txtgoods_name->text(), QString());
        QCOMPARE(bill.txtprice->value(), std::optional<tav::Decimal>(tav::Decimal(0)));
        QCOMPARE(bill.cbokind_no->tag(), QString());
        QCOMPARE(bill.txtbill_no->text(), QStringLiteral("outside"));
        QCOMPARE(bill.txtinner->text(), QStringLiteral("deeper"));
    }
};

// Supplies main() with the application object that widgets need. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestFormEntry)
#include "tst_form_entry.moc"
