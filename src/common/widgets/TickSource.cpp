/*
 * Two repeating clocks behind one interface: the first passes a QTimer's timeouts to OnTick, the
 * second keeps its own time and fires ticks inside Advance.
 */
#include "TickSource.h"

#include <QTimer>

namespace tav {

QtTickSource::QtTickSource() : m_timer(std::make_unique<QTimer>())
{
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
        if (OnTick)
            OnTick();
    });
}

QtTickSource::~QtTickSource() = default;
void QtTickSource::SetInterval(int ms) { m_timer->setInterval(ms); }
int QtTickSource::Interval() const { return m_timer->interval(); }
void QtTickSource::Start()
{
    if (!m_timer->isActive())
        m_timer->start();
}
void QtTickSource::Stop() { m_timer->stop(); }
bool QtTickSource::IsActive() const { return m_timer->isActive(); }

void ManualTickSource::SetInterval(int ms)
{
    m_interval = ms;
    // As with a running window timer, a new interval counts from now.
    if (m_active)
        m_due = m_now + ms;
}

void ManualTickSource::Start()
{
    if (m_active)
        return;
    m_active = true;
    m_due = m_now + m_interval;
}

void ManualTickSource::Advance(qint64 ms)
{
    const qint64 end = m_now + ms;
    // m_due moves on before the callback, so a Stop or SetInterval made inside OnTick takes effect
    // at once. With interval 15, Advance(40) from 0 ticks at 15 and 30. An interval of 0 would
    // loop forever, hence the check.
    while (m_active && m_interval > 0 && m_due <= end) {
        m_now = m_due;
        m_due = m_now + m_interval;
        ++m_ticks;
        if (OnTick)
            OnTick();
    }
    m_now = end;
}

} // namespace tav
