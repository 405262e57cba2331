#include "controls/TolLinkLabel.h"

#include <QMouseEvent>

TolLinkLabel::TolLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TolLinkLabel::Event_Open()
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    if (TextColor() == QColor(0, 0, 0))
        setTextColor(QColor(0, 0, 160));
    emit Open();
}

QColor TolLinkLabel::TextColor() const
{
    return palette().color(QPalette::WindowText);
}

void TolLinkLabel::setTextColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

// Once the pointer has entered, the finger stays the label's cursor.
void TolLinkLabel::enterEvent(QEnterEvent*)
{
    setCursor(Qt::PointingHandCursor);
}

// Claims the press, so the release comes back to the label.
void TolLinkLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TolLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    Event_MouseUp(at.x(), at.y());
}

void TolLinkLabel::Event_MouseUp(int X, int Y)
{
    // The left column and the top row are not inside.
    if (0 < X && X < width() && 0 < Y && Y < height())
        emit Action();
}
