#pragma once

#include "Platform.h"
#include "app/PrefRange.h"

#include <QColor>
#include <QString>

// The preferences store: an ordered list of key and value texts loaded once from the preferences
// file in the data folder, typed lookups that each carry a default, and a rewrite of the whole file.
// Keys are compared without regard to letter case; the file is alternating key and value lines.
namespace EasyPrefs {

// Binds the store to the named file in the data folder and appends its pairs to the store; creates
// the file empty when nothing stands there. A link there to a regular file is read through, and
// the file it leads to is the one saved. What is no regular file (a pipe, a device, a folder, a
// link to nothing or to any of these) is neither read nor ever written, nor is a file that cannot
// be read, and nothing at the file's place is waited on.
void InitPrefFile(const QString& name);

// The value of the first pair with that key, else the default.
QString GetPrefString(const QString& key, const QString& defaultValue);
int GetPrefNumber(const QString& key, int defaultValue);
// The same, brought into the range.
int GetPrefNumber(const QString& key, int defaultValue, PrefRange range);
bool GetPrefBoolean(const QString& key, bool defaultValue);
QColor GetPrefColor(const QString& key, const QColor& defaultValue);

// Replaces the value of the first pair with that key, else appends a new pair. Memory only.
void SetPrefString(const QString& key, const QString& value);
void SetPrefNumber(const QString& key, int value);
// The same, except that a pair whose value already reads as this number within the range keeps its
// text: a value the user has not changed stays in the file as it was, even one outside the range.
void SetPrefNumber(const QString& key, int value, PrefRange range);
void SetPrefBoolean(const QString& key, bool value);
void SetPrefColor(const QString& key, const QColor& value);

// Rewrites the file the start read (or made) from the store, every pair in store order, each line
// ended by the platform's line end: the file at the name, or the one a link there led to, the link
// kept. A line whose text is unchanged keeps the bytes it was read from, and the file keeps its
// encoding (PrefsEncoding). The new text is written beside the file and renamed over it, so a
// failed write leaves the old file, and whatever took the file's place during the run, a link
// included, is replaced, never followed or written through. A file that already holds the new text
// is left as it is, and so is a place the start left alone.
void WritePrefsFile(Platform platform = kBuildPlatform);

// Empties the store and unbinds the file, so a test can load a file as a fresh run would.
void resetForTest();

} // namespace EasyPrefs
