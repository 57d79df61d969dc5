#include "SessionHeartbeat.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace SessionHeartbeat {
namespace {

using namespace std::chrono_literals;

// What one beating thread shares with the program: it owns its copy, so a thread left to end by itself
// after Stop touches nothing of the program's.
struct Beat
{
    tav::PgSettings settings;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool ended = false;
};

void run(const std::shared_ptr<Beat>& beat)
{
    std::unique_ptr<tav::PgConnection> conn;
    for (;;) {
        std::chrono::seconds next = 5s; // after a failure: try again soon, the locks live a while longer
        if (!conn || !conn->alive())
            conn = tav::PgConnection::connect(beat->settings);
        if (conn) {
            const auto r = conn->exec(QStringLiteral("select interval_seconds from sp_session_alive()"));
            if (r.ok && r.rows && r.rows->count() > 0)
                next = std::chrono::seconds(std::max(1, r.rows->value(0, 0).toInt()));
            else if (!conn->isOk())
                conn.reset(); // the connection went: a new one next time
        }
        std::unique_lock lock(beat->mutex);
        if (beat->wake.wait_for(lock, next, [&] { return beat->stop; }))
            break;
    }
    conn.reset();
    std::lock_guard lock(beat->mutex);
    beat->ended = true;
    beat->wake.notify_all();
}

struct Current
{
    std::shared_ptr<Beat> beat;
    std::thread thread;

    // Tells the thread to end and waits a moment for it; a thread still in a call to a server that
    // does not answer is left to end by itself.
    void stop()
    {
        if (!beat)
            return;
        bool ended = false;
        {
            std::unique_lock lock(beat->mutex);
            beat->stop = true;
            beat->wake.notify_all();
            ended = beat->wake.wait_for(lock, 2s, [&] { return beat->ended; });
        }
        if (ended)
            thread.join();
        else
            thread.detach();
        beat.reset();
    }
    // a program that ends without Stop
    ~Current() { stop(); }
};

Current& current()
{
    static Current c;
    return c;
}

} // namespace

void Stop()
{
    current().stop();
}

void Start(const tav::PgSettings& settings)
{
    Stop();
    if (settings.sessionToken.isEmpty())
        return;
    Current& c = current();
    c.beat = std::make_shared<Beat>();
    c.beat->settings = settings;
    // a server that cannot be reached holds up only the beat, and not for long
    c.beat->settings.connectTimeoutSeconds = 10;
    c.thread = std::thread(run, c.beat);
}

} // namespace SessionHeartbeat
