// The formatted append writes every piece byte for byte as the C runtime's formatter does,
// whether the quick writer serves the format or the runtime itself does. On Windows the pieces
// the quick writer serves are held against the runtime DLL's own formatter too, not only the one
// the string falls back on; the other formats are the fallback's alone (the two differ on some,
// e.g. a precision or a '%c' width with the '0' flag).
#include "text/MbString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace taxlink {
namespace {

// A formatter the appended bytes must equal; false when it fails for the arguments.
using Formatter = bool (*)(std::string& out, const char* format, std::va_list args);

bool StandardFormat(std::string& out, const char* format, std::va_list args) {
    std::va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed < 0)
        return false;
    out.assign(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.pop_back();
    return true;
}

#ifdef _WIN32
// The C runtime DLL's own formatter, which the mingw standard functions stand in for.
bool RuntimeDllFormat(std::string& out, const char* format, std::va_list args) {
    std::va_list measure;
    va_copy(measure, args);
    const int needed = _vscprintf(format, measure);
    va_end(measure);
    if (needed < 0)
        return false;
    out.assign(static_cast<std::size_t>(needed) + 1, '\0');
    _vsnprintf(out.data(), out.size(), format, args);
    out.pop_back();
    return true;
}
#endif

struct Reference {
    const char* name;
    Formatter format;
};

using References = std::vector<Reference>;

// For the formats the quick writer serves: what the string falls back on and the runtime's own.
const References& EveryFormatter() {
    static const References references = {
        {"vsnprintf", StandardFormat},
#ifdef _WIN32
        {"the runtime DLL's _vsnprintf", RuntimeDllFormat},
#endif
    };
    return references;
}

// For the formats left to the C runtime: what the string falls back on.
const References& TheFallback() {
    static const References references = {{"vsnprintf", StandardFormat}};
    return references;
}

bool FormatWith(Formatter formatter, std::string& out, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const bool formatted = formatter(out, format, args);
    va_end(args);
    return formatted;
}

// Readable bytes for the failure messages.
std::string Shown(const std::string& bytes) {
    std::string shown;
    for (const char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        }
    }
    return "\"" + shown + "\"";
}

// Appends to text already there, which must stay; a formatter that fails appends nothing.
template <typename... Args>
void ExpectRuntimeBytes(const References& references, const char* format, Args... args) {
    MbString appended("<");
    appended.AppendFormat(format, args...);
    for (const Reference& reference : references) {
        std::string expected;
        if (!FormatWith(reference.format, expected, format, args...))
            expected.clear();
        EXPECT_EQ(Shown(appended.Str()), Shown("<" + expected))
            << "format " << Shown(format) << ", arguments "
            << ::testing::PrintToString(std::vector<int>{args...}) << ", against "
            << reference.name;
    }
}

constexpr int kValues[] = {0,       1,           -1,      7,           -7,         9,
                           10,      -10,         99,      100,         -100,       2019,
                           12345,   -12345,      99999,   999999999,   -999999999, 1000000000,
                           INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1, 'R',        -2147483000};

// Around the digit counts, the sign, the quick writer's limits (64 and 128 bytes) and beyond.
constexpr int kWidths[] = {0,  1,   2,   3,   4,   5,   9,   10,   11,   12,  20,
                           63, 64,  65,  70,  100, 127, 128, 200,  -1,   -2,  -3,
                           -4, -10, -11, -12, -63, -64, -65, -100, -128, -200};

struct FormatGroup {
    const References& references;
    std::vector<const char*> formats;
};

TEST(AppendFormat, StarWidthsWriteWhatTheRuntimeWrites) {
    const FormatGroup groups[] = {
        {EveryFormatter(),
         {"%0*d", "%*d", "%-*d", "%-0*d", "%0-*d", "%00*d", "%*i", "%0*i", "x%0*dy", "%%%0*d%%"}},
        {TheFallback(), {"%+0*d", "% *d", "%0*.3d", "%#0*x", "%0*u", "%0*ld"}}};
    for (const FormatGroup& group : groups)
        for (const char* format : group.formats)
            for (const int width : kWidths)
                for (const int value : kValues)
                    ExpectRuntimeBytes(group.references, format, width, value);
}

TEST(AppendFormat, CharacterAndStarWidthWriteWhatTheRuntimeWrites) {
    const int characters[] = {'R', 'M', 0, 255, -1, 0x141, ' '};
    for (const char* format : {"%c%0*d", "%c%*d", "%c-%-*d"})
        for (const int character : characters)
            for (const int width : kWidths)
                for (const int value : kValues)
                    ExpectRuntimeBytes(EveryFormatter(), format, character, width, value);
}

TEST(AppendFormat, WidthsInTheFormatWriteWhatTheRuntimeWrites) {
    const FormatGroup groups[] = {
        {EveryFormatter(),
         {"%d",    "%i",    "%0d",   "%00d",   "%1d",   "%01d",  "%2d",    "%02d", "%04d",  "%-4d",
          "%-04d", "%0-4d", "%4d",   "%011d",  "%11d",  "%-11d", "%012d",  "%64d", "%064d", "%-64d",
          "%65d",  "%065d", "%-65d", "%0100d", "%999d", "%d%%",  "ab%dcd", "%c",   "%%"}},
        {TheFallback(), {"%+d", "%5.2d", "%ld", "%hd", "%5c", "%05c", "%-c", "%"}}};
    for (const FormatGroup& group : groups)
        for (const char* format : group.formats)
            for (const int value : kValues)
                ExpectRuntimeBytes(group.references, format, value);
}

// Many pieces in one format, up to past the quick writer's room.
TEST(AppendFormat, LongFormatsWriteWhatTheRuntimeWrites) {
    const std::string literal(120, 'a');
    for (const int width : {0, 2, 4, 8, 20, 60, -20})
        for (const int value : {5, -5, INT_MIN}) {
            ExpectRuntimeBytes(EveryFormatter(), "%0*d%0*d%0*d", width, value, width, value, width,
                               value);
            ExpectRuntimeBytes(EveryFormatter(), (literal + "%0*d").c_str(), width, value);
            ExpectRuntimeBytes(EveryFormatter(), (literal + literal + "%c").c_str(), value);
        }
}

} // namespace
} // namespace taxlink
