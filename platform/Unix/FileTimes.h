// File times on Linux: the kernel's seconds and nanoseconds since 1970 as Windows file times
// (100-ns units since 1601 UTC), and the conversions the Windows layer gets from the system.
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <ctime>

namespace taxlink::posix {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;

// A time before 1601 gives the earliest file time, 0.
FileTime FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds);

// UTC to local time by the zone's offset at that moment; false outside the zone data's range.
bool UtcToLocalFileTime(const FileTime& utc, FileTime& local);

// Calendar fields of a file time (proleptic Gregorian from 1601); false for times with the top
// bit set, which Windows refuses too.
bool FileTimeToFields(const FileTime& time, TimeFields& fields);

} // namespace taxlink::posix
