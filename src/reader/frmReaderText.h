#pragma once

#include "reader/BookField.h"
#include "reader/PageFolderShare.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QTimer;
class theComic;

// The text book reader: one read-only text field filling the window, in the text reader's colours
// and size. The opener sets myBook and calls nothing else: 300 ms after the window is first shown it
// begins reading the book on a worker (BookText), and answers meanwhile; 800 ms after it has set the
// text read it offers the bookmark (in a question that takes the program's input while it is up,
// but not the window system's close: a close meanwhile ends the reader and the question), and every
// 5 s it applies the preferences again and, with auto-bookmark on, stores the position of its top
// line as the bookmark.
class frmReaderText : public QWidget
{
    Q_OBJECT
public:
    // Builds the window and shows it, empty and titled "Quarvel".
    explicit frmReaderText(QWidget* parent = nullptr);
    ~frmReaderText() override;

    std::shared_ptr<theComic> myBook;
    // True until the resume step has ended; the bookmark is not stored before then.
    bool initialLoad = true;

    BookField* txtBook = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* timeBookMark = nullptr;
    QTimer* Timer2 = nullptr;

    void Timer1_Action();
    void Timer2_Action();
    void timeBookMark_Action();
    // Converts the book's PDF into text in its page folder; returns the text file's path, which
    // exists only when the conversion worked, or none where the book's copy for it was not made,
    // which was logged.
    QString ProcessPDF();
    void SetTitleOfWindow();

    // Lines as the field lays its text out, numbered from 0 at the top of the text; positions are
    // the book's, as a bookmark holds them (BookField).
    int topLine() const;
    void setTopLine(int line);
    int lineOfPosition(int position) const;
    int positionOfLine(int line) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The file whose text the reader shows: a text book's own, the text pdftotext takes out of a PDF
    // book, none for any other kind.
    QString bookTextFile();
    // Once the book's text is read, sets it into the field a slice at a time; the resume step is
    // timed once it is all there.
    void showBookText(QFutureWatcher<std::optional<QString>>* read);
    void Event_Close();
    // The text reader's colours and text size, read afresh from the preferences.
    void applyPreferences();

    PageFolderShare m_folder;
    // The read of the book's text (BookText::read) until its text is shown; the window's close stops
    // it.
    QPointer<QFutureWatcher<std::optional<QString>>> m_text;
};
