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
#include "platform/Unix/ProgramResources.h"
#include "resources/EmbeddedResources.h"

int main(int argc, char** argv) {
    taxlink::Log4cxxConfigurator configurator(taxlink::native::SharedLogFile());
    const taxlink::LoggingServices logging{taxlink::native::LoggingPlatform(),
                                           taxlink::native::LoggingFileSystem(),
                                           taxlink::native::Text(), configurator};
    taxlink::SetupProcessLogging(logging); // before COM is touched
    // Threads that the engine leaves logging must not break the end of the process.
    taxlink::native::GuardProcessEnd(taxlink::FlushProcessLogging);
    taxlink::FormedCommandLine process(
        taxlink::FormCommandLine(argc, argv, taxlink::AnsiLeadBytes()));
    // The string table and the manifest that the program carries as data.
    taxlink::posix::PosixCom com(taxlink::ApplicationManifest());
    taxlink::posix::EmbeddedStringTable resources(taxlink::EmbeddedStrings(),
                                                  taxlink::kEmbeddedStringLanguage);
    taxlink::Log4cxxErrorLog errors;
    const taxlink::LauncherServices services{
        process, com, taxlink::native::Text(), resources, taxlink::native::Notice(), &errors};
    // The exit status carries the engine's 32-bit result; the kernel keeps its low 8 bits.
    taxlink::native::EndProcess(taxlink::RunLauncher(services, taxlink::kShowDefault));
}
