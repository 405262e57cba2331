#pragma once

#include "PromptGuard.h"
#include "QuitRun.h"
#include "WindowSystemInput.h"

#include "app/App.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "library/frmMain.h"
#include "reader/frmReader.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>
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

// The child's book put in the child's library; its row id.
inline int addTheChildsBook()
{
    QSqlQuery insert(modDB::TheDB());
    insert.prepare(QStringLiteral("Insert into Comics (Name,FullPath) Values (?,?)"));
    insert.addBindValue(QStringLiteral("Held"));
    insert.addBindValue(qEnvironmentVariable(kChildBook));
    EXPECT_TRUE(insert.exec());
    return insert.lastInsertId().toInt();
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

// Runs the program as the child does: in the child's HOME, no message shown, started as the program
// starts; once it has opened its library, `opened` is given the library window, and the event loop
// runs until the program ends.
inline void runTheProgram(const std::function<void(frmMain* library)>& opened)
{
    qputenv("HOME", qgetenv(kChildHome));
    PromptGuard prompt;
    App::startUp();
    QTimer::singleShot(0, App::instance(), [&opened] {
        App::instance()->Event_Open();
        opened(frmMain::instance());
    });
    QApplication::exec();
}

// The user's quit as the window system brings it to the library window: the window's close, when
// the command ends so, or the Quit command's keys, the window brought to the front first.
inline void quitAsTheUser(frmMain* library)
{
    if (qEnvironmentVariable(kChildCommand).endsWith(QLatin1String("close"))) {
        WindowSystemInput::close(library->windowHandle());
        return;
    }
    library->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(library));
    WindowSystemInput::keyClick(library->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
}

// Quits as the user does once the work is under way, as asked every 10 ms from now on; `before` runs
// just before the quit.
inline void quitOnceUnderWay(frmMain* library, const std::function<bool()>& underWay,
                             const std::function<void()>& before = {})
{
    auto* watch = new QTimer(library);
    QObject::connect(watch, &QTimer::timeout, [watch, library, underWay, before] {
        if (!underWay())
            return;
        watch->stop();
        if (before)
            before();
        quitAsTheUser(library);
    });
    watch->start(10);
}
