#include "library/DeviceBox.h"

#include "catalogue/DeviceExport.h"
#include "catalogue/modDB.h"
#include "library/DraggedText.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>

namespace {
const QString kKindle = QStringLiteral("Kindle");
const QString kSony = QStringLiteral("Sony PR505");
const QString kNotConnected = QStringLiteral("Not Connected");

// Whether a text names the device, letter case aside.
bool names(const QString& text, const QString& device)
{
    return text.compare(device, Qt::CaseInsensitive) == 0;
}
} // namespace

DeviceBox::DeviceBox(QWidget* parent) : tolGroupBox(QStringLiteral("eBook Device"), parent)
{
    setObjectName(QStringLiteral("grpDevice"));
    // Places inside the box; the window places the box.
    lblDevice = new QLabel(kNotConnected, this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
    lblDevice->setGeometry(6, 17, 82, 20);
    QFont font = lblDevice->font();
    font.setPixelSize(10);
    lblDevice->setFont(font);
    lblDevice->setStyleSheet(QStringLiteral("color: black"));
    progSync = new QProgressBar(this);
    progSync->setObjectName(QStringLiteral("progSync"));
    progSync->setGeometry(100, 19, 16, 16);
    progSync->setRange(0, 0); // spins while shown
    progSync->setTextVisible(false);
    progSync->hide();
    grpDevice_Open();
}

void DeviceBox::grpDevice_Open()
{
    setAcceptDrops(true);
}

void DeviceBox::KindleMounted(bool mounted, const QString& kindleFolder)
{
    if (mounted)
        showDevice(kKindle, kindleFolder);
    else if (names(lblDevice->text(), kKindle))
        showDevice(kNotConnected, QString());
}

void DeviceBox::SonyPR505Mounted(bool mounted, const QString& marker)
{
    if (mounted && !marker.isEmpty())
        showDevice(kSony, QDir::cleanPath(marker + QStringLiteral("/../../../../database/media/books")));
    else if (!mounted && names(lblDevice->text(), kSony))
        showDevice(kNotConnected, QString());
}

void DeviceBox::showDevice(const QString& name, const QString& folder)
{
    lblDevice->setText(name);
    Tag = folder.isEmpty() ? QVariant() : QVariant(folder);
}

QString DeviceBox::deviceFolder() const
{
    return Tag.toString();
}

void DeviceBox::exportBooks(const QList<int>& rowIds)
{
    // The device chosen now serves the whole drop, even if another one shows up meanwhile.
    const QString device = lblDevice->text();
    // The exports let the device poll run: each book takes the folder held at its turn.
    for (const int rowId : rowIds)
        exportBook(device, rowId, deviceFolder(), progSync);
}

void DeviceBox::exportBook(const QString& device, int rowId, const QString& folder, QWidget* busy)
{
    const bool kindle = names(device, kKindle);
    if (folder.isEmpty() || (!kindle && !names(device, kSony)))
        return;
    const auto book = modDB::ReturnTheComicFromRowIDWithoutPages(rowId);
    if (!book)
        return;
    if (kindle)
        modComicHandler::CopyComicToKindle(book, folder, busy);
    else
        modComicHandler::CopyComicToSonyPR505(book, folder);
}

void DeviceBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedText::isCarriedBy(event->mimeData()))
        event->acceptProposedAction();
}

void DeviceBox::dropEvent(QDropEvent* event)
{
    if (!DraggedText::isCarriedBy(event->mimeData()))
        return;
    event->acceptProposedAction();
    // The export opens a modal window and waits on tools: it runs once the drop has ended, not
    // inside the drag's own event loop.
    QMetaObject::invokeMethod(this, &DeviceBox::DropObject, Qt::QueuedConnection);
}
