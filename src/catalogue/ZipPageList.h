#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class ZipArchive;

// The pages of a ZIP book as its central directory tells them: the members the page walk would
// take from an unpacked copy (picture names, regular non-empty files), in the walk's order.
//
// Anything the unpacked copy could show differently (links, Mac companions, names the extraction
// would change, members the library cannot extract, two members on one path, members that overlap
// or lie outside the archive's data) makes the archive refused, so the caller takes the unpacking
// path and the result never differs from it.
class ZipPageList
{
public:
    struct Page
    {
        std::vector<std::string> components; // its path, which gives the walk's order
        int32_t index = 0;                   // the member's index in the archive
    };

    // Lists the pages in the walk's order (folders listed in page order, depth first); the reason
    // the archive must be unpacked instead, or empty.
    static QString list(const ZipArchive& archive, std::vector<Page>& pages);
};
