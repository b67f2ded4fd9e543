#include "engine/AppRunEngine.h"

#include "launcher/AppRunContract.h"
#include "platform/CommandLine.h"
#include "platform/WideText.h"

#include <log4cxx/logger.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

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

std::size_t BstrLength(Bstr text) {
    if (!text)
        return 0;
    std::uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes / sizeof(char16_t);
}

class AppRun final : public IAppRun {
  public:
    HResult TAXLINK_COMCALL QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return kEPointer;
        if (iid == kIidIUnknown || iid == kIidIAppRun) {
            *object = static_cast<IAppRun*>(this);
            AddRef();
            return kSOk;
        }
        *object = nullptr;
        return kENoInterface;
    }

    std::uint32_t TAXLINK_COMCALL AddRef() override { return ++references_; }

    std::uint32_t TAXLINK_COMCALL Release() override {
        const std::uint32_t left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    std::int32_t TAXLINK_COMCALL Run(Bstr commandLine, std::int32_t showCode) override {
        const std::size_t units = BstrLength(commandLine);
        const std::string line = Utf16ToUtf8(commandLine, units);
        LogRun(commandLine, units, showCode);
        WriteRecord("commandLine=" + line + "\nshowCode=" + std::to_string(showCode) +
                    "\napartment=" + (ThreadHasApartment() ? "1" : "0") + "\n");
        return RequestedExitCode(line);
    }

  private:
    ~AppRun() = default;
    std::atomic<std::uint32_t> references_{0};
};

// The class object lives as long as the library; it counts no references.
class AppRunFactory final : public ComClassFactory {
  public:
    HResult TAXLINK_COMCALL QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return kEPointer;
        if (iid == kIidIUnknown || iid == kIidIClassFactory) {
            *object = static_cast<ComClassFactory*>(this);
            return kSOk;
        }
        *object = nullptr;
        return kENoInterface;
    }
    std::uint32_t TAXLINK_COMCALL AddRef() override { return 2; }
    std::uint32_t TAXLINK_COMCALL Release() override { return 1; }

    HResult TAXLINK_COMCALL CreateInstance(ComUnknown* outer, const Guid& iid,
                                           void** object) override {
        if (!object)
            return kEPointer;
        *object = nullptr;
        if (outer)
            return kClassENoAggregation;
        auto* engine = new (std::nothrow) AppRun;
        if (!engine)
            return kEOutOfMemory;
        engine->AddRef();
        const HResult hr = engine->QueryInterface(iid, object);
        engine->Release();
        return hr;
    }

    HResult TAXLINK_COMCALL LockServer(std::int32_t) override { return kSOk; }
};

AppRunFactory factory;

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
