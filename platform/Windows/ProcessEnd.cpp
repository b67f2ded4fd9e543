#include "platform/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <windows.h>

namespace taxlink::native {

namespace {

// Set once, before the engine runs; read by the end handlers.
struct EndState {
    FlushFunction flush = nullptr;
    HANDLE witness = nullptr;
    HANDLE mainThread = nullptr;
    DWORD mainThreadId = 0;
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

// A thread made suspended, which runs only if the main thread ends by itself. ExitProcess(N)
// stops every other thread of the process with code N before the libraries' teardown begins, so
// this thread's exit code is the code the process is ending with, and the process's own is not
// known yet at that point; a suspended thread serves that as well as a running one, without
// the memory a running thread takes (about 1 MB under wine) or the wait for its start. When the
// main thread ends by itself (an engine calling ExitThread there), the image's TLS callback
// resumes it: it waits for that end and ends the process with the main thread's code, as the
// process would have ended with no other thread left, instead of living on with this one alone.
DWORD WINAPI Witness(void*) {
    const HANDLE mainThread = State().mainThread;
    DWORD code = 0;
    if (mainThread && WaitForSingleObject(mainThread, INFINITE) == WAIT_OBJECT_0 &&
        GetExitCodeThread(mainThread, &code)) {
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

// The program's own TLS callback, called as each later thread starts and as each thread ends
// but the last: it gives a starting thread its value in the slot, and lets the witness run when
// the main thread is ending (the witness then waits for the loader's lock, which the ending
// thread gives up).
void NTAPI OnThreadStartOrEnd(void*, DWORD reason, void*) {
    EndState& state = State();
    if (reason == DLL_THREAD_ATTACH && state.slot != FLS_OUT_OF_INDEXES)
        FlsSetValue(state.slot, &state);
    if (reason == DLL_THREAD_DETACH && state.witness && GetCurrentThreadId() == state.mainThreadId)
        ResumeThread(state.witness);
}

} // namespace

// In the image's TLS callback table (the C runtime's start-up code sets the table up).
extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK taxlinkOnThreadStartOrEnd = OnThreadStartOrEnd;

void GuardProcessEnd(FlushFunction flush) {
    EndState& state = State();
    state.flush = flush;
    // A real handle of this (the main) thread, which the witness keeps for the process's life.
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                         &state.mainThread, SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION, FALSE,
                         0))
        state.mainThread = nullptr;
    state.mainThreadId = GetCurrentThreadId();
    // Suspended, it is never a thread still starting when the process ends (which 32-bit wine
    // can crash on).
    if (const HANDLE witness =
            CreateThread(nullptr, 0, Witness, nullptr, CREATE_SUSPENDED, nullptr)) {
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
