#include "controls/MenuTable.h"

#include <QMenu>
#include <QMenuBar>

namespace MenuTable {

QKeySequence keySequenceFor(const QString& text)
{
    if (text == QLatin1String("DEL"))
        return QKeySequence(Qt::Key_Delete);
    QString portable = text;
    portable.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+"));
    return QKeySequence(portable, QKeySequence::PortableText);
}

QMenu* buildMenu(QMenuBar* bar, const char* name, const char* caption, std::initializer_list<Item> items)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setMenuRole(QAction::NoRole);
    for (const Item& row : items) {
        // A separator keeps no caption: styles draw a separator's text beside its line.
        const bool separator = qstrcmp(row.caption, "-") == 0;
        QAction* action = separator ? menu->addSeparator() : menu->addAction(QString::fromUtf8(row.caption));
        action->setObjectName(QLatin1String(row.name));
        // Plain items keep their place: only the quit, preferences and about items move where the
        // platform puts them.
        action->setMenuRole(row.role);
        if (!separator)
            action->setShortcut(keySequenceFor(QLatin1String(row.shortcut)));
    }
    return menu;
}

} // namespace MenuTable
