#include "catalogue/RecursiveDeleter.h"

#include "catalogue/NativePath.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

RecursiveDeleter::RecursiveDeleter(RemoveOne removeOne) : m_removeOne(std::move(removeOne)) {}

bool RecursiveDeleter::removeEntry(const fs::path& item)
{
    std::error_code ec;
    return fs::remove(item, ec) && !ec;
}

void RecursiveDeleter::run(const fs::path& item) const
{
    if (item.empty())
        return;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(item, ec);
    if (ec || !fs::exists(status))
        return;
    if (!fs::is_directory(status)) {
        m_removeOne(item);
        return;
    }
    emptyFolder(item);
    m_removeOne(item);
}

// The children are read once up front, in name order, so the walk is bounded by what the folder
// held and goes from the last item to the first.
std::vector<fs::path> RecursiveDeleter::children(const fs::path& folder)
{
    std::vector<fs::path> items;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        items.push_back(it->path());
    std::sort(items.begin(), items.end());
    return items;
}

void RecursiveDeleter::emptyFolder(const fs::path& folder) const
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)) || ec)
        return;
    const std::vector<fs::path> items = children(folder);
    for (auto child = items.rbegin(); child != items.rend(); ++child)
        run(*child);
}

bool RecursiveDeleter::runWithRetries(const fs::path& item, int tries) const
{
    std::error_code ec;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (!fs::exists(fs::symlink_status(item, ec)))
            return true;
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run(item);
    }
    return !fs::exists(fs::symlink_status(item, ec));
}

bool RecursiveDeleter::remove(const QString& item, int tries) const
{
    return runWithRetries(NativePath::fromQString(item), tries);
}

void RecursiveDeleter::empty(const QString& folder) const
{
    emptyFolder(NativePath::fromQString(folder));
}
