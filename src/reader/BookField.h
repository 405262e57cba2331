#pragma once

#include <QPlainTextEdit>
#include <QPointer>

class SlicedText;

// The text reader's field, which holds a book's text. It sets the text a slice at a time
// (SlicedText), and answers in the book's positions and in lines as it lays its text out, numbered
// from 0 at the top of the text. What leaves it (a copy, the selection, a drag) is the book's text:
// the paragraph ends that its setting cut into lines too long to lay out are left out, and the
// others are line feeds, as in any plain text field.
class BookField : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Sets the book's text into the empty field a slice at a time, the windows answering meanwhile;
    // bookTextSet says when the whole text is there.
    void setBookText(QString text);
    // Whether the field holds a book's text, whole or in part: the positions of a field without one
    // are no place in a book.
    bool hasBookText() const;
    // Sets no more of the book's text, and lets go of it: the window's close.
    void stopSetting();

    // The line at the top of the field, and a line put there.
    int topLine() const;
    void setTopLine(int line);
    // The line that holds a position of the book, and a line's first position.
    int lineOfPosition(int position) const;
    int positionOfLine(int line) const;

signals:
    void bookTextSet();

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    QPointer<SlicedText> m_text;
};
