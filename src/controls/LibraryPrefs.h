#pragma once

// The preference global the library window applies. It belongs to modPrefs, which reads and
// writes it with every other preference; it is declared down here so that the library window,
// which sits below the application shell, can read it without reaching up into it.
namespace modPrefs {

// Paint the collections list in the program's own dark style instead of the platform's.
extern bool prefUseCustomCollection;

} // namespace modPrefs
