// The page walk: which files under a book's work folder become its pages, and in what order.
#include "catalogue/PageWalk.h"

#include "catalogue/NativePath.h"
#include "catalogue/PageOrder.h"
#include "catalogue/WorkFolder.h"
#include "catalogue/theComic.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace modComicHandler {

namespace fs = std::filesystem;

// The extensions are plain ASCII, so comparing the name's last four bytes is the same test.
bool isPageName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".gif" || ext == ".png" || ext == ".bmp";
}

namespace {

// One walk of a work folder: folders in name order, hidden and system entries included, links
// followed only inside the folder, every folder visited once. It works on the directory entries'
// own types, so a large book costs one listing per folder and one size check per picture.
class PageWalk
{
public:
    PageWalk(theComic& comic, fs::path root) : m_comic(comic), m_root(std::move(root)) {}

    void visit(const fs::directory_entry& item)
    {
        std::error_code ec;
        if (item.is_symlink(ec)) {
            const fs::path target = fs::canonical(item.path(), ec);
            if (ec || !isInside(target))
                return; // broken, or leading out of the work folder
            visitReal(fs::directory_entry(target, ec));
            return;
        }
        visitReal(item);
    }

private:
    bool isInside(const fs::path& path) const
    {
        const std::string& p = path.native();
        const std::string& root = m_root.native();
        return p == root ||
               (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '/');
    }

    // The item is no link here, and its path holds none, so it is already canonical.
    void visitReal(const fs::directory_entry& item)
    {
        std::error_code ec;
        if (item.is_directory(ec)) {
            walkFolder(item.path());
            return;
        }
        // Only regular files become pages: no device, pipe or socket is ever opened as one. An
        // empty file is what a tool leaves of a member it failed to extract (a password it could
        // not ask for, damaged data): it holds no picture, so it is no page either.
        if (!item.is_regular_file(ec) || !isPageName(item.path().filename().native()))
            return;
        const auto size = item.file_size(ec);
        if (!ec && size > 0)
            m_comic.AddPageFromFile(NativePath::toQString(item.path()));
    }

    void walkFolder(const fs::path& folder)
    {
        if (!m_visited.insert(folder.native()).second)
            return; // a link cycle
        std::vector<fs::directory_entry> items;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            items.push_back(*it);
        std::sort(items.begin(), items.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
            return PageOrder::less(a.path().filename().native(), b.path().filename().native());
        });
        for (const fs::directory_entry& item : items)
            visit(item);
    }

    theComic& m_comic;
    const fs::path m_root;
    std::unordered_set<std::string> m_visited;
};

} // namespace

ComicPtr LoadComicLooperLinux(ComicPtr comic, bool, const QString& item)
{
    std::error_code ec;
    const fs::path root = fs::canonical(NativePath::fromQString(WorkFolder::pathFor(comic->dbRowID)), ec);
    if (ec)
        return comic;
    // The walk keeps canonical paths, so a link back into a folder is seen as a cycle.
    fs::path start = NativePath::fromQString(item);
    if (!fs::is_symlink(fs::symlink_status(start, ec)))
        start = fs::canonical(start, ec);
    const fs::directory_entry entry(start, ec);
    if (!ec)
        PageWalk(*comic, root).visit(entry);
    return comic;
}

} // namespace modComicHandler
