// The system's wall clock in the process's time zone (TZ, else the system's zone).
#include "platform/Native.h"

#include <ctime>

namespace taxlink::native {

namespace {

class SystemClock final : public ClockApi {
  public:
    std::optional<LocalTime> LocalNow() override {
        timespec now{};
        std::tm local{};
        // The reentrant conversion, so that no other caller's static buffer is involved.
        if (clock_gettime(CLOCK_REALTIME, &now) != 0 || !localtime_r(&now.tv_sec, &local))
            return std::nullopt;
        return LocalTime{local.tm_year + 1900,
                         local.tm_mon + 1,
                         local.tm_mday,
                         local.tm_hour,
                         local.tm_min,
                         local.tm_sec,
                         static_cast<std::int32_t>(now.tv_nsec / 1000000)};
    }
};

} // namespace

ClockApi& Clock() {
    static SystemClock clock;
    return clock;
}

} // namespace taxlink::native
