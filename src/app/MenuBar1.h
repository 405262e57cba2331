#pragma once

#include <QMenuBar>

class QAction;

// The menu bar of the application and the library window. Items are found and bound by name.
class MenuBar1 : public QMenuBar
{
    Q_OBJECT
public:
    // The one menu bar, built on first use.
    static MenuBar1* instance();

    // The item of that name, or null.
    QAction* item(const QString& name) const;

private:
    MenuBar1();
    void Untitled0();
    void Untitled1();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut);
};
