#include "QuitChild.h"

#include "catalogue/BookFileCopy.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/WorkStops.h"
#include "catalogue/theComic.h"
#include "library/frmMain.h"
#include "reader/BookText.h"
#include "reader/frmReaderText.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace {
// The child's long book: three slices of the read, and many more of its field.
constexpr char kLongBookLine[] = "A line of a long story.\n";
constexpr int kLongBookLines = 3 * 1024 * 1024 / 24 + 1;

// The slices of the child's book its read came to, in all.
std::atomic<int> slicesBegun{0};

// A text reader on the child's book, opened as the library window opens one.
frmReaderText* openTheTextBook(const QString& name)
{
    auto book = std::make_shared<theComic>();
    book->Name = name;
    book->File = qEnvironmentVariable(kChildBook);
    book->dbRowID = kChildBookRow;
    book->BookType = BookTypeText;
    auto* reader = new frmReaderText;
    reader->myBook = book;
    return reader;
}
} // namespace

// Runs only as the child of QuitWhileATextBookIsRead. Starts as the program does, opens a text book
// of three slices in the text reader, and quits as the user would once its read has begun. The read
// is held before its first slice until the quit begins, as a slow disk would hold it.
TEST(QuitChild, QuitsWhileATextBookIsRead)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileATextBookIsRead.EndsAtOnceAndStopsTheRead";
    BookText::setBeforeEachSlice([] {
        if (slicesBegun++ > 0)
            return;
        // The quit's stop tells no one when it begins: the hold looks for it again and again.
        while (!WorkStops::stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    runTheProgram([](frmMain* library) {
        quitOnceUnderWay(library, [] { return slicesBegun > 0; });
        openTheTextBook(QStringLiteral("Long"));
    });
    EXPECT_EQ(slicesBegun, 1) << "the read went on past the quit";
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* reader = qobject_cast<frmReaderText*>(window)) {
            EXPECT_TRUE(reader->txtBook->toPlainText().isEmpty()) << "a text was shown once the program quit";
        }
    }
}

// Runs only as the child of QuitWhileATextBookIsRead. Starts as the program does, opens a PDF book in
// the text reader, and quits as the user would while the book is copied into its work folder for
// pdftotext, the copy held until the quit has begun.
TEST(QuitChild, QuitsWhileAPdfIsCopiedForItsText)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileATextBookIsRead.EndsAtOnceAndStopsTheRead";
    static std::atomic<bool> copying{false};
    BookFileCopy::setBeforeEachChunk([] {
        copying = true;
        while (!WorkStops::stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    runTheProgram([](frmMain* library) {
        quitOnceUnderWay(library, [] { return copying.load(); });
        openTheTextBook(QStringLiteral("Paper"));
    });
    BookFileCopy::setBeforeEachChunk({});
}

// Runs only as the child of QuitWhileATextBookIsRead. Starts as the program does, opens a long text
// book in the text reader, and quits as the user would once the first slice of its text is in the
// field: the field takes the rest a slice at a time, the quit acted on in between.
TEST(QuitChild, QuitsWhileATextIsSetIntoItsField)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by QuitWhileATextBookIsRead.EndsAtOnceAndStopsTheRead";
    qsizetype set = 0;
    runTheProgram([&set](frmMain* library) {
        frmReaderText* reader = openTheTextBook(QStringLiteral("Long"));
        QObject::connect(reader->txtBook->document(), &QTextDocument::contentsChange, library,
                         [&set, library](int, int, int added) {
                             if (std::exchange(set, set + added) == 0)
                                 QMetaObject::invokeMethod(
                                     library, [library] { quitAsTheUser(library); }, Qt::QueuedConnection);
                         });
    });
    EXPECT_GT(set, 0) << "no text was set";
    EXPECT_LT(set, kLongBookLines * qsizetype(sizeof kLongBookLine - 1) / 2)
        << "the text was set on past the quit";
}

TEST(QuitWhileATextBookIsRead, EndsAtOnceAndStopsTheRead)
{
    // The read of the book waits for its first slice until the quit begins, the copy of a PDF book
    // for its text waits for its first chunk, or the field has the first slice of the book's text:
    // the quit is acted on meanwhile, stops the read, the copy or the setting of the text there and
    // ends the program, the reader touching its book no more.
    const QuitRun::BookMaker longBook = textBook(QStringLiteral("Long.txt"), kLongBookLine, kLongBookLines);
    struct Case
    {
        const char* label;
        const char* child;
        QuitRun::BookMaker book;
    };
    const Case cases[] = {
        {"a text book read", "QuitChild.QuitsWhileATextBookIsRead", longBook},
        {"a PDF book copied for its text", "QuitChild.QuitsWhileAPdfIsCopiedForItsText", numberedPdfBook(2)},
        {"a text book set into its field", "QuitChild.QuitsWhileATextIsSetIntoItsField", longBook},
    };
    for (const Case& c : cases) {
        for (const char* way : {"quit", "close"}) {
            SCOPED_TRACE(std::string(c.label) + ", " + way);
            QuitRun(QString::fromLatin1(c.child), {}, c.book, QString::fromLatin1(way)).expectEnded();
        }
    }
}
