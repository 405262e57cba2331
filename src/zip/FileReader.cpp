#include "zip/FileReader.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

FileReader::FileReader(std::filesystem::path f) : m_f(std::move(f)) {}

FileReader::~FileReader()
{
    Close();
}

void FileReader::requireOpen() const
{
    if (m_fd < 0)
        throw std::runtime_error("");
}

bool FileReader::Open()
{
    if (m_fd >= 0)
        return true;
    if (m_f.empty())
        throw std::runtime_error("no file item");
    m_fd = ::open(m_f.c_str(), O_RDONLY | O_CLOEXEC);
    m_error = m_fd < 0;
    return !m_error;
}

std::string FileReader::Read(int32_t n)
{
    requireOpen();
    if (n <= 0)
        return {};
    std::string data(static_cast<size_t>(n), '\0');
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t r = ::read(m_fd, data.data() + got, data.size() - got);
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    data.resize(got);
    return data;
}

bool FileReader::IsEOF()
{
    if (m_fd < 0)
        return true;
    struct stat st
    {
    };
    return ::fstat(m_fd, &st) != 0 || ::lseek(m_fd, 0, SEEK_CUR) >= st.st_size;
}

void FileReader::Close()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

bool FileReader::Skip(int32_t n)
{
    requireOpen();
    const int64_t target = ::lseek(m_fd, 0, SEEK_CUR) + n;
    if (target < 0 || ::lseek(m_fd, target, SEEK_SET) != target)
        m_error = true;
    return !m_error;
}

void FileReader::GetErrorDescription(int32_t& code, std::string& msg)
{
    code = m_error ? -1 : 0;
    msg = m_error ? "open or read error" : "";
}
