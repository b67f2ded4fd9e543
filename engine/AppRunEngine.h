// The sample engine that stands in for the accounting engine: it returns the exit code that
// its command line asks for with --exit-code=N (0 otherwise) and, when APPRUN_ENGINE_RECORD
// names a file, records there what crossed the boundary.
#pragma once

#include <cstdint>
#include <string>

namespace taxlink::engine {

// The value of the first argument --exit-code=N after the program's name (decimal or 0x hex,
// taken as 32 bits); 0 when there is none or it does not parse.
std::int32_t RequestedExitCode(const std::string& commandLine);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, std::size_t units);

// Logs the call as one INFO record. Outside any anonymous namespace on purpose: the record's
// method name (%M) is read from the compiler's function signature, and clang's spelling of an
// anonymous namespace leaves log4cxx with an empty name.
void LogRun(const char16_t* commandLine, std::size_t units, std::int32_t showCode);

// Provided per platform.
bool ThreadHasApartment();
void WriteRecord(const std::string& record);

} // namespace taxlink::engine
