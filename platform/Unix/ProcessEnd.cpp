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

// exit(N) from anywhere: this runs before the libraries' static destructors, which were
// registered as they were loaded, before the entry ran.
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
