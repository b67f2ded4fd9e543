/*
 * Checks the log4j properties text composed for a module, byte for byte, against an expectation
 * built from fixed text. WithFileLine puts a constant head and tail around the one line that
 * varies, so a case supplies only the expected File value. The date, the path separator and the
 * lead-byte table are passed in, so Windows and POSIX results are both checked on whichever system
 * runs the tests. Further tests cover the version text and the table of properties behind the
 * file.
 */
#include "logging/LogProperties.h"

#include "logging/LogBootstrap.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace taxlink {
namespace {

const IDate k20240115(2024, 1, 15);
// Tells which bytes begin a two-byte character, so that a 0x5C in second place is not taken for a
// backslash.
const LeadByteTable kCp932 = LeadByteTable::CodePage932();

const std::string kFixedHead = "log4j.rootLogger = Info, tAppender\r\n"
                               "log4j.appender.tAppender = org.apache.log4j.RollingFileAppender\r\n"
                               "log4j.appender.tAppender.MaxFileSize = 5MB\r\n"
                               "log4j.appender.tAppender.MaxBackupIndex = 1\r\n";
const std::string kFixedTail =
    "log4j.appender.tAppender.layout = org.apache.log4j.PatternLayout\r\n"
    "log4j.appender.tAppender.layout.ConversionPattern = %d{yyyy-MM-dd HH:mm:ss} [%5p] %f(%L) %M - "
    "%m%n\r\n";

// The value goes in as given, so callers pass it already escaped. Four lines stand before it and
// two after, which makes the seven that EscapedName counts.
std::string WithFileLine(const std::string& file) {
    return kFixedHead + "log4j.appender.tAppender.File = " + file + "\r\n" + kFixedTail;
}

TEST(LogProperties, TheWindowsExampleIs473BytesToTheByte) {
    const LogPropertiesFile file =
        ComposeLogProperties("Sample", "C:\\Users\\user1\\Documents\\Talvo\\SystemLog", 1, 0, 0, 0,
                             k20240115, '\\', kCp932);
    EXPECT_EQ(file.path, MbString("C:\\Users\\user1\\Documents\\Talvo\\SystemLog\\Sample.ini"));
    EXPECT_EQ(file.logFolder, MbString("C:\\Users\\user1\\Documents\\Talvo\\SystemLog\\Sample\\"));
    EXPECT_EQ(file.content.Str(),
              WithFileLine("C:\\\\Users\\\\user1\\\\Documents\\\\Talvo\\\\SystemLog\\\\Sample\\\\"
                           "Sample.1.0.0Log_20240115.txt"));
    EXPECT_EQ(file.content.Length(), 473u);
}

TEST(LogProperties, APosixFolderKeepsItsSlashes) {
    const LogPropertiesFile file = ComposeLogProperties(
        "TaxLink", "/home/user1/Documents/Talvo/SystemLog", 1, 0, 0, 0, k20240115, '/', kCp932);
    EXPECT_EQ(file.path, MbString("/home/user1/Documents/Talvo/SystemLog/TaxLink.ini"));
    EXPECT_EQ(
        file.logFile,
        MbString("/home/user1/Documents/Talvo/SystemLog/TaxLink/TaxLink.1.0.0Log_20240115.txt"));
    EXPECT_EQ(file.content.Str(), WithFileLine("/home/user1/Documents/Talvo/SystemLog/TaxLink/"
                                               "TaxLink.1.0.0Log_20240115.txt"));
}

struct FolderCase {
    const char* name;
    const char* logRoot;
    const char* fileLine;
};

class EscapedFolder : public ::testing::TestWithParam<FolderCase> {};

// Real backslashes doubled, a 0x5C trail byte left single, no escape for what follows.
TEST_P(EscapedFolder, DoublesEveryRealBackslash) {
    // The fifth of January also shows that the day is padded to two digits, as 20240105.
    const LogPropertiesFile file =
        ComposeLogProperties("M", GetParam().logRoot, 1, 0, 0, 0, IDate(2024, 1, 5), '\\', kCp932);
    EXPECT_EQ(file.content.Str(), WithFileLine(GetParam().fileLine));
}

// In TrailByte5C, 0x95 is a lead byte of code page 932, so the 0x5C after it belongs to that
// character and stays single, while the next 0x5C is a separator and is doubled. NoDocumentsFolder
// has no drive, and its leading backslash is doubled like the others.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapedFolder,
    ::testing::Values(
        FolderCase{"TrailByte5C", "C:\\\x95\x5C\\Talvo\\SystemLog",
                   "C:\\\\\x95\x5C\\\\Talvo\\\\SystemLog\\\\M\\\\M.1.0.0Log_20240105.txt"},
        FolderCase{"NoDocumentsFolder", "\\Talvo\\SystemLog",
                   "\\\\Talvo\\\\SystemLog\\\\M\\\\M.1.0.0Log_20240105.txt"}),
    [](const auto& p) { return std::string(p.param.name); });

struct VersionCase {
    std::int32_t v1, v2, v3, v4;
    const char* text;
};

class Versions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(Versions, KeepTheThirdNumberAndTheFourthOnlyWhenNotZero) {
    const VersionCase& c = GetParam();
    EXPECT_EQ(VersionText(c.v1, c.v2, c.v3, c.v4), MbString(c.text));
}

// A zero is dropped only in fourth place: 1, 2, 0, 0 gives .1.2.0, while 0, 0, 0, 7 keeps its
// zeros as .0.0.0.7. Negative numbers are written with their sign, not refused.
INSTANTIATE_TEST_SUITE_P(Cases, Versions,
                         ::testing::Values(VersionCase{1, 0, 0, 0, ".1.0.0"},
                                           VersionCase{1, 2, 3, 4, ".1.2.3.4"},
                                           VersionCase{1, 2, 0, 0, ".1.2.0"},
                                           VersionCase{0, 0, 0, 7, ".0.0.0.7"},
                                           VersionCase{-1, 10, 200, -3, ".-1.10.200.-3"}));

TEST(LogProperties, AnEmptyModuleNameGivesTheBareIniFile) {
    const LogPropertiesFile file =
        ComposeLogProperties("", "/r", 1, 0, 0, 0, k20240115, '/', kCp932);
    EXPECT_EQ(file.path, MbString("/r/.ini"));
    // The module name is also the name of the log folder, so an empty one leaves two slashes in a
    // row.
    EXPECT_EQ(file.logFile, MbString("/r//.1.0.0Log_20240115.txt"));
}

} // namespace
} // namespace taxlink

namespace taxlink {
namespace {

// The file and the properties handed to log4cxx come from one table: each line of the file is
// its row, and each property is its row.
TEST(LogPropertyTable, TheFileAndThePropertiesBothFollowIt) {
    const LogPropertiesFile file = ComposeLogProperties(
        "TaxLink", "/home/u/Documents/Talvo/SystemLog", 1, 0, 0, 0, k20240115, '/', kCp932);
    const std::vector<LogProperty> properties = AsLog4cxxProperties(file.table, u"FILE");
    // A wrong size must end the test here, because the loop below indexes properties up to
    // kLogPropertyCount.
    ASSERT_EQ(properties.size(), kLogPropertyCount);
    std::string expected;
    for (std::size_t i = 0; i < kLogPropertyCount; ++i) {
        const LogPropertyLine& row = file.table[i];
        // This path holds nothing that the file escapes, so the row's value can be compared as it
        // stands.
        expected.append(row.key).append(" = ").append(row.value.Str()).append("\r\n");
        EXPECT_EQ(properties[i].key, row.key);
        const std::string value = row.value.Str();
        // The file row takes the name passed in, here FILE, in place of the table's path. The
        // other values are ASCII, so widening them byte by byte gives their UTF-16 text.
        EXPECT_EQ(properties[i].value,
                  i == kLogFileProperty ? u"FILE" : std::u16string(value.begin(), value.end()));
    }
    EXPECT_EQ(file.content.Str(), expected);
    EXPECT_EQ(file.table[kLogFileProperty].value, file.logFile);
}

struct NameCase {
    const char* name;
    const char* module;
    const char* fileLine; // line 5's value as written
};

class EscapedName : public ::testing::TestWithParam<NameCase> {};

// A name keeps the file at seven lines that mean what they say: what the properties format
// would read otherwise is escaped the way it reads it back.
TEST_P(EscapedName, KeepsTheFileAtSevenLines) {
    const LogPropertiesFile file =
        ComposeLogProperties(GetParam().module, "/r", 1, 0, 0, 0, k20240115, '/', kCp932);
    EXPECT_EQ(file.content.Str(), WithFileLine(GetParam().fileLine));
    const std::string content = file.content.Str();
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 7);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\r'), 7);
}

// Left raw, the first name would put log4j.rootLogger=OFF on a line of its own, as a setting. Each
// name is written twice, as the folder and at the start of the file name, so its escapes are
// expected twice. In the last case 0xEF is a lead byte, but a line feed cannot be a trail byte and
// is still escaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapedName,
    ::testing::Values(
        NameCase{
            "LineBreaks", "X\nlog4j.rootLogger=OFF\n",
            "/r/X\\nlog4j.rootLogger=OFF\\n/X\\nlog4j.rootLogger=OFF\\n.1.0.0Log_20240115.txt"},
        NameCase{"CarriageReturn", "A\rB", "/r/A\\rB/A\\rB.1.0.0Log_20240115.txt"},
        NameCase{"Backslash", "Tax\\Link", "/r/Tax\\\\Link/Tax\\\\Link.1.0.0Log_20240115.txt"},
        // A stray lead byte takes no line break into a character with it.
        NameCase{"LineBreakAfterAStrayLeadByte", "\xEF\nX",
                 "/r/\xEF\\nX/\xEF\\nX.1.0.0Log_20240115.txt"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
