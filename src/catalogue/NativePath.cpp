/*
 * Converts paths both ways through QFile's encodeName and decodeName, so the two calls undo each
 * other.
 */
#include "catalogue/NativePath.h"

#include <QFile>

namespace NativePath {

std::filesystem::path fromQString(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString toQString(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace NativePath
