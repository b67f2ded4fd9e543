// Recording fakes for the launcher's platform seams. Every call that matters to the launcher's
// course lands in one event log, so tests can assert the order of steps and releases.
#pragma once

#include "contract/AppRunContract.h"
#include "launcher/LauncherServices.h"
#include "platform/CommandLine.h"
#include "platform/Native.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace taxlink::testing {

using EventLog = std::vector<std::string>;

using FakeProcess = FormedCommandLine;

// A process that keeps its command line in UTF-16 too, as Windows does; it counts how often
// the multibyte one is asked for.
class FakeWideProcess final : public ProcessApi {
  public:
    FakeWideProcess(std::string narrow, std::u16string wide)
        : narrow_(std::move(narrow)), wide_(std::move(wide)) {}
    const char* CommandLine() override {
        ++narrowReads;
        return narrow_.c_str();
    }
    const char16_t* WideCommandLine() override { return wide_.c_str(); }

    int narrowReads = 0;

  private:
    std::string narrow_;
    std::u16string wide_;
};

class FakeEngine final : public IAppRun {
  public:
    FakeEngine(EventLog& log, std::int32_t result) : log_(log), result_(result) {}

    HResult TAXLINK_COMCALL QueryInterface(const Guid&, void** object) override {
        *object = nullptr;
        return kENoInterface;
    }
    std::uint32_t TAXLINK_COMCALL AddRef() override { return ++references; }
    std::uint32_t TAXLINK_COMCALL Release() override {
        log_.push_back("Release");
        return --references;
    }
    std::int32_t TAXLINK_COMCALL Run(Bstr commandLine, std::int32_t showCode) override {
        log_.push_back("Run");
        if (throws)
            throw std::runtime_error("engine fault");
        receivedLine = commandLine ? std::u16string(commandLine) : std::u16string();
        receivedNull = commandLine == nullptr;
        receivedShowCode = showCode;
        return result_;
    }

    std::uint32_t references = 0;
    bool throws = false; // Run breaks the contract with an exception
    std::u16string receivedLine;
    bool receivedNull = false;
    std::int32_t receivedShowCode = 0;

  private:
    EventLog& log_;
    std::int32_t result_;
};

class FakeCom final : public ComApi {
  public:
    FakeCom(EventLog& log, FakeEngine& engine) : log_(log), engine_(engine) {}

    HResult initializeResult = kSOk;
    HResult createResult = kSOk;
    bool handsOutObject = true; // false: a success that leaves the object null
    Guid requestedClsid{};
    Guid requestedIid{};
    std::uint32_t requestedContext = 0;
    bool requestedOuter = false;
    int liveStrings = 0;
    bool allocationFails = false;
    std::vector<std::uint32_t> allocatedLengths;

    HResult Initialize() override {
        log_.push_back("Initialize");
        return initializeResult;
    }
    void Uninitialize() override { log_.push_back("Uninitialize"); }
    HResult CreateInstance(const Guid& clsid, ComUnknown* outer, std::uint32_t context,
                           const Guid& iid, void** object) override {
        log_.push_back("CreateInstance");
        requestedClsid = clsid;
        requestedIid = iid;
        requestedContext = context;
        requestedOuter = outer != nullptr;
        if (Failed(createResult) || !handsOutObject) {
            *object = nullptr;
            return createResult;
        }
        engine_.AddRef();
        *object = static_cast<IAppRun*>(&engine_);
        return createResult;
    }
    std::string loaderSaid; // what CreationFailure answers
    std::string CreationFailure() override { return loaderSaid; }
    Bstr AllocString(const char16_t* source, std::uint32_t length) override {
        log_.push_back("AllocString");
        if (allocationFails)
            return nullptr;
        auto* text = new char16_t[length + 1]();
        if (source)
            std::memcpy(text, source, length * sizeof(char16_t));
        ++liveStrings;
        allocatedLengths.push_back(length);
        return text;
    }
    void FreeString(Bstr text) override {
        if (!text)
            return;
        log_.push_back("FreeString");
        --liveStrings;
        delete[] text;
    }

  private:
    EventLog& log_;
    FakeEngine& engine_;
};

// Widens bytes one to one, or fails on request: enough for the launcher's own logic.
class FakeText final : public TextApi {
  public:
    int failAfterCalls = -1; // the call number from which conversions give 0
    int calls = 0;

    int MultiByteToWide(const char* source, int sourceLength, char16_t* target,
                        int targetRoom) override {
        if (failAfterCalls >= 0 && calls++ >= failAfterCalls)
            return 0;
        const int n = sourceLength < 0 ? static_cast<int>(std::strlen(source)) + 1 : sourceLength;
        if (targetRoom == 0)
            return n;
        if (targetRoom < n)
            return 0;
        for (int i = 0; i < n; ++i)
            target[i] = static_cast<unsigned char>(source[i]);
        return n;
    }
    int WideToMultiByte(const char16_t* source, int sourceLength, char* target,
                        int targetRoom) override {
        return native::Text().WideToMultiByte(source, sourceLength, target, targetRoom);
    }
};

// String-table blocks handed out as the test lays them out; the neutral-language lookup can
// be made to miss.
class FakeResources final : public ResourceApi {
  public:
    std::vector<char16_t> block;
    std::uint16_t blockNumber = 0;
    bool neutralFinds = true;

    ResourceBlock FindStringBlock(std::uint16_t number, std::uint16_t) override {
        return neutralFinds ? FindStringBlock(number) : ResourceBlock{};
    }
    ResourceBlock FindStringBlock(std::uint16_t number) override {
        if (number != blockNumber || block.empty())
            return {};
        return {block.data(), block.size() * sizeof(char16_t)};
    }
};

class RecordingNotice final : public NoticeApi {
  public:
    explicit RecordingNotice(EventLog& log) : log_(log) {}

    WindowHandle activeWindow = nullptr;
    std::string text;
    bool captionWasNull = false;
    std::uint32_t style = 0;
    int shown = 0;

    WindowHandle ActiveWindow() override { return activeWindow; }
    int ShowMessageBox(WindowHandle owner, const char* message, const char* caption,
                       std::uint32_t boxStyle) override {
        log_.push_back("Notice");
        ownerPassed = owner;
        text = message;
        captionWasNull = caption == nullptr;
        style = boxStyle;
        ++shown;
        return 1;
    }
    WindowHandle ownerPassed = nullptr;

  private:
    EventLog& log_;
};

// The fakes every launcher test needs; fixtures add the process and the text conversion.
// Keeps each error record, and its place among the other calls.
class RecordingErrorLog final : public ErrorLogApi {
  public:
    explicit RecordingErrorLog(EventLog& log) : log_(log) {}
    void Error(const std::string& text) override {
        log_.push_back("Error");
        records.push_back(text);
    }
    std::vector<std::string> records;

  private:
    EventLog& log_;
};

struct FakeLauncherParts {
    EventLog log;
    FakeEngine engine{log, 0};
    FakeCom com{log, engine};
    FakeResources resources;
    RecordingNotice notice{log};
};

} // namespace taxlink::testing
