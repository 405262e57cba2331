/*
 * Builds the message for a book that cannot be extracted and shows it, queueing it to the
 * user-interface thread when called from a worker.
 */
#include "catalogue/ExtractionFailure.h"

#include "catalogue/BackgroundWork.h"
#include "controls/Prompt.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ExtractionFailure {

QString message(const QString& bookFile, const QString& why)
{
    return QStringLiteral("Extraction of \"%1\" failed: %2").arg(QFileInfo(bookFile).fileName(), why);
}

void tell(const QString& message)
{
    // The lambda captures the message by value, so the text lives on after this call returns,
    // until the queued show runs.
    if (BackgroundWork::onUserInterfaceThread())
        Prompt::show(message);
    else
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [message] { Prompt::show(message); }, Qt::QueuedConnection);
}

} // namespace ExtractionFailure
