#include "library/frmMain.h"
#include "controls/TolThumbnailView.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(frmMain, TheGridFollowsEveryEdgeOfTheWindow)
{
    frmMain* window = frmMain::instance();
    EXPECT_EQ(window, frmMain::instance());
    EXPECT_EQ(window->windowTitle(), "Quarvel");
    for (const QSize size : {QSize(900, 500), QSize(740, 380), QSize(100, 80)}) {
        window->resize(size);
        QApplication::processEvents();
        const QSize area = window->centralWidget()->size();
        const QRect grid = window->theThumbnailView->geometry();
        EXPECT_EQ(grid.left(), 128) << size.width();
        EXPECT_EQ(grid.top(), 0) << size.width();
        EXPECT_EQ(grid.width(), std::max(area.width() - 128, 0)) << size.width();
        EXPECT_EQ(grid.height(), area.height()) << size.width();
    }
}
