#include "controls/TolThumbnailView.h"

#include "controls/PastDrag.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailPicture.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace {
// What the grid's drag carries, and what it offers to do with it.
QString draggedText()
{
    return QStringLiteral("1");
}
constexpr Qt::DropActions kDragActions = Qt::CopyAction | Qt::MoveAction;

// A Qt drag of the text, with the rectangle's outline as its picture under the pointer.
void startQtDrag(QWidget* source, const QRect& rect, const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    QPixmap outline(rect.size());
    outline.fill(Qt::transparent);
    {
        QPainter g(&outline);
        g.setPen(QColor(0, 0, 0, 128));
        g.drawRect(outline.rect().adjusted(0, 0, -1, -1));
    }
    auto* drag = new QDrag(source);
    drag->setMimeData(mime);
    drag->setPixmap(outline);
    drag->setHotSpot(QPoint(0, 0));
    drag->exec(kDragActions);
}

// How far outside the rows being painted a drawn edge may be cut off without changing a pixel that
// shows: beyond the highlight's rounded corners.
constexpr qint64 kBandSlack = 16;

// The rectangle with 64-bit edges (left and top inclusive, right and bottom exclusive), its edges
// cut to a little outside the band of rows being painted. A look far out of range (a hand-edited
// preferences file) can put edges beyond what a QRect holds; what lies past the cut never shows.
QRect cutToBand(qint64 left, qint64 top, qint64 right, qint64 bottom, const QRect& band)
{
    const auto cut = [](qint64 v, qint64 from, qint64 to) {
        return std::clamp(v, std::max<qint64>(from, std::numeric_limits<int>::min()),
                          std::min<qint64>(to, std::numeric_limits<int>::max()));
    };
    const qint64 l =
        cut(left, qint64(band.left()) - kBandSlack, qint64(band.left()) + band.width() + kBandSlack);
    const qint64 r =
        cut(right, qint64(band.left()) - kBandSlack, qint64(band.left()) + band.width() + kBandSlack);
    const qint64 t =
        cut(top, qint64(band.top()) - kBandSlack, qint64(band.top()) + band.height() + kBandSlack);
    const qint64 b =
        cut(bottom, qint64(band.top()) - kBandSlack, qint64(band.top()) + band.height() + kBandSlack);
    return QRect(static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t));
}

} // namespace

TolThumbnailView::TolThumbnailView(QWidget* parent) : QWidget(parent)
{
    resize(200, 154);
    setFocusPolicy(Qt::NoFocus);

    scrlVer = new QScrollBar(Qt::Vertical, this);
    scrlVer->setObjectName(QStringLiteral("scrlVer"));
    scrlVer->setRange(0, 100);
    scrlVer->setSingleStep(1);
    scrlVer->setPageStep(20);
    scrlVer->setTracking(true);
    scrlVer->setFocusPolicy(Qt::StrongFocus);
    connect(scrlVer, &QScrollBar::valueChanged, this, &TolThumbnailView::scrlVer_ValueChanged);

    canThumb = new TolDBCanvas(this);
    canThumb->setObjectName(QStringLiteral("canThumb"));
    // The paint covers the whole canvas, and right presses belong to the grid, not to a menu.
    canThumb->setAttribute(Qt::WA_OpaquePaintEvent);
    canThumb->setAutoFillBackground(false);
    canThumb->setContextMenuPolicy(Qt::PreventContextMenu);
    canThumb->onPaint = [this](QPainter& g) { canThumb_Paint(g); };
    canThumb->onMouseWheel = [this](int x, int y, int dx, int dy) {
        return canThumb_MouseWheel(x, y, dx, dy);
    };
    canThumb->onMouseDown = [this](QMouseEvent& e) { return canThumb_MouseDown(e); };
    canThumb->onMouseDrag = [this](QMouseEvent& e) { canThumb_MouseDrag(e); };
    canThumb->onMouseUp = [this](QMouseEvent& e) { canThumb_MouseUp(e); };

    // Reading ahead and letting go follow the view once the paint is done, not inside it.
    m_pictureTimer = new QTimer(this);
    m_pictureTimer->setSingleShot(true);
    m_pictureTimer->setInterval(0);
    connect(m_pictureTimer, &QTimer::timeout, this, [this] { keepPicturesNear(m_viewFirst, m_viewEnd); });

    timeDrag = new QTimer(this);
    timeDrag->setObjectName(QStringLiteral("timeDrag"));
    timeDrag->setSingleShot(true);
    timeDrag->setInterval(300);
    connect(timeDrag, &QTimer::timeout, this, &TolThumbnailView::timeDrag_Action);

    setDragStarter({});
    mySelected.assign(kMinFlagCount, false);
    placeChildren();
}

TolThumbnailView::~TolThumbnailView() = default;

void TolThumbnailView::Event_Open()
{
    canThumb->Event_Open();
    myThumbBGColor = QColor(255, 255, 255);
    myThumbTextColor = QColor(0, 0, 0);
    mySelectionColor = QColor(0, 30, 100);
    mySelectionTextColor = QColor(255, 255, 255);
    myShadowColor = QColor(90, 90, 90);
    emit Open();
}

// ---- Items and selection

bool TolThumbnailView::AddNewPicture(const QImage& p, const QString& name)
{
    return AddNewPictureWithDBInfo(p, name, 0);
}

bool TolThumbnailView::AddNewPictureWithDBInfo(const QImage& p, const QString& name, qint32 rowID)
{
    auto item = std::make_shared<TolThumbnailPicture>();
    if (!item->setPicture(p))
        return false;
    item->Name = name;
    item->dbRowID = rowID;
    appendItem(std::move(item));
    return true;
}

void TolThumbnailView::addLazyPicture(TolThumbnailPicture::PictureLoader loader, const QString& name,
                                      qint32 rowID)
{
    auto item = std::make_shared<TolThumbnailPicture>();
    item->setPictureLoader(std::move(loader));
    item->Name = name;
    item->dbRowID = rowID;
    appendItem(std::move(item));
}

void TolThumbnailView::appendItem(std::shared_ptr<TolThumbnailPicture> item)
{
    myThumbs.push_back(std::move(item));
    if (mySelected.size() < myThumbs.size())
        mySelected.resize(myThumbs.size(), false);
    fullRefresh();
}

bool TolThumbnailView::replacePictureOfRow(qint32 rowID, const QImage& p)
{
    bool replaced = false;
    // A read of the old picture still under way is dropped when it arrives: the item is ready.
    for (const auto& item : myThumbs) {
        if (item->dbRowID == rowID)
            replaced = item->setPicture(p) || replaced;
    }
    if (replaced)
        fullRefresh();
    return replaced;
}

void TolThumbnailView::RemovePictureAtIndex(int index)
{
    if (index < 0 || index >= PictureCount())
        return;
    myThumbs.erase(myThumbs.begin() + index);
    mySelected.erase(mySelected.begin() + index);
    if (mySelected.size() < kMinFlagCount)
        mySelected.resize(kMinFlagCount, false);
    forgetPictureRequests();
    fullRefresh();
}

void TolThumbnailView::RemoveAllThumbs()
{
    if (myThumbs.empty())
        return;
    std::fill_n(mySelected.begin(), myThumbs.size(), false);
    myThumbs.clear();
    // The index last reported names no item any more: the first click on the new items reports
    // its cover selected, even at that index, and is never taken for a double-click on the old one.
    mDoubleClickSelectedThumb = -1;
    forgetPictureRequests();
    fullRefresh();
}

// The indexes change, so requests and the record of read pictures no longer name the same items.
// Pictures still held stay with their items until those are removed.
void TolThumbnailView::forgetPictureRequests()
{
    m_prefetch.forget();
    m_resident.clear();
    m_viewFirst = m_viewEnd = -1;
}

int TolThumbnailView::PictureCount() const
{
    return static_cast<int>(myThumbs.size());
}

std::shared_ptr<TolThumbnailPicture> TolThumbnailView::ThumbnailPictureAtIndex(int index) const
{
    if (index < 0 || index >= PictureCount())
        return nullptr;
    return myThumbs[index];
}

bool TolThumbnailView::Selected(int index) const
{
    return index >= 0 && index < static_cast<int>(mySelected.size()) && mySelected[index];
}

void TolThumbnailView::Selected(int index, bool value)
{
    if (index < 0 || index >= static_cast<int>(mySelected.size()))
        return;
    mySelected[index] = value;
    fullRefresh();
}

QList<int> TolThumbnailView::SelectedThumbs() const
{
    QList<int> indexes;
    for (size_t i = 0; i < mySelected.size(); ++i) {
        if (mySelected[i])
            indexes.append(static_cast<int>(i));
    }
    return indexes;
}

// ---- Look

void TolThumbnailView::setZoom(int value)
{
    myZoom = value;
    fullRefresh();
}

void TolThumbnailView::setSuspendDrawing(bool value)
{
    mySuspendDrawing = value;
    if (!value)
        fullRefresh();
}

void TolThumbnailView::setBackGroundColor(const QColor& value)
{
    myThumbBGColor = value;
    fullRefresh();
}

void TolThumbnailView::setTextColor(const QColor& value)
{
    myThumbTextColor = value;
    fullRefresh();
}

void TolThumbnailView::setSelectionColor(const QColor& value)
{
    mySelectionColor = value;
    fullRefresh();
}

void TolThumbnailView::setSelectionTextColor(const QColor& value)
{
    mySelectionTextColor = value;
    fullRefresh();
}

void TolThumbnailView::setThumbSpacingHorizontal(int value)
{
    myHorSpacing = qint64(value) + kMinHorSpacing;
    fullRefresh();
}

void TolThumbnailView::setThumbSpacingVertical(int value)
{
    myVerSpacing = qint64(value) + kMinVerSpacing;
    fullRefresh();
}

void TolThumbnailView::setDrawThumbShadow(bool value)
{
    myDrawShadow = value;
    fullRefresh();
}

void TolThumbnailView::setThumbShadowColor(const QColor& value)
{
    myShadowColor = value;
    fullRefresh();
}

void TolThumbnailView::setThumbShadowDistance(int value)
{
    myShadowDistance = value;
    fullRefresh();
}

void TolThumbnailView::setTickSource(TickClock::Source source)
{
    m_ticks = std::move(source);
}

void TolThumbnailView::setDragStarter(DragStarter starter)
{
    if (!starter)
        starter = [this](const QRect& rect, const QString& text) { startQtDrag(this, rect, text); };
    m_startDrag = std::move(starter);
}

// ---- Layout, rendering and scrolling

void TolThumbnailView::fullRefresh()
{
    createThumbFullView();
    setScrollMax();
    canThumb->Redraw();
    tellCount();
}

void TolThumbnailView::tellCount()
{
    if (mySuspendDrawing || PictureCount() == m_toldCount)
        return;
    m_toldCount = PictureCount();
    emit countChanged(m_toldCount);
}

ThumbGridLayout TolThumbnailView::currentLayout() const
{
    return ThumbGridLayout::compute(canThumb->width(), PictureCount(), myZoom, myHorSpacing, myVerSpacing);
}

void TolThumbnailView::createThumbFullView()
{
    if (mySuspendDrawing)
        return;
    ++m_renderCount;
    m_hasRendered = true;
    m_rendered = currentLayout();
    if (!m_rendered.canRender())
        return;
    myThumbPosX.resize(m_rendered.count);
    myThumbPosY.resize(m_rendered.count);
    for (int i = 0; i < m_rendered.count; ++i) {
        const QPoint cell = m_rendered.cellAt(i);
        myThumbPosX[i] = cell.x();
        myThumbPosY[i] = cell.y();
    }
}

void TolThumbnailView::setScrollMax()
{
    const qint64 excess = currentLayout().height - canThumb->height();
    if (excess > 0) {
        scrlVer->setMaximum(static_cast<int>(std::min<qint64>(excess, std::numeric_limits<int>::max())));
        return;
    }
    scrlVer->setMaximum(0);
    scrlVer->setValue(0);
}

void TolThumbnailView::canThumb_Paint(QPainter& g)
{
    g.fillRect(QRect(0, 0, g.device()->width(), g.device()->height()), myThumbBGColor);
    drawThumbFullViewAtScroll(g);
}

void TolThumbnailView::drawThumbFullViewAtScroll(QPainter& g)
{
    if (mySuspendDrawing || !m_hasRendered || !m_rendered.canRender())
        return;
    const int top = scrlVer->value();
    const int bottom =
        static_cast<int>(std::min<qint64>(m_rendered.height, qint64(top) + canThumb->height()));
    if (bottom <= top)
        return;
    const QSize size(m_rendered.width, bottom - top);
    // Enough covers for five canvases full of cells stay scaled: those in view and those read
    // ahead on either side, so scrolling back and forth within them scales nothing again.
    const int side = TolThumbnailPicture::thumbSide(m_rendered.zoom);
    const qint64 cellsInView = qint64(m_rendered.columns) * (canThumb->height() / m_rendered.rowPitch + 2);
    m_thumbCache.reserve(kPicturesAhead * 2 * cellsInView + 1, side);
    if (m_rowsInView.size() != size)
        m_rowsInView = QImage(size, QImage::Format_RGB32);
    takeArrivedPictures();
    renderRows(m_rowsInView, top);
    g.drawImage(QPoint(0, 0), m_rowsInView);
    const auto [first, end] = itemsReaching(top, size.height(), QFontMetrics(QFont()).height());
    if (first != m_viewFirst || end != m_viewEnd) {
        m_viewFirst = first;
        m_viewEnd = end;
        m_pictureTimer->start();
    }
}

void TolThumbnailView::takeArrivedPictures()
{
    for (ThumbPrefetcher::Arrival& a : m_prefetch.takeArrivals()) {
        const std::shared_ptr<TolThumbnailPicture> item = a.item.lock();
        // A picture read meanwhile for painting stays: its scaled copies are cached under it.
        if (!a.read || !item || item != ThumbnailPictureAtIndex(a.index) || item->pictureReady())
            continue;
        item->takeLoadedPicture(a.stored);
        if (!a.fitted.isNull())
            m_thumbCache.insertFitted(a.stored, a.size, a.fitted);
        m_resident.insert(a.index);
    }
}

void TolThumbnailView::keepPicturesNear(qint64 first, qint64 end)
{
    if (first < 0)
        return; // the items changed since the paint; the next paint plans again
    end = std::min<qint64>(end, PictureCount());
    first = std::min(first, end);
    const qint64 inView = std::max<qint64>(end - first, m_rendered.columns);
    const qint64 wantedFirst = std::max<qint64>(0, first - kPicturesAhead * inView);
    const qint64 wantedEnd = std::min<qint64>(PictureCount(), end + kPicturesAhead * inView);
    m_prefetch.setWanted(static_cast<int>(wantedFirst), static_cast<int>(wantedEnd));

    for (qint64 i = first; i < end; ++i) {
        if (myThumbs[i]->pictureLoader())
            m_resident.insert(static_cast<int>(i));
    }
    // Nearest first, alternating below and above the view.
    const auto ask = [this](qint64 i) {
        const auto& item = myThumbs[i];
        if (item->pictureLoader() && !item->pictureReady())
            m_prefetch.request(static_cast<int>(i), item, m_rendered.zoom);
    };
    for (qint64 d = 0; end + d < wantedEnd || first - 1 - d >= wantedFirst; ++d) {
        if (end + d < wantedEnd)
            ask(end + d);
        if (first - 1 - d >= wantedFirst)
            ask(first - 1 - d);
    }

    const qint64 keepFirst = first - kPicturesKept * inView;
    const qint64 keepEnd = end + kPicturesKept * inView;
    for (auto it = m_resident.begin(); it != m_resident.end();) {
        if (*it >= keepFirst && *it < keepEnd && *it < PictureCount()) {
            ++it;
            continue;
        }
        if (*it < PictureCount())
            myThumbs[*it]->dropPicture();
        it = m_resident.erase(it);
    }
}

QImage TolThumbnailView::gridPicture() const
{
    if (!m_hasRendered || !m_rendered.canRender()) {
        QImage background(canThumb->size(), QImage::Format_RGB32);
        background.fill(myThumbBGColor);
        return background;
    }
    QImage picture(m_rendered.width, static_cast<int>(m_rendered.height), QImage::Format_RGB32);
    renderRows(picture, 0);
    return picture;
}

void TolThumbnailView::renderRows(QImage& picture, int top) const
{
    picture.fill(myThumbBGColor);
    const ThumbGridLayout& l = m_rendered;
    QPainter g(&picture);
    g.setFont(QFont());
    g.translate(0, -top);

    // Items are drawn in index order, as onto one picture of the whole grid; an item is left out
    // only when nothing it draws (highlight, shadow, thumbnail, caption) can reach these rows.
    const QString fontKey = g.font().key();
    const auto [first, end] = itemsReaching(top, picture.height(), g.fontMetrics().height());
    const QRect band(0, top, picture.width(), picture.height());
    for (qint64 i = first; i < end; ++i)
        drawItem(g, static_cast<int>(i), l.cellAt(static_cast<int>(i)), fontKey, band);
}

std::pair<qint64, qint64> TolThumbnailView::itemsReaching(int top, int height, int textHeight) const
{
    const ThumbGridLayout& l = m_rendered;
    const qint64 shadowReach = std::abs(qint64(myShadowDistance));
    const qint64 reachAbove = 10 + shadowReach + textHeight + std::max<qint64>(0, -qint64(l.zoom));
    const qint64 reachBelow = std::max(l.zoom, 5) + qint64(25) + shadowReach + textHeight;
    const qint64 firstRow =
        std::max<qint64>(0, (qint64(top) - ThumbGridLayout::kMargin - reachBelow) / l.rowPitch);
    const qint64 lastRow = (qint64(top) + height - ThumbGridLayout::kMargin + reachAbove) / l.rowPitch;
    const qint64 end = std::min<qint64>({(lastRow + 1) * l.columns, l.count, PictureCount()});
    return {std::min(firstRow * l.columns, end), end};
}

void TolThumbnailView::drawItem(QPainter& g, int index, QPoint cell, const QString& fontKey,
                                const QRect& band) const
{
    const TolThumbnailPicture& item = *myThumbs[index];
    const int zoom = m_rendered.zoom;
    const bool selected = Selected(index);
    // The thumbnail (GetThumb at the zoom) is opaque exactly over its fitted picture and clear
    // around it, so its shadow and the thumbnail itself are drawn from that rectangle and the
    // cached fitted picture, without making the square picture and its mask for every paint.
    const QRect drawn = item.thumbRect(zoom);

    if (myDrawShadow) {
        // The shadow picture is one cell: the thumbnail's shape clipped to the cell (none at all
        // when the cell has no size).
        const int cellSide = std::max(zoom, 0);
        const QRect shadow = drawn.intersected(QRect(0, 0, cellSide, cellSide));
        const qint64 x = qint64(cell.x()) + shadow.x() + myShadowDistance;
        const qint64 y = qint64(cell.y()) + shadow.y() + myShadowDistance;
        g.fillRect(cutToBand(x, y, x + shadow.width(), y + shadow.height(), band), myShadowColor);
    }
    if (selected) {
        g.setPen(Qt::NoPen);
        g.setBrush(mySelectionColor);
        const qint64 x = qint64(cell.x()) - 5;
        const qint64 y = qint64(cell.y()) - 5;
        g.drawRoundedRect(cutToBand(x, y, x + zoom + 10, y + zoom + 25, band), 4, 4);
    }
    const QImage fitted = m_thumbCache.fitted(item, zoom);
    if (fitted.hasAlphaChannel())
        g.fillRect(drawn.translated(cell), Qt::white);
    g.drawImage(drawn.topLeft() + cell, fitted);

    const QFontMetrics metrics = g.fontMetrics();
    // The caption's baseline lies 15 pixels below the cell.
    const qint64 captionTop = qint64(cell.y()) + zoom + 15 - metrics.ascent();
    if (captionTop + metrics.height() < band.top() - kBandSlack ||
        captionTop > qint64(band.bottom()) + kBandSlack)
        return;
    const ThumbCache::Caption caption = m_thumbCache.caption(item.Name, std::max(zoom, 0), metrics, fontKey);
    g.setPen(selected ? mySelectionTextColor : myThumbTextColor);
    g.drawStaticText(QPoint(cell.x() + caption.offset, static_cast<int>(captionTop)), caption.shown);
}

bool TolThumbnailView::canThumb_MouseWheel(int, int, int, int deltaY)
{
    scrlVer->setValue(scrlVer->value() + 3 * deltaY);
    return false;
}

void TolThumbnailView::scrlVer_ValueChanged()
{
    canThumb->Redraw();
}

void TolThumbnailView::placeChildren()
{
    const int canvasWidth = std::max(0, width() - kScrollBarWidth);
    canThumb->setGeometry(0, 0, canvasWidth, height());
    scrlVer->setGeometry(canvasWidth, 0, kScrollBarWidth, height());
}

void TolThumbnailView::resizeEvent(QResizeEvent*)
{
    placeChildren();
    fullRefresh();
}

QPoint TolThumbnailView::thumbPos(int index) const
{
    if (index < 0 || index >= static_cast<int>(myThumbPosX.size()))
        return {};
    return {myThumbPosX[index], myThumbPosY[index]};
}

// ---- Clicks, selection and drag

bool TolThumbnailView::canThumb_MouseDown(const QMouseEvent& event)
{
    const QPoint at = event.position().toPoint();
    ThumbMouseX = at.x();
    ThumbMouseY = at.y();
    WasContextual = TolDBCanvas::isContextualClick(event);
    m_pointerPath = {{event.globalPosition().toPoint(), event.timestamp()}};
    if (!WasContextual)
        timeDrag->start();
    return true;
}

void TolThumbnailView::canThumb_MouseDrag(const QMouseEvent& event)
{
    m_pointerPath.push_back({event.globalPosition().toPoint(), event.timestamp()});
}

void TolThumbnailView::canThumb_MouseUp(const QMouseEvent& event)
{
    const bool dragMade = endsADragAlreadyMade(event);
    // The pending drag start goes before the click is reported: a double-click opens a book, whose
    // loading waits in an event loop where the timer would still fire and drag the cover.
    timeDrag->stop();
    if (dragMade)
        dropADragAlreadyMade(event);
    else if (!dragInProgress)
        updateSelection(event);
    m_pointerPath.clear();
}

// The timer counts from the moment the press was handled, which may be long after the user made
// it; the events' stamps tell when the user pressed and let go.
bool TolThumbnailView::endsADragAlreadyMade(const QMouseEvent& release) const
{
    return timeDrag->isActive() && !m_pointerPath.empty() && release.timestamp() >= dragBegins();
}

quint64 TolThumbnailView::dragBegins() const
{
    return m_pointerPath.front().stamp + quint64(timeDrag->interval());
}

void TolThumbnailView::dropADragAlreadyMade(const QMouseEvent& release)
{
    dragInProgress = true;
    if (selectWhatTheDragCarries()) {
        QMimeData data;
        data.setText(draggedText());
        PastDrag drag(data, kDragActions, release.modifiers());
        for (const QPoint at : pointerPathSince(dragBegins()))
            drag.moveTo(at);
        drag.dropAt(release.globalPosition().toPoint());
    }
    dragInProgress = false;
}

QList<QPoint> TolThumbnailView::pointerPathSince(quint64 start) const
{
    QList<QPoint> path;
    for (const PointerAt& at : m_pointerPath) {
        if (at.stamp <= start)
            path.clear();
        path << at.global;
    }
    return path;
}

void TolThumbnailView::updateSelection(const QMouseEvent& event)
{
    const QPoint at = event.position().toPoint();
    const int i = GetIndexAtXY(at.x(), at.y());
    if (!(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        std::fill(mySelected.begin(), mySelected.end(), false);
    if (i > -1)
        mySelected[i] = !mySelected[i];
    setScrollMax();
    myThumbSelected(i, TickClock::fromMilliseconds(event.timestamp()));
    createThumbFullView();
    canThumb->Redraw();
    if (WasContextual)
        emit ContextualClickOnThumb(i);
}

void TolThumbnailView::timeDrag_Action()
{
    dragInProgress = true;
    if (selectWhatTheDragCarries())
        m_startDrag(QRect(ThumbMouseX, ThumbMouseY, 100, 100), draggedText());
    dragInProgress = false;
}

// The drop acts on the selection, so a drag that starts on a cover not selected makes that cover
// the selection first: the drag carries the cover under the pointer.
bool TolThumbnailView::selectWhatTheDragCarries()
{
    const int pressed = GetIndexAtXY(ThumbMouseX, ThumbMouseY);
    if (pressed > -1 && !mySelected[pressed])
        selectAlone(pressed);
    return std::find(mySelected.begin(), mySelected.end(), true) != mySelected.end();
}

// The selection and the report a click on the cover makes, so the owner's current book is the one
// dragged. The drag is no click, though: it starts no double-click interval, so a release that a
// platform still reports after a short drag never opens the book.
void TolThumbnailView::selectAlone(int index)
{
    std::fill(mySelected.begin(), mySelected.end(), false);
    mySelected[index] = true;
    if (index != mDoubleClickSelectedThumb) {
        mDoubleClickSelectedThumb = index;
        emit ThumbSelected(index);
    }
    createThumbFullView();
    canThumb->Redraw();
}

int TolThumbnailView::GetIndexAtXY(int x, int y) const
{
    const qint64 yc = qint64(y) + scrlVer->value();
    const int laidOut = std::min<int>(PictureCount(), static_cast<int>(myThumbPosX.size()));
    for (int i = 0; i < laidOut; ++i) {
        const qint64 left = myThumbPosX[i];
        const qint64 top = myThumbPosY[i];
        if (left <= x && x <= left + myZoom && top <= yc && yc <= top + myZoom)
            return i;
    }
    return -1;
}

// A click made while a double-click was handled (a book opening, its load waiting with the user's
// input held) neither completes a double-click nor begins one, however close it was to another
// click: the clicks made during a load open nothing more.
bool TolThumbnailView::WasDoubleClick(qint32 clickTicks)
{
    if (madeDuringLastDoubleClick(clickTicks)) {
        mDoubleClickLastClickTicks.reset();
        return false;
    }
    if (mDoubleClickLastClickTicks &&
        TickClock::elapsed(*mDoubleClickLastClickTicks, clickTicks) <= DoubleClickTime)
        return true;
    mDoubleClickLastClickTicks = clickTicks;
    return false;
}

void TolThumbnailView::myThumbSelected(int index, qint32 clickTicks)
{
    if (index == mDoubleClickSelectedThumb) {
        if (WasDoubleClick(clickTicks))
            reportDoubleClick(index, clickTicks);
        return;
    }
    mDoubleClickSelectedThumb = index;
    mDoubleClickLastClickTicks.reset();
    WasDoubleClick(clickTicks);
    emit ThumbSelected(index);
}

// The handling is timed on the clock, whose ticks tell its length but not where it lies among the
// events' stamps; it is taken to start at the click itself.
void TolThumbnailView::reportDoubleClick(int index, qint32 clickTicks)
{
    const qint32 start = m_ticks();
    emit DoubleClickOnThumb(index);
    m_doubleClickTicks = clickTicks;
    m_doubleClickHandling = TickClock::elapsed(start, m_ticks());
}

bool TolThumbnailView::madeDuringLastDoubleClick(qint32 clickTicks) const
{
    const qint32 since = TickClock::elapsed(m_doubleClickTicks, clickTicks);
    return since >= 0 && since < m_doubleClickHandling;
}
