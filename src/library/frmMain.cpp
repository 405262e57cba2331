#include "library/frmMain.h"

#include "controls/TolThumbnailView.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>

namespace {
QPointer<frmMain>& theWindow()
{
    static QPointer<frmMain> window;
    return window;
}
} // namespace

frmMain* frmMain::instance()
{
    if (!theWindow())
        theWindow() = new frmMain;
    return theWindow();
}

bool frmMain::exists()
{
    return !theWindow().isNull();
}

frmMain::frmMain()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quarvel"));
    resize(740, 380);
    createControls();
    theThumbnailView->Event_Open();
    listCollections_Open();
    Event_Open();
    show();
}

void frmMain::createControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    theThumbnailView = new TolThumbnailView(central);
    theThumbnailView->setObjectName(QStringLiteral("theThumbnailView"));
    theThumbnailView->setGeometry(128, 0, 612, 380);

    listCollections = new QListWidget(central);
    listCollections->setObjectName(QStringLiteral("listCollections"));
    listCollections->setGeometry(0, 0, 123, 160);
    connect(listCollections, &QListWidget::currentRowChanged, this, &frmMain::listCollections_Change);

    listBookmarks = new QListWidget(central);
    listBookmarks->setObjectName(QStringLiteral("listBookmarks"));
    listBookmarks->setGeometry(0, 165, 123, 215);
}

void frmMain::Event_Open()
{
    DisplayedThumbID = -1;
}

void frmMain::listCollections_Open()
{
    CurrentCategoryListIndex = -1;
    CategoryDragOverListIndex = -1;
    CategoryMouseOverListIndex = -1;
}

void frmMain::listCollections_Change()
{
    const int row = listCollections->currentRow();
    if (row != CurrentCategoryListIndex)
        CurrentCategoryListIndex = row;
}

void frmMain::installMenuBar(QMenuBar* bar)
{
    setMenuBar(bar);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    emit closing();
    event->accept();
}
