#include "app/modPrefs.h"

#include "app/EasyPrefs.h"
#include "controls/TolThumbnailView.h"
#include "library/frmMain.h"

#include <functional>
#include <limits>
#include <variant>
#include <vector>

namespace modPrefs {

bool prefFirstRun = true;
int prefZoom = 100;

namespace {

using Value = std::variant<int, bool, QColor>;

// The range of a key that is no number: it is never used.
constexpr PrefRange kNotANumber{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};

// A key of the grid's look: its default, the range a number is brought into, and the grid
// property it is read into and saved from.
struct GridKey
{
    const char* key;
    Value defaultValue;
    PrefRange range;
    std::function<Value(const TolThumbnailView&)> get;
    std::function<void(TolThumbnailView&, const Value&)> set;
};

template <typename T, typename Arg>
GridKey gridKey(const char* key, T defaultValue, T (TolThumbnailView::*get)() const,
                void (TolThumbnailView::*set)(Arg), PrefRange range = kNotANumber)
{
    return {key, defaultValue, range, [get](const TolThumbnailView& grid) { return Value((grid.*get)()); },
            [set](TolThumbnailView& grid, const Value& v) { (grid.*set)(std::get<T>(v)); }};
}

// The grid's look keys in the order they are read and written.
const std::vector<GridKey>& gridKeys()
{
    using V = TolThumbnailView;
    static const std::vector<GridKey> keys = {
        gridKey("ThumbBackGroundColor", QColor(0, 0, 0), &V::BackGroundColor, &V::setBackGroundColor),
        gridKey("ThumbTextColor", QColor(255, 255, 255), &V::TextColor, &V::setTextColor),
        gridKey("ThumbSelectionColor", QColor(20, 50, 150), &V::SelectionColor, &V::setSelectionColor),
        gridKey("ThumbSelectionTextColor", QColor(255, 255, 255), &V::SelectionTextColor,
                &V::setSelectionTextColor),
        gridKey("ThumbShadowColor", QColor(50, 50, 50), &V::ThumbShadowColor, &V::setThumbShadowColor),
        gridKey("ThumbShadowDistance", 2, &V::ThumbShadowDistance, &V::setThumbShadowDistance,
                PrefRanges::kShadowOffset),
        gridKey("ThumbSpacingHorizontal", 2, &V::ThumbSpacingHorizontal, &V::setThumbSpacingHorizontal,
                PrefRanges::kThumbSpacing),
        gridKey("ThumbSpacingVertical", 2, &V::ThumbSpacingVertical, &V::setThumbSpacingVertical,
                PrefRanges::kThumbSpacing),
        gridKey("DrawThumbShadow", false, &V::DrawThumbShadow, &V::setDrawThumbShadow),
    };
    return keys;
}

Value readValue(const QString& key, const Value& defaultValue, PrefRange range)
{
    if (const int* n = std::get_if<int>(&defaultValue))
        return EasyPrefs::GetPrefNumber(key, *n, range);
    if (const bool* b = std::get_if<bool>(&defaultValue))
        return EasyPrefs::GetPrefBoolean(key, *b);
    return EasyPrefs::GetPrefColor(key, std::get<QColor>(defaultValue));
}

void storeValue(const QString& key, const Value& value, PrefRange range)
{
    if (const int* n = std::get_if<int>(&value))
        EasyPrefs::SetPrefNumber(key, *n, range);
    else if (const bool* b = std::get_if<bool>(&value))
        EasyPrefs::SetPrefBoolean(key, *b);
    else
        EasyPrefs::SetPrefColor(key, std::get<QColor>(value));
}

// The library window's grid, looked up afresh for every property.
TolThumbnailView& grid()
{
    return *frmMain::instance()->theThumbnailView;
}

void readGridLook()
{
    for (const GridKey& g : gridKeys())
        g.set(grid(), readValue(QLatin1String(g.key), g.defaultValue, g.range));
}

void writeGridLook()
{
    // Without the library window there is no grid to save from, and making a fresh window would save
    // its initial look over the user's: the look read at start-up, or last saved, is kept instead.
    const bool fromGrid = frmMain::exists();
    for (const GridKey& g : gridKeys()) {
        const QString key = QLatin1String(g.key);
        storeValue(key, fromGrid ? g.get(grid()) : readValue(key, g.defaultValue, g.range), g.range);
    }
}

} // namespace

void ReadAllPrefs()
{
    prefFirstRun = EasyPrefs::GetPrefBoolean(QStringLiteral("prefFirstRun"), true);
    // Each number is brought into the range the Preferences window offers; the file keeps its text
    // until the user changes the value (EasyPrefs::SetPrefNumber with the range).
    prefZoom = EasyPrefs::GetPrefNumber(QStringLiteral("Zoom"), 100, PrefRanges::kThumbnailZoom);
    grid().setZoom(prefZoom);
    prefAutoBookmark = EasyPrefs::GetPrefBoolean(QStringLiteral("prefAutoBookmark"), true);
    prefReaderBGColor = EasyPrefs::GetPrefColor(QStringLiteral("prefReaderBGColor"), QColor(0, 0, 0));
    prefUseCustomCollection = EasyPrefs::GetPrefBoolean(QStringLiteral("prefUseCustomCollection"), true);
    readGridLook();
    prefeBookGBColor = EasyPrefs::GetPrefColor(QStringLiteral("prefeBookGBColor"), QColor(228, 228, 228));
    prefeBookTextColor = EasyPrefs::GetPrefColor(QStringLiteral("prefeBookTextColor"), QColor(0, 0, 0));
    prefeBookTextSize =
        EasyPrefs::GetPrefNumber(QStringLiteral("prefeBookTextSize"), 13, PrefRanges::kTextSize);
}

void WriteAllPrefs()
{
    // Every save marks the welcome as shown, whatever the global holds.
    EasyPrefs::SetPrefBoolean(QStringLiteral("prefFirstRun"), false);
    EasyPrefs::SetPrefNumber(QStringLiteral("Zoom"), prefZoom, PrefRanges::kThumbnailZoom);
    EasyPrefs::SetPrefBoolean(QStringLiteral("prefAutoBookmark"), prefAutoBookmark);
    EasyPrefs::SetPrefColor(QStringLiteral("prefReaderBGColor"), prefReaderBGColor);
    EasyPrefs::SetPrefBoolean(QStringLiteral("prefUseCustomCollection"), prefUseCustomCollection);
    writeGridLook();
    EasyPrefs::SetPrefColor(QStringLiteral("prefeBookGBColor"), prefeBookGBColor);
    EasyPrefs::SetPrefColor(QStringLiteral("prefeBookTextColor"), prefeBookTextColor);
    EasyPrefs::SetPrefNumber(QStringLiteral("prefeBookTextSize"), prefeBookTextSize, PrefRanges::kTextSize);
    EasyPrefs::WritePrefsFile();
}

} // namespace modPrefs
