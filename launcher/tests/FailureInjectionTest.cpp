// The launcher's course when its platform fails in the ways no real system can be made to on
// demand: activation failing with each code, a runtime that reports success without an object,
// a message box that cannot be shown, a string conversion that gives nothing, and command lines
// at the platform's length limit or with bytes the code page has no character for.
#include "launcher/Launcher.h"

#include "FakeLauncherPlatform.h"
#include "launcher/FatalError.h"

#include <gtest/gtest.h>

#include <climits>

namespace taxlink {
namespace {

using testing::EventLog;

const EventLog kNoticeCourse = {"Initialize", "CreateInstance", "Notice", "Uninitialize"};

// A COM runtime whose creation gives a chosen result and, on request, no object with it.
class ChosenCreation final : public ComApi {
  public:
    ChosenCreation(EventLog& log, testing::FakeEngine& engine) : fake_(log, engine), log_(log) {}

    HResult result = kSOk;
    bool giveObject = true;

    HResult Initialize() override { return fake_.Initialize(); }
    void Uninitialize() override { fake_.Uninitialize(); }
    HResult CreateInstance(const Guid& clsid, ComUnknown* outer, std::uint32_t context,
                           const Guid& iid, void** object) override {
        fake_.createResult = result;
        const HResult hr = fake_.CreateInstance(clsid, outer, context, iid, object);
        if (!giveObject && *object) {
            static_cast<IAppRun*>(*object)->Release();
            log_.pop_back(); // that Release is the fake runtime's own, not the launcher's
            *object = nullptr;
        }
        return hr;
    }
    Bstr AllocString(const char16_t* source, std::uint32_t length) override {
        return fake_.AllocString(source, length);
    }
    void FreeString(Bstr text) override { fake_.FreeString(text); }
    int LiveStrings() const { return fake_.liveStrings; }

  private:
    testing::FakeCom fake_;
    EventLog& log_;
};

struct ActivationCase {
    const char* name;
    HResult result;
    bool giveObject;
};

class ActivationFailure : public ::testing::TestWithParam<ActivationCase> {};

// Whatever the reason, and also when the runtime claims success but hands over no object: the
// notice, then -1, and the apartment is closed.
TEST_P(ActivationFailure, ShowsTheNoticeAndEndsWithMinusOne) {
    testing::FakeLauncherParts parts;
    ChosenCreation com(parts.log, parts.engine);
    com.result = GetParam().result;
    com.giveObject = GetParam().giveObject;
    testing::FakeProcess process("TaxLink.exe");
    testing::FakeText text;
    const LauncherServices services{process, com, text, parts.resources, parts.notice};

    EXPECT_EQ(RunLauncher(services, 10), -1);
    EXPECT_EQ(parts.log, kNoticeCourse);
    EXPECT_EQ(parts.notice.shown, 1);
    EXPECT_EQ(com.LiveStrings(), 0);
    EXPECT_EQ(parts.engine.references, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActivationFailure,
    ::testing::Values(ActivationCase{"NoAggregation", kClassENoAggregation, true},
                      ActivationCase{"AccessDenied", HResultFromWin32(kErrorAccessDenied), true},
                      ActivationCase{"LibraryMissing", HResultFromWin32(kErrorModNotFound), true},
                      ActivationCase{"NoClassObjectExport", HResultFromWin32(kErrorProcNotFound),
                                     true},
                      ActivationCase{"OutOfMemory", kEOutOfMemory, true},
                      ActivationCase{"NotInitialized", kCoENotInitialized, true},
                      ActivationCase{"MostNegative", MakeHResult(0x80000000), true},
                      ActivationCase{"SuccessWithoutAnObject", kSOk, false},
                      ActivationCase{"OtherSuccessWithoutAnObject", kSFalse, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A notice that cannot be shown returns as if it had been closed: the course goes on unchanged.
class UnavailableBox final : public NoticeApi {
  public:
    explicit UnavailableBox(EventLog& log) : log_(log) {}
    WindowHandle ActiveWindow() override { return nullptr; }
    int ShowMessageBox(WindowHandle, const char* text, const char*, std::uint32_t) override {
        log_.push_back("Notice");
        lastText = text;
        return 0;
    }
    std::string lastText;

  private:
    EventLog& log_;
};

TEST(UnavailableMessageBox, TheProcessStillEndsWithMinusOneAfterClosingTheApartment) {
    testing::FakeLauncherParts parts;
    parts.com.createResult = kRegdbEClassNotReg;
    UnavailableBox box(parts.log);
    testing::FakeProcess process("TaxLink.exe");
    testing::FakeText text;
    const LauncherServices services{process, parts.com, text, parts.resources, box};
    EXPECT_EQ(RunLauncher(services, 10), -1);
    EXPECT_EQ(parts.log, kNoticeCourse);
    EXPECT_FALSE(box.lastText.empty());
}

// A conversion of the resource text that gives nothing leaves the first part empty, so the
// fallback takes its place: the notice never starts with its line break.
class FailingWideToMulti final : public TextApi {
  public:
    int MultiByteToWide(const char* s, int n, char16_t* t, int room) override {
        return native::Text().MultiByteToWide(s, n, t, room);
    }
    int WideToMultiByte(const char16_t* s, int n, char* t, int room) override {
        if (failFirst-- > 0)
            return 0;
        return native::Text().WideToMultiByte(s, n, t, room);
    }
    int failFirst = 1;
};

TEST(ResourceConversionFailure, FallsBackToTheFixedText) {
    testing::FakeLauncherParts parts;
    testing::FakeProcess process("");
    // What the notice says when there is no string at all.
    testing::FakeResources none;
    ShowFatalError({process, parts.com, native::Text(), none, parts.notice}, 21);
    const std::string fallbackNotice = parts.notice.text;

    parts.resources.blockNumber = 2;
    parts.resources.block = {0, 0, 0, 0, 0, 4, u'f', u'i', u'v', u'e'}; // string 21
    FailingWideToMulti text;
    ShowFatalError({process, parts.com, text, parts.resources, parts.notice}, 21);
    EXPECT_EQ(parts.notice.shown, 2);
    EXPECT_EQ(parts.notice.text, fallbackNotice);
}

struct LineCase {
    const char* name;
    std::string line;        // code page 932
    std::u16string expected; // empty: only the properties below are checked
    std::size_t units;       // of the BSTR
};

std::string Repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

class NativeCommandLine : public ::testing::TestWithParam<LineCase> {};

// Through this platform's real conversion and BSTRs, with 932 as the thread's code page: the
// longest command line Windows keeps, and bytes 932 has no character for, each reach Run as a
// BSTR; nothing is thrown and nothing around an invalid byte is lost.
TEST_P(NativeCommandLine, ReachesTheEngineAsOneBstr) {
    testing::FakeLauncherParts parts;
    testing::FakeProcess process(GetParam().line);
    const LauncherServices services{process, native::Com(), native::Text(), parts.resources,
                                    parts.notice};
    const UniqueBstr bstr = MultiByteToBstr(services, GetParam().line.c_str());
    ASSERT_TRUE(bstr);
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(bstr.Get()) - 4, 4);
    const std::u16string received(bstr.Get(), bytes / 2);
    if (!GetParam().expected.empty()) {
        EXPECT_EQ(bytes, GetParam().units * 2);
        EXPECT_EQ(received, GetParam().expected);
    } else {
        EXPECT_NE(received.find(u" \u8868 z"), std::u16string::npos); // 表 after the invalid ones
        EXPECT_EQ(received.find(u'\0'), std::u16string::npos);
    }
    // The valid characters at both ends survive.
    EXPECT_EQ(received.front(), u'a');
    EXPECT_EQ(received.back(), u'z');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeCommandLine,
    ::testing::Values(
        LineCase{"Ascii32767", "a" + std::string(32765, 'x') + "z",
                 u"a" + std::u16string(32765, u'x') + u"z", 32767},
        // 32,767 characters, most of them double-byte: 65,532 bytes.
        LineCase{"DoubleByte32767", "a" + Repeated("\x95\x5C", 32765) + "z",
                 u"a" + std::u16string(32765, u'表') + u"z", 32767},
        // A lead byte before a byte that cannot follow it, a byte that is no character,
        // an unassigned pair: each gives one replacement character or more, never a failure.
        LineCase{"InvalidBytes", "a \x81\x20 \xA0 \xFD\xFE\xFF \x85\x40 \x95\x5C z", u"", 0}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
