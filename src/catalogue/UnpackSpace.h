#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The room an archive needs, checked before an outside tool unpacks it. A book of a few megabytes
// can declare gigabytes of pages (a bomb), and the tool would write them all into the data
// folder's volume until it is full. The tool's own listing tells what the archive declares; the
// program's ZIP library makes the same check itself before it extracts.
class UnpackSpace
{
public:
    // The tools whose listing is read, each by the program that would unpack the archive.
    enum class Lister
    {
        Unzip,
        Unrar,
        Bsdtar
    };

    // Lists the archive and compares its declared unpacked total with the space free in the
    // folder's volume. True when the tool may unpack it. A total beyond the free space is refused
    // with a message giving both sizes. An archive the tool cannot list is refused without one:
    // the tool could not unpack it either, and the next tool gets its turn.
    static bool admits(Lister lister, const QString& program, const QString& archive, const QString& folder);

    // How many archives have been refused for their size in this run. A book refused by one tool is
    // as large to every other, so the loader offers it to no second tool.
    static int refusals();

    // The declared unpacked total in `unzip -Zt`'s summary line, or in the totals line after the
    // last rule of `unrar l`, or the sum of the member sizes of `bsdtar -tvf`; -1 when the listing
    // holds none.
    static qint64 unzipTotal(const QByteArray& listing);
    static qint64 unrarTotal(const QByteArray& listing);
    static qint64 bsdtarTotal(const QByteArray& listing);

    // Bytes free for the user in the folder's volume, negative when unknown. Tests put a fixed
    // figure in place of the real volume's; an empty function restores it.
    using FreeSpace = std::function<qint64(const QString& folder)>;
    static void setFreeSpace(FreeSpace freeSpace);
};
