/*
 * Implements the shared test helpers: little-endian byte writers, a CRC from zlib, the archive
 * builder, a temporary folder, running outside programs and collecting their complaints about an
 * archive, and reading an archive back through the library. build lays out each member's local
 * header and data, gives each central record the offset of its member's header, then appends the
 * directory and an end record whose fields the builder's optionals may override. runTool feeds
 * toolComplaints, which gathers a line for each program that rejects an archive, while readBack
 * turns an archive into the map the round-trip checks compare.
 */
#include "ZipTestSupport.h"

#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace ZipTest {

std::string le16(uint16_t v)
{
    // Low byte first: le16(0x1234) gives the bytes 34 12.
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string le32(uint32_t v)
{
    // The low half comes first, so le32(0x00010002) gives 02 00 01 00.
    return le16(static_cast<uint16_t>(v & 0xFFFF)) + le16(static_cast<uint16_t>(v >> 16));
}

uint32_t zlibCrc32(std::string_view data)
{
    // A starting value of 0 gives the CRC of this data alone.
    return static_cast<uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

namespace {

std::string localHeader(const Member& m)
{
    // With sizesFollowData the header carries a zero CRC and zero sizes, and the real values can
    // then be placed in afterData.
    const bool zero = m.sizesFollowData;
    // The compressed slot always holds the data's real length. The uncompressed slot takes
    // localSize, else size, else that length, so a mismatch with the central record can be crafted
    // through localSize alone.
    return le32(0x04034B50) + le16(m.versionNeeded) + le16(m.flags) + le16(m.method) + le16(m.time) +
           le16(m.date) + le32(zero ? 0 : m.crc) + le32(zero ? 0 : static_cast<uint32_t>(m.data.size())) +
           le32(zero ? 0 : m.localSize.value_or(m.size.value_or(static_cast<uint32_t>(m.data.size())))) +
           le16(static_cast<uint16_t>(m.name.size())) + le16(static_cast<uint16_t>(m.localExtra.size())) +
           m.name + m.localExtra;
}

} // namespace

std::string ArchiveBuilder::centralRecord(const Member& m, uint32_t localOffset) const
{
    // Byte 4 is 20 and byte 5 is the host. The size slots follow the local header's rule without
    // localSize, so both records agree unless localSize is set; the disk number is always 0.
    return le32(0x02014B50) + std::string(1, 20) + std::string(1, static_cast<char>(m.host)) +
           le16(m.versionNeeded) + le16(m.flags) + le16(m.method) + le16(m.time) + le16(m.date) +
           le32(m.crc) + le32(static_cast<uint32_t>(m.data.size())) +
           le32(m.size.value_or(static_cast<uint32_t>(m.data.size()))) +
           le16(static_cast<uint16_t>(m.name.size())) + le16(static_cast<uint16_t>(m.extra.size())) +
           le16(static_cast<uint16_t>(m.comment.size())) + le16(0) + le16(m.internalAttributes) +
           le32(m.externalAttributes) + le32(localOffset) + m.name + m.extra + m.comment;
}

std::string ArchiveBuilder::build() const
{
    std::string archive;
    std::string directory;
    // Each central record is built while the archive still ends before its member, so it gets that
    // member's local header offset; e.g. if the first member's header and data take 40 bytes, the
    // second gets 40.
    for (const Member& m : members) {
        directory += centralRecord(m, static_cast<uint32_t>(archive.size()));
        archive += localHeader(m) + m.data + m.afterData;
    }
    const auto count = static_cast<uint16_t>(members.size());
    // The directory offset is taken after all members and their afterData but before
    // afterDirectory, so the bytes placed there are not counted in the directory size.
    const auto offset = static_cast<uint32_t>(archive.size());
    archive += directory + afterDirectory;
    // Each end record field uses its override when one is set, else the computed value, so
    // commentLength can disagree with the comment actually appended.
    archive += le32(0x06054B50) + le16(diskNumber.value_or(0)) + le16(directoryDisk.value_or(0)) +
               le16(recordsOnDisk.value_or(count)) + le16(recordsTotal.value_or(count)) +
               le32(directorySize.value_or(static_cast<uint32_t>(directory.size()))) +
               le32(directoryOffset.value_or(offset)) +
               le16(commentLength.value_or(static_cast<uint16_t>(archiveComment.size()))) + archiveComment;
    return archive;
}

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed as
    // writable and then kept.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-zip-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const
{
    const auto file = m_path / name;
    // Nested names such as book/pages/001.jpg need their folders made first.
    std::filesystem::create_directories(file.parent_path());
    // Binary mode passes the bytes unchanged, and the temporary stream closes at the end of the
    // statement.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

ToolResult runTool(const std::vector<std::string>& args, const std::filesystem::path& folder)
{
    int fds[2];
    // If no pipe can be made, the default result comes back: exit code -1 and no output.
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    // In the child, standard output goes to the pipe's write end and stdin and stderr go to
    // /dev/null, so only standard output is gathered.
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        const int devnull = ::open("/dev/null", O_RDWR);
        ::dup2(devnull, 0);
        ::dup2(devnull, 2);
        // A folder that cannot be entered ends the child with 127, the same code as a failed exec.
        if (!folder.empty() && ::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // execvp needs the argument list to end with a null pointer.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    ToolResult result;
    char buffer[65536];
    // The parent has closed its write end, so read returns 0 once the child's output is closed.
    // Reading everything before waitpid keeps a child with more output than the pipe holds from
    // blocking forever.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool toolAvailable(const std::string& program)
{
    const char* path = std::getenv("PATH");
    // An unset PATH gives no folders, so every tool counts as missing.
    std::istringstream dirs(path ? path : "");
    // Empty PATH entries are skipped rather than taken as the current folder.
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    return false;
}

::testing::AssertionResult toolsInstalled(std::initializer_list<const char*> programs)
{
    for (const char* program : programs)
        if (!toolAvailable(program))
            return ::testing::AssertionFailure()
                   << program << " is not installed (tools/install-deps.sh installs it)";
    return ::testing::AssertionSuccess();
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::map<std::string, std::string> filesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[std::filesystem::relative(item.path(), folder).string()] = readFile(item.path());
    return files;
}

std::string toolComplaints(const std::filesystem::path& archive)
{
    const std::string file = archive.string();
    // testzip returns the name of the first bad member or None, so exiting with that comparison
    // gives status 1 for a bad member. An archive Python cannot open raises an exception, which
    // also exits non-zero.
    const std::string python = "import sys, zipfile\n"
                               "bad = zipfile.ZipFile(sys.argv[1]).testzip()\n"
                               "print('testzip:', bad)\n"
                               "sys.exit(bad is not None)\n";
    std::string complaints;
    const ToolResult unzip = runTool({"unzip", "-t", file});
    // unzip must both exit with 0 and print its success phrase.
    if (unzip.exitCode != 0 || unzip.out.find("No errors detected") == std::string::npos)
        complaints += "unzip -t: " + unzip.out + "\n";
    const ToolResult zipinfo = runTool({"zipinfo", "-v", file});
    // Any "error" in zipinfo's verbose output counts as a complaint, even with exit code 0.
    if (zipinfo.exitCode != 0 || zipinfo.out.find("error") != std::string::npos)
        complaints += "zipinfo -v: exit " + std::to_string(zipinfo.exitCode) + "\n";
    const ToolResult testzip = runTool({"python3", "-c", python, file});
    if (testzip.exitCode != 0)
        complaints += "python3 testzip: " + testzip.out + "\n";
    // Only bsdtar's exit status is checked; its listing is discarded.
    if (runTool({"bsdtar", "-tf", file}).exitCode != 0)
        complaints += "bsdtar -tf failed\n";
    return complaints;
}

std::map<std::string, std::string> readBack(const std::filesystem::path& archive)
{
    std::map<std::string, std::string> members;
    ZipArchive zip;
    // A failed open yields a one-key map holding the error message, so a comparison with the
    // expected map fails and shows why.
    if (!zip.Open(archive)) {
        members["(not opened)"] = zip.ErrorMessage();
        return members;
    }
    // Entries are numbered from 1 to EntryCount inclusive.
    for (int32_t i = 1; i <= zip.EntryCount(); ++i) {
        const auto entry = zip.Entry(i);
        if (entry->IsDirectory())
            continue;
        StringOutput out;
        std::optional<ByteBuffer> header;
        // Keys are raw path bytes, and a failed extraction stores its error text as the value
        // instead of the data.
        members[entry->RawPath().bytes()] = entry->Extract(false, &out, nullptr, header)
                                                ? out.data
                                                : "(failed: " + entry->ErrorMessage() + ")";
    }
    return members;
}

} // namespace ZipTest
