#pragma once

#include <QDialog>

// The welcome window shown while the first-run preference is set; at most one exists.
class frmFirstRun : public QDialog
{
    Q_OBJECT
public:
    // The one welcome window, created on first use.
    static frmFirstRun* instance();

private:
    frmFirstRun();
    void PushButton1_Action();
};
