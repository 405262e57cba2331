/*
 * Defines the reader preference globals with their starting values.
 */
#include "controls/ReaderPrefs.h"

namespace modPrefs {

QColor prefReaderBGColor(0, 0, 0);
bool prefAutoBookmark = true;
QColor prefeBookGBColor(228, 228, 228);
QColor prefeBookTextColor(0, 0, 0);
int prefeBookTextSize = 13;

} // namespace modPrefs
