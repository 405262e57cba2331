// Measures the thumbnail grid and QListView in icon mode showing the same 30,000 covers with the
// same icon size, cell pitch and captions, and prints the figures side by side. Each view runs in a
// child process of its own so that its peak memory is its own.
//
//   bench_thumbnail_grid            runs both views and prints the table
//   bench_thumbnail_grid grid|list  measures one view and prints its figures as key=value lines

#include "../BenchFigures.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int kBooks = 30000;
// Distinct covers, shared round-robin by the books: both views keep them shared, so the memory
// figure is the views' own and not 30,000 copies of a picture.
constexpr int kDistinctCovers = 256;
constexpr int kZoom = 100;
// Both views are made wider than this canvas to leave room for their scroll bar: 16 px for the
// grid, and the bar's size hint for the list.
constexpr QSize kCanvas(1280, 800);
constexpr int kRandomPaints = 60;
// The top-to-bottom scroll moves in steps of this many pixels, so it makes max / 400 + 1 frames; a
// maximum of 40,000 gives 101 frames.
constexpr int kScrollStep = 400;

// Figures of one view. Times are in milliseconds and memory is in KB read from the process status;
// randomPaintMs holds one entry per random paint.
struct Figures
{
    double addMs = 0;
    double firstPaintMs = 0;
    std::vector<double> randomPaintMs;
    double scrollMs = 0;
    int scrollFrames = 0;
    long baseKb = 0;
    long peakKb = 0;
};

std::vector<QImage> makeCovers()
{
    std::vector<QImage> covers;
    for (int i = 0; i < kDistinctCovers; ++i) {
        QImage cover(200, 150, QImage::Format_RGB32);
        // Hue is i * 360 / 256, so cover 128 gets hue 180 and no two covers share a colour.
        cover.fill(QColor::fromHsv(i * 360 / kDistinctCovers, 160, 220));
        QPainter g(&cover);
        g.setPen(Qt::black);
        g.drawText(cover.rect(), Qt::AlignCenter, QStringLiteral("Cover %1").arg(i));
        // The circle's position shifts by i % 50 px, so the covers differ in shape as well as
        // colour.
        g.drawEllipse(20 + i % 50, 20, 60, 60);
        covers.push_back(cover);
    }
    return covers;
}

QString caption(int i)
{
    // Both views get the same caption for each book, so the cost of laying out text is alike.
    return QStringLiteral("Book number %1 of the library").arg(i);
}

// One view under test: how to fill it, how to scroll it and the widget that shows the covers.
struct Subject
{
    // Runs inside the timed add and must leave the view holding all kBooks items.
    std::function<void()> fill;
    QScrollBar* scroll = nullptr;
    QWidget* surface = nullptr;
};

// Paints the surface once into a picture of its size and returns the time taken.
double paintOnce(QWidget* surface, QImage& target)
{
    QElapsedTimer timer;
    timer.start();
    // Clearing the picture counts toward each paint's time, the same for both views.
    target.fill(Qt::transparent);
    surface->render(&target);
    return msSince(timer);
}

// The steps run in a fixed order: resident memory before filling, the fill, the first paint, the
// random paints, the full scroll, then the peak.
Figures measure(Subject& subject)
{
    Figures f;
    f.baseKb = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    subject.fill();
    f.addMs = msSince(timer);
    // Pending events run before the first paint. The timer is not restarted, so firstPaintMs
    // includes the add.
    QApplication::processEvents();
    QImage target(subject.surface->size(), QImage::Format_ARGB32_Premultiplied);
    f.firstPaintMs = msSince(timer) + paintOnce(subject.surface, target);

    // A fixed seed makes each run draw the same sequence of random positions.
    QRandomGenerator random(42);
    const int max = subject.scroll->maximum();
    for (int i = 0; i < kRandomPaints; ++i) {
        // bounded(max + 1) can reach the maximum itself. With a maximum of 0, every paint is at
        // the top.
        subject.scroll->setValue(random.bounded(max + 1));
        f.randomPaintMs.push_back(paintOnce(subject.surface, target));
    }

    timer.restart();
    for (int v = 0; v <= max; v += kScrollStep) {
        subject.scroll->setValue(v);
        // Unlike paintOnce, the picture is not cleared between frames.
        subject.surface->render(&target);
        ++f.scrollFrames;
    }
    f.scrollMs = msSince(timer);
    // VmHWM is the peak resident memory since the process started, which is why each view gets a
    // process of its own.
    f.peakKb = statusKb("VmHWM:");
    return f;
}

Figures measureGrid(const std::vector<QImage>& covers)
{
    TolThumbnailView grid;
    grid.resize(kCanvas.width() + 16, kCanvas.height());
    grid.show();
    grid.Event_Open();
    grid.setZoom(kZoom);
    Subject subject;
    subject.fill = [&] {
        grid.setSuspendDrawing(true);
        for (int i = 0; i < kBooks; ++i)
            grid.AddNewPictureWithDBInfo(covers[i % covers.size()], caption(i), i + 1);
        grid.setSuspendDrawing(false);
    };
    subject.scroll = grid.scrollBar();
    subject.surface = grid.canvas();
    return measure(subject);
}

Figures measureList(const std::vector<QImage>& covers)
{
    // The icons are built once, so all 30,000 items share the 256 pixmaps.
    std::vector<QIcon> icons;
    for (const QImage& cover : covers)
        icons.emplace_back(QPixmap::fromImage(cover));
    QStandardItemModel model;
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setMovement(QListView::Static);
    view.setResizeMode(QListView::Adjust);
    view.setUniformItemSizes(true);
    view.setIconSize(QSize(kZoom, kZoom));
    // The cell is 115 x 130: 15 px of spacing beside the icon and 30 px below it for the caption.
    view.setGridSize(QSize(kZoom + 15, kZoom + 30));
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setFrameShape(QFrame::NoFrame);
    view.setModel(&model);
    view.resize(kCanvas.width() + view.verticalScrollBar()->sizeHint().width(), kCanvas.height());
    view.show();
    Subject subject;
    subject.fill = [&] {
        for (int i = 0; i < kBooks; ++i) {
            auto* item = new QStandardItem(icons[i % icons.size()], caption(i));
            // Stores the same id the grid is given, so both models hold equal data.
            item->setData(i + 1, Qt::UserRole);
            model.appendRow(item);
        }
        // Forces the layout to happen inside the timed fill, so its cost counts in add_ms.
        view.doItemsLayout();
    };
    subject.scroll = view.verticalScrollBar();
    subject.surface = view.viewport();
    return measure(subject);
}

void printFigures(const Figures& f)
{
    std::printf("add_ms=%.2f\nfirst_paint_ms=%.2f\n", f.addMs, f.firstPaintMs);
    // A percentile of 1.0 is the worst paint.
    std::printf("paint_median_ms=%.3f\npaint_p90_ms=%.3f\npaint_max_ms=%.3f\n",
                percentile(f.randomPaintMs, 0.5), percentile(f.randomPaintMs, 0.9),
                percentile(f.randomPaintMs, 1.0));
    std::printf("scroll_ms=%.1f\nscroll_frames=%d\nscroll_frame_ms=%.3f\n", f.scrollMs, f.scrollFrames,
                f.scrollMs / std::max(1, f.scrollFrames));
    // view_kb is the peak minus the resident memory before filling.
    std::printf("view_kb=%ld\npeak_kb=%ld\n", f.peakKb - f.baseKb, f.peakKb);
}

// Runs this program once per view as a child and reads back its key=value lines; a missing figure
// is shown as "?".
int runBoth(const QString& program)
{
    const auto grid = runChild(program, {QStringLiteral("grid")});
    const auto list = runChild(program, {QStringLiteral("list")});
    std::printf("%d books, %d distinct 200x150 covers, zoom %d, canvas %dx%d, %d random paints, scroll step "
                "%d px\n\n",
                kBooks, kDistinctCovers, kZoom, kCanvas.width(), kCanvas.height(), kRandomPaints,
                kScrollStep);
    std::printf("%-28s %18s %18s\n", "figure", "TolThumbnailView", "QListView (icons)");
    const char* rows[][2] = {
        {"add_ms", "add all (ms)"},
        {"first_paint_ms", "add + first paint (ms)"},
        {"paint_median_ms", "paint, median (ms)"},
        {"paint_p90_ms", "paint, 90th percentile (ms)"},
        {"paint_max_ms", "paint, worst (ms)"},
        {"scroll_ms", "scroll top-bottom (ms)"},
        {"scroll_frames", "  frames"},
        {"scroll_frame_ms", "  per frame (ms)"},
        {"view_kb", "memory of the view (KB)"},
        {"peak_kb", "peak memory (KB)"},
    };
    for (const auto& row : rows)
        std::printf("%-28s %18s %18s\n", row[1], qPrintable(grid.value(row[0], "?")),
                    qPrintable(list.value(row[0], "?")));
    // Returns 1 if either child gave no figures.
    return grid.isEmpty() || list.isEmpty() ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already set, so the benchmark runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Any argument other than "grid" measures the list view.
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (which.isEmpty())
        return runBoth(QCoreApplication::applicationFilePath());
    const std::vector<QImage> covers = makeCovers();
    printFigures(which == QLatin1String("grid") ? measureGrid(covers) : measureList(covers));
    return 0;
}
