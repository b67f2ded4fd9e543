#include "platform/Unix/FileTimes.h"

namespace taxlink::posix {

namespace {

constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr std::int64_t kLastTimeValue = 32535215999; // 3000-12-31 23:59:59 UTC
// 1601-01-01 was a Monday.
constexpr int kWeekdayOf1601 = 1;

// Days since 1601-01-01 to a Gregorian date. The calendar repeats every 400 years (146097
// days), and 1601 starts such a cycle just after a leap day, so years are counted from March.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    // Shift to days since 1600-03-01, the start of a 400-year cycle counted from March.
    const std::int64_t shifted = days + 306;
    const std::int64_t era = shifted / 146097;
    const std::int64_t dayOfEra = shifted - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    year = static_cast<int>(1600 + era * 400 + yearOfEra + (month <= 2 ? 1 : 0));
}

} // namespace

FileTime FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) {
    if (seconds < -kSecondsFrom1601To1970)
        return {0, 0};
    const auto ticks = static_cast<std::uint64_t>(seconds + kSecondsFrom1601To1970) *
                           static_cast<std::uint64_t>(kTicksPerSecond) +
                       nanoseconds / 100;
    return FromTicks(ticks);
}

bool UtcToLocalFileTime(const FileTime& utc, FileTime& local) {
    const std::uint64_t ticks = ToTicks(utc);
    const auto seconds = static_cast<std::time_t>(
        static_cast<std::int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970);
    std::tm fields{};
    if (!localtime_r(&seconds, &fields))
        return false;
    const std::int64_t offset = static_cast<std::int64_t>(fields.tm_gmtoff) * kTicksPerSecond;
    if (offset < 0 && ticks < static_cast<std::uint64_t>(-offset))
        return false;
    local = FromTicks(ticks + static_cast<std::uint64_t>(offset));
    return true;
}

bool FileTimeToFields(const FileTime& time, TimeFields& fields) {
    const std::uint64_t ticks = ToTicks(time);
    if (ticks >> 63)
        return false;
    const auto days = static_cast<std::int64_t>(ticks / kTicksPerDay);
    const auto rest = static_cast<std::int64_t>(ticks % kTicksPerDay);
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    const std::int64_t seconds = rest / kTicksPerSecond;
    fields.year = static_cast<std::uint16_t>(year);
    fields.month = static_cast<std::uint16_t>(month);
    fields.dayOfWeek = static_cast<std::uint16_t>((days + kWeekdayOf1601) % 7);
    fields.day = static_cast<std::uint16_t>(day);
    fields.hour = static_cast<std::uint16_t>(seconds / 3600);
    fields.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
    fields.second = static_cast<std::uint16_t>(seconds % 60);
    fields.milliseconds = static_cast<std::uint16_t>(rest % kTicksPerSecond / 10000);
    return true;
}

std::int64_t LocalFieldsToTimeValue(std::tm& fields) {
    const std::time_t value = std::mktime(&fields);
    if (value < 0 || value > kLastTimeValue)
        return -1;
    return value;
}

} // namespace taxlink::posix
