#pragma once

#include <QDialog>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QTimer;

// The export progress window: a small fixed window without a title or frame buttons, modal to the
// whole program, centred over the active window, shown while one book goes to a device. At most
// one exists; closing it destroys it, and the next export makes a fresh one.
class frmSync : public QDialog
{
    Q_OBJECT
public:
    // The export's window, created and shown on first use.
    static frmSync* instance();

    QProgressBar* ProgressWheel1 = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QLabel* StaticText1 = nullptr;

    void Timer1_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape does not close the window under the export.
    void reject() override {}

private:
    explicit frmSync(QWidget* parent);
    void createControls();
};
