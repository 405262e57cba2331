/*
 * Tests how reports of connected e-readers reach a device box, and how text dropped on the box
 * leads to books being exported. DeviceDetection builds device roots in a temporary folder and
 * hands the detector a lister that returns the test's own volume list. Each poll runs one look on
 * a worker and sends a Kindle report, then a Sony PR505 report. Those reports reach the box either
 * through signals or by calling its slots directly, and the box's label and folder show which
 * device wins. DeviceDrop opens the database, stores text books in it and exports them into a
 * temporary Kindle's documents folder.
 */
#include "library/DeviceBox.h"
#include "library/DeviceDetector.h"

#include "HomeGuard.h"
#include "PromptGuard.h"
#include "catalogue/modDB.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// Device roots in a folder of the test's own: a Kindle folder that comes and goes and volumes,
// each a folder, that may carry a Sony PR505's marker file; the detector reports to a device box.
class DeviceDetection : public ::testing::Test
{
    QTemporaryDir m_root; // made before the detector that looks there

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // Every detector report is routed into the box, so the tests read their results from the
        // box's label and folder.
        QObject::connect(&detector, &DeviceDetector::KindleMounted, &box, &DeviceBox::KindleMounted);
        QObject::connect(&detector, &DeviceDetector::SonyPR505Mounted, &box, &DeviceBox::SonyPR505Mounted);
    }

    QString kindle() const { return m_root.filePath(QStringLiteral("Kindle")); }
    QString volume(int n) const { return m_root.filePath(QStringLiteral("volume%1").arg(n)); }

    void plugKindle(bool in)
    {
        if (in)
            ASSERT_TRUE(QDir().mkpath(kindle()));
        else
            ASSERT_TRUE(QDir(kindle()).removeRecursively());
    }
    // A mounted volume; with a Sony PR505 on it, it holds the marker file.
    void mount(int n, bool sony, const QByteArray& type = "vfat")
    {
        // mkpath also succeeds when the folders already exist, so mounting the same number again
        // only sets or clears the marker; the volume is still appended a second time.
        ASSERT_TRUE(QDir().mkpath(volume(n) + QStringLiteral("/tmp/database/cache")));
        QFile marker(volume(n) + QStringLiteral("/tmp/database/cache/media.xml"));
        if (sony)
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        else
            marker.remove();
        volumes.push_back({volume(n), type});
    }

    // One tick of the poll: a look on the worker, then its reports.
    void tick()
    {
        // The spy waits for the Kindle report because it comes first, and its wait runs the event
        // loop for up to ten seconds.
        QSignalSpy reported(&detector, &DeviceDetector::KindleMounted);
        detector.poll();
        ASSERT_TRUE(reported.wait(10000));
        QCoreApplication::processEvents(); // the Sony report follows the Kindle one
    }

    QString shown() const { return box.lblDevice->text() + QStringLiteral(" -> ") + box.deviceFolder(); }
    // The books folder sits at the volume root, not under tmp where the marker is; volume(2) gives
    // "<root>/volume2/database/media/books".
    QString sonyBooks(int n) const { return volume(n) + QStringLiteral("/database/media/books"); }

    std::vector<MountedVolume> volumes;
    // The lister reads volumes at each look on the worker, so the tests change volumes only
    // between ticks, after tick has waited for the report.
    DeviceDetector detector{kindle(),
                            [this] { return QList<MountedVolume>(volumes.begin(), volumes.end()); }};
    DeviceBox box;
};

} // namespace

// Traced: volume1 without a marker shows nothing; marked volume2 and unmarked volume3 give
// volume2's books; a Kindle folder overrides that; once it is removed, volume2 returns; marked
// volume4 takes over; an empty list clears everything.
TEST_F(DeviceDetection, KindleFirstElseTheLastVolumeWithTheSonyMarker)
{
    const QString none = QStringLiteral("Not Connected -> ");
    EXPECT_EQ(shown(), none) << "before the first tick";
    EXPECT_FALSE(box.Tag.isValid());

    mount(1, /*sony=*/false); // tmp/database/cache without media.xml
    tick();
    tick();
    EXPECT_EQ(shown(), none) << "tick after tick";

    mount(2, /*sony=*/true);
    mount(3, /*sony=*/false);
    tick();
    EXPECT_EQ(shown(), "Sony PR505 -> " + sonyBooks(2)) << "a later volume without the marker keeps it";
    tick();
    EXPECT_EQ(shown(), "Sony PR505 -> " + sonyBooks(2));

    plugKindle(true);
    tick();
    EXPECT_EQ(shown(), "Kindle -> " + kindle()) << "a Kindle goes first";

    plugKindle(false);
    tick();
    EXPECT_EQ(shown(), "Sony PR505 -> " + sonyBooks(2)) << "in the same tick as the Kindle went";

    mount(4, /*sony=*/true);
    tick();
    EXPECT_EQ(shown(), "Sony PR505 -> " + sonyBooks(4)) << "the last volume with the marker decides";

    // With no volumes and no Kindle folder, both reports are negative, so the label and Tag return
    // to their starting state.
    volumes.clear();
    tick();
    EXPECT_EQ(shown(), none);
    EXPECT_FALSE(box.Tag.isValid());
}

TEST_F(DeviceDetection, EachReportClearsOnlyItsOwnDevice)
{
    // The Sony slot gets the marker file's path, and the box derives the books folder from it, as
    // sonyBooks(1) shows.
    box.SonyPR505Mounted(true, volume(1) + QStringLiteral("/tmp/database/cache/media.xml"));
    // A negative Kindle report after a positive Sony one leaves the Sony device shown.
    box.KindleMounted(false, kindle());
    EXPECT_EQ(shown(), "Sony PR505 -> " + sonyBooks(1));

    box.KindleMounted(true, kindle());
    // A negative Sony report likewise leaves the Kindle shown.
    box.SonyPR505Mounted(false, QString());
    EXPECT_EQ(shown(), "Kindle -> " + kindle());

    box.SonyPR505Mounted(true, QString()); // no books folder can be formed: nothing changes
    EXPECT_EQ(shown(), "Kindle -> " + kindle());
}

TEST_F(DeviceDetection, OnlyVolumesThatCanBeDevicesAreLookedAt)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    // Read, write and execute for everyone plus the sticky bit, as shared scratch folders have; on
    // ext4 this is rejected.
    std::filesystem::permissions(shared.path().toStdString(),
                                 std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    QTemporaryDir open; // a FAT volume mounted for everyone
    ASSERT_TRUE(open.isValid());
    // The same open permissions without the sticky bit, on vfat, are accepted.
    std::filesystem::permissions(open.path().toStdString(), std::filesystem::perms::all);
    struct Case
    {
        QString root;
        QByteArray type;
        bool device;
    };
    // Disk types used by removable media pass, while network, memory and kernel file systems, the
    // root folder and an empty root fail.
    const Case cases[] = {
        {"/", "ext4", false},         {volume(1), "vfat", true},        {volume(1), "exfat", true},
        {volume(1), "fuseblk", true}, {volume(1), "nfs", false},        {volume(1), "nfs4", false},
        {volume(1), "cifs", false},   {volume(1), "fuse.sshfs", false}, {volume(1), "tmpfs", false},
        {volume(1), "proc", false},   {shared.path(), "ext4", false},   {open.path(), "vfat", true},
        {QString(), "vfat", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceDetector::mayHoldDevice({c.root, c.type}), c.device)
            << c.root.toStdString() << " " << c.type.data();

    // A marker on an nfs volume must not produce a Sony report.
    mount(1, /*sony=*/true, "nfs");
    tick();
    EXPECT_EQ(box.lblDevice->text(), QStringLiteral("Not Connected"))
        << "the marker on a network volume is not looked at";
}

TEST_F(DeviceDetection, AVolumeThatDoesNotAnswerHoldsUpNeitherTheWindowNorTheNextLooks)
{
    std::atomic<bool> answer = false;
    std::atomic<int> looks = 0;
    // The lister counts its calls and spins until answer is set, standing in for a volume that
    // does not respond.
    DeviceDetector slow(kindle(), [&] {
        ++looks;
        while (!answer)
            std::this_thread::yield();
        return QList<MountedVolume>();
    });
    QSignalSpy reported(&slow, &DeviceDetector::SonyPR505Mounted);

    // None of the three polls blocks the test thread; the later two find a look already running.
    slow.poll(); // returns while the look waits
    slow.poll();
    slow.poll();
    answer = true;
    ASSERT_TRUE(reported.wait(10000));
    EXPECT_EQ(looks, 1) << "no second look starts while one waits";
    // The lister returns no volumes, so the Sony report is negative.
    EXPECT_EQ(reported.first().at(0).toBool(), false);
}

namespace {
// A library with text books and a Kindle of the test's own.
class DeviceDrop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modDB::InitDB();
        ASSERT_TRUE(modDB::isConnected());
        // The documents folder is where exported books must land.
        ASSERT_TRUE(QDir().mkpath(m_kindle.path() + QStringLiteral("/documents")));
    }
    void TearDown() override
    {
        // Objects queued for deferred deletion are destroyed before the database connection
        // closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modDB::TheDB().close();
    }

    // Writes a file whose contents are its own name, such as "<home>/a.txt" containing "a.txt",
    // and returns the new Comics row's id.
    int addTextBook(const QString& name)
    {
        const QString file = m_home.path() + QLatin1Char('/') + name;
        QFile text(file);
        EXPECT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(name.toUtf8());
        QSqlQuery q(modDB::TheDB());
        q.prepare(QStringLiteral("Insert into Comics (Name,FullPath) Values (?,?)"));
        q.addBindValue(name);
        q.addBindValue(file);
        EXPECT_TRUE(q.exec());
        return q.lastInsertId().toInt();
    }

    QStringList documents() const
    {
        // Files only, sorted by name, so the export check does not depend on copy order.
        return QDir(m_kindle.path() + QStringLiteral("/documents")).entryList(QDir::Files, QDir::Name);
    }

    HomeGuard m_home;
    PromptGuard m_prompt;
    QTemporaryDir m_kindle;
    DeviceBox box;
};
} // namespace

TEST_F(DeviceDrop, DroppedTextAsksForAnExportOnceTheDropHasEnded)
{
    QSignalSpy dropped(&box, &DeviceBox::DropObject);
    // Each drop sends an enter event and then the drop itself; DropObject must come only after
    // processEvents, not while the drop is being handled.
    const auto drop = [&](QMimeData* data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &event);
        EXPECT_TRUE(dropped.isEmpty()) << "not inside the drop";
        QCoreApplication::processEvents();
    };
    QMimeData text;
    text.setText(QStringLiteral("1"));
    QMimeData picture;
    picture.setImageData(QImage(4, 4, QImage::Format_RGB32));

    QMimeData files; // Qt's hasText() holds for these, though no text is dragged
    files.setUrls({QUrl::fromLocalFile(m_home.path())});
    // This confirms the premise, so the files case really tests that a list of URLs is not taken
    // for text.
    ASSERT_TRUE(files.hasText());

    drop(&picture);
    drop(&files);
    EXPECT_EQ(dropped.size(), 0) << "no text, no export";
    drop(&text);
    // Only the plain text "1" leads to an export request.
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_TRUE(box.acceptDrops());
}

TEST_F(DeviceDrop, TheBooksGoInTurnToTheDeviceShown)
{
    const QList<int> books = {addTextBook(QStringLiteral("a.txt")), addTextBook(QStringLiteral("b.txt")),
                              addTextBook(QStringLiteral("c.txt"))};

    // Without a mounted device the export copies nothing.
    box.exportBooks(books);
    EXPECT_TRUE(documents().isEmpty()) << "nothing goes while no device is connected";

    box.KindleMounted(true, m_kindle.path());
    box.exportBooks(books);
    EXPECT_EQ(documents(), QStringList({"a.txt", "b.txt", "c.txt"}));
    // The progress bar is hidden again once exportBooks returns, and the copies raise no prompts.
    EXPECT_TRUE(box.progSync->isHidden());
    EXPECT_TRUE(m_prompt.shown.isEmpty()) << m_prompt.shown.join('\n').toStdString();
}
