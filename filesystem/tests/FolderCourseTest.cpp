// One case table over the fake and the platform's own layer: the fake stands for the system in
// the other tests, so it is held to what the system does here.
#include "filesystem/Folders.h"

#include "filesystem/tests/FakeFileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace taxlink {
namespace {

// A file system to run the cases over, with a folder of its own to work in. Paths are given
// relative to that folder, components separated by backslashes.
class World {
  public:
    // The tests own a world through a unique_ptr to this base, so without a virtual destructor the
    // derived members, such as the native world's temporary folder, would not be destroyed
    // properly.
    virtual ~World() = default;
    virtual FileSystemApi& Api() = 0;
    // False makes the tests skip the cases whose names hold a trail byte of 0x5C, since such a
    // layer would take that byte for something else.
    virtual bool WritesCodePage932() const = 0;
    virtual void MakeFolder(const std::string& path) = 0;
    virtual void MakeFile(const std::string& path) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // The path in the system's own form, under the world's folder.
    virtual std::string Path(const std::string& relative) const = 0;
};

class FakeWorld final : public World {
  public:
    // The base folder has to be there first: the tree creation looks upwards for an existing
    // parent, and for a target such as "a" that parent is C:\work.
    FakeWorld() { fs_.entries[kBase] = kAttributeDirectory; }
    FileSystemApi& Api() override { return fs_; }
    bool WritesCodePage932() const override { return true; }
    void MakeFolder(const std::string& path) override {
        // Adds this one entry and none for its parents, so a case has to list "a" before "a\\b".
        fs_.entries[Path(path)] = kAttributeDirectory;
    }
    void MakeFile(const std::string& path) override { fs_.entries[Path(path)] = kAttributeArchive; }
    bool IsFolder(const std::string& path) override {
        const auto found = fs_.entries.find(Path(path));
        // A missing path and a file both give false; Exists tells them apart.
        return found != fs_.entries.end() && (found->second & kAttributeDirectory);
    }
    bool Exists(const std::string& path) override { return fs_.entries.count(Path(path)) != 0; }
    std::string Path(const std::string& relative) const override {
        return std::string(kBase) + "\\" + relative;
    }

  private:
    static constexpr const char* kBase = "C:\\work";
    testing::FakeFileSystem fs_;
};

class NativeWorld final : public World {
  public:
    FileSystemApi& Api() override { return native::FileSystem(); }
    bool WritesCodePage932() const override {
        // Asks about 0x95 because it is the first byte of kHyo, the name the code page cases are
        // built on.
        return AnsiLeadBytes().IsLead(static_cast<unsigned char>(0x95));
    }
    void MakeFolder(const std::string& path) override { testing::MakeFolderOrFail(Path(path)); }
    void MakeFile(const std::string& path) override { testing::WriteFile(Path(path)); }
    bool IsFolder(const std::string& path) override { return testing::IsFolder(Path(path)); }
    bool Exists(const std::string& path) override { return testing::Exists(Path(path)); }
    // Only texts without lead bytes are converted: the cases that have them need code page 932,
    // whose systems separate with the backslash.
    std::string Path(const std::string& relative) const override {
        std::string path = folder_ / relative;
        // On a host that separates with a slash, "a\\b\\c" becomes a/b/c. The replacement goes
        // byte by byte, so it would also turn the second byte of kHyo into a slash.
        if (testing::kSeparator != '\\')
            std::replace(path.begin(), path.end(), '\\', testing::kSeparator);
        return path;
    }

  private:
    testing::TempFolder folder_;
};

struct WorldKind {
    const char* name;
    // A factory, not a world: the table is built once and its elements are copied into the test
    // parameters, while each test needs a file system of its own.
    std::function<std::unique_ptr<World>()> make;
};

// googletest finds this by argument-dependent lookup and shows the name in its messages in place
// of the object's raw bytes.
void PrintTo(const WorldKind& kind, std::ostream* os) {
    *os << kind.name;
}

const WorldKind kWorlds[] = {
    {"Fake", [] { return std::make_unique<FakeWorld>(); }},
    {"Native", [] { return std::make_unique<NativeWorld>(); }},
};

struct TreeCase {
    const char* name;
    std::vector<std::string> folders; // there beforehand
    std::vector<std::string> files;   // there beforehand
    // Passed on with any trailing separator it has, while the lists below name the folder without
    // it.
    std::string target;
    // The expected return value. It is false both for a folder that was already there and for a
    // file in the way; the two lists after it tell these apart.
    bool created;
    std::vector<std::string> foldersAfter;
    std::vector<std::string> missingAfter;
    bool needsCodePage932;
};

void PrintTo(const TreeCase& c, std::ostream* os) {
    *os << c.name;
}

// 表 is 0x95 0x5C in code page 932: its trail byte has the backslash's value.
const std::string kHyo = "\x95\x5C";

// Uses kHyo during initialization, so it must stay below it in this file. TrailBytesOnEveryLevel
// is the bytes 78 95 5C 5C 95 5C 5C 95 5C: only those at offsets 3 and 6 separate, and a split at
// every 5C would also cut at 2, 5 and 8.
const TreeCase kTreeCases[] = {
    {"MissingParentsFromTheTopDown", {}, {}, "a\\b\\c", true, {"a", "a\\b", "a\\b\\c"}, {}, false},
    {"OneTrailingSeparator", {"a"}, {}, "a\\b\\", true, {"a\\b"}, {}, false},
    {"ExistingFolderIsNotCreated", {"a"}, {}, "a", false, {"a"}, {}, false},
    {"ExistingTreeIsNotCreated", {"a", "a\\b"}, {}, "a\\b", false, {"a\\b"}, {}, false},
    {"FileInTheWayStopsAtOnce", {}, {"a"}, "a\\b\\c", false, {}, {"a\\b"}, false},
    {"FileAsTheTarget", {}, {"a"}, "a", false, {}, {}, false},
    {"TrailByteName", {}, {}, kHyo, true, {kHyo}, {}, true},
    {"TrailByteNameWithTrailingSeparator", {}, {}, kHyo + "\\", true, {kHyo}, {}, true},
    {"UnderATrailByteFolder", {}, {}, kHyo + "\\sub", true, {kHyo, kHyo + "\\sub"}, {}, true},
    {"TrailBytesOnEveryLevel",
     {},
     {},
     "x" + kHyo + "\\" + kHyo + "\\" + kHyo,
     true,
     {"x" + kHyo, "x" + kHyo + "\\" + kHyo, "x" + kHyo + "\\" + kHyo + "\\" + kHyo},
     {},
     true},
    {"TrailByteFileInTheWay", {}, {kHyo}, kHyo + "\\sub", false, {}, {kHyo + "\\sub"}, true},
};

class FolderTreeOnEveryLayer : public ::testing::TestWithParam<std::tuple<WorldKind, TreeCase>> {};

TEST_P(FolderTreeOnEveryLayer, CreatesWhatIsMissingAndSaysWhetherItMadeTheFolder) {
    const auto& [kind, c] = GetParam();
    const std::unique_ptr<World> world = kind.make();
    // Stands before anything is made, because GTEST_SKIP returns from the test.
    if (c.needsCodePage932 && !world->WritesCodePage932())
        GTEST_SKIP() << "the layer does not write code page 932";
    for (const std::string& folder : c.folders)
        world->MakeFolder(folder);
    for (const std::string& file : c.files)
        world->MakeFile(file);

    // The result is checked first, then the state through the world's own lookups, so that a wrong
    // return value and a wrong tree show up separately.
    EXPECT_EQ(CreateFolderTree(world->Path(c.target).c_str(), world->Api()), c.created);
    for (const std::string& folder : c.foldersAfter)
        EXPECT_TRUE(world->IsFolder(folder)) << folder;
    for (const std::string& path : c.missingAfter)
        EXPECT_FALSE(world->Exists(path)) << path;
    // A file that blocked the creation must not have been turned into a folder.
    for (const std::string& file : c.files)
        EXPECT_FALSE(world->IsFolder(file)) << file;
}

// Two worlds by eleven cases give 22 tests.
INSTANTIATE_TEST_SUITE_P(Cases, FolderTreeOnEveryLayer,
                         ::testing::Combine(::testing::ValuesIn(kWorlds),
                                            ::testing::ValuesIn(kTreeCases)),
                         [](const auto& p) {
                             // Gives names such as Fake_OneTrailingSeparator. googletest accepts
                             // only letters, digits and underscores here and needs each name to be
                             // unique, which binds the names in both tables.
                             return std::string(std::get<0>(p.param).name) + "_" +
                                    std::get<1>(p.param).name;
                         });

struct ExistsCase {
    const char* name;
    std::string path;
    bool exists;
    bool needsCodePage932;
};

void PrintTo(const ExistsCase& c, std::ostream* os) {
    *os << c.name;
}

// The paths refer to what the test body makes: f.txt, sub and, where possible, kHyo. The last case
// is the bytes 95 5C 5C: the folder is there, but with a separator after its name it is not found.
const ExistsCase kExistsCases[] = {
    {"File", "f.txt", true, false},
    {"Folder", "sub", true, false},
    {"Missing", "missing", false, false},
    {"UnderAFile", "f.txt\\x", false, false},
    {"TrailByteFolder", kHyo, true, true},
    {"TrailByteFolderWithTrailingSeparator", kHyo + "\\", false, true},
};

class PathExistsOnEveryLayer : public ::testing::TestWithParam<std::tuple<WorldKind, ExistsCase>> {
};

TEST_P(PathExistsOnEveryLayer, FindsFilesAndFoldersAlike) {
    const auto& [kind, c] = GetParam();
    const std::unique_ptr<World> world = kind.make();
    if (c.needsCodePage932 && !world->WritesCodePage932())
        GTEST_SKIP() << "the layer does not write code page 932";
    world->MakeFile("f.txt");
    world->MakeFolder("sub");
    // Cases without trail bytes still run on a layer that fails this check, and there the path
    // conversion would damage the name.
    if (world->WritesCodePage932())
        world->MakeFolder(kHyo);
    EXPECT_EQ(PathExists(world->Path(c.path).c_str(), world->Api()), c.exists);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathExistsOnEveryLayer,
                         ::testing::Combine(::testing::ValuesIn(kWorlds),
                                            ::testing::ValuesIn(kExistsCases)),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) + "_" +
                                    std::get<1>(p.param).name;
                         });

} // namespace
} // namespace taxlink
