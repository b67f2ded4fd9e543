#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h> // after windows.h, which it builds on
#endif

namespace taxlink {
namespace {

struct QuotingCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* line;
};

class CommandLineQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(CommandLineQuoting, FormsTheLineWindowsWouldKeep) {
    const auto& args = GetParam().arguments;
    EXPECT_EQ(FormCommandLine(static_cast<int>(args.size()), args.data()), GetParam().line);
}

#ifdef _WIN32
// The Windows parser must give back the arguments after the program's name.
TEST_P(CommandLineQuoting, ParsesBackToTheSameArguments) {
    const auto& args = GetParam().arguments;
    const std::string line = FormCommandLine(static_cast<int>(args.size()), args.data());
    std::wstring wide(line.begin(), line.end());
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, static_cast<int>(args.size()));
    for (int i = 1; i < count; ++i)
        EXPECT_EQ(parsed[i], std::wstring(args[i], args[i] + std::strlen(args[i]))) << i;
    LocalFree(parsed);
}
#endif

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineQuoting,
    ::testing::Values(
        QuotingCase{"ProgramOnly", {"/opt/TaxLink"}, "/opt/TaxLink"},
        QuotingCase{"ProgramWithSpace", {"/opt/Tax Link/TaxLink"}, "\"/opt/Tax Link/TaxLink\""},
        QuotingCase{"PlainArguments", {"p", "a", "b"}, "p a b"},
        QuotingCase{"Spaces", {"p", "a b", "  c"}, "p \"a b\" \"  c\""},
        QuotingCase{"Empty", {"p", ""}, "p \"\""},
        QuotingCase{"Quote", {"p", "say \"hi\""}, "p \"say \\\"hi\\\"\""},
        QuotingCase{"BackslashesKeptLiterally", {"p", "C:\\a\\b"}, "p C:\\a\\b"},
        QuotingCase{"TrailingBackslashInQuotes", {"p", "C:\\a b\\"}, "p \"C:\\a b\\\\\""},
        QuotingCase{"BackslashBeforeQuote", {"p", "a\\\"b"}, "p \"a\\\\\\\"b\""},
        QuotingCase{"DoubleByte", {"p", "\x95\x5C\x8E\xA6"}, "p \x95\x5C\x8E\xA6"}),
    [](const auto& p) { return std::string(p.param.name); });

// The Windows C runtime's reading of a command line into arguments. The program's name: quotation
// marks open and close quoted stretches and are dropped, a blank outside them ends it. Other
// arguments: 2n backslashes before a quotation mark give n and the mark toggles quoting (two
// marks inside quotes give one mark), 2n+1 give n and a literal mark, other backslashes are
// literal, blanks outside quotes separate.
std::vector<std::string> ParseLikeTheCRuntime(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    std::string name;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t'))
            break;
        name += c;
    }
    args.push_back(name);
    for (;;) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (!quoted && (c == ' ' || c == '\t'))
                break;
            if (c == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\')
                    ++n, ++i;
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        arg += '"';
                        continue;
                    }
                } else {
                    arg.append(n, '\\');
                    --i;
                    continue;
                }
            }
            if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    ++i;
                    continue;
                }
                quoted = !quoted;
                continue;
            }
            arg += line[i];
        }
        args.push_back(arg);
    }
    return args;
}

struct ArgvCase {
    const char* name;
    std::vector<std::string> argv;
    std::string programRead; // the name as parsed back
};

class HostileArgv : public ::testing::TestWithParam<ArgvCase> {};

// Whatever bytes the arguments hold, the line parses back into exactly as many arguments, the
// same ones; the program's name loses only the quotation marks no Windows name can carry.
TEST_P(HostileArgv, ParsesBackIntoTheSameArguments) {
    std::vector<const char*> argv;
    for (const std::string& a : GetParam().argv)
        argv.push_back(a.c_str());
    const std::string line = FormCommandLine(static_cast<int>(argv.size()), argv.data());
    std::vector<std::string> expected = GetParam().argv;
    expected[0] = GetParam().programRead;
    EXPECT_EQ(ParseLikeTheCRuntime(line), expected) << line;
#ifdef _WIN32
    const std::wstring wide(line.begin(), line.end());
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, static_cast<int>(expected.size())) << line;
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(parsed[i], std::wstring(expected[i].begin(), expected[i].end())) << i;
    LocalFree(parsed);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileArgv,
    ::testing::Values(
        ArgvCase{
            "QuoteThatWouldAddAnArgument", {"C:\\x\" --exit-code=5 \"y"}, "C:\\x --exit-code=5 y"},
        ArgvCase{"QuoteWithArguments", {"a\"b", "c", "d e"}, "ab"},
        ArgvCase{"OnlyAQuote", {"\"", "x"}, ""},
        ArgvCase{"QuotesAtTheEnds", {"\"/opt/t l\"", "x"}, "/opt/t l"},
        ArgvCase{"Empty", {"", "x"}, ""},
        ArgvCase{"TrailingBackslash", {"C:\\dir x\\", "y"}, "C:\\dir x\\"},
        ArgvCase{"Tab", {"a\tb", "c"}, "a\tb"},
        ArgvCase{"ControlCharacter",
                 {"a\x01"
                  "b",
                  "c"},
                 "a\x01"
                 "b"},
        ArgvCase{"NewLine", {"a\nb", "c"}, "a\nb"},
        ArgvCase{"ArgumentsOfEveryKind",
                 {"p", "", "\"", "\\", "\\\"", "a\\\\\"b c", " ", "x\"\"y", "\x95\x5C\""},
                 "p"}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
