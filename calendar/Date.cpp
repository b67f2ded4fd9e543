#include "calendar/Date.h"

#include "base/Clock.h"
#include "calendar/LocalClock.h"

#include <cstddef>
#include <type_traits>

namespace taxlink {

// Dates are copied around as plain records: five fields in this order, a one-byte flag last.
static_assert(std::is_trivially_copyable_v<IDate> && std::is_standard_layout_v<IDate>);
static_assert(offsetof(IDate, serial) == 0 && offsetof(IDate, year) == 4 &&
              offsetof(IDate, month) == 8 && offsetof(IDate, day) == 12 &&
              offsetof(IDate, adjusted) == 16 && sizeof(bool) == 1);

void IDate::SetToday(ClockApi& clock) noexcept {
    if (const std::optional<LocalTime> now = clock.LocalNow()) {
        SetDate(now->year, now->month, now->day);
        return;
    }
    SetEmpty();
}

void IDate::SetToday() noexcept {
    if (const std::optional<LocalDate> today = ReadLocalDate()) {
        SetDate(today->year, today->month, today->day);
        return;
    }
    SetEmpty();
}

} // namespace taxlink
