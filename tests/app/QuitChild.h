#pragma once

#include "QuitRun.h"
#include "WindowSystemInput.h"

#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "library/frmMain.h"
#include "reader/frmReader.h"

#include <memory>
#include <utility>

// What a child run (QuitRun) does as the program and its user would.

// The row id of the child's book.
inline constexpr int kChildBookRow = 3;

// The record of the child's book, not loaded yet.
inline std::shared_ptr<theComic> theChildsBook()
{
    auto book = std::make_shared<theComic>();
    book->File = qEnvironmentVariable(kChildBook);
    book->dbRowID = kChildBookRow;
    return book;
}

// A comic reader of the book loaded, opened as the library window opens one.
inline frmReader* readerOn(std::shared_ptr<theComic> loaded)
{
    auto* reader = new frmReader;
    reader->myComic = std::move(loaded);
    reader->initme();
    return reader;
}

// A comic reader of the child's book, loaded whole.
inline frmReader* openTheBook()
{
    return readerOn(modComicHandler::LoadComicFile(theChildsBook(), /*importFlag=*/false));
}

// A comic reader of the child's book with no bookmark, loaded as the library window loads a book to
// read: a ZIP book opens at its first page, the rest unpacking behind it.
inline frmReader* openTheBookAtItsFirstPage()
{
    return readerOn(modComicHandler::LoadComicFileToRead(theChildsBook(), /*bookmark=*/0));
}

// The user's quit as the window system brings it to the library window: the Quit command's keys,
// or the window's close, when the command ends so.
inline void quitAsTheUser(frmMain* library)
{
    if (qEnvironmentVariable(kChildCommand).endsWith(QLatin1String("close")))
        WindowSystemInput::close(library->windowHandle());
    else
        WindowSystemInput::keyClick(library->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
}
