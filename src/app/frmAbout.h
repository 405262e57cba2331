#pragma once

#include <QWidget>

class QLabel;
class QPainter;
class QTextEdit;
class TolDBCanvas;
class TolLinkLabel;

// The About window: the logo, the version, links to the program's web site and development log,
// and a few words about the program. The library window's Help > About shows it; at most one
// exists, and its close box closes it.
class frmAbout : public QWidget
{
    Q_OBJECT
public:
    // The one About window, created (not shown) on first use.
    static frmAbout* instance();

private:
    frmAbout();
    void Canvas1_Paint(QPainter& g);
    void TolLinkLabel1_Action();
    void TolLinkLabel4_Action();

    TolDBCanvas* Canvas1 = nullptr;
    QLabel* txtVersion = nullptr;
    TolLinkLabel* TolLinkLabel1 = nullptr;
    TolLinkLabel* TolLinkLabel4 = nullptr;
    QTextEdit* EditField1 = nullptr;
};
