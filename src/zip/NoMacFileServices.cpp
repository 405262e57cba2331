#include "zip/NoMacFileServices.h"

namespace {
// Any non-zero number serves: the stand-in keeps no state per fork.
constexpr int32_t kDiscardingFork = 1;
constexpr int kFileNotFound = -43;
} // namespace

int NoMacFileServices::openResourceFork(const std::filesystem::path& item, bool, int32_t& refnum)
{
    std::error_code ec;
    if (!std::filesystem::exists(item, ec))
        return kFileNotFound;
    refnum = kDiscardingFork;
    return 0;
}

int NoMacFileServices::resourceForkLength(int32_t, int32_t& length)
{
    length = 0;
    return 0;
}

int NoMacFileServices::readResourceFork(int32_t, char*, int32_t& count)
{
    count = 0;
    return 0;
}

int NoMacFileServices::writeResourceFork(int32_t, const char*, int32_t&)
{
    return 0;
}

int NoMacFileServices::resourceForkPosition(int32_t, int32_t& position)
{
    position = 0;
    return 0;
}

int NoMacFileServices::setResourceForkPosition(int32_t, int32_t)
{
    return 0;
}

int NoMacFileServices::closeResourceFork(int32_t)
{
    return 0;
}

void NoMacFileServices::setTypeAndCreator(const std::filesystem::path&, const std::string&,
                                          const std::string&)
{
}

void NoMacFileServices::setFileType(const std::filesystem::path&, const std::string&) {}

bool NoMacFileServices::setFinderFlags(const std::filesystem::path&, uint8_t, uint8_t, uint8_t, uint8_t)
{
    return true;
}

// Mac names never rename anything here: a name from an archive could otherwise move a file onto any
// other file of the user.
void NoMacFileServices::setMacName(const std::filesystem::path&, const std::string&) {}

bool NoMacFileServices::mapFilename(const std::string&, std::string&, std::string&)
{
    return false;
}

bool NoMacFileServices::getTypeAndCreator(const std::filesystem::path&, std::string&, std::string&)
{
    return false;
}

bool NoMacFileServices::getFinderInfo(const std::filesystem::path&, uint8_t&, uint8_t&, uint8_t&)
{
    return false;
}

void NoMacFileServices::beep() {}
