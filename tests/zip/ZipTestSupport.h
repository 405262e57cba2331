#pragma once

#include "zip/SeqDataInputStream.h"
#include "zip/SeqDataOutputStream.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Helpers shared by the zip library's tests: crafted archives byte by byte, a private temporary
// folder, and running the fixture tools (zip, python3, bsdtar, zipinfo) without a shell.
namespace ZipTest {

std::string le16(uint16_t v);
std::string le32(uint32_t v);

// The CRC-32 of fixtures, from zlib itself: never from the library under test.
uint32_t zlibCrc32(std::string_view data);

// One member of a crafted archive. Data is stored as given (method only labels it).
struct Member
{
    std::string name{};
    std::string data{};
    std::string extra{};      // central record's extra field
    std::string localExtra{}; // local header's extra field
    std::string comment{};
    uint16_t versionNeeded = 20;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint8_t host = 3;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t crc = 0;
    // Sizes other than the data's length (a deflated member's size, a crafted mismatch).
    std::optional<uint32_t> size{};
    std::optional<uint32_t> localSize{};
    bool sizesFollowData = false; // the local header's CRC-32 and sizes are 0
    std::string afterData{};      // bytes between the data and the next member (a data descriptor)
};

// Builds a whole archive: local headers and data, the central directory, the end record. The end
// record's fields can be overridden to craft damaged directories.
struct ArchiveBuilder
{
    std::vector<Member> members;
    std::string archiveComment;
    std::string afterDirectory; // bytes between the directory and the end record
    std::optional<uint16_t> diskNumber, directoryDisk, recordsOnDisk, recordsTotal;
    std::optional<uint32_t> directorySize, directoryOffset;
    std::optional<uint16_t> commentLength;

    ArchiveBuilder& add(Member m)
    {
        members.push_back(std::move(m));
        return *this;
    }
    std::string centralRecord(const Member& m, uint32_t localOffset) const;
    std::string build() const;
};

// A temporary folder removed with everything in it when the object ends.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

struct ToolResult
{
    int exitCode = -1;
    std::string out;
};

// Runs a program with an argument list in `folder`, stdin closed, and gathers its standard output.
ToolResult runTool(const std::vector<std::string>& args, const std::filesystem::path& folder = {});
bool toolAvailable(const std::string& program);
// Fails (never skips) when a tool is missing: the checks against other tools are the only outside
// check of the library, and tools/install-deps.sh installs them.
::testing::AssertionResult toolsInstalled(std::initializer_list<const char*> programs);

std::string readFile(const std::filesystem::path& path);
// Every regular file below a folder by its path relative to it.
std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder);

// What the outside readers say of an archive: "" when `unzip -t`, `zipinfo -v`, Python's
// zipfile.testzip() and `bsdtar -tf` all accept it, else each complaint on a line.
std::string toolComplaints(const std::filesystem::path& archive);
// Every file entry's bytes as the library reads them back, by raw path.
std::map<std::string, std::string> readBack(const std::filesystem::path& archive);

// A sink that keeps what it is given.
class StringOutput : public SeqDataOutputStream
{
public:
    std::string data;
    bool Write(const std::string& bytes) override
    {
        data += bytes;
        return true;
    }
    bool Open() override { return true; }
    bool Close() override { return true; }
    void GetErrorDescription(int32_t& code, std::string& msg) override
    {
        code = 0;
        msg.clear();
    }
    bool Skip(int32_t n) override
    {
        data.append(static_cast<std::size_t>(n), '\0');
        return true;
    }
    void ClearError() override {}
    bool Flush() override { return true; }
};

// A source of bytes held in memory; `opens` false makes Open fail.
class StringInput : public SeqDataInputStream
{
public:
    explicit StringInput(std::string bytes, bool opens = true) : data(std::move(bytes)), opens(opens) {}
    std::string Read(int32_t n) override
    {
        const std::string piece = data.substr(at, static_cast<std::size_t>(std::max(n, 0)));
        at += piece.size();
        return piece;
    }
    bool IsEOF() override { return at >= data.size(); }
    bool HadError() override { return false; }
    bool Open() override { return opens; }
    void Close() override {}
    void GetErrorDescription(int32_t& code, std::string& msg) override
    {
        code = 0;
        msg.clear();
    }
    bool Skip(int32_t n) override
    {
        at += static_cast<std::size_t>(n);
        return true;
    }
    void ClearError() override {}

private:
    std::string data;
    bool opens;
    std::size_t at = 0;
};

} // namespace ZipTest
