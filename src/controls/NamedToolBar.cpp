/*
 * Sets the toolbar's fixed look once at construction; each item appended afterwards gets the
 * object name by which the window later finds it.
 */
#include "controls/NamedToolBar.h"

#include <QAction>
#include <QImage>
#include <QPixmap>

NamedToolBar::NamedToolBar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(48, 48));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Nothing but the window's own commands shows or hides the toolbar.
    toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QAction* NamedToolBar::addButton(const char* name, const char* caption, const QImage& icon)
{
    // The action is returned so the caller can connect to it; addAction puts it at the toolbar's
    // end.
    QAction* button = addAction(QString::fromUtf8(caption));
    button->setObjectName(QLatin1String(name));
    if (!icon.isNull())
        button->setIcon(QIcon(QPixmap::fromImage(icon)));
    return button;
}

QAction* NamedToolBar::addSeparatorItem(const char* name)
{
    QAction* separator = addSeparator();
    separator->setObjectName(QLatin1String(name));
    // The caption sits on the separator's action only, since the toolbar draws a separator as a
    // line.
    separator->setText(QStringLiteral("Untitled"));
    return separator;
}
