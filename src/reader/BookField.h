#pragma once

#include <QPlainTextEdit>
#include <QPointer>

class SlicedText;

// The text reader's field. What leaves it (a copy, the selection, a drag) is the book's text: the
// paragraph ends that its setting cut into lines too long to lay out are left out, and the others
// are line feeds, as in any plain text field.
class BookField : public QPlainTextEdit
{
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // The setting that puts the book's text in the field, whose cuts it knows.
    void setSlicedText(const SlicedText* text);

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    QPointer<const SlicedText> m_text;
};
