// The ledger money entry: calculator-style typing, amounts set from outside, the sign, the largest
// amount and the amounts it refuses, and the keys that move between the boxes.

#include "ctlCashFormat.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>

namespace {

// The boxes as the user reads them, with the point before the tenths.
QString shown(const ctlCashFormat& c)
{
    // Goes from the highest box down: box 2 holds the units, box 1 the tenths and box 0 the
    // hundredths. Empty boxes add nothing, so 53 reads "53.00". The sign is not in the boxes and
    // has to be checked through the value.
    QString s;
    for (int i = ctlCashFormat::BoxCount - 1; i >= 0; --i) {
        if (i == 1)
            s += QLatin1Char('.');
        s += c.DigitBox(i)->text();
    }
    return s;
}

void type(const QString& keys)
{
    for (QChar k : keys) {
        // Looked up anew for each key, because the control moves the focus between its boxes while
        // an amount is typed.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, k.toLatin1());
    }
}

} // namespace

// Every test starts from the window built in init(): a new control at zero with its units box
// focused, and a line edit after it as the next stop. Keys go through the real focus, so the
// window must be active. Amounts are checked both as the boxes show them and as the value
// returned.
class TestCashFormat : public QObject
{
    Q_OBJECT

    QWidget* m_window = nullptr;
    ctlCashFormat* m_cash = nullptr;
    QLineEdit* m_next = nullptr;

private slots:
    void init()
    {
        m_window = new QWidget;
        auto* layout = new QVBoxLayout(m_window);
        m_cash = new ctlCashFormat(m_window);
        // Created after the control, so it comes next in the tab order; enterMovesOnByTabs relies
        // on this.
        m_next = new QLineEdit(m_window);
        m_next->setObjectName(QStringLiteral("next"));
        layout->addWidget(m_cash);
        layout->addWidget(m_next);
        m_window->show();
        // Without an active window the application has no focus widget, and the key tests would
        // have no target.
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_cash->setFocus();
        // Focus given to the control as a whole is passed on to the units box.
        QCOMPARE(QApplication::focusWidget(), m_cash->DigitBox(2));
    }
    // Deletes the control and the line edit too, as they are children of the window.
    void cleanup() { delete m_window; }

    void newControlShowsZero()
    {
        QCOMPARE(shown(*m_cash), QStringLiteral("0.00"));
        QCOMPARE(m_cash->DigitBox(2)->text(), QStringLiteral("0"));
        for (int i = 3; i < ctlCashFormat::BoxCount; ++i)
            QVERIFY(!m_cash->DigitBox(i)->isEnabled());
        QCOMPARE(m_cash->funGetValue(), 0.0);
    }

    void typingAsOnACalculator()
    {
        // The 5 lands in the units box and moves up to box 3 when the 3 is typed.
        type(QStringLiteral("53"));
        QCOMPARE(shown(*m_cash), QStringLiteral("53.00"));
        QCOMPARE(m_cash->funGetValue(), 53.0);
        type(QStringLiteral("."));
        // The point is not entered as text but moves the focus to the tenths; from there each
        // digit fills its box, and the 7 passes the focus on to the hundredths.
        QCOMPARE(QApplication::focusWidget(), m_cash->DigitBox(1));
        type(QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), m_cash->DigitBox(0));
        type(QStringLiteral("9"));
        QCOMPARE(shown(*m_cash), QStringLiteral("53.79"));
        QCOMPARE(m_cash->DecimalValue().toString(), QStringLiteral("53.79"));
    }

    void minusTurnsTheSign()
    {
        // The minus works after the digits too. The boxes go on showing 5.00, and the red text
        // tells the user that the amount is negative.
        type(QStringLiteral("5-"));
        QCOMPARE(m_cash->DecimalValue().toString(), QStringLiteral("-5.00"));
        QCOMPARE(shown(*m_cash), QStringLiteral("5.00"));
        QCOMPARE(m_cash->DigitBox(2)->palette().color(QPalette::Text), QColor(Qt::red));
        type(QStringLiteral("-"));
        QCOMPARE(m_cash->DecimalValue().toString(), QStringLiteral("5.00"));
    }

    void setValue_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("value");
        QTest::newRow("rounded to cents") << 1234.567 << "1234.57" << "1234.57";
        // 0.125 is exact in binary, so this is a true half cent and not a value slightly below it.
        QTest::newRow("half a cent goes up") << 0.125 << "0.13" << "0.13";
        QTest::newRow("negative kept") << -8.0 << "8.00" << "-8.00";
        // The sign must go with the amount: no "-0.00" may be left.
        QTest::newRow("negative that rounds to zero") << -0.004 << "0.00" << "0.00";
        QTest::newRow("largest") << 9999999999.99 << "9999999999.99" << "9999999999.99";
        QTest::newRow("largest negative") << -9999999999.99 << "9999999999.99" << "-9999999999.99";
    }
    void setValue()
    {
        QFETCH(double, amount);
        QFETCH(QString, display);
        QFETCH(QString, value);
        QVERIFY(m_cash->funSetValue(amount));
        QCOMPARE(shown(*m_cash), display);
        QCOMPARE(m_cash->DecimalValue().toString(), value);
        QCOMPARE(m_cash->funGetValue(), value.toDouble());
    }

    void amountsThatDoNotFitAreRefused_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("eleven integer digits") << 12345678901.0;
        // The limit applies after rounding: to cents this is 10000000000.00, which has eleven
        // integer digits.
        QTest::newRow("rounds up past the largest") << 9999999999.995;
        QTest::newRow("negative, too long") << -10000000000.0;
        QTest::newRow("not a number") << std::nan("");
    }
    void amountsThatDoNotFitAreRefused()
    {
        QFETCH(double, amount);
        // A known amount goes in first, to show that a refusal leaves boxes and value as they
        // were.
        QVERIFY(m_cash->funSetValue(42.5));
        QSignalSpy refused(m_cash, &ctlCashFormat::AmountRefused);
        QVERIFY(!m_cash->funSetValue(amount));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(shown(*m_cash), QStringLiteral("42.50"));
        QCOMPARE(m_cash->funGetValue(), 42.5);
    }

    // The window holding the control stores "Value" when told it changed: only a real change says so.
    void valueChangeAnnouncedOnlyWhenItChanges_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("announced");
        QTest::newRow("another amount") << 7.25 << 1;
        QTest::newRow("the same amount") << 42.5 << 0;
        // 42.501 becomes 42.50, which is already there, so there is nothing to announce.
        QTest::newRow("rounds to the amount shown") << 42.501 << 0;
        QTest::newRow("refused, too long") << 12345678901.0 << 0;
        QTest::newRow("refused, not a number") << std::nan("") << 0;
    }
    void valueChangeAnnouncedOnlyWhenItChanges()
    {
        QFETCH(double, amount);
        QFETCH(int, announced);
        m_cash->setValue(42.5);
        // Attached after the first setValue, so that the change from 0 to 42.5 is not counted.
        QSignalSpy changed(m_cash, &ctlCashFormat::PropertyChanged);
        m_cash->setValue(amount);
        QCOMPARE(changed.count(), announced);
        if (announced)
            QCOMPARE(changed.first().first().toString(), QStringLiteral("Value"));
    }

    void typingPastTenDigitsIsRefused()
    {
        // Ten digits fill boxes 2 to 11. An eleventh would need another box, so it is refused once
        // and the amount stays.
        type(QStringLiteral("1234567890"));
        QCOMPARE(shown(*m_cash), QStringLiteral("1234567890.00"));
        QSignalSpy refused(m_cash, &ctlCashFormat::AmountRefused);
        type(QStringLiteral("1"));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(m_cash->DecimalValue().toString(), QStringLiteral("1234567890.00"));
    }

    void backspaceClosesTheGap()
    {
        QVERIFY(m_cash->funSetValue(123.45));
        m_cash->DigitBox(3)->setFocus();
        // In 123.45 box 3 holds the 2. Once it is removed the 1 moves down from box 4 to box 3,
        // which gives 13.45; the cents are not touched.
        QTest::keyClick(m_cash->DigitBox(3), Qt::Key_Backspace);
        QCOMPARE(shown(*m_cash), QStringLiteral("13.45"));
        QCOMPARE(m_cash->funGetValue(), 13.45);
    }

    void enterMovesOnByTabs()
    {
        QTest::keyClick(m_cash->DigitBox(2), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), m_cash->DigitBox(1));
        QTest::keyClick(m_cash->DigitBox(1), Qt::Key_Return);
        // Enter in the tenths leaves the control and passes over the hundredths box.
        QCOMPARE(QApplication::focusWidget(), m_next);
    }

    void arrowsWalkTheUsableBoxes()
    {
        QVERIFY(m_cash->funSetValue(12.0));
        m_cash->DigitBox(2)->setFocus();
        QTest::keyClick(m_cash->DigitBox(2), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), m_cash->DigitBox(3));
        QTest::keyClick(m_cash->DigitBox(3), Qt::Key_Left); // box 4 is empty: the focus stays
        QCOMPARE(QApplication::focusWidget(), m_cash->DigitBox(3));
        QTest::keyClick(m_cash->DigitBox(3), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), m_cash->DigitBox(2));
    }

    void widthIsFixedAndPropertiesRoundTrip()
    {
        m_cash->resize(400, 60);
        QCOMPARE(m_cash->width(), ctlCashFormat::FixedWidth);

        QVERIFY(m_cash->funSetValue(-77.1));
        m_cash->setEnabledState(false);
        for (int i = 0; i < ctlCashFormat::BoxCount; ++i)
            QVERIFY(!m_cash->DigitBox(i)->isEnabled());
        ctlCashFormat copy;
        // The copy starts at zero and enabled, so both the amount with its sign and the disabled
        // state must come from the stored properties.
        copy.ReadProperties(m_cash->WriteProperties());
        QCOMPARE(copy.DecimalValue().toString(), QStringLiteral("-77.10"));
        QVERIFY(!copy.Enabled());
    }
};

QTEST_MAIN(TestCashFormat)
#include "tst_cashformat.moc"
