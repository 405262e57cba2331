#include "MacServicesGuard.h"
#include "OrdinaryUserGuard.h"
#include "PipeFeeder.h"
#include "PrefsFixture.h"
#include "StaleLookGuard.h"
#include "catalogue/DataFolder.h"

#include "catalogue/FileIdentity.h"
#include "catalogue/NativePath.h"
#include "zip/NoMacFileServices.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace EasyPrefs;

using EasyPrefsTest = PrefsFixture;

TEST_F(EasyPrefsTest, MissingFileIsCreatedEmptyAndEveryLookupGivesItsDefault)
{
    InitPrefFile(m_name);
    EXPECT_TRUE(QFileInfo(path()).isFile());
    EXPECT_EQ(fileBytes(), QByteArray());
    EXPECT_EQ(GetPrefString("Zoom", "x"), "x");
    EXPECT_EQ(GetPrefNumber("Zoom", 100), 100);
    EXPECT_TRUE(GetPrefBoolean("prefFirstRun", true));
    EXPECT_EQ(GetPrefColor("prefeBookGBColor", QColor(228, 228, 228)), QColor(228, 228, 228));

    SetPrefBoolean("prefFirstRun", false);
    SetPrefNumber("Zoom", -5);
    SetPrefColor("ThumbSelectionColor", QColor(20, 50, 150));
    SetPrefString("Name", "");
    WritePrefsFile();
    EXPECT_EQ(fileBytes(), "prefFirstRun\nfalse\nZoom\n-5\nThumbSelectionColor\n20,50,150\nName\n\n");
}

TEST_F(EasyPrefsTest, HandEditedFileKeepsItsOrderCaseAndUnknownPairs)
{
    // Keys in another case, a key twice, an unknown key, CRLF line ends, and a last key without its
    // value line.
    load("zoom\r\n150\r\nOther\r\nkept\r\nZOOM\r\n7\r\nprefAutoBookmark");
    EXPECT_EQ(GetPrefNumber("Zoom", 100), 150) << "the first pair of a key answers";
    EXPECT_FALSE(GetPrefBoolean("prefAutoBookmark", true)) << "a missing value line is the empty value";

    SetPrefNumber("Zoom", 200);
    SetPrefColor("New", QColor(1, 2, 3));
    WritePrefsFile();
    EXPECT_EQ(fileLines(), QStringList({"zoom", "200", "Other", "kept", "ZOOM", "7", "prefAutoBookmark", "",
                                        "New", "1,2,3"}));
}

TEST_F(EasyPrefsTest, BlankAndLoneCarriageReturnLinesCountAsLines)
{
    load("\xEF\xBB\xBF"
         "a\r\rb\n1\n");
    EXPECT_EQ(GetPrefString("a", "d"), "") << "a byte-order mark is not part of the first key";
    EXPECT_EQ(GetPrefString("b", "d"), "1");
}

TEST_F(EasyPrefsTest, PresentValuesAreReadByTheirKindNeverReplacedByTheDefault)
{
    struct Case
    {
        const char* text;
        int number;
        bool boolean;
        QColor colour;
    };
    const Case cases[] = {
        {"100", 100, false, QColor(100, 0, 0)},
        {"-42", -42, false, QColor(0, 0, 0)},
        {"  12abc", 12, false, QColor(12, 0, 0)},
        {"2.9", 2, false, QColor(2, 0, 0)},
        {"-2.9", -2, false, QColor(0, 0, 0)},
        {"1e3", 1000, false, QColor(255, 0, 0)},
        {"99999999999", 2147483647, false, QColor(255, 0, 0)},
        {"-99999999999", -2147483647 - 1, false, QColor(0, 0, 0)},
        {"1e999", 2147483647, false, QColor(255, 0, 0)},
        {"abc", 0, false, QColor(0, 0, 0)},
        {"", 0, false, QColor(0, 0, 0)},
        {"true", 0, true, QColor(0, 0, 0)},
        {"TRUE", 0, true, QColor(0, 0, 0)},
        {"True", 0, true, QColor(0, 0, 0)},
        {"yes", 0, false, QColor(0, 0, 0)},
        {"1", 1, false, QColor(1, 0, 0)},
        {"20,50,150", 20, false, QColor(20, 50, 150)},
        {"255,0", 255, false, QColor(255, 0, 0)},
        {"300,-4,x", 300, false, QColor(255, 0, 0)},
        {" 7, 8 ,9,10", 7, false, QColor(7, 8, 9)},
    };
    for (const Case& c : cases) {
        resetForTest();
        load(QByteArray("k\n") + c.text + "\n");
        EXPECT_EQ(GetPrefNumber("K", 55), c.number) << c.text;
        EXPECT_EQ(GetPrefBoolean("k", true), c.boolean) << c.text;
        EXPECT_EQ(GetPrefColor("k", QColor(9, 9, 9)), c.colour) << c.text;
    }
}

TEST_F(EasyPrefsTest, ValueTextsOfTheSetters)
{
    InitPrefFile(m_name);
    SetPrefColor("c", QColor(20, 50, 150));
    EXPECT_EQ(GetPrefString("c", ""), "20,50,150");
    SetPrefColor("c", Qt::black);
    EXPECT_EQ(GetPrefString("c", ""), "0,0,0");
    SetPrefBoolean("b", true);
    EXPECT_EQ(GetPrefString("b", ""), "true");
    SetPrefNumber("n", -2147483647 - 1);
    EXPECT_EQ(GetPrefString("n", ""), "-2147483648");
}

TEST_F(EasyPrefsTest, WindowsLineEndsAreReadBack)
{
    InitPrefFile(m_name);
    SetPrefNumber("Zoom", 150);
    WritePrefsFile(Platform::Windows);
    EXPECT_EQ(fileBytes(), "Zoom\r\n150\r\n");
    resetForTest();
    InitPrefFile(m_name);
    EXPECT_EQ(GetPrefNumber("Zoom", 100), 150);
}

// A write of the bytes the file already holds leaves the file in place: the quit of a run that
// changed no setting does not wait for the disk to take the same bytes again. Whatever differs from
// the store is written as ever.
TEST_F(EasyPrefsTest, OnlyAWriteThatChangesTheBytesReplacesTheFile)
{
    const QByteArray saved = "Zoom\n150\nOther\nkept\n";
    struct Case
    {
        const char* label;
        std::function<void()> meanwhile;
        QByteArray written;
        bool kept; // the file read at the start is the one in place after the write
    };
    const Case cases[] = {
        {"nothing changed", [] { SetPrefNumber("Zoom", 150); }, saved, true},
        {"a value changed", [] { SetPrefNumber("Zoom", 200); }, "Zoom\n200\nOther\nkept\n", false},
        {"edited by hand to the same size", [this] { writeFile("Zoom\n151\nOther\nkept\n"); }, saved, false},
        {"removed", [this] { QFile::remove(path()); }, saved, false},
    };
    for (const auto& c : cases) {
        resetForTest();
        load(saved);
        const auto read = FileIdentity::of(path());
        c.meanwhile();
        WritePrefsFile();
        EXPECT_EQ(fileBytes(), c.written) << c.label;
        if (c.kept) {
            EXPECT_EQ(FileIdentity::of(path()), read) << c.label << ": the file was replaced";
        }
    }
}

TEST_F(EasyPrefsTest, AWriteThatCannotCompleteLeavesTheOldFile)
{
    load("Zoom\n150\n");
    SetPrefString("Long", QString(4096, QLatin1Char('x')));
    // Writes past 64 bytes fail, as on a full disk.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    WritePrefsFile();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(fileBytes(), "Zoom\n150\n");
    EXPECT_EQ(QDir(modDB::QuarvelFolder()).entryList({m_name + "*"}, QDir::Files), QStringList{m_name})
        << "no temporary file is left behind";
}

namespace {
// Mac file services that keep the file types they are asked to set, by path.
struct FileTypeRecorder : NoMacFileServices
{
    std::vector<std::pair<std::filesystem::path, std::string>> types;
    void setFileType(const std::filesystem::path& item, const std::string& type) override
    {
        types.emplace_back(item, type);
    }
};
} // namespace

TEST_F(EasyPrefsTest, EveryWriteOnMacOSXGivesTheFileItsType)
{
    struct Case
    {
        Platform platform;
        size_t typed; // writes that set the type
    };
    const Case cases[] = {{Platform::MacOSX, 2}, {Platform::Windows, 0}, {Platform::Linux, 0}};
    for (const auto& c : cases) {
        auto mac = std::make_shared<FileTypeRecorder>();
        MacServicesGuard installed(mac);
        resetForTest();
        InitPrefFile(m_name);
        SetPrefNumber("Zoom", 150);
        WritePrefsFile(c.platform);
        SetPrefNumber("Zoom", 200);
        WritePrefsFile(c.platform);
        const std::pair<std::filesystem::path, std::string> typed{NativePath::fromQString(path()), "pref"};
        EXPECT_EQ(mac->types, decltype(mac->types)(c.typed, typed)) << int(c.platform);
    }
}

TEST_F(EasyPrefsTest, AFileThatCannotBeReadIsNotOverwritten)
{
    writeFile("Zoom\n150\n");
    QFile(path()).setPermissions(QFileDevice::WriteOwner);
    {
        // The superuser reads every file: the run that meets this file is an ordinary user's.
        OrdinaryUserGuard ordinary(path());
        ASSERT_TRUE(OrdinaryUserGuard::active());
        InitPrefFile(m_name);
    }
    SetPrefNumber("Zoom", 100);
    WritePrefsFile();
    QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(fileBytes(), "Zoom\n150\n");
}

namespace {
QByteArray utf8(QStringView text)
{
    return text.toUtf8();
}
QByteArray utf16LE(QStringView text)
{
    return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
}
QByteArray utf16BE(QStringView text)
{
    return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
}
} // namespace

TEST_F(EasyPrefsTest, UnknownPairsComeBackByteForByteWhateverTheirEncoding)
{
    // Each file holds a known pair and an unknown pair whose key and value are the odd bytes, in
    // the encoding and with the line ends an editor left. The rewrite uses the program's line end.
    struct Case
    {
        const char* label;
        QByteArray mark;
        QByteArray (*encode)(QStringView);
        QByteArray lineEnd; // as the file has it
        QByteArray odd;     // the unknown key and value, as the file has them
        QString reads;
    };
    const Case cases[] = {
        {"Latin-1", "", utf8, "\n", "Jos\xE9 Caf\xE9", QStringLiteral(u"José Café")},
        {"invalid UTF-8", "", utf8, "\r\n", "a\xC3\x28 \xFF \xE2\x82",
         QString::fromLatin1("a\xC3\x28 \xFF \xE2\x82")},
        {"NUL", "", utf8, "\n", QByteArray("a\0b", 3), QString::fromUtf8("a\0b", 3)},
        {"CR only", "", utf8, "\r", "Jos\xC3\xA9", QStringLiteral(u"José")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF", utf8, "\n", "Jos\xC3\xA9", QStringLiteral(u"José")},
        {"UTF-16LE with its mark", "\xFF\xFE", utf16LE, utf16LE(u"\r\n"), utf16LE(u"Café ☕ 𝄞"),
         QStringLiteral(u"Café ☕ 𝄞")},
        {"UTF-16BE with its mark", "\xFE\xFF", utf16BE, utf16BE(u"\n"), utf16BE(u"Café"),
         QStringLiteral(u"Café")},
    };
    for (const Case& c : cases) {
        resetForTest();
        const auto line = [&](QStringView text, const QByteArray& end) { return c.encode(text) + end; };
        load(c.mark + line(u"Zoom", c.lineEnd) + line(u"150", c.lineEnd) + c.odd + c.lineEnd + c.odd +
             c.lineEnd);
        EXPECT_EQ(GetPrefNumber("Zoom", 100), 150) << c.label;
        EXPECT_EQ(GetPrefString(c.reads, "default"), c.reads) << c.label;

        SetPrefNumber("Zoom", 200);
        SetPrefString(c.reads, c.reads); // storing what was read changes nothing
        SetPrefBoolean("prefFirstRun", false);
        WritePrefsFile();
        const QByteArray lf = c.encode(u"\n");
        EXPECT_EQ(fileBytes(), c.mark + line(u"Zoom", lf) + line(u"200", lf) + c.odd + lf + c.odd + lf +
                                   line(u"prefFirstRun", lf) + line(u"false", lf))
            << c.label;
    }
}

TEST_F(EasyPrefsTest, WhatIsNoRegularFileIsLeftAloneWithoutWaiting)
{
    // Opening a pipe for reading waits for a writer: start-up would hang for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    InitPrefFile(m_name);
    EXPECT_EQ(GetPrefNumber("Zoom", 100), 100);
    SetPrefNumber("Zoom", 150);
    WritePrefsFile();
    struct stat st
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    QFile::remove(path());

    resetForTest();
    ASSERT_TRUE(QDir().mkdir(path()));
    InitPrefFile(m_name);
    SetPrefNumber("Zoom", 150);
    WritePrefsFile();
    EXPECT_TRUE(QFileInfo(path()).isDir());
    QDir().rmdir(path());
}

// A look at the path by name finds one thing there; by the open, something else has taken its
// place. The swap is staged, not timed: the look answers for what stood there before. A pipe
// opened for reading waits for a writer: this one has a writer waiting, so an open that waits goes
// on, and the pipe's bytes read show it. A link to nothing must not lead to a file made at its
// target.
TEST_F(EasyPrefsTest, WhatTakesTheFilesPlaceAfterALookAtItIsLeftAloneWithoutWaiting)
{
    const QString before = path() + QStringLiteral(".before");
    const QString target = path() + QStringLiteral(".target");
    struct Case
    {
        const char* label;
        bool regularFileBefore; // else nothing stood there
        mode_t swappedIn;       // S_IFIFO or S_IFLNK, a link to nothing
    };
    const Case cases[] = {
        {"a pipe in place of the file", true, S_IFIFO},
        {"a link to nothing where nothing was", false, S_IFLNK},
    };
    for (const Case& c : cases) {
        resetForTest();
        if (c.regularFileBefore)
            writeBytes(before, "Zoom\n150\n");
        std::optional<PipeFeeder> pipe;
        if (c.swappedIn == S_IFIFO) {
            pipe.emplace(path(), "Zoom\n175\n");
            ASSERT_TRUE(pipe->made()) << c.label;
        } else {
            ASSERT_TRUE(QFile::link(target, path())) << c.label;
        }
        {
            const StaleLookGuard look(path(), before);
            ASSERT_EQ(QFileInfo(path()).isFile(), c.regularFileBefore)
                << c.label << ": the look is not staged";
            InitPrefFile(m_name);
            EXPECT_EQ(GetPrefNumber("Zoom", 100), 100) << c.label << ": what took the place was read";
            SetPrefNumber("Zoom", 200);
            WritePrefsFile();
        }
        struct stat st
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &st), 0) << c.label;
        EXPECT_EQ(st.st_mode & S_IFMT, c.swappedIn) << c.label << ": it was replaced";
        EXPECT_FALSE(QFileInfo::exists(target)) << c.label << ": a file was made through the link";
        pipe.reset();
        for (const QString& file : {path(), before, target})
            QFile::remove(file);
    }
}

// A link at the preferences' place at the start that leads to a regular file is read through, and
// the quit saves that file, written beside it and renamed over it, the link kept. A link to
// anything else is left alone: nothing is read, made or written through it, nor waited on. A link
// put in the file's place during the run is replaced by the saved file, never followed, also when a
// look at the place still finds the file the start read there (the look is staged, not timed).
TEST_F(EasyPrefsTest, OnlyALinkToAFileAtTheStartIsReadAndSavedThrough)
{
    // The file a link leads to stands in a folder of its own, as in a repository of settings.
    const QString elsewhere = path() + QStringLiteral(".elsewhere");
    const QString target = elsewhere + QStringLiteral("/prefs");
    const QString before = path() + QStringLiteral(".before");
    const QByteArray saved = "Zoom\n150\n";
    const QByteArray savedNow = "Zoom\n200\n";
    enum class Linked
    {
        AtTheStart,
        DuringTheRun,
        DuringTheRunAfterALook, // a look at the place still finds the file the start read
    };
    struct Case
    {
        const char* label;
        Linked linked;
        mode_t leadsTo;    // S_IFREG, S_IFIFO, or 0 for nothing
        int reads;         // Zoom as the start reads it
        bool savedThrough; // the quit saves the file the link leads to
    };
    const Case cases[] = {
        {"a link to a file", Linked::AtTheStart, S_IFREG, 150, true},
        {"a link to nothing", Linked::AtTheStart, 0, 100, false},
        {"a link to a pipe", Linked::AtTheStart, S_IFIFO, 100, false},
        {"a link put in the file's place during the run", Linked::DuringTheRun, S_IFREG, 150, false},
        {"a link put in the file's place after a look at it", Linked::DuringTheRunAfterALook, S_IFREG, 150,
         false},
    };
    for (const Case& c : cases) {
        resetForTest();
        ASSERT_TRUE(QDir().mkpath(elsewhere)) << c.label;
        std::optional<PipeFeeder> pipe;
        if (c.leadsTo == S_IFIFO) {
            pipe.emplace(target, "Zoom\n175\n");
            ASSERT_TRUE(pipe->made()) << c.label;
        } else if (c.leadsTo == S_IFREG) {
            writeBytes(target, saved);
        }
        if (c.linked == Linked::AtTheStart) {
            ASSERT_TRUE(QFile::link(target, path())) << c.label;
        } else {
            writeFile(saved);
            writeBytes(before, saved);
        }
        InitPrefFile(m_name);
        EXPECT_EQ(GetPrefNumber("Zoom", 100), c.reads) << c.label;
        if (c.linked != Linked::AtTheStart) {
            QFile::remove(path());
            ASSERT_TRUE(QFile::link(target, path())) << c.label;
        }
        SetPrefNumber("Zoom", 200);
        {
            std::optional<StaleLookGuard> look;
            if (c.linked == Linked::DuringTheRunAfterALook) {
                look.emplace(path(), before);
                ASSERT_TRUE(QFileInfo(path()).isFile()) << c.label << ": the look is not staged";
            }
            WritePrefsFile();
        }
        if (c.linked == Linked::AtTheStart) {
            EXPECT_EQ(QFileInfo(path()).symLinkTarget(), target) << c.label << ": the link was replaced";
        } else {
            EXPECT_FALSE(QFileInfo(path()).isSymLink()) << c.label << ": the link was kept";
            EXPECT_EQ(fileBytes(), savedNow) << c.label;
        }
        struct stat st
        {
        };
        const bool targetThere = ::lstat(QFile::encodeName(target).constData(), &st) == 0;
        EXPECT_EQ(targetThere ? st.st_mode & S_IFMT : 0, c.leadsTo) << c.label << ": the target was replaced";
        if (c.leadsTo == S_IFREG) {
            EXPECT_EQ(bytesOf(target), c.savedThrough ? savedNow : saved) << c.label;
        }
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  targetThere ? QStringList{QStringLiteral("prefs")} : QStringList())
            << c.label << ": something else was made beside the target";
        pipe.reset();
        QFile::remove(path());
        QFile::remove(before);
        QDir(elsewhere).removeRecursively();
    }
}
