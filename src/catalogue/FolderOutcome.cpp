/*
 * Answers the questions the loaders ask of a work folder's outcome, each from its kind alone, and
 * words the reason for the user by putting before it what happened.
 */
#include "catalogue/FolderOutcome.h"

#include <utility>

FolderOutcome::FolderOutcome(Kind kind, QString reason) : m_kind(kind), m_reason(std::move(reason)) {}

bool FolderOutcome::madeAfresh() const
{
    // CopyFailed and BookNotOpened still count as made afresh, because the folder was made before
    // the copy or the open failed.
    return m_kind == Kind::Made || m_kind == Kind::CopyFailed || m_kind == Kind::BookNotOpened;
}

bool FolderOutcome::ready() const
{
    return madeAfresh() || m_kind == Kind::Kept;
}

bool FolderOutcome::endsTheLoad() const
{
    return m_kind == Kind::Refused || m_kind == Kind::BookNotOpened;
}

bool FolderOutcome::loaderGoesOn() const
{
    return ready() && !endsTheLoad();
}

QString FolderOutcome::whyNothingToUnpack() const
{
    // Only the program's own failures give text here; a refusal or an unopened book file is the
    // book's fault and yields empty.
    return m_kind == Kind::NotMade || m_kind == Kind::CopyFailed ? what() : QString();
}

QString FolderOutcome::what() const
{
    if (m_reason.isEmpty())
        return {};
    switch (m_kind) {
    case Kind::NotMade:
        return QStringLiteral("its work folder could not be made: ") + m_reason;
    case Kind::CopyFailed:
        return QStringLiteral("its copy into its work folder failed: ") + m_reason;
    case Kind::BookNotOpened:
        return QStringLiteral("its book file did not open: ") + m_reason;
    case Kind::Refused:
        return QStringLiteral("it was refused: ") + m_reason;
    case Kind::Made:
    case Kind::Kept:
    case Kind::Stopped:
        break;
    }
    return {};
}
