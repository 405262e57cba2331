#include "../catalogue/CatalogueTestSupport.h"
#include "FileBytes.h"
#include "FreshRun.h"
#include "LogCapture.h"
#include "NoRegularFile.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/frmAbout.h"
#include "catalogue/theComic.h"
#include "library/frmMain.h"
#include "reader/frmReader.h"
#include "reader/frmReaderText.h"

#include <QApplication>
#include <QFile>
#include <QPointer>

namespace {
template <typename Window> QList<Window*> openWindows()
{
    QList<Window*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(w); window && window->isVisible())
            windows << window;
    }
    return windows;
}

class AppReaders : public CatalogueTest
{
protected:
    // The running program on a new library, and a copy of a fixture book in the home folder.
    QString startWithBook(const QString& fixtureName)
    {
        startTheProgramAfresh();
        openNewLibrary();
        const QString book = home() + QLatin1Char('/') + fixtureName;
        EXPECT_TRUE(QFile::copy(fixture(fixtureName), book));
        return book;
    }

    // The title of the one comic reader that the library window opens on a new row for the file,
    // closed again; empty when no comic reader opens.
    static QString titleOfReaderOn(const QString& file)
    {
        frmMain::instance()->ReadComicFromRowID(insertBook(QStringLiteral("Pages"), file));
        const auto comics = openWindows<frmReader>();
        EXPECT_EQ(comics.size(), 1);
        if (comics.size() != 1)
            return {};
        const QString title = comics[0]->windowTitle();
        comics[0]->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return title;
    }
};
} // namespace

// The program hands the library window its reader windows: a comic opens in a comic reader that
// has read its bookmark, a text book in a text reader.
TEST_F(AppReaders, TheLibraryWindowOpensBooksInTheProgramsReaders)
{
    const QString comic = startWithBook(QStringLiteral("deflated.cbz"));
    const QString text = home() + QStringLiteral("/story.txt");
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("Once upon a time");
    textFile.close();

    frmMain::instance()->ReadComicFromRowID(insertBook(QStringLiteral("Pages"), comic));
    frmMain::instance()->ReadComicFromRowID(insertBook(QStringLiteral("Story"), text));

    const auto comics = openWindows<frmReader>();
    ASSERT_EQ(comics.size(), 1);
    EXPECT_EQ(comics[0]->myComic->Name, "Pages");
    EXPECT_TRUE(comics[0]->windowTitle().startsWith("Quarvel - Pages ("));
    const auto texts = openWindows<frmReaderText>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0]->myBook->Name, "Story");
    for (QWidget* reader : QList<QWidget*>{comics[0], texts[0]})
        reader->close();
}

// Anyone who may rename in the books folder can put something else at a comic book's path. Each is
// refused as no regular file without waiting, whatever loaders its name calls, and opens as a
// damaged book of that kind opens: a reader with no page, and no message. The log tells why, once.
// Each pipe is fed a whole book.
TEST_F(AppReaders, WhatIsNoRegularFileAtABooksPathOpensAsADamagedBookWithoutWaiting)
{
    const QByteArray book = bytesOf(startWithBook(QStringLiteral("chapters.cbz")));
    for (const char* extension : {".cbz", ".cbr", ".pdf"}) {
        const QString path = home() + QStringLiteral("/Pages") + QLatin1String(extension);
        writeBytes(path, "This is no book.");
        const QString damaged = titleOfReaderOn(path);
        EXPECT_EQ(damaged, QStringLiteral("Quarvel - Pages (1 / 0)")) << extension;
        ASSERT_TRUE(QFile::remove(path));
        for (const NoRegularFile::Kind kind : NoRegularFile::kKinds) {
            const std::string name = NoRegularFile::nameOf(kind) + std::string(" as ") + extension;
            const NoRegularFile atPath(kind, path, book);
            ASSERT_TRUE(atPath.made()) << name;
            const LogCapture log("quarvel.catalogue");
            EXPECT_EQ(titleOfReaderOn(path), damaged) << name;
            const QString refusal =
                QStringLiteral("The book ") + path + QStringLiteral(" is refused: not a regular file");
            EXPECT_EQ(log.warnings.filter(refusal).size(), 1)
                << name << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
        }
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(QLatin1Char('|')).toStdString();
}

// Help > About of the library window shows the program's About window, not modally.
TEST_F(AppReaders, HelpAboutShowsTheAboutWindow)
{
    startTheProgramAfresh();
    MenuBar1::instance()->item(QStringLiteral("HelpAbout"))->trigger();
    const auto abouts = openWindows<frmAbout>();
    ASSERT_EQ(abouts.size(), 1);
    EXPECT_FALSE(abouts[0]->isModal());
    abouts[0]->close();
}
