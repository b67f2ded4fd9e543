#include "logging/LogProperties.h"

#include <gtest/gtest.h>

namespace taxlink {
namespace {

const IDate k20240115(2024, 1, 15);
const LeadByteTable kCp932 = LeadByteTable::CodePage932();

const std::string kFixedHead = "log4j.rootLogger = Info, tAppender\r\n"
                               "log4j.appender.tAppender = org.apache.log4j.RollingFileAppender\r\n"
                               "log4j.appender.tAppender.MaxFileSize = 5MB\r\n"
                               "log4j.appender.tAppender.MaxBackupIndex = 1\r\n";
const std::string kFixedTail =
    "log4j.appender.tAppender.layout = org.apache.log4j.PatternLayout\r\n"
    "log4j.appender.tAppender.layout.ConversionPattern = %d{yyyy-MM-dd HH:mm:ss} [%5p] %f(%L) %M - "
    "%m%n\r\n";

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
    const LogPropertiesFile file =
        ComposeLogProperties("M", GetParam().logRoot, 1, 0, 0, 0, IDate(2024, 1, 5), '\\', kCp932);
    EXPECT_EQ(file.content.Str(), WithFileLine(GetParam().fileLine));
}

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
    EXPECT_EQ(file.logFile, MbString("/r//.1.0.0Log_20240115.txt"));
}

} // namespace
} // namespace taxlink
