#include "platform/ProcessEnd.h"
#include "platform/Windows/Owners.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace taxlink::native {

namespace {

// Set once, before the engine runs; read by the end handlers.
struct EndState {
    FlushFunction flush = nullptr;
    HANDLE witness = nullptr;
    DWORD slot = FLS_OUT_OF_INDEXES;
};

EndState& State() {
    static EndState state;
    return state;
}

void Flush() {
    if (State().flush)
        State().flush();
    std::fflush(nullptr);
}

struct WitnessStart {
    HANDLE started;
    HANDLE mainThread;
};

// A thread that only waits. ExitProcess(N) stops every other thread of the process with code N
// before the libraries' teardown begins, so this thread's exit code is the code the process is
// ending with, and the process's own is not known yet at that point. It waits on the main
// thread: when that thread ends by itself (an engine calling ExitThread there), the process
// ends with its code, as it would have with no other thread left, instead of living on with
// this one alone.
DWORD WINAPI Witness(void* parameter) {
    const WitnessStart start = *static_cast<WitnessStart*>(parameter);
    SetEvent(start.started);
    DWORD code = 0;
    if (start.mainThread && WaitForSingleObject(start.mainThread, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeThread(start.mainThread, &code)) {
        Flush();
        TerminateProcess(GetCurrentProcess(), code);
    }
    for (;;)
        Sleep(INFINITE);
}

// The fiber-local data of the thread that ends the process is cleaned up before any library's
// process-detach call: the end is taken over there. Every thread carries a value in the slot,
// so whichever one calls ExitProcess is covered; a thread that merely ends passes through.
void NTAPI OnThreadCleanup(void*) {
    const HANDLE witness = State().witness;
    DWORD code = 0;
    // Only when the whole process is ending (the witness was stopped with it).
    if (!witness || WaitForSingleObject(witness, 0) != WAIT_OBJECT_0 ||
        !GetExitCodeThread(witness, &code))
        return;
    TerminateProcess(GetCurrentProcess(), code);
}

// exit(N): the threads still run; ExitProcess(N) follows.
void OnExit() {
    Flush();
}

// The program's own TLS callback, called as each later thread starts: it gives the thread its
// value in the slot.
void NTAPI OnThreadStart(void*, DWORD reason, void*) {
    EndState& state = State();
    if (reason == DLL_THREAD_ATTACH && state.slot != FLS_OUT_OF_INDEXES)
        FlsSetValue(state.slot, &state);
}

} // namespace

// In the image's TLS callback table (the C runtime's start-up code sets the table up).
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK taxlinkOnThreadStart = OnThreadStart;

void GuardProcessEnd(FlushFunction flush) {
    EndState& state = State();
    state.flush = flush;
    const windows::UniqueHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!started)
        return;
    // A real handle of this (the main) thread, which the witness keeps for the process's life.
    HANDLE mainThread = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread,
                         SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0))
        mainThread = nullptr;
    WitnessStart start{started.Get(), mainThread};
    // 32-bit wine can crash when the process ends while a thread is still starting: wait.
    if (const HANDLE witness = CreateThread(nullptr, 0, Witness, &start, 0, nullptr)) {
        WaitForSingleObject(started.Get(), INFINITE);
        state.witness = witness;
        const DWORD slot = FlsAlloc(OnThreadCleanup);
        if (slot != FLS_OUT_OF_INDEXES && FlsSetValue(slot, &state))
            state.slot = slot;
    }
    std::atexit(OnExit);
}

void EndProcess(std::int32_t code) {
    Flush();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    ExitProcess(static_cast<UINT>(code)); // not reached
}

} // namespace taxlink::native
