/*
 * Asks where to save through a replaceable static chooser, or else through the toolkit's own save
 * dialog, with the prompt added as a wrapped label across a new bottom grid row.
 */
#include "reader/SaveFileDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace {
// The toolkit's own save dialog, which has room for the prompt.
QString saveDialog(const SaveFileDialog::Request& request)
{
    QFileDialog dialog(nullptr, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Splitting "image/jpeg;image/png;" gives two MIME types; the empty piece after the last
    // semicolon is skipped.
    dialog.setMimeTypeFilters(request.filter.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    dialog.selectFile(request.suggestedName);
    // If the dialog's layout is not a grid, it shows no prompt.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* prompt = new QLabel(request.prompt, &dialog);
        prompt->setWordWrap(true);
        grid->addWidget(prompt, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

SaveFileDialog::Chooser& SaveFileDialog::chooser()
{
    static Chooser current;
    return current;
}

QString SaveFileDialog::choose(const Request& request)
{
    return chooser() ? chooser()(request) : saveDialog(request);
}

void SaveFileDialog::setChooser(Chooser c)
{
    chooser() = std::move(c);
}
