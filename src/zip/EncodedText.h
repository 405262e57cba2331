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
        : data(std::move(bytes)), charset(encoding)
    {
    }
    static EncodedText fromUtf8(std::string utf8) { return EncodedText(std::move(utf8), TextEncoding::UTF8); }

    const std::string& bytes() const { return data; }
    TextEncoding encoding() const { return charset; }
    bool empty() const { return data.empty(); }

    EncodedText definedAs(TextEncoding encoding) const { return EncodedText(data, encoding); }
    // Bytes without an encoding are only labelled, as there is nothing to convert from.
    EncodedText convertedTo(TextEncoding encoding) const;
    std::string toUtf8() const;

    // The platform's ordinary text equality: the texts compared as characters, ignoring letter case.
    bool sameText(const EncodedText& other) const;

    bool operator==(const EncodedText& other) const = default;

private:
    std::string data;
    TextEncoding charset = TextEncoding::None;
};
