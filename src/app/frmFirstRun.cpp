/*
 * Builds the welcome window once, with a logo canvas, two WebLinks labels, a title, an editable
 * description and an Ok button at fixed places. Two overrides shape how it behaves as a dialog:
 * showEvent centres it over the window in front the first time it appears, and keyPressEvent
 * swallows a bare Escape.
 */
#include "app/frmFirstRun.h"

#include "app/WebLinks.h"
#include "controls/FixedWindow.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolLinkLabel.h"
#include "library/frmMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

frmFirstRun* frmFirstRun::instance()
{
    // Held by QPointer, so a window that has been destroyed is built anew by the next call.
    static QPointer<frmFirstRun> window;
    return FixedWindow::instance(window, [] { return new frmFirstRun; });
}

frmFirstRun::frmFirstRun()
{
    FixedWindow::setUp(*this, QStringLiteral("Welcome to Quarvel!"), QSize(653, 303));

    Canvas1 = FixedWindow::makeLogoCanvas(this, 14);

    TolLinkLabel1 = WebLinks::makeLinkLabel(this, "TolLinkLabel1", WebLinks::programSite(),
                                            {453, 223, 180, 20}, Qt::AlignRight);
    TolLinkLabel2 = WebLinks::makeLinkLabel(this, "TolLinkLabel2", WebLinks::developmentLog(),
                                            {258, 255, 183, 20}, Qt::AlignLeft);

    StaticText1 = new QLabel(QStringLiteral("Welcome to Quarvel!"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(258, 14, 375, 32);
    StaticText1->setAlignment(Qt::AlignCenter);
    FixedWindow::setTextSize(*StaticText1, 20);

    PushButton1 = new QPushButton(QStringLiteral("Ok"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(553, 255, 80, 28);
    PushButton1->setDefault(true);

    // Unlike the About window's description this one is editable, so the Edit menu's Cut, Paste
    // and Delete act on it.
    EditField1 = FixedWindow::makeTextArea(this, "EditField1", {258, 58, 375, 153}, /*readOnly=*/false);
    EditField1->setPlainText(
        QStringLiteral("Quarvel allows you to read and organize your digital Comic Book collection.\n\n"
                       "With support for CBR, CBZ, Rar and Zip files!"));

    connect(TolLinkLabel1, &TolLinkLabel::Action, this, &frmFirstRun::TolLinkLabel1_Action);
    connect(TolLinkLabel2, &TolLinkLabel::Action, this, &frmFirstRun::TolLinkLabel2_Action);
    connect(PushButton1, &QPushButton::clicked, this, &frmFirstRun::PushButton1_Action);
}

// Centred over the window in front as it opens: the library window at start-up.
void frmFirstRun::showEvent(QShowEvent* event)
{
    // Placement happens on the first show only; later shows leave the window where it was.
    if (!m_placed) {
        m_placed = true;
        QWidget* front = QApplication::activeWindow();
        // When nothing else is in front, the library window stands in, but only if frmMain::exists
        // reports one.
        if ((!front || front == this) && frmMain::exists())
            front = frmMain::instance();
        if (front && front != this) {
            QRect place = rect();
            // Example: the 653 by 303 window over a library window centred at (800, 500) gets its
            // top left at (474, 349).
            place.moveCenter(front->geometry().center());
            setGeometry(place);
        }
    }
    QDialog::showEvent(event);
}

// Escape closes a dialog in Qt; the welcome window closes only by "Ok", Return or its close box.
void frmFirstRun::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Ignored and never handed to QDialog, so QDialog's Escape handling cannot reject the
        // window.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmFirstRun::TolLinkLabel1_Action()
{
    WebLinks::open(WebLinks::programSite());
}

void frmFirstRun::TolLinkLabel2_Action()
{
    WebLinks::open(WebLinks::developmentLog());
}

void frmFirstRun::PushButton1_Action()
{
    instance()->close();
}
