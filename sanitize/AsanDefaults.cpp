// Linked into the program only when it is built with the sanitizers.
//
// Debian's log4cxx 1.0.0 frees its rolling policy's private data through the base class's
// type when the rolling appender is destroyed at exit, so AddressSanitizer reports a
// new-delete-type-mismatch that is log4cxx's, not ours. Clang 14's ASan has no suppression
// for that kind of report (its suppression file covers interceptors and ODR reports only),
// so the check is turned off here, as a compiled-in default of this one program: every
// other sanitized program keeps it, and every other check stays on here too. ASAN_OPTIONS
// still overrides it when a run wants the check back.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
