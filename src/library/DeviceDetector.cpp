#include "library/DeviceDetector.h"

#include "catalogue/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace {

// File systems no device is mounted with: the kernel's own, memory-backed ones, images, and the
// network ones, whose volumes can stop answering. A look reads this on a worker that nothing waits
// for, not even the exit, so it is constant data that no exit destroys: a set built at run time
// would be destroyed with the program's other statics while a look may still read it.
constexpr auto kNotDeviceFileSystems = std::to_array<std::string_view>({
    "autofs",    "binfmt_misc", "bpf",     "cgroup",     "cgroup2",   "configfs", "debugfs", "devpts",
    "devtmpfs",  "efivarfs",    "fusectl", "hugetlbfs",  "mqueue",    "nsfs",     "overlay", "proc",
    "pstore",    "ramfs",       "rootfs",  "securityfs", "selinuxfs", "squashfs", "sysfs",   "tmpfs",
    "tracefs",   "rpc_pipefs",  "9p",      "afs",        "ceph",      "cifs",     "coda",    "davfs",
    "glusterfs", "ncpfs",       "nfs",     "nfs4",       "smb3",      "smbfs",
});
static_assert(std::is_trivially_destructible_v<decltype(kNotDeviceFileSystems)>);

bool isNotDeviceFileSystem(const QByteArray& type)
{
    const std::string_view name(type.constData(), std::size_t(type.size()));
    return std::find(kNotDeviceFileSystems.begin(), kNotDeviceFileSystems.end(), name) !=
           kNotDeviceFileSystems.end();
}

// A folder anyone may fill, as /tmp is.
bool isSharedTemporaryFolder(const QString& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms perms = fs::status(NativePath::fromQString(folder), ec).permissions();
    return !ec && (perms & fs::perms::others_write) != fs::perms::none &&
           (perms & fs::perms::sticky_bit) != fs::perms::none;
}

// The looks' own threads, never waited for: a look stuck on a dead volume must not hold up the
// program's exit either.
QThreadPool& lookers()
{
    static auto* pool = new QThreadPool;
    return *pool;
}

} // namespace

const QString DeviceDetector::kKindlePath = QStringLiteral("/media/Kindle");

DeviceDetector::DeviceDetector(QObject* parent) : DeviceDetector(kKindlePath, mountedVolumes, parent) {}

DeviceDetector::DeviceDetector(QString kindlePath, VolumeLister volumes, QObject* parent)
    : QObject(parent), m_kindlePath(std::move(kindlePath)), m_volumes(std::move(volumes))
{
    connect(&m_look, &QFutureWatcher<DeviceScan>::finished, this, [this] {
        // Only a look that has ended: waiting here for one still running would block the window.
        if (m_look.isFinished())
            report(m_look.result());
    });
}

QList<MountedVolume> DeviceDetector::mountedVolumes()
{
    QList<MountedVolume> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        volumes.append({volume.rootPath(), volume.fileSystemType()});
    return volumes;
}

bool DeviceDetector::mayHoldDevice(const MountedVolume& volume)
{
    if (volume.rootPath.isEmpty() || QDir::cleanPath(volume.rootPath) == QLatin1String("/"))
        return false;
    const QByteArray type = volume.fileSystemType.toLower();
    // FUSE file systems run in a user's process and are mostly network or virtual ones; a disk
    // read through FUSE (NTFS, exFAT) shows as fuseblk.
    if (type.startsWith("fuse") && type != "fuseblk")
        return false;
    if (isNotDeviceFileSystem(type))
        return false;
    return !isSharedTemporaryFolder(volume.rootPath);
}

DeviceScan DeviceDetector::scan(const QString& kindlePath, const VolumeLister& volumes)
{
    DeviceScan found;
    if (QFileInfo::exists(kindlePath)) {
        found.kindle = true;
        return found;
    }
    for (const MountedVolume& volume : volumes()) {
        if (!mayHoldDevice(volume))
            continue;
        const QString marker = QDir(volume.rootPath).filePath(QStringLiteral("tmp/database/cache/media.xml"));
        if (QFileInfo::exists(marker))
            found.sonyMarker = marker;
    }
    return found;
}

void DeviceDetector::poll()
{
    if (m_look.isRunning())
        return;
    m_look.setFuture(QtConcurrent::run(&lookers(), &DeviceDetector::scan, m_kindlePath, m_volumes));
}

void DeviceDetector::report(const DeviceScan& found)
{
    if (found.kindle) {
        emit KindleMounted(true, m_kindlePath);
        return;
    }
    emit KindleMounted(false, m_kindlePath);
    emit SonyPR505Mounted(!found.sonyMarker.isEmpty(), found.sonyMarker);
}
