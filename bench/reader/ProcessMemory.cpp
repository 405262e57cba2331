/*
 * Reads one field of the process status file and turns its kilobyte figure into whole megabytes,
 * or -1 when the file or the field is missing.
 */
#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>

long statusMegabytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // Callers pass the name with its colon, so the first word after it is the figure in kB;
        // "VmRSS:  2048 kB" gives 2048 / 1024 = 2.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}
