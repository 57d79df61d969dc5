#pragma once
// A repeating timer behind an interface, so that animations can be driven by a test clock.

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace tav {

class TickSource
{
public:
    virtual ~TickSource() = default;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
    // Starts the ticks; a running source goes on undisturbed.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    // Called on every tick.
    std::function<void()> OnTick;
};

// The real timer of the user-interface thread.
class QtTickSource : public TickSource
{
public:
    QtTickSource();
    ~QtTickSource() override;
    void SetInterval(int ms) override;
    int Interval() const override;
    void Start() override;
    void Stop() override;
    bool IsActive() const override;

private:
    std::unique_ptr<QTimer> m_timer;
};

// A clock that moves only when told: Advance(ms) fires every tick that falls due in that time,
// taking a change of interval made by a tick into account from that tick on.
class ManualTickSource : public TickSource
{
public:
    void SetInterval(int ms) override;
    int Interval() const override { return m_interval; }
    void Start() override;
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }

    void Advance(qint64 ms);
    qint64 Now() const { return m_now; }
    int TicksFired() const { return m_ticks; }

private:
    int m_interval = 0;
    bool m_active = false;
    qint64 m_now = 0;
    qint64 m_due = 0;
    int m_ticks = 0;
};

} // namespace tav
