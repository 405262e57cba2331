#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of the process may grow beyond a few bytes: writes fail as on a full
// disk, the superuser's included. The limit and the file-size signal's handling come back when it
// goes.
class FileSizeLimitGuard
{
public:
    FileSizeLimitGuard()
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_saved;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimitGuard()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimitGuard(const FileSizeLimitGuard&) = delete;
    FileSizeLimitGuard& operator=(const FileSizeLimitGuard&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};
