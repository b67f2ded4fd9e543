// The local calendar date from the C runtime's clock, for IDate::SetToday() without a clock (an
// engine built from the authors' kit): the calendar's only platform call. The program's own code
// hands its clock in (native::Clock()).
#pragma once

#include <cstdint>
#include <optional>

namespace taxlink {

struct LocalDate {
    std::int32_t year;  // e.g. 2024
    std::int32_t month; // 1 to 12
    std::int32_t day;   // 1 to 31
};

// Today in the process's time zone; nothing when the clock or the conversion fails.
std::optional<LocalDate> ReadLocalDate() noexcept;

} // namespace taxlink
