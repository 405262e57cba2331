#include "catalogue/ZipPageUnpack.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/MemberContent.h"
#include "catalogue/NativePath.h"
#include "catalogue/PageWalk.h"
#include "catalogue/TestHook.h"
#include "catalogue/UnpackSpace.h"
#include "catalogue/UnpackTools.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/ZipFailureLog.h"
#include "catalogue/ZipPageList.h"
#include "catalogue/theComic.h"
#include "controls/Prompt.h"
#include "zip/ZipArchive.h"
#include "zip/ZipEntry.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>

namespace fs = std::filesystem;

namespace {

TestHook& beforeEachMember()
{
    static TestHook& hold = TestHook::lasting();
    return hold;
}

// The declared sizes of every member against the room in the folder's volume, as the whole-book
// extraction checks them before it writes anything.
bool declaredSizeFits(const ZipArchive& archive, const fs::path& folder)
{
    std::error_code ec;
    const fs::space_info space = fs::space(folder, ec);
    return ec || static_cast<uintmax_t>(archive.DeclaredSize()) <= space.available;
}

} // namespace

ZipPageUnpack::ZipPageUnpack(const std::shared_ptr<theComic>& comic, Platform platform)
    : m_row(comic->dbRowID), m_platform(platform), m_book(comic)
{
}

ZipPageUnpack::~ZipPageUnpack() = default;

bool ZipPageUnpack::open(const std::shared_ptr<theComic>& comic, int bookmark, Platform platform)
{
    const WorkFolder::Prepared work =
        WorkFolder::prepare(comic->dbRowID, comic->File, WorkFolder::BookCopy::None);
    if (!work.outcome.madeAfresh())
        return false;
    // The page walk names pages by their canonical paths; so does this.
    std::error_code ec;
    const fs::path folder = fs::canonical(NativePath::fromQString(work.folder), ec);
    if (ec)
        return false;
    // Signals are delivered on the user-interface thread; the last owner may be the worker.
    const std::shared_ptr<ZipPageUnpack> unpack(new ZipPageUnpack(comic, platform),
                                                [](ZipPageUnpack* done) { done->deleteLater(); });
    const QString refused = BackgroundWork::run([&] {
        // Whatever the library meets that it did not expect leaves the book to the whole-book load.
        try {
            return unpack->begin(comic->File, folder, bookmark);
        } catch (const std::exception& unexpected) {
            return QString::fromUtf8(unexpected.what());
        }
    });
    if (!refused.isEmpty()) {
        qCDebug(lcCatalogue).noquote() << comic->File << "is unpacked whole:" << refused;
        return false;
    }
    for (const QString& file : unpack->m_walked)
        comic->AddPageFromFile(file);
    // Registered while the folder is still marked as being prepared, so no release comes between.
    WorkFolder::startFilling(comic->dbRowID, unpack);
    const QFuture<void> started = BackgroundWork::start([unpack] { unpack->extractRest(); });
    const std::lock_guard guard(unpack->m_lock);
    unpack->m_work = started;
    return true;
}

QString ZipPageUnpack::begin(const QString& bookFile, const fs::path& folder, int bookmark)
{
    m_folder = folder;
    m_bookFile = bookFile;
    if (const QString failure = openArchive(); !failure.isEmpty())
        return failure;
    std::vector<ZipPageList::Page> pages;
    if (const QString why = ZipPageList::list(*m_archive, pages); !why.isEmpty())
        return why;
    if (pages.empty())
        return QStringLiteral("no member is a page");
    if (!declaredSizeFits(*m_archive, folder))
        return QStringLiteral("its declared size is more than the disk has free");
    order(walk(pages), bookmark);
    if (const QString failure = extract(m_rest.front()); !failure.isEmpty())
        return failure;
    m_rest.erase(m_rest.begin());
    for (const Member& member : m_rest) {
        if (!member.file.isEmpty())
            m_pending.insert(member.file);
    }
    return {};
}

// Opens the archive and tells the file it opened: the same before and after the opening, so the
// library reads the file that stands at the path when the opening ends.
QString ZipPageUnpack::openArchive()
{
    const auto before = FileIdentity::of(m_bookFile);
    m_archive = std::make_unique<ZipArchive>();
    if (!m_archive->Open(NativePath::fromQString(m_bookFile))) {
        logZipFailureDetail(m_bookFile, *m_archive);
        return QString::fromStdString(m_archive->ErrorMessage());
    }
    const auto after = FileIdentity::of(m_bookFile);
    if (!before || before != after)
        return QStringLiteral("the book file changed while it was opened");
    m_opened = *after;
    return {};
}

// Names the pages' files in the walk's order; each file's member.
QHash<QString, int32_t> ZipPageUnpack::walk(const std::vector<ZipPageList::Page>& pages)
{
    QHash<QString, int32_t> members;
    for (const ZipPageList::Page& page : pages) {
        fs::path path = m_folder;
        for (const std::string& component : page.components)
            path /= component;
        const QString file = NativePath::toQString(path);
        m_walked << file;
        members.insert(file, page.index);
    }
    return members;
}

// The first page to show, then the other pages in page order (the reader's own sort), then the
// members that are no pages in the archive's order.
void ZipPageUnpack::order(const QHash<QString, int32_t>& members, int bookmark)
{
    theComic sorted;
    for (const QString& file : m_walked)
        sorted.AddPageFromFile(file);
    sorted.AlphebatizePages();
    const int count = static_cast<int>(sorted.Pages.size());
    const int first = sorted.pageShownFirst(bookmark);
    const QString& firstFile = sorted.Pages[first]->TheFile;
    m_rest.push_back({members.value(firstFile), firstFile});
    for (int i = 0; i < count; ++i) {
        if (i != first)
            m_rest.push_back({members.value(sorted.Pages[i]->TheFile), sorted.Pages[i]->TheFile});
    }
    QSet<int32_t> pageMembers;
    for (const int32_t index : members)
        pageMembers.insert(index);
    for (int32_t i = 1; i <= m_archive->EntryCount(); ++i) {
        if (!pageMembers.contains(i))
            m_rest.push_back({i, QString()});
    }
}

QString ZipPageUnpack::extract(const Member& member)
{
    try {
        const auto entry = m_archive->Entry(member.index);
        const fs::path target = entry->MakeDestination(m_folder, /*followAliases=*/false);
        if (entry->Extract(target, /*decodeMacBinary=*/false))
            return {};
        logZipFailureDetail(m_bookFile, *entry);
        return QStringLiteral("Extraction of \"%1\" failed: %2")
            .arg(QString::fromStdString(entry->RawPath().toUtf8()),
                 QString::fromStdString(entry->ErrorMessage()));
    } catch (const std::exception& unexpected) {
        return QStringLiteral("Unexpected error (exception) while extracting: ") +
               QString::fromUtf8(unexpected.what());
    }
}

// Whatever ends the unpack, the book stops filling: a page still awaited is then missing, never
// awaited for ever by this reader or the next load of the book.
void ZipPageUnpack::extractRest()
{
    try {
        extractMembers();
    } catch (const std::exception& e) {
        qCWarning(lcCatalogue) << "unpacking" << m_bookFile << "stopped:" << e.what();
    }
    finish();
}

void ZipPageUnpack::extractMembers()
{
    // Members past the first damaged one in the archive stay unextracted, as in the whole-book load.
    int32_t cutoff = std::numeric_limits<int32_t>::max();
    for (std::size_t i = 0; i < m_rest.size(); ++i) {
        beforeEachMember().run();
        if (m_stopping)
            break;
        const Member& member = m_rest[i];
        if (member.index > cutoff)
            continue;
        if (const QString failure = extract(member); !failure.isEmpty()) {
            cutoff = member.index;
            if (unpackedTheRest(member, failure))
                break;
            damaged(i, failure);
            continue;
        }
        if (member.file.isEmpty())
            continue;
        {
            const std::lock_guard guard(m_lock);
            m_pending.remove(member.file);
        }
        m_arrived.wake();
    }
}

// In the Linux section the whole-book load hands an archive the library refuses to unzip, unless
// the refused member inflates past its declared size: that is damage, which no other reader is
// offered. So does this, with the members not on disk yet; the book then holds the pages the
// whole-book load gives. True when unzip took the rest.
bool ZipPageUnpack::unpackedTheRest(const Member& member, const QString& failure)
{
    const auto entry = m_archive->Entry(member.index);
    if (entry->InflatesPastSize()) {
        UnpackSpace::refuseMemberPastSize(m_bookFile, QString::fromStdString(entry->RawPath().toUtf8()),
                                          static_cast<uint32_t>(entry->Size()));
        return false;
    }
    if (m_platform != Platform::Linux || m_stopping)
        return false;
    qCDebug(lcCatalogue).noquote() << "The ZIP library refused" << m_bookFile << "(" << failure
                                   << "); unzip unpacks the rest";
    const Refusal refusal{member.index, decodedFromTheOpenedBook(*entry)};
    if (!modComicHandler::unzipTheRest(m_bookFile, NativePath::toQString(m_folder))) {
        removeUnzippedPages();
        return false;
    }
    takeUnzippedPages(failure, refusal);
    return true;
}

// What the library decodes from the member, when the book file is still the one opened once it is
// done: its change time only moves on, so the bytes were the opened book's throughout. Past any
// change the library's descriptor may read another file's bytes, which the member's own headers
// need not tell apart (a member written to a stream takes its CRC-32 and sizes from the central
// directory read at the opening).
std::optional<MemberContent> ZipPageUnpack::decodedFromTheOpenedBook(ZipEntry& entry) const
{
    const MemberContent decoded = MemberContent::decoded(entry);
    if (FileIdentity::of(m_bookFile) != m_opened)
        return std::nullopt;
    return decoded;
}

// unzip read the path, where another file may stand by now: a page it wrote stays when it holds the
// opened book's bytes for its member, and a page the listing did not name (unzip names a member
// differently) when it holds the bytes of a page gone missing; the rest goes before anyone sees it.
// When nothing at all happened to the file since the opening, unzip read the opened book, and all
// it wrote stays as the whole-book load keeps it, damage and all.
void ZipPageUnpack::takeUnzippedPages(const QString& failure, const Refusal& refusal)
{
    const bool untouched = FileIdentity::of(m_bookFile) == m_opened;
    QSet<QString> there = pagesInFolder();
    QSet<QString> pending;
    {
        const std::lock_guard guard(m_lock);
        pending = m_pending;
    }
    QStringList lost;
    std::vector<MemberContent> missing;
    int removed = 0;
    for (const Member& member : m_rest) {
        if (!pending.contains(member.file))
            continue;
        if (there.contains(member.file)) {
            if (untouched || holdsTheOpenedBytes(member, refusal))
                continue;
            removed += QFile::remove(member.file);
        }
        lost << member.file;
        missing.push_back(MemberContent::declared(*m_archive->Entry(member.index)));
    }
    for (const QString& file : std::as_const(m_walked))
        there.remove(file);
    QStringList found;
    for (const QString& file : std::as_const(there)) {
        const auto content = MemberContent::ofFile(file);
        if (untouched || (content && std::ranges::find(missing, *content) != missing.end()))
            found << file;
        else
            removed += QFile::remove(file);
    }
    if (removed > 0)
        qCWarning(lcCatalogue).noquote() << m_bookFile << "changed since it was opened:" << removed
                                         << "pages unzip wrote hold another file's bytes and are removed";
    {
        const std::lock_guard guard(m_lock);
        m_pending.clear();
        ++m_unsettled;
    }
    settle(lost, found, failure);
}

// The pages the page walk finds in the folder now.
QSet<QString> ZipPageUnpack::pagesInFolder() const
{
    const auto walked = std::make_shared<theComic>();
    walked->dbRowID = m_row;
    modComicHandler::LoadComicLooperLinux(walked, false, WorkFolder::pathFor(m_row));
    QSet<QString> there;
    for (const auto& page : walked->Pages)
        there.insert(page->TheFile);
    return there;
}

// Whether the page unzip wrote holds the bytes the opened book has for its member: those its record
// declares, or, for the member the library refused, whose bytes are none its record declares, those
// the library decoded from it at the refusal while the file was still the one opened.
bool ZipPageUnpack::holdsTheOpenedBytes(const Member& member, const Refusal& refusal)
{
    const auto written = MemberContent::ofFile(member.file);
    if (!written)
        return false;
    if (*written == MemberContent::declared(*m_archive->Entry(member.index)))
        return true;
    return member.index == refusal.index && refusal.decoded == *written;
}

// The pages still awaited that unzip left when its run does not count: the book drops them, so they
// go before anyone sees them, and before a later load of the book walks the folder.
void ZipPageUnpack::removeUnzippedPages()
{
    const std::lock_guard guard(m_lock);
    for (const QString& file : std::as_const(m_pending))
        QFile::remove(file);
}

// The pages from the damaged member on that are not on disk will not come.
void ZipPageUnpack::damaged(std::size_t at, const QString& message)
{
    const int32_t cutoff = m_rest[at].index;
    QStringList lost;
    {
        const std::lock_guard guard(m_lock);
        for (std::size_t i = at; i < m_rest.size(); ++i) {
            const Member& member = m_rest[i];
            if (member.index >= cutoff && m_pending.remove(member.file))
                lost << member.file;
        }
        ++m_unsettled;
    }
    settle(lost, {}, message);
}

void ZipPageUnpack::settle(const QStringList& lost, const QStringList& found, const QString& message)
{
    // The book changes before a wait on the user-interface thread for a lost page hears that it will
    // not come: the change is queued there ahead of the wake, and such a wait also waits for it. The
    // caller counts the change as unsettled in the step that takes the pages from the awaited ones:
    // a wait that looked between the two would take a page it no longer awaits for one still in the
    // book, and stand on it.
    QMetaObject::invokeMethod(
        this, [this, lost, found, message] { change(lost, found, message); }, Qt::QueuedConnection);
    m_arrived.wake();
}

void ZipPageUnpack::change(const QStringList& lost, const QStringList& found, const QString& message)
{
    qCWarning(lcCatalogue).noquote() << message << "-" << lost.size() << "pages dropped," << found.size()
                                     << "added";
    // Where the library's worker tells the user of a failed member, so does this.
    if (m_platform != Platform::Linux)
        Prompt::show(message);
    if (const auto book = m_book.lock()) {
        const QSet<QString> gone(lost.begin(), lost.end());
        std::erase_if(book->Pages, [&gone](const auto& page) { return gone.contains(page->TheFile); });
        for (const QString& file : found)
            book->AddPageFromFile(file);
        // A book is read in page order, and pages found only now go to their places in it.
        if (!found.isEmpty())
            book->AlphebatizePages();
    }
    emit pagesChanged();
    {
        const std::lock_guard guard(m_lock);
        --m_unsettled;
    }
    m_arrived.wake();
}

void ZipPageUnpack::finish()
{
    m_archive.reset();
    {
        const std::lock_guard guard(m_lock);
        m_pending.clear();
    }
    m_arrived.wake();
    WorkFolder::endFilling(m_row);
}

void ZipPageUnpack::askToStop()
{
    m_stopping = true;
}

void ZipPageUnpack::stop()
{
    askToStop();
    QFuture<void> work;
    {
        const std::lock_guard guard(m_lock);
        work = m_work;
    }
    BackgroundWork::waitFor(work);
}

void ZipPageUnpack::setBeforeEachMember(std::function<void()> hold)
{
    beforeEachMember().set(std::move(hold));
}

bool ZipPageUnpack::waitForPage(QString file)
{
    const bool userInterface = BackgroundWork::onUserInterfaceThread();
    m_arrived.waitUntil([&] { return !m_pending.contains(file) && (!userInterface || m_unsettled == 0); });
    return QFileInfo::exists(file);
}
