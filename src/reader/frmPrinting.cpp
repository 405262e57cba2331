/*
 * Builds the single Printing progress window, a label over a 0 to 100 bar. The constructor is
 * private, so windows come only from instance. It keeps the current one in a static QPointer,
 * which reads null once that window is deleted.
 */
#include "reader/frmPrinting.h"

#include "controls/FixedWindow.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

frmPrinting* frmPrinting::instance()
{
    static QPointer<frmPrinting> window;
    return FixedWindow::instance(window, [] { return new frmPrinting; });
}

frmPrinting::frmPrinting()
{
    FixedWindow::setUp(*this, QStringLiteral("Printing"), QSize(343, 86));

    ProgPrint = new QProgressBar(this);
    ProgPrint->setObjectName(QStringLiteral("ProgPrint"));
    ProgPrint->setGeometry(20, 46, 303, 20);
    ProgPrint->setRange(0, 100);
    ProgPrint->setValue(0);

    StaticText1 = new QLabel(QStringLiteral("Printing..."), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 14, 303, 20);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = StaticText1->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    StaticText1->setPalette(palette);
}
