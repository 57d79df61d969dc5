/*
 * Collects serial characters until a line end or a pause closes a reading, then emits its number
 * as text. Feed and the timer both end in complete(), and blank readings are dropped there rather
 * than reported as "0". TypeIntoFocus is separate and static: the receiver of the signal has to
 * call it.
 */
#include "ScaleInput.h"

#include "Helper.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ScaleAssembler::ScaleAssembler(QObject* parent) : QObject(parent)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(300);
    connect(&quiet_, &QTimer::timeout, this, [this] {
        // Emptied before the signal goes out, so a directly connected slot that calls Feed or
        // Pending meets no characters of the finished reading.
        const QString reading = buffer_;
        buffer_.clear();
        if (!reading.trimmed().isEmpty())
            complete(reading);
    });
}

void ScaleAssembler::Feed(const QString& chars)
{
    for (const QChar c : chars) {
        if (c == u'\r' || c == u'\n') {
            const QString reading = buffer_;
            buffer_.clear();
            // the LF after a CR ends nothing more
            if (!reading.trimmed().isEmpty())
                complete(reading);
            continue;
        }
        buffer_.append(c);
    }
    // Restarted by each piece: with "12", then ".5" 200 ms later, the default 300 ms count from
    // the ".5".
    if (buffer_.isEmpty())
        quiet_.stop();
    else
        quiet_.start();
}

void ScaleAssembler::Clear()
{
    buffer_.clear();
    quiet_.stop();
}

void ScaleAssembler::complete(const QString& reading)
{
    emit readingComplete(ReadingNumberText(reading));
}

QString ScaleAssembler::ReadingNumberText(const QString& reading)
{
    return Helper::ConvertStringToNumeric(reading).normalized().toString();
}

void ScaleAssembler::TypeIntoFocus(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    auto send = [target](int key, const QString& t) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, t);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, t);
        QCoreApplication::sendEvent(target, &release);
    };
    for (const QChar c : text) {
        // '7' gives Qt::Key_0 + 7, that is Qt::Key_7; characters not listed keep Key_unknown but
        // still carry their text.
        int key = Qt::Key_unknown;
        if (c.isDigit())
            key = Qt::Key_0 + c.digitValue();
        else if (c == u'.')
            key = Qt::Key_Period;
        else if (c == u'-')
            key = Qt::Key_Minus;
        send(key, QString(c));
    }
    // the focus may have moved on at Enter: send it where the number went
    send(Qt::Key_Return, QStringLiteral("\r"));
}

#include "moc_ScaleInput.cpp"
