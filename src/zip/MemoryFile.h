/*
 * Serves random-access reads from a byte string the object owns; the length is the string's size
 * and never changes.
 */
#pragma once

#include "zip/RandomAccessFile.h"

#include <string>

// An archive held in memory.
class MemoryFile : public RandomAccessFile
{
public:
    explicit MemoryFile(std::string bytes) : content(std::move(bytes)) {}

    int64_t length() const override { return static_cast<int64_t>(content.size()); }
    std::size_t readAt(int64_t offset, void* into, std::size_t count) const override;

private:
    std::string content;
};
