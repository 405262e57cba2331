/*
 * Writes a file's data fork in order through a data ForkHandle, which creates or empties the file
 * on Open. Each Write and Skip adds to written, and Flush and Close compare it with the file's
 * size. A short or failed write therefore shows up there as a length mismatch. The error flag
 * stays set until ClearError.
 */
#include "zip/FileWriter.h"

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

FileWriter::FileWriter(std::filesystem::path item) : f(std::move(item)) {}

FileWriter::~FileWriter()
{
    Close();
}

bool FileWriter::Open()
{
    if (bs.isOpen())
        return true;
    if (f.empty())
        throw std::runtime_error("no file item");
    error = bs.open(f, ForkHandle::Access::Write) != 0;
    everOpened = everOpened || !error;
    return !error;
}

bool FileWriter::Write(const std::string& data)
{
    bs.requireOpen();
    // Counted before writing, so a failed write also makes the later length test fail.
    written += static_cast<int64_t>(data.size());
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(bs.descriptor(), p, left);
        if (n <= 0) {
            error = true;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool FileWriter::lengthMatches() const
{
    struct stat st
    {
    };
    return ::fstat(bs.descriptor(), &st) == 0 && st.st_size == written;
}

bool FileWriter::Close()
{
    if (!bs.isOpen())
        return true;
    // The length test runs before closing, while the descriptor still refers to the file.
    if (!lengthMatches())
        error = true;
    if (bs.close() != 0)
        error = true;
    return !error;
}

bool FileWriter::Flush()
{
    bs.requireOpen();
    if (!lengthMatches())
        error = true;
    return !error;
}

bool FileWriter::Skip(int32_t n)
{
    bs.requireOpen();
    written += n;
    struct stat st
    {
    };
    // Skipping past the end grows the file: after 100 bytes written, Skip(20) makes written 120
    // and the file 120 bytes long, so the next write lands at offset 120.
    if (::fstat(bs.descriptor(), &st) == 0 && st.st_size < written &&
        ::ftruncate(bs.descriptor(), written) != 0)
        error = true;
    // Data written after a skip lands behind the skipped bytes, as the length test expects.
    ::lseek(bs.descriptor(), written, SEEK_SET);
    return true;
}

void FileWriter::GetErrorDescription(int32_t& code, std::string& msg)
{
    code = error ? -1 : 0;
    msg = error ? "open or write error" : "";
}

void FileWriter::ClearError()
{
    error = false;
}
