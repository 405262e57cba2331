#include "zip/EncodedText.h"

EncodedText EncodedText::convertedTo(TextEncoding encoding) const
{
    return EncodedText(TextCodec::convert(m_bytes, m_encoding, encoding), encoding);
}

std::string EncodedText::toUtf8() const
{
    return TextCodec::convert(m_bytes, m_encoding, TextEncoding::UTF8);
}

bool EncodedText::sameText(const EncodedText& other) const
{
    if (m_encoding == other.m_encoding && m_bytes == other.m_bytes)
        return true;
    const std::u32string a = TextCodec::decode(m_bytes, m_encoding);
    const std::u32string b = TextCodec::decode(other.m_bytes, other.m_encoding);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (TextCodec::foldCase(a[i]) != TextCodec::foldCase(b[i]))
            return false;
    return true;
}
