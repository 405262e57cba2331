#pragma once

#include "zip/TextCodec.h"

#include <filesystem>
#include <optional>
#include <string>

// The services of the host system that the archive library asks for and that differ between
// systems. Linux has its own stand-in (LinuxZipPlatform); tests may pass another.
class ZipPlatform
{
public:
    virtual ~ZipPlatform() = default;

    // The encoding given to text that carries none.
    virtual TextEncoding defaultTextEncoding() const = 0;
    // The encoding of the font named "System"; none where the system has no such font.
    virtual std::optional<TextEncoding> systemFontEncoding() const = 0;
    // The name the user is shown for an item (UTF-8), which may differ from the name it has.
    virtual std::string displayName(const std::filesystem::path& item) const = 0;
};
