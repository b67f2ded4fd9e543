// Each record reaches the file in one write and in its own characters: the writer over a
// recording stream (one write per record, whatever its length and encoding), and the real
// appender over a real file for texts beyond the code page, with no encoding named (the
// platform's default: code page 932 under wine, the locale's UTF-8 on Linux) and with UTF-8.
#include "logging/RecordWriter.h"
#include "logging/LogBootstrap.h"
#include "logging/LogProperties.h"
#include "logging/SharedRollingFileAppender.h"
#include "platform/Native.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <log4cxx/fileappender.h>
#include <log4cxx/helpers/bytebuffer.h>
#include <log4cxx/helpers/pool.h>
#include <log4cxx/helpers/transcoder.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

namespace taxlink {
namespace {

namespace fs = std::filesystem;
using log4cxx::LogString;

LogString Logged(const std::wstring& text) {
    LogString logged;
    log4cxx::helpers::Transcoder::decode(text, logged);
    return logged;
}

std::wstring Repeated(const std::wstring& piece, int times) {
    std::wstring text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class RecordingStream final : public log4cxx::helpers::OutputStream {
  public:
    void close(log4cxx::helpers::Pool&) override {}
    void flush(log4cxx::helpers::Pool&) override {}
    void write(log4cxx::helpers::ByteBuffer& buffer, log4cxx::helpers::Pool&) override {
        writes.emplace_back(buffer.data() + buffer.position(), buffer.remaining());
    }
    std::vector<std::string> writes;
};

struct WriteCase {
    const char* name;
    std::wstring text;
    const char* encoding;
};

class OneWrite : public ::testing::TestWithParam<WriteCase> {};

// log4cxx's own writer cuts a record at 1,024 bytes (204 UTF-16 units on Windows) and at a
// character the code page lacks, one write per piece: pieces of records from processes logging
// at once then interleave. This one writes the record whole, and counts what it wrote.
TEST_P(OneWrite, TheWholeRecordGoesToTheStreamInOneWrite) {
    const auto stream = std::make_shared<RecordingStream>();
    log4cxx::helpers::OutputStreamPtr os = stream;
    std::size_t counted = 0;
    const std::string encoding = GetParam().encoding;
    log4cxx::FileAppender appender;
    appender.setEncoding(Logged(std::wstring(encoding.begin(), encoding.end())));
    const log4cxx::helpers::WriterPtr writer =
        RecordWriter(appender, os, &native::SharedLogFile(), nullptr,
                     [&](std::size_t bytes) { counted += bytes; });
    log4cxx::helpers::Pool pool;
    writer->write(Logged(GetParam().text), pool);
    ASSERT_EQ(stream->writes.size(), 1u);
    EXPECT_GE(stream->writes[0].size(), GetParam().text.size());
    EXPECT_EQ(counted, stream->writes[0].size());
}

const std::wstring kLacking = L"\u00E9\uD55C"; // é and 한: not in code page 932

INSTANTIATE_TEST_SUITE_P(
    Cases, OneWrite,
    ::testing::Values(
        WriteCase{"ShortAscii", L"Run: commandLine=x", ""},
        WriteCase{"LongAscii", Repeated(L"0123456789", 1000), ""},
        WriteCase{"LongWithLackingCharacters", Repeated(L"\u8868\u793A abc " + kLacking, 800), ""},
        WriteCase{"LongUtf8", Repeated(L"\u8868\u793A abc " + kLacking, 800), "UTF-8"},
        WriteCase{"LongUtf16", Repeated(L"abc " + kLacking, 800), "UTF-16"},
        WriteCase{"LongLatin1", Repeated(L"abc " + kLacking, 800), "ISO-8859-1"}),
    [](const ::testing::TestParamInfo<WriteCase>& param) { return param.param.name; });

// A text and the bytes it must become, with no encoding named (the platform's default) and
// with UTF-8.
struct TextCase {
    const char* name;
    std::wstring text;
    std::string codePage932; // Windows' default under wine's Japanese locale
    std::string utf8;        // UTF-8, named or (Linux, C.UTF-8) the locale's
};

class RealAppender : public ::testing::TestWithParam<TextCase> {
  protected:
    void SetUp() override { std::setlocale(LC_ALL, ""); }
    void TearDown() override { log4cxx::LogManager::resetConfiguration(); }

    // The file's bytes after logging `text` alone through the generated configuration, with
    // `encoding` named unless empty.
    std::string LoggedThrough(const std::string& encoding, const std::wstring& text) {
        const fs::path file = folder_ / ("Sample" + encoding + ".1.0.0Log_20260101.txt");
        std::vector<LogProperty> properties = AsLog4cxxProperties(
            LogPropertiesFor(MbString(file.string().c_str())), file.u16string());
        for (LogProperty& property : properties)
            if (property.key == "log4j.appender.tAppender.layout.ConversionPattern")
                property.value = u"%m%n";
        if (!encoding.empty())
            properties.push_back({"log4j.appender.tAppender.Encoding",
                                  std::u16string(encoding.begin(), encoding.end())});
        Log4cxxConfigurator(native::SharedLogFile()).ConfigureFromProperties(properties);
        log4cxx::Logger::getRootLogger()->forcedLogLS(log4cxx::Level::getInfo(), Logged(text),
                                                      LOG4CXX_LOCATION);
        log4cxx::LogManager::resetConfiguration();
        return testing::ReadFile(file);
    }

    testing::TempFolder temp_;
    fs::path folder_ = fs::path(temp_.Path());
};

#ifdef _WIN32
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

TEST_P(RealAppender, EachCharacterArrivesAsItselfOrAsTheDefaultCharacter) {
#ifdef _WIN32
    const std::string unset = GetParam().codePage932;
#else
    const std::string unset = GetParam().utf8;
#endif
    EXPECT_EQ(LoggedThrough("", GetParam().text), unset + kLineEnd);
    EXPECT_EQ(LoggedThrough("UTF-8", GetParam().text), GetParam().utf8 + kLineEnd);
}

std::string RepeatedBytes(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RealAppender,
    ::testing::Values(
        TextCase{"LatinSmallEAcute", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ \u00E9",
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ ?", "ABCDEFGHIJKLMNOPQRSTUVWXYZ \xC3\xA9"},
        TextCase{"Hangul", L"Jos\u00E9 \uD55C\uAD6D", "Jos? ??",
                 "Jos\xC3\xA9 \xED\x95\x9C\xEA\xB5\xAD"},
        // 表示 (its second byte is a backslash), half-width katakana, and the yen sign, which
        // best fit would make a backslash.
        TextCase{"JapaneseAndYen", L"\u8868\u793A \uFF76\uFF85 \u00A5",
                 "\x95\x5C\x8E\xA6 \xB6\xC5 ?",
                 "\xE8\xA1\xA8\xE7\xA4\xBA \xEF\xBD\xB6\xEF\xBE\x85 \xC2\xA5"},
        // Far past log4cxx's chunk, with a lacking character where a chunk would end.
        TextCase{"LongWithALackingCharacterInside",
                 Repeated(L"\u3042", 203) + L"\u00E9" + Repeated(L"x", 3000) + L"\uD55C!",
                 RepeatedBytes("\x82\xA0", 203) + "?" + std::string(3000, 'x') + "?!",
                 RepeatedBytes("\xE3\x81\x82", 203) + "\xC3\xA9" + std::string(3000, 'x') +
                     "\xED\x95\x9C!"}),
    [](const ::testing::TestParamInfo<TextCase>& param) { return param.param.name; });

} // namespace
} // namespace taxlink
