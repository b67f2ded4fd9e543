// Entries that are neither files nor folders carry the device bit, so that callers can keep
// readers away from what never ends: a pipe, a socket, a device, or a link to one.
#include "filesystem/FileFind.h"
#include "platform/Native.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace taxlink {
namespace {

struct SpecialCase {
    const char* name;
    bool (*make)(const std::string& path);
    bool device;
};

class SpecialEntries : public ::testing::TestWithParam<SpecialCase> {};

// The bit is the same whether the name is searched for alone or listed by a wildcard.
TEST_P(SpecialEntries, CarryTheDeviceBitOnlyWhenNeitherFileNorFolder) {
    const testing::TempFolder folder;
    const std::string path = folder / "entry";
    ASSERT_TRUE(GetParam().make(path));
    for (const std::string& pattern : {path, folder / "ent?y"}) {
        IFileFind finder(native::FileSystem());
        ASSERT_TRUE(finder.StartSearch(pattern.c_str())) << pattern;
        finder.Advance();
        EXPECT_EQ(finder.HasAttributes(kAttributeDevice), GetParam().device) << pattern;
        EXPECT_FALSE(finder.HasAttributes(kAttributeDirectory)) << pattern;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialEntries,
    ::testing::Values(
        SpecialCase{"File", [](const std::string& p) { return testing::WriteFile(p), true; },
                    false},
        SpecialCase{"Fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; },
                    true},
        SpecialCase{"LinkToADevice",
                    [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; },
                    true},
        SpecialCase{"BrokenLink",
                    [](const std::string& p) { return symlink("missing", p.c_str()) == 0; },
                    false}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
