// A program ended by a signal (SIGTERM at a shut-down or log-out, SIGHUP when its terminal goes,
// SIGINT at Ctrl+C, SIGQUIT) ends as 退出 does: its session ended on the server, which gives back
// every bill it holds, and its working database removed. The handler itself only writes the signal's
// number into a pipe; the main thread's event loop reads it and runs the orderly end. Should that loop
// not come round in time (a call to a server that does not answer), a deadline ends the program from
// the handler's side, removing the working files, so the program never outlives a shut-down's patience.

#include "modMain.h"

#include "DataAccessor.h"
#include "LocalDataConnection.h"
#include "ServerDataConnection.h"
#include "SessionHeartbeat.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace modMain {
namespace {

constexpr unsigned kDeadlineSeconds = 5;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t ending = 0; // the signal being handled, 0 before any

// Ends the process as the signal ends it, with its status.
void endAsSignalled(int signal)
{
    struct sigaction plain
    {
    };
    plain.sa_handler = SIG_DFL;
    ::sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    ::raise(signal);
}

// Async-signal-safe: write(), alarm(), unlink() and sigaction() only.
void onSignal(int signal)
{
    if (ending) {
        // asked again while the orderly end has not come round: end now
        LocalDataConnection::RemoveWorkingFilesNow();
        endAsSignalled(ending);
        return;
    }
    ending = signal;
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(wakePipe[1], &number, 1);
    ::alarm(kDeadlineSeconds);
    errno = saved;
}

void onDeadline(int)
{
    if (!ending)
        return;
    LocalDataConnection::RemoveWorkingFilesNow();
    endAsSignalled(ending);
}

void endInOrder(int signal)
{
    // what 退出 does once its windows are closed (Shutdown): the session ends on the server and its
    // locks with it; the working database goes with the data-access object. A transaction a window
    // had open on the shared connection is rolled back first, or the ending would be rolled back with it.
    try {
        SharedDataAccessor()->Server().CloseConnection();
    } catch (const std::exception&) {
    }
    Shutdown();
    std::fflush(nullptr);
    endAsSignalled(signal);
}

} // namespace

void EndAtSignals()
{
    if (wakePipe[0] >= 0)
        return;
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        unsigned char number = 0;
        if (::read(wakePipe[0], &number, 1) != 1)
            return;
        notifier->setEnabled(false);
        endInOrder(number);
    });

    struct sigaction deadline
    {
    };
    deadline.sa_handler = onDeadline;
    ::sigemptyset(&deadline.sa_mask);
    ::sigaction(SIGALRM, &deadline, nullptr);

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) {
        struct sigaction before
        {
        };
        // a signal the caller's parent ignores (nohup) stays ignored
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace modMain
