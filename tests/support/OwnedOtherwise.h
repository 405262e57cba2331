#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

// Everything in the folder, at any depth, that is not the user's and the group's (a link judged by
// itself), relative to the folder, each with its owner and group; empty when all of it is theirs.
inline QStringList ownedOtherwise(const QString& folder, uid_t user, gid_t group)
{
    QStringList others;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat entry = {};
        if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 || entry.st_uid != user ||
            entry.st_gid != group)
            others << QStringLiteral("%1 %2:%3")
                          .arg(QDir(folder).relativeFilePath(path))
                          .arg(entry.st_uid)
                          .arg(entry.st_gid);
    }
    return others;
}
