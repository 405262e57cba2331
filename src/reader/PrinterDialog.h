#pragma once

#include <functional>

class QPrinter;

// The one way the reader asks the user for a printer. Tests replace the asker to confirm with a
// PDF file as the printer, or to cancel, instead of blocking on the modal printer dialog.
class PrinterDialog
{
public:
    // Sets the printer up as the user chose; false when the user cancelled.
    using Asker = std::function<bool(QPrinter& printer)>;

    // Shows the platform's printer dialog for the printer, with no parent window.
    static bool exec(QPrinter& printer);

    // Replaces the asker; an empty one restores the real dialog.
    static void setAsker(Asker asker);

private:
    static Asker& asker();
};
