/*
 * Makes two arrow buttons that never take focus, forwards their clicks to Up and Down, and splits
 * the widget's height between them on each resize.
 */
#include "controls/UpDownArrows.h"

#include <QToolButton>

namespace {
QToolButton* arrowButton(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

UpDownArrows::UpDownArrows(QWidget* parent)
    : QWidget(parent), m_up(arrowButton(Qt::UpArrow, this)), m_down(arrowButton(Qt::DownArrow, this))
{
    setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, &UpDownArrows::Up);
    connect(m_down, &QToolButton::clicked, this, &UpDownArrows::Down);
}

void UpDownArrows::resizeEvent(QResizeEvent*)
{
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    // Down takes the remainder, so a height of 21 gives up 10 rows and down 11.
    m_down->setGeometry(0, half, width(), height() - half);
}
