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

} // namespace
} // namespace taxlink
