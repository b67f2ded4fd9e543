#include "engine/AppRunEngine.h"

#include "contract/AppRunContract.h"
#include "engine/InProcessServer.h"
#include "platform/CommandLine.h"
#include "base/WideText.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace taxlink::engine {

std::int32_t RequestedExitCode(const std::string& commandLine) {
    static constexpr std::string_view kOption = "--exit-code=";
    // An argument of its own after the program's name, as the C runtime reads the line: the
    // option's text inside the program's name or inside another argument does not count.
    const std::vector<std::string> arguments = ParseCommandLine(commandLine);
    const auto option =
        std::find_if(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(),
                     [](const std::string& a) { return a.rfind(kOption, 0) == 0; });
    if (option == arguments.end())
        return 0;
    const char* digits = option->c_str() + kOption.size();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(digits, &end, 0);
    if (end == digits || errno == ERANGE)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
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

namespace {

constexpr HResult kClassEClassNotAvailable = MakeHResult(0x80040111);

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
        LogRun(commandLine, units, showCode);
        std::string record = "commandLine=" + line + "\nshowCode=" + std::to_string(showCode) +
                             "\napartment=" + (ThreadHasApartment() ? "1" : "0") + "\n";
        // Asked for by the tests of a manifest that lists further libraries.
        if (const char* create = std::getenv("APPRUN_ENGINE_CREATE_SAMPLE"); create && *create)
            record += "sampleComponent=" + HexResult(CreateSampleComponent()) + "\n";
        WriteRecord(record);
        return RequestedExitCode(line);
    }
};

ClassFactory<AppRun> factory;

} // namespace

} // namespace taxlink::engine

extern "C" TAXLINK_ENGINE_EXPORT taxlink::HResult TAXLINK_COMCALL
DllGetClassObject(const taxlink::Guid& clsid, const taxlink::Guid& iid, void** object) {
    using namespace taxlink;
    if (!object)
        return kEPointer;
    *object = nullptr;
    if (clsid != kClsidAppRun)
        return engine::kClassEClassNotAvailable;
    return engine::factory.QueryInterface(iid, object);
}

// The engine keeps no count of its objects, so it never offers to be unloaded.
extern "C" TAXLINK_ENGINE_EXPORT taxlink::HResult TAXLINK_COMCALL DllCanUnloadNow() {
    return taxlink::kSFalse;
}
