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

    const RecursiveDeleter deleter([](const fs::path& item) {
        return item.filename() != "stuck.jpg" && RecursiveDeleter::removeEntry(item);
    });
    deleter.run(root / "Temp");

    EXPECT_TRUE(fs::exists(root / "Temp/1/stuck.jpg"));
    EXPECT_FALSE(fs::exists(root / "Temp/1/other.jpg"));
    EXPECT_FALSE(fs::exists(root / "Temp/2"));
}
