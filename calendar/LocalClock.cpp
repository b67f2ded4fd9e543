#include "calendar/LocalClock.h"

#include <ctime>

namespace taxlink {

namespace {

// The reentrant forms, so that no other caller's static buffer is involved.
bool ToLocalTime(std::tm& local) noexcept {
#ifdef _WIN32
    const __time64_t now = _time64(nullptr);
    return now != -1 && _localtime64_s(&local, &now) == 0;
#else
    const std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr;
#endif
}

} // namespace

std::optional<LocalDate> ReadLocalDate() noexcept {
    std::tm local{};
    if (!ToLocalTime(local))
        return std::nullopt;
    return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace taxlink
