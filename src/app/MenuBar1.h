#pragma once

#include <QMenuBar>

class QAction;

// The menu bar of the application and of the library window: the File, Edit and Help menus. It only
// declares the items; handlers are bound to them by item name elsewhere. Every item name, the
// separators' and the menu titles' included, is unique in the bar.
class MenuBar1 : public QMenuBar
{
    Q_OBJECT
public:
    // The one menu bar, built on first use.
    static MenuBar1* instance();

    // The item or menu title of that name, or null.
    QAction* item(const QString& name) const;

private:
    MenuBar1();
    void Untitled0();
    void Untitled1();
    void Untitled2();
};
