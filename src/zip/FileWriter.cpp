#include "zip/FileWriter.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

FileWriter::FileWriter(std::filesystem::path f) : m_f(std::move(f)) {}

FileWriter::~FileWriter()
{
    Close();
}

void FileWriter::requireOpen() const
{
    if (m_fd < 0)
        throw std::runtime_error("");
}

bool FileWriter::Open()
{
    if (m_fd >= 0)
        return true;
    if (m_f.empty())
        throw std::runtime_error("no file item");
    // Never through a symbolic link, and only onto a regular file: the destination is a name
    // inside the extraction folder, not whatever a link or a device there points at.
    m_fd = ::open(m_f.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    struct stat st
    {
    };
    m_error = m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) ||
              (st.st_size != 0 && ::ftruncate(m_fd, 0) != 0);
    if (m_error && m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_wasOpened = m_wasOpened || !m_error;
    return !m_error;
}

bool FileWriter::Write(const std::string& data)
{
    requireOpen();
    m_written += static_cast<int64_t>(data.size());
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n <= 0) {
            m_error = true;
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
    return ::fstat(m_fd, &st) == 0 && st.st_size == m_written;
}

bool FileWriter::Close()
{
    if (m_fd < 0)
        return true;
    if (!lengthMatches())
        m_error = true;
    if (::close(m_fd) != 0)
        m_error = true;
    m_fd = -1;
    return !m_error;
}

bool FileWriter::Flush()
{
    requireOpen();
    if (!lengthMatches())
        m_error = true;
    return !m_error;
}

bool FileWriter::Skip(int32_t n)
{
    requireOpen();
    m_written += n;
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) == 0 && st.st_size < m_written && ::ftruncate(m_fd, m_written) != 0)
        m_error = true;
    // Data written after a skip lands behind the skipped bytes, as the length test expects.
    ::lseek(m_fd, m_written, SEEK_SET);
    return true;
}

void FileWriter::GetErrorDescription(int32_t& code, std::string& msg)
{
    code = m_error ? -1 : 0;
    msg = m_error ? "open or write error" : "";
}

void FileWriter::ClearError()
{
    m_error = false;
}
