#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <string>

// Deletes a file or a folder with everything in it, natively: the one way the program removes or
// empties a folder (App::recursiveDelete, modDB::DeleteFilesFromFolder, WorkFolder::removeFolder and
// CleanUpTempZero are names for it). The walk goes by descriptor: each folder is opened without
// following a link, and what it holds is looked at, opened and removed relative to that descriptor,
// never by a path. A link is so deleted as a link and its target never visited, whenever it was put
// there: also in the place of a folder whose children have been read, where a walk by path would
// go on through the link and delete what it leads to. Nothing outside the item given is touched.
// A delete that fails leaves that item (and so every folder holding it) in place; the walk goes on
// with the rest and nothing is reported. The walk holds a descriptor for each level of the tree
// it is in: a tree deeper than the process may hold descriptors is left in place below that depth,
// as an item that will not go.
class RecursiveDeleter
{
public:
    // Removes one file, link or empty folder, named within the open folder given by its descriptor
    // (AT_FDCWD for the item given to the walk, then named by its path); true when it is gone.
    using RemoveOne = std::function<bool(int folder, const std::string& name)>;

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

    // Removes the item as what it is at that moment: a file or link, or else an empty folder.
    static bool removeEntry(int folder, const std::string& name);

private:
    void removeItem(int folder, const std::string& name) const;
    // Empties the folder named within `at`, opened without following a link.
    void emptyFolderAt(int at, const char* name) const;

    RemoveOne m_removeOne;
};
