// Helper's value services that need no database: rounding and display formats, escaping, scale
// readings, ids and files, record-set tools, the field-dictionary entry and the form registry.

#include "FieldConfig.h"
#include "FormRegistry.h"
#include "HelperClock.h"
#include "HelperFormats.h"
#include "HelperProcedures.h"
#include "HelperRegistry.h"
#include "HelperServices.h"
#include "MessageSeam.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
// value() insists on a parsed number, so a mistyped literal in one of the tables below cannot pass
// for zero.
tav::Decimal D(const QString& s)
{
    return tav::Decimal::parse(s).value();
}

// Describes a column by name alone unless a test needs more. The type then is text and the size
// stays at -1; copies() is the test that passes a size of its own, 40.
tav::FieldInfo F(const QString& name, tav::FieldType type = tav::FieldType::Text, int size = -1)
{
    tav::FieldInfo f;
    f.name = name;
    f.type = type;
    f.definedSize = size;
    return f;
}

// key, value: "A'B"/"quote", "K1"/"  one  ", "K2"/Null, "12"/"twelve"
tav::RecordSetPtr keyed()
{
    // The order counts as well as the content: K1 is row 0, A'B row 1, K2 row 2 and 12 row 3.
    // keyLookups() puts the cursor on row 2 before it searches, so a search that began at the
    // cursor would miss K1 and A'B.
    auto rs = tav::RecordSet::create({F("code"), F("name")});
    rs->addRow({"K1", "  one  "});
    rs->addRow({"A'B", "quote"});
    rs->addRow({"K2", QVariant()});
    rs->addRow({"12", "twelve"});
    return rs;
}
} // namespace

// Qt Test runs the private slots one after another on a single object. A slot ending in _data
// fills a table for the slot of the same name, which then runs once per row and reads its columns
// with QFETCH by name and type. Two pieces of state outlive a test: the helper clock, which
// cleanup() resets, and the form registry, which formRegistry() clears at its start and end.
class TestHelperValues : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and after every data row. The empty function takes out the fixed date
    // that dateKeys() sets, so that no later test works on 1 March 2024.
    void cleanup() { SetHelperClock({}); }

    void rounding_data()
    {
        // Columns have to be declared before the first row, and the values streamed into a row
        // must follow their order and exact types; a QFETCH of another type stops the test.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half up") << "2.5" << 0 << "3";
        QTest::newRow("negative half away from zero") << "-2.5" << 0 << "-3";
        QTest::newRow("three decimals") << "1.2346" << 3 << "1.235";
        QTest::newRow("whole number unchanged") << "7" << 2 << "7";
        // Tells rounding away from zero from rounding upwards: -0.005 lies midway between -0.01
        // and 0.00, and the larger magnitude wins.
        QTest::newRow("small negative half") << "-0.005" << 2 << "-0.01";
        QTest::newRow("below the half") << "2.4999" << 0 << "2";
        // Negative places do not round to tens or hundreds. With -1 taken as 0, 2.5 becomes 3,
        // while rounding to tens would give 0.
        QTest::newRow("negative places as none") << "2.5" << -1 << "3";
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        // The same row goes through both entrances, VRound with a decimal and SRound with the
        // text, so the two cannot drift apart in their handling of halves or of negative places.
        QCOMPARE(HelperFormats::VRound(D(value), decimals), D(expected));
        QCOMPARE(HelperFormats::SRound(value, decimals), D(expected));
    }

    void textRounding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << "12.346"
                                << "12.35";
        // Blanks around the number are ignored, so the result matches the row above: 12.346 at two
        // places is 12.35.
        QTest::newRow("blanks around") << " 12.346 "
                                       << "12.35";
        QTest::newRow("empty") << ""
                               << "0";
        QTest::newRow("letters") << "abc"
                                 << "0";
        // The text has to be a number as a whole. SRound does not pick the 12 out of it, unlike
        // ConvertStringToNumeric, which scaleReadings() shows taking 12.345 from "12.345kg".
        QTest::newRow("number with unit") << "12kg"
                                          << "0";
    }
    void textRounding()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(HelperFormats::SRound(text, 2), D(expected));
        // Takes nothing from the row and so repeats with each one. MetalRound has no argument for
        // the places: it keeps three, and the fourth digit 5 lifts 1.23456 to 1.235.
        QCOMPARE(HelperFormats::MetalRound(D("1.23456")), D("1.235"));
    }

    // A total only where it means something: by the dictionary's kind, a code or line number never,
    // a field without a kind by its name; a running balance totals as its last value.
    void summedFields_data()
    {
        using T = HelperFormats::FieldTotal;
        // The expected total travels as an int, and summedFields() casts the result of TotalOf the
        // same way before it compares.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("total");
        QTest::newRow("quantity") << "qty" << "qty" << int(T::Sum);
        QTest::newRow("weight") << "metal_wgt" << "wgt" << int(T::Sum);
        QTest::newRow("amount") << "label_amt" << "amt" << int(T::Sum);
        // The kind outranks the name here: label_prc reads like a price, but the kind amt makes it
        // a sum. Without a kind the ending decides, and wgt_prc further down gets no total.
        QTest::newRow("line label amount") << "label_prc" << "amt" << int(T::Sum);
        QTest::newRow("points") << "recharge_point" << "point" << int(T::Sum);
        QTest::newRow("running balance") << "balance" << "bal" << int(T::Last);
        // For line numbers and codes the name outranks the kind. Although qty would be summed,
        // seq_no, any prefix before it as in goods_out_seq_no, and stock_manage_no get no total,
        // since adding such numbers up means nothing.
        QTest::newRow("line number of the bill") << "seq_no" << "qty" << int(T::None);
        QTest::newRow("line number of another bill") << "goods_out_seq_no" << "qty" << int(T::None);
        QTest::newRow("numeric code") << "stock_manage_no" << "qty" << int(T::None);
        QTest::newRow("price per unit") << "sale_prc" << "prc" << int(T::None);
        QTest::newRow("labour per piece") << "process_wage" << "prc" << int(T::None);
        QTest::newRow("discount") << "discount" << "rate" << int(T::None);
        QTest::newRow("bound of points") << "start_point" << "bound" << int(T::None);
        QTest::newRow("price tail") << "num_begin" << "num" << int(T::None);
        // From here on the kind is empty and the name has to decide. The ending _amt is enough for
        // a sum, even in dis_amt, while the discount above with its kind rate gets none.
        QTest::newRow("unknown amount") << "settle_amt" << "" << int(T::Sum);
        QTest::newRow("unknown discount amount") << "dis_amt" << "" << int(T::Sum);
        QTest::newRow("unknown price") << "wgt_prc" << "" << int(T::None);
        QTest::newRow("unknown rate") << "rate" << "" << int(T::None);
        QTest::newRow("unknown bound") << "section_begin" << "" << int(T::None);
        // A running balance already contains the rows before it. Summing 100, 80 and 50 would show
        // 230, where the last value, 50, is the answer.
        QTest::newRow("unknown balance") << "card_balance" << "" << int(T::Last);
    }
    void summedFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, kind);
        QFETCH(int, total);
        QCOMPARE(int(HelperFormats::TotalOf(field, kind)), total);
        // IsSummedField is the narrower question: it says yes to Sum alone, so a balance with its
        // total Last counts as not summed.
        QCOMPARE(HelperFormats::IsSummedField(field, kind), total == int(HelperFormats::FieldTotal::Sum));
    }

    void numberFormats_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // Commas in the format switch grouping on, and the zeros after the point fix the decimals:
        // 1234567.891 is cut to two places and grouped by thousands.
        QTest::newRow("grouped two decimals") << "1234567.891"
                                              << "###,###,##0.00"
                                              << "1,234,567.89";
        QTest::newRow("grouped negative") << "-1234.5"
                                          << "###,###,##0.00"
                                          << "-1,234.50";
        QTest::newRow("zero integer format") << "0"
                                             << "###,###,##0"
                                             << "0";
        QTest::newRow("rounds half away") << "0.125"
                                          << "0.00"
                                          << "0.13";
        // The sign is settled after rounding. -0.001 becomes zero at two places, and a minus taken
        // from the original value would print -0.00.
        QTest::newRow("negative rounding to zero has no sign") << "-0.001"
                                                               << "0.00"
                                                               << "0.00";
        // Without a comma in the format the integer digits run together, however many there are.
        // The fourth decimal is a 5, so .8915 rounds away from zero to .892.
        QTest::newRow("ungrouped integer digits") << "1234567.8915"
                                                  << "##########0.000"
                                                  << "1234567.892";
        // A point with nothing behind it is still printed. The value is first rounded to no
        // decimals, 2.5 to 3, and the point is then appended.
        QTest::newRow("point without decimals") << "2.5"
                                                << "#######0."
                                                << "3.";
        // A 0 after the point forces a digit and a # allows one: 1.5 fills the forced place and
        // leaves the optional one out, so no 1.50 appears.
        QTest::newRow("optional decimals") << "1.5"
                                           << "0.0#"
                                           << "1.5";
        // With # in front of the point as well, no leading zero is forced and 0.5 starts with the
        // point.
        QTest::newRow("optional digits only") << "0.5"
                                              << "#.##"
                                              << ".5";
        // The percent sign scales the value by one hundred before the decimals are applied: 0.125
        // becomes 12.5.
        QTest::newRow("percent") << "0.125"
                                 << "0.0%"
                                 << "12.5%";
        // Rounding has to come before grouping. 999.999 has three integer digits, but rounds up to
        // a fourth, which needs a comma.
        QTest::newRow("below a thousand") << "999.999"
                                          << "###,###,##0.00"
                                          << "1,000.00";
    }
    void numberFormats()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(HelperFormats::FormatNumber(D(value), format), expected);
    }

    void dateFormats()
    {
        // Month, day, hour, minute and second all have one digit and differ from one another, so a
        // lost leading zero or a swapped part shows in the result.
        const QDateTime t(QDate(2024, 3, 1), QTime(9, 5, 7));
        QCOMPARE(HelperFormats::FormatDate(t, QStringLiteral("yyyy/mm/dd")), QStringLiteral("2024/03/01"));
        // Here nn stands for the minutes and mm for the month, so both can appear in one format.
        QCOMPARE(HelperFormats::FormatDate(t, QStringLiteral("yyyy-mm-dd hh:nn:ss")),
                 QStringLiteral("2024-03-01 09:05:07"));
        // Directly after hh, mm means minutes: the result ends in 05, the minute, and not in 03,
        // the month that mm gave in the first format.
        QCOMPARE(HelperFormats::FormatDate(t, QStringLiteral("hh:mm")), QStringLiteral("09:05"));
    }

    void formatTexts()
    {
        // Counts the digit places behind the point. Neither a missing point nor one at the very
        // end counts as a decimal.
        QCOMPARE(HelperFormats::GetDotQty(QStringLiteral("###,###,##0.000")), 3);
        QCOMPARE(HelperFormats::GetDotQty(QStringLiteral("###,###,##0")), 0);
        QCOMPARE(HelperFormats::GetDotQty(QStringLiteral("###,###,##0.")), 0);
        // The part in front of the point is replaced by a long ungrouped one, while the point and
        // whatever follows it stay. So "#,##0.000" loses its comma but keeps three decimals, and
        // the percent sign of "0.0%" survives.
        QCOMPARE(HelperServices::NumberFormatString(QStringLiteral("0.00")),
                 QStringLiteral("##########0.00"));
        QCOMPARE(HelperServices::NumberFormatString(QStringLiteral("#,##0.000")),
                 QStringLiteral("##########0.000"));
        QCOMPARE(HelperServices::NumberFormatString(QStringLiteral("0")), QStringLiteral("##########0"));
        QCOMPARE(HelperServices::NumberFormatString(QStringLiteral("0.0%")),
                 QStringLiteral("##########0.0%"));
        QCOMPARE(HelperServices::NumberFormatString(QString()), QStringLiteral("##########0"));
    }

    void fieldTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<bool>("datetime");
        // Whole-number types get a format without decimals; Numeric and Double get three, whatever
        // scale the column has in the database.
        QTest::newRow("integer") << int(tav::FieldType::Integer) << "##########0" << true << false;
        QTest::newRow("big integer") << int(tav::FieldType::BigInt) << "##########0" << true << false;
        QTest::newRow("numeric") << int(tav::FieldType::Numeric) << "##########0.000" << true << false;
        QTest::newRow("double") << int(tav::FieldType::Double) << "##########0.000" << true << false;
        // SmallInt is not treated as a number although it holds one: no format and not numeric,
        // just like a flag. Code that wants to handle such a column as a quantity cannot rely on
        // FieldTypeIsNumeric.
        QTest::newRow("small integer") << int(tav::FieldType::SmallInt) << "" << false << false;
        QTest::newRow("flag") << int(tav::FieldType::Boolean) << "" << false << false;
        QTest::newRow("text") << int(tav::FieldType::Text) << "" << false << false;
        // Date, time stamp and a bare time all count as datetime and get no number format, so a
        // caller has to ask for datetime separately.
        QTest::newRow("date") << int(tav::FieldType::Date) << "" << false << true;
        QTest::newRow("time stamp") << int(tav::FieldType::DateTime) << "" << false << true;
        QTest::newRow("time") << int(tav::FieldType::Time) << "" << false << true;
    }
    void fieldTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(bool, numeric);
        QFETCH(bool, datetime);
        const auto f = F("x", tav::FieldType(type));
        QCOMPARE(HelperFormats::FieldNumberFormat(f), format);
        QCOMPARE(HelperFormats::FieldTypeIsNumeric(f), numeric);
        QCOMPARE(HelperFormats::FieldTypeIsDatetime(f), datetime);
    }

    void dateKeys()
    {
        // The list counts back from today, so the test needs a fixed day. 1 March of a leap year
        // makes it cross the 29th of February and reach January.
        SetHelperClock([] { return QDate(2024, 3, 1); });
        const auto rs = HelperFormats::GetDateKeyValues();
        // Today and the thirty days before it, newest first: row 0 is 1 March, row 1 is 29
        // February and row 30 is 31 January.
        QCOMPARE(rs->count(), 31);
        QCOMPARE(rs->field(0).name, QStringLiteral("kind_name"));
        QCOMPARE(rs->value(0, 0).toString(), QStringLiteral("2024/03/01"));
        QCOMPARE(rs->value(1, 0).toString(), QStringLiteral("2024/02/29"));
        QCOMPARE(rs->value(30, 0).toString(), QStringLiteral("2024/01/31"));
        // The cursor stays on the last row added. A caller that walks the set by its cursor has to
        // move to the first row beforehand.
        QCOMPARE(rs->position(), 30);
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QString>("attribute");
        // The two functions differ in the outer blanks: XMLCodeRepalce trims them, while
        // XmlAttributeText keeps them as part of the value.
        QTest::newRow("markup, ampersand, quotes, outer blanks") << " a<b & \"c\" "
                                                                 << "a&lt;b &amp; &quot;c&quot;"
                                                                 << " a&lt;b &amp; &quot;c&quot; ";
        // Text that is already escaped is escaped again, because an ampersand is replaced wherever
        // it stands. A value must therefore pass through just once, or the reader gets &amp;
        // instead of &.
        QTest::newRow("escaped once more") << "&amp;"
                                           << "&amp;amp;"
                                           << "&amp;amp;";
        // The apostrophe can stay as it is, because RSToXML puts its attribute values between
        // double quotes.
        QTest::newRow("apostrophe and greater-than") << "x'>y"
                                                     << "x'&gt;y"
                                                     << "x'&gt;y";
        // An XML parser turns a raw line break inside an attribute into a blank. The attribute
        // form writes character references instead, so that the break survives reading.
        QTest::newRow("line breaks kept") << "a\r\nb"
                                          << "a\r\nb"
                                          << "a&#13;&#10;b";
    }
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, replaced);
        QFETCH(QString, attribute);
        QCOMPARE(HelperFormats::XMLCodeRepalce(text), replaced);
        QCOMPARE(HelperFormats::XmlAttributeText(text), attribute);
    }

    void scaleReadings_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unit at the end") << "12.345kg"
                                         << "12.345";
        // The points of the label must not be taken for the decimal point. The number starts at
        // the 0 behind "N.W.", which gives 0.512 and not a broken or zero reading.
        QTest::newRow("label in front") << "N.W.0.512"
                                        << "0.512";
        QTest::newRow("unit only") << "kg"
                                   << "0";
        QTest::newRow("plain number") << "7"
                                      << "7";
        QTest::newRow("grams") << "12.5g"
                               << "12.5";
        QTest::newRow("empty") << ""
                               << "0";
        // A whole frame from the scale: letters and commas are skipped, the plus sign is accepted
        // and the leading zeros drop out, which leaves 12.345.
        QTest::newRow("scale frame") << "ST,GS,+0012.345kg"
                                     << "12.345";
        // Common text-to-double conversions accept "inf" at the start of a word. A reading without
        // digits has to give 0, the same as "kg" or an empty one.
        QTest::newRow("a word that reads as infinity") << "Info"
                                                       << "0";
    }
    void scaleReadings()
    {
        QFETCH(QString, reading);
        QFETCH(QString, expected);
        QCOMPARE(HelperServices::ConvertStringToNumeric(reading), D(expected));
    }

    void guids()
    {
        // Thirty-two capital hex digits and nothing else: an id with braces, hyphens or small
        // letters fails the match.
        static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{32}$"));
        QSet<QString> seen;
        // A repeated id would leave the set smaller than the number of rounds, and the size check
        // after the loop would catch it.
        for (int i = 0; i < 200; ++i) {
            const QString id = HelperServices::GetGUID();
            QVERIFY2(hex.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);
    }

    void wholeFiles()
    {
        // The directory and the files in it are deleted when this object goes out of scope, also
        // after a failed check.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray bytes;
        // Since 7 and 256 share no factor, the low bytes run through all 256 values, among them
        // zero, carriage return and line feed. Any text-mode conversion or stop at a zero byte
        // would change the content. 70000 bytes also exceed 64 KB, so a single block of that size
        // would not hold them.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i * 7));
        const QString a = dir.filePath(QStringLiteral("a.bin")), b = dir.filePath(QStringLiteral("b.bin"));
        QVERIFY(HelperServices::WriteFile(a, bytes));
        const auto read = HelperServices::ReadFile(a);
        QVERIFY(read);
        QVERIFY(HelperServices::WriteFile(b, *read));
        QCOMPARE(HelperServices::ReadFile(b).value(), bytes);

        // The long file is replaced by five bytes. Writing over the start without cutting the file
        // would leave the old tail behind "short".
        QVERIFY(HelperServices::WriteFile(b, QByteArray("short")));
        QCOMPARE(HelperServices::ReadFile(b).value(), QByteArray("short"));
        // An empty file is a success with no bytes. ReadFile returns a value for it, so callers
        // can tell it from a failed read, which returns none.
        QVERIFY(HelperServices::WriteFile(b, QByteArray()));
        QCOMPARE(HelperServices::ReadFile(b).value(), QByteArray());

        QString why;
        // On failure the result is empty and the reason goes into the string, if one was passed;
        // the calls above leave that argument out.
        QVERIFY(!HelperServices::ReadFile(dir.filePath(QStringLiteral("missing.bin")), &why));
        QVERIFY(!why.isEmpty());
        // Missing folders are not created on the way. The write reports false, and making the path
        // is up to the caller.
        QVERIFY(!HelperServices::WriteFile(dir.filePath(QStringLiteral("no/such/folder/x.bin")), bytes));
    }

    void typedConfirmation_data()
    {
        QTest::addColumn<QVariant>("answer"); // invalid: cancelled
        QTest::addColumn<bool>("accepted");
        // The answer must equal the word exactly. Case is not folded and blanks are not trimmed,
        // so that a deletion is not confirmed by a careless entry.
        QTest::newRow("exact word") << QVariant(QStringLiteral("DEL")) << true;
        QTest::newRow("lower case") << QVariant(QStringLiteral("del")) << false;
        QTest::newRow("leading blank") << QVariant(QStringLiteral(" DEL")) << false;
        QTest::newRow("cancel") << QVariant() << false;
    }
    void typedConfirmation()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, accepted);
        // Takes the place of the real dialogs while it is in scope, so the test runs on without a
        // user. Answers come from the queue in inputs.
        tav::ScopedRecordingDialogs rec;
        // A queued nullopt stands for cancel, as distinct from an empty text that was confirmed.
        rec->inputs.push_back(answer.isValid() ? std::optional<QString>(answer.toString()) : std::nullopt);
        QCOMPARE(
            HelperServices::ValidateInputString(QStringLiteral("请输入DEL确认删除"), QStringLiteral("DEL")),
            accepted);
        // An answer left in the queue would mean that the function decided without asking. For the
        // refused rows this is what separates a wrong answer from a question never put.
        QVERIFY(rec->inputs.empty());
    }

    void focusSelectsTheText()
    {
        QLineEdit edit;
        edit.setText(QStringLiteral("A1024"));
        edit.show();
        // Focus also selects the whole content, so that the next keystroke or scan replaces the
        // old text instead of adding to it.
        HelperServices::SetFocus(&edit);
        QCOMPARE(edit.selectedText(), QStringLiteral("A1024"));
        QWidget plain;
        HelperServices::SetFocus(&plain); // nothing to select: no failure
        HelperServices::SetFocus(nullptr);
    }

    void copies()
    {
        auto src = tav::RecordSet::create(
            {F("ser_no", tav::FieldType::Text, 40), F("n", tav::FieldType::Integer), F("remark")});
        // Longer than 255 characters, a usual limit for text columns, and in a field without a
        // defined size. Copying must not cut it.
        const QString longText(300, u'长');
        src->addRow({"A1", 1, longText});
        src->addRow({"A2", QVariant(), "x"});
        // CopyRs walks the source with the source's own cursor. Afterwards src is at its end and
        // the copy stands on its last row, index 1, so a caller who needs the old position has to
        // set it again.
        src->moveFirst();
        const auto copy = HelperProcedures::CopyRs(src);
        QCOMPARE(copy->count(), 2);
        QCOMPARE(copy->fieldCount(), 3);
        QCOMPARE(copy->field(1).name, QStringLiteral("n"));
        QCOMPARE(copy->value(0, "remark").toString(), longText); // long texts are kept whole
        // Null stays null in the copy and does not turn into 0 or an empty text.
        QVERIFY(copy->value(1, "n").isNull());
        QCOMPARE(copy->position(), 1);
        QVERIFY(src->eof());
        copy->setValue(0, "ser_no", "B1");
        QCOMPARE(src->value(0, "ser_no").toString(), QStringLiteral("A1")); // a copy, not a view

        // Without rows the fields are still carried over, so the copy of an empty set can be
        // filled at once.
        const auto empty = HelperProcedures::CopyRs(tav::RecordSet::create({F("a"), F("b")}));
        QCOMPARE(empty->count(), 0);
        QCOMPARE(empty->field(1).name, QStringLiteral("b"));
    }

    void keyLookups_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("valueField");
        QTest::addColumn<QString>("expected");
        // The key is compared as a value. Built into a filter expression, its quote would end the
        // text early.
        QTest::newRow("key holding a quote") << "code"
                                             << "A'B"
                                             << "name"
                                             << "quote";
        QTest::newRow("value trimmed") << "code"
                                       << "K1"
                                       << "name"
                                       << "one";
        // Null, not found and a field that does not exist all give an empty text. The result alone
        // does not tell a caller which of them it was.
        QTest::newRow("null value") << "code"
                                    << "K2"
                                    << "name"
                                    << "";
        QTest::newRow("not found") << "code"
                                   << "K9"
                                   << "name"
                                   << "";
        QTest::newRow("missing key field") << "nope"
                                           << "K1"
                                           << "name"
                                           << "";
        QTest::newRow("missing value field") << "code"
                                             << "K1"
                                             << "nope"
                                             << "";
    }
    void keyLookups()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(QString, valueField);
        QFETCH(QString, expected);
        auto rs = keyed();
        // The fixture has K2 on this row, behind both K1 and A'B.
        rs->moveTo(2); // on the third row: the search still starts at the first
        const QString keyBefore = key;
        QCOMPARE(HelperProcedures::GetRSValue(rs, field, key, valueField), expected);
        QCOMPARE(key, keyBefore);
        // Whatever the outcome, the cursor ends on the first row: also for a hit on row 1, and for
        // an unknown field. The caller's own position, row 2 here, is lost.
        QCOMPARE(rs->position(), 0);
    }

    void keyLookupsByColumn()
    {
        auto rs = keyed();
        // Here the position of the columns counts, not their names. GetRSValue1 searches the first
        // and returns the second, and GetRSValue2 goes the other way, from "twelve" back to "12".
        QCOMPARE(HelperProcedures::GetRSValue1(rs, QStringLiteral("K1")), QStringLiteral("one"));
        QCOMPARE(HelperProcedures::GetRSValue2(rs, QStringLiteral("twelve")), QStringLiteral("12"));
        // A set without any columns and no set at all both have to end in an empty text, so
        // callers need no test of their own before a look-up.
        QCOMPARE(HelperProcedures::GetRSValue1(tav::RecordSet::create(), QStringLiteral("K1")), QString());
        QCOMPARE(HelperProcedures::GetRSValue(nullptr, "code", "K1", "name"), QString());
    }

    void recordSetDocument()
    {
        auto rs = tav::RecordSet::create({F("ser_no"), F("qty", tav::FieldType::Numeric), F("remark")});
        // The quantity has to keep its trailing zero, 1.50 and not 1.5, and the remark runs
        // through the attribute escaping.
        rs->addRow({"A1", D("1.50").toVariant(), "a<b & \"c\""});
        // The comparison is byte for byte: CRLF line ends, fields in column order and the blank in
        // front of the closing bracket all belong to the format.
        QCOMPARE(HelperProcedures::RSToXML(rs),
                 QStringLiteral(
                     "<ROOT>\r\n<DETAIL ser_no=\"A1\" qty=\"1.50\" remark=\"a&lt;b &amp; &quot;c&quot;\" >"
                     "</DETAIL>\r\n</ROOT>"));
        QVERIFY(rs->eof());
        // The call before left the cursor at the end. The second document still holds both rows,
        // so RSToXML starts from the first row by itself. The two nulls do not suppress the row.
        rs->addRow({"A2", QVariant(), QVariant()});
        QCOMPARE(HelperProcedures::RSToXML(rs).count(QStringLiteral("<DETAIL ")), 2);
        QCOMPARE(HelperProcedures::RSToXML(tav::RecordSet::create({F("a")})),
                 QStringLiteral("<ROOT>\r\n</ROOT>"));
        QCOMPARE(HelperProcedures::RSToXML(nullptr), QStringLiteral("<ROOT>\r\n</ROOT>"));
    }

    void fieldConfigNames_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("allowFocus");
        QTest::addColumn<QString>("dropDown");
        QTest::addColumn<QString>("editor");
        // The drop-down name is built from the field without its _no or _name: vip_no gives
        // tdd_vip. The editor name keeps the whole field, and exists when allow_focus is not 0, be
        // it -1 or 1.
        QTest::newRow("code field") << "vip_no"
                                    << "TDBCombo" << -1 << "tdd_vip"
                                    << "ete_vip_no";
        QTest::newRow("name field") << "dept_name"
                                    << "TDBCombo" << 0 << "tdd_dept"
                                    << "";
        // The ending is matched with regard to case. _NO is not cut off, which leaves tdd_dept_NO.
        QTest::newRow("capital ending kept") << "dept_NO"
                                             << "TDBCombo" << 1 << "tdd_dept_NO"
                                             << "ete_dept_NO";
        QTest::newRow("no ending") << "goods_id"
                                   << "TDBCombo" << 0 << "tdd_goods_id"
                                   << "";
        // A number control has no list and hence no drop-down name, while its editor name follows
        // the same rule as for the combos.
        QTest::newRow("number field") << "qty"
                                      << "TDBNumber" << -1 << ""
                                      << "ete_qty";
    }
    void fieldConfigNames()
    {
        QFETCH(QString, field);
        QFETCH(QString, control);
        QFETCH(int, allowFocus);
        QFETCH(QString, dropDown);
        QFETCH(QString, editor);
        auto rs = tav::RecordSet::create(
            {F("model_no"), F("field_name"), F("control_type"), F("allow_focus", tav::FieldType::SmallInt),
             F("visible", tav::FieldType::SmallInt), F("must_input", tav::FieldType::SmallInt)});
        // visible is left null and must_input is 1, to show both readings of a flag: null counts
        // as no, and any other value than 0 as yes.
        rs->addRow({"frmT", field, control, allowFocus, QVariant(), 1});
        FieldConfig fc;
        fc.Init(*rs);
        QCOMPARE(fc.modelNo(), QStringLiteral("frmT"));
        QCOMPARE(fc.DropDown(), dropDown);
        QCOMPARE(fc.ExtrEditer(), editor);
        QCOMPARE(fc.IsVisible(), false); // Null reads as 0
        QCOMPARE(fc.IsMustInput(), true);
        QCOMPARE(fc.ChineseName(), QString()); // a column the row lacks
    }

    void formRegistry()
    {
        auto& reg = FormRegistry::instance();
        // The registry is one object for the whole process, so the test starts by dropping what
        // may be registered already.
        reg.Clear();
        // The list of names stands apart from the registrations: it is complete right after
        // Clear(), before a single factory exists.
        QCOMPARE(FormRegistry::FormNames().size(), 62);
        int made = 0;
        // Counts the windows really built. The lambda holds a reference to the local made, so it
        // must not stay in the registry beyond this test; the Clear() at the end removes it.
        auto factory = [&made] {
            ++made;
            return new QWidget;
        };
        QVERIFY(reg.Register(QStringLiteral("frmVip"), factory));
        // A name that differs from a known one just in case is refused, and so is one that is no
        // form name. Window() is as strict: frmgoodsin finds nothing although frmGoodsIn is
        // registered.
        QVERIFY(!reg.Register(QStringLiteral("frmVIP"), factory));
        QVERIFY(!reg.Register(QStringLiteral("frmNotAWindow"), factory));
        QVERIFY(reg.Register(QStringLiteral("frmGoodsIn"), factory));
        QVERIFY(!reg.Window(QStringLiteral("frmgoodsin")));
        QVERIFY(!reg.Window(QStringLiteral("frmVIP")));
        // The factory runs at the first request, not at registration; after two requests made is
        // still 1.
        QWidget* w = reg.Window(QStringLiteral("frmVip"));
        QVERIFY(w);
        QCOMPARE(reg.Window(QStringLiteral("frmVip")), w); // one instance
        QCOMPARE(made, 1);
        // The registry must notice the deletion by itself. If it kept the bare pointer, the next
        // request would hand out a dead window.
        delete w; // closed and deleted: the next request makes a new one
        QVERIFY(reg.Window(QStringLiteral("frmVip")));
        QCOMPARE(made, 2);
        reg.Clear();
        // frmGoodsIn had a factory but was never built. Now it yields nothing, so Clear() forgets
        // factories as well as windows.
        QVERIFY(!reg.Window(QStringLiteral("frmGoodsIn")));
    }

    void treeNodes()
    {
        // The items hang on the tree and are deleted with it, so the raw pointers need no
        // clean-up.
        QTreeWidget tree;
        auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("销售管理")});
        top->setData(0, HelperRegistry::TreeKeyRole, QStringLiteral("M01"));
        auto* child = new QTreeWidgetItem(top, {QStringLiteral("零售单")});
        child->setData(0, HelperRegistry::TreeKeyRole, QStringLiteral("frmGoodsSale"));
        // The key under TreeKeyRole is compared, not the caption, and the search goes below the
        // top level: frmGoodsSale is a child of M01.
        QVERIFY(HelperRegistry::IsTreeHasNode(&tree, QStringLiteral("frmGoodsSale")));
        QVERIFY(HelperRegistry::IsTreeHasNode(&tree, QStringLiteral("M01")));
        QVERIFY(!HelperRegistry::IsTreeHasNode(&tree, QStringLiteral("frmGoodsIn")));
        QVERIFY(!HelperRegistry::IsTreeHasNode(nullptr, QStringLiteral("M01")));
    }
};

// The tests create widgets and so need the application object that this macro sets up. The moc
// file has to be included because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestHelperValues)
#include "tst_helper_values.moc"
