#include "calendar/DateDigits.h"

#include "calendar/EraDate.h"

#include <charconv>
#include <string_view>

namespace taxlink {
namespace {

// Writes the two digits of `value` (0 to 99).
inline char* PutTwoDigits(char* at, std::int32_t value) noexcept {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
}

// `value` as "%0*d" writes it: a number that the width does not hold (never a date's), in full.
[[gnu::noinline]] char* PutLongNumber(char* at, char* end, std::int32_t value, int width) noexcept {
    char digits[12];
    const char* last = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const bool negative = digits[0] == '-';
    const char* first = digits + (negative ? 1 : 0);
    if (negative)
        *at++ = '-';
    // The sign counts in the width, as printf counts it.
    for (auto length = static_cast<int>(last - digits); length < width && at != end; ++length)
        *at++ = '0';
    for (; first != last && at != end; ++first)
        *at++ = *first;
    return at;
}

// Writes `value` zero-padded to at least `width` (2 or 4) digits, as "%0*d" does: the log file
// name is formed with it at every start, so no format string is interpreted here.
inline char* PutZeroPadded(char* at, char* end, std::int32_t value, int width) noexcept {
    const auto digits = static_cast<std::uint32_t>(value);
    if (width == 2 && digits < 100)
        return PutTwoDigits(at, value);
    if (width == 4 && digits < 10000)
        return PutTwoDigits(PutTwoDigits(at, value / 100), value % 100);
    return PutLongNumber(at, end, value, width);
}

} // namespace

std::int32_t DateToDigits(const IDate& date, std::uint32_t flags, MbString& out) {
    if (date.serial == 0) {
        out.Clear();
        return 0;
    }
    // Letter, four numbers of at most 11 characters each: never more than this.
    char text[48];
    char* const end = text + sizeof text;
    char* at = text;
    if ((flags & (kDigitsEra | kDigitsYear)) == (kDigitsEra | kDigitsYear)) {
        IEraDate eraDate;
        eraDate.Set(date);
        const std::int32_t letter = EraLetter(eraDate.era);
        if (letter < 0) {
            out.Clear();
            return 0;
        }
        *at++ = static_cast<char>(letter);
        at = PutZeroPadded(at, end, eraDate.eraYear, 2);
    } else if (flags & kDigitsYear) {
        at = PutZeroPadded(at, end, date.year, 4);
    }
    if (flags & kDigitsMonth)
        at = PutZeroPadded(at, end, date.month, 2);
    if (flags & kDigitsDay)
        at = PutZeroPadded(at, end, date.day, 2);
    out.Assign(std::string_view(text, static_cast<std::size_t>(at - text)));
    return static_cast<std::int32_t>(out.Length());
}

} // namespace taxlink
