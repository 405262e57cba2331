#pragma once

#include <QToolBar>

class QAction;
class QImage;

// A window's toolbar of named items: 48-pixel icons above their captions, fixed in place, with no
// menu of its own to hide it. The window tells the clicked item by its name.
class NamedToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit NamedToolBar(QWidget* parent = nullptr);

protected:
    // Appends a button; an icon whose file could not be read leaves it with its caption alone.
    QAction* addButton(const char* name, const char* caption, const QImage& icon);
    // Appends a separator item, captioned "Untitled" as every separator is.
    QAction* addSeparatorItem(const char* name);
};
