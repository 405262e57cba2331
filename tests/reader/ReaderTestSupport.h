#pragma once

#include "../catalogue/CatalogueTestSupport.h"
#include "ResourceFolderGuard.h"
#include "TextReads.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"
#include "controls/ReaderPrefs.h"
#include "reader/frmReaderText.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A reader test with a data folder and library of its own (CatalogueTest), the readers'
// preferences at their defaults, and the resume question answered by the test (and recorded)
// instead of shown.
class ReaderTest : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        answer = true;
        modPrefs::prefReaderBGColor = QColor(0, 0, 0);
        modPrefs::prefAutoBookmark = true;
        modPrefs::prefeBookGBColor = QColor(228, 228, 228);
        modPrefs::prefeBookTextColor = QColor(0, 0, 0);
        modPrefs::prefeBookTextSize = 13;
        openNewLibrary();
    }

    void TearDown() override
    {
        // Windows closed by a test are deleted here, before the library goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CatalogueTest::TearDown();
    }

    // A comic whose pages are the given pictures, written as PNG files "page000.png", ... into the
    // book's page folder, as the loader leaves them.
    static std::shared_ptr<theComic> makeBook(const QString& name, const std::vector<QImage>& pages)
    {
        auto book = std::make_shared<theComic>();
        book->Name = name;
        book->BookType = BookTypeComic;
        book->dbRowID = insertBook(name, QStringLiteral("/nowhere/") + name + QStringLiteral(".cbz"));
        const QString folder = WorkFolder::pathFor(book->dbRowID);
        QDir().mkpath(folder);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const QString file =
                QDir(folder).filePath(QStringLiteral("page%1.png").arg(i, 3, 10, QLatin1Char('0')));
            EXPECT_TRUE(pages[i].save(file, "PNG"));
            book->AddPageFromFile(file);
        }
        return book;
    }

    // A text reader opened as the library window opens one, with its start step run.
    static frmReaderText* openText(const std::shared_ptr<theComic>& book)
    {
        auto* reader = new frmReaderText;
        reader->myBook = book;
        // The tests run the start steps themselves, so a slow run cannot have their timers fire in
        // between, in a wait of the step run by hand, and run a step twice.
        reader->Timer1->stop();
        reader->Timer1_Action();
        waitForTextReads();
        reader->Timer2->stop();
        return reader;
    }

    // A page of one colour.
    static QImage solid(QSize size, QColor colour = QColor(200, 30, 30))
    {
        QImage page(size, QImage::Format_RGB32);
        page.fill(colour);
        return page;
    }

    // Pages told apart by their width: page i is (100 + i) x 150.
    static std::vector<QImage> numberedPages(int count)
    {
        std::vector<QImage> pages;
        for (int i = 0; i < count; ++i)
            pages.push_back(solid(QSize(100 + i, 150)));
        return pages;
    }

    std::vector<Prompt::Question>& questions = m_prompt.asked;
    bool& answer = m_prompt.answer;

private:
    ResourceFolderGuard m_resources{QStringLiteral(QUARVEL_BINARY_DIR "/Resources")};
};
