#include "catalogue/CaseFoldedLike.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>

namespace CaseFoldedLike {

namespace {

// The wildcards of a made pattern, above the last code point so that no character is taken for one.
constexpr char32_t kAnyRun = 0x110000; // %
constexpr char32_t kAnyOne = 0x110001; // _
// An ESCAPE character that ends the pattern escapes nothing; the engine's LIKE then matches no text.
constexpr char32_t kNoText = 0x110002;

// A pattern made ready for matching: folded characters and wildcards. It is kept with the
// statement while the pattern stays the same, so a search folds its text once, not once a row.
struct Pattern
{
    std::u32string items;
    std::optional<char32_t> escape;
};

// The value's text as the engine gives it (a number or a blob as text), read as UTF-8.
QString textOf(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

// Calls visit with each character of the text, a surrogate pair as the one character it stands for.
template <typename Visit> void forEachCharacter(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        visit(c);
    }
}

// The text's one character; none when it has more or fewer.
std::optional<char32_t> onlyCharacter(const QString& text)
{
    std::optional<char32_t> only;
    int count = 0;
    forEachCharacter(text, [&](char32_t c) {
        only = c;
        ++count;
    });
    return count == 1 ? only : std::nullopt;
}

Pattern made(const QString& pattern, std::optional<char32_t> escape)
{
    Pattern made{{}, escape};
    bool escaped = false;
    forEachCharacter(pattern, [&](char32_t c) {
        if (escaped) {
            made.items += QChar::toCaseFolded(c);
            escaped = false;
        } else if (c == escape) {
            escaped = true;
        } else if (c == U'%') {
            made.items += kAnyRun;
        } else if (c == U'_') {
            made.items += kAnyOne;
        } else {
            made.items += QChar::toCaseFolded(c);
        }
    });
    if (escaped)
        made.items += kNoText;
    return made;
}

void foldInto(const QString& text, std::u32string& folded)
{
    folded.clear();
    forEachCharacter(text, [&](char32_t c) { folded += QChar::toCaseFolded(c); });
}

// Whether the folded text matches the pattern whole. A run wildcard is tried at the shortest length
// first and lengthened only when the rest fails; an earlier run never needs lengthening once a
// later one is met, so the time is bounded by the pattern's length times the text's.
bool matches(const std::u32string& pattern, const std::u32string& text)
{
    std::size_t p = 0;
    std::size_t t = 0;
    std::optional<std::size_t> runEnd; // where the pattern goes on after the last run wildcard met
    std::size_t runTextEnd = 0;        // where the text goes on after what that run has taken
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == kAnyRun) {
            runEnd = ++p;
            runTextEnd = t;
        } else if (p < pattern.size() && (pattern[p] == kAnyOne || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (runEnd) {
            p = *runEnd;
            t = ++runTextEnd;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == kAnyRun)
        ++p;
    return p == pattern.size();
}

// like(pattern, text[, escape]), as the engine calls it for "text LIKE pattern [ESCAPE escape]";
// its checks in the engine's order.
void like(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (sqlite3_value_bytes(argv[0]) > limit) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    std::optional<char32_t> escape;
    if (argc == 3) {
        if (sqlite3_value_type(argv[2]) == SQLITE_NULL)
            return;
        escape = onlyCharacter(textOf(argv[2]));
        if (!escape) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    const auto* pattern = static_cast<const Pattern*>(sqlite3_get_auxdata(context, 0));
    std::unique_ptr<Pattern> madeHere;
    if (!pattern || pattern->escape != escape) {
        madeHere = std::make_unique<Pattern>(made(textOf(argv[0]), escape));
        pattern = madeHere.get();
    }
    // One connection runs one statement at a time on one thread: the buffer is never shared.
    thread_local std::u32string text;
    foldInto(textOf(argv[1]), text);
    sqlite3_result_int(context, matches(pattern->items, text));
    // The engine may drop what it is given at once, so it is handed over last.
    if (madeHere)
        sqlite3_set_auxdata(context, 0, madeHere.release(),
                            [](void* kept) { delete static_cast<Pattern*>(kept); });
}

} // namespace

QString installOn(const QSqlDatabase& db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return QStringLiteral("the connection has no handle of the engine's library");
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    if (!connection)
        return QStringLiteral("the connection is not open");
    for (const int arguments : {2, 3}) {
        if (sqlite3_create_function_v2(connection, "like", arguments,
                                       SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, &like,
                                       nullptr, nullptr, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(connection));
    }
    return {};
}

} // namespace CaseFoldedLike
