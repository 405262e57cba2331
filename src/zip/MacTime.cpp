#include "zip/MacTime.h"

namespace MacTime {

int32_t utcOffsetInMinutes(Platform)
{
    // Every section has localtime_r on the systems this program is built for.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 0;
    return minutesFromGmtOffset(local.tm_gmtoff);
}

uint32_t macSecondsFromUnix(int64_t unixTime, int32_t utcOffsetMinutes)
{
    return static_cast<uint32_t>(unixTime + kSecondsFrom1904To1970 + int64_t(utcOffsetMinutes) * 60);
}

std::time_t unixFromMacSeconds(uint32_t macSeconds)
{
    // The seconds count local wall-clock time: take them apart as if at UTC and let mktime find the
    // offset that was in force then.
    const std::time_t wall = static_cast<std::time_t>(int64_t(macSeconds) - kSecondsFrom1904To1970);
    std::tm fields{};
    gmtime_r(&wall, &fields);
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

double macSecondsFromLocal(int year, int month, int day, int hour, int minute, int second)
{
    // Days from the civil date, counted in 400-year eras of the Gregorian calendar.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t daysSince1970 = int64_t(era) * 146097 + doe - 719468;
    return double(daysSince1970 * 86400 + hour * 3600 + minute * 60 + second + kSecondsFrom1904To1970);
}

} // namespace MacTime
