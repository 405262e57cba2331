#include "../catalogue/CatalogueTestSupport.h"
#include "AddToAcl.h"
#include "DroppingDisplay.h"
#include "NumberedPdf.h"
#include "OwnedOtherwise.h"
#include "ToolRuns.h"

#include "app/App.h"
#include "catalogue/DataFolder.h"
#include "catalogue/PdfPageRender.h"
#include "catalogue/UserNames.h"
#include "catalogue/modComicHandler.h"
#include "catalogue/theComic.h"
#include "identity/DataFolderUser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// A run as the superuser in another user's data folder is that user. The change of identity cannot
// be undone in a test program, so each run is a child of this one, started as the superuser, judged
// by what it leaves and by what its outside tools (stand-ins that record who runs them) say.

namespace {

// What the child is given: the HOME it runs in; the folder holding its books, where that is not its
// HOME; the folder where each run of a stand-in tool records who ran it; and, where the data folder's
// owner plays foul, the superuser's folder that the stand-ins put links to before they run the real
// tool.
constexpr char kChildHome[] = "QUARVEL_TEST_SUPERUSER_HOME";
constexpr char kChildBooks[] = "QUARVEL_TEST_SUPERUSER_BOOKS";
// Set where the child waits, once it has opened its books, for a line on its input before it quits.
constexpr char kChildHeld[] = "QUARVEL_TEST_SUPERUSER_HELD";
// Set where the child starts with no HOME, as a service's run does (its books still in the HOME
// given).
constexpr char kChildHomeless[] = "QUARVEL_TEST_SUPERUSER_HOMELESS";
constexpr char kRecords[] = "QUARVEL_TEST_TOOL_RECORDS";
constexpr char kPlantsTo[] = "QUARVEL_TEST_PLANTS_TO";

constexpr uid_t kNobody = 65534;
// A user id the system has no name for.
constexpr uid_t kNameless = 4242;

// The child's books in its HOME, opened as a reader opens them, each through an outside tool: a RAR
// book unpacked by unrar, a PDF book whose first page GhostScript renders.
constexpr char kRarBook[] = "Book.cbr";
constexpr char kPdfBook[] = "Book.pdf";

// The built program.
const QString kProgram = QStringLiteral(QUARVEL_BINARY_DIR "/bin/Quarvel");

void openThroughItsTool(const QString& file, int row)
{
    auto book = std::make_shared<theComic>();
    book->File = file;
    book->dbRowID = row;
    book = modComicHandler::LoadComicFile(book, /*importFlag=*/false);
    if (book && book->BookType == BookTypePDF && !book->Pages.empty())
        PdfPageRender::ensure(book->File, book->Pages.front()->TheFile);
}

} // namespace

// Runs only as the child of a SuperuserRun test: starts the program as it starts, says who it is,
// opens its books and quits, then says whether it started and what it told the user.
TEST(SuperuserChild, StartsOpensItsBooksAndQuits)
{
    if (qEnvironmentVariableIsEmpty(kChildHome))
        GTEST_SKIP() << "run by the SuperuserRun tests";
    const QString home = qEnvironmentVariable(kChildHome);
    const QDir books(qEnvironmentVariable(kChildBooks, home));
    if (qEnvironmentVariableIsSet(kChildHomeless))
        qunsetenv("HOME");
    else
        qputenv("HOME", QFile::encodeName(home));
    PromptGuard prompt;
    const WelcomeBookGuard welcome(books.filePath(QStringLiteral("Welcome.cbz")));
    // As the program's door to whom it is decides (RunIdentity::take), before its toolkit is made;
    // here the test program's is made already, and the box the run would show is recorded.
    const bool started = DataFolderUser::actAsOwnerOf(Prompt::show).has_value();
    if (started) {
        App::startUp();
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Uid:") || line.startsWith("Gid:") || line.startsWith("Groups:"))
                    std::printf("%s\n", line.constData());
        App::instance()->Event_Open();
        openThroughItsTool(books.filePath(QLatin1String(kRarBook)), 3);
        openThroughItsTool(books.filePath(QLatin1String(kPdfBook)), 4);
        if (qEnvironmentVariableIsSet(kChildHeld)) {
            std::printf("held\n");
            std::fflush(stdout);
            std::getchar();
        }
        App::instance()->shutdown();
    }
    std::printf("started: %d\n", int(started));
    for (const QString& message : prompt.shown)
        std::printf("shown: %s\n", message.toUtf8().constData());
}

namespace {

// Who ran a process, as the system tells it: user ids (real, effective, saved, file system), group
// ids alike, and the supplementary groups, sorted.
struct Ids
{
    std::vector<uint> users;
    std::vector<uint> groups;
    std::vector<uint> supplementary;
    bool operator==(const Ids&) const = default;
};

std::vector<uint> numbersAfter(const QString& text, const QString& field)
{
    std::vector<uint> numbers;
    const QRegularExpression line(QStringLiteral("^") + field + QStringLiteral(":([\\d\\s]*)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch found = line.match(text);
    for (const QString& number :
         found.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        numbers.push_back(number.toUInt());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

Ids idsIn(const QString& status)
{
    return {numbersAfter(status, QStringLiteral("Uid")), numbersAfter(status, QStringLiteral("Gid")),
            numbersAfter(status, QStringLiteral("Groups"))};
}

// The ids of a process of the user, with the groups the system gives the user.
Ids idsOf(uid_t user)
{
    const passwd* entry = ::getpwuid(user);
    if (!entry)
        return {};
    const gid_t group = entry->pw_gid;
    std::vector<gid_t> groups(256);
    int count = int(groups.size());
    ::getgrouplist(entry->pw_name, group, groups.data(), &count);
    Ids ids{std::vector<uint>(4, user), std::vector<uint>(4, group), {}};
    ids.supplementary.assign(groups.begin(), groups.begin() + std::max(count, 0));
    std::sort(ids.supplementary.begin(), ids.supplementary.end());
    return ids;
}

// The ids of this process, which a child that changes nothing keeps.
Ids idsOfThisProcess()
{
    QFile status(QStringLiteral("/proc/self/status"));
    EXPECT_TRUE(status.open(QIODevice::ReadOnly));
    return idsIn(QString::fromLatin1(status.readAll()));
}

// Everything under a folder, at any depth, each with its owner, group, mode, inode and the digest
// of its content (what a link leads to for a link), one a line, so that any change shows; the content only of
// a file that not every user may write.
std::string everythingUnder(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat entry = {};
        ::lstat(QFile::encodeName(path).constData(), &entry);
        QFile file(path);
        const bool everyoneWrites = (entry.st_mode & S_IWOTH) != 0;
        const QByteArray content = S_ISREG(entry.st_mode) && !everyoneWrites && file.open(QIODevice::ReadOnly)
                                       ? file.readAll()
                                       : it.fileInfo().symLinkTarget().toUtf8();
        entries << QStringLiteral("%1 %2:%3 %4 %5 %6")
                       .arg(QDir(folder).relativeFilePath(path))
                       .arg(entry.st_uid)
                       .arg(entry.st_gid)
                       .arg(entry.st_mode, 0, 8)
                       .arg(entry.st_ino)
                       .arg(QString::fromLatin1(
                           QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    }
    entries.sort();
    return entries.join(QLatin1Char('\n')).toStdString();
}

void giveTo(const QString& path, uid_t user, gid_t group)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, group), 0) << path.toStdString();
}

// "staff (gid 50)", as the system names the group.
QString groupName(gid_t group)
{
    const struct group* entry = ::getgrgid(group);
    return QStringLiteral("%1 (gid %2)").arg(QString::fromLocal8Bit(entry ? entry->gr_name : "?")).arg(group);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The bytes as a shell's printf %b gives them back, whatever they are.
QByteArray escapedForPrintf(const QByteArray& bytes)
{
    QByteArray escaped;
    for (const char byte : bytes)
        escaped += "\\0" + QByteArray::number(uchar(byte), 8).rightJustified(3, '0');
    return escaped;
}

// What a child run said and did.
struct ChildRun
{
    bool ended = false;
    QString output;

    bool started() const { return output.contains(QStringLiteral("started: 1")); }
    // Who the run was once it started.
    Ids ids() const { return idsIn(output); }
    QStringList shown() const
    {
        QStringList messages;
        for (const QString& line : output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("shown: ")))
                messages << line.mid(7);
        return messages;
    }
};

class SuperuserRun : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "only a run as the superuser can take another user's identity";
        for (const QTemporaryDir* folder : {&m_place, &m_tools, &m_records, &m_scratch, &m_superusers})
            ASSERT_TRUE(folder->isValid());
        // Every user may pass through these, as a HOME's way is open, and record or make what it
        // needs in the last two; the superuser's own files are its own alone.
        ASSERT_TRUE(QFile::setPermissions(m_place.path(), QFile::Permissions(0x7755)));
        ASSERT_TRUE(QFile::setPermissions(m_tools.path(), QFile::Permissions(0x7755)));
        for (const QTemporaryDir* open : {&m_records, &m_scratch})
            ASSERT_EQ(::chmod(QFile::encodeName(open->path()).constData(), 01777), 0);
        putStandIns();
    }

    // A new folder of the user's, with the mode given, in the folder given or a place every user
    // may pass through.
    QString folderOf(uid_t user, gid_t group, mode_t mode = 0755, const QString& in = {})
    {
        const QString folder =
            QDir(in.isEmpty() ? m_place.path() : in).filePath(QStringLiteral("folder%1").arg(++m_folders));
        EXPECT_TRUE(QDir().mkdir(folder));
        giveTo(folder, user, group);
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0) << folder.toStdString();
        return folder;
    }

    // A new HOME of the user's, holding the child's books and its welcome book, all the user's.
    QString homeOf(uid_t user, gid_t group, const QString& in = {})
    {
        const QString home = folderOf(user, group, 0755, in);
        putBooks(home, user, group);
        return home;
    }

    // The child's books and its welcome book in the folder, the user's.
    void putBooks(const QString& folder, uid_t user, gid_t group)
    {
        const QDir in(folder);
        EXPECT_TRUE(QFile::copy(fixture(QStringLiteral("rar4.cbr")), in.filePath(QLatin1String(kRarBook))));
        writeNumberedPdf(in.filePath(QLatin1String(kPdfBook)), 2);
        EXPECT_TRUE(
            QFile::copy(fixture(QStringLiteral("chapters.cbz")), in.filePath(QStringLiteral("Welcome.cbz"))));
        for (const char* made : {kRarBook, kPdfBook, "Welcome.cbz"})
            giveTo(in.filePath(QLatin1String(made)), user, group);
    }

    // Runs the child as the superuser in the HOME, through the command given first where one is,
    // with its books where given; the last, where given, is done once the child has opened its books
    // and before it quits.
    ChildRun runChild(const QString& home, const QStringList& through = {}, const QString& plantsTo = {},
                      const QString& books = {}, const std::function<void()>& meanwhile = {}) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildHome), home);
        if (!books.isEmpty())
            environment.insert(QLatin1String(kChildBooks), books);
        if (meanwhile)
            environment.insert(QLatin1String(kChildHeld), QStringLiteral("1"));
        environment.insert(QLatin1String(kRecords), m_records.path());
        if (!plantsTo.isEmpty())
            environment.insert(QLatin1String(kPlantsTo), plantsTo);
        environment.insert(QStringLiteral("PATH"),
                           m_tools.path() + QLatin1Char(':') + environment.value("PATH"));
        // What the child's test program makes for itself before it changes, and can no longer
        // remove after, goes with this folder.
        environment.insert(QStringLiteral("TMPDIR"), m_scratch.path());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList command = through + QStringList{QCoreApplication::applicationFilePath(),
                                                          QStringLiteral("--gtest_filter=SuperuserChild.*")};
        child.start(command.first(), command.mid(1));
        QByteArray output;
        if (meanwhile) {
            while (!output.contains("\nheld\n") && child.waitForReadyRead(120000))
                output += child.readAll();
            meanwhile();
        }
        child.write("\n");
        child.closeWriteChannel();
        ChildRun run;
        run.ended = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit &&
                    child.exitCode() == 0;
        run.output = QString::fromUtf8(output + child.readAll());
        return run;
    }

    // Starts the built program as the superuser, in the HOME given (its bytes through a shell, as the
    // toolkit's environment holds only UTF-8), on the platform and display given, with the runtime
    // folder given and none of the variables that name files of the superuser's, its log in Qt's own
    // pattern (each line led by its category); through the command given first where one is, which
    // may start it as another user: then a copy of it where every user may reach it, as the build may
    // lie below a folder of the superuser's alone (a clone under /root, or in a folder of mktemp's).
    void startProgram(QProcess& program, const QByteArray& home, const QString& platform,
                      const QByteArray& display, const QString& runtime, const QStringList& through = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* named :
             {"XAUTHORITY", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "QT_MESSAGE_PATTERN"})
            environment.remove(QLatin1String(named));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        program.setProcessEnvironment(environment);
        const QStringList command =
            through + QStringList{QStringLiteral("/bin/sh"),
                                  QStringLiteral("-c"),
                                  QStringLiteral("HOME=$(printf '%b' \"$1\"); export HOME; exec \"$2\""),
                                  QStringLiteral("sh"),
                                  QString::fromLatin1(escapedForPrintf(home)),
                                  through.isEmpty() ? kProgram : programForEveryone()};
        program.start(command.first(), command.mid(1));
    }

    // The built program, copied where every user may reach it (once for the test).
    QString programForEveryone() const
    {
        const QString copy = m_tools.filePath(QStringLiteral("Quarvel"));
        if (!QFileInfo::exists(copy)) {
            EXPECT_TRUE(QFile::copy(kProgram, copy));
        }
        return copy;
    }

    // Who ran each run of the tool, as it recorded.
    QList<Ids> runsOf(const QString& tool) const
    {
        QList<Ids> runs;
        for (const QFileInfo& record :
             QDir(m_records.path()).entryInfoList({tool + QStringLiteral(".*")}, QDir::Files)) {
            QFile file(record.filePath());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            runs << idsIn(QString::fromLatin1(file.readAll()));
        }
        return runs;
    }

    // Every run of both tools was the user given, and each tool ran.
    void expectToolsRanAs(const Ids& ids, const char* what) const
    {
        for (const char* tool : {"unrar", "gs"}) {
            const QList<Ids> runs = runsOf(QLatin1String(tool));
            EXPECT_FALSE(runs.isEmpty()) << what << ": " << tool << " never ran";
            for (const Ids& run : runs)
                EXPECT_TRUE(run == ids) << what << ": " << tool << " ran as uid " << run.users.front();
        }
    }

    // Whether no run of a tool has recorded itself.
    bool noToolRan() const { return QDir(m_records.path()).isEmpty(QDir::Files); }

    // The folder holding every HOME and folder of a user made here.
    QString places() const { return m_place.path(); }

    void forgetToolRuns() const
    {
        for (const QString& record : QDir(m_records.path()).entryList(QDir::Files))
            QFile::remove(m_records.filePath(record));
    }

    // A folder of the superuser's alone.
    QTemporaryDir m_superusers;

private:
    // Stand-ins for unrar and GhostScript earlier on the child's PATH. Each records who runs it, in a
    // file that appears whole, then, where the data folder's owner plays foul, puts the link the
    // owner could put into the tool's work folder before the tool writes there: unrar's sub-folder
    // leading to a folder of the superuser's, GhostScript's page leading to a file to be made there.
    void putStandIns() const
    {
        const QByteArray records =
            ToolRuns::writtenWhole("grep -E '^(Uid|Gid|Groups):' /proc/$$/status",
                                   QByteArray("\"$") + kRecords + "\"", "\"$(basename \"$0\")\".$$");
        const QByteArray plants = QByteArray("plants=\"$") + kPlantsTo + "\"\n";
        writeTool(QStringLiteral("unrar"),
                  records + plants +
                      "for last; do :; done\n"
                      "[ \"$1\" = x ] && [ -n \"$plants\" ] && ln -s \"$plants/pages\" \"${last%/}/sub\"\n"
                      "exec /usr/bin/unrar \"$@\"\n");
        writeTool(QStringLiteral("gs"),
                  records + plants +
                      "for arg; do case $arg in -sOutputFile=*) out=${arg#-sOutputFile=};; esac; done\n"
                      "[ -n \"$out\" ] && [ -n \"$plants\" ] && ln -s \"$plants/made.jpg\" \"$out\"\n"
                      "exec /usr/bin/gs \"$@\"\n");
    }
    void writeTool(const QString& name, const QByteArray& script) const
    {
        const QString path = m_tools.filePath(name);
        writeFile(path, "#!/bin/sh\n" + script);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    }

    QTemporaryDir m_place;
    QTemporaryDir m_tools;
    QTemporaryDir m_records;
    QTemporaryDir m_scratch;
    int m_folders = 0;
};

} // namespace

// A run as the superuser in a user's HOME (su, or sudo keeping HOME) is that user from its start: it
// says so, all it makes there is the user's, and every outside tool it starts runs as the user,
// with the user's groups, none of its ids the superuser's. So is a run whose way only that user may
// change besides the superuser: a HOME not there yet, or the superuser's, in a folder of the user's;
// a HOME of the superuser's reached through a link of the user's, at HOME or above it, or named
// through a link of the user's and a `..` (the user chose where it leads); a HOME of the
// superuser's, or the folder it is missing from, that an ACL lets the user write, or below a folder
// that the user's own group may write. The user can
// change that way while the run is up (put a HOME of theirs in place, point their link elsewhere),
// its data folder leading to the superuser's files, which stay as they were. A run whose way
// everyone may change, two users (a user whose HOME is in another user's folder), or the holders of
// a group that is no one user's alone (which no one can name all of: the superuser's own group among
// them, which a user whose own group it is holds unlisted), has no safe owner, and one that would
// keep the superuser's group (a user the system has no name for, whose folder's group is the superuser's)
// cannot be its owner: each says why, in the box and the log alike, and quits, having made nothing
// and started no tool. A run whose whole way is the superuser's own stays the superuser's. A run in
// a user's HOME whose data folder a program run as the superuser left there is the user's, who may
// not write it: it says "Database not connected", and its log says whose the library is; where the
// user may not even read it, it says the lock cannot be opened, and why.
TEST_F(SuperuserRun, EachRunIsTheOneUserWhoMayChangeItsWayOrQuitsHavingMadeNothing)
{
    const passwd* nobody = ::getpwuid(kNobody);
    ASSERT_TRUE(nobody) << "the system knows no user " << kNobody;
    const gid_t group = nobody->pw_gid;
    // A group that lists no member and is no user's own, and a user whose own group bears the user's
    // name and lists no one: the system's own, as every Debian system has them.
    const struct group* staff = ::getgrnam("staff");
    ASSERT_TRUE(staff && !*staff->gr_mem && !::getpwnam("staff")) << "no group staff, of no member";
    const gid_t noOnesGroup = staff->gr_gid;
    const passwd* daemon = ::getpwnam("daemon");
    ASSERT_TRUE(daemon && daemon->pw_uid != 0) << "no user daemon";
    const uid_t ownGroupsUser = daemon->pw_uid;
    const gid_t ownGroup = daemon->pw_gid;
    const struct group* daemons = ::getgrgid(ownGroup);
    ASSERT_TRUE(daemons && QByteArray(daemons->gr_name) == "daemon" && !*daemons->gr_mem)
        << "the group of user daemon is not its own alone";
    // Where the child runs: its HOME, its books where they are not in it, and what the user who may
    // change its way does meanwhile, if anything.
    struct Place
    {
        QString home;
        QString books = {};
        std::function<void()> meanwhile = {};
    };
    struct Case
    {
        const char* what;
        std::function<Place()> place;
        std::optional<Ids> runsAs; // none: the run quits before it makes or starts anything
        std::function<QStringList(const Place&)> shown;
        bool makesItsData = false; // its data folder made, all in the HOME the owner's, its tools run
        QString logged = {};       // what the log says besides, where it must say something
    };
    const auto nothing = [](const Place&) { return QStringList(); };
    const auto notCreated = [](const Place&) { return QStringList{QStringLiteral("Database not created")}; };
    // What a run that may not reach the data folder in the HOME given says.
    const auto lockRefused = [](const QString& home) {
        return QStringLiteral("Quarvel cannot open this library: %1/.Quarvel/Quarvel.lock cannot be opened "
                              "(Permission denied). Make it readable, or move it elsewhere, and start "
                              "Quarvel again.")
            .arg(home);
    };
    const QString nobodyNamed =
        QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(nobody->pw_name)).arg(kNobody);
    const QString namelessNamed = QStringLiteral("the user of uid %1").arg(kNameless);
    // The words of a refusal for a group whose holders no one can name: the group, then why no one
    // can and what to do, naming the folder as %3.
    const auto heldByAGroup = [](const Place& place, const QString& groupNamed, const QString& whyAndMend) {
        const QString folder = QFileInfo(place.home).path();
        return (QStringLiteral("Quarvel cannot run as the superuser with its data folder at %1/.Quarvel: "
                               "whoever holds group %2 may write %3, on the way to it, and no one can name "
                               "them all: ") +
                whyAndMend)
            .arg(place.home, groupNamed, folder);
    };
    const QString anyonesGroup =
        QStringLiteral("only a group that bears a user's name, is that user's own and lists no one else is "
                       "one user's. Make %3 writable by its owner alone, or start Quarvel as the user whose "
                       "data folder it is, or with another HOME.");
    // A user whose own group is the superuser's holds it though its entry lists no one, and could put
    // a HOME of theirs in the place of the superuser's.
    const QString superusersGroup = QStringLiteral(
        "a group of the superuser's is held, with no entry listing them, by any user whose own "
        "group it is, or whom a second entry of its id lists. Make %3 writable by its owner "
        "alone, or start Quarvel with another HOME.");
    // What the user can do at any moment: put a HOME of theirs in the place of the one given (the
    // superuser's moved away), or where a link of theirs leads to it, point that link at such a HOME
    // instead; either way its data folder a link to the superuser's folder.
    const auto homeOfTheirsAt = [&](const QString& home) {
        if (QFileInfo::exists(home)) {
            ASSERT_TRUE(QDir().rename(home, home + QStringLiteral(".away")));
        }
        ASSERT_TRUE(QDir().mkdir(home));
        giveTo(home, kNobody, group);
        ASSERT_TRUE(QFile::link(m_superusers.path(), home + QStringLiteral("/.Quarvel")));
        giveTo(home + QStringLiteral("/.Quarvel"), kNobody, group);
    };
    const auto pointTheirLink = [&](const QString& link, const QString& to) {
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QFile::link(to, link));
        giveTo(link, kNobody, group);
    };
    // A HOME of the superuser's reached through the superuser's link to a link of the user's; the
    // HOME, or the folder above it, where the user's link leads. The user points their link at a
    // folder of theirs holding a HOME of theirs.
    const auto throughTheirLink = [&](bool aboveHome) {
        const QString superusers = folderOf(0, 0);
        const QString theirs = folderOf(kNobody, group);
        const QString home = homeOf(0, 0, aboveHome ? folderOf(0, 0) : QString());
        const QString target = aboveHome ? QFileInfo(home).path() : home;
        const QString link = theirs + QStringLiteral("/next");
        EXPECT_TRUE(QFile::link(target, link));
        giveTo(link, kNobody, group);
        const QString superusersLink = superusers + QStringLiteral("/link");
        EXPECT_TRUE(QFile::link(link, superusersLink));
        const QString way =
            aboveHome ? superusersLink + QLatin1Char('/') + QFileInfo(home).fileName() : superusersLink;
        return Place{way, home, [=, this] {
                         const QString instead = folderOf(kNobody, group);
                         const QString theirHome = instead + QLatin1Char('/') + QFileInfo(home).fileName();
                         homeOfTheirsAt(theirHome);
                         pointTheirLink(link, aboveHome ? instead : theirHome);
                     }};
    };
    // A folder of the superuser's whose ACL lets the user write it.
    const auto writableByAcl = [&](const QString& folder) {
        addToAcl(folder, QStringLiteral("u:%1:rwx").arg(kNobody));
        return folder;
    };
    // A HOME of the user's whose data folder a run as the superuser made, all of it the superuser's
    // alone: a run in the superuser's own HOME, given to the user since. Or, where others may read
    // it, as another program run as the superuser leaves it (a database shell under the usual
    // umask), or a run of a version before this made it there.
    const auto leftBehind = [&](bool othersMayRead) {
        const QString home = homeOf(0, 0);
        EXPECT_TRUE(runChild(home).started());
        forgetToolRuns();
        for (const char* mine : {"", kRarBook, kPdfBook, "Welcome.cbz"})
            giveTo(home + QLatin1Char('/') + QLatin1String(mine), kNobody, group);
        if (othersMayRead) {
            EXPECT_EQ(
                QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("go+rX"),
                                                            home + QStringLiteral("/.Quarvel")}),
                0);
        }
        return Place{home};
    };
    ASSERT_FALSE(::getpwuid(kNameless)) << "the system knows a user " << kNameless;
    const Case cases[] = {
        {"a user's home", [&] { return Place{homeOf(kNobody, group)}; }, idsOf(kNobody), nothing, true},
        {"the superuser's own home", [&] { return Place{homeOf(0, 0)}; }, idsOfThisProcess(), nothing, true},
        {"a home not there yet, in a user's folder",
         [&] {
             const QString users = folderOf(kNobody, group);
             putBooks(users, kNobody, group);
             const QString home = users + QStringLiteral("/home");
             return Place{home, users, [&, home] { homeOfTheirsAt(home); }};
         },
         idsOf(kNobody), notCreated},
        {"a home of the superuser's, in a user's folder",
         [&] {
             const QString home = homeOf(0, 0, folderOf(kNobody, group));
             return Place{home, {}, [&, home] { homeOfTheirsAt(home); }};
         },
         idsOf(kNobody), notCreated},
        {"a home of the superuser's through a link of the user's", [&] { return throughTheirLink(false); },
         idsOf(kNobody), notCreated},
        {"a home of the superuser's below a link of the user's", [&] { return throughTheirLink(true); },
         idsOf(kNobody), notCreated},
        // The user chose the place: HOME names the user's link into a folder of the superuser's, then
        // `..`, which leads to the superuser's folder holding the one the link leads to.
        {"a home named through a user's link into a folder of the superuser's, then `..`",
         [&] {
             const QString users = folderOf(kNobody, group);
             putBooks(users, kNobody, group);
             const QString link = users + QStringLiteral("/link");
             EXPECT_TRUE(QFile::link(folderOf(0, 0, 0755, m_superusers.path()), link));
             giveTo(link, kNobody, group);
             return Place{link + QStringLiteral("/.."), users};
         },
         idsOf(kNobody), [&](const Place&) { return QStringList{lockRefused(m_superusers.path())}; }},
        {"a home of the superuser's that an ACL lets the user write",
         [&] { return Place{writableByAcl(homeOf(0, 0))}; }, idsOf(kNobody), nothing},
        {"a home not there yet, in a folder of the superuser's that an ACL lets the user write",
         [&] {
             const QString folder = writableByAcl(folderOf(0, 0));
             putBooks(folder, 0, 0);
             return Place{folder + QStringLiteral("/home"), folder};
         },
         idsOf(kNobody), notCreated},
        {"a folder others may write on the way",
         [&] { return Place{homeOf(kNobody, group, folderOf(0, 0, 0777))}; }, std::nullopt,
         [](const Place& place) {
             const QString open = QFileInfo(place.home).path();
             return QStringList{
                 QStringLiteral("Quarvel cannot run as the superuser with its data folder at "
                                "%1/.Quarvel: others may write %2, on the way to it. Make %2 "
                                "writable by its owner alone, or start Quarvel as another user "
                                "or with another HOME.")
                     .arg(place.home, open)};
         }},
        {"a home not there yet, in a sticky folder everyone may write",
         [&] {
             const QString shared = folderOf(0, 0, 01777);
             putBooks(shared, 0, 0);
             return Place{shared + QStringLiteral("/newdir"), shared};
         },
         std::nullopt,
         [](const Place& place) {
             return QStringList{
                 QStringLiteral("Quarvel cannot run as the superuser with its data folder at "
                                "%1/.Quarvel: %1 is not there, and anyone may put it there, as "
                                "everyone may write %2. Make %1 first, as the user who will "
                                "own it, or start Quarvel with another HOME.")
                     .arg(place.home, QFileInfo(place.home).path())};
         }},
        {"a user's home in a folder that the user's group, which is not the user's alone, may write",
         [&] { return Place{homeOf(kNobody, group, folderOf(kNobody, group, 0775))}; }, std::nullopt,
         [&](const Place& place) {
             return QStringList{heldByAGroup(place, groupName(group), anyonesGroup)};
         }},
        {"a home of the superuser's below a folder that a group with no member may write",
         [&] { return Place{homeOf(0, 0, folderOf(0, noOnesGroup, 02775))}; }, std::nullopt,
         [&](const Place& place) {
             return QStringList{heldByAGroup(place, groupName(noOnesGroup), anyonesGroup)};
         }},
        {"a home of the superuser's below a folder of the superuser's that the superuser's group may write",
         [&] { return Place{homeOf(0, 0, folderOf(0, 0, 0775))}; }, std::nullopt,
         [&](const Place& place) { return QStringList{heldByAGroup(place, groupName(0), superusersGroup)}; }},
        {"a home of the superuser's below a folder that a user's own group may write",
         [&] { return Place{homeOf(0, 0, folderOf(0, ownGroup, 02775))}; }, idsOf(ownGroupsUser), notCreated},
        {"a user's home in a folder of another user's",
         [&] { return Place{homeOf(kNobody, group, folderOf(kNameless, kNameless))}; }, std::nullopt,
         [&](const Place& place) {
             return QStringList{
                 QStringLiteral("Quarvel cannot run as the superuser with its data folder at "
                                "%1/.Quarvel: more than one user may change the way to it: %2 may "
                                "change %3, and %4 may change %1. Start Quarvel as the user whose "
                                "data folder it is, or with another HOME.")
                     .arg(place.home, namelessNamed, QFileInfo(place.home).path(), nobodyNamed)};
         }},
        {"a home of a user the system has no name for, in the superuser's group",
         [&] { return Place{homeOf(kNameless, 0)}; }, std::nullopt,
         [](const Place& place) {
             return QStringList{
                 QStringLiteral("Quarvel cannot run as the user of uid %1, who owns %2: its group "
                                "would be the superuser's, as the system knows no name for that "
                                "user and the folder's group is the superuser's. Start Quarvel "
                                "as that user.")
                     .arg(kNameless)
                     .arg(place.home)};
         }},
        {"a data folder a program run as the superuser left in a user's home, others may read it",
         [&] { return leftBehind(true); }, idsOf(kNobody),
         [](const Place&) { return QStringList{QStringLiteral("Database not connected")}; }, false,
         QStringLiteral("TolDB.tdb belongs to root (uid 0), not to this run's user, ") + nobodyNamed},
        {"a data folder the superuser's alone in a user's home", [&] { return leftBehind(false); },
         idsOf(kNobody), [&](const Place& place) { return QStringList{lockRefused(place.home)}; }},
    };
    const QString runsAsNobody = QStringLiteral("running as ") + nobodyNamed;
    writeFile(m_superusers.filePath(QStringLiteral("kept")), "the superuser's");
    for (const Case& c : cases) {
        const Place place = c.place();
        forgetToolRuns();
        const std::string superusers = everythingUnder(m_superusers.path());
        const std::string before = everythingUnder(places());
        const ChildRun run = runChild(place.home, {}, {}, place.books, place.meanwhile);
        ASSERT_TRUE(run.ended) << c.what << ": " << run.output.toStdString();
        EXPECT_EQ(run.started(), c.runsAs.has_value()) << c.what << ": " << run.output.toStdString();
        EXPECT_EQ(run.shown(), c.shown(place)) << c.what << ": " << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(c.logged)) << c.what << ": " << run.output.toStdString();
        EXPECT_EQ(run.output.contains(runsAsNobody), c.runsAs == idsOf(kNobody))
            << c.what << ": " << run.output.toStdString();
        EXPECT_EQ(everythingUnder(m_superusers.path()), superusers) << c.what;
        if (!c.runsAs) {
            for (const QString& shown : run.shown())
                EXPECT_EQ(run.output.count(shown), 2) << c.what << ": the log says otherwise than the box";
            EXPECT_EQ(everythingUnder(places()), before) << c.what;
            EXPECT_TRUE(noToolRan()) << c.what << ": a tool ran";
            continue;
        }
        EXPECT_TRUE(run.ids() == *c.runsAs) << c.what << ": " << run.output.toStdString();
        if (c.makesItsData) {
            for (const char* made : {"QuarvelPrefs", "TolDB.tdb", "Quarvel.lock", "Covers/1"})
                EXPECT_TRUE(
                    QFileInfo::exists(place.home + QStringLiteral("/.Quarvel/") + QLatin1String(made)))
                    << c.what << ": " << made;
            const QFileInfo home(place.home);
            const QStringList others = ownedOtherwise(place.home, home.ownerId(), home.groupId());
            EXPECT_TRUE(others.isEmpty()) << c.what << ": " << others.join(QLatin1Char(' ')).toStdString();
            expectToolsRanAs(*c.runsAs, c.what);
        }
    }
}

namespace {

// The user's font setup in the HOME: a font folder there, and a cache folder that is one of the
// superuser's. A toolkit that reads it as the superuser makes that folder and writes the font
// folder's cache in it.
void putFontSetup(const QString& home, const QString& cache, uid_t user, gid_t group)
{
    const QString setup = home + QStringLiteral("/.config/fontconfig");
    const QString fonts = home + QStringLiteral("/fonts");
    ASSERT_TRUE(QDir().mkpath(setup) && QDir().mkpath(fonts));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                            fonts + QStringLiteral("/DejaVuSans.ttf")));
    writeFile(setup + QStringLiteral("/fonts.conf"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" +
                  QFile::encodeName(fonts) + "</dir><cachedir>" + QFile::encodeName(cache) +
                  "</cachedir></fontconfig>\n");
    for (const char* made :
         {".config", ".config/fontconfig", ".config/fontconfig/fonts.conf", "fonts", "fonts/DejaVuSans.ttf"})
        giveTo(home + QLatin1Char('/') + QLatin1String(made), user, group);
}

// What became of a program watched for a pipe's reader.
struct PipeWatch
{
    // The ids of the program as it held the pipe open for reading; none where it did not.
    std::optional<Ids> reader;
    bool ended = false;
};

// Waits until the program has ended or opened the pipe for reading, whichever comes first, or for
// two minutes, which only a program that hangs takes.
PipeWatch watchForReader(QProcess& program, const QByteArray& name)
{
    const QDeadlineTimer hang(std::chrono::minutes(2));
    while (!hang.hasExpired()) {
        if (program.waitForFinished(20))
            return {std::nullopt, true};
        // A writer's open that does not wait succeeds only once a reader has the pipe open.
        const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0)
            continue;
        ::close(writer);
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return {Ids{}, false};
        return {idsIn(QString::fromLatin1(status.readAll())), false};
    }
    return {};
}

} // namespace

// The program's toolkit reads files of HOME as it is made: the display's key (.Xauthority) as soon
// as a display answers, the font setup. A run as the superuser makes it only once it is the user
// its way gives it: a pipe at the user's .Xauthority is opened by the user's run, never the
// superuser's, however HOME names it (through a link of the user's and a `..` above where it led,
// which read as text names a folder of the superuser's). A run that refuses makes its box's toolkit
// with the superuser's own HOME, and only where it can reach a display: it ends without opening the
// pipe in the refused HOME (on a way others may write, or named by bytes that are not UTF-8),
// without reading the font setup there, whose cache folder is one of the superuser's, and having
// made nothing there or on the way; its words are on stderr.
TEST_F(SuperuserRun, ItsToolkitReadsNothingOfHomeBeforeTheRunIsTheUsers)
{
    const passwd* nobody = ::getpwuid(kNobody);
    ASSERT_TRUE(nobody) << "the system knows no user " << kNobody;
    const gid_t group = nobody->pw_gid;
    const DroppingDisplay display;
    ASSERT_TRUE(display.listening()) << "no display number free on the loopback";
    // Each case makes the HOME in a folder of its own, and gives the run the bytes that name it; a
    // refused run's words start with those given.
    struct Case
    {
        const char* what;
        std::function<QString()> folder;
        std::function<QByteArray(const QString& home)> givenAs;
        QString platform;
        std::function<QString(const QString& home)> refusal = {};
    };
    const auto asItIs = [](const QString& home) { return QFile::encodeName(home); };
    const auto inPlace = [] { return QString(); };
    const auto openFolder = [this] { return folderOf(0, 0, 0777); };
    const auto othersMayWrite = [](const QString& home) {
        return QStringLiteral("Quarvel cannot run as the superuser with its data folder at ") + home +
               QStringLiteral("/.Quarvel: others may write");
    };
    // The user's link in a folder of the superuser's leads into the user's folder holding the HOME;
    // HOME names it as the link, then `..`: as text, a folder of the superuser's.
    const auto usersFolder = [this, group] { return folderOf(kNobody, group); };
    const auto throughTheUsersLinkAndAbove = [this, group](const QString& home) {
        const QString superusers = folderOf(0, 0);
        EXPECT_TRUE(QDir().mkdir(superusers + QLatin1Char('/') + QFileInfo(home).fileName()));
        const QString link = superusers + QStringLiteral("/link");
        EXPECT_TRUE(QFile::link(folderOf(kNobody, group, 0755, QFileInfo(home).path()), link));
        giveTo(link, kNobody, group);
        return QFile::encodeName(link + QStringLiteral("/../") + QFileInfo(home).fileName());
    };
    // The HOME moved to a name that is not UTF-8.
    const auto notUtf8 = [](const QString& home) {
        const QByteArray moved = QFile::encodeName(QFileInfo(home).path()) + "/\xff";
        EXPECT_EQ(::rename(QFile::encodeName(home).constData(), moved.constData()), 0);
        return moved;
    };
    const auto cannotUse = [](const QString& home) {
        return QStringLiteral("Quarvel cannot use HOME, %1/\\xff: its name is not UTF-8")
            .arg(QFileInfo(home).path());
    };
    const Case cases[] = {
        {"a user's home, a display answering", inPlace, asItIs, QStringLiteral("xcb")},
        {"a user's home named through the user's link and a `..`, a display answering", usersFolder,
         throughTheUsersLinkAndAbove, QStringLiteral("xcb")},
        {"a home on a way others may write, a display answering", openFolder, asItIs, QStringLiteral("xcb"),
         othersMayWrite},
        {"a home on a way others may write, offscreen", openFolder, asItIs, QStringLiteral("offscreen"),
         othersMayWrite},
        {"a user's home whose name is not UTF-8, a display answering", inPlace, notUtf8,
         QStringLiteral("xcb"), cannotUse},
    };
    for (const Case& c : cases) {
        const QString home = homeOf(kNobody, group, c.folder());
        const QString key = home + QStringLiteral("/.Xauthority");
        ASSERT_EQ(::mkfifo(QFile::encodeName(key).constData(), 0600), 0);
        giveTo(key, kNobody, group);
        const QString cache = m_superusers.filePath(QStringLiteral("fonts"));
        putFontSetup(home, cache, kNobody, group);
        const QString runtime = folderOf(kNobody, group, 0700);
        const QByteArray given = c.givenAs(home);
        const QByteArray homeGiven =
            QFile::encodeName(QFileInfo(home).path()) + given.mid(given.lastIndexOf('/'));
        // A HOME moved to a name that is not UTF-8 goes back, so that its folder can be removed.
        const auto moveBack =
            qScopeGuard([&] { ::rename(homeGiven.constData(), QFile::encodeName(home).constData()); });
        const QByteArray keyGiven = homeGiven + "/.Xauthority";
        const std::string before = everythingUnder(places());
        const std::string superusers = everythingUnder(m_superusers.path());

        QProcess program;
        startProgram(program, given, c.platform, display.name(), runtime);
        ASSERT_TRUE(program.waitForStarted()) << c.what;
        const PipeWatch watched = watchForReader(program, keyGiven);
        program.kill();
        program.waitForFinished();
        const QString said = QString::fromUtf8(program.readAllStandardError());
        if (!c.refusal) {
            ASSERT_TRUE(watched.reader) << c.what << ": " << said.toStdString();
            EXPECT_TRUE(*watched.reader == idsOf(kNobody)) << c.what << ": the superuser opened the pipe";
            continue;
        }
        EXPECT_FALSE(watched.reader) << c.what << ": the pipe in the refused home was opened";
        EXPECT_TRUE(watched.ended) << c.what << ": " << said.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(program.exitCode(), 1) << c.what;
        EXPECT_TRUE(said.contains(c.refusal(home))) << c.what << ": " << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(cache)) << c.what << ": the font cache was made";
        EXPECT_EQ(everythingUnder(places()), before) << c.what;
        EXPECT_EQ(everythingUnder(m_superusers.path()), superusers) << c.what;
    }
}

// A run as the superuser that ends before its toolkit starts says why, on stderr and where a
// display answers in a box, whatever the files of the HOME it ends in say: logging rules there
// that turn every warning off are the refused way's, never read. A run that became the user whose
// HOME it is, and as that user cannot reach the display (the user has no key to it), says so in
// its own words: whom it runs as, which display, what to do. Each ends with status 1, its words
// logged under the identity room's category.
TEST_F(SuperuserRun, EveryWayItEndsSaysWhy)
{
    const passwd* nobody = ::getpwuid(kNobody);
    ASSERT_TRUE(nobody) << "the system knows no user " << kNobody;
    const gid_t group = nobody->pw_gid;
    const QString nobodyName = QString::fromLocal8Bit(nobody->pw_name);
    const DroppingDisplay display;
    ASSERT_TRUE(display.listening()) << "no display number free on the loopback";
    struct Case
    {
        const char* what;
        std::function<QString()> home;
        QString platform;
        std::function<QString(const QString& home)> words;
    };
    const Case cases[] = {
        {"a home on a way others may write, whose logging rules turn every warning off",
         [&] {
             const QString home = homeOf(kNobody, group, folderOf(0, 0, 0777));
             const QString rules = home + QStringLiteral("/.config/QtProject");
             EXPECT_TRUE(QDir().mkpath(rules));
             writeFile(rules + QStringLiteral("/qtlogging.ini"), "[Rules]\n*=false\n");
             for (const char* made : {".config", ".config/QtProject", ".config/QtProject/qtlogging.ini"})
                 giveTo(home + QLatin1Char('/') + QLatin1String(made), kNobody, group);
             return home;
         },
         QStringLiteral("offscreen"),
         [](const QString& home) {
             return QStringLiteral("Quarvel cannot run as the superuser with its data folder at %1/.Quarvel: "
                                   "others may write %2, on the way to it.")
                 .arg(home, QFileInfo(home).path());
         }},
        {"a user's home, the user with no key to the display", [&] { return homeOf(kNobody, group); },
         QStringLiteral("xcb"),
         [&](const QString& home) {
             return QStringLiteral("Quarvel runs as %1 (uid %2), who owns %3, and as that user it cannot "
                                   "reach the display %4. Start Quarvel as that user, or let that user "
                                   "reach the display.")
                 .arg(nobodyName)
                 .arg(kNobody)
                 .arg(home, QString::fromLatin1(display.name()));
         }},
    };
    for (const Case& c : cases) {
        const QString home = c.home();
        QProcess program;
        startProgram(program, QFile::encodeName(home), c.platform, display.name(),
                     folderOf(kNobody, group, 0700));
        ASSERT_TRUE(program.waitForFinished(120000)) << c.what << ": the run hung";
        const QString said = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.what << ": " << said.toStdString();
        EXPECT_EQ(program.exitCode(), 1) << c.what << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("quarvel.identity: ") + c.words(home)))
            << c.what << ": " << said.toStdString();
    }
}

// A run as the superuser with no HOME (a service's, one started by `env -i`) takes the superuser's
// home from the user database, as a login does, and makes its data folder there, not at `/`; where
// the database gives the superuser no home, it says so and quits, having made nothing. The user
// database is one of the test's own, given to the child by the system's wrapper of its lookups.
TEST_F(SuperuserRun, ARunWithNoHomeTakesItsUsersFromTheUserDatabase)
{
    QTemporaryDir accounts;
    ASSERT_TRUE(accounts.isValid());
    const QString users = accounts.filePath(QStringLiteral("passwd"));
    const QString groups = accounts.filePath(QStringLiteral("group"));
    writeFile(groups, "root:x:0:\n");
    // A sanitizer build's runtime asks to be loaded first, and the wrapper comes before it.
    const QStringList withTheTestsDatabase = {QStringLiteral("env"),
                                              QLatin1String(kChildHomeless) + QStringLiteral("=1"),
                                              QStringLiteral("LD_PRELOAD=libnss_wrapper.so"),
                                              QStringLiteral("NSS_WRAPPER_PASSWD=") + users,
                                              QStringLiteral("NSS_WRAPPER_GROUP=") + groups,
                                              QStringLiteral("ASAN_OPTIONS=") +
                                                  qEnvironmentVariable("ASAN_OPTIONS") +
                                                  QStringLiteral(":verify_asan_link_order=0")};
    struct Case
    {
        const char* what;
        bool givesItsHome;
    };
    const Case cases[] = {{"the superuser's entry gives its home", true},
                          {"the superuser's entry has an empty home field", false}};
    for (const Case& c : cases) {
        const QString home = homeOf(0, 0);
        writeFile(users, "root:x:0:0:root:" + (c.givesItsHome ? QFile::encodeName(home) : QByteArray()) +
                             ":/bin/sh\n");
        forgetToolRuns();
        const std::string before = everythingUnder(places());
        const ChildRun run = runChild(home, withTheTestsDatabase);
        ASSERT_TRUE(run.ended) << c.what << ": " << run.output.toStdString();
        EXPECT_EQ(run.started(), c.givesItsHome) << c.what << ": " << run.output.toStdString();
        if (c.givesItsHome) {
            EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.Quarvel/TolDB.tdb")))
                << c.what << ": " << run.output.toStdString();
            EXPECT_EQ(run.shown(), QStringList()) << c.what << ": " << run.output.toStdString();
            continue;
        }
        EXPECT_EQ(run.shown(),
                  QStringList{QStringLiteral("Quarvel has no HOME: HOME is empty or not set, and "
                                             "the user database gives root (uid 0) no home. "
                                             "Start Quarvel with HOME set.")})
            << c.what << ": " << run.output.toStdString();
        EXPECT_EQ(everythingUnder(places()), before) << c.what;
        EXPECT_TRUE(noToolRan()) << c.what << ": a tool ran";
    }
}

// A run as the superuser of a user namespace that a user made (unshare -r, a rootless container),
// or of one made inside such a one, whose id map gives its superuser as the superuser of the one
// above, is that user, with no more rights than the user has: it decides nothing and runs as any
// run does, in the user's HOME, where it makes its data folder, the user's.
TEST_F(SuperuserRun, ARunAsTheSuperuserOfAUsersNamespaceRunsAsAnyRun)
{
    const passwd* nobody = ::getpwuid(kNobody);
    ASSERT_TRUE(nobody) << "the system knows no user " << kNobody;
    const gid_t group = nobody->pw_gid;
    const QStringList asNobody = {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kNobody),
                                  QStringLiteral("--regid=%1").arg(group), QStringLiteral("--clear-groups")};
    const QStringList unshare = {QStringLiteral("unshare"), QStringLiteral("-r"), QStringLiteral("--")};
    const int made =
        QProcess::execute(asNobody.first(), asNobody.mid(1) + unshare + QStringList{QStringLiteral("true")});
    ASSERT_NE(made, -2) << "setpriv cannot be started";
    if (made != 0)
        GTEST_SKIP() << "user namespaces are off here: unshare -r fails";
    struct Case
    {
        const char* what;
        QStringList through;
    };
    const Case cases[] = {
        {"a namespace the user made", asNobody + unshare},
        {"a namespace made in one the user made", asNobody + unshare + unshare},
    };
    for (const Case& c : cases) {
        const QString home = homeOf(kNobody, group);
        const QString library = home + QStringLiteral("/.Quarvel/TolDB.tdb");
        QProcess program;
        startProgram(program, QFile::encodeName(home), QStringLiteral("offscreen"), {},
                     folderOf(kNobody, group, 0700), c.through);
        ASSERT_TRUE(program.waitForStarted()) << c.what;
        const QDeadlineTimer hang(std::chrono::minutes(2));
        while (!QFileInfo::exists(library) && !program.waitForFinished(20))
            ASSERT_FALSE(hang.hasExpired()) << c.what << ": the run hung before it made its library";
        const bool ended = program.state() == QProcess::NotRunning;
        program.kill();
        program.waitForFinished();
        const QString said = QString::fromUtf8(program.readAllStandardError());
        EXPECT_FALSE(ended) << c.what << ": " << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("cannot run"))) << c.what << ": " << said.toStdString();
        EXPECT_EQ(QFileInfo(library).ownerId(), kNobody) << c.what << ": " << said.toStdString();
    }
}

// The owner of a data folder can put a link at any name in it, at any moment, leading anywhere. A run
// as the superuser in that folder is the owner, so no such link reaches what the owner may not: the
// preferences, the library and the covers leading into the superuser's files, a lock file that is
// a hard link to one of the superuser's files the owner may write, a sub-folder leading out of a
// book's work folder as unrar unpacks it, a page leading out of it as GhostScript renders it. The
// superuser's files stay as they were, owners included, and every tool still runs as the owner.
TEST_F(SuperuserRun, NoLinkTheDataFolderOwnerPutsThereReachesTheSuperusersFiles)
{
    const QDir superusers(m_superusers.path());
    writeFile(superusers.filePath(QStringLiteral("prefs")), "ThumbZoom=2\n");
    writeFile(superusers.filePath(QStringLiteral("library")), "");
    ASSERT_TRUE(superusers.mkpath(QStringLiteral("covers")) && superusers.mkpath(QStringLiteral("pages")));
    writeFile(superusers.filePath(QStringLiteral("covers/cover-abc123")), "the superuser's");
    writeFile(superusers.filePath(QStringLiteral("covers/7")), "the superuser's");
    writeFile(superusers.filePath(QStringLiteral("lock")), "the superuser's\n");
    ASSERT_EQ(::chmod(QFile::encodeName(superusers.filePath(QStringLiteral("lock"))).constData(), 0666), 0);

    const passwd* nobody = ::getpwuid(kNobody);
    ASSERT_TRUE(nobody) << "the system knows no user " << kNobody;
    const QString home = homeOf(kNobody, nobody->pw_gid);
    const QDir data(home + QStringLiteral("/.Quarvel"));
    ASSERT_TRUE(data.mkpath(QStringLiteral(".")));
    giveTo(data.path(), kNobody, nobody->pw_gid);
    for (const auto& [name, target] :
         {std::pair{"QuarvelPrefs", "prefs"}, {"TolDB.tdb", "library"}, {"Covers", "covers"}}) {
        ASSERT_TRUE(
            QFile::link(superusers.filePath(QLatin1String(target)), data.filePath(QLatin1String(name))))
            << name;
        giveTo(data.filePath(QLatin1String(name)), kNobody, nobody->pw_gid);
    }
    ASSERT_EQ(::link(QFile::encodeName(superusers.filePath(QStringLiteral("lock"))).constData(),
                     QFile::encodeName(data.filePath(QStringLiteral("Quarvel.lock"))).constData()),
              0);
    const std::string before = everythingUnder(superusers.path());

    const ChildRun run = runChild(home, {}, superusers.path());
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_TRUE(run.started()) << run.output.toStdString();
    EXPECT_EQ(everythingUnder(superusers.path()), before);
    EXPECT_FALSE(QFileInfo::exists(superusers.filePath(QStringLiteral("made.jpg"))));
    expectToolsRanAs(idsOf(kNobody), "with the links in place");
}

// A run as the superuser that cannot take the data folder owner's identity (here, one whose rights
// to change its ids were taken away before it started) says why and ends before it makes or opens
// anything in the owner's HOME.
TEST_F(SuperuserRun, ThatCannotBeTheDataFolderOwnerSaysWhyAndMakesNothing)
{
    const passwd* nobody = ::getpwuid(kNobody);
    ASSERT_TRUE(nobody) << "the system knows no user " << kNobody;
    const QString home = homeOf(kNobody, nobody->pw_gid);
    const std::string before = everythingUnder(home);

    const ChildRun run =
        runChild(home, {QStringLiteral("setpriv"), QStringLiteral("--bounding-set=-setuid,-setgid"),
                        QStringLiteral("--")});
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_FALSE(run.started()) << run.output.toStdString();
    const QStringList shown = run.shown();
    ASSERT_EQ(shown.size(), 1) << run.output.toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Quarvel cannot run as %1 (uid %2), who owns %3: ")
                                        .arg(QString::fromLocal8Bit(nobody->pw_name))
                                        .arg(kNobody)
                                        .arg(home)))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(qt_error_string(EPERM))) << shown[0].toStdString();
    EXPECT_EQ(run.output.count(shown[0]), 2) << "the log says otherwise than the box";
    EXPECT_EQ(everythingUnder(home), before);
}
