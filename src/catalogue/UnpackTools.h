#pragma once

#include "catalogue/ComicPtr.h"
#include "catalogue/WorkFolder.h"

#include <QString>

// The outside tools that unpack a book into its work folder: each runs with its own argument list
// once its listing shows that the book fits, under the bound of what the listing declares, and the
// page walk then takes what it left: of a run that failed, only the pages the listing declares with
// their sizes.
namespace modComicHandler {

// Unpacks the book with the unzip tool.
ComicPtr unpackWithUnzip(ComicPtr comic, bool importFlag);
// Unpacks with the unzip tool the copy in a work folder that another reader prepared and left
// holding nothing else (WorkFolder::keepOnlyTheCopy): the book is copied once per load.
ComicPtr unzipTheCopy(ComicPtr comic, bool importFlag, const WorkFolder::Prepared& work);
// Unpacks the book file with the unzip tool, under the same checks and bounds, into a folder that
// already holds some of its members: the files there are kept as they are. True when unzip ran to
// its end.
bool unzipTheRest(const QString& bookFile, const QString& folder);
// Unpacks the book with the unrar program given.
ComicPtr unpackWithUnrar(ComicPtr comic, bool importFlag, const QString& program);
// The Linux section's last try at an archive that neither unrar nor unzip nor the library could
// open: bsdtar unpacks it, and only a run that exits cleanly gives pages.
ComicPtr unpackWithBsdtar(ComicPtr comic, bool importFlag);

} // namespace modComicHandler
