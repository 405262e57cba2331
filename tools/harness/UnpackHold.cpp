#include "UnpackHold.h"

#include "catalogue/PdfPageRender.h"
#include "catalogue/WorkStops.h"
#include "catalogue/ZipLoaders.h"
#include "catalogue/ZipPageUnpack.h"

#include <QFile>

namespace {

// One line more in the file, for each time the unpacking comes to the hold.
void tell(const QString& file)
{
    QFile told(file);
    if (told.open(QIODevice::Append))
        told.write("held\n");
}

} // namespace

UnpackHold::UnpackHold()
{
    const QString told = qEnvironmentVariable("BOOKX_UNPACK_HOLD");
    if (told.isEmpty())
        return;
    const auto hold = [told, stopped = m_stopped.get_future().share()] {
        tell(told);
        stopped.wait();
    };
    ZipPageUnpack::setBeforeEachMember(hold);
    modComicHandler::setBeforeZipLibraryUnpack(hold);
    PdfPageRender::setBeforeEachRender(hold);
    // A stop tells no one when it is made, so this thread looks for it between its events. A
    // signal's stop is made by one of them, whole: once it is seen here the unpacking has been asked
    // to stop as well, and meets that as soon as it goes on.
    QObject::connect(&m_stopWatch, &QTimer::timeout, &m_stopWatch, [this] {
        if (!WorkStops::stopping())
            return;
        m_stopWatch.stop();
        m_stopped.set_value();
    });
    m_stopWatch.start(5);
}
