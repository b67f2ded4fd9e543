/*
 * Checks how FormCommandLine joins arguments into one Windows command line. The first table fixes
 * the exact text for each argument list and, on Windows, has CommandLineToArgvW split it again.
 * The second table uses awkward bytes and expects ParseCommandLine to give the list back, with a
 * change allowed in the program's name alone.
 */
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

constexpr LeadByteTable kSingleByte = LeadByteTable::SingleByte();
constexpr LeadByteTable kCodePage932 = LeadByteTable::CodePage932();

// `arguments` begins with the program's name, as argv does, so its size is the argc passed on.
struct QuotingCase {
    const char* name;
    std::vector<const char*> arguments;
    const char* line;
    bool codePage932 = false; // the line is read in code page 932
};

class CommandLineQuoting : public ::testing::TestWithParam<QuotingCase> {};

TEST_P(CommandLineQuoting, FormsTheLineWindowsWouldKeep) {
    const auto& args = GetParam().arguments;
    EXPECT_EQ(FormCommandLine(static_cast<int>(args.size()), args.data(),
                              GetParam().codePage932 ? kCodePage932 : kSingleByte),
              GetParam().line);
}

#ifdef _WIN32
// The Windows parser must give back the arguments after the program's name.
TEST_P(CommandLineQuoting, ParsesBackToTheSameArguments) {
    // The widening below would split the pair 0x95 0x5C into two characters, the second of them a
    // backslash, and the system would parse another text than the one that was quoted.
    if (GetParam().codePage932)
        GTEST_SKIP() << "one wide character per byte here";
    const auto& args = GetParam().arguments;
    const std::string line =
        FormCommandLine(static_cast<int>(args.size()), args.data(), kSingleByte);
    // The line and the expected arguments are widened byte by byte in the same way, so a high byte
    // such as 0x95 compares equal whatever wide value it takes.
    std::wstring wide(line.begin(), line.end());
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    // An assertion that stops the test: with a larger count the loop would read past the end of
    // `args`.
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
        QuotingCase{"DoubleByte", {"p", "\x95\x5C\x8E\xA6"}, "p \x95\x5C\x8E\xA6"},
        // Under code page 932 a 0x5C trail byte is no backslash: it is neither doubled before
        // the closing mark nor before an escaped one. Read single-byte, the same bytes are.
        QuotingCase{
            "TrailByte5CBeforeTheClosingMark932", {"p", "a \x95\x5C"}, "p \"a \x95\x5C\"", true},
        QuotingCase{
            "TrailByte5CBeforeAQuote932", {"p", "\x95\x5C\"x"}, "p \"\x95\x5C\\\"x\"", true},
        QuotingCase{"BackslashBeforeTheClosingMarkSingleByte",
                    {"p", "a \x95\x5C"},
                    "p \"a \x95\x5C\x5C\""}),
    [](const auto& p) { return std::string(p.param.name); });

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
    // Taken by reference: a copy would end with each turn of the loop and leave its pointer
    // dangling.
    for (const std::string& a : GetParam().argv)
        argv.push_back(a.c_str());
    const std::string line =
        FormCommandLine(static_cast<int>(argv.size()), argv.data(), kSingleByte);
    std::vector<std::string> expected = GetParam().argv;
    expected[0] = GetParam().programRead;
    EXPECT_EQ(ParseCommandLine(line), expected) << line;
#ifdef _WIN32
    const std::wstring wide(line.begin(), line.end());
    int count = 0;
    LPWSTR* parsed = CommandLineToArgvW(wide.c_str(), &count);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(count, static_cast<int>(expected.size())) << line;
    // This loop starts at 0, so the program's name is compared as well, in the form that
    // programRead gives.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(parsed[i], std::wstring(expected[i].begin(), expected[i].end())) << i;
    LocalFree(parsed);
#endif
}

// The first name has quotation marks on both sides of --exit-code=5. Kept in the line, they could
// end the name early and turn that text into an argument; with both dropped, one name comes back
// and the count stays 1. OnlyAQuote leaves an empty name, which must still hold its place before
// x. The literals of ControlCharacter are split because \x01b would be read as a single escape.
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
