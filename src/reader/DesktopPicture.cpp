#include "reader/DesktopPicture.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/DataFolder.h"
#include "catalogue/NativePath.h"
#include "catalogue/OwnerOnly.h"
#include "catalogue/RecursiveDeleter.h"
#include "catalogue/ToolRunner.h"
#include "catalogue/WholeFile.h"
#include "reader/DesktopCalls.h"
#include "reader/Win32Stuff.h"
#include "reader/mySetDesktopThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DesktopPicture {

namespace {

// Removes whatever stands at path unless it is a real folder (a link is removed as a link), then
// makes the folder; true when a real folder stands there.
bool makeRealFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (folder.isSymLink() || (folder.exists() && !folder.isDir()))
        RecursiveDeleter().runWithRetries(NativePath::fromQString(path), kClearTries);
    OwnerOnly::makeFolder(path);
    const QFileInfo made(path);
    return made.isDir() && !made.isSymLink();
}

// Copies the page file into the Background folder under its own name; the copy's path, or empty.
QString copyIntoBackground(const QString& pageFile)
{
    const QString folder = modDB::backgroundFolderPath();
    if (!makeRealFolder(folder)) {
        qCWarning(lcReader) << "Desktop picture not set: no folder" << folder;
        return {};
    }
    const QString copy = QDir(folder).filePath(QFileInfo(pageFile).fileName());
    // A folder at the copy's name would refuse the copy; anything else there, a link too, is
    // replaced by it.
    const QFileInfo old(copy);
    if (old.isDir() && !old.isSymLink())
        RecursiveDeleter().runWithRetries(NativePath::fromQString(copy), kClearTries);
    const QString failure = WholeFile::copyOver(pageFile, copy);
    if (failure.isEmpty())
        return copy;
    qCWarning(lcReader) << "Desktop picture not set: cannot copy" << pageFile << "to" << copy << failure;
    return QString();
}

// The GNOME desktop reads its picture from this setting.
void setGnomeDesktop(const QString& picture)
{
    const ToolResult run =
        ToolRunner::current().run(QStringLiteral("gconftool-2"),
                                  {QStringLiteral("-t"), QStringLiteral("str"), QStringLiteral("--set"),
                                   QStringLiteral("/desktop/gnome/background/picture_filename"), picture},
                                  QString(), ToolTimeouts::kDesktopPicture);
    if (!run.exitedCleanly())
        qCWarning(lcReader) << "Desktop picture not set:" << run.reason();
}

void setDesktop(const QString& copy, Platform platform)
{
    const QString picture = QFileInfo(copy).absoluteFilePath();
    switch (platform) {
    case Platform::Windows:
        Win32Stuff::DesktopWallpaper(picture);
        break;
    case Platform::Linux:
        setGnomeDesktop(picture);
        break;
    case Platform::MacOSX: {
        auto* thread = new mySetDesktopThread;
        thread->theFile = picture;
        thread->start();
        break;
    }
    }
}

} // namespace

void SetPageAsBackground(const QString& pageFile, Platform platform)
{
    const QString copy = BackgroundWork::run([pageFile] {
        const QString made = copyIntoBackground(pageFile);
        if (!made.isEmpty())
            ClearBGFolder(made);
        return made;
    });
    if (!copy.isEmpty())
        setDesktop(copy, platform);
}

void ClearBGFolder(const QString& keep)
{
    const QDir folder(modDB::backgroundFolderPath());
    const QString kept = QFileInfo(keep).fileName();
    const auto names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name == kept)
            continue;
        if (!RecursiveDeleter().runWithRetries(NativePath::fromQString(folder.filePath(name)), kClearTries))
            qCWarning(lcReader) << "Older desktop picture left:" << folder.filePath(name);
    }
}

void SetTheDesktop(const QVariantList& parameters)
{
    QVariantList script;
    for (const QVariant& value : parameters)
        script << (value.typeId() == QMetaType::Int ? value : QVariant(value.toString()));
    DesktopCalls::current().runScript(kDesktopScript, script);
}

} // namespace DesktopPicture
