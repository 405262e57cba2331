/*
 * Builds the fixed windows and their parts. setUp gives a window its flags, title, fixed size and
 * delete-on-close, and the make functions create children parented to the window, with names and
 * places, so Qt deletes them along with it.
 */
#include "controls/FixedWindow.h"

#include "controls/PictureResources.h"
#include "controls/TextArea.h"
#include "controls/TolDBCanvas.h"

#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace FixedWindow {

void setUp(QWidget& window, const QString& title, QSize contentSize)
{
    // CustomizeWindowHint shows only the listed title-bar hints, which leaves out maximise.
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
    // FixedWindow::instance relies on this attribute to tell that a window has closed.
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setWindowTitle(title);
    window.setFixedSize(contentSize);
}

void setTextSize(QWidget& widget, int size)
{
    QFont font = widget.font();
    // A pixel size rather than a point size, so the text matches the layouts' pixel measurements.
    font.setPixelSize(size);
    widget.setFont(font);
}

QTextEdit* makeTextArea(QWidget* window, const char* name, const QRect& place, bool readOnly)
{
    QTextEdit* area = TextArea::make(window, place, readOnly);
    // The object name lets the window find the area by name.
    area->setObjectName(QLatin1String(name));
    setTextSize(*area, 11);
    return area;
}

QPushButton* makeButton(QWidget* window, const char* name, const QString& caption, const QRect& place)
{
    auto* button = new QPushButton(caption, window);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}

TolDBCanvas* makeLogoCanvas(QWidget* window, int top)
{
    auto* canvas = new TolDBCanvas(window);
    // The picture comes first, then the canvas's other settings.
    canvas->setBackdrop(PictureResources::TolvaneComicFull());
    canvas->setObjectName(QStringLiteral("Canvas1"));
    canvas->setGeometry(0, top, 257, 263);
    return canvas;
}

} // namespace FixedWindow
