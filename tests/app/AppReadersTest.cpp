#include "../catalogue/CatalogueTestSupport.h"
#include "UnpackGate.h"

#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/frmAbout.h"
#include "catalogue/DataFolder.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/theComic.h"
#include "library/frmMain.h"
#include "reader/frmReader.h"
#include "reader/frmReaderText.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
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
        if (!App::instance())
            App::startUp();
        openNewLibrary();
        const QString book = home() + QLatin1Char('/') + fixtureName;
        EXPECT_TRUE(QFile::copy(fixture(fixtureName), book));
        return book;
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

// Quitting while a book still unpacks behind its first page stops the unpacking before Temp goes,
// so nothing is written into it afterwards.
TEST_F(AppReaders, QuittingStopsABookStillUnpacking)
{
    const int row = insertBook(QStringLiteral("Chapters"), startWithBook(QStringLiteral("chapters.cbz")));
    UnpackGate gate;
    frmMain::instance()->ReadComicFromRowID(row);
    ASSERT_TRUE(WorkFolder::filling(row)) << "the rest of the book is held";

    gate.openSoon();
    App::instance()->Event_Close();
    EXPECT_FALSE(WorkFolder::filling(row));
    EXPECT_FALSE(QFileInfo::exists(modDB::tempFolderPath()));
    for (frmReader* reader : openWindows<frmReader>())
        reader->close();
}

// Help > About of the library window shows the program's About window, not modally.
TEST_F(AppReaders, HelpAboutShowsTheAboutWindow)
{
    if (!App::instance())
        App::startUp();
    MenuBar1::instance()->item(QStringLiteral("HelpAbout"))->trigger();
    const auto abouts = openWindows<frmAbout>();
    ASSERT_EQ(abouts.size(), 1);
    EXPECT_FALSE(abouts[0]->isModal());
    abouts[0]->close();
}
