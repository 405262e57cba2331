#pragma once

#include "zip/ForkHandle.h"
#include "zip/SeqDataOutputStream.h"

#include <filesystem>

// Writes the data of a file. The whole check of the data is a length test at Flush and Close: the
// file must be exactly as long as what was written and skipped, so a write that never reached the
// disk shows there.
class FileWriter : public SeqDataOutputStream
{
public:
    explicit FileWriter(std::filesystem::path item);
    ~FileWriter() override;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool Write(const std::string& data) override;
    bool Open() override;
    bool Close() override;
    void GetErrorDescription(int32_t& code, std::string& msg) override;
    bool Skip(int32_t n) override;
    void ClearError() override;
    bool Flush() override;

    // Bytes written and skipped since the object was made.
    int64_t writtenCount() const { return written; }
    // Whether Open ever succeeded, emptying the file.
    bool wasOpened() const { return everOpened; }

private:
    bool lengthMatches() const;

    std::filesystem::path f;
    bool error = false;
    ForkHandle bs{ForkHandle::Fork::Data};
    int64_t written = 0;
    bool everOpened = false;
};
