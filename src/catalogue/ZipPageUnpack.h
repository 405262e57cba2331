#pragma once

#include "Platform.h"
#include "catalogue/BookFilling.h"
#include "catalogue/FileIdentity.h"
#include "catalogue/MemberContent.h"
#include "catalogue/Wakeup.h"
#include "catalogue/ZipPageList.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZipArchive;
class ZipEntry;
class theComic;

// A ZIP book opened for reading as soon as the page the reader shows first is on disk. The pages
// and their order come from the central directory (ZipPageList, then the page sort itself); that
// page is extracted first, and the rest of the archive follows on a worker, pages in page order,
// into the book's work folder while the user reads. The folder ends as the whole-book extraction
// leaves it, less the copy of the book file, which nothing reads: the archive is read where it lies.
//
// A member found damaged ends the book there, as the whole-book extraction does: the members after
// it in the archive are not extracted, and their pages not yet on disk are dropped from the book
// (pagesChanged); the members before it are extracted all the same. In the Linux section, as in
// the whole-book load there, unzip unpacks the members not on disk yet instead, keeping the files
// already there, and the book's pages become those the folder then holds; not when the damaged
// member inflates past its declared size, which is refused as the whole-book load refuses it.
//
// Every page comes from the book file as it was opened. The library reads the file it opened and
// checks each member it extracts against the directory read at the opening, but unzip opens the
// path again, where another file may stand by then (a replacement) or other bytes (a rewrite in
// place: a sync tool, a download written over it). So what unzip wrote is judged by its bytes, not
// by the file's times, which a touch, a change of mode, a new link or an indexer's attributes move
// as well: a page stays when its CRC-32 and size are those its member's record declares or, for the
// member the library refused, whose bytes are none its record declares, those the library decoded
// from it at the refusal, before unzip ran, while the file was still the one opened (its
// FileIdentity unchanged); the rest goes before anyone sees it and leaves the book. Bytes the
// library decodes later vouch for nothing: the file it holds open may have been rewritten in place,
// and a member written to a stream has no CRC-32 or sizes in its local header to tell. When nothing
// at all happened to the file since the opening (its FileIdentity, change time included), unzip
// read the opened book, and what it wrote stays unchecked, as the whole-book load keeps it.
//
// The unpack is the row's filling of its work folder (WorkFolder::startFilling), so the last reader
// letting go stops it before the folder is removed (once a running unzip has ended), and another
// load of the book waits for it to end.
class ZipPageUnpack : public BookFilling
{
    Q_OBJECT
public:
    ~ZipPageUnpack() override;

    // Opens the record's book file into its work folder with the page the reader shows first for
    // the bookmark extracted ahead of the rest, appends the pages in the page walk's order, and
    // leaves the rest unpacking. False, the record untouched, when the archive is one whose
    // unpacked copy could differ from its directory, its declared size does not fit the disk, the
    // folder is in use, the file changed while it was opened, or the first page does not extract:
    // the whole-book load then takes the book.
    static bool open(const std::shared_ptr<theComic>& comic, int bookmark,
                     Platform platform = kBuildPlatform);

    bool waitForPage(QString file) override;
    void askToStop() override;
    void stop() override;

    // Tests hold the worker before each member it extracts, to see the book while it unpacks.
    // None by default; a worker still running runs the call it took (TestHook).
    static void setBeforeEachMember(std::function<void()> hold);

private:
    // A member still to extract; a page's file is empty for other members.
    struct Member
    {
        int32_t index = 0;
        QString file;
    };

    // The member the library refused, and what it decoded from it while the book file was still the
    // one opened: none when the file had changed by then.
    struct Refusal
    {
        int32_t index = 0;
        std::optional<MemberContent> decoded;
    };

    ZipPageUnpack(const std::shared_ptr<theComic>& comic, Platform platform);
    // Opens the archive, lists and orders its pages and extracts the first one to show; the reason
    // the book takes the whole-book load instead, or empty. Runs on a worker.
    QString begin(const QString& bookFile, const std::filesystem::path& folder, int bookmark);
    QString openArchive();
    QHash<QString, int32_t> walk(const std::vector<ZipPageList::Page>& pages);
    void order(const QHash<QString, int32_t>& members, int bookmark);
    QString extract(const Member& member);
    void extractRest();
    void extractMembers();
    bool unpackedTheRest(const Member& member, const QString& failure);
    std::optional<MemberContent> decodedFromTheOpenedBook(ZipEntry& entry) const;
    void takeUnzippedPages(const QString& failure, const Refusal& refusal);
    QSet<QString> pagesInFolder() const;
    bool holdsTheOpenedBytes(const Member& member, const Refusal& refusal);
    void removeUnzippedPages();
    void damaged(std::size_t at, const QString& message);
    void settle(const QStringList& lost, const QStringList& found, const QString& message);
    void change(const QStringList& lost, const QStringList& found, const QString& message);
    void finish();

    const int m_row;
    const Platform m_platform;
    const std::weak_ptr<theComic> m_book;
    QString m_bookFile;
    FileIdentity m_opened; // the book file as the archive was opened
    std::filesystem::path m_folder;
    std::unique_ptr<ZipArchive> m_archive; // used by one thread at a time: begin, then the worker
    QStringList m_walked;                  // the pages' files in the walk's order
    std::vector<Member> m_rest;            // what the worker extracts, in its order
    std::atomic<bool> m_stopping{false};
    QFuture<void> m_work;

    std::mutex m_lock;
    Wakeup m_arrived{m_lock}; // a page arrived or will not come, or the book changed
    QSet<QString> m_pending;  // page files not on disk yet that may still come
    int m_unsettled = 0;      // changes of the book record still on their way to it
};
