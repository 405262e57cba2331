// The library window's device box and device list: the box's making, its poll and its drop; the
// list's opening, painting, pointer, drags and drops, built on the collections list's ways.
#include "library/frmMain.h"

#include "controls/LibraryPrefs.h"
#include "library/DeviceBox.h"
#include "library/DeviceDetector.h"
#include "library/DraggedText.h"
#include "library/ListCellDelegate.h"
#include "library/ListRows.h"

#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>

#include <functional>

using namespace ListRows;

// ---- The device box

// The device list and the device box, left of the left edge at every size.
void frmMain::createDeviceBox(QWidget* area)
{
    listDevices = prepareList(new QListWidget(area), "listDevices", QRect(-166, 462, 123, 28));
    lock(listDevices, Qt::LeftEdge | Qt::BottomEdge);

    grpDevice = new DeviceBox(area);
    grpDevice->setGeometry(-144, 345, 123, 41);
    lock(grpDevice, Qt::LeftEdge | Qt::BottomEdge);
    connect(grpDevice, &DeviceBox::DropObject, this, &frmMain::grpDevice_DropObject);
    m_devices = new DeviceDetector(this);
    connect(m_devices, &DeviceDetector::KindleMounted, grpDevice, &DeviceBox::KindleMounted);
    connect(m_devices, &DeviceDetector::SonyPR505Mounted, grpDevice, &DeviceBox::SonyPR505Mounted);
}

void frmMain::timeKindle_Action()
{
    m_devices->poll();
}

void frmMain::grpDevice_DropObject()
{
    grpDevice->exportBooks(selectedBookRowIds());
}

// ---- The device list

void frmMain::listDevices_Open()
{
    CategoryDragOverListIndex = -1;
    CategoryMouseOverListIndex = -1;
    m_devicesEvents = std::make_unique<ListEventFilter>(
        listDevices, ListEventFilter::Handlers{
                         .MouseMove = std::bind_front(&frmMain::listDevices_MouseMove, this),
                         .MouseExit = std::bind_front(&frmMain::listDevices_MouseExit, this),
                         .DragOver = std::bind_front(&frmMain::listDevices_DragOver, this),
                         .DropObject = std::bind_front(&frmMain::listDevices_DropObject, this),
                     });
    m_devicesEvents->rows()->installEventFilter(this);
    listDevices->setItemDelegate(
        new ListCellDelegate(std::bind_front(&frmMain::listDevices_CellBackgroundPaint, this),
                             std::bind_front(&frmMain::listDevices_CellTextPaint, this), listDevices));
    connect(listDevices, &QListWidget::currentRowChanged, this, &frmMain::listDevices_Change);
}

bool frmMain::listDevices_CellBackgroundPaint(QPainter& g, QSize cell, int row, int)
{
    if (!modPrefs::prefUseCustomCollection)
        return false;
    paintRowBackground(g, cell, row == listDevices->currentRow());
    return true;
}

bool frmMain::listDevices_CellTextPaint(QPainter& g, int row, int, int, int)
{
    if (!modPrefs::prefUseCustomCollection)
        return false;
    paintRowText(g, listDevices->item(row)->text(), row == listDevices->currentRow(), 15);
    return true;
}

bool frmMain::listDevices_DragOver(int x, int y)
{
    return trackDrag(listDevices, x, y);
}

void frmMain::listDevices_MouseMove(int x, int y)
{
    trackPointer(listDevices, rowAt(listDevices, x, y));
}

void frmMain::listDevices_MouseExit()
{
    trackPointer(listDevices, -1);
}

void frmMain::listDevices_Change()
{
    // A device row's selection leads nowhere.
}

void frmMain::listDevices_DropObject(const QMimeData* drop)
{
    if (!DraggedText::isCarriedBy(drop) || listDevices->count() == 0)
        return;
    const QListWidgetItem* first = listDevices->item(0);
    const QString device = first->text();
    const QString folder = first->data(Qt::UserRole).toString();
    // Unlike the device box, the list reads the book from the dragged text: a row id.
    const int rowId = drop->text().trimmed().toInt();
    // The export opens a modal window and waits on tools: not inside the drag's own event loop.
    QMetaObject::invokeMethod(
        this,
        [this, device, rowId, folder] { DeviceBox::exportBook(device, rowId, folder, grpDevice->progSync); },
        Qt::QueuedConnection);
}
