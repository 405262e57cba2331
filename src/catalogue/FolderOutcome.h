#pragma once

#include <QString>

// What became of a book's work folder as a load made it ready, and why, in one value: made afresh
// with the copy of the book file in it, kept as a reader shows it, or what stood in the way, with
// its reason. The copy (BookFileCopy), the folder (WorkFolder), the loaders and the book's record
// (theComic) carry it whole and ask it the same questions, so a new way for a load to fail is one
// more kind here, never one more field beside the others.
class FolderOutcome
{
public:
    enum class Kind
    {
        Made,          // made afresh, with the copy of the book file where one was asked for
        Kept,          // in use by a reader, and kept as it is
        NotMade,       // not made afresh (a read-only data folder), with the system's reason if it gave one
        CopyFailed,    // made afresh, but the book file could not be copied into it (a full disk)
        BookNotOpened, // made afresh, but the book file itself did not open: it is gone, or the system
                       // refuses it
        Refused,       // the book is refused: no regular file stands at its path, or its file changed
        Stopped,       // stopped, as the program quits or the work in the folder is cancelled
    };

    // Nothing made, and nothing said of why: what a book's record holds before a loader tells.
    FolderOutcome() = default;
    explicit FolderOutcome(Kind kind, QString reason = {});

    Kind kind() const { return m_kind; }
    // Why, in the system's words or the refusal's; empty for a folder made or kept.
    const QString& reason() const { return m_reason; }

    // Whether the folder was made afresh, its copy there or not.
    bool madeAfresh() const;
    // Whether the folder stands ready for work in it: made afresh (its copy perhaps missing) or kept.
    bool ready() const;
    // Whether no other loader of the load is tried: the fault is the book's (it is refused, or its
    // file did not open), and each would meet it again.
    bool endsTheLoad() const;
    // Whether a loader goes on to unpack what the folder holds: it is ready, and nothing ends the load.
    bool loaderGoesOn() const;
    // Why the program left the loaders nothing to unpack, for the message of a reader's load: "its
    // work folder could not be made: " or "its copy into its work folder failed: " and the reason.
    // Empty for any other outcome, and for a folder not made where the system gave no reason.
    QString whyNothingToUnpack() const;
    // What happened, for whoever tells why a book has no pages: whyNothingToUnpack's words, or "its
    // book file did not open: " or "it was refused: " and the reason. Empty for a folder made or
    // kept, for a stop (which its caller tells of), and where no reason was given.
    QString what() const;

private:
    Kind m_kind = Kind::NotMade;
    QString m_reason;
};
