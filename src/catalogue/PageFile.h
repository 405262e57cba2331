#pragma once

#include "Platform.h"

#include <QString>

class theComic;

// The file of a book's page made ready to read: a page the book's unpacking has not reached yet
// waited for, a PDF page rendered (or its render under way waited for). Readers, printing, saving
// and the import ask here, and never need to know the book's format.
class PageFile
{
public:
    // Returns once the page's file is there or never will be; whether it is there. On the window's
    // thread the wait runs timers and queued calls, so the book's record may be gone when it
    // returns: only its fields are read, before the wait, and the file's name is taken by value.
    static bool await(const theComic& book, QString file, Platform platform = kBuildPlatform);
};
