/*
 * Builds the comic reader's menu bar from four tables, one per menu, whose rows give an item's
 * name, its text and its shortcut; the rows with "-" as their text stand between groups of items.
 * The item names are what the reader window binds its handlers by, so a renamed row loses its
 * handler.
 */
#include "reader/menuReader.h"

#include "controls/MenuTable.h"

using MenuTable::buildMenu;

menuReader::menuReader(QWidget* parent) : QMenuBar(parent)
{
    setObjectName(QStringLiteral("menuReader"));
    Constructor();
}

QAction* menuReader::item(const QString& name) const
{
    // findChild searches all descendants, so a name finds an item in any of the four menus; with
    // two items of one name only one is found, so names stay unique across the tables.
    return findChild<QAction*>(name);
}

void menuReader::Constructor()
{
    // The order of these calls is the order of the menus on the bar: File, Page, Zoom, View.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

void menuReader::Untitled0()
{
    buildMenu(this, "FilesMenu", "File",
              {
                  {"FilePrint", "Print Book", "Cmd+P"},
                  {"FilePrintPage", "Print Page", "Cmd+Shift+P"},
              });
}

void menuReader::Untitled1()
{
    // Next and Previous Page have no shortcut here.
    buildMenu(this, "PageMenu", "Page",
              {
                  {"PageNextPage", "Next Page", ""},
                  {"PagePreviousPage", "Previous Page", ""},
                  {"UntitledSeparator0", "-", ""},
                  {"PageGoToPage", "Go To Page...", "Cmd+G"},
                  {"UntitledSeparator", "-", ""},
                  {"PageBookmark", "Bookmark Page", "Cmd+B"},
                  {"UntitledSeparator3", "-", ""},
                  {"PageSavePageasImage", "Save Page as Image...", "Cmd+S"},
                  {"PageSetPageAsDesktopBackground", "Set Page As Desktop Background", "Cmd+D"},
              });
}

void menuReader::Untitled2()
{
    buildMenu(this, "ZoomMenu", "Zoom",
              {
                  {"ZoomScaleToFit", "Scale To Fit", ""},
                  {"ZoomScaleToWidth", "Scale To Width", ""},
                  {"ZoomScaleToHeight", "Scale To Height", ""},
                  {"UntitledSeparator2", "-", ""},
                  {"ZoomActualSize", "Actual Size", "Cmd+="},
                  {"ZoomZoomIn", "Zoom In", "Cmd++"},
                  {"ZoomZoomOut", "Zoom Out", "Cmd+-"},
                  {"UntitledSeparator1", "-", ""},
                  {"ZoomRotateClockwise", "Rotate Clockwise", "Cmd+R"},
                  {"UntitledSeparator4", "-", ""},
                  {"ZoomFullScreen", "Full Screen", "Cmd+F"},
              });
}

void menuReader::Untitled3()
{
    buildMenu(this, "ViewMenu", "View", {{"ViewShowHideToolbar", "Show/Hide Toolbar", "Cmd+T"}});
}
