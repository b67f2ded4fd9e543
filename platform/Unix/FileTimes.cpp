/*
 * Converts a moment between Unix seconds, a file time and calendar fields by integer arithmetic on
 * one 64-bit count of ticks. UtcToLocalFileTime gives a file time again, shifted by the zone's
 * offset, so FileTimeToFields breaks down a UTC or a local time alike. No function here keeps
 * state of its own.
 */
#include "platform/Unix/FileTimes.h"

#include "base/CivilFromDays.h"

namespace taxlink::posix {

namespace {

constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// 1601-01-01 was a Monday.
constexpr int kWeekdayOf1601 = 1;

// Days from 0000-03-01 to 1601-01-01. A file time below 2^63 ticks is fewer than 10675200
// days after 1601, well inside what the conversion takes.
constexpr std::uint32_t kMarchDaysBefore1601 = 584694;

} // namespace

FileTime FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds) {
    if (seconds < -kSecondsFrom1601To1970)
        return {0, 0};
    // The check above keeps the sum from going negative before the cast. Second 0 gives
    // 116444736000000000 ticks; nanoseconds below a full 100 are cut off.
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
    // A zone west of UTC could take the result below tick 0: at UTC-5 the offset is -180000000000
    // ticks, so a smaller time is refused. Otherwise the unsigned addition below wraps round and
    // so subtracts correctly.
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
    const civil::Date date =
        civil::FromMarchDays(static_cast<std::uint32_t>(days) + kMarchDaysBefore1601);
    const std::int64_t seconds = rest / kTicksPerSecond;
    fields.year = static_cast<std::uint16_t>(date.year);
    fields.month = static_cast<std::uint16_t>(date.month);
    // Day 0 gives 1, Monday; day 6 gives 7 % 7 = 0, Sunday.
    fields.dayOfWeek = static_cast<std::uint16_t>((days + kWeekdayOf1601) % 7);
    fields.day = static_cast<std::uint16_t>(date.day);
    fields.hour = static_cast<std::uint16_t>(seconds / 3600);
    fields.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
    fields.second = static_cast<std::uint16_t>(seconds % 60);
    // The remainder is taken first: 12345678 ticks leave 2345678 past the second, hence 234 ms.
    fields.milliseconds = static_cast<std::uint16_t>(rest % kTicksPerSecond / 10000);
    return true;
}

} // namespace taxlink::posix
