#pragma once

#include "zip/ZipPlatform.h"

// Linux: text is UTF-8, there is no "System" font with an encoding of its own, and an item is shown
// by its own name.
class LinuxZipPlatform : public ZipPlatform
{
public:
    TextEncoding defaultTextEncoding() const override { return TextEncoding::UTF8; }
    std::optional<TextEncoding> systemFontEncoding() const override { return std::nullopt; }
    std::string displayName(const std::filesystem::path& item) const override
    {
        return item.filename().string();
    }
};
