#include "UnpackHold.h"

#include "catalogue/PdfPageRender.h"
#include "catalogue/WorkStops.h"
#include "catalogue/ZipLoaders.h"
#include "catalogue/ZipPageUnpack.h"

#include <QFile>
#include <QFileInfo>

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
    // The file is there before the first hold: only the test's removal takes it away.
    QFile(told).open(QIODevice::Append);
    const auto hold = [told, letGo = m_letGo.get_future().share()] {
        tell(told);
        letGo.wait();
    };
    ZipPageUnpack::setBeforeEachMember(hold);
    modComicHandler::setBeforeZipLibraryUnpack(hold);
    PdfPageRender::setBeforeEachRender(hold);
    // A stop tells no one when it is made, so this thread looks for it between its events, and for
    // the file's removal. A signal's stop is made by one of them, whole: once it is seen here the
    // unpacking has been asked to stop as well, and meets that as soon as it goes on.
    QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this, told] {
        if (!WorkStops::stopping() && QFileInfo::exists(told))
            return;
        m_watch.stop();
        m_letGo.set_value();
    });
    m_watch.start(5);
}
