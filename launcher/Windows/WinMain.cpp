// The Windows entry and the program's composition root: every service the program uses is the
// platform's own, made here and handed down. The command line is read with GetCommandLineA, never
// from the arguments string the start-up code passes: that one lacks the program's name and is
// misread when the first argument begins with a double-byte character.
#include "launcher/Launcher.h"
#include "logging/LogBootstrap.h"
#include "platform/Native.h"
#include "platform/Windows/Process.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCode) {
    taxlink::Log4cxxConfigurator configurator(taxlink::native::SharedLogFile());
    const taxlink::LoggingServices logging{taxlink::native::LoggingPlatform(),
                                           taxlink::native::LoggingFileSystem(),
                                           taxlink::native::Text(), configurator};
    taxlink::SetupProcessLogging(logging); // before COM is touched
    const taxlink::LauncherServices services{taxlink::native::Process(), taxlink::native::Com(),
                                             taxlink::native::Text(), taxlink::native::Resources(),
                                             taxlink::native::Notice()};
    return taxlink::RunLauncher(services, showCode);
}
