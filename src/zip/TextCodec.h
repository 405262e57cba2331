#pragma once

#include <string>
#include <string_view>

// The text encodings that entry names and comments can be stored in. `None` marks raw bytes that
// carry no encoding (an archive comment, a name as read).
enum class TextEncoding
{
    None,
    UTF8,
    MacRoman,
    DOSLatinUS,   // code page 437
    WindowsLatin1 // code page 1252, also the Windows ANSI encoding
};

// Conversions between the single-byte encodings and UTF-8, from the library's own tables. Characters
// that the target cannot hold become "?"; malformed UTF-8 reads as U+FFFD.
namespace TextCodec {

std::u32string decode(std::string_view bytes, TextEncoding encoding);
std::string encode(std::u32string_view text, TextEncoding encoding);

// Converts bytes from one encoding to another; equal encodings, or either side None, leave them as
// they are.
std::string convert(std::string_view bytes, TextEncoding from, TextEncoding to);

// Simple case folding of ASCII and Latin-1 letters, enough for the names archives hold.
char32_t foldCase(char32_t c);

} // namespace TextCodec
