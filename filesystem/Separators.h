// The separator rule, once for every path walk: '/' separates in both styles, '\' in Windows
// style too, and a trail byte (0x5C in 表) never does.
#pragma once

#include "base/LeadByteTable.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string_view>

namespace taxlink {

// The separator that paths of `style` are joined with.
constexpr char PreferredSeparator(PathStyle style) noexcept {
    return style == PathStyle::Windows ? '\\' : '/';
}

// The last position where a separator stands as a character of its own, or -1.
std::int32_t FindLastSeparator(std::string_view text, PathStyle style,
                               const LeadByteTable& leadBytes);

// Whether the text ends in a separator standing as a character of its own.
bool EndsWithSeparator(std::string_view text, PathStyle style, const LeadByteTable& leadBytes);

} // namespace taxlink
