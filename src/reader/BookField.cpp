/*
 * Keeps the reader's place, a book position, at the top across relayouts, and maps between book
 * positions and line numbers. While a SlicedText is held, positions are translated through it both
 * ways; once m_text is null, field positions serve as book positions. Resizes and font changes go
 * through keepPlaceThrough. m_shownForPlace lets followScroll tell a user's scroll from the
 * field's own placing.
 */
#include "reader/BookField.h"

#include "reader/SlicedText.h"

#include <QEvent>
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
    // Deleting through the QPointer leaves m_text null, so hasBookText turns false; with none
    // held, delete does nothing.
    delete m_text;
}

int BookField::topLine()
{
    followScroll();
    return lineOfPosition(m_place);
}

void BookField::setTopLine(int line)
{
    m_place = positionOfLine(line);
    showPlace();
}

int BookField::shownTop() const
{
    return positionOfLine(verticalScrollBar()->value());
}

void BookField::followScroll()
{
    const int shown = shownTop();
    // Say the place is 5000 and its line starts at 4980: shownTop stays 4980, so the place keeps
    // 5000 until a scroll changes the top.
    if (shown != m_shownForPlace)
        m_place = m_shownForPlace = shown;
}

void BookField::showPlace()
{
    verticalScrollBar()->setValue(lineOfPosition(m_place));
    // Near the end the scroll bar may stop short of the line, so what is actually shown is
    // recorded.
    m_shownForPlace = shownTop();
}

void BookField::keepPlaceThrough(const std::function<void()>& layOutAnew)
{
    // Until Qt's field has laid its text out anew, the line at its top is the one the user sees.
    followScroll();
    layOutAnew();
    showPlace();
}

void BookField::resizeEvent(QResizeEvent* event)
{
    keepPlaceThrough([this, event] { QPlainTextEdit::resizeEvent(event); });
}

void BookField::changeEvent(QEvent* event)
{
    // Other events pass through untouched.
    if (event->type() != QEvent::FontChange && event->type() != QEvent::ApplicationFontChange) {
        QPlainTextEdit::changeEvent(event);
        return;
    }
    keepPlaceThrough([this, event] { QPlainTextEdit::changeEvent(event); });
}

void BookField::layOut(const QTextBlock& paragraph) const
{
    if (auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout()))
        layout->ensureBlockLayout(paragraph);
}

int BookField::lineOfPosition(int position) const
{
    if (m_text)
        position = m_text->fieldPosition(position);
    const QTextDocument* text = document();
    QTextBlock block = text->findBlock(position);
    if (!block.isValid())
        block = text->lastBlock();
    layOut(block);
    const QTextLayout* layout = block.layout();
    // The offset is kept within the paragraph's characters, its end mark excluded.
    const int inBlock = std::clamp(position - block.position(), 0, std::max(0, block.length() - 1));
    if (!layout || layout->lineCount() == 0)
        return block.firstLineNumber();
    return block.firstLineNumber() + layout->lineForTextPosition(inBlock).lineNumber();
}

int BookField::positionOfLine(int line) const
{
    const QTextBlock block = document()->findBlockByLineNumber(line);
    // A line beyond the text maps to position 0.
    if (!block.isValid())
        return 0;
    layOut(block);
    // The line was found among the paragraph's lines as they were counted before it was laid out.
    const QTextLayout* layout = block.layout();
    const int lines = layout ? layout->lineCount() : 0;
    const int inBlock =
        lines == 0 ? 0 : layout->lineAt(std::clamp(line - block.firstLineNumber(), 0, lines - 1)).textStart();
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
