#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

// Deletes a file or a folder with everything in it, natively: the one way the program removes or
// empties a folder (App::recursiveDelete, modDB::DeleteFilesFromFolder, WorkFolder::removeFolder and
// CleanUpTempZero are names for it). Links are deleted as links and their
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

    // Deletes everything inside a folder, from its last item to its first; the folder stays. A
    // link given as the folder is left alone, so emptying never reaches outside through it.
    void emptyFolder(const std::filesystem::path& folder) const;

    // Deletes a file or folder tree, trying again up to the given number of times while anything
    // of it is left (a file still held open elsewhere may let go in between); true once it is gone.
    bool runWithRetries(const std::filesystem::path& item, int tries) const;

    // The same for an item given by name (converted to the file system's own encoding); an empty
    // name is nothing, so removing it succeeds at once.
    bool remove(const QString& item, int tries = 1) const;
    void empty(const QString& folder) const;

    static bool removeEntry(const std::filesystem::path& item);

private:
    static std::vector<std::filesystem::path> children(const std::filesystem::path& folder);

    RemoveOne m_removeOne;
};
