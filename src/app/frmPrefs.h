#pragma once

#include <QWidget>

// The Preferences window; at most one exists.
class frmPrefs : public QWidget
{
    Q_OBJECT
public:
    // The one Preferences window, created on first use.
    static frmPrefs* instance();

private:
    frmPrefs();
};
