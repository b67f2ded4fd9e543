// The Linux entry, standing in for WinMain, and the program's composition root: every service
// the program uses is the platform's own, made here and handed down. The command line is formed
// from the process's arguments as Windows would keep it, and the show code is "show default".
#include "launcher/Launcher.h"
#include "logging/ErrorLog.h"
#include "logging/LogBootstrap.h"
#include "logging/LogFlush.h"
#include "platform/CommandLine.h"
#include "platform/Native.h"
#include "platform/ProcessEnd.h"
#include "platform/Unix/ExecutablePath.h"
#include "platform/Unix/ProcessStart.h"
#include "platform/Unix/ProgramResources.h"
#include "resources/EmbeddedResources.h"

namespace {

void AtEntry(int, char**, char**) {
    taxlink::posix::FillStandardDescriptors();
}

} // namespace

// Before any library's initialiser, which may already open a file that would then take a closed
// standard descriptor.
extern "C" __attribute__((section(".preinit_array"),
                          used)) void (*const taxlinkAtEntry)(int, char**, char**) = AtEntry;

int main(int argc, char** argv) {
    // Before anything may change the current folder, against which a relative start resolves.
    taxlink::posix::RememberStartPath();
    taxlink::Log4cxxConfigurator configurator(taxlink::native::SharedLogFile());
    const taxlink::LoggingServices logging{taxlink::native::LoggingPlatform(),
                                           taxlink::native::LoggingFileSystem(),
                                           taxlink::native::Clock(), configurator};
    taxlink::SetupProcessLogging(logging); // before COM is touched
    // Threads that the engine leaves logging must not break the end of the process.
    taxlink::native::GuardProcessEnd(taxlink::FlushProcessLogging);
    taxlink::FormedCommandLine process(
        taxlink::FormCommandLine(argc, argv, taxlink::AnsiLeadBytes()));
    // The string table and the classes of the manifest that the program carries as data.
    taxlink::posix::PosixCom com(taxlink::ApplicationComServers());
    taxlink::posix::EmbeddedStringTable resources(taxlink::EmbeddedStrings(),
                                                  taxlink::kEmbeddedStringLanguage);
    taxlink::Log4cxxErrorLog errors;
    const taxlink::LauncherServices services{
        process, com, taxlink::native::Text(), resources, taxlink::native::Notice(), &errors};
    // The exit status carries the engine's 32-bit result; the kernel keeps its low 8 bits.
    taxlink::native::EndProcess(taxlink::RunLauncher(services, taxlink::kShowDefault));
}
