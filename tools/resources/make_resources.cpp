// Draws the program's toolbar icons, their masks and the logo into the resource folder, and the
// pages of the welcome book into a folder of their own. Every picture is drawn by code: simple
// shapes in one palette, legible at 48 pixels.
//   make_resources <resource folder> <welcome page folder>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// One palette for every picture the tool draws: ink for outlines and text, paper for page fills,
// and the accents for badges, arrows, folders and panels.
const QColor kInk(43, 43, 43);
const QColor kPaper(246, 242, 230);
const QColor kGreen(46, 158, 68);
const QColor kRed(208, 58, 47);
const QColor kBlue(47, 111, 208);
const QColor kAmber(232, 163, 23);
const QColor kPanel(120, 170, 220);

using Draw = std::function<void(QPainter&)>;

// Round caps and joins soften stroke ends and corners; the default 2.5 px width is the outline
// weight of every icon, and thinner widths mark inner detail.
QPen inkPen(qreal width = 2.5)
{
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A comic book seen from the front: a page with a spine and three panels.
void book(QPainter& p, const QRectF& r)
{
    p.setPen(inkPen());
    p.setBrush(kPaper);
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(kPanel);
    p.setPen(inkPen(1.5));
    // The spine sits at 14% of the width and the panels start at 22%, 4 px short of the right
    // edge. With the icons' 38 px high book, h = (38 - 12) / 3 ≈ 8.67, so 4 + 3h + 2 + 2 = 34
    // leaves a 4 px bottom margin that matches the top.
    const qreal left = r.left() + r.width() * 0.22;
    const qreal w = r.right() - left - 4;
    const qreal h = (r.height() - 12) / 3;
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(left, r.top() + 4 + i * (h + 2), i == 1 ? w * 0.55 : w, h));
    // The spine is drawn after the panels so that it stays on top, 2 px inside the cover's top and
    // bottom.
    p.setPen(inkPen(2));
    p.drawLine(QPointF(r.left() + r.width() * 0.14, r.top() + 2),
               QPointF(r.left() + r.width() * 0.14, r.bottom() - 2));
}

void folder(QPainter& p, const QRectF& r)
{
    QPainterPath path;
    // The back's outline sits 6 px lower on the left and rises to the top edge from 48% of the
    // width rightwards, forming the raised back.
    path.moveTo(r.left(), r.top() + 6);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + 6);
    path.lineTo(r.left() + r.width() * 0.48, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(kAmber);
    p.drawPath(path);
    // A 30% lighter front, drawn over the back from 12 px down, leaves a strip of the darker back
    // showing above it (6 px on the left, 12 px on the right).
    p.setBrush(kAmber.lighter(130));
    p.drawRect(QRectF(r.left(), r.top() + 12, r.width(), r.height() - 12));
}

// A round badge with a white plus or minus.
void badge(QPainter& p, const QPointF& centre, bool plus, const QColor& colour)
{
    p.setPen(inkPen(2));
    p.setBrush(colour);
    // Radius 10: at the icons' centre (35, 35) the badge reaches 45 px, inside the 48 px picture,
    // and overlaps the book's or folder's lower right corner.
    p.drawEllipse(centre, 10, 10);
    // Flat caps keep each white bar exactly 11 px long, so the sign stays inside the 10 px disc.
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre + QPointF(-5.5, 0), centre + QPointF(5.5, 0));
    if (plus)
        p.drawLine(centre + QPointF(0, -5.5), centre + QPointF(0, 5.5));
}

// A magnifying glass whose lens is centred at the point; sign 1 draws a plus, -1 a minus, 0 nothing.
void magnifier(QPainter& p, const QPointF& lens, qreal radius, int sign)
{
    // The handle is drawn first so that the lens covers its inner end; it starts at 0.7 r along
    // each axis, just inside the rim. With r = 13 at (19, 19) it runs from about 28.1 to 37.9, and
    // its 3.5 px round cap keeps it inside 48 px.
    p.setPen(QPen(kInk, 7, Qt::SolidLine, Qt::RoundCap));
    const QPointF handle = lens + QPointF(radius * 0.7, radius * 0.7);
    p.drawLine(handle, handle + QPointF(radius * 0.75, radius * 0.75));
    p.setPen(inkPen(3.5));
    p.setBrush(QColor(215, 235, 250));
    p.drawEllipse(lens, radius, radius);
    if (sign == 0)
        return;
    // Each bar reaches 55% of the radius from the centre; a plus adds the vertical bar.
    p.setPen(QPen(kBlue, 4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(lens + QPointF(-radius * 0.55, 0), lens + QPointF(radius * 0.55, 0));
    if (sign > 0)
        p.drawLine(lens + QPointF(0, -radius * 0.55), lens + QPointF(0, radius * 0.55));
}

// A blue disc with a white arrow pointing left or right.
void pageArrow(QPainter& p, bool right)
{
    p.setPen(inkPen());
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(24, 24), 20, 20);
    // The arrow is built pointing left: tip at x 12, head back to 24, shaft to 35.
    QPainterPath arrow;
    arrow.moveTo(12, 24);
    arrow.lineTo(24, 12);
    arrow.lineTo(24, 19);
    arrow.lineTo(35, 19);
    arrow.lineTo(35, 29);
    arrow.lineTo(24, 29);
    arrow.lineTo(24, 36);
    arrow.closeSubpath();
    if (right)
        arrow = QTransform(-1, 0, 0, 1, 48, 0).map(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

// The page frame that the scaling icons share.
void frame(QPainter& p)
{
    p.setPen(inkPen());
    p.setBrush(kPaper);
    // The 38 px square inset 5 px leaves room for the outline inside the 48 px icon.
    p.drawRoundedRect(QRectF(5, 5, 38, 38), 3, 3);
}

void arrowHead(QPainter& p, const QPointF& tip, const QPointF& direction)
{
    // The side vector is the direction turned a quarter turn; the head reaches 7 px back and 6 px
    // to each side, sizes in pixels only when the direction has length 1.
    const QPointF side(-direction.y(), direction.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - direction * 7 + side * 6);
    head.lineTo(tip - direction * 7 - side * 6);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(head);
}

void doubleArrow(QPainter& p, const QPointF& from, const QPointF& to)
{
    // d is the unit vector from from to to, so that the 6 and 7 px offsets below are true pixel
    // lengths.
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    p.setPen(QPen(kBlue, 4, Qt::SolidLine, Qt::FlatCap));
    // The shaft stops 6 px short of each tip, under the 7 px heads, so its flat ends never show
    // past them. In ScaleWidth, 9 to 39 gives a shaft from 15 to 33.
    p.drawLine(from + d * 6, to - d * 6);
    arrowHead(p, to, d);
    arrowHead(p, from, -d);
}

// name becomes the file name in main; draw paints in a 48 × 48 pixel space.
struct Icon
{
    const char* name;
    Draw draw;
};

// main saves every entry as a shown picture and a mask.
const Icon kIcons[] = {
    {"AddComic",
     [](QPainter& p) {
         book(p, QRectF(6, 3, 28, 38));
         badge(p, QPointF(35, 35), true, kGreen);
     }},
    {"RemoveComic",
     [](QPainter& p) {
         book(p, QRectF(6, 3, 28, 38));
         badge(p, QPointF(35, 35), false, kRed);
     }},
    {"AddCollection",
     [](QPainter& p) {
         folder(p, QRectF(3, 7, 38, 30));
         badge(p, QPointF(35, 35), true, kGreen);
     }},
    {"RemoveCollection",
     [](QPainter& p) {
         folder(p, QRectF(3, 7, 38, 30));
         badge(p, QPointF(35, 35), false, kRed);
     }},
    {"ViewComic",
     [](QPainter& p) {
         // An open book: two pages leaning away from the spine.
         p.setPen(inkPen());
         p.setBrush(kPaper);
         // Two pages meet at the spine at x 24, their outer edges higher and lower than the
         // spine's ends, so they seem to lean outward.
         p.drawPolygon(QPolygonF({{24, 12}, {4, 7}, {4, 39}, {24, 43}}));
         p.drawPolygon(QPolygonF({{24, 12}, {44, 7}, {44, 39}, {24, 43}}));
         p.setPen(inkPen(1.5));
         p.setBrush(kPanel);
         p.drawPolygon(QPolygonF({{8, 12}, {20, 15}, {20, 26}, {8, 23}}));
         p.drawPolygon(QPolygonF({{28, 15}, {40, 12}, {40, 23}, {28, 26}}));
         p.drawPolygon(QPolygonF({{8, 27}, {20, 30}, {20, 38}, {8, 35}}));
         p.drawPolygon(QPolygonF({{28, 30}, {40, 27}, {40, 35}, {28, 38}}));
     }},
    {"Search", [](QPainter& p) { magnifier(p, QPointF(19, 19), 13, 0); }},
    {"Info",
     [](QPainter& p) {
         p.setPen(inkPen());
         p.setBrush(kBlue);
         p.drawEllipse(QPointF(24, 24), 20, 20);
         p.setPen(Qt::NoPen);
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(24, 14), 3.5, 3.5);
         p.drawRoundedRect(QRectF(20.5, 20, 7, 18), 2, 2);
     }},
    {"PreviousPage", [](QPainter& p) { pageArrow(p, false); }},
    {"NextPage", [](QPainter& p) { pageArrow(p, true); }},
    {"Bookmark",
     [](QPainter& p) {
         p.setPen(inkPen());
         p.setBrush(kRed);
         p.drawPolygon(QPolygonF({{12, 3}, {36, 3}, {36, 45}, {24, 34}, {12, 45}}));
         p.setPen(QPen(kRed.lighter(150), 2));
         p.drawLine(QPointF(17, 7), QPointF(17, 33));
     }},
    {"ZoomOut", [](QPainter& p) { magnifier(p, QPointF(19, 19), 13, -1); }},
    {"ZoomIn", [](QPainter& p) { magnifier(p, QPointF(19, 19), 13, 1); }},
    {"ActualSize",
     [](QPainter& p) {
         // "1:1" drawn in strokes, so it reads the same without fonts.
         frame(p);
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         // Each "1" is a bar with a slanted flag at its top left; the two dots between them make
         // the colon.
         p.drawRect(QRectF(13, 14, 5, 20));
         p.drawRect(QRectF(30, 14, 5, 20));
         p.drawPolygon(QPolygonF({{13, 14}, {9, 18}, {13, 20}}));
         p.drawPolygon(QPolygonF({{30, 14}, {26, 18}, {30, 20}}));
         p.drawEllipse(QPointF(24, 19), 2.5, 2.5);
         p.drawEllipse(QPointF(24, 29), 2.5, 2.5);
     }},
    {"ScaleFit",
     [](QPainter& p) {
         frame(p);
         // Two crossing diagonals mean fit the whole page.
         doubleArrow(p, QPointF(10, 10), QPointF(38, 38));
         doubleArrow(p, QPointF(38, 10), QPointF(10, 38));
     }},
    {"ScaleWidth",
     [](QPainter& p) {
         frame(p);
         doubleArrow(p, QPointF(9, 24), QPointF(39, 24));
     }},
    {"ScaleTopBottom",
     [](QPainter& p) {
         frame(p);
         doubleArrow(p, QPointF(24, 9), QPointF(24, 39));
     }},
    {"FullScreen",
     [](QPainter& p) {
         p.setPen(inkPen());
         p.setBrush(kPanel);
         p.drawRect(QRectF(13, 13, 22, 22));
         // Square caps and mitre joins give the four corner brackets sharp corners, and no brush
         // keeps the open polylines unfilled.
         p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
         p.setBrush(Qt::NoBrush);
         p.drawPolyline(QPolygonF({{4, 14}, {4, 4}, {14, 4}}));
         p.drawPolyline(QPolygonF({{34, 4}, {44, 4}, {44, 14}}));
         p.drawPolyline(QPolygonF({{44, 34}, {44, 44}, {34, 44}}));
         p.drawPolyline(QPolygonF({{14, 44}, {4, 44}, {4, 34}}));
     }},
};

void drawLogo(QPainter& p)
{
    // A comic cover leaning back, with the program's name in a speech bubble across it.
    p.save();
    // The book's rectangle is centred on the origin, so it turns 8 degrees about its own centre;
    // save and restore keep the bubble and text unturned.
    p.translate(128, 140);
    p.rotate(-8);
    book(p, QRectF(-80, -110, 160, 220));
    p.restore();
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(8, 150, 240, 70), 30, 30);
    QPainterPath tail;
    tail.moveTo(60, 215);
    tail.lineTo(40, 250);
    tail.lineTo(95, 218);
    tail.closeSubpath();
    p.setPen(inkPen(4));
    p.setBrush(Qt::white);
    // The bubble and its tail are united into one outline, so no stroke crosses where the tail
    // meets the bubble.
    p.drawPath(bubble.united(tail));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kRed);
    // The name is centred in the bubble's own rectangle.
    p.drawText(QRectF(8, 150, 240, 70), Qt::AlignCenter, QStringLiteral("Quarvel"));
}

// The shown picture, opaque over white, and its mask: black where the drawing is, white around it,
// grey at the softened edges.
bool savePair(const QString& folder, const QString& shownName, const QString& maskName, QSize size,
              const Draw& draw)
{
    // The drawing goes on a transparent canvas first so that its alpha alone yields the mask.
    QImage drawing(size, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        QPainter p(&drawing);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    // The shown picture has no alpha: the drawing is laid over white, so soft edges blend into
    // white.
    QImage shown(size, QImage::Format_RGB32);
    shown.fill(Qt::white);
    {
        QPainter p(&shown);
        p.drawImage(0, 0, drawing);
    }
    QImage mask(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = mask.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = static_cast<uchar>(255 - qAlpha(drawing.pixel(x, y)));
    }
    const QDir dir(folder);
    // The mask is written only once the shown picture has been.
    return shown.save(dir.filePath(shownName), "PNG") && mask.save(dir.filePath(maskName), "PNG");
}

// One page of the welcome book: a title and a few lines under it, in comic panels.
bool saveWelcomePage(const QString& folder, int number, const QString& title, const QStringList& lines)
{
    QImage page(800, 1200, QImage::Format_RGB32);
    page.fill(kPaper);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(inkPen(6));
    p.setBrush(kPanel);
    // A 300 px title panel on top and a 790 px text panel below, 30 px apart, both inside 40 px
    // margins.
    p.drawRect(QRectF(40, 40, 720, 300));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(40, 370, 720, 790));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(64);
    p.setFont(font);
    p.setPen(kInk);
    p.drawText(QRectF(40, 40, 720, 300), Qt::AlignCenter | Qt::TextWordWrap, title);
    font.setBold(false);
    font.setPixelSize(38);
    p.setFont(font);
    // The text sits 40 px inside the lower panel; joining with two newlines puts a blank line
    // between the lines.
    p.drawText(QRectF(80, 410, 640, 720), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               lines.join(QStringLiteral("\n\n")));
    font.setPixelSize(28);
    p.setFont(font);
    // The page number sits in the 40 px strip below the lower panel, which ends at y 1160.
    p.drawText(QRectF(40, 1160, 720, 40), Qt::AlignCenter, QString::number(number));
    p.end();
    // Numbers are padded to two digits (1 gives "01.jpg"), so the files sort in page order; JPEG
    // quality 90.
    return page.save(QDir(folder).filePath(QStringLiteral("%1.jpg").arg(number, 2, 10, QLatin1Char('0'))),
                     "JPEG", 90);
}

bool saveWelcomeBook(const QString& folder)
{
    // The pages are written in order, and the && chain stops at the first page that fails, leaving
    // the later ones unwritten.
    return saveWelcomePage(folder, 1, QStringLiteral("Welcome to Quarvel!"),
                           {QStringLiteral("Your comic books and e-books, kept in one library."),
                            QStringLiteral("Turn the page to see how it works.")}) &&
           saveWelcomePage(
               folder, 2, QStringLiteral("Adding books"),
               {QStringLiteral("Choose File > Add Book to add a CBZ, CBR, ZIP, RAR, PDF or text book."),
                QStringLiteral("Choose File > Add Folder of Books to add every book in a folder."),
                QStringLiteral("Or drop book files on the library window.")}) &&
           saveWelcomePage(
               folder, 3, QStringLiteral("Reading"),
               {QStringLiteral("Double-click a cover to open the book."),
                QStringLiteral("Turn pages with the toolbar, the arrow keys or the mouse wheel."),
                QStringLiteral("Zoom, fit the page, go full screen, and bookmark your place.")}) &&
           saveWelcomePage(folder, 4, QStringLiteral("Collections"),
                           {QStringLiteral("Group books in collections with File > Add Collection."),
                            QStringLiteral("Drag covers onto a collection to add them."),
                            QStringLiteral("Enjoy your library!")});
}

} // namespace

int main(int argc, char** argv)
{
    // With no platform chosen, the offscreen one lets the tool run without a display; a platform
    // the user set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text drawing through QPainter needs the GUI application, so it is made before anything is
    // drawn.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_resources <resource folder> <welcome page folder>\n");
        return 2;
    }
    const QString resources = QString::fromLocal8Bit(argv[1]);
    const QString welcome = QString::fromLocal8Bit(argv[2]);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(resources) || !QDir().mkpath(welcome)) {
        std::fprintf(stderr, "make_resources: cannot create the output folders\n");
        return 1;
    }
    // ok collects every failure: since savePair comes before && ok, a failed picture never stops
    // the rest from being written.
    bool ok = true;
    for (const Icon& icon : kIcons) {
        const QString name = QLatin1String(icon.name);
        // The bookmark icon's files carry no size prefix.
        const bool plain = name == QLatin1String("Bookmark");
        // "AddComic" gives 48_AddComic.png and the mask 48_mAddComic.png; Bookmark gives
        // Bookmark.png and mBookmark.png.
        const QString shown = plain ? name + QStringLiteral(".png") : QStringLiteral("48_%1.png").arg(name);
        const QString mask =
            plain ? QStringLiteral("m%1.png").arg(name) : QStringLiteral("48_m%1.png").arg(name);
        ok = savePair(resources, shown, mask, QSize(48, 48), icon.draw) && ok;
    }
    // The logo is drawn on a 257 × 263 canvas, the size drawLogo's coordinates are laid out for.
    ok = savePair(resources, QStringLiteral("TolvaneComicFull.png"), QStringLiteral("TolvaneComicFullM.png"),
                  QSize(257, 263), drawLogo) &&
         ok;
    ok = saveWelcomeBook(welcome) && ok;
    if (!ok)
        std::fprintf(stderr, "make_resources: a picture could not be written\n");
    // Exits with 1 when any picture could not be written, after trying them all.
    return ok ? 0 : 1;
}
