/*
 * Appends the chosen parts of a date to a cleared string in the fixed order year, month, day, and
 * turns to the era calendar only when the era and year bits are both set.
 */
#include "calendar/DateDigits.h"

#include "calendar/EraDate.h"

namespace taxlink {

std::int32_t DateToDigits(const IDate& date, std::uint32_t flags, MbString& out) {
    out.Clear();
    if (date.serial == 0)
        return 0;
    if ((flags & (kDigitsEra | kDigitsYear)) == (kDigitsEra | kDigitsYear)) {
        IEraDate eraDate;
        eraDate.Set(date);
        const std::int32_t letter = EraLetter(eraDate.era);
        // Returns before month and day are written, so 1868-09-07 with flags 0xF0 gives an empty
        // string, not "0907".
        if (letter < 0)
            return 0;
        out.AppendFormat("%c%0*d", letter, 2, eraDate.eraYear);
    } else if (flags & kDigitsYear) {
        out.AppendFormat("%0*d", 4, date.year);
    }
    if (flags & kDigitsMonth)
        out.AppendFormat("%0*d", 2, date.month);
    if (flags & kDigitsDay)
        out.AppendFormat("%0*d", 2, date.day);
    return static_cast<std::int32_t>(out.Length());
}

} // namespace taxlink
