#include "reader/PageSaver.h"

#include "catalogue/BackgroundWork.h"
#include "catalogue/Pictures.h"
#include "catalogue/theComic.h"
#include "controls/FileDialogs.h"
#include "reader/FileTypePicture.h"
#include "reader/PageCache.h"

namespace PageSaver {

namespace {
void writeJpeg(const QImage& picture, const QString& file)
{
    if (picture.isNull())
        return; // the page's reason is logged where it was read
    modDB::WritePictureFile(file, picture, "JPEG");
}
} // namespace

// The book is taken by value: its reader may close during the wait.
void SavePage(std::shared_ptr<theComic> book, int index)
{
    if (!book || index < 0 || index >= static_cast<int>(book->Pages.size()))
        return;
    const QString file =
        FileDialogs::chooseSaveFile(QStringLiteral("Choose a file to save this page as."),
                                    QStringLiteral("Page") + QString::number(index) + QStringLiteral(".jpg"),
                                    QStringLiteral("Save Page as Image"), FileTypePicture::All());
    if (file.isEmpty())
        return;
    const QString page = book->Pages[index]->TheFile;
    BackgroundWork::run([&] { writeJpeg(PageCache::readPage(*book, page), file); });
}

} // namespace PageSaver
