#include "catalogue/RecursiveDeleter.h"

#include <system_error>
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
    // The children are read once up front, so the walk is bounded by what the folder held.
    std::vector<fs::path> children;
    for (fs::directory_iterator it(item, ec), end; !ec && it != end; it.increment(ec))
        children.push_back(it->path());
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        run(*child);
    m_removeOne(item);
}
