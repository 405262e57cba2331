/*
 * Sends each request for a file, a folder or a save path to a picker installed with the setters,
 * or, when none is set, to a Qt file dialog built here. Each picker lives in a function-local
 * static that starts empty, and each choose method tests it on every call, so setting or clearing
 * a picker takes effect at the next request. The folder and save dialogs use Qt's own widget
 * dialog so that a wrapped prompt label can be added under its grid.
 */
#include "controls/FileDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace {
QString openFileDialog(const QString& typeName, const QStringList& extensions)
{
    QStringList patterns;
    // A type named Comics with cbz and cbr gives the filter "Comics (*.cbz *.cbr)".
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    const QString filter =
        typeName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    // No parent, caption or start folder; the result is an empty string when the user cancels.
    return QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
}

// Shows the toolkit's own dialog, which has room for a prompt under its buttons; the chosen path,
// or empty when it was cancelled.
QString chosenWithPrompt(QFileDialog& dialog, const QString& prompt)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The label is added only when the dialog's layout is a grid; otherwise the prompt is not
    // shown.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* label = new QLabel(prompt, &dialog);
        label->setWordWrap(true);
        // The label goes in a new bottom row that spans every column.
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// A folder dialog with an accept-button text of its own.
QString folderDialog(const QString& title, const QString& prompt, const QString& actionButton)
{
    QFileDialog dialog(nullptr, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, actionButton);
    return chosenWithPrompt(dialog, prompt);
}

QString saveDialog(const QString& prompt, const QString& suggestedName, const QString& title,
                   const QString& filter)
{
    QFileDialog dialog(nullptr, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // "image/png;image/jpeg;" gives two MIME filters; the empty part after the last ";" is
    // skipped.
    dialog.setMimeTypeFilters(filter.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    dialog.selectFile(suggestedName);
    return chosenWithPrompt(dialog, prompt);
}
} // namespace

FileDialogs::FilePicker& FileDialogs::filePicker()
{
    static FilePicker picker;
    return picker;
}

FileDialogs::FolderPicker& FileDialogs::folderPicker()
{
    static FolderPicker picker;
    return picker;
}

FileDialogs::SavePicker& FileDialogs::savePicker()
{
    static SavePicker picker;
    return picker;
}

QString FileDialogs::chooseFile(const QString& typeName, const QStringList& extensions)
{
    return filePicker() ? filePicker()(typeName, extensions) : openFileDialog(typeName, extensions);
}

QString FileDialogs::chooseFolder(const QString& title, const QString& prompt, const QString& actionButton)
{
    return folderPicker() ? folderPicker()(title, prompt, actionButton)
                          : folderDialog(title, prompt, actionButton);
}

QString FileDialogs::chooseSaveFile(const QString& prompt, const QString& suggestedName, const QString& title,
                                    const QString& filter)
{
    return savePicker() ? savePicker()(prompt, suggestedName, title, filter)
                        : saveDialog(prompt, suggestedName, title, filter);
}

void FileDialogs::setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

void FileDialogs::setFolderPicker(FolderPicker picker)
{
    folderPicker() = std::move(picker);
}

void FileDialogs::setSavePicker(SavePicker picker)
{
    savePicker() = std::move(picker);
}
