#include "reader/toolReader.h"

#include "controls/PictureResources.h"

#include <QAction>
#include <QPixmap>

toolReader::toolReader(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("toolReader"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(48, 48));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The toolbar is shown and hidden by its own command only, not from a context menu.
    toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    Constructor();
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
    toolFullScreen = addButton("toolFullScreen", "Full Screen", P::FullScreen());
}

QAction* toolReader::addButton(const char* name, const char* caption, const QImage& icon)
{
    QAction* button = addAction(QString::fromUtf8(caption));
    button->setObjectName(QLatin1String(name));
    // An icon whose file could not be read leaves the button with its caption alone.
    if (!icon.isNull())
        button->setIcon(QIcon(QPixmap::fromImage(icon)));
    return button;
}

QAction* toolReader::addSeparatorItem(const char* name)
{
    QAction* separator = addSeparator();
    separator->setObjectName(QLatin1String(name));
    separator->setText(QStringLiteral("Untitled"));
    return separator;
}
