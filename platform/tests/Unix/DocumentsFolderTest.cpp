// The Linux documents folder, with a temporary HOME.
#include "platform/Unix/DocumentsFolder.h"
#include "filesystem/Folders.h"
#include "platform/Native.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace taxlink {
namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedVariable {
  public:
    // A null value removes the variable. The old value is copied into a string because the pointer
    // from getenv may not survive the setenv that follows. The name is kept as a pointer only, so
    // it must outlive the object, as a literal does.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was unset before is removed again and not left empty, as the two differ for
    // HOME. Nested objects for one name unwind in reverse order, each restoring what it found.
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the old value a second time, at the end of its own life.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Each test gets a fresh home folder named by HOME, and no XDG_CONFIG_HOME, so that the settings
// of the user who runs the tests have no influence.
class DocumentsFolder : public ::testing::Test {
  protected:
    // The comment line before the setting makes each configured test also show that such lines are
    // passed over. The stream is a temporary, so the file is written and closed before the lookup
    // reads it.
    void Configure(const std::string& line) {
        testing::MakeFolderOrFail(home / ".config");
        std::ofstream(home / ".config/user-dirs.dirs") << "# written by a test\n" << line << "\n";
    }
    // Checks the returned flag against expected and gives back the text. The X fill has no
    // terminator, so an empty result means that the lookup wrote an empty string.
    std::string Lookup(bool expected) {
        char buffer[kMaxNativePathBytes];
        std::fill(std::begin(buffer), std::end(buffer), 'X');
        EXPECT_EQ(GetDocumentsFolder(buffer, native::FileSystem()), expected);
        return buffer;
    }

    // The order of these members matters: home must exist before HOME is set to its path, and
    // since destruction runs backwards, the variables are restored before the folder goes.
    testing::TempFolder home;
    ScopedVariable homeVariable{"HOME", home.Path().c_str()};
    ScopedVariable configVariable{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(DocumentsFolder, TheConfiguredFolderWhenItExists) {
    Configure("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"");
    testing::MakeFolderOrFail(home / "Papers");
    EXPECT_EQ(Lookup(true), home / "Papers");
}

TEST_F(DocumentsFolder, AConfiguredFolderThatIsMissingIsCreated) {
    // A name of three characters outside ASCII, three bytes each, which must reach the disk and
    // the buffer byte for byte.
    Configure("XDG_DOCUMENTS_DIR=\"$HOME/\xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5\"");
    const std::string expected = home / "\xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5";
    EXPECT_EQ(Lookup(true), expected);
    EXPECT_TRUE(testing::IsFolder(expected));
}

TEST_F(DocumentsFolder, WithoutConfigurationItIsDocumentsInTheHomeFolder) {
    EXPECT_EQ(Lookup(true), home / "Documents");
    EXPECT_TRUE(testing::IsFolder(home / "Documents"));
}

TEST_F(DocumentsFolder, XdgConfigHomeNamesTheConfigurationFolder) {
    // The fixture's home has no .config folder, so the Docs result can only come from the file in
    // this other folder.
    const testing::TempFolder config;
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << (home / "Docs") << "\"\n";
    const ScopedVariable variable("XDG_CONFIG_HOME", config.Path().c_str());
    EXPECT_EQ(Lookup(true), home / "Docs");
}

// Without HOME the account database has the home, as the shells and desktop programs take it.
TEST_F(DocumentsFolder, WithoutHomeTheAccountsHomeIsTaken) {
    const struct passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    // Copied at once, because the record from getpwuid is static storage that a later account
    // lookup may overwrite.
    const std::string accountHome = account->pw_dir;
    // A folder of the test's, named from the account's home, so that nothing is made there.
    const std::string relative =
        std::filesystem::relative(home.Path(), accountHome).string() + "/Docs";
    // Made beforehand, so the lookup finds the folder and has nothing to create.
    testing::MakeFolderOrFail(home / "Docs");
    const testing::TempFolder config;
    std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/" << relative << "\"\n";
    // The configuration must come from the test's own folder: with HOME unset, the account's real
    // settings could otherwise take part.
    const ScopedVariable variable("XDG_CONFIG_HOME", config.Path().c_str());
    const ScopedVariable noHome("HOME", nullptr);
    // The relative part may begin with "..", as in ../../tmp/x/Docs from /home/u. The expected
    // text keeps those parts: the lookup joins and does not resolve them.
    EXPECT_EQ(Lookup(true), accountHome + "/" + relative);
}

// A HOME that is set stands, even when it names no folder: no documents folder then.
TEST_F(DocumentsFolder, AnEmptyHomeGivesFalseAndAnEmptyBuffer) {
    // Set but empty is not the same as unset: the account's home must not be used in its place.
    const ScopedVariable emptyHome("HOME", "");
    EXPECT_EQ(Lookup(false), "");
}

// Linux names its limits by the file system's: 4096 bytes for a path, not 260.
TEST_F(DocumentsFolder, APathOver4095BytesGivesFalseAndAnEmptyBuffer) {
    // Each round adds 201 bytes, so the loop ends at 4221. Names of 200 bytes stay below the usual
    // limit of 255 for a single name, which leaves the length of the whole path as the reason for
    // the failure.
    std::string path;
    while (path.size() < 4096)
        path += "/" + std::string(200, 'a');
    Configure("XDG_DOCUMENTS_DIR=\"" + path + "\"");
    EXPECT_EQ(Lookup(false), "");
}

TEST_F(DocumentsFolder, APathOf300BytesFits) {
    std::string path = home.Path();
    // Adds 101 bytes a round until 199 or more are reached, and the last name fills up to 300. A
    // home of 20 bytes grows to 121 and 222, then a slash and 77 letters complete it.
    while (path.size() < 300 - 101)
        path += "/" + std::string(100, 'd');
    path += "/" + std::string(300 - path.size() - 1, 'e');
    ASSERT_EQ(path.size(), 300u);
    Configure("XDG_DOCUMENTS_DIR=\"" + path + "\"");
    EXPECT_EQ(Lookup(true), path);
    // None of the added levels existed, so the lookup must have created the parents as well as the
    // last folder.
    EXPECT_TRUE(testing::IsFolder(path));
}

TEST_F(DocumentsFolder, APathOf259BytesFits) {
    std::string path = home.Path() + "/";
    // With its terminator this path takes exactly 260 bytes, the classic Windows limit for a path.
    path += std::string(259 - path.size(), 'd');
    Configure("XDG_DOCUMENTS_DIR=\"" + path + "\"");
    EXPECT_EQ(Lookup(true), path);
}

TEST_F(DocumentsFolder, OtherFolderNumbersAreUnknown) {
    // The first byte is X, so the empty string below shows that an unknown number also clears the
    // buffer. The flag passed as true does not help such a number.
    char buffer[260] = "X";
    EXPECT_FALSE(GetSpecialFolder(buffer, 0x1A, true, native::FileSystem()));
    EXPECT_STREQ(buffer, "");
}

// An empty folder means that the text names no documents folder, which is different from naming an
// empty one.
struct UserDirsCase {
    const char* name;
    const char* text;
    std::optional<std::string> folder;
};

// Found by GoogleTest through the argument's namespace; it makes a failure show the case name and
// not the bytes of the struct.
void PrintTo(const UserDirsCase& c, std::ostream* os) {
    *os << c.name;
}

class UserDirsText : public ::testing::TestWithParam<UserDirsCase> {};

// Works on text alone: /home/u need not exist, and no environment variable is read.
TEST_P(UserDirsText, NamesTheDocumentsFolder) {
    EXPECT_EQ(posix::DocumentsFolderFromUserDirs(GetParam().text, "/home/u"), GetParam().folder);
}

// The literals carry two layers of escapes, C++ outside and shell inside. In
// EscapedBackslashThenQuote the text after x is three backslashes and two quotes: the first pair
// gives a backslash, the next a quote, and the last quote closes the value. A value must start
// with a slash or with $HOME as a whole name, so $HOMEX does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserDirsText,
    ::testing::Values(
        UserDirsCase{"HomeRelative", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/u/Docs"},
        UserDirsCase{"Absolute", "XDG_DOCUMENTS_DIR=\"/data/docs/\"", "/data/docs"},
        UserDirsCase{"HomeItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"", "/home/u"},
        UserDirsCase{"Spaces", "  XDG_DOCUMENTS_DIR = \"$HOME/My Docs\"", "/home/u/My Docs"},
        UserDirsCase{"Escapes", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\\\\c\"", "/home/u/a\"b\\c"},
        UserDirsCase{"LastLineWins",
                     "XDG_DOCUMENTS_DIR=\"$HOME/one\"\nXDG_DOCUMENTS_DIR=\"$HOME/two\"",
                     "/home/u/two"},
        UserDirsCase{"OtherKeysOnly", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt},
        UserDirsCase{"Commented", "# XDG_DOCUMENTS_DIR=\"$HOME/x\"", std::nullopt},
        UserDirsCase{"OtherVariablesAreNotExpanded", "XDG_DOCUMENTS_DIR=\"$HOMEX/x\"",
                     std::nullopt},
        UserDirsCase{"Relative", "XDG_DOCUMENTS_DIR=\"docs\"", std::nullopt},
        UserDirsCase{"Unterminated", "XDG_DOCUMENTS_DIR=\"$HOME/x", std::nullopt},
        UserDirsCase{"CarriageReturnLine", "XDG_DOCUMENTS_DIR=\"$HOME/x\"\r\n", "/home/u/x"},
        // Inside double quotes the shell drops a backslash only before $ ` " \ and a line break.
        UserDirsCase{"BackslashBeforeAnOrdinaryCharacterStays", "XDG_DOCUMENTS_DIR=\"/d/a\\bc\"",
                     "/d/a\\bc"},
        UserDirsCase{"BackslashBeforeEachSpecialGoes",
                     "XDG_DOCUMENTS_DIR=\"/d/\\$x\\`y\\\"z\\\\w\"", "/d/$x`y\"z\\w"},
        UserDirsCase{"BackslashAndLineBreakGoTogether", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\nb\"\n",
                     "/home/u/ab"},
        UserDirsCase{"ALineBreakEndsAnUnclosedValue",
                     "XDG_DOCUMENTS_DIR=\"/d/a\nXDG_DOCUMENTS_DIR=\"/d/b\"\nb\"", "/d/b"},
        UserDirsCase{"EscapedDollarIsNoVariable", "XDG_DOCUMENTS_DIR=\"\\$HOME/x\"", std::nullopt},
        UserDirsCase{"EscapedBackslashThenQuote", "XDG_DOCUMENTS_DIR=\"/d/x\\\\\\\"\"",
                     "/d/x\\\""}),
    [](const auto& p) { return std::string(p.param.name); });

// Whatever sits at user-dirs.dirs, the start goes on with the default folder: it never blocks on
// a FIFO, never reads a device or a huge file into memory.
struct HostileUserDirsCase {
    const char* name;
    // Puts the obstacle at the given path. A plain function pointer is enough because the lambdas
    // below capture nothing.
    void (*make)(const std::string& path);
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the one from DocumentsFolder.
class HostileUserDirs : public DocumentsFolder,
                        public ::testing::WithParamInterface<HostileUserDirsCase> {};

TEST_P(HostileUserDirs, FallsBackToDocumentsInTheHomeFolder) {
    testing::MakeFolderOrFail(home / ".config");
    // Only .config itself is made beforehand, as the case needs the name user-dirs.dirs to be
    // free.
    GetParam().make(home / ".config/user-dirs.dirs");
    EXPECT_EQ(Lookup(true), home / "Documents");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileUserDirs,
    ::testing::Values(
        HostileUserDirsCase{
            "Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        HostileUserDirsCase{
            "LinkToDevZero",
            [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
        HostileUserDirsCase{
            "Folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
        HostileUserDirsCase{"OverTheSizeLimit",
                            [](const std::string& path) {
                                std::ofstream file(path);
                                // A valid setting comes first, so the expected Documents shows
                                // that an oversized file is refused as a whole and not read up to
                                // the limit. The second line alone is more than 1048576 bytes.
                                file << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
                                file << std::string(1 << 20, '#') << "\n";
                            }}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
