#pragma once

#include "zip/MacFileServices.h"

// The stand-in on systems without Mac file services: resource forks accept every byte and drop it
// (so archives made on a Mac extract) and read as empty; Finder type, creator, flags and Mac names
// are neither kept nor known; no file name maps to a type.
class NoMacFileServices : public MacFileServices
{
public:
    int openResourceFork(const std::filesystem::path& item, bool forWriting, int32_t& refnum) override;
    int resourceForkLength(int32_t refnum, int32_t& length) override;
    int readResourceFork(int32_t refnum, char* buffer, int32_t& count) override;
    int writeResourceFork(int32_t refnum, const char* data, int32_t& count) override;
    int resourceForkPosition(int32_t refnum, int32_t& position) override;
    int setResourceForkPosition(int32_t refnum, int32_t position) override;
    int closeResourceFork(int32_t refnum) override;
    void setTypeAndCreator(const std::filesystem::path& item, const std::string& type,
                           const std::string& creator) override;
    void setFileType(const std::filesystem::path& item, const std::string& type) override;
    bool setFinderFlags(const std::filesystem::path& item, uint8_t high, uint8_t low, uint8_t script,
                        uint8_t extended) override;
    void setMacName(const std::filesystem::path& item, const std::string& macName) override;
    bool mapFilename(const std::string& name, std::string& type, std::string& creator) override;
    bool getTypeAndCreator(const std::filesystem::path& item, std::string& type,
                           std::string& creator) override;
    bool getFinderInfo(const std::filesystem::path& item, uint8_t& flagsHigh, uint8_t& flagsLow,
                       uint8_t& script) override;
    void beep() override;
};
