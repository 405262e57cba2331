/*
 * Fills the library toolbar in its on-screen order: the book commands, the collection commands,
 * reading, then Search and Info. Named separator items stand between the groups. Each command is
 * an action that addButton makes from its object name, text and picture.
 */
#include "library/toolMain.h"

#include "controls/PictureResources.h"

#include <QAction>

toolMain::toolMain(QWidget* parent) : NamedToolBar(parent)
{
    using P = PictureResources;
    toolAddComic = addButton("toolAddComic", "Add Book", P::AddComic());
    toolRemoveComic = addButton("toolRemoveComic", "Remove Book", P::RemoveComic());
    ToolItem7 = addSeparatorItem("ToolItem7");
    toolNewCollection = addButton("toolNewCollection", "Add Collection", P::AddCollection());
    toolRemoveCollection = addButton("toolRemoveCollection", "Remove Collection", P::RemoveCollection());
    ToolItem8 = addSeparatorItem("ToolItem8");
    toolViewComic = addButton("toolViewComic", "Read Book", P::ViewComic());
    ToolItem6 = addSeparatorItem("ToolItem6");
    toolSearch = addButton("toolSearch", "Search", P::Search());
    // Search stays pressed or released.
    toolSearch->setCheckable(true);
    toolInfo = addButton("toolInfo", "Info", P::Info());
}
