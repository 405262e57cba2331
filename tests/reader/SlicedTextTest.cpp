#include "reader/SlicedText.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The text set into a field of its own, a slice at each turn of the event loop; how many turns it
// took.
int setInSlices(const SlicedText& text)
{
    int turns = 0;
    for (; !text.isDone(); ++turns)
        QCoreApplication::processEvents();
    return turns;
}

// The lengths of the field's paragraphs.
QList<int> paragraphLengths(const QTextDocument& document)
{
    QList<int> lengths;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lengths << block.length() - 1;
    return lengths;
}

} // namespace

// A text set a slice at a time is the text the field takes in one call, each of its characters at
// the place the field gives it then, but for the cuts made in lines too long to lay out in a moment:
// within a run with no place to break, or after the last place to break within a line. A cut never
// parts a carriage return from its line feed, nor the two halves of a character.
TEST(SlicedText, SetsTheWholeTextCuttingOnlyLinesTooLongToLayOut)
{
    const QString word = QStringLiteral("word ");
    const QString wordOfTen = QStringLiteral("abcdefghi "); // nine letters and a space
    // A letter of two halves, with no place to break between two of them.
    const QString letter = QString::fromUcs4(U"\U0001D400");
    struct Case
    {
        const char* label;
        QString text;
        QList<int> paragraphs; // the field's paragraphs' lengths, where there are cuts
    };
    const qsizetype run = SlicedText::kMostRunChars;
    const qsizetype line = SlicedText::kMostLineChars;
    const Case cases[] = {
        {"Windows lines, a slice's last line end falling between the two",
         QStringLiteral("\n") + QStringLiteral("A line\r\n").repeated(3 * SlicedText::kSliceLines),
         {}},
        {"old Mac OS lines", QStringLiteral("A line\r").repeated(3 * SlicedText::kSliceLines), {}},
        {"prose past a slice's size", QStringLiteral("It was the best of times,\n").repeated(20000), {}},
        {"a line as long as may be", word.repeated(line / word.size()) + QStringLiteral("\nnext"), {}},
        {"a run with no place to break, between lines",
         QStringLiteral("a\n") + QString(2 * run + 5, u'w') + u'\n',
         {1, int(run), int(run), 5, 0}},
        {"a run with no place to break, after Windows lines",
         QStringLiteral("a\r\n").repeated(3) + QString(2 * run + 5, u'w') + QStringLiteral("\r\nb"),
         {1, 1, 1, int(run), int(run), 5, 1}},
        {"a line of words past its bound",
         word.repeated(line / word.size() + 3),
         {int(line / word.size() * word.size()), 3 * int(word.size())}},
        // The slice after the first begins inside the word that crosses the long line's bound: the
        // line's last place to break within it lies in the slice before.
        {"a line whose place to break lies in the slice before its bound",
         word.repeated(line / word.size()) + QStringLiteral("\na\n") + wordOfTen.repeated(7000),
         {int(line - 1), 1, int(line - line % wordOfTen.size()),
          int(7000 * wordOfTen.size() - (line - line % wordOfTen.size()))}},
        {"letters of two halves with no place to break",
         QStringLiteral("x") + letter.repeated(run),
         {int(run) + 1, int(run)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QPlainTextEdit whole;
        whole.setPlainText(c.text);
        QPlainTextEdit field;
        const SlicedText text(&field, c.text, nullptr);
        const int turns = setInSlices(text);
        EXPECT_GE(turns, int(c.text.size() / SlicedText::kSliceChars)) << "slices of the bounded size";

        const QTextDocument& wholeText = *whole.document();
        const QTextDocument& fieldText = *field.document();
        const QList<int> expected = c.paragraphs.isEmpty() ? paragraphLengths(wholeText) : c.paragraphs;
        EXPECT_EQ(paragraphLengths(fieldText), expected);
        const int cuts = fieldText.blockCount() - wholeText.blockCount();
        ASSERT_EQ(fieldText.characterCount(), wholeText.characterCount() + cuts);
        for (int at = 0; at < wholeText.characterCount(); ++at) {
            const int shown = text.fieldPosition(at);
            ASSERT_EQ(fieldText.characterAt(shown), wholeText.characterAt(at)) << "at " << at;
            ASSERT_EQ(text.textPosition(shown), at) << "at " << at;
        }
        for (QTextBlock block = fieldText.begin(); block.isValid(); block = block.next()) {
            EXPECT_FALSE(!block.text().isEmpty() && block.text().front().isLowSurrogate())
                << "a character parted at " << block.position();
        }
    }
}

// The setting may outlive its field: it stops once the field is gone, and touches nothing of it.
TEST(SlicedText, StopsOnceItsFieldIsGone)
{
    auto* field = new QPlainTextEdit;
    const SlicedText text(field, QStringLiteral("A line\n").repeated(3 * SlicedText::kSliceLines), nullptr);
    QCoreApplication::processEvents();
    delete field;
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(text.isDone());
}
