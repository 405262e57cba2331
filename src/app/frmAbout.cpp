/*
 * Builds the About window once, with a logo canvas, a version label, two link labels and a
 * read-only description at fixed places. It wires the canvas's paint hook and the links' Action
 * signals to members that draw the logo and open the pages through WebLinks.
 */
#include "app/frmAbout.h"

#include "app/WebLinks.h"
#include "controls/FixedWindow.h"
#include "controls/PictureResources.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolLinkLabel.h"

#include <QLabel>
#include <QPainter>
#include <QTextEdit>

frmAbout* frmAbout::instance()
{
    // The QPointer turns null once the window is destroyed, and FixedWindow::instance is handed
    // the means to build a new one.
    static QPointer<frmAbout> window;
    return FixedWindow::instance(window, [] { return new frmAbout; });
}

frmAbout::frmAbout()
{
    FixedWindow::setUp(*this, QStringLiteral("About Quarvel"), QSize(615, 330));

    Canvas1 = FixedWindow::makeLogoCanvas(this, 15);

    txtVersion = new QLabel(QStringLiteral("Quarvel 1.2"), this);
    txtVersion->setObjectName(QStringLiteral("txtVersion"));
    txtVersion->setGeometry(264, 15, 351, 25);
    txtVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FixedWindow::setTextSize(*txtVersion, 15);

    TolLinkLabel1 = WebLinks::makeLinkLabel(this, "TolLinkLabel1", WebLinks::programSite(),
                                            {264, 52, 201, 20}, Qt::AlignLeft);
    TolLinkLabel4 = WebLinks::makeLinkLabel(this, "TolLinkLabel4", WebLinks::developmentLog(),
                                            {20, 290, 222, 20}, Qt::AlignLeft);

    // Read-only, so the Edit menu's commands that change text pass it by, while Copy and Select
    // All still act on it.
    EditField1 = FixedWindow::makeTextArea(this, "EditField1", {264, 84, 331, 110}, /*readOnly=*/true);
    EditField1->setPlainText(QStringLiteral(
        "Quarvel keeps your comic books and e-books in one library: CBZ and ZIP, CBR and RAR, PDF and "
        "plain text books, each shown by its cover.\n\n"
        "Group your books in collections, find them by name, publisher or notes, and read them page by "
        "page with bookmarks that remember where you stopped."));

    // The canvas hands its painter to this hook each time it paints.
    Canvas1->onPaint = [this](QPainter& g) { Canvas1_Paint(g); };
    connect(TolLinkLabel1, &TolLinkLabel::Action, this, &frmAbout::TolLinkLabel1_Action);
    connect(TolLinkLabel4, &TolLinkLabel::Action, this, &frmAbout::TolLinkLabel4_Action);
}

// The logo once more over the same picture drawn as the canvas's backdrop.
void frmAbout::Canvas1_Paint(QPainter& g)
{
    g.drawImage(QPoint(0, 0), PictureResources::TolvaneComicFull());
}

void frmAbout::TolLinkLabel1_Action()
{
    WebLinks::open(WebLinks::programSite());
}

void frmAbout::TolLinkLabel4_Action()
{
    WebLinks::open(WebLinks::developmentLog());
}
