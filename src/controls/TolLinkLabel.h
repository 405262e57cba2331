#pragma once

#include <QColor>
#include <QLabel>

// A static text that looks and acts like a link: underlined, dark blue when its text is black, a
// pointing finger over it, and Action raised when a click is released inside it.
class TolLinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TolLinkLabel(const QString& text = {}, QWidget* parent = nullptr);

    // The open step, called by the placing window once it has set the label up and connected to it:
    // applies the link look once and raises Open.
    void Event_Open();

    QColor TextColor() const;
    void setTextColor(const QColor& colour);

signals:
    void Open();
    void Action();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Event_MouseUp(int X, int Y);
};
