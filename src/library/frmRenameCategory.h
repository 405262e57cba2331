#pragma once

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

// The rename-collection dialog: one field and Apply and Cancel. Apply stores the field's text, as
// typed, as the name of the collection whose row is selected in the library window's collections
// list; the openers select that row and fill the field. The dialog is modal, but showing it does
// not wait for it; at most one exists, and closing it destroys it.
class frmRenameCategory : public QDialog
{
    Q_OBJECT
public:
    // The one dialog, created (not shown) on first use and made anew once it has closed.
    static frmRenameCategory* instance();

    QPushButton* btnOK = nullptr;     // "Apply", pressed by Return
    QPushButton* btnCancel = nullptr; // "Cancel", pressed by Escape
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* txtCategoryName = nullptr;

    // Escape and the close box cancel.
    void reject() override;

private:
    frmRenameCategory();
    void btnOK_Action();
    void btnCancel_Action();
    void Event_Open();
};
