#pragma once

// The three platforms the program has sections for. One of them is fixed when the program is
// built; routines that differ by platform take the section as a parameter defaulting to it, so
// every section's logic can run in tests on any machine.
enum class Platform
{
    MacOSX,
    Windows,
    Linux
};

inline constexpr Platform kBuildPlatform = Platform::QUARVEL_PLATFORM_SECTION;
