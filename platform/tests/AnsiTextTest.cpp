// ANSI text reaches wide text.
#include "platform/AnsiText.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace taxlink {
namespace {

// 令和 as wide text, and in the host's code page: 932 on Windows, UTF-8 on Linux.
constexpr const wchar_t* kReiwaWide = L"\u4EE4\u548C";
#ifdef _WIN32
constexpr const char* kReiwaCodePage932 = "\x97\xDF\x98\x61";
#else
constexpr const char* kReiwaUtf8 = "\xE4\xBB\xA4\xE5\x92\x8C";
#endif

// The test runs in whatever code page its host gives it: UTF-8 on Linux (the C locale's ASCII
// is taken as UTF-8), and code page 932 or another on Windows.
TEST(AnsiToWide, ConvertsTheAnsiCodePagesText) {
    EXPECT_EQ(AnsiToWide(""), L"");
    EXPECT_EQ(AnsiToWide("Ledger 2026.txt"), L"Ledger 2026.txt");
#ifdef _WIN32
    if (GetACP() != 932)
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 932";
    EXPECT_EQ(AnsiToWide(std::string(kReiwaCodePage932) + ".txt"),
              std::wstring(kReiwaWide) + L".txt");
#else
    EXPECT_EQ(AnsiToWide(std::string(kReiwaUtf8) + ".txt"), std::wstring(kReiwaWide) + L".txt");
    // A byte the code set does not hold becomes one replacement character, and the rest goes on.
    EXPECT_EQ(AnsiToWide("a\xFF"
                         "b"),
              L"a\xFFFD"
              L"b");
#endif
}

} // namespace
} // namespace taxlink
