// The launcher without its logging bootstrap: the user's locale set (as the bootstrap must set
// it), log4cxx configured from an existing properties file, then the same course into the same
// engine. Timed against the launcher as a whole, it shows what the bootstrap (folder lookup,
// ownership and existence tests, the comparison with the file already there) adds.
// It ends as the launcher does (EndProcess): a return from main would add the libraries'
// teardown, which the launcher never pays.
#include "launcher/Launcher.h"
#include "platform/CommandLine.h"
#include "platform/Native.h"
#include "platform/ProcessEnd.h"
#include "platform/Unix/ProgramResources.h"
#include "resources/EmbeddedResources.h"

#include <log4cxx/file.h>
#include <log4cxx/propertyconfigurator.h>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROPERTIES_FILE [arguments...]\n", argv[0]);
        return 2;
    }
    std::setlocale(LC_ALL, "");
    log4cxx::PropertyConfigurator::configure(log4cxx::File(argv[1]));
    taxlink::FormedCommandLine process(
        taxlink::FormCommandLine(argc, argv, taxlink::AnsiLeadBytes()));
    taxlink::posix::PosixCom com(taxlink::ApplicationComServers());
    taxlink::posix::EmbeddedStringTable resources(taxlink::EmbeddedStrings(),
                                                  taxlink::kEmbeddedStringLanguage);
    const taxlink::LauncherServices services{process, com, taxlink::native::Text(), resources,
                                             taxlink::native::Notice()};
    taxlink::native::EndProcess(taxlink::RunLauncher(services, taxlink::kShowDefault));
}
