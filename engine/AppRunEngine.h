// The sample engine that stands in for the accounting engine: it returns the exit code that
// its command line asks for with --exit-code=N (0 otherwise) and, when APPRUN_ENGINE_RECORD
// names a file, records there what crossed the boundary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace taxlink::engine {

// The value of the first argument --exit-code=N after the program's name (decimal or 0x hex,
// taken as 32 bits); 0 when there is none or it does not parse.
std::int32_t RequestedExitCode(const std::string& commandLine);
// How many times Run logs its record: --log-run=N (once without it), for the tests of records
// from processes logging at once.
std::int32_t RequestedRunRecords(const std::string& commandLine);

// Test switches that make the sample engine break the contract the way a faulty engine could.
struct MisbehaviourSwitches {
    bool throwOut = false;                    // --throw: an exception escapes Run
    bool logThread = false;                   // --log-thread: a thread left logging after Run
    std::optional<std::int32_t> exitProcess;  // --exit-process=N: the platform's own process end
    std::optional<std::int32_t> exitRuntime;  // --exit=N: the C runtime's exit(N)
    std::optional<std::int32_t> exitOnThread; // --exit-process-on-thread=N: the same as
                                              // --exit-process=N, from a thread of its own
    std::optional<std::int32_t> exitThread;   // --exit-thread=N: the thread that called Run
                                              // ends with N (ExitThread; the thread's own
                                              // exit on Linux)
};
MisbehaviourSwitches RequestedMisbehaviour(const std::string& commandLine);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, std::size_t units);

// Logs the call as one INFO record. Outside any anonymous namespace on purpose: the record's
// method name (%M) is read from the compiler's function signature, and clang's spelling of an
// anonymous namespace leaves log4cxx with an empty name.
void LogRun(const char16_t* commandLine, std::size_t units, std::int32_t showCode);
// One record of the logging thread, and the record written just before Run returns or ends the
// process.
void LogTick(std::uint64_t number);
void LogReturn(std::int32_t result);

// Provided per platform.
bool ThreadHasApartment();
// Creates the second sample library's class through the process's COM runtime, as the
// product's engine creates its other components, and releases it; the result code.
std::int32_t CreateSampleComponent();
void WriteRecord(const std::string& record);
// Ends the process at once the platform's own way (ExitProcess; exit on Linux).
[[noreturn]] void EndProcessNow(std::int32_t code);

// Ends the calling thread alone, the platform's own way (ExitThread; the exit system call on
// Linux, which ends the process too when no other thread is left).
[[noreturn]] void EndThreadNow(std::int32_t code);

} // namespace taxlink::engine
