#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The progress window of Print Book: "Printing..." over a bar counting the pages printed. At most
// one exists; printing closes it at the end, and the next Print Book makes a new one.
class frmPrinting : public QWidget
{
    Q_OBJECT
public:
    // The one progress window, created (not shown) when none exists.
    static frmPrinting* instance();

    QProgressBar* ProgPrint = nullptr;
    QLabel* StaticText1 = nullptr;

private:
    frmPrinting();
};
