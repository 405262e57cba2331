#include "reader/PageSaver.h"

#include "catalogue/Pictures.h"
#include "catalogue/theComic.h"
#include "controls/FileDialogs.h"
#include "reader/FileTypePicture.h"
#include "reader/PageJob.h"

namespace PageSaver {

namespace {
void writeJpeg(const QImage& picture, const QString& file)
{
    if (picture.isNull())
        return; // the page's reason is logged where it was read, unless the saving was cancelled
    modDB::WritePictureFile(file, picture, "JPEG");
}
} // namespace

// The book is taken by value: the reader may close while the page is waited for.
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
    PageJob::run(
        *book,
        [page, file](PageWork& pages, const theComic& fields) { writeJpeg(pages.read(fields, page), file); },
        {QStringLiteral("Save Page as Image"), QStringLiteral("Saving the page as soon as it is ready.")});
}

} // namespace PageSaver
