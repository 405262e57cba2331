#pragma once

#include "catalogue/ComicPtr.h"

#include <QString>

class QWidget;

namespace modComicHandler {

// Exports of one book record, read without its pages, to a device's books folder, under the
// progress window frmSync: a Kindle gets PDF books as text and text books as they are, into the
// folder's "documents"; a Sony PR505 gets RAR and ZIP comics as greyscale PDF files and PDF and
// text books as they are. Other books go nowhere. A copy replaces an older one of the same name
// only once it is whole; a failed conversion or copy leaves nothing on the device and is told to
// the user. The book's work folder is removed afterwards, unless a reader shows pages from it.
// The Kindle export shows the busy indicator given while it works.
void CopyComicToKindle(const ComicPtr& book, const QString& device, QWidget* progSync = nullptr);
void CopyComicToSonyPR505(const ComicPtr& book, const QString& device);

} // namespace modComicHandler
