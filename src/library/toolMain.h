#pragma once

#include "controls/NamedToolBar.h"

class QAction;

// The library window's toolbar: one item per main command of the library, in a fixed order. Clicks
// reach the window through the toolbar's actionTriggered signal.
class toolMain : public NamedToolBar
{
    Q_OBJECT
public:
    explicit toolMain(QWidget* parent = nullptr);

    QAction* toolAddComic = nullptr;
    QAction* toolRemoveComic = nullptr;
    QAction* ToolItem7 = nullptr;
    QAction* toolNewCollection = nullptr;
    QAction* toolRemoveCollection = nullptr;
    QAction* ToolItem8 = nullptr;
    QAction* toolViewComic = nullptr;
    QAction* ToolItem6 = nullptr;
    QAction* toolSearch = nullptr;
    QAction* toolInfo = nullptr;
};
