// Whole-text conversions between a named code set and UTF-16, for the Linux layers.
#pragma once

#include <cstddef>
#include <string>

namespace taxlink::posix {

bool ToUtf16(const std::string& codeSet, const char* text, std::size_t size, std::u16string& out);
bool FromUtf16(const std::string& codeSet, const char16_t* text, std::size_t units,
               std::string& out);

} // namespace taxlink::posix
