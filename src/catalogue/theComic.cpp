#include "catalogue/theComic.h"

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
    const QString ext = QFileInfo(File).fileName().right(4).toLower();
    if (ext == QLatin1String(".cbr") || ext == QLatin1String(".cbz") || ext == QLatin1String(".zip") ||
        ext == QLatin1String(".rar"))
        BookType = BookTypeComic;
    else if (ext == QLatin1String(".txt") || ext == QLatin1String(".rtf"))
        BookType = BookTypeText;
    else if (ext == QLatin1String(".pdf"))
        BookType = BookTypePDF;
}
