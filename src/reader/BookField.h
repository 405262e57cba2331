#pragma once

#include <QPlainTextEdit>
#include <QPointer>

class SlicedText;

// The text reader's field. It answers in the book's positions and in lines as it lays its text out,
// numbered from 0 at the top of the text. What leaves it (a copy, the selection, a drag) is the
// book's text: the paragraph ends that its setting cut into lines too long to lay out are left out,
// and the others are line feeds, as in any plain text field.
class BookField : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // The setting that puts the book's text in the field, whose cuts it knows.
    void setSlicedText(const SlicedText* text);

    // The line at the top of the field, and a line put there.
    int topLine() const;
    void setTopLine(int line);
    // The line that holds a position of the book, and a line's first position.
    int lineOfPosition(int position) const;
    int positionOfLine(int line) const;

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    QPointer<const SlicedText> m_text;
};
