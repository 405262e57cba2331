#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The Windows wallpaper, set through User32 (reached through DesktopCalls).
namespace Win32Stuff {

inline constexpr int SPI_SETDESKWALLPAPER = 20;
inline constexpr int SPIF_SENDCHANGE = 2;
// The buffer that carries the picture's path to the call.
inline constexpr int kPathBufferSize = 2048;

// Sets the wallpaper from a picture file; an empty path removes the wallpaper. A picture that is
// not a ".bmp" file is first saved as "Wallpaper1.bmp" in the temporary folder, which is handed
// over instead. A picture that cannot be read, a bitmap that cannot be written, or a path too long
// for the buffer leaves the wallpaper as it was (the reason logged).
void DesktopWallpaper(const QString& file);

// User32's SystemParametersInfo: the action, its parameter, a buffer and the update flags.
void SystemParametersInfo(int action, int parameter, QByteArray& buffer, int flags);

// The path as the call reads it from the start of its buffer: zero-terminated UTF-16 text for the
// wide entry point, zero-terminated 8-bit text otherwise, the rest of the buffer zeros. Nothing
// when the text and its terminator do not fit.
std::optional<QByteArray> pathBuffer(const QString& path, bool wide);

} // namespace Win32Stuff
