#pragma once
// Number field whose value may be empty. It shows its value in the display format while it is
// left, and without grouping in the edit format while it has the focus; what is typed is read when
// the field is left (or when the value is asked for meanwhile), rounded to the edit format's decimals.

#include "BoundControl.h"
#include "Decimal.h"

#include <QLineEdit>
#include <optional>

namespace tav {

class BoundNumber : public QLineEdit, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked)
    Q_PROPERTY(QString format READ format WRITE setFormat)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)

public:
    explicit BoundNumber(QWidget* parent = nullptr);

    std::optional<Decimal> value() const; // nullopt when empty
    void setValue(std::optional<Decimal> value);
    void clearValue() { setValue(std::nullopt); }
    bool isEmpty() const { return !value().has_value(); }

    // Number patterns ("###,###,##0.00"); the display format falls back to the edit format.
    QString format() const { return format_; }
    void setFormat(const QString& pattern);
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& pattern);
    int decimals() const; // of the edit format

    // Typed values outside the range are refused and the field returns to its previous value.
    std::optional<Decimal> minValue() const { return min_; }
    std::optional<Decimal> maxValue() const { return max_; }
    void setRange(std::optional<Decimal> min, std::optional<Decimal> max);

    void setLocked(bool locked) override;

signals:
    void valueChanged();
    void focusEntered();
    void focusLeft(); // after the typed value has been read

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::optional<std::optional<Decimal>> typedValue() const; // outer nullopt: the text reads as no number
    void commit();
    void showValue();

    std::optional<Decimal> value_;
    std::optional<Decimal> min_;
    std::optional<Decimal> max_;
    QString format_;
    QString displayFormat_;
    bool dirty_ = false;
};

} // namespace tav
