#pragma once

#include "zip/ZipPlatform.h"

// Linux: text is UTF-8, and there is no "System" font with an encoding of its own.
class LinuxZipPlatform : public ZipPlatform
{
public:
    TextEncoding defaultTextEncoding() const override { return TextEncoding::UTF8; }
    std::optional<TextEncoding> systemFontEncoding() const override { return std::nullopt; }
};
