#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <utility>

#include <sys/fsuid.h>
#include <unistd.h>

// While it lives, the files this thread opens are judged as an ordinary user's (nobody's), so a
// file's permission bits refuse the superuser too: Linux takes the superuser's file-access
// capabilities away with its file-system user id, and gives them back with it. The folders down to
// the given file let everyone through meanwhile, as an ordinary user must reach the file to be
// refused by it. A process that is no superuser is judged as itself anyway and changes nothing.
class OrdinaryUserGuard
{
public:
    static constexpr uid_t kNobody = 65534;

    explicit OrdinaryUserGuard(const QString& file)
    {
        if (geteuid() != 0)
            return;
        for (QDir folder = QFileInfo(file).absoluteDir(); !folder.isRoot(); folder.cdUp()) {
            QFile entry(folder.path());
            const QFile::Permissions was = entry.permissions();
            // The superuser's own groups still count: their bits may be the ones that apply.
            const QFile::Permissions through = QFile::ExeGroup | QFile::ExeOther;
            if ((was & through) != through && entry.setPermissions(was | through))
                m_opened.append({folder.path(), was});
        }
        m_saved = setfsuid(kNobody);
    }
    ~OrdinaryUserGuard()
    {
        if (geteuid() != 0)
            return;
        setfsuid(m_saved);
        for (const auto& [folder, was] : m_opened)
            QFile(folder).setPermissions(was);
    }
    OrdinaryUserGuard(const OrdinaryUserGuard&) = delete;
    OrdinaryUserGuard& operator=(const OrdinaryUserGuard&) = delete;

    // Whether this thread is judged as an ordinary user now; an invalid id changes nothing and
    // reads the current one.
    static bool active() { return geteuid() != 0 || uid_t(setfsuid(uid_t(-1))) == kNobody; }

private:
    uid_t m_saved = 0;
    QList<std::pair<QString, QFile::Permissions>> m_opened;
};
