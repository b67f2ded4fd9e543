// The launcher's course: open the apartment, run the engine, close the apartment.
#pragma once

#include "launcher/LauncherServices.h"
#include "platform/ComOwners.h"

#include <cstdint>

namespace taxlink {

// Exit code when the thread's COM apartment cannot be opened.
constexpr std::int32_t kExitApartmentFailed = 1;
// Result when AppRun cannot be created; the engine may return the same value.
constexpr std::int32_t kExitEngineUnavailable = -1;
// String resource of the notice shown when the engine cannot be created.
constexpr std::uint32_t kEngineCreationFailedMessage = 10010;
// Exit code when the engine broke off Run with an exception (or, where the platform cannot
// carry one across the engine's boundary, with the C runtime's abort): RPC_E_SERVERFAULT, what
// COM reports for a server that failed inside a call. The notice below is shown first.
constexpr std::int32_t kExitEngineFault = static_cast<std::int32_t>(0x80010105u);
constexpr std::uint32_t kEngineFaultMessage = 10020;

// Everything the entry does after the logging bootstrap: reads the command line (the
// process's own UTF-16 one where the platform keeps it, else the multibyte one), opens a
// single-threaded apartment (1 when that fails), runs the engine, closes the apartment, and
// gives the exit code.
std::int32_t RunLauncher(const LauncherServices& services, std::int32_t showCode);

// Creates AppRun, hands it the command line and the show code, and releases it. -1 (after the
// fatal notice) when the engine cannot be created, kExitEngineFault (after its notice) when an
// exception escapes Run, otherwise what Run returned. The multibyte
// line is converted with MultiByteToBstr, the UTF-16 one copied unchanged.
std::int32_t RunEngine(const LauncherServices& services, const char* commandLine,
                       std::int32_t showCode);
std::int32_t RunEngine(const LauncherServices& services, const char16_t* commandLine,
                       std::int32_t showCode);

// The multibyte text as a new BSTR, converted from the thread's ANSI code page. Null gives a
// null BSTR; a failed allocation or conversion raises HResultError(E_OUTOFMEMORY).
UniqueBstr MultiByteToBstr(const LauncherServices& services, const char* text);

// The NUL-terminated UTF-16 text as a new BSTR, unit for unit. Null gives a null BSTR; a failed
// allocation raises HResultError(E_OUTOFMEMORY).
UniqueBstr WideToBstr(const LauncherServices& services, const char16_t* text);

} // namespace taxlink
