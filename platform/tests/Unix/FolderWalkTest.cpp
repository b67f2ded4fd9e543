// The descriptor walk over the user's folders, on a temporary tree: what it opens, what it
// refuses, what it makes.
#include "platform/Unix/FolderWalk.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace taxlink::posix {
namespace {

using testing::TempFolder;

// The lstat call reports a link's own mode rather than its target's, and 07777 keeps the set-id
// and sticky bits beside the permissions. A path that can't be read gives 0, so a comparison with
// 0700u also fails when the folder is missing.
mode_t ModeOf(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

struct WalkCase {
    const char* name;
    std::function<void(const TempFolder&)> make; // the tree below the folder walked from
    const char* relative;
    bool create;
    Reached reached;
};

class WalkUserFoldersOn : public ::testing::TestWithParam<WalkCase> {};

TEST_P(WalkUserFoldersOn, OpensRefusesOrMakes) {
    const TempFolder root;
    // The starting folder gets a known owner-only mode, so that a refusal can only come from what
    // the case put below it.
    ASSERT_EQ(chmod(root.Path().c_str(), 0700), 0);
    GetParam().make(root);
    // O_PATH gives a descriptor that locates the folder without opening it for reading; that is
    // enough to start a walk from and to call fstat on.
    const UniqueFd top(open(root.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(top);
    const WalkedFolder walked = WalkUserFolders(top.Get(), GetParam().relative, GetParam().create);
    EXPECT_EQ(walked.reached, GetParam().reached);
    // A descriptor must come with Opened and with nothing else: Absent and Refused both have to
    // leave it empty.
    EXPECT_EQ(static_cast<bool>(walked.fd), GetParam().reached == Reached::Opened);
    if (GetParam().reached != Reached::Opened)
        return;
    // The descriptor is the folder the path names now.
    struct stat held;
    struct stat named;
    ASSERT_EQ(fstat(walked.fd.Get(), &held), 0);
    ASSERT_EQ(stat((root.Path() + "/" + GetParam().relative).c_str(), &named), 0);
    EXPECT_EQ(held.st_ino, named.st_ino);
}

// Makes each level of the relative path and gives each one the same mode. For "a/b" the first pass
// ends at the slash at 1 and makes a; the second starts at 2, finds no further slash, stops at the
// length 3 and makes a/b; then at is 4 and the loop ends.
void Folders(const TempFolder& root, const std::string& relative, mode_t mode = 0700) {
    std::string path = root.Path();
    std::size_t at = 0;
    while (at <= relative.size()) {
        const std::size_t slash = std::min(relative.find('/', at), relative.size());
        path += "/" + relative.substr(at, slash - at);
        mkdir(path.c_str(), 0700);
        // The process's umask cuts the mode given to mkdir, so 0757 could arrive as 0755 and no
        // longer be writable by others. The chmod call sets the exact bits.
        chmod(path.c_str(), mode);
        at = slash + 1;
    }
}

// Write access for the group or for others is enough for a refusal, while read access for all is
// not. A file in the way counts as Absent even when folders may be made, and ".." is refused
// although it would only lead back to the start.
const WalkCase kWalkCases[] = {
    {"Existing", [](const TempFolder& r) { Folders(r, "a/b"); }, "a/b", false, Reached::Opened},
    {"ItselfWhenEmpty", [](const TempFolder&) {}, "", false, Reached::Opened},
    {"MissingNotMade", [](const TempFolder& r) { Folders(r, "a"); }, "a/b/c", false,
     Reached::Absent},
    {"MissingMade", [](const TempFolder& r) { Folders(r, "a"); }, "a/b/c", true, Reached::Opened},
    {"AFileInTheWay",
     [](const TempFolder& r) { close(open((r / "a").c_str(), O_CREAT | O_WRONLY, 0600)); }, "a/b",
     true, Reached::Absent},
    {"ALinkToAFolderOfTheUsers",
     [](const TempFolder& r) {
         // The target is an owner-only folder that would be opened under its own name, so the link
         // itself is the only reason left to refuse.
         Folders(r, "real");
         ASSERT_EQ(symlink((r / "real").c_str(), (r / "a").c_str()), 0);
     },
     "a", false, Reached::Refused},
    {"OthersCanWrite", [](const TempFolder& r) { Folders(r, "a", 0757); }, "a", false,
     Reached::Refused},
    {"TheGroupCanWrite", [](const TempFolder& r) { Folders(r, "a", 0770); }, "a", false,
     Reached::Refused},
    {"ReadableByAll", [](const TempFolder& r) { Folders(r, "a", 0755); }, "a", false,
     Reached::Opened},
    {"ALinkDeeper",
     [](const TempFolder& r) {
         // The link stands in the middle of "a/b/c" and c doesn't exist. With making allowed, the
         // walk must stop at b instead of making c through the link inside a/real.
         Folders(r, "a/real");
         ASSERT_EQ(symlink((r / "a/real").c_str(), (r / "a/b").c_str()), 0);
     },
     "a/b/c", true, Reached::Refused},
    {"DotDot", [](const TempFolder& r) { Folders(r, "a"); }, "a/..", false, Reached::Refused},
};

INSTANTIATE_TEST_SUITE_P(Cases, WalkUserFoldersOn, ::testing::ValuesIn(kWalkCases),
                         [](const auto& p) { return std::string(p.param.name); });

// What the walk makes is the user's alone, whatever the process's umask lets through.
TEST(WalkUserFolders, MakesOwnerOnlyFolders) {
    const TempFolder root;
    ASSERT_EQ(chmod(root.Path().c_str(), 0700), 0);
    // With no umask, the modes on disk are exactly those the walk asked for. The umask belongs to
    // the whole process, so it is put back before the first assertion that could leave the test.
    const mode_t old = umask(0);
    const UniqueFd top(open(root.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const WalkedFolder walked = WalkUserFolders(top.Get(), "x/y", true);
    umask(old);
    ASSERT_EQ(walked.reached, Reached::Opened);
    EXPECT_EQ(ModeOf(root / "x"), 0700u);
    EXPECT_EQ(ModeOf(root / "x/y"), 0700u);
}

// The documents folder is made only below a folder of the user's; an existing one must also be
// writable by no one else.
TEST(OpenDocumentsFolder, MakesBelowTheUsersFolderAndChecksAnExistingOne) {
    const TempFolder root;
    ASSERT_EQ(chmod(root.Path().c_str(), 0700), 0);
    EXPECT_EQ(OpenDocumentsFolder(root / "Documents", false).reached, Reached::Absent);
    EXPECT_FALSE(testing::Exists(root / "Documents"));
    // Both Documents and deeper are missing here, so one call has to make two levels.
    EXPECT_EQ(OpenDocumentsFolder(root / "Documents/deeper", true).reached, Reached::Opened);
    EXPECT_EQ(ModeOf(root / "Documents"), 0700u);
    ASSERT_EQ(chmod((root / "Documents/deeper").c_str(), 0777), 0);
    EXPECT_EQ(OpenDocumentsFolder(root / "Documents/deeper", false).reached, Reached::Refused);
    EXPECT_EQ(OpenDocumentsFolder("relative/Documents", true).reached, Reached::Refused);
}

TEST(OpenDocumentsFolder, NothingIsMadeBelowAnotherUsersFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder away needs the superuser";
    const TempFolder root;
    // The superuser could write in this folder whatever its mode, so the refusal has to come from
    // comparing the owner, not from a failed system call.
    ASSERT_EQ(chown(root.Path().c_str(), 61999, 61999), 0);
    EXPECT_EQ(OpenDocumentsFolder(root / "Documents", true).reached, Reached::Refused);
    EXPECT_FALSE(testing::Exists(root / "Documents"));
}

TEST(MakeFolderPath, MakesEveryMissingLevel) {
    const TempFolder root;
    EXPECT_TRUE(MakeFolderPath(root / "p/q/r"));
    EXPECT_TRUE(testing::IsFolder(root / "p/q/r"));
    EXPECT_EQ(ModeOf(root / "p/q"), 0700u);
    EXPECT_TRUE(MakeFolderPath(root / "p/q/r")); // there already
    EXPECT_FALSE(MakeFolderPath("relative/path"));
}

} // namespace
} // namespace taxlink::posix
