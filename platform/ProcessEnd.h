// How the program's process ends. The usual end runs the C runtime's and every library's
// teardown, and an engine can leave threads running into it: on Windows the end first stops
// every other thread wherever it stands, so a thread stopped inside a log record leaves a lock
// held that log4cxx's teardown then waits for forever. Here the process ends without any
// library's teardown; what must reach the disk is flushed first, while the threads still run.
// The cost: no library gets its process-detach call or runs its static destructors, so one that
// saves anything only there loses it. The one exception is an engine's own exit(N) on Linux:
// exit runs the engine's static destructors first, as the engine was loaded after the end was
// set up (Unix/ProcessEnd.cpp), and those of every library loaded before it not at all.
#pragma once

#include <cstdint>

namespace taxlink::native {

using FlushFunction = void (*)();

// From now on an end of the process by exit(N) runs `flush` (the process's other threads still
// run then) and ends with N; on Windows, an ExitProcess(N) of the engine ends with N too, after
// the platform stopped the other threads, so nothing is flushed then. Call once, early.
void GuardProcessEnd(FlushFunction flush);

// Runs the flush given to GuardProcessEnd and ends the process with `code` at once.
[[noreturn]] void EndProcess(std::int32_t code);

} // namespace taxlink::native
