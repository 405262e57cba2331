#pragma once

#include <filesystem>
#include <functional>

// Deletes a file or a folder with everything in it, natively. Links are deleted as links and their
// targets are never visited, so a link inside the folder cannot lead the walk out of it. A delete
// that fails leaves that item (and so every folder holding it) in place; the walk goes on with the
// rest and nothing is reported.
class RecursiveDeleter
{
public:
    // Removes one file, link or empty folder; true when it is gone.
    using RemoveOne = std::function<bool(const std::filesystem::path&)>;

    explicit RecursiveDeleter(RemoveOne removeOne = removeEntry);

    void run(const std::filesystem::path& item) const;

    static bool removeEntry(const std::filesystem::path& item);

private:
    RemoveOne m_removeOne;
};
