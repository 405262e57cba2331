#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// The Mac-only file services that extraction uses around a file: its resource fork, Finder type
// and creator, Finder flags, its Mac name and the type lookup by file name. Result codes follow the
// Mac file manager: 0 for success, negative for a failure. On systems without these services a
// stand-in takes their place (NoMacFileServices); tests install recording fakes.
class MacFileServices
{
public:
    virtual ~MacFileServices() = default;

    // Resource forks. A fork opened for writing starts empty.
    virtual int openResourceFork(const std::filesystem::path& item, bool forWriting, int32_t& refnum) = 0;
    virtual int resourceForkLength(int32_t refnum, int32_t& length) = 0;
    virtual int readResourceFork(int32_t refnum, char* buffer, int32_t& count) = 0;
    virtual int writeResourceFork(int32_t refnum, const char* data, int32_t& count) = 0;
    virtual int resourceForkPosition(int32_t refnum, int32_t& position) = 0;
    virtual int setResourceForkPosition(int32_t refnum, int32_t position) = 0;
    virtual int closeResourceFork(int32_t refnum) = 0;

    // Finder information. setFinderFlags answers false when the item's catalog information cannot
    // be read (nothing is changed then).
    virtual void setTypeAndCreator(const std::filesystem::path& item, const std::string& type,
                                   const std::string& creator) = 0;
    // Sets the Finder type alone; the creator stays as it is.
    virtual void setFileType(const std::filesystem::path& item, const std::string& type) = 0;
    virtual bool setFinderFlags(const std::filesystem::path& item, uint8_t high, uint8_t low, uint8_t script,
                                uint8_t extended) = 0;
    // Gives the item its Mac name (the name the Finder shows); the item stays where it is.
    virtual void setMacName(const std::filesystem::path& item, const std::string& macName) = 0;
    // The Finder type and creator that the user's settings give a file name; false when none.
    virtual bool mapFilename(const std::string& name, std::string& type, std::string& creator) = 0;
    // What an item being added to an archive carries: its Finder type and creator, and from its
    // catalog information its Finder flags (high and low byte) and the script code of its name.
    // False where the file system keeps none.
    virtual bool getTypeAndCreator(const std::filesystem::path& item, std::string& type,
                                   std::string& creator) = 0;
    virtual bool getFinderInfo(const std::filesystem::path& item, uint8_t& flagsHigh, uint8_t& flagsLow,
                               uint8_t& script) = 0;
    virtual void beep() = 0;

    // The services extraction uses; the stand-in unless another was installed.
    static std::shared_ptr<MacFileServices> installed();
    // Installs services (null puts the stand-in back). For tests and for a Mac build.
    static void install(std::shared_ptr<MacFileServices> services);
};
