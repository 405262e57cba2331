#pragma once

#include "reader/BookText.h"
#include "reader/SlicedText.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

// Returns once the text readers' reads have ended and each reader has set its whole text into its
// field, as the window's thread does, a slice at each turn of its event loop, once it hears of each
// end.
inline void waitForTextReads()
{
    BookText::waitForWorkers();
    QCoreApplication::sendPostedEvents();
    const auto setting = [] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
            const QList<SlicedText*> texts = window->findChildren<SlicedText*>();
            return std::any_of(texts.begin(), texts.end(),
                               [](const SlicedText* text) { return !text->isDone(); });
        });
    };
    while (setting())
        QCoreApplication::processEvents();
}
