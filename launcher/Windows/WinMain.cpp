// The Windows entry. The command line is the process's own UTF-16 one (GetCommandLineW), never
// the arguments string the start-up code passes: that one lacks the program's name, is misread
// when the first argument begins with a double-byte character, and has been through the ANSI
// code page's best-fit mapping.
#include "launcher/Launcher.h"
#include "logging/LogBootstrap.h"
#include "platform/Native.h"
#include "platform/Windows/Process.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCode) {
    taxlink::SetupProcessLogging(); // before COM is touched
    const taxlink::LauncherServices services{taxlink::native::Process(), taxlink::native::Com(),
                                             taxlink::native::Text(), taxlink::native::Resources(),
                                             taxlink::native::Notice()};
    return taxlink::RunLauncher(services, showCode);
}
