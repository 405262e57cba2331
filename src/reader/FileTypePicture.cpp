/*
 * Holds the single JPEG file type; All makes the filter "image/jpeg;" from it.
 */
#include "reader/FileTypePicture.h"

namespace FileTypePicture {

FileType pJpeg;

void _Initialize()
{
    pJpeg = {QStringLiteral("image/jpeg"), QStringLiteral(".jpg"), QStringLiteral("JPEG"),
             QStringLiteral("prvw")};
}

QString All()
{
    return pJpeg.name + QLatin1Char(';');
}

} // namespace FileTypePicture
