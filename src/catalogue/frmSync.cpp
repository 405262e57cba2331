#include "catalogue/frmSync.h"

#include "controls/UserInput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {
QPointer<frmSync>& theWindow()
{
    static QPointer<frmSync> window;
    return window;
}

QLabel* label(QWidget* window, const char* name, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, window);
    label->setObjectName(QLatin1String(name));
    // Book names are never markup.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

QProgressBar* bar(QWidget* window, const char* name, const QRect& place)
{
    auto* bar = new QProgressBar(window);
    bar->setObjectName(QLatin1String(name));
    bar->setTextVisible(false);
    bar->setGeometry(place);
    return bar;
}
} // namespace

frmSync* frmSync::instance()
{
    if (!theWindow()) {
        theWindow() = new frmSync(QApplication::activeWindow());
        theWindow()->show();
    }
    return theWindow();
}

frmSync::frmSync(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSync"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(401, 118);
    createControls();
}

void frmSync::createControls()
{
    ProgressWheel1 = bar(this, "ProgressWheel1", QRect(20, 78, 16, 16));
    ProgressWheel1->setRange(0, 0); // spins while shown
    lblStatus =
        label(this, "lblStatus", QStringLiteral("Exporting book(s) to device..."), QRect(20, 14, 361, 24));
    lblStatus->setWordWrap(true);
    ProgressBar1 = bar(this, "ProgressBar1", QRect(48, 78, 333, 20));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(20);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(400);
    connect(Timer1, &QTimer::timeout, this, &frmSync::Timer1_Action);
    Timer1->start();
    StaticText1 = label(this, "StaticText1", QStringLiteral("Please wait.  This may take a few moments..."),
                        QRect(20, 46, 361, 20));
}

// The export's waits already let pending events through, so the timer only repaints. Letting
// events through here as well would hand the user's clicks to the program while an export waits
// for a tool.
void frmSync::Timer1_Action()
{
    repaint();
}

void frmSync::closeEvent(QCloseEvent* event)
{
    // Only the export closes the window; the window manager's close request waits for it.
    if (UserInput::isClosedByTheUser(*event)) {
        event->ignore();
        return;
    }
    if (theWindow() == this)
        theWindow() = nullptr;
    event->accept();
}
