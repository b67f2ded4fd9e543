/*
 * Asks the character-wise searches once for each separator character and combines the answers: the
 * later position wins, and -1 loses to any match. Outside Windows style a backslash is ordinary
 * text.
 */
#include "filesystem/Separators.h"

#include "filesystem/MbText.h"

#include <algorithm>

namespace taxlink {

std::int32_t FindLastSeparator(std::string_view text, PathStyle style,
                               const LeadByteTable& leadBytes) {
    std::int32_t last = FindLastChar(text, '/', leadBytes);
    if (style == PathStyle::Windows)
        last = std::max(last, FindLastChar(text, '\\', leadBytes));
    return last;
}

bool EndsWithSeparator(std::string_view text, PathStyle style, const LeadByteTable& leadBytes) {
    return EndsWithChar(text, '/', leadBytes) ||
           (style == PathStyle::Windows && EndsWithChar(text, '\\', leadBytes));
}

} // namespace taxlink
