// DateToDigits: the selected parts of a date as zero-padded digits with no separators, in the
// order year, month, day, e.g. "20240105" for the log file names.
#pragma once

#include "calendar/Date.h"
#include "text/MbString.h"

#include <cstdint>

namespace taxlink {

inline constexpr std::uint32_t kDigitsYear = 0x10;  // at least 4 digits
inline constexpr std::uint32_t kDigitsMonth = 0x20; // 2 digits
inline constexpr std::uint32_t kDigitsDay = 0x40;   // 2 digits
// With kDigitsYear only: the era letter and at least 2 digits of the era year instead.
inline constexpr std::uint32_t kDigitsEra = 0x80;

// The Latin letter written for an era index, or -1. Only the eras from 明治 on have one, so the
// era form is empty for earlier dates. Era 15 (慶応) has none here although its initial in
// kEraInitials (EraTable.h) is "K": the two differ there on purpose.
constexpr std::int32_t EraLetter(std::int32_t era) noexcept {
    switch (era) {
    case 16:
        return 'M';
    case 17:
        return 'T';
    case 18:
        return 'S';
    case 19:
        return 'H';
    case 20:
        return 'R';
    default:
        return -1;
    }
}

// Replaces `out` with the selected digits and returns their count. The empty date (which
// includes 1758-01-01) and the era form of a date without an era letter give "" and 0.
std::int32_t DateToDigits(const IDate& date, std::uint32_t flags, MbString& out);

} // namespace taxlink
