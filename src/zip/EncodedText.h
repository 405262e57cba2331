#pragma once

#include "zip/TextCodec.h"

#include <string>

// A string as the library's callers see it: bytes with the encoding they are in. Defining an
// encoding labels the bytes without changing them; converting changes the bytes.
class EncodedText
{
public:
    EncodedText() = default;
    explicit EncodedText(std::string bytes, TextEncoding encoding = TextEncoding::None)
        : m_bytes(std::move(bytes)), m_encoding(encoding)
    {
    }
    static EncodedText fromUtf8(std::string utf8) { return EncodedText(std::move(utf8), TextEncoding::UTF8); }

    const std::string& bytes() const { return m_bytes; }
    TextEncoding encoding() const { return m_encoding; }
    bool empty() const { return m_bytes.empty(); }

    EncodedText definedAs(TextEncoding encoding) const { return EncodedText(m_bytes, encoding); }
    // Bytes without an encoding are only labelled, as there is nothing to convert from.
    EncodedText convertedTo(TextEncoding encoding) const;
    std::string toUtf8() const;

    // The platform's ordinary text equality: the texts compared as characters, ignoring letter case.
    bool sameText(const EncodedText& other) const;

    bool operator==(const EncodedText& other) const = default;

private:
    std::string m_bytes;
    TextEncoding m_encoding = TextEncoding::None;
};
