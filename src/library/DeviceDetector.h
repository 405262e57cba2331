#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// One mounted volume as the device scan sees it.
struct MountedVolume
{
    QString rootPath;
    QByteArray fileSystemType;
};

// What one look for devices found.
struct DeviceScan
{
    bool kindle = false; // the Kindle's folder is there
    QString sonyMarker;  // the Sony PR505's marker file on the last volume holding one; empty for none
};

// Looks for e-book reader devices: a Kindle at a fixed path first, and only without it a Sony
// PR505, a mounted volume holding tmp/database/cache/media.xml. Every look runs on a worker thread,
// as listing the volumes waits on each of them, and one that has stopped answering (a dead network
// mount) must not hold up the window; while a look is still waiting, the next ones are skipped.
class DeviceDetector : public QObject
{
    Q_OBJECT
public:
    using VolumeLister = std::function<QList<MountedVolume>()>;

    // Where a Kindle is mounted, on every platform.
    static const QString kKindlePath;

    // Looks at kKindlePath and the volumes QStorageInfo lists.
    explicit DeviceDetector(QObject* parent = nullptr);
    DeviceDetector(QString kindlePath, VolumeLister volumes, QObject* parent = nullptr);

    // QStorageInfo's mounted volumes with their file-system types.
    static QList<MountedVolume> mountedVolumes();
    // Whether a device may be on a volume: not the root file system, whose world-writable /tmp would
    // let anyone fake one; not a network, memory or system file system; not a shared temporary
    // folder (world-writable and sticky).
    static bool mayHoldDevice(const MountedVolume& volume);

    // One look, on the calling thread.
    static DeviceScan scan(const QString& kindlePath, const VolumeLister& volumes);
    // Starts a look on a worker unless the last one has not ended; its reports follow when it ends.
    void poll();
    // Reports what a look found: the Kindle first, and only without it the Sony PR505.
    void report(const DeviceScan& found);

signals:
    void KindleMounted(bool mounted, const QString& kindleFolder);
    // A Sony PR505 is on some volume (mounted, with the marker file), or on none.
    void SonyPR505Mounted(bool mounted, const QString& marker);

private:
    const QString m_kindlePath;
    const VolumeLister m_volumes;
    QFutureWatcher<DeviceScan> m_look;
};
