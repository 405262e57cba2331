#pragma once

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class QTextBlock;
class SlicedText;

// The text reader's field, which holds a book's text. It sets the text a slice at a time
// (SlicedText), and answers in the book's positions and in lines as it lays its text out, numbered
// from 0 at the top of the text. What leaves it (a copy, the selection, a drag) is the book's text:
// the paragraph ends that its setting cut into lines too long to lay out are left out, and the
// others are line feeds, as in any plain text field.
//
// Its place is the book position of its top line. Qt's field, laid out anew (another width,
// another font), keeps its top paragraph and the number of its top line in it, and counts each
// paragraph it has not laid out since as one line, so a place inside a long paragraph would move.
// The field keeps the place instead, and after each new layout puts at the top the line that holds
// it, laying out that one paragraph. The place follows the user's scroll, and the line put at the
// top, whose first position it is.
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

    // The line that holds the field's place: the line at its top, but where the scroll cannot bring
    // that line to the top (in the book's last screenful). A line put there becomes the place.
    int topLine();
    void setTopLine(int line);
    // The line that holds a position of the book, and a line's first position.
    int lineOfPosition(int position) const;
    int positionOfLine(int line) const;

signals:
    void bookTextSet();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The field lays out only the paragraphs it shows, and counts any other as one line: a
    // paragraph asked about is laid out as it would be shown, and no other.
    void layOut(const QTextBlock& paragraph) const;
    // The first position of the line the field shows at the top.
    int shownTop() const;
    // Takes the place from the line shown at the top once that line is no longer the one the field
    // put there for it: the user has scrolled.
    void followScroll();
    // Puts the line that holds the place at the top.
    void showPlace();
    // Runs a change that makes Qt's field lay its text out anew (a resize, a new font), and puts
    // the line that holds the place at the top again.
    void keepPlaceThrough(const std::function<void()>& layOutAnew);

    QPointer<SlicedText> m_text;
    int m_place = 0;
    // What shownTop was once the field had shown its place.
    int m_shownForPlace = 0;
};
