#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

#include <vector>

class QPlainTextEdit;
class QTextDocument;
class QTimer;

// A book's text set into a plain text field a slice at a time, on the window's thread between its
// other work. The field takes in and lays out whatever it is given in one call, and a whole book set
// at once held every window for seconds, or for minutes where a line has no place to break: its
// layout looks along the line for a place to break each of its lines.
//
// So each slice is bounded in characters and in lines, and a line that the field could not lay out
// in a moment is cut into paragraphs of the field, where it is wrapped anyway: after its last place
// to break within kMostLineChars characters, or inside a run of kMostRunChars characters that has
// none (where it may wrap anywhere). A position in the text (a bookmark) counts no cut, so it does
// not depend on where one was made: fieldPosition and textPosition turn one into the other. Both
// count a carriage return and its line feed as one character, as the field holds them. Once all
// is set, the field's layouts of its paragraphs are made a slice at a time too, which it would make
// all at once when its width first changes.
class SlicedText : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kSliceChars = 128 * 1024;
    static constexpr int kSliceLines = 4096;
    static constexpr qsizetype kMostRunChars = 4096;
    static constexpr qsizetype kMostLineChars = 64 * 1024;

    // Sets the text into the field, which is empty (it empties nothing), a slice at each turn of the
    // event loop from the next one on, until done, or until the field is gone. The field's document
    // keeps no undo record of it.
    SlicedText(QPlainTextEdit* field, QString text, QObject* parent);

    // Whether the whole text is in the field.
    bool isDone() const { return m_done; }
    // The field's position of a position in the text, and the text's position of one in the field.
    int fieldPosition(int textPosition) const;
    int textPosition(int fieldPosition) const;
    // The book's text of what the field shows from a position on (each paragraph end a paragraph
    // separator, as the field gives a selection): the cuts left out, the other paragraph ends made
    // line feeds.
    QString bookText(int fieldPosition, const QString& shown) const;

signals:
    // The whole text is in the field.
    void done();

private:
    // Sets the next slice into the field.
    void setSlice();
    // Where the slice from the given position ends: after so many characters or lines, and never
    // between a carriage return and its line feed, nor inside a character of two code units.
    qsizetype sliceEnd(qsizetype from) const;
    // How many cuts the field holds before the position.
    qsizetype cutsBefore(int fieldPosition) const;
    // The slice as the field takes it, with its cuts, given that it goes at the field's position
    // shownFrom; each cut's position in the text is kept. A line's last place to break may lie in a
    // slice set before: the cut there is made in the field.
    QString cut(qsizetype from, qsizetype to, qsizetype shownFrom);

    QString m_text;
    // The field's text, watched: the setting may outlive it, and stops once it is gone.
    QPointer<QTextDocument> m_document;
    qsizetype m_at = 0;
    QTextCursor m_end;
    // Once the text is set, the first paragraph whose layout is not made yet.
    QTextBlock m_unlaid;
    QTimer* m_next = nullptr;
    bool m_done = false;
    // Of the paragraph being set: its characters, those since its last place to break, and the
    // field's position of that place (-1 for none).
    qsizetype m_lineChars = 0;
    qsizetype m_runChars = 0;
    qsizetype m_lastBreak = -1;
    // The text's position of the first character after each cut, in order.
    std::vector<qsizetype> m_cuts;
};
