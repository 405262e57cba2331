#pragma once

#include "reader/PageFolderShare.h"

#include <QWidget>

#include <memory>

class QPlainTextEdit;
class QTimer;
class theComic;

// The text book reader: one read-only text field filling the window, in the text reader's colours
// and size. The opener sets myBook and calls nothing else: 300 ms after the window is first shown it
// reads the book, 800 ms after that it offers the bookmark (in a question that takes the program's
// input while it is up, but not the window system's close: a close meanwhile ends the reader and
// the question), and every 5 s it applies the preferences again
// and, with auto-bookmark on, stores the position of its top line as the bookmark.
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

    QPlainTextEdit* txtBook = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* timeBookMark = nullptr;
    QTimer* Timer2 = nullptr;

    void Timer1_Action();
    void Timer2_Action();
    void timeBookMark_Action();
    // Converts the book's PDF into text in its page folder; returns the text file's path, which
    // exists only when the conversion worked.
    QString ProcessPDF();
    void SetTitleOfWindow();

    // A text file's characters as BookText reads them, read on a worker.
    static QString readBookText(const QString& path);

    // Lines as the field lays its text out, numbered from 0 at the top of the text.
    int topLine() const;
    void setTopLine(int line);
    int lineOfPosition(int position) const;
    int positionOfLine(int line) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The book's text as the reader shows it: a text book's own, a PDF book's as pdftotext takes it
    // out, none for any other kind.
    QString bookText();
    void Event_Close();
    // The text reader's colours and text size, read afresh from the preferences.
    void applyPreferences();

    PageFolderShare m_folder;
};
