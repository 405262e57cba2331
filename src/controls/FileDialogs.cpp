#include "controls/FileDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace {
QString openFileDialog(const QString& typeName, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    const QString filter =
        typeName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return QFileDialog::getOpenFileName(nullptr, QString(), QString(), filter);
}

// The toolkit's own folder dialog, which takes an accept-button text and room for the prompt.
QString folderDialog(const QString& title, const QString& prompt, const QString& actionButton)
{
    QFileDialog dialog(nullptr, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, actionButton);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* label = new QLabel(prompt, &dialog);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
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

QString FileDialogs::chooseFile(const QString& typeName, const QStringList& extensions)
{
    return filePicker() ? filePicker()(typeName, extensions) : openFileDialog(typeName, extensions);
}

QString FileDialogs::chooseFolder(const QString& title, const QString& prompt, const QString& actionButton)
{
    return folderPicker() ? folderPicker()(title, prompt, actionButton)
                          : folderDialog(title, prompt, actionButton);
}

void FileDialogs::setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

void FileDialogs::setFolderPicker(FolderPicker picker)
{
    folderPicker() = std::move(picker);
}
