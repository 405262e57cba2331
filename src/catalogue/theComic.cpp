#include "catalogue/theComic.h"

#include "catalogue/BookFiles.h"

#include <QFileInfo>

#include <algorithm>

namespace {
QString bareName(const theComicPage& page)
{
    return QFileInfo(page.TheFile).fileName();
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
    std::vector<std::pair<QString, std::unique_ptr<theComicPage>>> keyed;
    keyed.reserve(Pages.size());
    for (auto& page : Pages) {
        QString key = bareName(*page);
        keyed.emplace_back(std::move(key), std::move(page));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        Pages[i] = std::move(keyed[i].second);
}

void theComic::SetBookType()
{
    const int type = BookFiles::bookTypeOf(BookFiles::formatOf(File));
    if (type != BookTypeNone)
        BookType = type;
}
