#pragma once

#include "reader/PrinterDialog.h"

#include <QPrinter>
#include <QString>

// While it lives, the printer dialog is answered instead of shown, and counted: confirmed with the
// PDF file at pdf as the printer, or cancelled while pdf is empty.
class PrinterDialogGuard
{
public:
    explicit PrinterDialogGuard(QString pdfFile) : pdf(std::move(pdfFile))
    {
        PrinterDialog::setAsker([this](QPrinter& printer) {
            ++shown;
            if (pdf.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
    }
    ~PrinterDialogGuard() { PrinterDialog::setAsker({}); }
    PrinterDialogGuard(const PrinterDialogGuard&) = delete;
    PrinterDialogGuard& operator=(const PrinterDialogGuard&) = delete;

    QString pdf;
    int shown = 0;
};
