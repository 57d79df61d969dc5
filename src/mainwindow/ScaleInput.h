#pragma once
// Readings of an electronic scale on a serial port, typed into whatever field of the program has
// the focus. A scale may deliver one reading over several receive events; the characters are kept
// until the reading is complete (a line end, or a short pause in the stream), so each reading is
// typed once, as one number followed by Enter.

#include <QObject>
#include <QString>
#include <QTimer>

class ScaleAssembler : public QObject
{
    Q_OBJECT
public:
    explicit ScaleAssembler(QObject* parent = nullptr);

    // Characters as received; a line end completes the reading before it.
    void Feed(const QString& chars);
    // What has been received of the reading in progress.
    const QString& Pending() const { return buffer_; }
    void Clear();
    // How long the stream may pause inside one reading.
    void SetQuietMilliseconds(int ms) { quiet_.setInterval(ms); }

    // The number in a reading as it is typed: plain decimal text without leading or trailing zeros;
    // "0" when the reading holds no number.
    static QString ReadingNumberText(const QString& reading);
    // Types the text into the program's focused control, then Enter; nothing without a focused control.
    static void TypeIntoFocus(const QString& text);

signals:
    void readingComplete(const QString& numberText);

private:
    void complete(const QString& reading);
    QString buffer_;
    QTimer quiet_;
};
