/*
 * Runs an import on the event loop. Start defers Run with a zero-delay timer. Run takes files from
 * the import window's pending list, hands each to modDB::AddComicToDBFromFile and advances the
 * window's progress bars, processing events between steps.
 */
#include "catalogue/threadImport.h"

#include "catalogue/frmImport.h"
#include "catalogue/modDB.h"
#include "catalogue/modDBImport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>

void threadImport::Start(Platform platform)
{
    QTimer::singleShot(0, this, [this, platform] {
        Run(platform);
        // deleteLater rather than delete, because the object is still running inside its own timer
        // callback.
        deleteLater();
    });
}

void threadImport::yieldToNextThread()
{
    QCoreApplication::processEvents();
}

void threadImport::Run(Platform platform)
{
    // The window may close while the run yields; the run then ends.
    QPointer<frmImport> window = frmImport::existing();
    if (!window)
        return;
    window->txtLog->setPlainText(QStringLiteral("Commencing Comic Import...\n"));
    // The list's upper bound, its last index.
    window->progOverall->setMaximum(static_cast<int>(window->FilesToImport.size()) - 1);
    while (window && !window->FilesToImport.isEmpty()) {
        yieldToNextThread();
        // Each yield may close and delete the window; the QPointer then reads null and the run
        // stops before touching it.
        if (!window)
            return;
        window->progThisComic->setValue(1);
        window->repaint();
        const QString file = window->FilesToImport.takeLast();
        window->appendLogLine(QStringLiteral("Initializing: ") + QFileInfo(file).fileName());
        window->repaint();
        modDB::AddComicToDBFromFile(file, platform, frmImport::importSteps());
        yieldToNextThread();
        if (!window)
            return;
        window->progOverall->setValue(window->progOverall->value() + 1);
        window->repaint();
        yieldToNextThread();
    }
}
