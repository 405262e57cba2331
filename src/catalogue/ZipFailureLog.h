#pragma once

#include "Logging.h"

#include <QString>

// Logs the reason behind a failure of the ZIP library (an archive's or an entry's), when the
// library kept one: its message is a fixed text for the user, the reason is for whoever finds out
// why the book did not open.
template <typename Failed> void logZipFailureDetail(const QString& bookFile, const Failed& failed)
{
    if (failed.ErrorDetail().empty())
        return;
    qCWarning(lcZip).noquote() << bookFile << QString::fromStdString(failed.ErrorMessage()) << "-"
                               << QString::fromStdString(failed.ErrorDetail());
}
