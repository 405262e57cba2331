#include "identity/UserNamespace.h"

#include "identity/SystemText.h"

#include <QByteArrayList>

namespace UserNamespace {

uid_t outside(uid_t inside, const QByteArray& uidMap)
{
    for (const QByteArray& line : uidMap.split('\n')) {
        QByteArrayList numbers;
        for (const QByteArray& field : line.split(' '))
            if (!field.isEmpty())
                numbers << field;
        if (numbers.size() != 3)
            continue;
        const qulonglong first = numbers[0].toULongLong();
        const qulonglong to = numbers[1].toULongLong();
        const qulonglong count = numbers[2].toULongLong();
        if (inside >= first && inside - first < count)
            return uid_t(to + (inside - first));
    }
    return inside;
}

uid_t outside(uid_t inside)
{
    QString unread;
    return outside(inside, SystemText::read("/proc/self/uid_map", unread));
}

} // namespace UserNamespace
