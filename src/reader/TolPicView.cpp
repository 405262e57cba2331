#include "reader/TolPicView.h"

#include "catalogue/Pictures.h"
#include "controls/ReaderPrefs.h"
#include "controls/TolDBCanvas.h"
#include "reader/ReaderTimers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kBarThickness = 16;
constexpr int kWheelStep = 6; // pixels per wheel notch
constexpr int kTimerPeriod = 500;

// The zoom in percent that fits a picture's side into the canvas's side.
int sideFitZoom(int canvasSide, int pictureSide)
{
    return static_cast<int>(static_cast<double>(canvasSide) / pictureSide * 100.0);
}

// The zoom that fits a picture into a square as high as the canvas; a picture that already fits
// is shown at its own size.
int pageFitZoom(QSize picture, int side)
{
    if (picture.width() <= side && picture.height() <= side)
        return 100;
    if (picture.width() > picture.height())
        return sideFitZoom(side, picture.width());
    return sideFitZoom(side, picture.height());
}

// The picture's size at a zoom factor, each side truncated; empty when a side comes to nothing or
// the copy would cost more than the view allows.
QSize sizeAtZoom(QSize picture, double zoom)
{
    const double width = static_cast<double>(picture.width()) * zoom;
    const double height = static_cast<double>(picture.height()) * zoom;
    if (!(width >= 1.0 && height >= 1.0) ||
        width * height * 4.0 > static_cast<double>(TolPicView::kMaxZoomedBytes))
        return QSize();
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

// A drawing offset brought within what the view can reach on one axis: a page larger than the
// canvas is drawn with no background beside it, so the bar's range reaches both of its edges; a
// smaller one wholly inside the canvas. An offset kept from another size (a centring fit, then a
// zoom or a turned page) would otherwise leave an edge out of reach, with nothing to scroll to it.
int reachableOffset(int offset, int page, int canvas)
{
    const int excess = page - canvas;
    return std::clamp(offset, std::min(0, excess), std::max(0, excess));
}

} // namespace

int TolPicView::Mode::zoomFor(QSize picture) const
{
    if (picture.isEmpty())
        return static_cast<int>(zoom * 100.0);
    if (toWidth)
        return sideFitZoom(canvas.width(), picture.width());
    if (toHeight)
        return sideFitZoom(canvas.height(), picture.height());
    if (toFit)
        return pageFitZoom(picture, canvas.height());
    return static_cast<int>(zoom * 100.0);
}

QSize TolPicView::Mode::zoomedSize(QSize picture) const
{
    const bool fitted = toWidth || toHeight || toFit;
    return sizeAtZoom(picture, fitted ? zoomFor(picture) / 100.0 : zoom);
}

TolPicView::TolPicView(QWidget* parent) : QWidget(parent)
{
    scrlVer = makeScrollBar(Qt::Vertical);
    scrlHor = makeScrollBar(Qt::Horizontal);

    canPic = new TolDBCanvas(this);
    // Every paint covers the whole canvas, so nothing is erased first.
    canPic->setAutoFillBackground(false);
    canPic->setAttribute(Qt::WA_OpaquePaintEvent);
    // The view holds the window's keyboard focus; the keys it does not use go on to the window.
    canPic->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(canPic);
    canPic->onPaint = [this](QPainter& g) { canPic_Paint(g); };
    canPic->onMouseDown = [this](QMouseEvent& e) { return canPic_MouseDown(e); };
    canPic->onMouseDrag = [this](QMouseEvent& e) { canPic_MouseDrag(e); };
    canPic->onMouseUp = [this](QMouseEvent& e) { canPic_MouseUp(e); };
    canPic->onMouseExit = [this] { canPic_MouseExit(); };
    canPic->onMouseWheel = [this](int x, int y, int dx, int dy) { return canPic_MouseWheel(x, y, dx, dy); };

    // Made before the reader's start timer, which also fires at 500 ms: so the bars' first
    // visibility step sizes the canvas before the first page is fitted to it.
    timePageTurn = ReaderTimers::make(this, ReaderTimers::Kind::Once, kTimerPeriod);
    connect(timePageTurn, &QTimer::timeout, this, &TolPicView::timePageTurn_Action);
    timerScrollbars = ReaderTimers::make(this, ReaderTimers::Kind::Repeating, kTimerPeriod);
    connect(timerScrollbars, &QTimer::timeout, this, &TolPicView::timerScrollbars_Action);
    timerScrollbars->start();

    resize(199, 179);
    layoutChildren();
}

QScrollBar* TolPicView::makeScrollBar(Qt::Orientation orientation)
{
    auto* bar = new QScrollBar(orientation, this);
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    bar->setTracking(true);
    bar->setEnabled(false);
    // A focused bar would swallow the arrow and page keys that turn pages.
    bar->setFocusPolicy(Qt::NoFocus);
    if (orientation == Qt::Vertical)
        connect(bar, &QScrollBar::valueChanged, this, &TolPicView::scrlVer_ValueChanged);
    else
        connect(bar, &QScrollBar::valueChanged, this, &TolPicView::scrlHor_ValueChanged);
    return bar;
}

void TolPicView::Event_Open()
{
    myZoom = 1.0;
    emit Open();
}

bool TolPicView::setPicture(const QImage& picture, const QImage& zoomedAhead)
{
    if (!picture.isNull() && mode().zoomedSize(picture.size()).isEmpty())
        return false;
    myPicture = picture;
    m_zoomedAhead = zoomedAhead;
    UpdatePicture();
    m_zoomedAhead = QImage();
    canPic->Redraw();
    return true;
}

int TolPicView::Zoom() const
{
    return static_cast<int>(myZoom * 100.0);
}

void TolPicView::setZoom(int percent)
{
    const double zoom = percent / 100.0;
    // A zoom whose copy cannot be made (a side of 0, or too large) leaves the page as it is.
    if (!myPicture.isNull() && sizeAtZoom(myPicture.size(), zoom).isEmpty())
        return;
    myZoom = zoom;
    ReMakeZoomedPic();
    canPic->Redraw();
}

TolPicView::Mode TolPicView::mode() const
{
    return Mode{ScaleToFit, ScaleToWidth, ScaleToHeight, myZoom, canPic->size()};
}

QImage TolPicView::scaledCopy(const QImage& picture, QSize size)
{
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TolPicView::UpdatePicture()
{
    if (myPicture.isNull()) {
        ReMakeZoomedPic();
        return;
    }
    if (ScaleToWidth || ScaleToHeight) {
        if (ScaleToWidth)
            FitToWidth();
        else
            FitToHeight();
        scrlVer->setValue(0);
        scrlHor->setValue(0);
        myVerticalScroll = scrlVer->value();
        myHorizontalScroll = scrlHor->value();
        return;
    }
    if (ScaleToFit) {
        FitToPage();
        return;
    }
    ReMakeZoomedPic();
}

void TolPicView::ReMakeZoomedPic()
{
    if (myPicture.isNull()) {
        myZoomedPic = QImage();
        CheckScrls();
        return;
    }
    const QSize size = sizeAtZoom(myPicture.size(), myZoom);
    if (!size.isEmpty()) {
        const QImage copy = m_zoomedAhead.size() == size ? m_zoomedAhead : scaledCopy(myPicture, size);
        // A copy the system could not allocate keeps the one shown.
        if (!copy.isNull())
            myZoomedPic = copy;
    }
    m_zoomedAhead = QImage();
    CheckScrls();
}

void TolPicView::FitToPage()
{
    setZoom(pageFitZoom(myPicture.size(), canPic->height()));
    MakeCentered();
}

void TolPicView::FitToWidth()
{
    setZoom(sideFitZoom(canPic->width(), myPicture.width()));
    myHorizontalScroll = scrlHor->value();
    scrlVer->setValue(0);
    myVerticalScroll = 0;
}

void TolPicView::FitToHeight()
{
    setZoom(sideFitZoom(canPic->height(), myPicture.height()));
    myVerticalScroll = scrlVer->value();
    myHorizontalScroll = scrlHor->value();
}

void TolPicView::MakeCentered()
{
    myVerticalScroll = static_cast<int>((myZoomedPic.height() - canPic->height()) / 2.0);
    myHorizontalScroll = static_cast<int>((myZoomedPic.width() - canPic->width()) / 2.0);
    canPic->Redraw();
}

QImage TolPicView::FindZoomLevelForFit(const QImage& p, int size) const
{
    return modDB::ScaleComicPageTo(p, size);
}

void TolPicView::SetScrollsVisible()
{
    // Each bar the scaled page needs in the whole control, taking the room the other bar takes into
    // account; fewest bars first, so a page that fits without bars gets none.
    const QSize page = myZoomedPic.size();
    bool horizontal = false;
    bool vertical = false;
    for (int pass = 0; pass < 2; ++pass) {
        horizontal = page.width() > width() - (vertical ? kBarThickness : 0);
        vertical = page.height() > height() - (horizontal ? kBarThickness : 0);
    }
    scrlHor->setVisible(horizontal);
    scrlVer->setVisible(vertical);
    layoutChildren();
    // The ranges follow the canvas the bars leave, so both edges of the page stay within reach.
    CheckScrls();
}

void TolPicView::layoutChildren()
{
    const int right = scrlVer->isHidden() ? 0 : kBarThickness;
    const int bottom = scrlHor->isHidden() ? 0 : kBarThickness;
    canPic->setGeometry(0, 0, width() - right, height() - bottom);
    scrlVer->setGeometry(width() - kBarThickness, 0, kBarThickness, height() - kBarThickness);
    scrlHor->setGeometry(0, height() - kBarThickness, width() - kBarThickness, kBarThickness);
}

void TolPicView::CheckScrls()
{
    if (myZoomedPic.isNull()) {
        scrlHor->setValue(0);
        scrlHor->setMaximum(0);
        scrlVer->setValue(0);
        scrlVer->setMaximum(0);
        return;
    }
    // A bar once enabled stays so; one with nothing to scroll is hidden by the visibility step.
    if (canPic->width() < myZoomedPic.width()) {
        scrlHor->setMaximum(myZoomedPic.width() - canPic->width());
        scrlHor->setEnabled(true);
    } else {
        scrlHor->setMaximum(0);
    }
    if (canPic->height() < myZoomedPic.height()) {
        scrlVer->setMaximum(myZoomedPic.height() - canPic->height());
        scrlVer->setEnabled(true);
    } else {
        scrlVer->setMaximum(0);
    }
    myHorizontalScroll = reachableOffset(myHorizontalScroll, myZoomedPic.width(), canPic->width());
    myVerticalScroll = reachableOffset(myVerticalScroll, myZoomedPic.height(), canPic->height());
}

void TolPicView::scrlVer_ValueChanged(int value)
{
    myVerticalScroll = value;
    canPic->Redraw();
}

void TolPicView::scrlHor_ValueChanged(int value)
{
    myHorizontalScroll = value;
    canPic->Redraw();
}

void TolPicView::canPic_Paint(QPainter& g)
{
    const QRect all(QPoint(0, 0), canPic->size());
    if (myZoomedPic.isNull()) {
        g.eraseRect(all);
        return;
    }
    g.fillRect(all, modPrefs::prefReaderBGColor);
    g.drawImage(QPoint(-myHorizontalScroll, -myVerticalScroll), myZoomedPic);
}

bool TolPicView::canPic_MouseDown(QMouseEvent& event)
{
    canPic->setCursor(Qt::ClosedHandCursor);
    const QPoint at = event.position().toPoint();
    offsetX = at.x() + scrlHor->value();
    offsetY = at.y() + scrlVer->value();
    return true;
}

void TolPicView::canPic_MouseDrag(QMouseEvent& event)
{
    if (myZoomedPic.isNull())
        return;
    const QPoint at = event.position().toPoint();
    if (myZoomedPic.height() >= canPic->height())
        scrlVer->setValue(offsetY - at.y());
    if (myZoomedPic.width() >= canPic->width())
        scrlHor->setValue(offsetX - at.x());
}

void TolPicView::canPic_MouseUp(QMouseEvent&)
{
    canPic->setCursor(Qt::OpenHandCursor);
}

void TolPicView::canPic_MouseExit()
{
    canPic->setCursor(Qt::ArrowCursor);
}

bool TolPicView::canPic_MouseWheel(int, int, int, int deltaY)
{
    // The end the wheel moves towards: the bottom for a positive step, the top otherwise.
    const bool down = deltaY > 0;
    const int end = down ? scrlVer->maximum() : 0;
    if (scrlVer->value() == end) {
        if (CanTurnPageNow) {
            CanTurnPageNow = false;
            if (down)
                emit ScrollPageDown();
            else
                emit ScrollPageUp();
        }
        return false;
    }
    scrlVer->setValue(scrlVer->value() + kWheelStep * deltaY);
    if (scrlVer->value() == end) {
        CanTurnPageNow = false;
        timePageTurn->start();
    }
    return false;
}

void TolPicView::timePageTurn_Action()
{
    CanTurnPageNow = true;
}

void TolPicView::timerScrollbars_Action()
{
    SetScrollsVisible();
}

void TolPicView::resizeEvent(QResizeEvent*)
{
    layoutChildren();
    Event_Resizing();
}

void TolPicView::Event_Resizing()
{
    CheckScrls();
    emit Resizing();
}
