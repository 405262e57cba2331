#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QPushButton;
class QTextEdit;
class QWidget;
class TolDBCanvas;

// The program's small fixed windows: document windows of one content size, with a close box and a
// minimise button but no maximise button, each existing at most once and gone when it closes.
namespace FixedWindow {

void setUp(QWidget& window, const QString& title, QSize contentSize);

// The one window kept in slot, made by make on first use and made anew once it has closed.
template <typename Window, typename Make> Window* instance(QPointer<Window>& slot, Make make)
{
    // Qt clears the delete-on-close attribute of a closed window that waits for its deletion, so a
    // window without it is closed and no longer counts.
    if (!slot || !slot->testAttribute(Qt::WA_DeleteOnClose))
        slot = make();
    return slot;
}

// Sets the size of the widget's text; the windows' sizes count one pixel per point, as their
// layouts were measured.
void setTextSize(QWidget& widget, int size);

// A multi-line text area at its place in the window: bordered, black text on white, a vertical
// scroll bar and no horizontal one, Tab moving the focus on.
QTextEdit* makeTextArea(QWidget* window, const char* name, const QRect& place, bool readOnly);

// A push button with its caption at its place in the window.
QPushButton* makeButton(QWidget* window, const char* name, const QString& caption, const QRect& place);

// The program's logo on a canvas named Canvas1 at the window's left edge, at the given top.
TolDBCanvas* makeLogoCanvas(QWidget* window, int top);

} // namespace FixedWindow
