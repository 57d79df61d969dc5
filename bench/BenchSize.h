#pragma once
// The benches' quick run (scripts/bench --quick sets TAVARO_BENCH_QUICK=1): each bench at its smallest
// sizes, to see in a minute or two that every bench still runs to its end under today's rules. The
// figures of a quick run are not the benches' figures.

#include <cstdlib>
#include <cstring>

namespace bench {

inline bool quick()
{
    const char* v = std::getenv("TAVARO_BENCH_QUICK");
    return v && *v && std::strcmp(v, "0") != 0;
}

// `full` in a bench's own run, `small` in the quick run.
template <class T> T size(T full, T small) { return quick() ? small : full; }

} // namespace bench
