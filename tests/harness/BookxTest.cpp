#include "Bookx.h"
#include "../catalogue/CatalogueTestSupport.h"
#include "FileBytes.h"
#include "UnpackGate.h"

#include "catalogue/WorkFolder.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTimer>

namespace {

using BookxRead = CatalogueTest;

TEST_F(BookxRead, APageDroppedWhileItIsAwaitedEndsTheBookCleanly)
{
    // The second page's member inflates past its declared size: the unpack drops it and the page
    // after it, while bookx waits for it.
    const QString book = fixture(QStringLiteral("pastsize.cbz"));
    const Bookx::Output whole = Bookx::run(QStringLiteral("pages"), book, /*sums=*/true);
    ASSERT_EQ(whole.exitCode, 0) << whole.error.toStdString();

    UnpackGate gate;
    // The unpack goes on only once bookx waits for the second page: the load has returned by then,
    // and the first wait is for that page.
    QTimer opener;
    QObject::connect(&opener, &QTimer::timeout, [&gate] {
        if (WorkFolder::filling(Bookx::kRow))
            gate.open();
    });
    opener.start(5);
    const Bookx::Output read = Bookx::run(QStringLiteral("read"), book, /*sums=*/true);
    EXPECT_EQ(read.exitCode, 0) << read.error.toStdString();
    EXPECT_EQ(read.lines, whole.lines);
    EXPECT_EQ(read.lines.size(), 1) << read.lines.join(' ').toStdString();
}

TEST_F(BookxRead, RendersAPdfsPagesIntoTheFilesItSums)
{
    // Three pages of 1 by 4/3 inches, each saying its number: GhostScript renders each as a JPEG
    // of 150 by 200 pixels at the 150 dpi a reader's page gets.
    const QString book = home() + QStringLiteral("/Three.pdf");
    {
        QPdfWriter writer(book);
        writer.setPageSize(QPageSize(QSizeF(72, 96), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                writer.newPage();
            painter.drawText(QPoint(100, 400), QStringLiteral("Page %1").arg(page));
        }
    }
    const Bookx::Output read = Bookx::run(QStringLiteral("read"), book, /*sums=*/true);
    ASSERT_EQ(read.exitCode, 0) << read.error.toStdString();
    ASSERT_EQ(read.lines.size(), 3);
    const QDir work(WorkFolder::pathFor(Bookx::kRow));
    QSet<QString> sums;
    for (int page = 1; page <= 3; ++page) {
        const QString line = read.lines[page - 1];
        const QString file = work.filePath(QStringLiteral("%1.jpg").arg(page));
        const QByteArray sum = QCryptographicHash::hash(bytesOf(file), QCryptographicHash::Sha256).toHex();
        EXPECT_EQ(line.toStdString(), sum.toStdString() + "  " + std::to_string(page) + ".jpg");
        QImageReader picture(file);
        EXPECT_EQ(picture.format(), "jpeg") << line.toStdString();
        EXPECT_EQ(picture.size(), QSize(150, 200)) << line.toStdString();
        sums.insert(QString::fromLatin1(sum));
    }
    EXPECT_EQ(sums.size(), 3) << "each page a picture of its own";
    // The whole-book load's pages, rendered too, are the same files.
    EXPECT_EQ(Bookx::run(QStringLiteral("pages"), book, /*sums=*/true).lines, read.lines);
}

} // namespace
