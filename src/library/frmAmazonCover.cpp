/*
 * Builds the cover search window's widgets at fixed places, with a one-window accessor. No signal
 * is connected, so the buttons and fields act only as Qt's defaults do.
 */
#include "library/frmAmazonCover.h"

#include "controls/FixedWindow.h"
#include "controls/TextArea.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <limits>

frmAmazonCover* frmAmazonCover::instance()
{
    // The QPointer turns null once the window is deleted, so a later call is never handed a
    // deleted window.
    static QPointer<frmAmazonCover> window;
    return FixedWindow::instance(window, [] { return new frmAmazonCover; });
}

frmAmazonCover::frmAmazonCover()
{
    setObjectName(QStringLiteral("frmAmazonCover"));
    // Fixed at 265 by 348 pixels, with an empty title.
    FixedWindow::setUp(*this, QString(), QSize(265, 348));

    listCovers = new QListWidget(this);
    listCovers->setObjectName(QStringLiteral("listCovers"));
    listCovers->setGeometry(20, 49, 225, 239);
    listCovers->setSelectionMode(QAbstractItemView::SingleSelection);
    listCovers->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listCovers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listCovers->setDragEnabled(false);

    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setGeometry(20, 14, 133, 22);
    // A QLineEdit keeps only 32767 characters by default; this lifts that limit so a long search
    // text is not cut.
    txtSearch->setMaxLength(std::numeric_limits<int>::max());
    TextArea::setBlackOnWhite(*txtSearch);

    btnSearch = FixedWindow::makeButton(this, "btnSearch", QStringLiteral("Search"), {165, 12, 80, 28});
    btnCancel = FixedWindow::makeButton(this, "btnCancel", QStringLiteral("Cancel"), {20, 300, 80, 28});
    btnApply = FixedWindow::makeButton(this, "btnApply", QStringLiteral("Apply"), {165, 300, 80, 28});
    // Drawn as the default button; outside a dialog Return presses nothing, as nothing is behind it.
    btnApply->setDefault(true);

    // Tab goes from the list to the search field, then Search, Cancel and Apply.
    setTabOrder(listCovers, txtSearch);
    setTabOrder(txtSearch, btnSearch);
    setTabOrder(btnSearch, btnCancel);
    setTabOrder(btnCancel, btnApply);
}

void frmAmazonCover::DoSearch()
{
    // Nothing is behind the window yet: no network access, no list of covers.
}
