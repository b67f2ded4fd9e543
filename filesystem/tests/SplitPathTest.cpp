/*
 * Pins down how a path is taken apart into drive, server, folder, name and extension, and what
 * happens when something is too long. ISplitPath cuts its input to 260 bytes and offers the parts
 * as C strings, while SplitPathParts and SplitWholePath report success and accept a larger part
 * limit as their last argument. A part over the limit is never shortened: the split as a whole
 * comes out empty, so callers cannot mistake a cut name for a real one.
 */
#include "filesystem/SplitPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace taxlink {
namespace {

const LeadByteTable kCp932 = LeadByteTable::CodePage932();

// The expected parts overlap: folderPath is drive followed by dir, fileName is fname followed by
// ext, and server is the drive of a network path without its two leading backslashes.
struct SplitCase {
    const char* name;
    const char* path;
    const char* drive;
    const char* server;
    const char* dir;
    const char* fname;
    const char* ext;
    const char* folderPath;
    const char* fileName;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

// The path member is not compared here, since a split that failed for length keeps its path while
// its parts are empty.
void ExpectSplit(const ISplitPath& split, const SplitCase& c) {
    EXPECT_STREQ(split.drive, c.drive);
    EXPECT_STREQ(split.server, c.server);
    EXPECT_STREQ(split.dir, c.dir);
    EXPECT_STREQ(split.fname, c.fname);
    EXPECT_STREQ(split.ext, c.ext);
    EXPECT_STREQ(split.folderPath, c.folderPath);
    EXPECT_STREQ(split.fileName, c.fileName);
}

class WindowsSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WindowsSplit, TakesThePathApart) {
    const ISplitPath split(GetParam().path, PathStyle::Windows, kCp932);
    EXPECT_STREQ(split.path, GetParam().path);
    ExpectSplit(split, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsSplit,
    ::testing::Values(
        SplitCase{"Full", "C:\\dir\\sub\\name.ext", "C:", "", "\\dir\\sub\\", "name", ".ext",
                  "C:\\dir\\sub\\", "name.ext"},
        SplitCase{"UnderRoot", "C:\\x", "C:", "", "\\", "x", "", "C:\\", "x"},
        SplitCase{"NetworkPath", "\\\\srv\\share\\dir\\name.txt", "\\\\srv", "srv",
                  "\\share\\dir\\", "name", ".txt", "\\\\srv\\share\\dir\\", "name.txt"},
        SplitCase{"NetworkShare", "\\\\srv\\share", "\\\\srv", "srv", "\\", "share", "",
                  "\\\\srv\\", "share"},
        SplitCase{"NetworkServerOnly", "\\\\srv", "", "", "", "srv", "", "", "srv"},
        SplitCase{"NetworkNothingAfter", "\\\\", "", "", "", "", "", "", ""},
        SplitCase{"NetworkServerWithSlashes", "\\\\srv/share/x", "\\\\srv/share/", "srv/share/", "",
                  "x", "", "\\\\srv/share/", "x"},
        SplitCase{"ForwardSlashesAreNoNetworkPath", "//srv/share", "", "", "//srv/", "share", "",
                  "//srv/", "share"},
        SplitCase{"NameOnly", "name", "", "", "", "name", "", "", "name"},
        SplitCase{"TwoDots", "dir\\archive.tar.gz", "", "", "dir\\", "archive.tar", ".gz", "dir\\",
                  "archive.tar.gz"},
        SplitCase{"FolderOnly", "C:\\dir\\", "C:", "", "\\dir\\", "", "", "C:\\dir\\", ""},
        SplitCase{"MixedSeparators", "C:\\a/b\\c/d.e", "C:", "", "\\a/b\\c/", "d", ".e",
                  "C:\\a/b\\c/", "d.e"},
        SplitCase{"DotInFolder", "a.b\\c", "", "", "a.b\\", "c", "", "a.b\\", "c"},
        SplitCase{"DotName", ".profile", "", "", "", "", ".profile", "", ".profile"},
        SplitCase{"DriveRelative", "C:name.txt", "C:", "", "", "name", ".txt", "C:", "name.txt"},
        SplitCase{"TrailByteInName", "C:\\\x95\x5C.txt", "C:", "", "\\", "\x95\x5C", ".txt", "C:\\",
                  "\x95\x5C.txt"},
        SplitCase{"TrailByteFolder", "C:\\\x95\x5C\\sub", "C:", "", "\\\x95\x5C\\", "sub", "",
                  "C:\\\x95\x5C\\", "sub"},
        // The second byte decides: a lead byte before a colon still makes a drive.
        SplitCase{"LeadByteBeforeColon", "\x95:\\x.y", "\x95:", "", "\\", "x", ".y", "\x95:\\",
                  "x.y"},
        SplitCase{"NetworkTrailByteServer", "\\\\\x95\x5C\\share\\x", "\\\\\x95\x5C", "\x95\x5C",
                  "\\share\\", "x", "", "\\\\\x95\x5C\\share\\", "x"},
        SplitCase{"Empty", "", "", "", "", "", "", "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

class PosixSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PosixSplit, KnowsOnlyTheSlash) {
    const ISplitPath split(GetParam().path, PathStyle::Posix, kCp932);
    ExpectSplit(split, GetParam());
}

// Without drives or a network form, C: and leading backslashes stay ordinary bytes of the folder
// or name. The lead-byte table still applies: in TrailByteName 0x95 takes the slash after it,
// which leaves only the first slash as a separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixSplit,
    ::testing::Values(
        SplitCase{"Full", "/home/u/name.ext", "", "", "/home/u/", "name", ".ext", "/home/u/",
                  "name.ext"},
        SplitCase{"UnderRoot", "/x", "", "", "/", "x", "", "/", "x"},
        SplitCase{"NoDrive", "C:/x", "", "", "C:/", "x", "", "C:/", "x"},
        SplitCase{"BackslashIsAName", "a\\b.c", "", "", "", "a\\b", ".c", "", "a\\b.c"},
        SplitCase{"NoNetworkForm", "\\\\srv\\share", "", "", "", "\\\\srv\\share", "", "",
                  "\\\\srv\\share"},
        SplitCase{"DoubleSlash", "//srv/share", "", "", "//srv/", "share", "", "//srv/", "share"},
        SplitCase{"FolderOnly", "/dir/", "", "", "/dir/", "", "", "/dir/", ""},
        SplitCase{"TrailByteName", "/\x95/x", "", "", "/", "\x95/x", "", "/", "\x95/x"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ISplitPath, NoPathLeavesEveryPartEmpty) {
    // A null path is accepted and read as an empty one; the members are still valid C strings.
    const ISplitPath split(nullptr, PathStyle::Windows, kCp932);
    EXPECT_STREQ(split.path, "");
    ExpectSplit(split, SplitCase{"", "", "", "", "", "", "", "", ""});
}

TEST(ISplitPath, APathLongerThan260BytesIsSplitAsItsFirst260) {
    // The folder takes 204 bytes and the whole path 308, so the cut at 260 falls inside the name:
    // 56 of its 100 letters remain and the extension is lost.
    const std::string folder = "C:\\" + std::string(200, 'd') + "\\";
    const std::string path = folder + std::string(100, 'n') + ".ext";
    const ISplitPath split(path.c_str(), PathStyle::Windows, kCp932);
    EXPECT_EQ(std::string(split.path), path.substr(0, 260));
    EXPECT_EQ(std::string(split.dir), folder.substr(2));
    EXPECT_EQ(std::string(split.fname), std::string(260 - folder.size(), 'n'));
    EXPECT_STREQ(split.ext, "");
}

// Each part holds at most 255 bytes: one byte more in any of them empties the whole split.
TEST(ISplitPath, EachPartTakesAtMost255Bytes) {
    // The separators count towards the folder and the dot towards the extension: 253 letters
    // between two backslashes make 255 bytes, as do a dot and 254 letters. The paths are kept near
    // 260 bytes so that the part limit decides and not the cut of the path. The 256-letter name
    // loses only its last byte, the e, to that cut.
    const struct {
        const char* part;
        std::string path;
        bool fits;
    } cases[] = {
        {"folder", "\\" + std::string(253, 'd') + "\\x", true},
        {"folder", "\\" + std::string(254, 'd') + "\\x", false},
        {"name", "C:\\" + std::string(255, 'n') + ".e", true},
        {"name", "C:\\" + std::string(256, 'n') + ".e", false},
        {"extension", "C:\\n." + std::string(254, 'e'), true},
        {"extension", "C:\\n." + std::string(255, 'e'), false},
    };
    for (const auto& c : cases) {
        const ISplitPath split(c.path.c_str(), PathStyle::Windows, kCp932);
        const std::size_t longest =
            std::max({std::strlen(split.dir), std::strlen(split.fname), std::strlen(split.ext)});
        // Each path here has a folder and a name, so both being empty can only mean that the split
        // was given up.
        EXPECT_EQ(std::strlen(split.fileName) + std::strlen(split.folderPath) > 0, c.fits)
            << c.part << " of " << c.path.size() << " bytes";
        if (c.fits) {
            // Shows that the fitting cases sit exactly on the limit and not somewhere below it.
            EXPECT_EQ(longest, 255u) << c.part;
        }
    }
}

TEST(SplitWholePath, TakesPathsAndPartsOfAnyLength) {
    const std::string folder = "\\\\srv\\" + std::string(300, 's') + "\\";
    const std::string path = folder + std::string(300, 'n') + ".ext";
    PathSplit split;
    // The path has 611 bytes. Its own length serves as the part limit, which no part can exceed.
    ASSERT_TRUE(SplitWholePath(path, split, PathStyle::Windows, kCp932, path.size()));
    EXPECT_EQ(split.drive, "\\\\srv");
    EXPECT_EQ(split.server, "srv");
    EXPECT_EQ(split.dir, folder.substr(5));
    EXPECT_EQ(split.fname, std::string(300, 'n'));
    EXPECT_EQ(split.ext, ".ext");
    // The filled split is used again on purpose: with the default limit the 302-byte folder part
    // fails, and the parts of the earlier call must not survive.
    EXPECT_FALSE(SplitWholePath(path, split, PathStyle::Windows, kCp932));
    EXPECT_EQ(split.dir, "");
}

TEST(ISplitPath, AFolderPartTooLongForItsBufferEmptiesTheWholeSplit) {
    // 258 bytes of folder part: more than a 256-byte part buffer holds.
    const std::string path = "\\" + std::string(256, 'd') + "\\x";
    ASSERT_EQ(path.size() - 1, 258u);
    const ISplitPath split(path.c_str(), PathStyle::Windows, kCp932);
    // Only the parts are emptied; the path, at 259 bytes, is kept in full.
    EXPECT_EQ(std::string(split.path), path);
    ExpectSplit(split, SplitCase{"", "", "", "", "", "", "", "", ""});
}

TEST(ISplitPath, AFolderPartOf255BytesStillFits) {
    const std::string dir = "\\" + std::string(253, 'd') + "\\";
    const std::string path = "C:" + dir + "x";
    const ISplitPath split(path.c_str(), PathStyle::Windows, kCp932);
    EXPECT_EQ(std::string(split.dir), dir);
    // Drive and folder together take 257 bytes here, so folderPath has to hold more than the 255
    // bytes allowed for a single part.
    EXPECT_EQ(std::string(split.folderPath), "C:" + dir);
}

TEST(ISplitPath, BuffersAreTerminatedAtTheirLastByte) {
    const std::string path(300, 'n');
    const ISplitPath split(path.c_str(), PathStyle::Windows, kCp932);
    // 260 bytes of name do not fit a part: nothing of it, rather than a shortened name.
    EXPECT_STREQ(split.fname, "");
    // Of the 300 bytes 260 are kept, with the terminator behind them.
    EXPECT_EQ(std::strlen(split.path), 260u);
}

// The limit is inclusive: 259 bytes fail under the default but pass with a limit of 259.
TEST(SplitPathParts, ALimitLetsANameTakeMoreThanAPartBuffer) {
    const std::string name(259, 'n');
    PathParts parts;
    EXPECT_FALSE(SplitPathParts(name, parts, PathStyle::Windows, kCp932));
    ASSERT_TRUE(SplitPathParts(name, parts, PathStyle::Windows, kCp932, 259));
    EXPECT_EQ(parts.fname, name);
}

} // namespace
} // namespace taxlink
