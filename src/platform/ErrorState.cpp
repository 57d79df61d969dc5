#include "ErrorState.h"

namespace tav::Err {
namespace {
ErrorInfo& slot()
{
    thread_local ErrorInfo e; // each thread has its own pending error
    return e;
}
} // namespace

void clear() { slot() = ErrorInfo{}; }
void set(const ErrorInfo& e) { slot() = e; }
void set(long number, const QString& source, const QString& description)
{
    slot() = ErrorInfo{number, source, description, {}, {}, {}};
}
const ErrorInfo& current() { return slot(); }
bool pending() { return slot().isSet(); }

} // namespace tav::Err
