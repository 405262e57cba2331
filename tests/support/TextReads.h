#pragma once

#include "reader/BookText.h"

#include <QCoreApplication>

// Returns once the text readers' reads have ended and each reader has set its text, as the window's
// thread does once it hears of each end.
inline void waitForTextReads()
{
    BookText::waitForWorkers();
    QCoreApplication::sendPostedEvents();
}
