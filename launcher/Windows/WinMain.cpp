// The Windows entry and the program's composition root: every service the program uses is the
// platform's own, made here and handed down. The command line is the process's own UTF-16 one
// (GetCommandLineW), never the arguments string the start-up code passes: that one lacks the
// program's name, is misread when the first argument begins with a double-byte character, and
// has been through the ANSI code page's best-fit mapping.
#include "launcher/FatalError.h"
#include "launcher/Launcher.h"
#include "logging/ErrorLog.h"
#include "logging/LogBootstrap.h"
#include "logging/LogFlush.h"
#include "platform/Native.h"
#include "platform/ProcessEnd.h"
#include "platform/Windows/Process.h"

#include <csignal>
#include <windows.h>

namespace {

// The program loads with kernel32, ntdll and the C runtime alone; log4cxx and the system's COM
// and window libraries are bound at their first call (the build delay-loads them).
constexpr wchar_t kLog4cxxLibrary[] = L"" TAXLINK_LOG4CXX_LIBRARY;
// What the loader ends a start with when a library the program imports is missing.
constexpr UINT kLibraryNotFound = 0xC0000135; // STATUS_DLL_NOT_FOUND

const taxlink::LauncherServices& Services() {
    static taxlink::Log4cxxErrorLog errors;
    static const taxlink::LauncherServices services{
        taxlink::native::Process(),   taxlink::native::Com(),    taxlink::native::Text(),
        taxlink::native::Resources(), taxlink::native::Notice(), &errors};
    return services;
}

// In the 32-bit build each module unwinds with its own copy of the runtime, so an exception
// that the engine lets out of Run never reaches the launcher's handler: the engine's runtime
// aborts instead. That abort ends the process as the caught exception does.
void OnAbort(int) {
    Services().errors->Error("AppRun's Run ended with an abort: an exception it let out (whose "
                             "text the engine's own runtime keeps), or its own call of abort");
    taxlink::ShowFatalError(Services(), taxlink::kEngineFaultMessage);
    taxlink::native::EndProcess(taxlink::kExitEngineFault);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCode) {
    taxlink::native::RestrictLibrarySearch(); // before any library is loaded
    if (!taxlink::native::LoadBesideProgram(kLog4cxxLibrary)) {
        taxlink::native::SayNotLoaded(kLog4cxxLibrary);
        ExitProcess(kLibraryNotFound);
    }
    taxlink::Log4cxxConfigurator configurator(taxlink::native::SharedLogFile());
    const taxlink::LoggingServices logging{taxlink::native::LoggingPlatform(),
                                           taxlink::native::LoggingFileSystem(),
                                           taxlink::native::Clock(), configurator};
    taxlink::SetupProcessLogging(logging); // before COM is touched
    // Threads that the engine leaves logging must not hang the end of the process.
    taxlink::native::GuardProcessEnd(taxlink::FlushProcessLogging);
    std::signal(SIGABRT, OnAbort);
    taxlink::native::EndProcess(taxlink::RunLauncher(Services(), showCode));
}
