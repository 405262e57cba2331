#include "library/toolMain.h"

#include "controls/PictureResources.h"

#include <QAction>
#include <QPixmap>

toolMain::toolMain(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(48, 48));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The toolbar offers no menu of its own (the main window's would hide the toolbar).
    setContextMenuPolicy(Qt::PreventContextMenu);

    toolAddComic = addButton("toolAddComic", QStringLiteral("Add Book"), PictureResources::AddComic());
    toolRemoveComic =
        addButton("toolRemoveComic", QStringLiteral("Remove Book"), PictureResources::RemoveComic());
    ToolItem7 = addSeparatorNamed("ToolItem7");
    toolNewCollection =
        addButton("toolNewCollection", QStringLiteral("Add Collection"), PictureResources::AddCollection());
    toolRemoveCollection = addButton("toolRemoveCollection", QStringLiteral("Remove Collection"),
                                     PictureResources::RemoveCollection());
    ToolItem8 = addSeparatorNamed("ToolItem8");
    toolViewComic = addButton("toolViewComic", QStringLiteral("Read Book"), PictureResources::ViewComic());
    ToolItem6 = addSeparatorNamed("ToolItem6");
    toolSearch = addButton("toolSearch", QStringLiteral("Search"), PictureResources::Search());
    toolSearch->setCheckable(true);
    toolInfo = addButton("toolInfo", QStringLiteral("Info"), PictureResources::Info());
}

QAction* toolMain::addButton(const char* name, const QString& caption, const QImage& icon)
{
    QAction* item = addAction(QIcon(QPixmap::fromImage(icon)), caption);
    item->setObjectName(QLatin1String(name));
    return item;
}

QAction* toolMain::addSeparatorNamed(const char* name)
{
    QAction* item = addSeparator();
    item->setObjectName(QLatin1String(name));
    item->setText(QStringLiteral("Untitled"));
    return item;
}
