#include "app/modPrefs.h"

#include "app/EasyPrefs.h"

#include <variant>

namespace modPrefs {

bool prefFirstRun = true;
int prefZoom = 100;
bool prefAutoBookmark = true;
QColor prefReaderBGColor(0, 0, 0);
bool prefUseCustomCollection = true;
QColor prefeBookGBColor(228, 228, 228);
QColor prefeBookTextColor(0, 0, 0);
int prefeBookTextSize = 13;

namespace {

using Value = std::variant<int, bool, QColor>;

// A key of the grid's look with its default, in the order the keys are read and written.
struct GridKey
{
    const char* key;
    Value defaultValue;
};

const GridKey kGridKeys[] = {
    {"ThumbBackGroundColor", QColor(0, 0, 0)},
    {"ThumbTextColor", QColor(255, 255, 255)},
    {"ThumbSelectionColor", QColor(20, 50, 150)},
    {"ThumbSelectionTextColor", QColor(255, 255, 255)},
    {"ThumbShadowColor", QColor(50, 50, 50)},
    {"ThumbShadowDistance", 2},
    {"ThumbSpacingHorizontal", 2},
    {"ThumbSpacingVertical", 2},
    {"DrawThumbShadow", false},
};

Value readValue(const QString& key, const Value& defaultValue)
{
    if (const int* n = std::get_if<int>(&defaultValue))
        return EasyPrefs::GetPrefNumber(key, *n);
    if (const bool* b = std::get_if<bool>(&defaultValue))
        return EasyPrefs::GetPrefBoolean(key, *b);
    return EasyPrefs::GetPrefColor(key, std::get<QColor>(defaultValue));
}

void storeValue(const QString& key, const Value& value)
{
    if (const int* n = std::get_if<int>(&value))
        EasyPrefs::SetPrefNumber(key, *n);
    else if (const bool* b = std::get_if<bool>(&value))
        EasyPrefs::SetPrefBoolean(key, *b);
    else
        EasyPrefs::SetPrefColor(key, std::get<QColor>(value));
}

// Without the library window there is no grid to save from, and making a fresh window would save
// its initial look over the user's: the look read at start-up, or last saved, is kept instead.
void keepStoredGridLook()
{
    for (const GridKey& g : kGridKeys) {
        const QString key = QLatin1String(g.key);
        storeValue(key, readValue(key, g.defaultValue));
    }
}

} // namespace

void ReadAllPrefs()
{
    prefFirstRun = EasyPrefs::GetPrefBoolean(QStringLiteral("prefFirstRun"), true);
    prefZoom = EasyPrefs::GetPrefNumber(QStringLiteral("Zoom"), 100);
    prefAutoBookmark = EasyPrefs::GetPrefBoolean(QStringLiteral("prefAutoBookmark"), true);
    prefReaderBGColor = EasyPrefs::GetPrefColor(QStringLiteral("prefReaderBGColor"), QColor(0, 0, 0));
    prefUseCustomCollection = EasyPrefs::GetPrefBoolean(QStringLiteral("prefUseCustomCollection"), true);
    prefeBookGBColor = EasyPrefs::GetPrefColor(QStringLiteral("prefeBookGBColor"), QColor(228, 228, 228));
    prefeBookTextColor = EasyPrefs::GetPrefColor(QStringLiteral("prefeBookTextColor"), QColor(0, 0, 0));
    prefeBookTextSize = EasyPrefs::GetPrefNumber(QStringLiteral("prefeBookTextSize"), 13);
}

void WriteAllPrefs()
{
    // Every save marks the welcome as shown, whatever the global holds.
    EasyPrefs::SetPrefBoolean(QStringLiteral("prefFirstRun"), false);
    EasyPrefs::SetPrefNumber(QStringLiteral("Zoom"), prefZoom);
    EasyPrefs::SetPrefBoolean(QStringLiteral("prefAutoBookmark"), prefAutoBookmark);
    EasyPrefs::SetPrefColor(QStringLiteral("prefReaderBGColor"), prefReaderBGColor);
    EasyPrefs::SetPrefBoolean(QStringLiteral("prefUseCustomCollection"), prefUseCustomCollection);
    keepStoredGridLook();
    EasyPrefs::SetPrefColor(QStringLiteral("prefeBookGBColor"), prefeBookGBColor);
    EasyPrefs::SetPrefColor(QStringLiteral("prefeBookTextColor"), prefeBookTextColor);
    EasyPrefs::SetPrefNumber(QStringLiteral("prefeBookTextSize"), prefeBookTextSize);
    EasyPrefs::WritePrefsFile();
}

} // namespace modPrefs
