#pragma once

#include <QString>

// Whether a JPEG file holds its whole picture. A writer that runs out of disk (GhostScript exits 0
// on a full disk) leaves the file cut short or empty, and the image library decodes a cut JPEG
// without failing: it warns, and fills what is missing with one colour, so the cut file would pass
// for the picture. A whole JPEG ends with its end-of-image marker, which a cut one has lost.
namespace WholeJpeg {

// Why the file is no whole JPEG picture: empty, cut short before its end marker, or one that does
// not decode; empty when it is whole. A cut file is refused before any decode, so the image
// library's own warning about it never shows.
QString whyNot(const QString& file);

} // namespace WholeJpeg
