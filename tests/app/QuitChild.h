#pragma once

#include "QuitRun.h"
#include "WindowSystemInput.h"

#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "library/frmMain.h"
#include "reader/frmReader.h"

#include <memory>

// What a child run (QuitRun) does as the program and its user would.

// The row id of the child's book.
inline constexpr int kChildBookRow = 3;

// A comic reader of the child's book, opened as the library window opens one.
inline frmReader* openTheBook()
{
    auto book = std::make_shared<theComic>();
    book->File = qEnvironmentVariable(kChildBook);
    book->dbRowID = kChildBookRow;
    auto* reader = new frmReader;
    reader->myComic = modComicHandler::LoadComicFile(book, /*importFlag=*/false);
    reader->initme();
    return reader;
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
