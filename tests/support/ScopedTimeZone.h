// Time zones for tests: a far-off zone makes a conversion that skips local time, or drops the
// zone's offset, give another answer than UTC would.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

namespace taxlink::testing {

struct TestZone {
    const char* name;
    const char* tz;                          // as TZ gives it to the C library
    std::optional<std::int64_t> fixedOffset; // seconds east of UTC, when the zone has no DST
};

// Between them, the first two put every moment on another date than UTC's: UTC+14 from 10:00
// UTC on, UTC-11 before 11:00 UTC. The Windows runtime reads TZ in its own form, which glibc
// reads too; the Linux build takes the zone database's names.
inline const TestZone kFarOffZones[] = {
#if defined(_WIN32)
    {"Kiritimati", "KIT-14", 14 * 3600},
    {"PagoPago", "SST11", -11 * 3600},
    {"NewYork", "EST5EDT", std::nullopt},
    {"Tokyo", "JST-9", 9 * 3600},
#else
    {"Kiritimati", "Pacific/Kiritimati", 14 * 3600},
    {"PagoPago", "Pacific/Pago_Pago", -11 * 3600},
    {"NewYork", "America/New_York", std::nullopt},
    {"Tokyo", "Asia/Tokyo", 9 * 3600},
#endif
};

inline void PrintTo(const TestZone& zone, std::ostream* os) {
    *os << zone.name;
}

// Sets the C library's time zone for one scope and puts the old one back afterwards. On Windows
// this is the runtime's zone only: the system's zone, which the file-time functions use, is
// fixed when the process starts.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        Set(tz);
    }
    ~ScopedTimeZone() { Set(old_ ? old_->c_str() : nullptr); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    static void Set(const char* tz) {
#if defined(_WIN32)
        _putenv_s("TZ", tz ? tz : "");
        _tzset();
#else
        if (tz)
            setenv("TZ", tz, 1);
        else
            unsetenv("TZ");
        tzset();
#endif
    }

    std::optional<std::string> old_;
};

// Puts the test into `zone`: on Linux by setting it for the scope; on Windows, where the system's
// zone is fixed when the process starts, only when the process was started with TZ naming it.
inline bool EnterZone(const TestZone& zone, [[maybe_unused]] std::optional<ScopedTimeZone>& scope) {
#if defined(_WIN32)
    const char* tz = std::getenv("TZ");
    return tz && std::string(tz) == zone.tz;
#else
    scope.emplace(zone.tz);
    return true;
#endif
}

// The local calendar date of a moment under a fixed offset, worked out from UTC.
inline std::tm DateAtOffset(std::time_t moment, std::int64_t offset) {
    const std::time_t shifted = moment + static_cast<std::time_t>(offset);
    std::tm fields{};
#if defined(_WIN32)
    gmtime_s(&fields, &shifted);
#else
    gmtime_r(&shifted, &fields);
#endif
    return fields;
}

// A moment's local fields as the C library gives them in its current zone.
inline std::tm LocalFields(std::time_t moment) {
    std::tm fields{};
#if defined(_WIN32)
    localtime_s(&fields, &moment);
#else
    localtime_r(&moment, &fields);
#endif
    return fields;
}

// What `zone` shows at `moment`: a fixed zone's fields worked out from UTC and its offset alone,
// the one with daylight saving's as the C library gives them.
inline std::tm FieldsInZone(const TestZone& zone, std::time_t moment) {
    return zone.fixedOffset ? DateAtOffset(moment, *zone.fixedOffset) : LocalFields(moment);
}

} // namespace taxlink::testing
