#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The one way the program asks the user for a file or a folder. Tests replace the pickers to
// answer as the user would instead of blocking on a modal dialog.
class FileDialogs
{
public:
    // One existing file of a file type (its name and its extensions, without dots); empty when the
    // dialog was cancelled.
    using FilePicker = std::function<QString(const QString& typeName, const QStringList& extensions)>;
    // One folder; empty when the dialog was cancelled.
    using FolderPicker =
        std::function<QString(const QString& title, const QString& prompt, const QString& actionButton)>;

    // A file to save to, offered with a prompt, a file name to start with, a title and the file
    // types of a filter (MIME names, each followed by ";"); empty when the dialog was cancelled.
    using SavePicker = std::function<QString(const QString& prompt, const QString& suggestedName,
                                             const QString& title, const QString& filter)>;

    static QString chooseFile(const QString& typeName, const QStringList& extensions);
    static QString chooseFolder(const QString& title, const QString& prompt, const QString& actionButton);
    static QString chooseSaveFile(const QString& prompt, const QString& suggestedName, const QString& title,
                                  const QString& filter);

    // Replace a picker; an empty one restores the real dialog.
    static void setFilePicker(FilePicker picker);
    static void setFolderPicker(FolderPicker picker);
    static void setSavePicker(SavePicker picker);

private:
    static FilePicker& filePicker();
    static FolderPicker& folderPicker();
    static SavePicker& savePicker();
};
