#include "reader/BookField.h"

#include "reader/SlicedText.h"

#include <QMimeData>

void BookField::setSlicedText(const SlicedText* text)
{
    m_text = text;
}

QMimeData* BookField::createMimeDataFromSelection() const
{
    if (!m_text)
        return QPlainTextEdit::createMimeDataFromSelection();
    const QTextCursor selection = textCursor();
    auto* data = new QMimeData;
    data->setText(m_text->bookText(selection.selectionStart(), selection.selectedText()));
    return data;
}
