#pragma once

#include "zip/SeqDataOutputStream.h"

#include <filesystem>

// Writes the data of a file. The whole check of the data is a length test at Flush and Close: the
// file must be exactly as long as what was written and skipped, so a write that never reached the
// disk shows there.
class FileWriter : public SeqDataOutputStream
{
public:
    explicit FileWriter(std::filesystem::path f);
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

    int64_t written() const { return m_written; }
    // Whether Open ever succeeded, emptying the file.
    bool wasOpened() const { return m_wasOpened; }

private:
    void requireOpen() const;
    bool lengthMatches() const;

    std::filesystem::path m_f;
    bool m_error = false;
    int m_fd = -1;
    int64_t m_written = 0;
    bool m_wasOpened = false;
};
