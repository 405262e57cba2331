#pragma once

#include "controls/tolGroupBox.h"

#include <QList>
#include <QString>

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QProgressBar;

// The library window's device box: it names the connected e-book reader device in lblDevice
// ("Kindle", "Sony PR505" or "Not Connected") and keeps in its Tag the device's folder that
// receives books (empty for none). Dragged text dropped on it asks for an export.
class DeviceBox : public tolGroupBox
{
    Q_OBJECT
public:
    explicit DeviceBox(QWidget* parent = nullptr);

    QLabel* lblDevice = nullptr;
    QProgressBar* progSync = nullptr; // shown while a Kindle export runs

    // The device reports. Each sets its own device when mounted, and when not mounted clears only
    // its own device's state.
    void KindleMounted(bool mounted, const QString& kindleFolder);
    // The books folder is database/media/books on the marker file's volume, the marker being
    // tmp/database/cache/media.xml there.
    void SonyPR505Mounted(bool mounted, const QString& marker);

    // The folder the box holds; empty when no device is connected.
    QString deviceFolder() const;

    // Exports the books of these rows, one after another, to the device the box shows now, each to
    // the folder the box holds at its turn; a book whose turn comes while the box holds no folder
    // (the device went away meanwhile) stays. Nothing goes while no device is connected.
    void exportBooks(const QList<int>& rowIds);
    // Exports the book of one row to the device named ("Kindle" or "Sony PR505", letter case
    // ignored) into the folder given; busy spins while a Kindle export runs. Another name, no
    // folder or a row without a book exports nothing.
    static void exportBook(const QString& device, int rowId, const QString& folder, QWidget* busy);

signals:
    // Dragged text was dropped on the box; raised once the drop has ended.
    void DropObject();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void grpDevice_Open();
    void showDevice(const QString& name, const QString& folder);
};
