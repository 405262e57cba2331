#pragma once

class QRect;
class QTextEdit;
class QWidget;

// The program's multi-line text field: a vertical scroll bar always, no horizontal one, black text
// on white, and Tab moving the focus on instead of going into the text.
namespace TextArea {

QTextEdit* make(QWidget* parent, const QRect& place, bool readOnly);

// Gives any text field the same black text on white.
void setBlackOnWhite(QWidget& field);

} // namespace TextArea
