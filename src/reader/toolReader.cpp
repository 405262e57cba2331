/*
 * Builds the comic reader's toolbar of page, bookmark, zoom, fit and full screen buttons, and
 * hands whichever button is pressed on to Action.
 */
#include "reader/toolReader.h"

#include "controls/PictureResources.h"

#include <QAction>

toolReader::toolReader(QWidget* parent) : NamedToolBar(parent)
{
    setObjectName(QStringLiteral("toolReader"));
    Constructor();
    // All buttons share this one signal, so Action tells them apart by the QAction it is given.
    connect(this, &QToolBar::actionTriggered, this, &toolReader::Action);
}

void toolReader::Constructor()
{
    using P = PictureResources;
    toolPreviousPage = addButton("toolPreviousPage", "Previous Page", P::PreviousPage());
    toolNextPage = addButton("toolNextPage", "Next Page", P::NextPage());
    ToolItem7 = addSeparatorItem("ToolItem7");
    toolBookmark = addButton("toolBookmark", "Bookmark", P::Bookmark());
    ToolItem6 = addSeparatorItem("ToolItem6");
    toolZoomOut = addButton("toolZoomOut", "Zoom Out", P::ZoomOut());
    toolZoomIn = addButton("toolZoomIn", "Zoom In", P::ZoomIn());
    toolActualSize = addButton("toolActualSize", "Actual Size", P::ActualSize());
    ToolItem14 = addSeparatorItem("ToolItem14");
    toolScaleToFit = addButton("toolScaleToFit", "Scale To Fit", P::ScaleFit());
    toolScaleToWidth = addButton("toolScaleToWidth", "Scale To Width", P::ScaleWidth());
    toolScaleToHeight = addButton("toolScaleToHeight", "Scale To Height", P::ScaleTopBottom());
    // Full screen follows the fits with no separator before it.
    toolFullScreen = addButton("toolFullScreen", "Full Screen", P::FullScreen());
}
