// Day counts to proleptic Gregorian dates: the one conversion the calendar and the file-time
// layers share. Counting from March puts the leap day at the end of the computational year, so
// the month and day follow from the day of the year by one affine function each.
#pragma once

#include <cstdint>

namespace taxlink::civil {

struct Date {
    std::int32_t year;
    std::int32_t month; // 1 to 12
    std::int32_t day;   // 1 to 31
};

// The most days after 0000-03-01 the conversion takes: 4 * days + 3 must fit 32 bits.
inline constexpr std::uint32_t kLastMarchDay = 1073741823;

// Days after 0000-03-01 (0 to kLastMarchDay) to a date, without loops or table look-ups
// (Euclidean affine functions; each division by a constant becomes a multiplication). The
// ranges in the comments are those of the intermediates for every input the function takes,
// 0 to kLastMarchDay: wider than its callers reach (the calendar's days end in 9999, the file
// times' in 30828), so they bound what any caller can meet.
constexpr Date FromMarchDays(std::uint32_t days) noexcept {
    const std::uint32_t n1 = 4u * days + 3u;              // [3, 2^32 - 1]
    const std::uint32_t century = n1 / 146097u;           // [0, 29398]
    const std::uint32_t dayOfCentury = n1 % 146097u / 4u; // [0, 36524]
    // [2939745 * 3, 2939745 * 146099]: below 2^39, so 64 bits hold it.
    const std::uint64_t p2 = std::uint64_t{2939745u} * (4u * dayOfCentury + 3u);
    const auto yearOfCentury = static_cast<std::uint32_t>(p2 >> 32);                // [0, 99]
    const std::uint32_t dayOfYear = static_cast<std::uint32_t>(p2) / 2939745u / 4u; // [0, 365]
    const std::uint32_t n3 = 2141u * dayOfYear + 197913u;  // [197913, 979378]
    const std::uint32_t month = n3 >> 16;                  // [3, 14]: March to February
    const std::uint32_t day = (n3 & 0xFFFFu) / 2141u + 1u; // [1, 31]
    const bool januaryOrFebruary = dayOfYear >= 306u;
    // [0, 2939900]
    const std::uint32_t year = 100u * century + yearOfCentury + (januaryOrFebruary ? 1u : 0u);
    return {static_cast<std::int32_t>(year),
            static_cast<std::int32_t>(januaryOrFebruary ? month - 12u : month),
            static_cast<std::int32_t>(day)};
}

} // namespace taxlink::civil
