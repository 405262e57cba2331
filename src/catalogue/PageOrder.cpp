#include "catalogue/PageOrder.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The run of digits that starts at `at`, less its leading zeros; `at` moves past the run.
std::string_view digitRun(std::string_view text, std::size_t& at)
{
    while (at < text.size() && text[at] == '0')
        ++at;
    const std::size_t start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// Numbers of any length by value: the one with more significant digits is larger, and among
// equally long ones the digits decide.
int compareValues(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Names with each run of digits taken as one number; zero when they differ only in leading zeros.
int compareByValue(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const int order = compareValues(digitRun(a, i), digitRun(b, j));
            if (order != 0)
                return order;
            continue;
        }
        // A digit against anything else compares as characters: every number sorts where its
        // digits do.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    const bool aLeft = i < a.size();
    const bool bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

} // namespace

int PageOrder::compare(std::string_view a, std::string_view b)
{
    const int order = compareByValue(a, b);
    return order != 0 ? order : a.compare(b);
}
