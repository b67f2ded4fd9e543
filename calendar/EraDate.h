// IEraDate: a date split for the era calendar (era, year within the era, month, day).
#pragma once

#include "calendar/Date.h"
#include "calendar/EraTable.h"

#include <cstdint>

namespace taxlink {

class IEraDate {
  public:
    std::int32_t eraYear = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t era = 0;

    // Era index 0 to 20: an era's first day belongs to it, the day before to the era before.
    static constexpr std::int32_t EraIndex(const IDate& date) noexcept {
        std::int32_t index = 0;
        while (index < kEraCount - 1 && date.serial >= kEraStart[index].serial)
            ++index;
        return index;
    }

    // Era years count calendar years: the year an era begins in is its year 1, and the next
    // one starts on January 1. Era 0, whose first day lies before the calendar, began in 1751.
    static constexpr std::int32_t EraYear(const IDate& date) noexcept {
        const std::int32_t index = EraIndex(date);
        if (index == 0)
            return date.year - 1750;
        return date.year - kEraStart[index - 1].year + 1;
    }

    constexpr void Set(const IDate& date) noexcept {
        eraYear = EraYear(date);
        month = date.month;
        day = date.day;
        era = EraIndex(date);
    }
};

} // namespace taxlink
