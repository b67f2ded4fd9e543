// The Linux entry, standing in for WinMain: the command line is formed from the process's
// arguments as Windows would keep it, and the show code is "show default".
#include "launcher/Launcher.h"
#include "logging/LogBootstrap.h"
#include "logging/LogFlush.h"
#include "platform/CommandLine.h"
#include "platform/Native.h"
#include "platform/ProcessEnd.h"

int main(int argc, char** argv) {
    taxlink::SetupProcessLogging(); // before COM is touched
    // Threads that the engine leaves logging must not break the end of the process.
    taxlink::native::GuardProcessEnd(taxlink::FlushProcessLogging);
    taxlink::FormedCommandLine process(
        taxlink::FormCommandLine(argc, argv, taxlink::AnsiLeadBytes()));
    const taxlink::LauncherServices services{process, taxlink::native::Com(),
                                             taxlink::native::Text(), taxlink::native::Resources(),
                                             taxlink::native::Notice()};
    // The exit status carries the engine's 32-bit result; the kernel keeps its low 8 bits.
    taxlink::native::EndProcess(taxlink::RunLauncher(services, taxlink::kShowDefault));
}
