#pragma once

#include <QString>

// The preferences store and its file in the data folder.
namespace EasyPrefs {

// Loads the named preferences file from the data folder, creating it empty when it is missing.
void InitPrefFile(const QString& name);

// Writes the store back to its file.
void SavePrefFile();

} // namespace EasyPrefs
