#pragma once

#include <QToolBar>

class QAction;

// The library window's toolbar: one item per main command of the library, icon above caption, in
// a fixed order. Clicks reach the window through the toolbar's actionTriggered signal.
class toolMain : public QToolBar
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

private:
    QAction* addButton(const char* name, const QString& caption, const QImage& icon);
    QAction* addSeparatorNamed(const char* name);
};
