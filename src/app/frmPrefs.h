#pragma once

#include <QWidget>

class ColorsPicker;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class UpDownArrows;

// The Preferences window. It has no staging copy of the settings: every control acts at once on
// the library window's grid or on a preference global, and the preferences file is written when
// the window closes (by OK or its close box) and at once when auto-bookmark is clicked. It loads
// its controls from the grid and the globals, never from the file. At most one exists.
class frmPrefs : public QWidget
{
    Q_OBJECT
public:
    // The one Preferences window, created (controls made and loaded, not shown) on first use.
    static frmPrefs* instance();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    frmPrefs();
    void createControls();
    void bindHandlers();
    void orderTabStops();
    void openControls();

    void colReaderTextBack_Open();
    void colReaderTextBack_Changed();
    void colReaderTextFontColor_Open();
    void colReaderTextFontColor_Changed();
    void arrowsFontSize_Up();
    void arrowsFontSize_Down();
    void slidZoom_ValueChanged();
    void slidZoom_Open();
    void colBack_Open();
    void colBack_Changed();
    void colText_Changed();
    void colText_Open();
    void colSelection_Open();
    void colSelection_Changed();
    void colSelectionText_Open();
    void colSelectionText_Changed();
    void chkShadow_Action();
    void colShadow_Open();
    void colShadow_Changed();
    void slidShadowOffset_ValueChanged();
    void slidSpacingHor_ValueChanged();
    void PushButton1_Action();
    void colReaderBAck_Open();
    void colReaderBAck_Changed();
    void CheckBox1_Action();
    void CheckBox1_Open();
    void chkCollectionStyle_Action();
    void Event_Close();
    void Event_Open();

    void showTextSize();

    ColorsPicker* colReaderTextBack = nullptr;
    ColorsPicker* colReaderTextFontColor = nullptr;
    UpDownArrows* arrowsFontSize = nullptr;
    QLabel* lbleBookFontSize = nullptr;
    QSlider* slidZoom = nullptr;
    ColorsPicker* colBack = nullptr;
    ColorsPicker* colText = nullptr;
    ColorsPicker* colSelection = nullptr;
    ColorsPicker* colSelectionText = nullptr;
    QCheckBox* chkShadow = nullptr;
    ColorsPicker* colShadow = nullptr;
    QSlider* slidShadowOffset = nullptr;
    QSlider* slidSpacingHor = nullptr;
    QPushButton* PushButton1 = nullptr;
    ColorsPicker* colReaderBAck = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* chkCollectionStyle = nullptr;
};
