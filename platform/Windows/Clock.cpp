// The C runtime's clock in the process's time zone (the runtime reads TZ, else the system's
// zone), as the program's date has always been read.
#include "platform/Native.h"

#include <ctime>
#include <sys/timeb.h>

namespace taxlink::native {

namespace {

class RuntimeClock final : public ClockApi {
  public:
    std::optional<LocalTime> LocalNow() override {
        __timeb64 now{};
        _ftime64(&now);
        std::tm local{};
        if (now.time == -1 || _localtime64_s(&local, &now.time) != 0)
            return std::nullopt;
        return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min,         local.tm_sec,     now.millitm};
    }
};

} // namespace

ClockApi& Clock() {
    static RuntimeClock clock;
    return clock;
}

} // namespace taxlink::native
