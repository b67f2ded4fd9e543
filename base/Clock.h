// The wall clock as a service: the entry hands the platform's clock (native::Clock()) to what
// needs the time of day, and a test hands a fixed one, so nothing below the entry reads the
// system's clock itself and a test can stand at any moment, a second before midnight included.
#pragma once

#include <cstdint>
#include <optional>

namespace taxlink {

// A moment as the process's time zone shows it.
struct LocalTime {
    std::int32_t year;        // e.g. 2024
    std::int32_t month;       // 1 to 12
    std::int32_t day;         // 1 to 31
    std::int32_t hour;        // 0 to 23
    std::int32_t minute;      // 0 to 59
    std::int32_t second;      // 0 to 60 (a leap second)
    std::int32_t millisecond; // 0 to 999
};

class ClockApi {
  public:
    virtual ~ClockApi() = default;
    // Now, in local time; nothing when the platform cannot tell the time or convert it.
    virtual std::optional<LocalTime> LocalNow() = 0;
};

} // namespace taxlink
