#include "platform/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace taxlink::native {

namespace {

FlushFunction& Flush() {
    static FlushFunction flush = nullptr;
    return flush;
}

[[noreturn]] void FlushAndEnd(int status) {
    if (Flush())
        Flush()();
    std::fflush(nullptr);
    _exit(status);
}

// exit(N) from anywhere: this runs before the static destructors of the libraries loaded before
// the entry ran (registered as they were loaded). An engine is loaded later, so an engine's own
// static destructors run before this, as exit runs them in the reverse order of registration.
void OnExit(int status, void*) {
    FlushAndEnd(status);
}

} // namespace

void GuardProcessEnd(FlushFunction flush) {
    Flush() = flush;
    on_exit(OnExit, nullptr);
}

void EndProcess(std::int32_t code) {
    FlushAndEnd(code);
}

} // namespace taxlink::native
