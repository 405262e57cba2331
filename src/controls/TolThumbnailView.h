#pragma once

#include "controls/ThumbCache.h"
#include "controls/ThumbGridLayout.h"
#include "controls/ThumbPrefetcher.h"
#include "controls/TickClock.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QMouseEvent;
class QPainter;
class QScrollBar;
class QTimer;
class TolDBCanvas;
class TolThumbnailPicture;

// The thumbnail grid: pictures with captions in rows of square cells, scrolled vertically, with a
// selection flag per item. It reports clicks, double-clicks and contextual clicks on items to its
// owner and drags the cover pressed on, with the rest of the selection when that cover is selected.
// A press held for the drag's delay drags, judged by the times the user pressed and let go (the
// stamps of their events), however late the grid handles them: a drag made while the user's input
// was held (a wait) and handed over whole only afterwards is dropped where the pointer went then.
//
// Every change of the items, the selection or the look ends with a full refresh: lay out again,
// reset the scroll range, repaint. The grid paints exactly the pixels that one picture of all its
// rows would show at the scroll offset, but renders only the rows in view, so any number of books
// fits. Items whose pictures arrive later are read as they come near the view (on worker threads
// ahead of it, at once for what is painted) and let go again once they are far from it.
class TolThumbnailView : public QWidget
{
    Q_OBJECT
public:
    using DragStarter = std::function<void(const QRect& rect, const QString& text)>;

    explicit TolThumbnailView(QWidget* parent = nullptr);
    ~TolThumbnailView() override;

    // The open step, called by the placing window once it has connected to the grid: opens the
    // canvas, sets the default colours without rendering and raises Open.
    void Event_Open();

    // Items. A null picture is refused: nothing is added and the answer is false.
    bool AddNewPicture(const QImage& p, const QString& name);
    bool AddNewPictureWithDBInfo(const QImage& p, const QString& name, qint32 rowID);
    // Adds an item whose picture the loader reads when the item comes near the view.
    void addLazyPicture(TolThumbnailPicture::PictureLoader loader, const QString& name, qint32 rowID);
    // Gives the items of the row the picture in place of theirs, given or still to be read; false,
    // changing nothing, when no item holds the row or the picture is null.
    bool replacePictureOfRow(qint32 rowID, const QImage& p);
    // An index outside 0 to PictureCount() - 1 changes nothing.
    void RemovePictureAtIndex(int index);
    // Also forgets the cover last reported by a click, so the next click reports its own.
    void RemoveAllThumbs();
    int PictureCount() const;
    // The item itself, shared with the grid; null for an index outside the items.
    std::shared_ptr<TolThumbnailPicture> ThumbnailPictureAtIndex(int index) const;

    // Selection flags. Flags exist for every item and for indexes up to 10000 on any grid, so an
    // index may be flagged before its item is added; other indexes read False and ignore writes.
    bool Selected(int index) const;
    void Selected(int index, bool value);
    // The flagged indexes, ascending.
    QList<int> SelectedThumbs() const;

    // Lays out every item again for the current size and look; nothing while drawing is suspended.
    void createThumbFullView();

    // Look. Every setter ends with a full refresh.
    int Zoom() const { return myZoom; }
    void setZoom(int value);
    bool SuspendDrawing() const { return mySuspendDrawing; }
    // True only stores the flag; False lays out and paints once for all changes made meanwhile.
    void setSuspendDrawing(bool value);
    QColor BackGroundColor() const { return myThumbBGColor; }
    void setBackGroundColor(const QColor& value);
    QColor TextColor() const { return myThumbTextColor; }
    void setTextColor(const QColor& value);
    QColor SelectionColor() const { return mySelectionColor; }
    void setSelectionColor(const QColor& value);
    QColor SelectionTextColor() const { return mySelectionTextColor; }
    void setSelectionTextColor(const QColor& value);
    // Extra pixels on top of the fixed gaps: 15 between columns and 25 between rows.
    int ThumbSpacingHorizontal() const { return static_cast<int>(myHorSpacing - kMinHorSpacing); }
    void setThumbSpacingHorizontal(int value);
    int ThumbSpacingVertical() const { return static_cast<int>(myVerSpacing - kMinVerSpacing); }
    void setThumbSpacingVertical(int value);
    bool DrawThumbShadow() const { return myDrawShadow; }
    void setDrawThumbShadow(bool value);
    QColor ThumbShadowColor() const { return myShadowColor; }
    void setThumbShadowColor(const QColor& value);
    int ThumbShadowDistance() const { return myShadowDistance; }
    void setThumbShadowDistance(int value);

    // Double-click interval in ticks of 1/60 s, between the times the user made the clicks (the
    // stamps of their events), however late the grid handles them.
    qint32 DoubleClickTime = 15;
    // True while a drag runs: the drag timer's handler, or the drop of a drag already made.
    bool dragInProgress = false;
    // The last press, in canvas coordinates, and whether it was a contextual click.
    int ThumbMouseX = 0;
    int ThumbMouseY = 0;
    bool WasContextual = false;

    // The drag timer's handler. A press on a cover not selected makes it the selection alone (and
    // reports it selected, once, as a click would) before the drag starts; a press on a selected
    // cover or on empty space drags the selection as it stands, and with none starts no drag. A
    // release the user made once the timer's time had passed, handled before it fired, does the
    // same and drops the drag where the pointer went.
    void timeDrag_Action();

    // Seams: the tick counter that times the handling of a double-click, and the drag start (a Qt
    // drag carrying the text, also when the starter given is empty).
    void setTickSource(TickClock::Source source);
    void setDragStarter(DragStarter starter);

    TolDBCanvas* canvas() const { return canThumb; }
    QScrollBar* scrollBar() const { return scrlVer; }
    QTimer* dragTimer() const { return timeDrag; }
    // The whole grid of the last layout in one picture, as the canvas shows it at each scroll
    // offset; the canvas-sized background when there is nothing to show.
    QImage gridPicture() const;
    // The cell corner stored for index by the last layout that placed it.
    QPoint thumbPos(int index) const;
    // How many layouts have run (suspended calls not counted).
    int renderCount() const { return m_renderCount; }
    // The reader of pictures ahead of the view, for tests and benchmarks to wait on.
    ThumbPrefetcher& prefetcher() { return m_prefetch; }

signals:
    void Open();
    void ThumbSelected(int index);
    void ContextualClickOnThumb(int index);
    void DoubleClickOnThumb(int index);
    // The number of items has changed; told once drawing shows them, so a fill that suspends
    // drawing tells only its end.
    void countChanged(int count);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kMinHorSpacing = 15;
    static constexpr int kMinVerSpacing = 25;
    static constexpr int kScrollBarWidth = 16;
    // Indexes that take a selection flag on any grid.
    static constexpr int kMinFlagCount = 10001;
    // How many views' worth of items on either side of the view have their pictures read ahead,
    // and how many keep pictures already read.
    static constexpr int kPicturesAhead = 2;
    static constexpr int kPicturesKept = 3;

    void fullRefresh();
    void tellCount();
    void setScrollMax();
    ThumbGridLayout currentLayout() const;
    void canThumb_Paint(QPainter& g);
    void drawThumbFullViewAtScroll(QPainter& g);
    bool canThumb_MouseWheel(int x, int y, int deltaX, int deltaY);
    void scrlVer_ValueChanged();
    bool canThumb_MouseDown(const QMouseEvent& event);
    void canThumb_MouseDrag(const QMouseEvent& event);
    void canThumb_MouseUp(const QMouseEvent& event);
    // Makes the selection what a drag starting at the press carries; whether it carries anything.
    bool selectWhatTheDragCarries();
    // Whether the release ends a drag the user had already made: let go once the drag's delay had
    // passed since the press, by the events' own times, before the timer fired.
    bool endsADragAlreadyMade(const QMouseEvent& release) const;
    // The time of the press's events at which its drag begins.
    quint64 dragBegins() const;
    void dropADragAlreadyMade(const QMouseEvent& release);
    // The points the pointer went through from the start of the drag at the time given (where it
    // stood then) to its last move.
    QList<QPoint> pointerPathSince(quint64 start) const;
    void updateSelection(const QMouseEvent& event);
    void selectAlone(int index);
    void placeChildren();

    // Renders the grid picture's rows top to top + picture's height - 1 into picture.
    void renderRows(QImage& picture, int top) const;
    // The indexes first to end - 1 of the items that can draw into the rows top to top + height - 1.
    std::pair<qint64, qint64> itemsReaching(int top, int height, int textHeight) const;
    void appendItem(std::shared_ptr<TolThumbnailPicture> item);
    // Takes the pictures the workers have read for items still in the grid.
    void takeArrivedPictures();
    // Asks for the pictures of the items around those in view and lets go of those far away; runs
    // after each paint that reached other items.
    void keepPicturesNear(qint64 first, qint64 end);
    void forgetPictureRequests();
    void drawItem(QPainter& g, int index, QPoint cell, const QString& fontKey, const QRect& band) const;

    int GetIndexAtXY(int x, int y) const;
    // Clicks are timed by clickTicks, the tick the user made them at.
    bool WasDoubleClick(qint32 clickTicks);
    void myThumbSelected(int index, qint32 clickTicks);
    void reportDoubleClick(int index, qint32 clickTicks);
    bool madeDuringLastDoubleClick(qint32 clickTicks) const;

    std::vector<std::shared_ptr<TolThumbnailPicture>> myThumbs;
    QColor myThumbBGColor{0, 0, 0};
    int myZoom = 100;
    std::vector<bool> mySelected;
    std::vector<int> myThumbPosX;
    std::vector<int> myThumbPosY;
    bool mySuspendDrawing = false;
    QColor myThumbTextColor{0, 0, 0};
    QColor mySelectionColor{0, 0, 0};
    QColor mySelectionTextColor{0, 0, 0};
    // Wider than the values written to them, so any value reads back unchanged.
    qint64 myHorSpacing = 15;
    qint64 myVerSpacing = 30;
    bool myDrawShadow = true;
    QColor myShadowColor{0, 0, 0};
    int myShadowDistance = 2;
    // The tick of the click that began the double-click interval; none before the first click, and
    // after a click made while a double-click was handled.
    std::optional<qint32> mDoubleClickLastClickTicks;
    qint32 mDoubleClickSelectedThumb = -1;
    // The last double-click reported and how many ticks its handling took: the user's input waits
    // meanwhile, so the clicks made in that time are handled after it.
    qint32 m_doubleClickTicks = 0;
    qint32 m_doubleClickHandling = 0;

    QScrollBar* scrlVer = nullptr;
    TolDBCanvas* canThumb = nullptr;
    QTimer* timeDrag = nullptr;

    // The layout of the last render; painting shows it.
    ThumbGridLayout m_rendered;
    bool m_hasRendered = false;
    // Reused for each paint: the rows in view, never more than the canvas.
    QImage m_rowsInView;
    mutable ThumbCache m_thumbCache;
    ThumbPrefetcher m_prefetch;
    // Items holding a picture their loader read, which are let go once far from the view.
    std::set<int> m_resident;
    // The items the last paint reached, and the timer that reads ahead around them.
    qint64 m_viewFirst = -1;
    qint64 m_viewEnd = -1;
    QTimer* m_pictureTimer = nullptr;
    int m_renderCount = 0;
    int m_toldCount = 0;
    TickClock::Source m_ticks = &TickClock::now;
    DragStarter m_startDrag;
    // Where the pointer was (on the screen) and when, from the last press through the moves made with
    // the button held: the path of a drag already made.
    struct PointerAt
    {
        QPoint global;
        quint64 stamp;
    };
    std::vector<PointerAt> m_pointerPath;
};
