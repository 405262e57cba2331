#pragma once

#include <string_view>

// The order in which a book's pages are read, by the bare names of their files: character by
// character, except that a run of digits counts by its value, so "2.jpg" comes before "10.jpg"
// and "ch2 p10" before "ch10 p2". Names whose numbers are equal in value ("007" and "7") are
// then told apart character by character, so zero-padded names keep the order they always had.
// Plain C++ on UTF-8 bytes, so the page walk can order native names with it as they are.
class PageOrder
{
public:
    // Negative, zero or positive as a comes before, with, or after b; zero only for equal names.
    static int compare(std::string_view a, std::string_view b);
    static bool less(std::string_view a, std::string_view b) { return compare(a, b) < 0; }
};
