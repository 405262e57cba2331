#include "catalogue/theComic.h"

#include "catalogue/BookFiles.h"
#include "catalogue/PageOrder.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// The page's sort key: the bare name of its file, in the UTF-8 the page walk orders names by.
std::string bareName(const theComicPage& page)
{
    return QFileInfo(page.TheFile).fileName().toStdString();
}
} // namespace

void theComic::AddPageFromFile(const QString& file)
{
    auto page = std::make_unique<theComicPage>();
    page->TheFile = file;
    page->myComic = this;
    Pages.push_back(std::move(page));
}

void theComic::AlphebatizePages()
{
    // Each key is computed once: a 500-page book is sorted without 9,000 file-name splits.
    std::vector<std::pair<std::string, std::unique_ptr<theComicPage>>> keyed;
    keyed.reserve(Pages.size());
    for (auto& page : Pages) {
        std::string key = bareName(*page);
        keyed.emplace_back(std::move(key), std::move(page));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return PageOrder::less(a.first, b.first); });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        Pages[i] = std::move(keyed[i].second);
}

int theComic::pageShownFirst(int bookmark) const
{
    // A bookmark at the second page is no reason to ask.
    return bookmark > 1 && bookmark < static_cast<int>(Pages.size()) ? bookmark : 0;
}

void theComic::SetBookType()
{
    const int type = BookFiles::bookTypeOf(BookFiles::formatOf(File));
    if (type != BookTypeNone)
        BookType = type;
}
