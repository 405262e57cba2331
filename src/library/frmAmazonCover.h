#pragma once

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;

// The window for finding a book's cover on the web: a search field, a Search button, a list for
// the covers found, and Cancel and Apply buttons. Nothing is behind them yet: pressing a button
// or a key does nothing, and the window closes only by its close box. At most one exists.
class frmAmazonCover : public QWidget
{
    Q_OBJECT
public:
    // The one window, made (not shown) when none is open.
    static frmAmazonCover* instance();

    // The search for covers of the text in txtSearch. No search is built: it does nothing, and
    // nothing calls it.
    virtual void DoSearch();

    QListWidget* listCovers = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnApply = nullptr;

private:
    frmAmazonCover();
};
