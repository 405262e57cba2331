#pragma once

#include "MacServicesGuard.h"

#include "zip/NoMacFileServices.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Mac file services that keep what they are given, for tests: resource forks in memory by file
// name (a fork read back starts as `readableFork`), Finder type and creator, Mac names and beeps.
class RecordingMacServices : public NoMacFileServices
{
public:
    std::map<std::string, std::string> forks;       // by file name
    std::map<std::string, std::string> typeCreator; // by file name: type followed by creator
    std::map<std::string, std::string> macNames;    // by file name
    // What items being added carry, by file name: type followed by creator; Finder flags (high and
    // low byte) and the name's script code.
    std::map<std::string, std::string> itemTypeCreator;
    std::map<std::string, std::vector<uint8_t>> catalog;
    std::string readableFork = "RESOURCEFORK";
    int32_t shortBy = 0; // every transfer moves this many bytes fewer than asked

    int openResourceFork(const std::filesystem::path& item, bool forWriting, int32_t& refnum) override
    {
        m_open.push_back(item.filename().string());
        refnum = static_cast<int32_t>(m_open.size());
        forks[m_open.back()] = forWriting ? std::string() : readableFork;
        m_position[refnum] = 0;
        return 0;
    }
    int resourceForkLength(int32_t refnum, int32_t& length) override
    {
        length = static_cast<int32_t>(fork(refnum).size());
        return 0;
    }
    int readResourceFork(int32_t refnum, char* buffer, int32_t& count) override
    {
        count -= shortBy;
        fork(refnum).copy(buffer, static_cast<size_t>(count), static_cast<size_t>(m_position[refnum]));
        m_position[refnum] += count;
        return 0;
    }
    int writeResourceFork(int32_t refnum, const char* data, int32_t& count) override
    {
        fork(refnum).append(data, static_cast<size_t>(count));
        count -= shortBy;
        return 0;
    }
    int setResourceForkPosition(int32_t refnum, int32_t position) override
    {
        m_position[refnum] = position;
        return 0;
    }
    void setTypeAndCreator(const std::filesystem::path& item, const std::string& type,
                           const std::string& creator) override
    {
        typeCreator[item.filename().string()] = type + creator;
    }
    void setMacName(const std::filesystem::path& item, const std::string& macName) override
    {
        macNames[item.filename().string()] = macName;
    }

    bool getTypeAndCreator(const std::filesystem::path& item, std::string& type,
                           std::string& creator) override
    {
        const auto found = itemTypeCreator.find(item.filename().string());
        if (found == itemTypeCreator.end())
            return false;
        type = found->second.substr(0, 4);
        creator = found->second.substr(4);
        return true;
    }
    bool getFinderInfo(const std::filesystem::path& item, uint8_t& flagsHigh, uint8_t& flagsLow,
                       uint8_t& script) override
    {
        const auto found = catalog.find(item.filename().string());
        if (found == catalog.end())
            return false;
        flagsHigh = found->second.at(0);
        flagsLow = found->second.at(1);
        script = found->second.at(2);
        return true;
    }

private:
    std::string& fork(int32_t refnum) { return forks[m_open.at(static_cast<size_t>(refnum - 1))]; }

    std::vector<std::string> m_open;
    std::map<int32_t, int32_t> m_position;
};

// Recording services, installed for the life of the object.
struct InstalledMacServices
{
    std::shared_ptr<RecordingMacServices> services = std::make_shared<RecordingMacServices>();
    MacServicesGuard guard{services};
};
