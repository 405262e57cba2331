#include "app/frmFirstRun.h"

#include "controls/PictureResources.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

frmFirstRun* frmFirstRun::instance()
{
    static QPointer<frmFirstRun> window;
    if (!window)
        window = new frmFirstRun;
    return window;
}

frmFirstRun::frmFirstRun()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Welcome to Quarvel!"));
    setFixedSize(653, 303);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Canvas1"));
    logo->setGeometry(0, 14, 257, 263);
    logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logo->setPixmap(QPixmap::fromImage(PictureResources::TolvaneComicFull()));

    auto* title = new QLabel(QStringLiteral("Welcome to Quarvel!"), this);
    title->setObjectName(QStringLiteral("StaticText1"));
    title->setGeometry(258, 14, 375, 32);
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(20);
    title->setFont(big);

    auto* text = new QTextEdit(this);
    text->setObjectName(QStringLiteral("EditField1"));
    text->setGeometry(258, 58, 375, 153);
    text->setPlainText(
        QStringLiteral("Quarvel allows you to read and organize your digital Comic Book collection.\n\n"
                       "With support for CBR, CBZ, Rar and Zip files!"));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("PushButton1"));
    ok->setGeometry(553, 255, 80, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &frmFirstRun::PushButton1_Action);
}

void frmFirstRun::PushButton1_Action()
{
    close();
}
