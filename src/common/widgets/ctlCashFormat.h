#pragma once
// Money entry as in a paper ledger: twelve one-digit boxes, ten before the decimal point and two
// after it, with a red rule at the point and darker rules between the thousands. Digits typed in the
// integer part push the digits already there to the left, as on a calculator. A negative amount is
// written in red ink; "-" typed in any box turns the sign over.

#include "Decimal.h"

#include <QVariantMap>
#include <QWidget>

#include <array>

class QLineEdit;

class ctlCashFormat : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ funGetValue WRITE setValue)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledState)
public:
    static constexpr int BoxCount = 12;
    static constexpr int IntegerDigits = 10;
    // The control keeps the width of its twelve boxes, whatever width it is given.
    static constexpr int FixedWidth = 121;

    explicit ctlCashFormat(QWidget* parent = nullptr);
    ~ctlCashFormat() override;

    double funGetValue();
    // Shows the amount rounded to cents (halves away from zero). An amount with more than ten
    // integer digits is refused: nothing changes and false is given back.
    bool funSetValue(double amount);
    void setValue(double amount);

    // The same amount without a detour through floating point.
    tav::Decimal DecimalValue() const;
    bool SetDecimalValue(const tav::Decimal& amount);

    bool Enabled() const { return m_enabled; }
    void setEnabledState(bool enabled);

    // The stored properties of a window that holds the control: "Value" and "Enabled".
    void ReadProperties(const QVariantMap& bag);
    QVariantMap WriteProperties() const;

    // Box i (0: hundredths … 11: thousand millions), for the window's tab order and for tests.
    QLineEdit* DigitBox(int index) const { return tCash[size_t(index)]; }

signals:
    void PropertyChanged(const QString& name);
    // An amount the boxes cannot hold was refused (typed or set).
    void AmountRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    QString NormalizeDigits(const QString& text);
    QString ReadDigitBoxes() const;
    void ShowDigits(const QString& text);
    void RefreshFromBoxes();
    void FocusDigitBox(int index);
    void ApplyEnabled(bool enabled);
    void ApplySignColour();
    void SendTab(QWidget* from);
    int BoxIndex(QObject* object) const;
    bool HandleKeyPress(int index, QKeyEvent* event);
    bool HandleKeyDown(int index, QKeyEvent* event);

    std::array<QLineEdit*, BoxCount> tCash{};
    QString m_digits = QStringLiteral("000");
    bool m_negative = false;
    double m_value = 0;
    bool m_enabled = true;
};
