// The test support's own rule for starts that wine could not create: what it retries must be
// wine's failure alone, never a start of the program's that went wrong.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace taxlink::testing {
namespace {

const std::string kWinesFailure = "err:virtual:virtual_alloc_first_teb wine: failed to map the "
                                  "shared user data: c0000018\n";

struct SeenCase {
    const char* name;
    bool finished;
    std::int64_t exitCode;
    std::string errorOutput;
    bool programRan;
    bool errorOutputSeen;
    bool notCreated;
    std::uint32_t createError = 0;
};

void PrintTo(const SeenCase& c, std::ostream* os) {
    *os << c.name;
}

class WineFailure : public ::testing::TestWithParam<SeenCase> {};

TEST_P(WineFailure, IsToldFromTheProgramsOwn) {
    const SeenCase& c = GetParam();
    ChildResult result;
    result.finished = c.finished;
    result.exitCode = c.exitCode;
    result.errorOutput = c.errorOutput;
    result.createError = c.createError;
    EXPECT_EQ(WineCouldNotCreate({result, c.programRan, c.errorOutputSeen}), c.notCreated);
}

const SeenCase kSeenCases[] = {
    {"WinesMessage", true, 1, kWinesFailure, false, true, true},
    {"WinesMessageInCrLf", true, 1, "err:virtual:x wine: failed\r\n", false, true, true},
    {"WithWinesOtherLines", true, 1, "fixme:ntdll:x\n" + kWinesFailure + "\n", false, true, true},
    {"UnseenOutputNoRecord", true, 1, "", false, false, true},
    {"UnseenOutputWithRecord", true, 1, "", true, false, false},
    {"RecordPresent", true, 1, kWinesFailure, true, true, false},
    {"SeenButEmpty", true, 1, "", false, true, false},
    {"OtherExitCode", true, 5, kWinesFailure, false, true, false},
    {"UnseenOtherExitCode", true, 0xC0000005, "", false, false, false},
    {"Success", true, 0, kWinesFailure, false, true, false},
    {"Stopped", false, 1, kWinesFailure, false, true, false},
    {"Log4cxxSpoke", true, 1, kWinesFailure + "log4cxx: No appender could be found\n", false, true,
     false},
    {"TheNotice", true, 1, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\n" + kWinesFailure, false, true,
     false},
    {"WinesChannelsWithoutItsMessage", true, 1, "fixme:ntdll:x\n", false, true, false},
    {"CreateProcessFailed", false, 0, "", false, false, true, 1359},
    {"CreateProcessFailedButARecord", false, 0, "", true, false, false, 1359},
};

INSTANTIATE_TEST_SUITE_P(Cases, WineFailure, ::testing::ValuesIn(kSeenCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Only what wine could not create is started again, once, and every start keeps its result.
TEST(StartAtOnce, StartsAgainOnlyWhatWineCouldNotCreate) {
    std::vector<int> startsOf(4, 0);
    const std::vector<ChildResult> results = StartAtOnce(
        4,
        [&](int i) {
            ChildResult result;
            result.finished = true;
            // Start 1 fails as wine does, the first time; start 3 is a failure of its own.
            const bool first = ++startsOf[static_cast<std::size_t>(i)] == 1;
            result.exitCode = i == 1 && first ? 1 : i == 3 ? 1 : 0;
            result.errorOutput = i == 1 && first ? kWinesFailure : i == 3 ? "boom\n" : "";
            return result;
        },
        [] {
            return std::vector<bool>{true, false, true, false};
        });
#ifdef _WIN32 // a child's stderr is not the parent's to see there: start 3 looks like wine's
    EXPECT_EQ(startsOf, (std::vector<int>{1, 2, 1, 2}));
#else
    EXPECT_EQ(startsOf, (std::vector<int>{1, 2, 1, 1}));
#endif
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[1].exitCode, 0);
    EXPECT_EQ(results[3].exitCode, 1);
}

} // namespace
} // namespace taxlink::testing
