#pragma once

#include <QByteArray>
#include <QString>

// A text the system makes as it is read (its tables under /proc), read whole, with nothing waited
// on but the system itself.
namespace SystemText {

// The text at the path; empty, with why in the system's words, where it could not be read.
QByteArray read(const char* path, QString& why);

} // namespace SystemText
