#pragma once

#include "Platform.h"

#include <QImage>
#include <QWidget>
#include <functional>

class QPainter;

// The program's drawing control. Every paint is handed to the owner through onPaint with the
// canvas's own surface; Redraw repaints the whole canvas. Mouse and wheel events reach the owner
// through the other hooks; a hook left empty is skipped.
//
// Qt's backing store already double-buffers every widget, so the canvas paints straight onto the
// surface it is given and keeps no back buffer of its own.
class TolDBCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit TolDBCanvas(QWidget* parent = nullptr);

    // The owner paints the canvas on g (after the backdrop picture, if any).
    std::function<void(QPainter& g)> onPaint;
    // Raised by Event_Open once the canvas is ready.
    std::function<void()> onOpen;
    // A press; answering true claims it, and only a claimed press has its drags and release reported.
    std::function<bool(QMouseEvent& event)> onMouseDown;
    std::function<void(QMouseEvent& event)> onMouseUp;
    std::function<void(QMouseEvent& event)> onMouseDrag;
    std::function<void(QMouseEvent& event)> onMouseMove;
    std::function<void()> onMouseEnter;
    std::function<void()> onMouseExit;
    // Wheel steps: a positive delta moves towards the end (down, right). Answering true consumes the
    // event; false passes it on to the parent.
    std::function<bool(int x, int y, int deltaX, int deltaY)> onMouseWheel;

    // The open step: the window calls it once after its controls are made and connected.
    void Event_Open();
    // Repaints the whole canvas through onPaint.
    void Redraw();
    // A repaint request that deliberately does nothing: the program's own repaints use Redraw.
    void Refresh(bool erase = true);

    // A picture shown under whatever onPaint draws, from the top-left corner.
    void setBackdrop(const QImage& picture);
    QImage backdrop() const { return m_backdrop; }

    // Whether a press is the platform's contextual click: the secondary button, and on Mac OS X
    // also a Control-click.
    static bool isContextualClick(const QMouseEvent& event, Platform platform = kBuildPlatform);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Event_Paint(QPainter& g);

    QImage m_backdrop;
    bool m_pressClaimed = false;
    // Wheel movement not yet worth a whole step, in eighths of a degree (120 per notch).
    QPoint m_wheelRemainder;
};
