/*
 * Copies up to count bytes from offset. An offset outside the content gives 0, and a read running
 * past the end is cut short.
 */
#include "zip/MemoryFile.h"

#include <algorithm>
#include <cstring>

std::size_t MemoryFile::readAt(int64_t offset, void* into, std::size_t count) const
{
    if (offset < 0 || offset >= length())
        return 0;
    const std::size_t n = std::min(count, content.size() - static_cast<std::size_t>(offset));
    if (n > 0)
        std::memcpy(into, content.data() + offset, n);
    return n;
}
