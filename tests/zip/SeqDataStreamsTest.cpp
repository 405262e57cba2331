#include "ExtractionSandbox.h"

#include "zip/FileReader.h"
#include "zip/FileWriter.h"
#include "zip/NoMacFileServices.h"
#include "zip/RsrcForkReader.h"
#include "zip/RsrcForkWriter.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

TEST(FileWriter, TruncatesOnceAndChecksTheLengthAtClose)
{
    ExtractionSandbox box;
    const fs::path f = box / "page.jpg";
    ExtractionSandbox::writeFile(f, std::string(100, 'x'));

    FileWriter w(f);
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(fs::file_size(f), 0u);
    EXPECT_TRUE(w.Write("0123456789"));
    EXPECT_TRUE(w.Open()); // already open: not emptied again
    EXPECT_TRUE(w.Skip(5));
    EXPECT_TRUE(w.Write("ab"));
    EXPECT_TRUE(w.Flush());
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(ExtractionSandbox::readFile(f), std::string("0123456789") + std::string(5, '\0') + "ab");
    EXPECT_EQ(w.written(), 17);
}

TEST(FileWriter, NotOpenAndRefusedOpens)
{
    ExtractionSandbox box;
    FileWriter never(box / "never");
    EXPECT_TRUE(never.Close());
    EXPECT_THROW(never.Write("x"), std::runtime_error);

    // A link at the destination is never followed out of the folder, and a folder is no file.
    ExtractionSandbox::writeFile(box / "outside", "keep");
    fs::create_symlink(box / "outside", box / "link");
    fs::create_directory(box / "dir");
    for (const char* name : {"link", "dir"}) {
        FileWriter w(box / name);
        EXPECT_FALSE(w.Open()) << name;
        int32_t code = 0;
        std::string msg;
        w.GetErrorDescription(code, msg);
        EXPECT_EQ(code, -1);
        EXPECT_EQ(msg, "open or write error");
    }
    EXPECT_EQ(ExtractionSandbox::readFile(box / "outside"), "keep");
}

TEST(FileReader, ReadsSkipsAndReportsTheEnd)
{
    ExtractionSandbox box;
    ExtractionSandbox::writeFile(box / "data", "abcdefgh");
    FileReader r(box / "data");
    EXPECT_TRUE(r.IsEOF()); // not open yet
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Read(3), "abc");
    EXPECT_TRUE(r.Skip(2));
    EXPECT_EQ(r.Read(100), "fgh");
    EXPECT_TRUE(r.IsEOF());
    r.Close();

    FileReader missing(box / "missing");
    EXPECT_FALSE(missing.Open());
    EXPECT_TRUE(missing.HadError());
}

namespace {

// Keeps every fork in memory so tests can see what extraction wrote there.
class RecordingForks : public NoMacFileServices
{
public:
    std::map<int32_t, std::string> forks;
    std::map<int32_t, int32_t> positions;
    int32_t shortBy = 0;

    int openResourceFork(const fs::path&, bool forWriting, int32_t& refnum) override
    {
        refnum = static_cast<int32_t>(forks.size()) + 1;
        forks[refnum] = forWriting ? std::string() : std::string("RESOURCEFORK");
        positions[refnum] = 0;
        return 0;
    }
    int resourceForkLength(int32_t refnum, int32_t& length) override
    {
        length = static_cast<int32_t>(forks[refnum].size());
        return 0;
    }
    int readResourceFork(int32_t refnum, char* buffer, int32_t& count) override
    {
        count -= shortBy;
        forks[refnum].copy(buffer, static_cast<size_t>(count), static_cast<size_t>(positions[refnum]));
        positions[refnum] += count;
        return 0;
    }
    int writeResourceFork(int32_t refnum, const char* data, int32_t& count) override
    {
        forks[refnum].append(data, static_cast<size_t>(count));
        count -= shortBy;
        return 0;
    }
    int setResourceForkPosition(int32_t refnum, int32_t position) override
    {
        positions[refnum] = position;
        return 0;
    }
};

struct InstalledForks
{
    std::shared_ptr<RecordingForks> forks = std::make_shared<RecordingForks>();
    InstalledForks() { MacFileServices::install(forks); }
    ~InstalledForks() { MacFileServices::install(nullptr); }
};

} // namespace

TEST(RsrcForkStreams, ReadToTheEndSkipPastItAndShortTransfers)
{
    ExtractionSandbox box;
    InstalledForks services;
    RsrcForkReader r(box / "item");
    EXPECT_TRUE(r.IsEOF());
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.Read(0), "");
    EXPECT_EQ(r.Read(8), "RESOURCE");
    EXPECT_EQ(r.Read(1000), "FORK");
    EXPECT_TRUE(r.IsEOF());
    EXPECT_EQ(r.Read(1), "");
    EXPECT_FALSE(r.HadError());
    r.Close();

    RsrcForkReader skipping(box / "item");
    ASSERT_TRUE(skipping.Open());
    EXPECT_FALSE(skipping.Skip(50)); // past the end: positioned there, no error
    EXPECT_TRUE(skipping.IsEOF());
    EXPECT_FALSE(skipping.HadError());

    services.forks->shortBy = 1;
    RsrcForkReader shortRead(box / "item");
    ASSERT_TRUE(shortRead.Open());
    EXPECT_EQ(shortRead.Read(4), "");
    int32_t code = 0;
    std::string msg;
    shortRead.GetErrorDescription(code, msg);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(msg, "open or read error (-1)");

    RsrcForkWriter shortWrite(box / "item");
    ASSERT_TRUE(shortWrite.Open());
    EXPECT_FALSE(shortWrite.Write("abc"));
    EXPECT_FALSE(shortWrite.Write("def")); // refused while the error stands
    shortWrite.GetErrorDescription(code, msg);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(msg, "open or write error");
    EXPECT_FALSE(shortWrite.Close());
}

TEST(RsrcForkStreams, TheStandInAcceptsAndDropsForks)
{
    ExtractionSandbox box;
    ExtractionSandbox::writeFile(box / "page.jpg", "data");
    RsrcForkWriter w(box / "page.jpg");
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Write(std::string(1000, 'r')));
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(ExtractionSandbox::readFile(box / "page.jpg"), "data");
    EXPECT_EQ(fs::directory_iterator(box.root())->path().filename(), "page.jpg"); // nothing beside it

    RsrcForkReader r(box / "page.jpg");
    ASSERT_TRUE(r.Open());
    EXPECT_TRUE(r.IsEOF());
}
