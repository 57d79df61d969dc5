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
    if (!shared())
        shared() = std::make_unique<Helper>();
    return *shared();
}

void ReleaseSharedHelper() { shared().reset(); }
