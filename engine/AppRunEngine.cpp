#include "engine/AppRunEngine.h"

#include "base/WideText.h"
#include "contract/AppRunContract.h"
#include "contract/InProcessServer.h"
#include "platform/CommandLine.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

namespace taxlink::engine {

namespace {

// The first argument after the program's name that begins with `option`, as the C runtime
// reads the line: the option's text inside the program's name or inside another argument does
// not count.
const std::string* FindOption(const std::vector<std::string>& arguments, std::string_view option) {
    const auto found =
        std::find_if(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                     [option](const std::string& a) { return a.rfind(option, 0) == 0; });
    return found == arguments.end() ? nullptr : &*found;
}

// The number after `option=` (decimal or 0x hex, taken as 32 bits); none when it is missing or
// does not parse.
std::optional<std::int32_t> NumberOption(const std::vector<std::string>& arguments,
                                         std::string_view option) {
    const std::string* found = FindOption(arguments, option);
    if (!found)
        return std::nullopt;
    const char* digits = found->c_str() + option.size();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(digits, &end, 0);
    if (end == digits || errno == ERANGE)
        return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

std::int32_t RequestedExitCode(const std::string& commandLine) {
    return NumberOption(ParseCommandLine(commandLine), "--exit-code=").value_or(0);
}

std::int32_t RequestedRunRecords(const std::string& commandLine) {
    return NumberOption(ParseCommandLine(commandLine), "--log-run=").value_or(1);
}

MisbehaviourSwitches RequestedMisbehaviour(const std::string& commandLine) {
    const std::vector<std::string> arguments = ParseCommandLine(commandLine);
    MisbehaviourSwitches switches;
    switches.throwOut = FindOption(arguments, "--throw") != nullptr;
    switches.logThread = FindOption(arguments, "--log-thread") != nullptr;
    switches.exitProcess = NumberOption(arguments, "--exit-process=");
    switches.exitRuntime = NumberOption(arguments, "--exit=");
    switches.exitOnThread = NumberOption(arguments, "--exit-process-on-thread=");
    switches.exitThread = NumberOption(arguments, "--exit-thread=");
    return switches;
}

std::string Utf16ToUtf8(const char16_t* text, std::size_t units) {
    std::string out;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// One record through the process's log4cxx configuration, made by the program before the
// engine was loaded.
void LogRun(const char16_t* commandLine, std::size_t units, std::int32_t showCode) {
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("AppRun");
    LOG4CXX_INFO(logger,
                 L"Run: commandLine="
                     << ToWideString(std::u16string_view(commandLine ? commandLine : u"", units))
                     << L" showCode=" << showCode);
}

void LogTick(std::uint64_t number) {
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("AppRun.Thread");
    LOG4CXX_INFO(logger, L"tick " << number);
}

void LogReturn(std::int32_t result) {
    const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("AppRun");
    LOG4CXX_INFO(logger, L"Run: returning " << result);
}

namespace {

// A thread that logs without pause and is never joined: it is still writing when Run returns
// or the process is ended. Run waits until its first record is written.
void StartLoggingThread() {
    std::promise<void> started;
    std::future<void> first = started.get_future();
    std::thread([started = std::move(started)]() mutable {
        LogTick(0);
        started.set_value();
        for (std::uint64_t n = 1;; ++n)
            LogTick(n);
    }).detach();
    first.wait();
}

std::string HexResult(std::int32_t hr) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

std::size_t BstrLength(Bstr text) {
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes / sizeof(char16_t);
}

class AppRun final : public CountedObject<AppRun, IAppRun, kIidIAppRun> {
  public:
    std::int32_t TAXLINK_COMCALL Run(Bstr commandLine, std::int32_t showCode) override {
        const std::size_t units = BstrLength(commandLine);
        const std::string line = Utf16ToUtf8(commandLine, units);
        for (std::int32_t n = RequestedRunRecords(line), i = 0; i < std::max(n, 1); ++i)
            LogRun(commandLine, units, showCode);
        std::string record = "commandLine=" + line + "\nshowCode=" + std::to_string(showCode) +
                             "\napartment=" + (ThreadHasApartment() ? "1" : "0") + "\n";
        // Asked for by the tests of a manifest that lists further libraries.
        if (const char* create = std::getenv("APPRUN_ENGINE_CREATE_SAMPLE"); create && *create)
            record += "sampleComponent=" + HexResult(CreateSampleComponent()) + "\n";
        WriteRecord(record);
        const std::int32_t result = RequestedExitCode(line);
        // Ways an engine can break the contract, for the tests of how the program still ends.
        const MisbehaviourSwitches misbehave = RequestedMisbehaviour(line);
        if (misbehave.logThread)
            StartLoggingThread();
        if (misbehave.throwOut)
            throw std::runtime_error("the sample engine was asked to throw");
        if (misbehave.exitProcess || misbehave.exitRuntime)
            LogReturn(misbehave.exitProcess.value_or(*misbehave.exitRuntime));
        if (misbehave.exitProcess)
            EndProcessNow(*misbehave.exitProcess);
        if (misbehave.exitOnThread) {
            LogReturn(*misbehave.exitOnThread);
            std::thread([code = *misbehave.exitOnThread] { EndProcessNow(code); }).join();
        }
        if (misbehave.exitRuntime)
            std::exit(*misbehave.exitRuntime);
        if (misbehave.exitThread) {
            LogReturn(*misbehave.exitThread);
            EndThreadNow(*misbehave.exitThread);
        }
        if (misbehave.logThread)
            LogReturn(result);
        return result;
    }
};

ClassFactory<AppRun> factory;

} // namespace

} // namespace taxlink::engine

extern "C" TAXLINK_ENGINE_EXPORT HRESULT TAXLINK_COMCALL DllGetClassObject(REFCLSID clsid,
                                                                           REFIID iid,
                                                                           void** object) {
    return taxlink::ServeClassObject(clsid, taxlink::kClsidAppRun, taxlink::engine::factory, iid,
                                     object);
}

// The engine keeps no count of its objects, so it never offers to be unloaded.
extern "C" TAXLINK_ENGINE_EXPORT taxlink::HResult TAXLINK_COMCALL DllCanUnloadNow() {
    return taxlink::kSFalse;
}
