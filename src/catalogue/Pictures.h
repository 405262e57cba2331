#pragma once

#include <QImage>
#include <QString>

class QFileDevice;

// Pictures as the catalogue and the readers make them: scaled, written to a file, or drawn for a
// book that has no picture of its own. Nothing here touches the library database.
namespace modDB {

// The picture itself when neither side exceeds size; otherwise a smooth-scaled copy whose longer
// side is size and whose other side keeps the aspect, truncated (never below 1). A null picture
// gives a null one.
QImage ScaleComicPageTo(const QImage& picture, int size);
// The size ScaleComicPageTo gives a picture of the given size, so that a reader can decode the
// picture at that size to begin with.
QSize scaledPageSize(const QSize& picture, int size);
// ScaleComicPageTo with the cover size, 200.
QImage ScaleComicPage(const QImage& picture);
// Encodes the picture in a format into the open file as every picture file is written (one in JPEG
// laid on white first, as the grid shows it); empty when it was written, else why not.
QString writePicture(QFileDevice& file, const QImage& picture, const char* format);
// Writes a picture file in a format whole or not at all (through a temporary file renamed over the
// old one); false, with the reason logged, when it could not be written.
bool WritePictureFile(const QString& path, const QImage& picture, const char* format);
// A 500 x 800 cover showing the name (less a book extension) on a brown ground.
QImage MakeCoverPictureFromName(const QString& name);

} // namespace modDB
