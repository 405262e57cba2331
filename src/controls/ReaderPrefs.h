#pragma once

#include <QColor>

// The preference globals the readers apply. They belong to modPrefs, which reads and writes them
// with every other preference; they are declared down here so that the readers, which sit below
// the application shell, can read them without reaching up into it.
namespace modPrefs {

// Colour around and behind a comic page.
extern QColor prefReaderBGColor;
// Store the reading position as the book's bookmark while reading.
extern bool prefAutoBookmark;
// The text reader's background colour, text colour and text size.
extern QColor prefeBookGBColor;
extern QColor prefeBookTextColor;
extern int prefeBookTextSize;

} // namespace modPrefs
