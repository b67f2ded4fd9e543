// A writer for the few printf pieces the string's formatted append is given in loops (plain
// text, characters, zero-padded decimals), byte for byte as the C runtime's formatter writes
// them, without the cost of that formatter's general machinery.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace taxlink {

// The most bytes the quick writer produces; a longer text is left to the C runtime.
inline constexpr std::size_t kQuickFormatCapacity = 128;

// Writes `format` with `args` into `out` when every conversion in it is "%%", "%c" without flags
// or width, or "%d"/"%i" with only the flags '-' and '0' and a width of digits or '*' (a
// negative '*' width left-justifies), and the text fits. Returns the bytes written (no
// terminator), or -1 when the C runtime's formatter must write the text instead, from the
// arguments as they were before this call.
int QuickFormat(const char* format, std::va_list args, char (&out)[kQuickFormatCapacity]);

} // namespace taxlink
