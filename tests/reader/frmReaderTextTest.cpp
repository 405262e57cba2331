#include "ReaderTestSupport.h"

#include "FileBytes.h"
#include "FileSizeLimitGuard.h"
#include "LogCapture.h"
#include "NoRegularFile.h"
#include "OneProcessor.h"
#include "PipeFeeder.h"
#include "RecordingRunner.h"
#include "ToolRunnerGuard.h"
#include "UnpackGate.h"
#include "catalogue/BookFileCopy.h"
#include "catalogue/WorkStops.h"
#include "reader/BookText.h"
#include "reader/SlicedText.h"
#include "reader/frmReaderText.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <optional>

namespace {

class frmReaderTextTest : public ReaderTest
{
protected:
    // A text book whose file holds these bytes.
    std::shared_ptr<theComic> makeTextBook(const QString& fileName, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        auto book = std::make_shared<theComic>();
        book->Name = QFileInfo(fileName).completeBaseName();
        book->File = path;
        book->BookType = BookTypeText;
        book->dbRowID = insertBook(book->Name, path);
        return book;
    }

    // A PDF book of one page that says "Hello from a PDF".
    std::shared_ptr<theComic> makePdfBook(const QString& fileName)
    {
        const QString pdf = m_files.filePath(fileName);
        {
            QPdfWriter writer(pdf);
            QPainter g(&writer);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(24);
            g.setFont(font);
            g.drawText(QPoint(200, 400), QStringLiteral("Hello from a PDF"));
        }
        auto book = std::make_shared<theComic>();
        book->Name = QFileInfo(fileName).completeBaseName();
        book->File = pdf;
        book->dbRowID = insertBook(book->Name, pdf);
        return book;
    }

    QTemporaryDir m_files;
};

// Lines "Line 0" to "Line <count - 1>", each ended by a line feed.
QByteArray numberedLines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "Line " + QByteArray::number(i) + '\n';
    return text;
}

// The line at the top of a field as the user sees it: the field's positions of its first character
// and of its end.
struct ShownLine
{
    int start;
    int end;
};

ShownLine topLineShown(const QPlainTextEdit& field)
{
    const int topY = field.fontMetrics().height() / 2;
    return {field.cursorForPosition(QPoint(0, topY)).position(),
            field.cursorForPosition(QPoint(field.viewport()->width() - 1, topY)).position()};
}

} // namespace

TEST_F(frmReaderTextTest, BookmarkIsTheTopLinesPositionAndIsOfferedAgain)
{
    // A first paragraph long enough to wrap, so lines and paragraphs differ.
    QByteArray text = QByteArray("word ").repeated(400) + '\n';
    text += numberedLines(300);
    auto book = makeTextBook(QStringLiteral("Novel.txt"), text);

    QPointer<frmReaderText> reader = openText(book);
    EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Novel"));
    reader->setTopLine(60);
    reader->timeBookMark_Action();
    EXPECT_EQ(modDB::GetBookMarkForComicRowID(book->dbRowID), 0) << "nothing stored before the resume step";
    reader->Timer2_Action();
    EXPECT_TRUE(questions.empty()) << "no bookmark, no question";
    reader->setTopLine(60);
    reader->timeBookMark_Action();
    const int stored = modDB::GetBookMarkForComicRowID(book->dbRowID);
    EXPECT_EQ(stored, reader->positionOfLine(60));
    ASSERT_GT(stored, 400 * 5) << "past the wrapped first paragraph";
    EXPECT_TRUE(reader->txtBook->toPlainText().mid(stored).startsWith(QStringLiteral("Line ")));
    EXPECT_LT(reader->txtBook->document()->findBlock(stored).blockNumber(), 60) << "lines, not paragraphs";
    EXPECT_EQ(reader->lineOfPosition(stored), 60);
    reader->close();

    QPointer<frmReaderText> again = openText(book);
    again->Timer2_Action();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].message, QStringLiteral("Start reading where you left off?"));
    EXPECT_EQ(
        questions[0].explanation,
        QStringLiteral("You have a bookmark at line 60.  Do you want to resume reading from that point?"));
    EXPECT_EQ(again->topLine(), 60);
    EXPECT_EQ(again->positionOfLine(again->topLine()), stored);

    modPrefs::prefAutoBookmark = false;
    again->setTopLine(0);
    again->timeBookMark_Action();
    EXPECT_EQ(modDB::GetBookMarkForComicRowID(book->dbRowID), stored)
        << "without auto-bookmark nothing is stored";
    again->close();
}

// A line too long to lay out in a moment is cut into paragraphs of the field. A bookmark still holds
// the position in the book's text, and opens the book at the same line.
TEST_F(frmReaderTextTest, ABookmarkPastALineCutForTheFieldIsThePositionInTheBook)
{
    QByteArray text = QByteArray(2 * SlicedText::kMostRunChars + 5, 'w') + '\n';
    text += numberedLines(300);
    auto book = makeTextBook(QStringLiteral("Dump.txt"), text);
    const int line50 = static_cast<int>(text.indexOf("Line 50\n"));

    QPointer<frmReaderText> reader = openText(book);
    ASSERT_EQ(reader->txtBook->document()->blockCount(), 3 + 300 + 1) << "the long line is cut in three";
    reader->Timer2_Action();
    const int top = reader->lineOfPosition(line50);
    reader->setTopLine(top);
    reader->timeBookMark_Action();
    EXPECT_EQ(modDB::GetBookMarkForComicRowID(book->dbRowID), line50);
    reader->close();

    QPointer<frmReaderText> again = openText(book);
    again->Timer2_Action();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(again->topLine(), top);
    EXPECT_EQ(again->positionOfLine(again->topLine()), line50);
    again->close();
}

// The bookmark line is the field's line that holds the stored position, as the field lays the text
// out when it is asked, however long the paragraph and wherever it lies: the question names it, Turn
// to Bookmark puts it at the top, and the refresh stores that line's first character, so a bookmark
// goes back by no more than the part of its line before it, and no further at the next opening. The
// bookmark lies deep in the book, in a paragraph never shown before the resume, at a marker word.
TEST_F(frmReaderTextTest, AResumedBookOpensAtTheLineThatHoldsItsBookmark)
{
    const QByteArray words = QByteArray("word ").repeated(400); // a paragraph of 2,000 characters
    const auto paragraphs = [&words](int count, const QByteArray& end) {
        QByteArray text;
        for (int i = 0; i < count; ++i)
            text += words + (i == 300 ? "MARK " : "") + words + end;
        return text;
    };
    const QByteArray longLine = QByteArray("word ").repeated(40000); // 200,000 characters, cut for the field
    struct Case
    {
        const char* label;
        QByteArray text;
    };
    const Case cases[] = {
        {"an unwrapped book, a paragraph to each line", paragraphs(400, "\n")},
        {"the same with Windows line ends", paragraphs(400, "\r\n")},
        {"a line cut for the field", "Start\r\n" + longLine + "MARK " + longLine + '\n'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto book = makeTextBook(QStringLiteral("Unwrapped.txt"), c.text);
        // Positions count a Windows line end as one character, as the field does.
        const int bookmark = static_cast<int>(QByteArray(c.text).replace("\r\n", "\n").indexOf("MARK"));
        modDB::AddUpdateBookmark(book->dbRowID, bookmark);
        int stored = bookmark;
        for (const char* opening : {"first opening", "second opening"}) {
            SCOPED_TRACE(opening);
            questions.clear();
            QPointer<frmReaderText> reader = openText(book);
            reader->Timer2_Action();
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_TRUE(questions[0].explanation.startsWith(
                QStringLiteral("You have a bookmark at line %1.").arg(reader->topLine())))
                << questions[0].explanation.toStdString();
            const QPlainTextEdit& field = *reader->txtBook;
            const ShownLine top = topLineShown(field);
            const int mark = static_cast<int>(field.toPlainText().indexOf(QStringLiteral("MARK")));
            EXPECT_LE(top.start, mark);
            EXPECT_GT(top.end, mark) << "the line at the top holds the bookmark";
            reader->timeBookMark_Action();
            const int now = modDB::GetBookMarkForComicRowID(book->dbRowID);
            EXPECT_LE(now, bookmark);
            EXPECT_LE(bookmark - now, mark - top.start) << "back by more than the part of its line before it";
            if (stored != bookmark) {
                EXPECT_EQ(now, stored) << "the bookmark went back again";
            }
            stored = now;
            reader->close();
        }
    }
}

// Qt's field, laid out anew (another width, another text size), keeps its top paragraph and the
// number of its top line in it, and counts each paragraph it has not laid out since as one line:
// inside a long paragraph the reader's place moved, by whole paragraphs at times, and the refresh
// stored the new place as the bookmark. The field keeps the book position of its top line through
// every change and shows at the top the line that holds it; the refresh stores that line's first
// character. A place the user scrolled to is kept the same way. Each place lies inside a paragraph
// of an unwrapped book, or inside a line cut for the field.
TEST_F(frmReaderTextTest, TheReadersPlaceIsKeptThroughEveryLayoutOfItsText)
{
    const QByteArray words = QByteArray("word ").repeated(300); // 1,500 characters
    QByteArray unwrapped;
    for (int i = 0; i < 60; ++i)
        unwrapped += words + (i == 30 ? "MARK " : "") + words + '\n';
    const QByteArray longLine = QByteArray("word ").repeated(40000); // 200,000 characters
    const QByteArray books[] = {unwrapped, "Start\n" + longLine + "MARK " + longLine + '\n'};
    enum class Step
    {
        Wider,
        Narrower,
        Shorter,
        FullScreen,
        SmallerText,
        LargerText,
        AsAtFirst,
        Wheel
    };
    struct Case
    {
        const char* label;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"made wider", {Step::Wider}},
        {"made narrower", {Step::Narrower}},
        {"given a smaller text", {Step::SmallerText}},
        {"given a larger text", {Step::LargerText}},
        {"shown full screen", {Step::FullScreen}},
        {"scrolled with the wheel, then made wider", {Step::Wheel, Step::Wider}},
        {"changed again and again, then as at first",
         {Step::Wider, Step::LargerText, Step::Shorter, Step::Narrower, Step::SmallerText, Step::AsAtFirst}},
    };
    for (const QByteArray& text : books) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            auto book = makeTextBook(QStringLiteral("Unwrapped.txt"), text);
            QPointer<frmReaderText> reader = openText(book);
            reader->Timer2_Action();
            QPlainTextEdit& field = *reader->txtBook;
            reader->setTopLine(reader->lineOfPosition(static_cast<int>(text.indexOf("MARK"))));
            // The place as the user sees it at the top, and as the refresh stores it.
            int place = 0;
            int stored = 0;
            const auto look = [&] {
                QCoreApplication::processEvents();
                field.viewport()->repaint();
                place = topLineShown(field).start;
                reader->timeBookMark_Action();
                stored = modDB::GetBookMarkForComicRowID(book->dbRowID);
            };
            look();
            ASSERT_GT(place, field.document()->findBlock(place).position()) << "inside a paragraph";
            for (const Step step : c.steps) {
                switch (step) {
                case Step::Wider:
                    reader->resize(900, 457);
                    break;
                case Step::Narrower:
                    reader->resize(300, 457);
                    break;
                case Step::Shorter:
                    reader->resize(reader->width(), 300);
                    break;
                case Step::FullScreen:
                    reader->showFullScreen();
                    ASSERT_TRUE(QTest::qWaitFor([&reader] { return reader->width() != 486; }, 60000));
                    break;
                case Step::SmallerText:
                case Step::LargerText:
                    modPrefs::prefeBookTextSize = step == Step::SmallerText ? 9 : 18;
                    reader->timeBookMark_Action();
                    break;
                case Step::AsAtFirst:
                    reader->resize(486, 457);
                    modPrefs::prefeBookTextSize = 13;
                    reader->timeBookMark_Action();
                    break;
                case Step::Wheel: {
                    QWheelEvent wheel(QPointF(10, 10), field.viewport()->mapToGlobal(QPointF(10, 10)),
                                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                                      Qt::NoScrollPhase, false);
                    QCoreApplication::sendEvent(field.viewport(), &wheel);
                    const int before = place;
                    look();
                    ASSERT_GT(place, before) << "the wheel scrolled";
                    continue;
                }
                }
                const int kept = place;
                const int keptStored = stored;
                look();
                const ShownLine top = topLineShown(field);
                EXPECT_LE(top.start, kept) << "the place went on by " << top.start - kept;
                EXPECT_GT(top.end, kept) << "the place went back by " << kept - top.end;
                EXPECT_EQ(keptStored - stored, kept - top.start)
                    << "the refresh stores the line's first character";
                place = kept;
                stored = keptStored;
            }
            reader->close();
        }
    }
}

// The scroll cannot bring the book's last lines to the top: the resume to a bookmark among them
// shows the book's end, and the field keeps the bookmark's line as its place, so that the refresh
// stores that line's first character, here the bookmark as it was.
TEST_F(frmReaderTextTest, ABookmarkInTheBooksLastScreenfulIsKept)
{
    const QByteArray text = numberedLines(100);
    auto book = makeTextBook(QStringLiteral("Short.txt"), text);
    const int bookmark = static_cast<int>(text.indexOf("Line 98"));
    modDB::AddUpdateBookmark(book->dbRowID, bookmark);
    QPointer<frmReaderText> reader = openText(book);
    reader->Timer2_Action();
    ASSERT_EQ(questions.size(), 1u);
    reader->txtBook->viewport()->repaint();
    const ShownLine top = topLineShown(*reader->txtBook);
    EXPECT_LT(top.start, bookmark) << "the book's end is shown";
    reader->timeBookMark_Action();
    EXPECT_EQ(modDB::GetBookMarkForComicRowID(book->dbRowID), bookmark);
    reader->close();
}

// What is copied from the field is the book's text: the paragraph ends that the field's setting cut
// into lines too long to lay out are not the book's, and never part of a copy, whole or in part.
TEST_F(frmReaderTextTest, WhatIsCopiedFromTheFieldIsTheBooksText)
{
    const qsizetype run = SlicedText::kMostRunChars;
    const QString text = QStringLiteral("Title\n") + QString(2 * run + 5, u'w') + u'\n' +
                         QStringLiteral("word ").repeated(SlicedText::kMostLineChars / 5 + 300) +
                         QStringLiteral("\nThe end\n");
    QPointer<frmReaderText> reader = openText(makeTextBook(QStringLiteral("Dump.txt"), text.toLatin1()));
    QPlainTextEdit& field = *reader->txtBook;
    ASSERT_EQ(field.document()->blockCount(), 4 + 3 + 1) << "three cuts";
    // The field's position of each position in the book: the field holds the book's characters in
    // order, with a paragraph end more at each cut, which comes before a character of a line.
    const QString shown = field.toPlainText();
    std::vector<int> shownAt;
    for (qsizetype at = 0, inField = 0; at <= text.size(); ++at, ++inField) {
        while (at < text.size() && shown[inField] != text[at])
            ++inField;
        shownAt.push_back(static_cast<int>(inField));
    }
    struct Case
    {
        const char* label;
        qsizetype from; // in the book
        qsizetype length;
    };
    const qsizetype words = text.indexOf(QStringLiteral("word "));
    const Case cases[] = {
        {"the whole book", 0, text.size()},
        {"across the cuts in a run", run - 10, run + 20},
        {"across the cut in a line of words", words + SlicedText::kMostLineChars - 20, 40},
    };
    for (const Case& c : cases) {
        QTextCursor selection(field.document());
        selection.setPosition(shownAt[std::size_t(c.from)]);
        selection.setPosition(shownAt[std::size_t(c.from + c.length)], QTextCursor::KeepAnchor);
        field.setTextCursor(selection);
        QGuiApplication::clipboard()->clear();
        field.copy();
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(copied == text.mid(c.from, c.length))
            << c.label << ": " << copied.size() << " characters copied of " << c.length << ", "
            << copied.count(u'\n') << " line ends";
    }
    reader->close();
}

// The text is set into the field a slice at a time, the window answering in between; closed
// meanwhile, the window sets no more of it, and times no resume step.
TEST_F(frmReaderTextTest, AReaderClosedWhileItsTextIsSetSetsNoMore)
{
    const int lines = 10 * SlicedText::kSliceLines;
    auto book =
        makeTextBook(QStringLiteral("Long.txt"), QByteArray("A line of a long story.\n").repeated(lines));
    QPointer<frmReaderText> reader = new frmReaderText;
    reader->myBook = book;
    reader->Timer1->stop();
    reader->Timer1_Action();
    BookText::waitForWorkers();
    QTextDocument* field = reader->txtBook->document();
    int slices = 0;
    // The user closes the window once the first slice is on screen, as the window system brings it.
    QObject::connect(field, &QTextDocument::contentsChange, reader, [&slices, reader] {
        if (slices++ == 0)
            QMetaObject::invokeMethod(reader, &QWidget::close, Qt::QueuedConnection);
    });
    reader->setAttribute(Qt::WA_DeleteOnClose, false);
    // Only a hang reaches this bound.
    ASSERT_TRUE(QTest::qWaitFor([&reader] { return !reader->isVisible(); }, 60000))
        << "the reader never closed: hung";
    const int shown = field->blockCount();
    QCoreApplication::processEvents();
    EXPECT_EQ(field->blockCount(), shown) << "the text was set on after the close";
    EXPECT_LT(shown, lines) << "the whole text was set in one go";
    EXPECT_FALSE(reader->Timer2->isActive()) << "the resume step was timed for a closed window";
    delete reader;
}

TEST_F(frmReaderTextTest, ReadsUtf8AsUtf8AndOtherBytesAsMacRoman)
{
    struct Case
    {
        const char* file;
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"Utf8.txt", QByteArray("Caf\xc3\xa9 \xc3\xbc"), QStringLiteral("Caf\u00e9 \u00fc")},
        {"Roman.TXT", QByteArray("Caf\x8e \x9f \xa5"), QStringLiteral("Caf\u00e9 \u00fc \u2022")},
        // Valid UTF-8 but for its last character, cut short as a cut download ends.
        {"Cut.txt", QByteArray("Caf\xc3\xa9 \xe2\x82"), QStringLiteral("Caf\u221a\u00a9 \u201a\u00c7")},
        // Past a megabyte, so that a character is cut between two slices of the read.
        {"Euros.txt", QByteArray("\xe2\x82\xac").repeated(9).append('\n').repeated(40000),
         QString(9, QChar(0x20ac)).append(u'\n').repeated(40000)},
        {"Notes.rtf", QByteArray("{\\rtf1 text}"), QString()}, // neither .txt nor .pdf: an empty field
    };
    for (const Case& c : cases) {
        QPointer<frmReaderText> reader = openText(makeTextBook(QLatin1String(c.file), c.bytes));
        EXPECT_EQ(reader->txtBook->toPlainText(), c.shown) << c.file;
        reader->close();
    }
}

TEST_F(frmReaderTextTest, AppliesItsPreferencesAtStartAndOnEveryRefresh)
{
    modPrefs::prefeBookGBColor = QColor(10, 20, 30);
    modPrefs::prefeBookTextColor = QColor(250, 240, 230);
    modPrefs::prefeBookTextSize = 21;
    QPointer<frmReaderText> reader = openText(makeTextBook(QStringLiteral("Colours.txt"), "text"));
    EXPECT_EQ(reader->txtBook->palette().color(QPalette::Base), QColor(10, 20, 30));
    EXPECT_EQ(reader->txtBook->palette().color(QPalette::Text), QColor(250, 240, 230));
    EXPECT_EQ(reader->txtBook->font().pointSize(), 21);

    modPrefs::prefeBookGBColor = QColor(1, 2, 3);
    modPrefs::prefeBookTextSize = 9;
    reader->timeBookMark_Action();
    EXPECT_EQ(reader->txtBook->palette().color(QPalette::Base), QColor(1, 2, 3));
    EXPECT_EQ(reader->txtBook->font().pointSize(), 9);
    reader->close();
}

TEST_F(frmReaderTextTest, ClosingDuringTheResumeStepEndsIt)
{
    auto book = makeTextBook(QStringLiteral("Closed.txt"), numberedLines(100));
    modDB::AddUpdateBookmark(book->dbRowID, 400);
    QPointer<frmReaderText> reader = openText(book);
    // The close arrives while the step processes pending events.
    QTimer::singleShot(0, reader, [reader] { reader->close(); });
    reader->Timer2_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(reader.isNull());
    EXPECT_TRUE(questions.empty()) << "the prompt is not shown for a closed window";
    EXPECT_EQ(modDB::GetBookMarkForComicRowID(book->dbRowID), 400);
}

TEST_F(frmReaderTextTest, PdfBookIsConvertedInItsPageFolderWhateverTheCaseOfItsName)
{
    auto book = makePdfBook(QStringLiteral("Story.PDF"));
    QPointer<frmReaderText> reader = openText(book);
    EXPECT_TRUE(reader->txtBook->toPlainText().contains(QStringLiteral("Hello from a PDF")))
        << reader->txtBook->toPlainText().toStdString();
    const QString folder = WorkFolder::pathFor(book->dbRowID);
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Story.txt"))));
    reader->close();
    WorkFolder::waitForWorkers();
    EXPECT_FALSE(QFileInfo::exists(folder)) << "closing removes the page folder";
}

TEST_F(frmReaderTextTest, APdfThatPdftotextDoesNotConvertOpensWithoutText)
{
    auto book = makePdfBook(QStringLiteral("Story.pdf"));
    ToolResult missing; // the tool is not installed
    missing.program = QStringLiteral("pdftotext");
    missing.startError = QStringLiteral("execvp: No such file or directory");
    ToolResult failed;
    failed.program = QStringLiteral("pdftotext");
    failed.started = true;
    failed.exitCode = 1;
    failed.errors = "Syntax Error: Couldn't read xref table";
    ToolResult silent; // exits 0 and writes nothing, as these tools may
    silent.started = true;
    silent.exitCode = 0;
    const std::pair<const char*, ToolResult> cases[] = {
        {"missing", missing}, {"failed", failed}, {"silent", silent}};
    for (const auto& [label, result] : cases) {
        RecordingRunner runner;
        runner.answer = result;
        ToolRunnerGuard guard(runner);
        const LogCapture log("quarvel.reader");
        QPointer<frmReaderText> reader = openText(book);
        ASSERT_EQ(runner.runs.size(), 1) << label;
        if (!result.exitedCleanly()) {
            EXPECT_EQ(log.warnings.filter(result.reason()).size(), 1)
                << label << ": the tool's reason is logged: " << log.warnings.join('\n').toStdString();
        }
        EXPECT_EQ(runner.runs.first().first(), QStringLiteral("pdftotext")) << label;
        EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty()) << label;
        reader->Timer2_Action();
        reader->timeBookMark_Action();
        ASSERT_TRUE(reader) << label;
        reader->close();
        WorkFolder::waitForWorkers();
        EXPECT_FALSE(QFileInfo::exists(WorkFolder::pathFor(book->dbRowID))) << label;
    }
}

// A folder another reader holds is kept as it is, and the book file is copied into it when it lacks
// the copy. A pipe at the book's path would hold a copy that opens it by name until someone wrote to
// it, and the window with it: here a writer feeds it the book, so that such a copy shows as text.
// The copy refused, the log says why.
TEST_F(frmReaderTextTest, ABookCopiedIntoAFolderAnotherReaderHoldsIsNeverAPipe)
{
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe at the book" : "the book file");
        auto book = makePdfBook(QStringLiteral("Story.pdf"));
        std::optional<PipeFeeder> feeder;
        if (pipe) {
            const QByteArray pdf = bytesOf(book->File);
            ASSERT_TRUE(QFile::remove(book->File));
            feeder.emplace(book->File, pdf);
            ASSERT_TRUE(feeder->made());
        }
        const QString folder = WorkFolder::pathFor(book->dbRowID);
        ASSERT_TRUE(QDir().mkpath(folder));
        WorkFolder::acquire(book->dbRowID);
        const LogCapture log({"quarvel.catalogue", "quarvel.reader"});
        QPointer<frmReaderText> reader = openText(book);
        const QString copy = QDir(folder).filePath(QStringLiteral("Story.pdf"));
        EXPECT_EQ(QFileInfo(copy).isFile(), !pipe);
        // The log says why there is no text, once: the copy's refusal, not what a tool or a read made
        // of no copy.
        EXPECT_EQ(log.warnings.size(), pipe ? 1 : 0) << log.warnings.join('\n').toStdString();
        EXPECT_EQ(
            log.warnings.filter(book->File).filter(QStringLiteral("refused: not a regular file")).size(),
            pipe ? 1 : 0);
        EXPECT_EQ(reader->txtBook->toPlainText().contains(QStringLiteral("Hello from a PDF")), !pipe)
            << reader->txtBook->toPlainText().toStdString();
        reader->close();
        EXPECT_TRUE(WorkFolder::release(book->dbRowID));
    }
}

// A PDF book left without its copy (its file gone, or one that cannot be opened, or a disk too full
// for the copy, into a folder made afresh or one another reader holds, or the copy stopped as the
// work in its folder is cancelled) opens empty with its copy tried once: the log says why once,
// naming the book, and nothing more is tried on a copy that was never made, nor read from a text
// file that was never made.
TEST_F(frmReaderTextTest, APdfBookLeftWithoutItsCopyIsTriedOnce)
{
    enum class Cause
    {
        Gone,
        NotOpened,
        FullDisk,
        Stopped
    };
    struct Case
    {
        const char* label;
        Cause cause;
        bool kept;        // the book's folder is held by another reader, and kept as it is
        int chunksCopied; // the book is smaller than one chunk
    };
    const Case cases[] = {
        {"a book file gone", Cause::Gone, false, 0},
        {"a book file that cannot be opened", Cause::NotOpened, false, 0},
        {"a full disk", Cause::FullDisk, false, 1},
        {"a full disk, the folder kept", Cause::FullDisk, true, 1},
        {"the copy stopped, the folder kept", Cause::Stopped, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto book = makePdfBook(QStringLiteral("Story.pdf"));
        const QString notAFolder = m_files.filePath(QStringLiteral("Story.pdf"));
        if (c.cause == Cause::Gone) {
            ASSERT_TRUE(QFile::remove(book->File));
        }
        if (c.cause == Cause::NotOpened)
            book->File = notAFolder + QStringLiteral("/Story.pdf");
        if (c.kept) {
            ASSERT_TRUE(QDir().mkpath(WorkFolder::pathFor(book->dbRowID)));
            WorkFolder::acquire(book->dbRowID);
        }
        RecordingRunner runner;
        const ToolRunnerGuard useRunner(runner);
        std::atomic<int> chunks = 0;
        // The work in the book's folder is cancelled as its copy begins, and stays so until the
        // reader has opened.
        std::optional<WorkStops::FolderStop> cancelled;
        const QString folder = WorkFolder::pathFor(book->dbRowID);
        BookFileCopy::setBeforeEachChunk([&chunks, &cancelled, &folder, &c] {
            ++chunks;
            if (c.cause == Cause::Stopped)
                cancelled.emplace(folder);
        });
        const LogCapture log({"quarvel.catalogue", "quarvel.reader"});
        std::optional<FileSizeLimitGuard> fullDisk;
        if (c.cause == Cause::FullDisk)
            fullDisk.emplace();
        QPointer<frmReaderText> reader = openText(book);
        fullDisk.reset();
        BookFileCopy::setBeforeEachChunk(nullptr);
        cancelled.reset();
        EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty());
        EXPECT_EQ(chunks, c.chunksCopied);
        EXPECT_TRUE(runner.runs.isEmpty()) << "no tool runs on a copy that was never made";
        EXPECT_EQ(log.warnings.size(), 1) << log.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log.warnings.filter(book->File).size(), 1)
            << log.warnings.join(QLatin1Char('|')).toStdString();
        reader->close();
        if (c.kept) {
            EXPECT_TRUE(WorkFolder::release(book->dbRowID));
        }
    }
}

// Anyone who may rename in the books folder can put something else at a text book's path. Each is
// refused as no regular file, without waiting and without reading: the reader opens with an empty
// field, as for a book that cannot be read, and the log tells why. The pipe is fed a story.
TEST_F(frmReaderTextTest, WhatIsNoRegularFileAtTheBooksPathIsRefusedWithoutWaiting)
{
    for (const NoRegularFile::Kind kind : NoRegularFile::kKinds) {
        const char* name = NoRegularFile::nameOf(kind);
        auto book = makeTextBook(QStringLiteral("Story.txt"), {});
        ASSERT_TRUE(QFile::remove(book->File)) << name;
        const NoRegularFile atPath(kind, book->File, "Once upon a time");
        ASSERT_TRUE(atPath.made()) << name;
        const LogCapture log("quarvel.reader");
        QPointer<frmReaderText> reader = openText(book);
        EXPECT_EQ(reader->windowTitle(), QStringLiteral("Quarvel - Story")) << name;
        EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty()) << name;
        EXPECT_EQ(log.warnings.filter(QStringLiteral("Text book not read:"))
                      .filter(book->File)
                      .filter(QStringLiteral("not a regular file"))
                      .size(),
                  1)
            << name << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
        reader->close();
    }
}

// A file may grow while it is read, without end (a log written on): the read takes as many bytes as
// the file's size says once it is open, no more, and an empty file is no failure. A file of the
// system that tells no size but gives bytes shows it.
TEST_F(frmReaderTextTest, ReadsNoMoreThanTheOpenedFilesSizeSays)
{
    auto book = makeTextBook(QStringLiteral("Status.txt"), {});
    ASSERT_TRUE(QFile::remove(book->File));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), book->File));
    ASSERT_EQ(QFileInfo(book->File).size(), 0);
    ASSERT_FALSE(bytesOf(book->File).isEmpty());
    const LogCapture log("quarvel.reader");
    QPointer<frmReaderText> reader = openText(book);
    EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty())
        << reader->txtBook->toPlainText().size() << " characters";
    EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join(QLatin1Char('|')).toStdString();
    reader->close();
}

// A large log or dump named .txt is no e-book: the field would take several times its size, and far
// more for each of its lines. Past either bound the reader opens it as a book it cannot read, its
// size refused before a byte is read, and the log names the book, what it holds and the bound.
TEST_F(frmReaderTextTest, ABookPastTheReadersBoundsOpensEmptyAndTheLogSaysWhy)
{
    struct Case
    {
        const char* label;
        QByteArray text;
        QString why;
    };
    // Lines of a log, fewer than the bound, one byte past the size.
    QByteArray log = QByteArray(99, 'x').append('\n').repeated(BookText::kMostBytes / 100 + 1);
    log.truncate(BookText::kMostBytes + 1);
    const qsizetype lines = BookText::kMostLines + 1;
    const Case cases[] = {
        {"too large", log,
         QStringLiteral("%1 bytes, more than the %2").arg(log.size()).arg(BookText::kMostBytes)},
        {"too many lines", QByteArray("\n").repeated(lines),
         QStringLiteral("%1 lines, more than the %2").arg(lines).arg(BookText::kMostLines)},
    };
    for (const Case& c : cases) {
        auto book = makeTextBook(QStringLiteral("Dump.txt"), c.text);
        const LogCapture log("quarvel.reader");
        QPointer<frmReaderText> reader = openText(book);
        EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty()) << c.label;
        EXPECT_EQ(reader->txtBook->document()->blockCount(), 1) << c.label;
        EXPECT_EQ(log.warnings.filter(QStringLiteral("Text book not read:"))
                      .filter(book->File)
                      .filter(c.why)
                      .size(),
                  1)
            << c.label << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
        reader->close();
    }
}

// A book whose text the reader does not show opens empty, and the position of an empty field is no
// place in it: the bookmark stored for it stays as it was, whatever the refresh does, so that the
// book opens where it was left once it can be read again.
TEST_F(frmReaderTextTest, ABookWhoseTextIsNotShownKeepsItsBookmark)
{
    struct Case
    {
        const char* label;
        const char* file;
        qint64 size; // -1: no file at all
        QByteArray text;
    };
    const Case cases[] = {
        {"past the size bound", "Large.txt", BookText::kMostBytes + 1, {}},
        {"past the line bound", "Lines.txt", 0, QByteArray("\n").repeated(BookText::kMostLines + 1)},
        {"gone", "Gone.txt", -1, {}},
        {"neither a text nor a PDF book", "Notes.rtf", 0, "{\\rtf1 text}"},
    };
    constexpr int kStored = 4321;
    for (const Case& c : cases) {
        auto book = makeTextBook(QLatin1String(c.file), c.text);
        if (c.size < 0) {
            ASSERT_TRUE(QFile::remove(book->File)) << c.label;
        } else if (c.size > 0) {
            ASSERT_TRUE(QFile::resize(book->File, c.size)) << c.label;
        }
        modDB::AddUpdateBookmark(book->dbRowID, kStored);
        QPointer<frmReaderText> reader = openText(book);
        EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty()) << c.label;
        reader->Timer2_Action();
        ASSERT_FALSE(reader->initialLoad) << c.label;
        reader->timeBookMark_Action();
        EXPECT_EQ(modDB::GetBookMarkForComicRowID(book->dbRowID), kStored) << c.label;
        reader->close();
    }
}

// A book right at the bounds is read whole. A line ends at a line feed, a carriage return, or both
// together, as the field breaks its paragraphs. Mac Roman text is decoded a slice at a time.
TEST_F(frmReaderTextTest, ABookAtTheReadersBoundsIsRead)
{
    struct Case
    {
        const char* label;
        QByteArray bytes;
        QString text; // none: the bytes as Latin-1
    };
    const qsizetype most = BookText::kMostLines;
    const Case cases[] = {
        {"as large as may be, in Mac Roman", QByteArray(BookText::kMostBytes, '\x8e'),
         QString(BookText::kMostBytes, QChar(0xe9))},
        {"as many lines as may be", QByteArray("\n").repeated(most), {}},
        {"as many Windows lines as may be", QByteArray("\r\n").repeated(most), {}},
        {"as many old Mac OS lines as may be", QByteArray("\r").repeated(most), {}},
    };
    for (const Case& c : cases) {
        auto book = makeTextBook(QStringLiteral("Edge.txt"), c.bytes);
        const LogCapture log("quarvel.reader");
        const QString text = BookText::read(book->File).result().value_or(QString());
        EXPECT_TRUE(text == (c.text.isNull() ? QString::fromLatin1(c.bytes) : c.text))
            << c.label << ": " << text.size() << " characters";
        EXPECT_TRUE(log.warnings.isEmpty())
            << c.label << ": " << log.warnings.join(QLatin1Char('|')).toStdString();
    }
}

// The window goes on while its book is read. Closed meanwhile, it stops the read at the next slice,
// and touches nothing once the read has ended: no text, no resume step, no result taken from the
// stopped read. Its end may come after the close, or while the close could be waiting for work of
// its own (the book's workers all busy), where it would reach the half-closed window.
TEST_F(frmReaderTextTest, AReaderClosedWhileItsBookIsReadStopsTheReadAndTouchesNothing)
{
    for (const bool duringTheClose : {false, true}) {
        SCOPED_TRACE(duringTheClose ? "the read ends during the close" : "the read ends after the close");
        auto book = makeTextBook(QStringLiteral("Long.txt"),
                                 QByteArray("A line of a long story.\n").repeated(3 * 1024 * 1024 / 24 + 1));
        UnpackGate gate(&BookText::setBeforeEachSlice);
        QPointer<frmReaderText> reader = new frmReaderText;
        reader->myBook = book;
        reader->Timer1->stop();
        reader->Timer1_Action();
        gate.waitForArrivals(1);
        EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty());

        // The read, stopped by the close, ends at the first turn of an event loop after the close has
        // begun, its end then pending, while the book's one worker is held.
        std::optional<OneProcessor> oneProcessor;
        QSemaphore busy;
        QFuture<void> held;
        if (duringTheClose) {
            oneProcessor.emplace();
            held = BackgroundWork::start([&busy] { busy.acquire(); });
            QTimer::singleShot(0, [&gate, &busy] {
                gate.open();
                BookText::waitForWorkers();
                busy.release();
            });
        }
        // The end of the read reaches the window while it is closed but not yet deleted.
        reader->setAttribute(Qt::WA_DeleteOnClose, false);
        reader->close();
        gate.open();
        QCoreApplication::processEvents();
        waitForTextReads();
        held.waitForFinished();
        EXPECT_EQ(gate.arrivals(), 1) << "the read went on past the close";
        EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty());
        EXPECT_FALSE(reader->Timer2->isActive()) << "the resume step was timed for a closed window";
        delete reader;
    }
}
