// The replace-by-rename algorithm over recording steps: what it asks of the platform and in
// which order, for every way a step can go.
#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace taxlink {
namespace {

using Steps = std::vector<std::string>;
using Created = ReplaceSteps::Created;

// Each step appends an entry to steps before it answers from the public settings, so a step that
// fails is still on record. RandomValue adds none; its effect shows in the suffix of the create
// entry that follows.
class RecordingSteps final : public ReplaceSteps {
  public:
    bool mayReplace = true;
    // An empty list therefore means that the first name tried is free.
    std::vector<Created> creations; // one per attempt; Yes once they run out
    bool writes = true;
    bool moves = true;
    Steps steps;

    bool TargetMayBeReplaced() override {
        steps.push_back("may");
        return mayReplace;
    }
    // Predictable in place of random: attempts 0, 1 and 2 give 0xA0, 0xA1 and 0xA2, so the
    // expected suffixes can be written out as constants.
    std::uint64_t RandomValue(int attempt) override {
        return 0xA0u + static_cast<std::uint64_t>(attempt);
    }
    // created_ counts the calls. With creations {Taken, Failed} the first call gives Taken, the
    // second Failed, and a third would give Yes.
    Created CreateTemporary(const std::string& suffix) override {
        steps.push_back("create " + suffix);
        const std::size_t made = created_++;
        return made < creations.size() ? creations[made] : Created::Yes;
    }
    bool WriteAndClose(std::string_view content) override {
        steps.push_back("write " + std::string(content));
        return writes;
    }
    bool MoveOverTarget() override {
        steps.push_back("move");
        return moves;
    }
    void RemoveTemporary() override { steps.push_back("remove"); }

  private:
    std::size_t created_ = 0;
};

// The suffixes of attempts 0, 1 and 2: the recorder's value as sixteen lower-case hex digits,
// padded with zeros.
const std::string kFirst = "create .00000000000000a0.tmp";
const std::string kSecond = "create .00000000000000a1.tmp";
const std::string kThird = "create .00000000000000a2.tmp";

// The first four settings after the name go into the recorder; replaced and steps are what must
// come out.
struct Case {
    const char* name;
    bool mayReplace;
    std::vector<Created> creations;
    bool writes;
    bool moves;
    bool replaced;
    Steps steps;
};

// A remove is expected only once a temporary exists: after a failed write or a failed move, but
// not after a refused target or a failed creation. A successful move leaves nothing to remove.
// Taken leads to another name, while Failed ends the attempts at once.
const Case kCases[] = {
    {"Replaced", true, {}, true, true, true, {"may", kFirst, "write x", "move"}},
    {"ReadOnlyTargetIsLeftAlone", false, {}, true, true, false, {"may"}},
    {"TakenNamesAreTriedAgain",
     true,
     {Created::Taken, Created::Taken},
     true,
     true,
     true,
     {"may", kFirst, kSecond, kThird, "write x", "move"}},
    {"ACreationThatFailsStops",
     true,
     {Created::Taken, Created::Failed},
     true,
     true,
     false,
     {"may", kFirst, kSecond}},
    {"AFailedWriteRemovesTheTemporary",
     true,
     {},
     false,
     true,
     false,
     {"may", kFirst, "write x", "remove"}},
    {"AFailedMoveRemovesTheTemporary",
     true,
     {},
     true,
     false,
     false,
     {"may", kFirst, "write x", "move", "remove"}},
};

class ReplaceCourse : public ::testing::TestWithParam<Case> {};

TEST_P(ReplaceCourse, AsksThePlatformInOrder) {
    const Case& c = GetParam();
    RecordingSteps steps;
    steps.mayReplace = c.mayReplace;
    steps.creations = c.creations;
    steps.writes = c.writes;
    steps.moves = c.moves;
    // The result and the full list of entries are both compared, so an extra, absent or misplaced
    // step fails the case even when the result is right.
    EXPECT_EQ(ReplaceByRename(steps, "x"), c.replaced);
    EXPECT_EQ(steps.steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceCourse, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Every name taken: a few tries, then nothing is written.
TEST(ReplaceByRename, GivesUpAfterEightTakenNames) {
    RecordingSteps steps;
    // Exactly eight: a ninth attempt would get Yes from the recorder, and the write and move after
    // it would make the call succeed. The nine entries are one "may" and eight creates, the last
    // for attempt 7, hence a7.
    steps.creations.assign(8, Created::Taken);
    EXPECT_FALSE(ReplaceByRename(steps, "x"));
    ASSERT_EQ(steps.steps.size(), 9u);
    EXPECT_EQ(steps.steps.back(), "create .00000000000000a7.tmp");
}

TEST(TemporarySuffix, IsSixteenHexDigitsBetweenDots) {
    // Zero shows that leading zeros are kept. The second value uses each hex digit once, which
    // shows the order, highest digit first, and the lower case.
    EXPECT_EQ(TemporarySuffix(0), ".0000000000000000.tmp");
    EXPECT_EQ(TemporarySuffix(0xFEDCBA9876543210ull), ".fedcba9876543210.tmp");
}

} // namespace
} // namespace taxlink
