#include "reader/BookField.h"

#include "reader/SlicedText.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

void BookField::setBookText(QString text)
{
    m_text = new SlicedText(this, std::move(text), this);
    connect(m_text, &SlicedText::done, this, &BookField::bookTextSet);
}

bool BookField::hasBookText() const
{
    return m_text;
}

void BookField::stopSetting()
{
    delete m_text;
}

int BookField::topLine() const
{
    return verticalScrollBar()->value();
}

void BookField::setTopLine(int line)
{
    verticalScrollBar()->setValue(line);
}

int BookField::lineOfPosition(int position) const
{
    if (m_text)
        position = m_text->fieldPosition(position);
    const QTextDocument* text = document();
    QTextBlock block = text->findBlock(position);
    if (!block.isValid())
        block = text->lastBlock();
    // The field lays out only the paragraphs it shows, and counts any other as one line: the
    // position's own paragraph is laid out now, as it would be shown, and no other.
    if (auto* field = qobject_cast<QPlainTextDocumentLayout*>(text->documentLayout()))
        field->ensureBlockLayout(block);
    const QTextLayout* layout = block.layout();
    const int inBlock = std::clamp(position - block.position(), 0, std::max(0, block.length() - 1));
    if (!layout || layout->lineCount() == 0)
        return block.firstLineNumber();
    return block.firstLineNumber() + layout->lineForTextPosition(inBlock).lineNumber();
}

int BookField::positionOfLine(int line) const
{
    const QTextBlock block = document()->findBlockByLineNumber(line);
    if (!block.isValid())
        return 0;
    const QTextLayout* layout = block.layout();
    const int inBlock =
        !layout || layout->lineCount() == 0 ? 0 : layout->lineAt(line - block.firstLineNumber()).textStart();
    const int position = block.position() + inBlock;
    return m_text ? m_text->textPosition(position) : position;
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
