#pragma once

#include "catalogue/ToolRunner.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// The room an archive needs, checked before an outside tool unpacks it. A book of a few megabytes
// can declare gigabytes of pages (a bomb), and the tool would write them all into the data
// folder's volume until it is full. The tool's own listing tells what the archive declares; the
// program's ZIP library makes the same check itself before it extracts. What the archive declares
// then bounds what the tool may write: a member that inflates past its declared size is damage,
// the tool is stopped there and the book is refused, as one too large for its disk is.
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

    // What a listing declares: the unpacked total and the largest member, -1 when it holds no total.
    struct Declared
    {
        qint64 total = -1;
        qint64 largest = -1; // never beyond the total; the total itself when no member's size is read
        // Each member's size by its path as the listing names it; empty where the tool's member
        // lines are not read. A page that a failed run of the tool left is held to it.
        QHash<QString, qint64> members;
    };

    // Lists the archive and compares its declared unpacked total with the space free in the
    // folder's volume; gives what it declares when the tool may unpack it. A total beyond the free
    // space is refused with a message giving both sizes. An archive the tool cannot list is refused
    // without one: the tool could not unpack it either, and the next tool gets its turn.
    static std::optional<Declared> admits(Lister lister, const QString& program, const QString& archive,
                                          const QString& folder);
    // What a tool unpacking the archive may write: no file past the largest declared member, the
    // declared total and a small margin in all.
    static WriteBound boundFor(const Declared& declared);

    // Refuses an archive whose unpacking wrote past what it declares: a member that the ZIP
    // library found inflating past its declared size, or a tool's run stopped at its bound. The
    // log tells why, with the sizes.
    static void refuseMemberPastSize(const QString& archive, const QString& member, qint64 declaredSize);
    static void refuseOverrun(const QString& archive, const Declared& declared, const ToolResult& run);

    // How many archives have been refused for their size in this run. A book refused by one tool is
    // as large to every other, and one refused as damaged would only write more through another,
    // so the loader offers it to no second tool.
    static int refusals();

    // From `unzip -Z`'s member lines and summary line; from the member lines of `unrar l` and the
    // totals line after its last rule; from the member sizes of `bsdtar -tvf`. The members' names
    // are read from the listings of unzip and unrar, whose failed runs can count.
    static Declared unzipSizes(const QByteArray& listing);
    static Declared unrarSizes(const QByteArray& listing);
    static Declared bsdtarSizes(const QByteArray& listing);

    // Bytes free for the user in the folder's volume, negative when unknown. Tests put a fixed
    // figure in place of the real volume's; an empty function restores it.
    using FreeSpace = std::function<qint64(const QString& folder)>;
    static void setFreeSpace(FreeSpace freeSpace);
};
