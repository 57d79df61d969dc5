#pragma once
// Date field whose value may be empty. It shows its value in its display format ("yyyy/mm/dd" as the
// bill windows are designed); a typed date is read when the field is left, in the display format
// or as year, month and day separated by "-", "/" or ".", or as eight digits. A button beside the
// text opens a calendar.

#include "BoundControl.h"

#include <QDateTime>
#include <QLineEdit>
#include <optional>

class QCalendarWidget;

namespace tav {

class BoundDate : public QLineEdit, public BoundControl
{
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString tag READ tag WRITE setTag)
    Q_PROPERTY(int index READ index WRITE setIndex)
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked)
    Q_PROPERTY(QString displayFormat READ displayFormat WRITE setDisplayFormat)

public:
    explicit BoundDate(QWidget* parent = nullptr);

    std::optional<QDateTime> value() const; // nullopt when empty
    void setValue(std::optional<QDateTime> value);
    void setDate(const QDate& date); // an invalid date empties the field
    void clearValue() { setValue(std::nullopt); }
    bool isEmpty() const { return !value().has_value(); }

    // A date that may stay empty (a card's end of validity, a birthday, an audit date not yet there):
    // a header document sends it empty instead of today's date.
    bool keepsEmpty() const { return keepsEmpty_; }
    void setKeepsEmpty(bool keep) { keepsEmpty_ = keep; }

    // Pattern in the notation of the window definitions ("yyyy/mm/dd", "yyyy-mm-dd hh:nn:ss").
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& pattern);
    // The value written in the display format; empty when there is no date.
    QString formattedValue() const;

    void setLocked(bool locked) override;
    void showCalendar();

signals:
    void valueChanged();
    void focusEntered();
    void focusLeft(); // after the typed date has been read

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::optional<std::optional<QDateTime>> typedValue() const; // outer nullopt: not a date
    void commit();
    void showValue();

    std::optional<QDateTime> value_;
    QString displayFormat_;
    QAction* calendarAction_ = nullptr;
    QWidget* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    bool dirty_ = false;
    bool keepsEmpty_ = false;
};

} // namespace tav
