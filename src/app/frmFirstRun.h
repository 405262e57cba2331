#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;
class TolDBCanvas;
class TolLinkLabel;

// The welcome window shown at start-up while the first-run preference is set: the logo, a welcome,
// a few words about the program and links to its web site and development log. Not modal; Return
// presses "Ok". At most one exists.
class frmFirstRun : public QDialog
{
    Q_OBJECT
public:
    // The one welcome window, created (not shown) on first use.
    static frmFirstRun* instance();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    frmFirstRun();
    void TolLinkLabel1_Action();
    void TolLinkLabel2_Action();
    void PushButton1_Action();

    TolDBCanvas* Canvas1 = nullptr;
    TolLinkLabel* TolLinkLabel1 = nullptr;
    TolLinkLabel* TolLinkLabel2 = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QTextEdit* EditField1 = nullptr;
    bool m_placed = false;
};
