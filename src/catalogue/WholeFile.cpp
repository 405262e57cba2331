#include "catalogue/WholeFile.h"

#include <QFile>
#include <QSaveFile>

namespace WholeFile {

namespace {
constexpr qint64 kCopyChunk = 1 << 20;
} // namespace

QString commit(QSaveFile& file)
{
    if (!file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    return file.commit() ? QString() : file.errorString();
}

QString copy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            const QString why = chunk.isEmpty() ? in.errorString() : out.errorString();
            out.cancelWriting();
            return why;
        }
    }
    return commit(out);
}

} // namespace WholeFile
