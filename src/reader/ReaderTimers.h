#pragma once

class QObject;
class QTimer;
class QWidget;

// The readers' timers. They are precise: the page view's and the reader's both fire at 500 ms, and
// their order decides which canvas size the first page is fitted to.
namespace ReaderTimers {

enum class Kind
{
    Once,
    Repeating
};

// A stopped timer of that period.
QTimer* make(QObject* parent, Kind kind, int intervalMs);
// Starts the timer when the window is first shown: a reader's start steps count from then, not
// from its making.
void startOnFirstShow(QWidget* window, QTimer* timer);
// Stops every timer of the window and of its controls: once its close has begun, none of them acts
// on it again, whatever the close waits for and however long the window lives on.
void stopAll(QObject* window);

} // namespace ReaderTimers
