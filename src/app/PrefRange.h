#pragma once

#include <algorithm>
#include <iterator>

// The numbers the Preferences window lets the user choose for one setting. A value read from the
// preferences file is brought into its setting's range before it is used: a file edited by hand
// could otherwise leave the grid drawing no thumbnails or the text reader showing no text.
struct PrefRange
{
    int lowest;
    int highest;

    constexpr int clamp(int value) const { return std::clamp(value, lowest, highest); }
};

namespace PrefRanges {

// The thumbnail sizes of the size slider's positions 1 to 5, smallest first.
inline constexpr int kZoomAtPosition[] = {50, 100, 128, 150, 200};
inline constexpr PrefRange kThumbnailZoom{kZoomAtPosition[0],
                                          kZoomAtPosition[std::size(kZoomAtPosition) - 1]};
// The text reader's text size, which the arrows move by 1.
inline constexpr PrefRange kTextSize{5, 40};
// The positions of the shadow offset slider and of the spacing slider (both gaps alike).
inline constexpr PrefRange kShadowOffset{1, 25};
inline constexpr PrefRange kThumbSpacing{1, 25};

} // namespace PrefRanges
