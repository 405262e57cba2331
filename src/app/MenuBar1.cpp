#include "app/MenuBar1.h"

#include <QPointer>

MenuBar1* MenuBar1::instance()
{
    static QPointer<MenuBar1> bar;
    if (!bar)
        bar = new MenuBar1;
    return bar;
}

MenuBar1::MenuBar1()
{
    Untitled0();
    Untitled1();
}

QAction* MenuBar1::item(const QString& name) const
{
    return findChild<QAction*>(name);
}

QAction* MenuBar1::addItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(QKeySequence(shortcut));
    return action;
}

void MenuBar1::Untitled0()
{
    QMenu* file = addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    addItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Ctrl+Q"))
        ->setMenuRole(QAction::QuitRole);
}

void MenuBar1::Untitled1()
{
    QMenu* edit = addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    addItem(edit, QStringLiteral("EditPreferences"), QStringLiteral("Preferences..."), QString())
        ->setMenuRole(QAction::PreferencesRole);
}
