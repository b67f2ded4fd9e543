// The program's own string table on Linux: the data the program carries, handed down to the
// platform's resource layer as the entry hands it.
#include "launcher/FatalError.h"
#include "launcher/tests/FakeLauncherPlatform.h"
#include "launcher/tests/ProgramTexts.h"
#include "platform/Native.h"
#include "platform/Unix/ProgramResources.h"
#include "resources/EmbeddedResources.h"

#include <gtest/gtest.h>

namespace taxlink {
namespace {

TEST(ProgramStringTable, Holds10010And10020InTheNeutralLookup) {
    testing::EventLog log;
    testing::FakeProcess process("");
    testing::RecordingNotice notice(log);
    posix::EmbeddedStringTable resources(EmbeddedStrings(), kEmbeddedStringLanguage);
    const LauncherServices services{process, native::Com(), native::Text(), resources, notice};
    MbString text;
    ASSERT_TRUE(LoadStringResource(services, 10010, text));
    EXPECT_EQ(text, MbString(testing::kMessage10010));
    EXPECT_FALSE(LoadStringResource(services, 10011, text));
    ASSERT_TRUE(LoadStringResource(services, 10020, text));
    EXPECT_EQ(text, MbString(testing::kMessage10020));
}

} // namespace
} // namespace taxlink
