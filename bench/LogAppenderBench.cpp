// Records per second through the generated configuration (the shared rolling appender) against
// log4cxx's own RollingFileAppender with the same properties: one process each, interleaved in
// rounds, each starting from an empty folder, so that both roll the same number of times.
//   taxlink_log_bench FOLDER [records] [rounds]
#include "logging/LogBootstrap.h"
#include "logging/LogConfigurator.h"
#include "logging/LogProperties.h"
#include "platform/Native.h"

#include <log4cxx/helpers/properties.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/propertyconfigurator.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/Unix/Owners.h"

#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace taxlink;

enum class Appender { Shared, Plain };

// Logs `records` engine-like records and gives the rate.
double Rate(const fs::path& folder, Appender appender, long records) {
    const std::string file = (folder / "Bench.1.0.0Log_20260101.txt").string();
    const std::vector<LogProperty> properties = AsLog4cxxProperties(
        LogPropertiesFor(MbString(file.c_str())), std::u16string(file.begin(), file.end()));
    if (appender == Appender::Shared) {
        Log4cxxConfigurator(native::SharedLogFile()).ConfigureFromProperties(properties);
    } else { // log4cxx's own class, the shared one never registered in this process
        log4cxx::helpers::Properties set;
        for (const LogProperty& property : properties) {
            const std::string value =
                property.key == "log4j.appender.tAppender"
                    ? std::string("org.apache.log4j.rolling.RollingFileAppender")
                    : std::string(property.value.begin(), property.value.end()); // ASCII
            log4cxx::LogString key, decoded;
            log4cxx::helpers::Transcoder::decode(property.key, key);
            log4cxx::helpers::Transcoder::decode(value, decoded);
            set.setProperty(key, decoded);
        }
        log4cxx::PropertyConfigurator::configure(set);
    }
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("bench");
    const auto started = std::chrono::steady_clock::now();
    for (long i = 0; i < records; ++i)
        LOG4CXX_INFO(logger,
                     "Run: commandLine=/opt/taxlink/TaxLink --mark=record" << i << " showCode=10");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    log4cxx::LogManager::shutdown();
    return static_cast<double>(records) / took.count();
}

#ifndef _WIN32
// In a child of its own: the shared class, once registered, would stay for the process.
double RateInChild(const fs::path& folder, Appender appender, long records) {
    int pipe_[2];
    if (pipe(pipe_) != 0)
        return 0;
    const posix::UniqueFd reading(pipe_[0]);
    const posix::UniqueFd writing(pipe_[1]);
    const pid_t child = fork();
    if (child == 0) {
        const double rate = Rate(folder, appender, records);
        const ssize_t written = write(pipe_[1], &rate, sizeof rate);
        _exit(written == sizeof rate ? 0 : 1);
    }
    double rate = 0;
    if (read(pipe_[0], &rate, sizeof rate) != sizeof rate)
        rate = 0;
    waitpid(child, nullptr, 0);
    return rate;
}
#endif

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [records] [rounds]\n", argv[0]);
        return 2;
    }
    const fs::path base = fs::path(argv[1]) / "taxlink-log-bench";
    const long records = argc > 2 ? std::atol(argv[2]) : 100000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
#ifdef _WIN32
    // Under wine a child per run is a whole start: the program runs one kind per call instead.
    const char* only = std::getenv("TAXLINK_BENCH_ONLY");
    const Appender kind = only && std::string(only) == "plain" ? Appender::Plain : Appender::Shared;
    fs::remove_all(base);
    fs::create_directories(base);
    std::printf("%s %.0f records/s\n", kind == Appender::Plain ? "plain" : "shared",
                Rate(base, kind, records));
    fs::remove_all(base);
    (void)rounds;
#else
    for (int round = 1; round <= rounds; ++round) {
        double rates[2];
        for (const Appender kind : {Appender::Plain, Appender::Shared}) {
            fs::remove_all(base);
            fs::create_directories(base);
            rates[kind == Appender::Shared] = RateInChild(base, kind, records);
        }
        fs::remove_all(base);
        std::printf("round %d: plain %.0f records/s, shared %.0f records/s, ratio %.3f\n", round,
                    rates[0], rates[1], rates[1] / rates[0]);
    }
#endif
    return 0;
}
