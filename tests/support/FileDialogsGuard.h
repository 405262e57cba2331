#pragma once

#include "controls/FileDialogs.h"

#include <QString>
#include <QStringList>

// While it lives, the open-file, folder and save dialogs are not shown: each request is recorded
// and answered with `file`, `folder` or `saveFile` (empty: cancelled); the real dialogs come back
// when it goes.
class FileDialogsGuard
{
public:
    FileDialogsGuard()
    {
        FileDialogs::setFilePicker([this](const QString& typeName, const QStringList& extensions) {
            fileRequests << typeName + QLatin1Char(':') + extensions.join(QLatin1Char(';'));
            return file;
        });
        FileDialogs::setFolderPicker(
            [this](const QString& title, const QString& prompt, const QString& button) {
                folderRequests << title + QLatin1Char('|') + prompt + QLatin1Char('|') + button;
                return folder;
            });
        FileDialogs::setSavePicker([this](const QString& prompt, const QString& suggestedName,
                                          const QString& title, const QString& filter) {
            saveRequests << prompt + QLatin1Char('|') + suggestedName + QLatin1Char('|') + title +
                                QLatin1Char('|') + filter;
            return saveFile;
        });
    }
    ~FileDialogsGuard()
    {
        FileDialogs::setFilePicker({});
        FileDialogs::setFolderPicker({});
        FileDialogs::setSavePicker({});
    }
    FileDialogsGuard(const FileDialogsGuard&) = delete;
    FileDialogsGuard& operator=(const FileDialogsGuard&) = delete;

    QString file;
    QString folder;
    QString saveFile;
    QStringList fileRequests;   // "type:ext;ext"
    QStringList folderRequests; // "title|prompt|button"
    QStringList saveRequests;   // "prompt|suggested name|title|filter"
};
