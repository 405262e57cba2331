#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

class QPainter;
class QMouseEvent;
class QScrollBar;
class QTimer;
class TolDBCanvas;

// The page view: shows one comic page scaled by an integer zoom or by one of three fits, painted
// over the reader colour at a drawing offset, with a scroll bar on each axis shown only while the
// scaled page exceeds the view on that axis. The mouse drags the page, the wheel scrolls it and,
// once armed at an end, asks for the next or previous page.
//
// It is its own composite rather than a scroll area: a scroll area cannot draw at the negative
// offsets that centre a small page, lays its bars out at once instead of on the view's 500 ms step,
// and has no wheel page turn.
class TolPicView : public QWidget
{
    Q_OBJECT
public:
    // A picture's scaled copy costs at most this many bytes; a larger one is not made.
    static constexpr qint64 kMaxZoomedBytes = 256LL * 1024 * 1024;

    // What decides the size of a scaled copy: the fit flags, the zoom and the canvas's size. A
    // snapshot of it lets a worker make a page's scaled copy ahead, exactly as the view would.
    struct Mode
    {
        bool toFit = false;
        bool toWidth = false;
        bool toHeight = false;
        double zoom = 0.0;
        QSize canvas;

        // The zoom in percent that this mode gives a picture of that size.
        int zoomFor(QSize picture) const;
        // The size of the scaled copy; empty when the copy cannot be made (a side of 0, or more
        // than kMaxZoomedBytes).
        QSize zoomedSize(QSize picture) const;
    };

    explicit TolPicView(QWidget* parent = nullptr);

    QImage Picture() const { return myPicture; }
    // Shows a page, fitted or zoomed as the mode says. zoomedAhead, when given, is the page's scaled
    // copy made ahead by scaledCopy for Mode(); it is used when its size is the one the view needs.
    // A page whose scaled copy cannot be made is refused: nothing changes and the answer is false.
    bool setPicture(const QImage& picture, const QImage& zoomedAhead = QImage());

    int Zoom() const;
    void setZoom(int percent);

    int VerticalScroll() const { return myVerticalScroll; }
    void setVerticalScroll(int value) { myVerticalScroll = value; }
    int HorizontalScroll() const { return myHorizontalScroll; }
    void setHorizontalScroll(int value) { myHorizontalScroll = value; }

    Mode mode() const;
    // The one way a scaled copy is made, shared with the workers that make copies ahead.
    static QImage scaledCopy(const QImage& picture, QSize size);

    // The scaled copy of the page, the only thing painted; null for nothing to paint.
    QImage myZoomedPic;
    bool ScaleToFit = false;
    bool ScaleToHeight = false;
    bool ScaleToWidth = false;
    // The wheel page turn is armed.
    bool CanTurnPageNow = false;

    TolDBCanvas* canPic = nullptr;
    QScrollBar* scrlVer = nullptr;
    QScrollBar* scrlHor = nullptr;
    QTimer* timePageTurn = nullptr;
    QTimer* timerScrollbars = nullptr;

    // The open step, called once by the owner after connecting to the view.
    void Event_Open();
    void UpdatePicture();
    void ReMakeZoomedPic();
    void FitToPage();
    void FitToWidth();
    void FitToHeight();
    void MakeCentered();
    QImage FindZoomLevelForFit(const QImage& p, int size) const;
    // Shows each bar the scaled page needs, hides the others, sizes the canvas to match and sets
    // the bars' ranges for that canvas.
    void SetScrollsVisible();

    void timePageTurn_Action();
    void timerScrollbars_Action();

signals:
    void Open();
    void Resizing();
    void ScrollPageUp();
    void ScrollPageDown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scrlVer_ValueChanged(int value);
    void scrlHor_ValueChanged(int value);
    void canPic_Paint(QPainter& g);
    bool canPic_MouseDown(QMouseEvent& event);
    void canPic_MouseDrag(QMouseEvent& event);
    void canPic_MouseUp(QMouseEvent& event);
    void canPic_MouseExit();
    bool canPic_MouseWheel(int x, int y, int deltaX, int deltaY);
    void Event_Resizing();
    void CheckScrls();
    // Places the bars along the right and bottom edges and gives the canvas the rest.
    void layoutChildren();
    QScrollBar* makeScrollBar(Qt::Orientation orientation);

    QImage myPicture;
    double myZoom = 0.0;
    int myHorizontalScroll = 0;
    int myVerticalScroll = 0;
    int offsetX = 0;
    int offsetY = 0;
    // The scaled copy handed in with the picture, used once by the next rebuild if it fits.
    QImage m_zoomedAhead;
};
