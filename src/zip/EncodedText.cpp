/*
 * Conversions go through TextCodec. sameText first takes the shortcut of identical bytes in the
 * same encoding; otherwise it decodes both sides to code points and compares them one by one after
 * case folding.
 */
#include "zip/EncodedText.h"

EncodedText EncodedText::convertedTo(TextEncoding encoding) const
{
    return EncodedText(TextCodec::convert(data, charset, encoding), encoding);
}

std::string EncodedText::toUtf8() const
{
    return TextCodec::convert(data, charset, TextEncoding::UTF8);
}

bool EncodedText::sameText(const EncodedText& other) const
{
    if (charset == other.charset && data == other.data)
        return true;
    const std::u32string a = TextCodec::decode(data, charset);
    const std::u32string b = TextCodec::decode(other.data, other.charset);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (TextCodec::foldCase(a[i]) != TextCodec::foldCase(b[i]))
            return false;
    return true;
}
