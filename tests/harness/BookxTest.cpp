#include "Bookx.h"
#include "../catalogue/CatalogueTestSupport.h"
#include "UnpackGate.h"

#include "catalogue/WorkFolder.h"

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

} // namespace
