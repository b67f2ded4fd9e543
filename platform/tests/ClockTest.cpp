// The platform's clock: local time in the process's time zone, as the C library shows it.
#include "platform/Native.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace taxlink {
namespace {

class NativeClockInZone : public ::testing::TestWithParam<testing::TestZone> {};

// Now is the zone's date and time, not UTC's; read between two looks at the C library's own
// local time, so that a minute's turn in between cannot fail the test.
TEST_P(NativeClockInZone, ShowsTheLocalTimeOfThatZone) {
    const testing::TestZone& zone = GetParam();
    const testing::ScopedTimeZone scope(zone.tz);
    const auto expectedAt = [&](std::time_t moment) { return testing::FieldsInZone(zone, moment); };
    const std::time_t before = std::time(nullptr);
    const std::optional<LocalTime> now = native::Clock().LocalNow();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(now);
    const auto matches = [&](const std::tm& t) {
        return now->year == t.tm_year + 1900 && now->month == t.tm_mon + 1 &&
               now->day == t.tm_mday && now->hour == t.tm_hour;
    };
    EXPECT_TRUE(matches(expectedAt(before)) || matches(expectedAt(after)))
        << now->year << "-" << now->month << "-" << now->day << " " << now->hour;
    EXPECT_GE(now->millisecond, 0);
    EXPECT_LE(now->millisecond, 999);
    EXPECT_LE(now->minute, 59);
    EXPECT_LE(now->second, 60);
}

INSTANTIATE_TEST_SUITE_P(FarOffZones, NativeClockInZone, ::testing::ValuesIn(testing::kFarOffZones),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace taxlink
