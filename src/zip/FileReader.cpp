/*
 * Reads a file's data fork in order through a data ForkHandle opened read-only. ReadInto loops
 * over read() so one call fills the buffer unless the file ends or a read fails, and either case
 * shows only as a shorter result. One error flag, set by a failed open or skip and cleared only by
 * ClearError, backs HadError and GetErrorDescription.
 */
#include "zip/FileReader.h"

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

FileReader::FileReader(std::filesystem::path item) : f(std::move(item)) {}

FileReader::~FileReader()
{
    Close();
}

bool FileReader::Open()
{
    // A second Open on an open fork keeps its position and its error flag.
    if (bs.isOpen())
        return true;
    if (f.empty())
        throw std::runtime_error("no file item");
    error = bs.open(f, ForkHandle::Access::Read) != 0;
    return !error;
}

std::string FileReader::Read(int32_t n)
{
    std::string data;
    ReadInto(data, n);
    return data;
}

void FileReader::ReadInto(std::string& data, int32_t n)
{
    bs.requireOpen();
    if (n <= 0) {
        data.clear();
        return;
    }
    if (data.size() != static_cast<size_t>(n))
        data.resize(static_cast<size_t>(n));
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t r = ::read(bs.descriptor(), data.data() + got, data.size() - got);
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    data.resize(got);
}

bool FileReader::IsEOF()
{
    if (!bs.isOpen())
        return true;
    struct stat st
    {
    };
    // A closed fork or a failed fstat counts as the end; otherwise the end is reached once the
    // current offset is at or past the file's size.
    return ::fstat(bs.descriptor(), &st) != 0 || ::lseek(bs.descriptor(), 0, SEEK_CUR) >= st.st_size;
}

void FileReader::Close()
{
    bs.close();
}

bool FileReader::Skip(int32_t n)
{
    bs.requireOpen();
    const int64_t target = ::lseek(bs.descriptor(), 0, SEEK_CUR) + n;
    if (target < 0 || ::lseek(bs.descriptor(), target, SEEK_SET) != target)
        error = true;
    return !error;
}

void FileReader::GetErrorDescription(int32_t& code, std::string& msg)
{
    code = error ? -1 : 0;
    msg = error ? "open or read error" : "";
}
