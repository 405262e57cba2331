#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// While it lives, the current folder is one the system cannot name: folders made one in another,
// each reached from the one above by its descriptor, deeper than any way the system takes
// (PATH_MAX). The current folder before comes back when it goes, and the folders go with it.
class UnnamedCurrentFolder
{
public:
    UnnamedCurrentFolder()
    {
        m_before = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int folder =
            ::open(QFile::encodeName(m_place.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int depth = 0; depth * kName.size() <= PATH_MAX && folder >= 0; ++depth) {
            m_folders.push_back(folder);
            EXPECT_EQ(::mkdirat(folder, kName.constData(), 0755), 0);
            folder = ::openat(folder, kName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        EXPECT_GE(folder, 0) << "the folders could not be made";
        m_folders.push_back(folder);
        EXPECT_EQ(::fchdir(folder), 0);
        char room[PATH_MAX + 1];
        EXPECT_EQ(::getcwd(room, sizeof room), nullptr) << "the system names " << room;
    }
    ~UnnamedCurrentFolder()
    {
        EXPECT_EQ(::fchdir(m_before), 0);
        ::close(m_before);
        // What the test made in the deepest folder stays, and with it the folders above.
        for (size_t above = m_folders.size() - 1; above-- > 0;) {
            ::close(m_folders[above + 1]);
            ::unlinkat(m_folders[above], kName.constData(), AT_REMOVEDIR);
        }
        ::close(m_folders.front());
    }
    UnnamedCurrentFolder(const UnnamedCurrentFolder&) = delete;
    UnnamedCurrentFolder& operator=(const UnnamedCurrentFolder&) = delete;

private:
    inline static const QByteArray kName = QByteArray(200, 'd');

    QTemporaryDir m_place;
    int m_before = -1;
    // The descriptor of each folder, the place first.
    std::vector<int> m_folders;
};
