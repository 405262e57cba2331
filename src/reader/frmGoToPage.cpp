/*
 * Builds the fixed-size modal Go To Page dialog: a label, a slider over zero-based page indices,
 * and Cancel and Go To Page buttons. Each slider change rewrites the label through pageText. The
 * constructor shows the dialog before DoInit sets the slider's range, so "Page 0 / 0" over a 0 to
 * 100 slider is shown until DoInit runs. Go To Page hands the slider's value to the reader's
 * GoToPage; either button then closes the dialog, which WA_DeleteOnClose deletes.
 */
#include "reader/frmGoToPage.h"

#include "reader/frmReader.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

frmGoToPage::frmGoToPage(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmGoToPage"));
    setWindowTitle(QString());
    setFixedSize(299, 122);
    setModal(true);

    lblPage = new QLabel(QStringLiteral("Page 0 / 0"), this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setGeometry(25, 14, 254, 20);
    lblPage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette black = lblPage->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblPage->setPalette(black);

    slidePage = new QSlider(Qt::Horizontal, this);
    slidePage->setObjectName(QStringLiteral("slidePage"));
    slidePage->setGeometry(25, 46, 254, 16);
    slidePage->setRange(0, 100);
    slidePage->setValue(0);
    slidePage->setSingleStep(1);
    slidePage->setPageStep(1);
    slidePage->setTracking(true);

    btnCancel = new QPushButton(QStringLiteral("Canel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(97, 74, 80, 28);
    // Focused, an auto-default button would take Return from "Go To Page".
    btnCancel->setAutoDefault(false);

    btnGoto = new QPushButton(QStringLiteral("Go To Page"), this);
    btnGoto->setObjectName(QStringLiteral("btnGoto"));
    btnGoto->setGeometry(189, 74, 90, 28);
    // As the default button it is pressed by Return while focus is on the slider.
    btnGoto->setDefault(true);

    setTabOrder(btnGoto, btnCancel);
    setTabOrder(btnCancel, slidePage);

    connect(slidePage, &QSlider::valueChanged, this, &frmGoToPage::slidePage_ValueChanged);
    connect(btnCancel, &QPushButton::clicked, this, &frmGoToPage::btnCancel_Action);
    connect(btnGoto, &QPushButton::clicked, this, &frmGoToPage::btnGoto_Action);
    show();
}

void frmGoToPage::DoInit()
{
    // A book without pages has no last page: the slider's one place is -1, "Page 0 / 0", which the
    // reader ignores.
    slidePage->setMaximum(myfrmReader ? myfrmReader->pageCount() - 1 : -1);
    // The maximum is set first so that setValue clamps OnPage into the new range. The valueChanged
    // this may emit rewrites the label, and the setText below covers a value left unchanged.
    if (myfrmReader)
        slidePage->setValue(myfrmReader->OnPage);
    lblPage->setText(pageText());
}

QString frmGoToPage::pageText() const
{
    // Worked example: a slider value of 4 with a maximum of 9 gives "Page 5 / 10".
    return QStringLiteral("Page ") + QString::number(slidePage->value() + 1) + QStringLiteral(" / ") +
           QString::number(slidePage->maximum() + 1);
}

void frmGoToPage::slidePage_ValueChanged()
{
    lblPage->setText(pageText());
}

void frmGoToPage::btnGoto_Action()
{
    // The QPointer reads null once the reader is gone, and then the dialog only closes.
    if (myfrmReader)
        myfrmReader->GoToPage(slidePage->value());
    close();
}

void frmGoToPage::btnCancel_Action()
{
    close();
}

// Escape closes a dialog in Qt; this one closes only by its buttons and its close box.
void frmGoToPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
