#include "zip/ZipRecords.h"

namespace ZipRecords {

std::optional<ZipDateTime> decodeDosDateTime(uint16_t time, uint16_t date)
{
    if (time == 0 && date == 0)
        return std::nullopt;
    ZipDateTime t;
    t.day = date & 31;
    t.month = (date & 0x1E0) / 32;
    t.year = (date & 0xFE00) / 512 + 1980;
    t.hour = (time & 0xF800) / 2048;
    t.minute = (time & 0x7E0) / 32;
    t.second = (time & 31) * 2;
    return t;
}

} // namespace ZipRecords
