#include "identity/HomeVariable.h"

#include "catalogue/DataFolder.h"
#include "identity/ShownName.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>

#include <unistd.h>

namespace HomeVariable {

namespace {

bool decodes(const QByteArray& bytes)
{
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

const QString kNotUtf8 =
    QStringLiteral("its name is not UTF-8, and Quarvel names the files of its data folder "
                   "in UTF-8. Start Quarvel with a HOME whose name is UTF-8.");

QString cannotUse(const QByteArray& home, const QString& why)
{
    return QStringLiteral("Quarvel cannot use HOME, %1: %2").arg(ShownName::of(home), why);
}

// Why the run has no HOME, where none is set and the user's entry in the user database (none where
// it has none) gives none.
QString noHome(uid_t user, const std::optional<UserNames::Known>& entry)
{
    const QString none =
        entry ? QStringLiteral("gives %1 no home").arg(ShownName::of(UserNames::named(user, entry)))
              : QStringLiteral("knows no user of uid %1 to take it from").arg(user);
    return QStringLiteral("Quarvel has no HOME: HOME is empty or not set, and the user database %1. Start "
                          "Quarvel with HOME set.")
        .arg(none);
}

class NothingJudged : public WayWalk::Steps
{
    void stands(const QByteArray&, const struct stat&) override {}
    void looksInto(const QByteArray&, const struct stat&, const QByteArray&, bool) override {}
};

// Where the walk of the data folder's way led HOME, named with no link and no `.` or `..`, or why it
// leads nowhere.
QByteArray ledTo(const WayWalk& walk, QString& why)
{
    if (!walk.folder().isEmpty())
        return walk.folder();
    switch (walk.end()) {
    case WayWalk::End::Reached:
        return walk.reached();
    case WayWalk::End::Missing:
        // What is missing may be made later, where no `.` or `..` follows it.
        if (!walk.rest().contains(".") && !walk.rest().contains(".."))
            return (QByteArrayList{walk.missing()} + walk.rest()).join('/');
        why = QStringLiteral("the way to it leads through %1, which is not there. Start Quarvel with "
                             "a HOME that is there.")
                  .arg(ShownName::of(walk.missing()));
        return {};
    case WayWalk::End::BelowAFile:
        why = QStringLiteral("the way to it leads through %1, which is not a folder. Start Quarvel with "
                             "another HOME.")
                  .arg(ShownName::of(walk.reached()));
        return {};
    case WayWalk::End::Loops:
        why = QStringLiteral("the way to it leads through more links than the system follows. Start "
                             "Quarvel with another HOME.");
        return {};
    case WayWalk::End::FromAnUnnamedFolder:
        why = QStringLiteral("it starts at the current folder, which the system cannot name. Start Quarvel "
                             "from another folder, or with a HOME that starts with /.");
        return {};
    case WayWalk::End::Changed:
        break;
    }
    why = QStringLiteral("the way to it changed while it was read. Start Quarvel again.");
    return {};
}

// Makes HOME one, the walk of its data folder's way made only where it is needed.
QString makeOne(const std::function<WayWalk()>& walk)
{
    const QByteArray home = qgetenv("HOME");
    // Only a `..` reads otherwise as text than the system reads it: after a link, it leads above
    // where the link led, and one that leads above `/` stays in the text, where the system takes it
    // as `/`.
    if (!home.split('/').contains("..")) {
        const QString text = QFile::decodeName(home);
        const QString cleaned = QDir::cleanPath(text);
        if (cleaned != text)
            qputenv("HOME", QFile::encodeName(cleaned));
        return {};
    }
    QString why;
    const QByteArray one = ledTo(walk(), why);
    if (!why.isEmpty())
        return cannotUse(home, why);
    if (!decodes(one))
        return cannotUse(home, QStringLiteral("it leads to %1, and ").arg(ShownName::of(one)) + kNotUtf8);
    qputenv("HOME", one);
    return {};
}

} // namespace

QString take(const Accounts& accounts)
{
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        const uid_t own = ::geteuid();
        const std::optional<UserNames::Known> user = accounts.user(own);
        if (!user || user->home.isEmpty())
            return noHome(own, user);
        home = user->home;
        qputenv("HOME", home);
    }
    if (!decodes(home))
        return cannotUse(home, kNotUtf8);
    return {};
}

QByteArray dataFolderWay()
{
    return qgetenv("HOME") + '/' + QFile::encodeName(QDir(modDB::dataFolderPath()).dirName());
}

QString makeOne(const WayWalk& walked)
{
    return makeOne([&walked] { return walked; });
}

QString makeOne()
{
    return makeOne([] {
        NothingJudged nothing;
        return WayWalk(dataFolderWay(), nothing);
    });
}

} // namespace HomeVariable
