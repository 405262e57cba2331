/*
 * Checks PageOrder's ordering of page names. Runs of digits compare by numeric value however long
 * they are, ties in value fall back to character order, and all other characters compare plainly
 * with letter case included. The first test checks each pair in both directions and against
 * itself; the second checks that zero-padded names keep the order a plain character sort gives
 * them.
 */
#include "catalogue/PageOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(PageOrder, NumbersCountByValueAndEqualValuesFallBackToCharacters)
{
    struct Case
    {
        const char* first;
        const char* second; // comes after first
    };
    // Each pair must be strictly ordered. Ties in value are settled by characters: "007" and "7"
    // both hold seven, and '0' sorts before '7', so "007.jpg" comes first; "0.jpg" and "00.jpg"
    // tie at zero, and '.' sorts before '0'.
    const Case cases[] = {
        // Unpadded numbers by value.
        {"1.jpg", "2.jpg"},
        {"2.jpg", "10.jpg"},
        {"9.jpg", "10.jpg"},
        {"10.jpg", "11.jpg"},
        // Zero-padded numbers keep their character order.
        {"01.jpg", "02.jpg"},
        {"09.jpg", "10.jpg"},
        {"099.jpg", "100.jpg"},
        // Mixed padding: the value decides, then the characters ('0' before '7', '.' before '0').
        {"7.jpg", "08.jpg"},
        {"9.jpg", "010.jpg"},
        {"007.jpg", "7.jpg"},
        {"0.jpg", "00.jpg"},
        {"page.jpg", "page0.jpg"},
        // Numbers inside names, each run on its own.
        {"ch2 p10.jpg", "ch10 p2.jpg"},
        {"ch2 p2.jpg", "ch2 p10.jpg"},
        {"v1c9.png", "v1c10.png"},
        {"scan-3b.jpg", "scan-3c.jpg"},
        // Digits beyond 64 bits.
        {"18446744073709551615.jpg", "18446744073709551616.jpg"},
        {"99999999999999999999.jpg", "100000000000000000000.jpg"},
        {"00000000000000000000000000001.jpg", "2.jpg"},
        {"123456789012345678901234567890a.jpg", "123456789012345678901234567890b.jpg"},
        // Everything else in plain character order, letter case included.
        {"._01.jpg", "1.jpg"},
        {"1.jpg", "a.jpg"},
        {"B.jpg", "a.jpg"},
        {"cover.jpg", "page1.jpg"},
        {"第1話.png", "第2話.png"},
    };
    for (const Case& c : cases) {
        EXPECT_LT(PageOrder::compare(c.first, c.second), 0) << c.first << " before " << c.second;
        EXPECT_GT(PageOrder::compare(c.second, c.first), 0) << c.second << " after " << c.first;
        EXPECT_EQ(PageOrder::compare(c.first, c.first), 0) << c.first;
    }
}

TEST(PageOrder, ZeroPaddedNamesSortAsTheyAlwaysDid)
{
    std::vector<std::string> padded = {"p010.jpg",  "p002.jpg",  "p100.jpg",  "p001.jpg",
                                       "p020b.jpg", "p020a.jpg", "cover.jpg", "p099.jpg"};
    std::vector<std::string> byCharacters = padded;
    std::sort(byCharacters.begin(), byCharacters.end());
    // less serves as the strict weak ordering std::sort needs, so any difference from byCharacters
    // means padded names were reordered.
    std::sort(padded.begin(), padded.end(),
              [](const std::string& a, const std::string& b) { return PageOrder::less(a, b); });
    EXPECT_EQ(padded, byCharacters);
}
