#include "reader/SlicedText.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

// Where the field ends a paragraph, as the read counts lines: at a line feed, a carriage return (with
// the line feed after it, if any), a paragraph separator, or the field's own marks of a frame's start
// and end.
bool endsParagraph(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case QChar::ParagraphSeparator:
    case 0xfdd0:
    case 0xfdd1:
        return true;
    default:
        return false;
    }
}

} // namespace

SlicedText::SlicedText(QPlainTextEdit* field, QString text, QObject* parent)
    : QObject(parent), m_text(std::move(text)), m_document(field->document()), m_end(field->document())
{
    field->document()->setUndoRedoEnabled(false);
    // Each slice waits for the input that came before it: a 0 ms timer fires once the window
    // system's events are handled.
    m_next = new QTimer(this);
    m_next->setInterval(0);
    connect(m_next, &QTimer::timeout, this, &SlicedText::setSlice);
    m_next->start();
}

int SlicedText::fieldPosition(int textPosition) const
{
    // Each cut at or before the position puts a paragraph's end in front of it.
    const auto cutsBefore = std::upper_bound(m_cuts.begin(), m_cuts.end(), qsizetype(textPosition));
    return textPosition + static_cast<int>(cutsBefore - m_cuts.begin());
}

int SlicedText::textPosition(int fieldPosition) const
{
    return fieldPosition - static_cast<int>(cutsBefore(fieldPosition));
}

qsizetype SlicedText::cutsBefore(int fieldPosition) const
{
    // The field holds the cut with index i at its text position plus i.
    qsizetype low = 0;
    qsizetype high = static_cast<qsizetype>(m_cuts.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (m_cuts[std::size_t(middle)] + middle < fieldPosition)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

QString SlicedText::bookText(int fieldPosition, const QString& shown) const
{
    QString text;
    text.reserve(shown.size());
    std::size_t cut = std::size_t(cutsBefore(fieldPosition));
    for (qsizetype at = 0; at < shown.size(); ++at) {
        if (shown[at] != QChar::ParagraphSeparator) {
            text += shown[at];
            continue;
        }
        const bool isCut = cut < m_cuts.size() && m_cuts[cut] + qsizetype(cut) == fieldPosition + at;
        if (isCut)
            ++cut;
        else
            text += u'\n';
    }
    return text;
}

void SlicedText::setSlice()
{
    if (!m_document) {
        m_next->stop();
        m_text = QString();
        return;
    }
    if (m_at < m_text.size()) {
        const qsizetype to = sliceEnd(m_at);
        m_end.movePosition(QTextCursor::End);
        m_end.insertText(cut(m_at, to, m_end.position()));
        m_at = to;
        return;
    }
    // The field holds a copy of its own.
    m_text = QString();
    if (!m_unlaid.isValid())
        m_unlaid = m_document->begin();
    // The field makes the layout of each of its paragraphs the first time its width changes, all at
    // once: made here as many at a time as a slice has lines, they leave a later resize only their
    // lines to lay out.
    for (int made = 0; m_unlaid.isValid() && made < kSliceLines; ++made, m_unlaid = m_unlaid.next())
        m_unlaid.layout();
    if (m_unlaid.isValid())
        return;
    m_next->stop();
    m_done = true;
    emit done();
}

qsizetype SlicedText::sliceEnd(qsizetype from) const
{
    const qsizetype most = std::min(m_text.size(), from + kSliceChars);
    int lines = 0;
    qsizetype at = from;
    for (; at < most && lines < kSliceLines; ++at) {
        if (endsParagraph(m_text[at]))
            ++lines;
    }
    // Given apart, a carriage return and its line feed would end two paragraphs.
    if (at < m_text.size() && m_text[at - 1] == u'\r' && m_text[at] == u'\n')
        ++at;
    if (at < m_text.size() && m_text[at].isLowSurrogate())
        ++at;
    return at;
}

QString SlicedText::cut(qsizetype from, qsizetype to, qsizetype shownFrom)
{
    const QStringView slice = QStringView(m_text).mid(from, to - from);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, slice);
    QString out;
    out.reserve(slice.size() + slice.size() / kMostRunChars + 1);
    // Cuts the paragraph before the field's position given: in the slice, or in the field where
    // the place lies in a slice set before.
    const auto cutAt = [&](qsizetype at) {
        if (at >= shownFrom) {
            out.insert(at - shownFrom, QChar::ParagraphSeparator);
        } else {
            QTextCursor before(m_document.data());
            before.setPosition(static_cast<int>(at));
            before.insertBlock();
            ++shownFrom;
        }
        m_cuts.push_back(at - qsizetype(m_cuts.size()));
        // What follows the cut is one run: it came after the last place to break.
        m_lineChars = m_runChars = shownFrom + out.size() - at - 1;
        m_lastBreak = -1;
    };
    for (qsizetype i = 0; i < slice.size(); ++i) {
        const QChar c = slice[i];
        // The field holds a carriage return and its line feed as one paragraph end, as it holds a
        // line feed: so does the slice, whose positions are then the field's.
        if (c == u'\r' && i + 1 < slice.size() && slice[i + 1] == u'\n')
            continue;
        if (endsParagraph(c)) {
            out += c;
            m_lineChars = m_runChars = 0;
            m_lastBreak = -1;
            continue;
        }
        // Whether the line may break before this character is known only within the slice.
        breaks.setPosition(i);
        if (i > 0 && m_lineChars > 0 && breaks.isAtBoundary()) {
            m_lastBreak = shownFrom + out.size();
            m_runChars = 0;
        }
        // The second half of a character goes with the first.
        if (!c.isLowSurrogate()) {
            if (m_runChars >= kMostRunChars)
                cutAt(shownFrom + out.size());
            else if (m_lineChars >= kMostLineChars)
                cutAt(m_lastBreak >= 0 ? m_lastBreak : shownFrom + out.size());
        }
        out += c;
        ++m_lineChars;
        ++m_runChars;
    }
    return out;
}
