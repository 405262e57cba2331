#pragma once

#include <QString>

// The picture file types the save-page dialog offers.
namespace FileTypePicture {

struct FileType
{
    QString name;
    QString extensions;
    QString macType;
    QString macCreator;
};

// The JPEG picture type, set by _Initialize.
extern FileType pJpeg;

// Creates the set's file types; called once at start-up.
void _Initialize();

// The set's filter for a file dialog: each type's name followed by a semicolon.
QString All();

} // namespace FileTypePicture
