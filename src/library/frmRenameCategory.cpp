/*
 * Builds the modal rename-collection dialog over the library window and handles its buttons. Apply
 * renames, in the database, the collection on the library window's selected row, and has that
 * window reload its list. Cancel, Escape and the close box all end in QDialog::reject. instance
 * holds the dialog in a QPointer, which goes null once the dialog is deleted.
 */
#include "library/frmRenameCategory.h"

#include "catalogue/modDB.h"
#include "controls/FixedWindow.h"
#include "library/frmMain.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

frmRenameCategory* frmRenameCategory::instance()
{
    static QPointer<frmRenameCategory> dialog;
    return FixedWindow::instance(dialog, [] { return new frmRenameCategory; });
}

frmRenameCategory::frmRenameCategory() : QDialog(frmMain::instance())
{
    setObjectName(QStringLiteral("frmRenameCategory"));
    FixedWindow::setUp(*this, QString(), QSize(214, 147));
    // A dialog over the library window, which its modality keeps out of reach while it is up.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    setModal(true);

    btnOK = FixedWindow::makeButton(this, "btnOK", QStringLiteral("Apply"), QRect(114, 99, 80, 28));
    btnOK->setDefault(true);
    btnCancel = FixedWindow::makeButton(this, "btnCancel", QStringLiteral("Cancel"), QRect(22, 99, 80, 28));
    GroupBox1 = new QGroupBox(QStringLiteral("Category Name"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 14, 174, 66);
    txtCategoryName = new QLineEdit(GroupBox1);
    txtCategoryName->setObjectName(QStringLiteral("txtCategoryName"));
    // Geometry is given in dialog coordinates and moved into the group box's own: (36, 43) less
    // the box's (20, 14) is (16, 29).
    txtCategoryName->setGeometry(QRect(36, 43, 141, 22).translated(-GroupBox1->pos()));
    QPalette palette = txtCategoryName->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    txtCategoryName->setPalette(palette);
    // Tab runs from the field to Cancel, then to Apply.
    setTabOrder(txtCategoryName, btnCancel);
    setTabOrder(btnCancel, btnOK);

    connect(btnOK, &QPushButton::clicked, this, &frmRenameCategory::btnOK_Action);
    connect(btnCancel, &QPushButton::clicked, this, &frmRenameCategory::btnCancel_Action);
    Event_Open();
}

void frmRenameCategory::Event_Open()
{
    txtCategoryName->setFocus();
}

void frmRenameCategory::btnOK_Action()
{
    frmMain* library = frmMain::instance();
    const int row = library->listCollections->currentRow();
    // Only a collection's row names a collection: with "All Books" or no row, nothing is renamed.
    if (row > 0) {
        const int collection = library->collectionRowIdAt(row);
        modDB::RenameCollectionAtRowID(collection, txtCategoryName->text());
        library->RefreshCategoryListFromDB();
    }
    // The dialog closes whether or not anything was renamed.
    accept();
}

void frmRenameCategory::btnCancel_Action()
{
    // The base class's reject is called here, since reject is overridden to call this handler and
    // would call it again.
    QDialog::reject();
}

void frmRenameCategory::reject()
{
    btnCancel_Action();
}
