#include "filesystem/Wildcards.h"

#include <algorithm>
#include <cstddef>

namespace taxlink {

namespace {

// How wide the character at a position of a name is. Called for every byte of every name a
// wildcard search lists, so kept where it inlines.
inline std::size_t WidthAt(std::string_view text, std::size_t position,
                           const LeadByteTable& leadBytes) {
    const auto byte = static_cast<unsigned char>(text[position]);
    std::size_t width = 1;
    if (leadBytes.IsLead(byte))
        width = 2;
    else if (leadBytes.IsUtf8() && byte >= 0xC0)
        width = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return std::min(width, text.size() - position);
}

} // namespace

bool MatchesWildcards(std::string_view pattern, std::string_view name,
                      const LeadByteTable& leadBytes) {
    std::size_t p = 0, n = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char wanted = pattern[p];
            if (wanted == '*') {
                starPattern = ++p;
                starName = n;
                continue;
            }
            if (wanted == '?') {
                ++p;
                n += WidthAt(name, n, leadBytes);
                continue;
            }
            // A character matches the same bytes; a double-byte one only as a whole.
            const std::size_t width = WidthAt(pattern, p, leadBytes);
            if (width == 1 ? name[n] == wanted
                           : width <= name.size() - n &&
                                 name.compare(n, width, pattern.substr(p, width)) == 0) {
                p += width;
                n += width;
                continue;
            }
        }
        if (starPattern == std::string_view::npos)
            return false;
        // Let the last star take one more character and try again from there.
        starName += WidthAt(name, starName, leadBytes);
        n = starName;
        p = starPattern;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace taxlink
