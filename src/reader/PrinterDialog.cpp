/*
 * Asks for a printer through a replaceable static asker, falling back to the modal printer dialog
 * when none is set.
 */
#include "reader/PrinterDialog.h"

#include <QPrintDialog>
#include <QPrinter>

PrinterDialog::Asker& PrinterDialog::asker()
{
    static Asker current;
    return current;
}

bool PrinterDialog::exec(QPrinter& printer)
{
    if (asker())
        return asker()(printer);
    QPrintDialog dialog(&printer, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

void PrinterDialog::setAsker(Asker a)
{
    asker() = std::move(a);
}
