#include "launcher/Launcher.h"

#include "FakeLauncherPlatform.h"
#include "contract/AppRunContract.h"
#include "text/HResultError.h"

#include <gtest/gtest.h>

namespace taxlink {
namespace {

using testing::EventLog;

struct LauncherFixture : ::testing::Test, testing::FakeLauncherParts {
    testing::FakeProcess process{"\"C:\\Program Files\\TaxLink.exe\"  a  \"b c\""};
    testing::FakeText text;
    LauncherServices services{process, com, text, resources, notice};
};

struct CourseCase {
    const char* name;
    HResult initialize;
    HResult create;
    std::int32_t run;
    std::int32_t exitCode;
    EventLog events;
    bool objectMissing = false; // creation succeeds without handing out an object
};

class LauncherCourse : public LauncherFixture, public ::testing::WithParamInterface<CourseCase> {};

// The whole course, in order: what is called, what is released when, and the exit code.
TEST_P(LauncherCourse, FollowsTheStepsAndReleasesInOrder) {
    const CourseCase& c = GetParam();
    testing::FakeEngine runEngine(log, c.run);
    testing::FakeCom runCom(log, runEngine);
    runCom.initializeResult = c.initialize;
    runCom.createResult = c.create;
    runCom.handsOutObject = !c.objectMissing;
    const LauncherServices s{process, runCom, text, resources, notice};

    EXPECT_EQ(RunLauncher(s, 7), c.exitCode);
    EXPECT_EQ(log, c.events);
    EXPECT_EQ(runCom.liveStrings, 0);
    EXPECT_EQ(runEngine.references, 0u);
}

const EventLog kRan = {"Initialize", "CreateInstance", "AllocString", "Run",
                       "FreeString", "Release",        "Uninitialize"};

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherCourse,
    ::testing::Values(
        CourseCase{"ApartmentFails", kEFail, kSOk, 0, 1, {"Initialize"}},
        CourseCase{"ApartmentChangedMode", MakeHResult(0x80010106), kSOk, 0, 1, {"Initialize"}},
        CourseCase{"AlreadyInitialised", kSFalse, kSOk, 0, 0, kRan},
        CourseCase{"CreationFails",
                   kSOk,
                   kRegdbEClassNotReg,
                   0,
                   -1,
                   {"Initialize", "CreateInstance", "Notice", "Uninitialize"}},
        CourseCase{"NoInterface",
                   kSOk,
                   kENoInterface,
                   0,
                   -1,
                   {"Initialize", "CreateInstance", "Notice", "Uninitialize"}},
        CourseCase{"RunReturnsZero", kSOk, kSOk, 0, 0, kRan},
        CourseCase{"RunReturns42", kSOk, kSOk, 42, 42, kRan},
        CourseCase{"RunReturnsMinusOne", kSOk, kSOk, -1, -1, kRan},
        CourseCase{"RunReturnsEFail", kSOk, kSOk, kEFail, kEFail, kRan},
        CourseCase{"SuccessCodeOtherThanSOk", kSOk, kSFalse, 3, 3, kRan},
        // Nothing to call Run on: the same course as a failed creation.
        CourseCase{"SuccessWithoutAnObject",
                   kSOk,
                   kSOk,
                   0,
                   -1,
                   {"Initialize", "CreateInstance", "Notice", "Uninitialize"},
                   true}),
    [](const auto& p) { return std::string(p.param.name); });

struct FailureRecordCase {
    const char* name;
    HResult create;
    bool objectMissing;
    std::string loaderSaid;
    std::string record; // the one record written before the notice
};

class CreationFailureRecord : public LauncherFixture,
                              public ::testing::WithParamInterface<FailureRecordCase> {};

// A failed creation leaves one ERROR record with the result, its meaning and the loader's
// words, written before the notice; the notice and the exit code are as without it.
TEST_P(CreationFailureRecord, IsWrittenBeforeTheNotice) {
    const FailureRecordCase& c = GetParam();
    testing::RecordingErrorLog errors(log);
    com.createResult = c.create;
    com.handsOutObject = !c.objectMissing;
    com.loaderSaid = c.loaderSaid;
    const LauncherServices s{process, com, text, resources, notice, &errors};
    EXPECT_EQ(RunLauncher(s, 10), kExitEngineUnavailable);
    EXPECT_EQ(log, (EventLog{"Initialize", "CreateInstance", "Error", "Notice", "Uninitialize"}));
    EXPECT_EQ(errors.records, std::vector<std::string>{c.record});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreationFailureRecord,
    ::testing::Values(
        FailureRecordCase{"LibraryMissing", MakeHResult(0x8007007E), false,
                          "/opt/taxlink/libAppRunEngine.so is missing",
                          "AppRun could not be created: 0x8007007E (the engine's library, or a "
                          "library it needs, is missing): /opt/taxlink/libAppRunEngine.so is "
                          "missing"},
        FailureRecordCase{"OtherBitness", MakeHResult(0x800700C1), false,
                          "AppRunEngine.dll is a 32-bit (x86) image beside a 64-bit (x86-64) "
                          "program, which cannot load it",
                          "AppRun could not be created: 0x800700C1 (the engine's library is "
                          "damaged or of the other bitness): AppRunEngine.dll is a 32-bit (x86) "
                          "image beside a 64-bit (x86-64) program, which cannot load it"},
        FailureRecordCase{"ClassRefused", MakeHResult(0x80040111), false,
                          "libAppRunEngine.so: its DllGetClassObject refused class "
                          "{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}",
                          "AppRun could not be created: 0x80040111 (the engine's library does not "
                          "serve AppRun): libAppRunEngine.so: its DllGetClassObject refused class "
                          "{064F3C5B-4013-4F6B-8CC0-9F3232FA9BE8}"},
        FailureRecordCase{"NothingMoreSaid", MakeHResult(0x80004005), false, "",
                          "AppRun could not be created: 0x80004005 (a failure the COM runtime "
                          "gave)"},
        FailureRecordCase{"SuccessWithoutAnObject", kSOk, true, "",
                          "AppRun could not be created: 0x00000000 (a success without an "
                          "object)"}),
    [](const auto& p) { return std::string(p.param.name); });

// An exception out of Run is recorded with its text before its notice.
TEST_F(LauncherFixture, AnExceptionOutOfRunIsRecordedWithItsTextBeforeTheNotice) {
    testing::RecordingErrorLog errors(log);
    const LauncherServices s{process, com, text, resources, notice, &errors};
    engine.throws = true;
    EXPECT_EQ(RunLauncher(s, 10), kExitEngineFault);
    EXPECT_EQ(log, (EventLog{"Initialize", "CreateInstance", "AllocString", "Run", "FreeString",
                             "Error", "Notice", "Release", "Uninitialize"}));
    EXPECT_EQ(errors.records,
              std::vector<std::string>{"AppRun's Run let an exception out: engine fault"});
}

// An exception out of Run ends the course with a code of its own, after a notice, and still
// frees the line, releases the engine and closes the apartment.
TEST_F(LauncherFixture, AnExceptionOutOfRunGivesTheNoticeAndTheFaultCode) {
    engine.throws = true;
    EXPECT_EQ(RunLauncher(services, 10), kExitEngineFault);
    EXPECT_EQ(static_cast<std::uint32_t>(kExitEngineFault), 0x80010105u);
    EXPECT_EQ(log, (EventLog{"Initialize", "CreateInstance", "AllocString", "Run", "FreeString",
                             "Notice", "Release", "Uninitialize"}));
    EXPECT_EQ(notice.shown, 1);
    EXPECT_EQ(com.liveStrings, 0);
    EXPECT_EQ(engine.references, 0u);
}

TEST_F(LauncherFixture, HandsTheEngineTheWholeCommandLineAndTheShowCode) {
    EXPECT_EQ(RunLauncher(services, 3), 0);
    EXPECT_EQ(engine.receivedLine, u"\"C:\\Program Files\\TaxLink.exe\"  a  \"b c\"");
    EXPECT_EQ(engine.receivedShowCode, 3);
}

TEST_F(LauncherFixture, AsksForAppRunOnceWithoutAggregationInEveryServerContext) {
    RunLauncher(services, 10);
    EXPECT_EQ(com.requestedClsid, kClsidAppRun);
    EXPECT_EQ(com.requestedIid, kIidIAppRun);
    EXPECT_EQ(com.requestedContext, 0x17u);
    EXPECT_FALSE(com.requestedOuter);
    EXPECT_EQ(std::count(log.begin(), log.end(), "CreateInstance"), 1);
}

TEST_F(LauncherFixture, ANullCommandLineReachesTheEngineAsANullBstr) {
    EXPECT_EQ(RunEngine(services, static_cast<const char*>(nullptr), 10), 0);
    EXPECT_TRUE(engine.receivedNull);
    EXPECT_EQ(std::count(log.begin(), log.end(), "AllocString"), 0);
}

TEST_F(LauncherFixture, AFailedCommandLineConversionStopsBeforeRun) {
    text.failAfterCalls = 0;
    try {
        RunEngine(services, "x", 10);
        FAIL() << "no failure raised";
    } catch (const HResultError& error) {
        EXPECT_EQ(error.Code(), kEOutOfMemory);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "Run"), 0);
    EXPECT_EQ(engine.references, 0u); // the engine still goes as the failure leaves the scope
}

struct WideLineCase {
    const char* name;
    std::u16string line;
};

class WideCommandLine : public ::testing::Test,
                        public testing::FakeLauncherParts,
                        public ::testing::WithParamInterface<WideLineCase> {
  protected:
    testing::FakeText text;
};

// Where the process keeps its line in UTF-16, the engine gets that line unit for unit: nothing
// goes through the code page, whose best-fit mapping would turn a yen sign into a backslash
// (a path's structure), a soft hyphen into a hyphen (an argument into an option) and what it
// lacks into question marks.
TEST_P(WideCommandLine, ReachesTheEngineUnitForUnitWithoutTheCodePage) {
    testing::FakeWideProcess process("\"C:\\TaxLink.exe\" narrow", GetParam().line);
    text.failAfterCalls = 0; // any multibyte conversion fails the start
    const LauncherServices services{process, com, text, resources, notice};

    EXPECT_EQ(RunLauncher(services, 5), 0);
    EXPECT_EQ(engine.receivedLine, GetParam().line);
    EXPECT_FALSE(engine.receivedNull);
    EXPECT_EQ(engine.receivedShowCode, 5);
    EXPECT_EQ(process.narrowReads, 0);
    EXPECT_EQ(text.calls, 0);
    ASSERT_EQ(com.allocatedLengths.size(), 1u);
    EXPECT_EQ(com.allocatedLengths[0], GetParam().line.size());
    EXPECT_EQ(log, (EventLog{"Initialize", "CreateInstance", "AllocString", "Run", "FreeString",
                             "Release", "Uninitialize"}));
    EXPECT_EQ(com.liveStrings, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideCommandLine,
    ::testing::Values(
        WideLineCase{"Empty", u""},
        WideLineCase{"Ascii", u"\"C:\\Program Files\\TaxLink.exe\"  a  \"b c\""},
        WideLineCase{"YenSignAndAccent", u"C:\\a\u00A5b\\TaxLink.exe Caf\u00E9 a\u00A5b"},
        WideLineCase{"SoftHyphenBeforeAnOption", u"TaxLink.exe \u00AD-exit-code=7"},
        WideLineCase{"OutsideTheCodePage", u"C:\\\uD55C\uAD6D\\TaxLink.exe \U0001F600"},
        WideLineCase{"UnpairedSurrogate",
                     std::u16string(u"TaxLink.exe ") + char16_t{0xD800} + u"x"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LauncherFixture, AFailedWideCopyStopsBeforeRunAndReleasesTheEngine) {
    com.allocationFails = true;
    try {
        RunEngine(services, u"TaxLink.exe", 10);
        FAIL() << "no failure raised";
    } catch (const HResultError& error) {
        EXPECT_EQ(error.Code(), kEOutOfMemory);
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), "Run"), 0);
    EXPECT_EQ(engine.references, 0u);
}

TEST_F(LauncherFixture, ANullWideLineReachesTheEngineAsANullBstr) {
    EXPECT_EQ(RunEngine(services, static_cast<const char16_t*>(nullptr), 10), 0);
    EXPECT_TRUE(engine.receivedNull);
    EXPECT_EQ(std::count(log.begin(), log.end(), "AllocString"), 0);
}

// MultiByteToBstr with the fake conversion: the cases that the launcher's logic decides.
TEST_F(LauncherFixture, MultiByteToBstrMapsNullToNullAndEmptyToAnEmptyString) {
    EXPECT_FALSE(MultiByteToBstr(services, nullptr));
    const UniqueBstr empty = MultiByteToBstr(services, "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.Get()[0], u'\0');
}

TEST_F(LauncherFixture, MultiByteToBstrFreesAndRaisesWhenTheSecondConversionFails) {
    text.failAfterCalls = 1; // the measuring call works, the converting one does not
    EXPECT_THROW(MultiByteToBstr(services, "abc"), HResultError);
    EXPECT_EQ(com.liveStrings, 0);
}

// The real conversion and BSTR allocation of this platform, with code page 932 as the thread's
// code page (the test runs in a Shift-JIS locale environment, or under wine with 932).
TEST(MultiByteToBstrNative, ConvertsCodePage932TextToUtf16) {
    EventLog log;
    testing::FakeProcess process("");
    testing::FakeResources resources;
    testing::RecordingNotice notice(log);
    const LauncherServices services{process, native::Com(), native::Text(), resources, notice};

    const UniqueBstr text = MultiByteToBstr(services, "a\x95\x5C\x8E\xA6\\b");
    ASSERT_TRUE(text);
    EXPECT_EQ(std::u16string(text.Get()), u"a表示\\b");
    std::uint32_t byteLength;
    std::memcpy(&byteLength, reinterpret_cast<const char*>(text.Get()) - 4, 4);
    EXPECT_EQ(byteLength, 5u * 2);

    const UniqueBstr empty = MultiByteToBstr(services, "");
    ASSERT_TRUE(empty);
    std::memcpy(&byteLength, reinterpret_cast<const char*>(empty.Get()) - 4, 4);
    EXPECT_EQ(byteLength, 0u);
}

} // namespace
} // namespace taxlink
