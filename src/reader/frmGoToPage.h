#pragma once

#include <QDialog>
#include <QPointer>

class QKeyEvent;
class QLabel;
class QPushButton;
class QSlider;
class frmReader;

// A small modal dialog in which a page of the book in one reader window is picked with a slider and
// shown in that window. Each Go To Page command makes one; it shows itself at once, and its opener
// then sets myfrmReader and calls DoInit. Return presses "Go To Page"; Escape presses nothing.
class frmGoToPage : public QDialog
{
    Q_OBJECT
public:
    explicit frmGoToPage(QWidget* parent = nullptr);

    // Fills the slider and the label from the reader's book and page.
    void DoInit();

    // The reader the dialog was opened from; it owns the dialog, which goes when the reader does.
    QPointer<frmReader> myfrmReader;

    QLabel* lblPage = nullptr;
    QSlider* slidePage = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnGoto = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void btnGoto_Action();
    void btnCancel_Action();
    void slidePage_ValueChanged();
    // "Page k / n": the chosen page and the number of pages, both counted from 1.
    QString pageText() const;
};
