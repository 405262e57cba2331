#pragma once

#include "controls/NamedToolBar.h"

class QAction;

// The comic reader's toolbar: page, bookmark, zoom and fit buttons with their icons, and three
// separators, left to right in the order of the members below. It holds no logic: the window
// tells the clicked button by its name.
class toolReader : public NamedToolBar
{
    Q_OBJECT
public:
    explicit toolReader(QWidget* parent = nullptr);

    QAction* toolPreviousPage = nullptr;
    QAction* toolNextPage = nullptr;
    QAction* ToolItem7 = nullptr;
    QAction* toolBookmark = nullptr;
    QAction* ToolItem6 = nullptr;
    QAction* toolZoomOut = nullptr;
    QAction* toolZoomIn = nullptr;
    QAction* toolActualSize = nullptr;
    QAction* ToolItem14 = nullptr;
    QAction* toolScaleToFit = nullptr;
    QAction* toolScaleToWidth = nullptr;
    QAction* toolScaleToHeight = nullptr;
    QAction* toolFullScreen = nullptr;

signals:
    // A button was clicked.
    void Action(QAction* item);

private:
    void Constructor();
};
