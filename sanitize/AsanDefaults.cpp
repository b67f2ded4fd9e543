// Linked into the program only when it is built with the sanitizers.
//
// Debian's log4cxx 1.0.0 frees its rolling policy's private data through the base class's
// type when the rolling appender is destroyed at exit, so AddressSanitizer reports a
// new-delete-type-mismatch that is log4cxx's, not ours. Clang 14's ASan has no suppression
// for that kind of report (its suppression file covers interceptors and ODR reports only),
// so the check is turned off here, as a compiled-in default of the programs that destroy that
// appender (the program, the log-properties fuzzer and the shared appender's tests): every
// other sanitized program keeps it, and every other check stays on in these too. ASAN_OPTIONS
// still overrides it when a run wants the check back.
//
// Where /proc is masked the sanitizers read neither ASAN_OPTIONS (they take the environment
// from /proc/self/environ) nor the thread list that LeakSanitizer walks at exit, so the leak
// check could only end the program with a fatal error of its own: it is left out there alone.
#include <unistd.h>

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    if (access("/proc/self/environ", R_OK) != 0)
        return "new_delete_type_mismatch=0:detect_leaks=0";
    return "new_delete_type_mismatch=0";
}
