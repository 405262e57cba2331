/*
 * Each fixture book is opened and listed by ZipPageList::list, whose returned text is empty for a
 * book it lists and otherwise names the record that disagrees with its member; ZipFirstPage::read
 * on the same file must be refused for exactly the books the listing rejects.
 */
#include "catalogue/ZipPageList.h"
#include "CatalogueTestSupport.h"
#include "catalogue/NativePath.h"
#include "catalogue/ZipFirstPage.h"
#include "zip/ZipArchive.h"

using ZipPages = CatalogueTest;

TEST_F(ZipPages, RecordsThatDoNotMatchTheirMembersAreLeftToUnpacking)
{
    struct Case
    {
        const char* book;
        const char* reason; // empty when the archive is listed
    };
    const Case cases[] = {
        {"chapters.cbz", ""},
        {"numbered.cbz", ""},
        {"overlap.cbz", "members that overlap"},
        {"outside.cbz", "a member outside the archive's data"},
        {"nolocal.cbz", "a member whose local header is missing"},
    };
    for (const Case& c : cases) {
        const QString book = fixture(QLatin1String(c.book));
        ZipArchive archive;
        ASSERT_TRUE(archive.Open(NativePath::fromQString(book))) << c.book;
        std::vector<ZipPageList::Page> pages;
        EXPECT_EQ(ZipPageList::list(archive, pages).toStdString(), c.reason) << c.book;
        // The import's cover reading takes the same listing.
        const bool listed = std::string(c.reason).empty();
        // The cover read agrees with the listing case by case: Refused for the three broken books
        // and not for the two listed ones.
        EXPECT_EQ(ZipFirstPage::read(book, 100).outcome == ZipFirstPage::Outcome::Refused, !listed) << c.book;
    }
}
