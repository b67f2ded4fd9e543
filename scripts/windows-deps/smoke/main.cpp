// Logs a few narrow messages, some in the ANSI code page, through a
// configuration file, so that run.sh can check the bytes in the log files.
#include <clocale>
#include <cstdio>
#include <string>

#include <log4cxx/file.h>
#include <log4cxx/logger.h>
#include <log4cxx/propertyconfigurator.h>

int main(int argc, char** argv) {
    // The launcher does the same first: narrow text is in the ANSI code page.
    const char* locale = std::setlocale(LC_ALL, "");
    std::printf("locale: %s\n", locale ? locale : "(null)");

    const char* config = argc > 1 ? argv[1] : "x.properties";
    log4cxx::PropertyConfigurator::configure(log4cxx::File(config));
    auto logger = log4cxx::Logger::getLogger("smoke");

    // Keep in step with the table in run.sh.
    LOG4CXX_INFO(logger, "ascii plain text");
    // CP932: U+8868 U+793A (the first has 0x5C, a backslash, as trail byte),
    // U+65E5 U+672C U+8A9E, half-width katakana U+FF71 (one byte).
    LOG4CXX_INFO(logger, "mixed \x95\x5c\x8e\xa6 \x93\xfa\x96\x7b\x8c\xea \xb1");
    // More characters than log4cxx decodes in one go (255).
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "\x95\x5c";
    LOG4CXX_INFO(logger, "long " << many);
    return 0;
}
