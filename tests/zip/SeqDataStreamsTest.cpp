/*
 * Exercises the sequential streams. FileWriter and FileReader run on real files in a temporary
 * folder. RsrcForkReader and RsrcForkWriter run through RecordingMacServices, whose forks live in
 * memory and whose shortBy makes every transfer come up short. Failures are read back through
 * GetErrorDescription as a code and a message.
 */
#include "RecordingMacServices.h"
#include "ZipTestSupport.h"

#include "zip/FileReader.h"
#include "zip/FileWriter.h"
#include "zip/NoMacFileServices.h"
#include "zip/RsrcForkReader.h"
#include "zip/RsrcForkWriter.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(FileWriter, TruncatesOnceAndChecksTheLengthAtClose)
{
    ZipTest::TempDir box;
    const fs::path f = box.path() / "page.jpg";
    box.write("page.jpg", std::string(100, 'x'));

    FileWriter w(f);
    ASSERT_TRUE(w.Open());
    // Open empties the existing 100-byte file at once.
    EXPECT_EQ(fs::file_size(f), 0u);
    EXPECT_TRUE(w.Write("0123456789"));
    EXPECT_TRUE(w.Open()); // already open: not emptied again
    // Skip writes zero bytes, so the file holds 10 + 5 + 2 = 17 bytes, matching writtenCount.
    EXPECT_TRUE(w.Skip(5));
    EXPECT_TRUE(w.Write("ab"));
    EXPECT_TRUE(w.Flush());
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(ZipTest::readFile(f), std::string("0123456789") + std::string(5, '\0') + "ab");
    EXPECT_EQ(w.writtenCount(), 17);
}

TEST(FileWriter, NotOpenAndRefusedOpens)
{
    ZipTest::TempDir box;
    FileWriter never(box.path() / "never");
    EXPECT_TRUE(never.Close());
    // Never opened: Close succeeds but Write throws.
    EXPECT_THROW(never.Write("x"), std::runtime_error);

    // A link at the destination is never followed out of the folder, and a folder is no file.
    box.write("outside", "keep");
    fs::create_symlink(box.path() / "outside", box.path() / "link");
    fs::create_directory(box.path() / "dir");
    for (const char* name : {"link", "dir"}) {
        FileWriter w(box.path() / name);
        // Both refused opens report code -1 with the same message, and the outside file keeps its
        // contents.
        EXPECT_FALSE(w.Open()) << name;
        int32_t code = 0;
        std::string msg;
        w.GetErrorDescription(code, msg);
        EXPECT_EQ(code, -1);
        EXPECT_EQ(msg, "open or write error");
    }
    EXPECT_EQ(ZipTest::readFile(box.path() / "outside"), "keep");
}

TEST(FileReader, ReadsSkipsAndReportsTheEnd)
{
    ZipTest::TempDir box;
    box.write("data", "abcdefgh");
    FileReader r(box.path() / "data");
    EXPECT_TRUE(r.IsEOF()); // not open yet
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Read(3), "abc");
    EXPECT_TRUE(r.Skip(2));
    // Asked for 100, Read returns the 3 bytes left.
    EXPECT_EQ(r.Read(100), "fgh");
    EXPECT_TRUE(r.IsEOF());
    r.Close();

    FileReader missing(box.path() / "missing");
    EXPECT_FALSE(missing.Open());
    EXPECT_TRUE(missing.HadError());
}

TEST(RsrcForkStreams, ReadToTheEndSkipPastItAndShortTransfers)
{
    ZipTest::TempDir box;
    InstalledMacServices mac;
    RsrcForkReader r(box.path() / "item");
    EXPECT_TRUE(r.IsEOF());
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Read(0), "");
    // The recorded fork is RESOURCEFORK, 12 bytes: 8, then the remaining 4.
    EXPECT_EQ(r.Read(8), "RESOURCE");
    EXPECT_EQ(r.Read(1000), "FORK");
    EXPECT_TRUE(r.IsEOF());
    EXPECT_EQ(r.Read(1), "");
    EXPECT_FALSE(r.HadError());
    r.Close();

    RsrcForkReader skipping(box.path() / "item");
    ASSERT_TRUE(skipping.Open());
    // Skip returns false when it passes the end, yet HadError stays false.
    EXPECT_FALSE(skipping.Skip(50)); // past the end: positioned there, no error
    EXPECT_TRUE(skipping.IsEOF());
    EXPECT_FALSE(skipping.HadError());

    mac.services->shortBy = 1;
    RsrcForkReader shortRead(box.path() / "item");
    ASSERT_TRUE(shortRead.Open());
    // With shortBy 1 a read of 4 moves only 3; that counts as an error and nothing is returned.
    EXPECT_EQ(shortRead.Read(4), "");
    int32_t code = 0;
    std::string msg;
    shortRead.GetErrorDescription(code, msg);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(msg, "open or read error (-1)");

    RsrcForkWriter shortWrite(box.path() / "item");
    ASSERT_TRUE(shortWrite.Open());
    EXPECT_FALSE(shortWrite.Write("abc"));
    // Once a write has failed, later writes are refused and Close reports false.
    EXPECT_FALSE(shortWrite.Write("def")); // refused while the error stands
    shortWrite.GetErrorDescription(code, msg);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(msg, "open or write error");
    EXPECT_FALSE(shortWrite.Close());
}

TEST(RsrcForkStreams, TheStandInAcceptsAndDropsForks)
{
    ZipTest::TempDir box;
    box.write("page.jpg", "data");
    // Without recording services installed, the fork writer accepts data and stores nothing: the
    // data fork is untouched and no other file appears.
    RsrcForkWriter w(box.path() / "page.jpg");
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Write(std::string(1000, 'r')));
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(ZipTest::readFile(box.path() / "page.jpg"), "data");
    EXPECT_EQ(fs::directory_iterator(box.path())->path().filename(), "page.jpg"); // nothing beside it

    RsrcForkReader r(box.path() / "page.jpg");
    ASSERT_TRUE(r.Open());
    // The reader then finds an empty fork.
    EXPECT_TRUE(r.IsEOF());
}
