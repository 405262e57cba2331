#pragma once

#include "zip/SeqDataInputStream.h"

#include <filesystem>

// Reads the data of a file for the writing side of an archive.
class FileReader : public SeqDataInputStream
{
public:
    explicit FileReader(std::filesystem::path f);
    ~FileReader() override;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    std::string Read(int32_t n) override;
    bool IsEOF() override;
    bool HadError() override { return m_error; }
    bool Open() override;
    void Close() override;
    void GetErrorDescription(int32_t& code, std::string& msg) override;
    bool Skip(int32_t n) override;
    void ClearError() override { m_error = false; }

private:
    void requireOpen() const;

    std::filesystem::path m_f;
    bool m_error = false;
    int m_fd = -1;
};
