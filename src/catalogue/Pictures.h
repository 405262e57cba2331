#pragma once

#include <QImage>
#include <QString>

class QFileDevice;
class QImageReader;

// Pictures as the catalogue and the readers make them: scaled, written to a file, or drawn for a
// book that has no picture of its own. Nothing here touches the library database.
namespace modDB {

// The picture smooth-scaled to the size. A picture with a colour table (a palette PNG, a 1-bit
// picture) is scaled as 32-bit colour and comes back so: scaled in its own format, it would be
// dithered or quantised to a table, a two-colour one to black and white.
QImage scaledPicture(const QImage& picture, const QSize& size);
// Asks the reader to decode its picture at the size, which a JPEG decoder does for little cost
// where the whole picture would pass the reader's memory limit (a camera's photo). Not asked of a
// picture with a colour table, nor of one whose format the reader cannot tell: the reader would
// scale it in its own format, losing its colours. Such a picture is read whole, at a byte a pixel
// or less, for the caller to scale (scaledPicture).
void askScaledRead(QImageReader& reader, const QSize& size);
// The picture itself when neither side exceeds size; otherwise a smooth-scaled copy
// (scaledPicture) whose longer side is size and whose other side keeps the aspect, truncated
// (never below 1). A null picture gives a null one.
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
