/*
 * Streams a file's data fork for the archive writer through a data ForkHandle opened read-only on
 * the path given at construction. Open must succeed before Read, ReadInto or Skip, which throw
 * otherwise; the destructor closes the fork.
 */
#pragma once

#include "zip/ForkHandle.h"
#include "zip/SeqDataInputStream.h"

#include <filesystem>

// Reads the data of a file for the writing side of an archive.
class FileReader : public SeqDataInputStream
{
public:
    explicit FileReader(std::filesystem::path item);
    ~FileReader() override;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    std::string Read(int32_t n) override;
    void ReadInto(std::string& buffer, int32_t n) override;
    bool IsEOF() override;
    bool HadError() override { return error; }
    bool Open() override;
    void Close() override;
    void GetErrorDescription(int32_t& code, std::string& msg) override;
    bool Skip(int32_t n) override;
    void ClearError() override { error = false; }

private:
    std::filesystem::path f;
    bool error = false;
    ForkHandle bs{ForkHandle::Fork::Data};
};
