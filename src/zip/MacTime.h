#pragma once

#include "Platform.h"

#include <cstdint>
#include <ctime>

// Mac dates: unsigned 32-bit seconds since 1904-01-01 00:00 local time.
namespace MacTime {

constexpr int64_t kSecondsFrom1904To1970 = 2082844800;

// Minutes east of UTC at this moment, truncated toward zero.
int32_t utcOffsetInMinutes(Platform section = kBuildPlatform);

// Minutes east of UTC for a tm_gmtoff value, truncated toward zero (-90 s gives -1).
constexpr int32_t minutesFromGmtOffset(long seconds)
{
    return static_cast<int32_t>(seconds / 60);
}

// A Unix time as a Mac date, in 32-bit arithmetic as the header fields hold it.
uint32_t macSecondsFromUnix(int64_t unixTime, int32_t utcOffsetMinutes);

// A Mac date (local time) as a Unix time, with the local offset in force at that date.
std::time_t unixFromMacSeconds(uint32_t macSeconds);

// Seconds since 1904-01-01 00:00 of a local date, counted on its calendar fields (no time zone).
double macSecondsFromLocal(int year, int month, int day, int hour, int minute, int second);

// A 32-bit field read as unsigned.
constexpr double ulongToDouble(int32_t value)
{
    return static_cast<double>(static_cast<uint32_t>(value));
}

} // namespace MacTime
