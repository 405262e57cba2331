#include "catalogue/RecursiveDeleter.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
void touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}
} // namespace

TEST(RecursiveDeleter, DeletesWhatItIsGiven)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    touch(root / "file.jpg");
    fs::create_directory(root / "empty");
    touch(root / "tree/a/b/page.png");
    touch(root / "tree/top.gif");

    struct Case
    {
        fs::path item;
    };
    for (const Case& c : {Case{root / "file.jpg"}, Case{root / "empty"}, Case{root / "tree"}}) {
        RecursiveDeleter().run(c.item);
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.item))) << c.item;
    }
    RecursiveDeleter().run({});               // nothing given: nothing happens
    RecursiveDeleter().run(root / "missing"); // already gone: nothing happens
    EXPECT_TRUE(fs::exists(root));
}

TEST(RecursiveDeleter, RemovesLinksWithoutVisitingTheirTargets)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    touch(root / "outside/keep.jpg");
    touch(root / "Temp/5/page.jpg");
    fs::create_directory_symlink(root / "outside", root / "Temp/5/folderLink");
    fs::create_symlink(root / "outside/keep.jpg", root / "Temp/fileLink");
    fs::create_symlink(root / "nowhere", root / "Temp/dangling");

    RecursiveDeleter().run(root / "Temp");

    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "Temp")));
    EXPECT_TRUE(fs::exists(root / "outside/keep.jpg"));
}

TEST(RecursiveDeleter, AnItemThatWillNotGoKeepsItsFoldersAndTheWalkGoesOn)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    touch(root / "Temp/1/stuck.jpg");
    touch(root / "Temp/1/other.jpg");
    touch(root / "Temp/2/page.jpg");

    const RecursiveDeleter deleter([](int folder, const std::string& name) {
        return name != "stuck.jpg" && RecursiveDeleter::removeEntry(folder, name);
    });
    deleter.run(root / "Temp");

    EXPECT_TRUE(fs::exists(root / "Temp/1/stuck.jpg"));
    EXPECT_FALSE(fs::exists(root / "Temp/1/other.jpg"));
    EXPECT_FALSE(fs::exists(root / "Temp/2"));
}

// Whoever may write a folder being emptied may put a link in the place of a folder in it at any
// moment. Each case swaps a folder of the tree for a link to a folder outside as the walk removes
// the item named (the walk goes from the last name to the first): the link goes as a link, and
// what it leads to stays whole.
TEST(RecursiveDeleter, AFolderSwappedForALinkDuringTheWalkGoesAsALink)
{
    const struct
    {
        const char* label;
        const char* whenRemoving;
    } cases[] = {
        {"after its children were read", "b.jpg"}, // sub's last child
        {"before the walk looks at it", "zz.jpg"}, // sub's sibling after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const fs::path root = dir.path().toStdString();
        for (const char* file :
             {"outside/a.jpg", "outside/b.jpg", "Temp/5/sub/a.jpg", "Temp/5/sub/b.jpg", "Temp/5/zz.jpg"})
            touch(root / file);
        const fs::path sub = root / "Temp/5/sub";
        bool swapped = false;
        const RecursiveDeleter deleter([&](int folder, const std::string& name) {
            if (name == c.whenRemoving && !swapped) {
                fs::rename(sub, root / "moved");
                fs::create_directory_symlink(root / "outside", sub);
                swapped = true;
            }
            return RecursiveDeleter::removeEntry(folder, name);
        });

        deleter.run(root / "Temp");

        ASSERT_TRUE(swapped);
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / "Temp"))) << "the link was not removed";
        EXPECT_TRUE(fs::exists(root / "outside/a.jpg"));
        EXPECT_TRUE(fs::exists(root / "outside/b.jpg"));
    }
}
