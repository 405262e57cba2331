#include "controls/TolDBCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TolDBCanvas::TolDBCanvas(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void TolDBCanvas::Event_Open()
{
    if (onOpen)
        onOpen();
}

void TolDBCanvas::Redraw()
{
    update();
}

void TolDBCanvas::Refresh(bool /*erase*/) {}

void TolDBCanvas::setBackdrop(const QImage& picture)
{
    m_backdrop = picture;
    update();
}

bool TolDBCanvas::isContextualClick(const QMouseEvent& event, Platform platform)
{
    if (event.button() == Qt::RightButton)
        return true;
    // Qt reports the Mac's Control key as the Meta modifier.
    return platform == Platform::MacOSX && event.button() == Qt::LeftButton &&
           event.modifiers().testFlag(Qt::MetaModifier);
}

void TolDBCanvas::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    Event_Paint(g);
}

void TolDBCanvas::Event_Paint(QPainter& g)
{
    if (!m_backdrop.isNull())
        g.drawImage(QPoint(0, 0), m_backdrop);
    if (onPaint)
        onPaint(g);
}

void TolDBCanvas::mousePressEvent(QMouseEvent* event)
{
    m_pressClaimed = onMouseDown && onMouseDown(*event);
    event->setAccepted(m_pressClaimed);
}

// A quick second press is still a press: the owners time double-clicks themselves.
void TolDBCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TolDBCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressClaimed)
        return;
    m_pressClaimed = false;
    if (onMouseUp)
        onMouseUp(*event);
}

void TolDBCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton) {
        if (onMouseMove)
            onMouseMove(*event);
        return;
    }
    if (m_pressClaimed && onMouseDrag)
        onMouseDrag(*event);
}

void TolDBCanvas::enterEvent(QEnterEvent*)
{
    if (onMouseEnter)
        onMouseEnter();
}

void TolDBCanvas::leaveEvent(QEvent*)
{
    if (onMouseExit)
        onMouseExit();
}

void TolDBCanvas::wheelEvent(QWheelEvent* event)
{
    // Qt's angle is positive when the wheel turns away from the user (up); the canvas's deltas are
    // positive towards the end. Fine-grained wheels add up until they make a whole step.
    m_wheelRemainder -= event->angleDelta();
    const int stepsX = m_wheelRemainder.x() / 120;
    const int stepsY = m_wheelRemainder.y() / 120;
    m_wheelRemainder -= QPoint(stepsX * 120, stepsY * 120);
    if (stepsX == 0 && stepsY == 0)
        return;
    const QPoint at = event->position().toPoint();
    event->setAccepted(onMouseWheel && onMouseWheel(at.x(), at.y(), stepsX, stepsY));
}
