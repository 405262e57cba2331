#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>

class GhostField;
class GhostTextArea;
class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTimer;
class TolDBCanvas;
class TolThumbnailView;

// The book information editor, over the library window: the name, issue number, publisher and
// notes of the book selected in the library window's grid, or the issue number, publisher and
// notes of several selected books at once, and a new cover from a picture file.
//
// It shows empty fields at first and reads the grid's selection 250 ms after it opens (the start);
// OK does nothing before that, so fields that were never filled cannot blank a book's details.
// At most one exists; closing it destroys it.
class frmComicInfo : public QDialog
{
    Q_OBJECT
public:
    // The one editor, made (shown modally over the library window, its start pending) when none is
    // open.
    static frmComicInfo* instance();

    // Fills the fields from the book of grid item index and draws the item's picture centred.
    void RefreshInfo(int index);
    // Writes the four fields to the book of grid item index, sets the item's caption, renders the
    // grid again and closes the editor.
    void SaveBookInfo(int index);
    // Writes the issue number, publisher and notes that are not empty to the book of grid item
    // index and renders the grid again; the name is left alone.
    void SaveBookInfoForMultiple(int index);

    void Timer1_Action();
    void PushButton1_Action();
    void btnCoverFile_Action();
    void btnCoverAmazon_Action();
    void btnCancel_Action();

    // The controls, in the order the window makes them.
    GhostField* txtComicName = nullptr;
    QPushButton* PushButton1 = nullptr;
    GhostField* txtComicPublisher = nullptr;
    GhostField* txtComicIssueNumber = nullptr;
    GhostTextArea* txtComicNotes = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* btnCoverFile = nullptr;
    GhostField* txtComicAuthor = nullptr;  // above the top edge; nothing reads or writes it
    QPushButton* btnCoverAmazon = nullptr; // below the bottom edge, disabled
    QStackedWidget* pageImage = nullptr;
    TolDBCanvas* canThumb = nullptr; // on page 0
    QLabel* StaticText1 = nullptr;   // on page 1
    QPushButton* btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit frmComicInfo(QWidget* parent);
    void createControls();
    void createPages();
    void orderTabStops();
    void canThumb_Paint(QPainter& g);
    static TolThumbnailView* grid();

    // Whether the start has run.
    bool m_started = false;
    // The item picture RefreshInfo drew, and where.
    QImage m_cover;
    QPoint m_coverAt;
};
