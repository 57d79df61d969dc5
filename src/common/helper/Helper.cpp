#include "Helper.h"

#include <memory>

namespace {
std::unique_ptr<Helper>& shared()
{
    static std::unique_ptr<Helper> h;
    return h;
}
} // namespace

Helper::Helper() = default;
Helper::~Helper() = default;

Helper& SharedHelper()
{
    if (!shared()) {
        // Held before the caches load, so that anything the loading asks of the shared Helper
        // (a message box of a failed statement) finds this one instead of making another.
        shared() = std::make_unique<Helper>();
        shared()->LoadCaches();
    }
    return *shared();
}

Helper* ExistingSharedHelper()
{
    return shared().get();
}

void ReleaseSharedHelper()
{
    shared().reset();
}
