#pragma once

#include <QString>

// HOME as the system takes it and as the program names its data folder by it are one. The toolkit
// and the libraries below it (the fonts' setup, the display's key) hand HOME's bytes to the system,
// which walks them name by name, a `..` leading above wherever a link led; the program names its
// data folder by HOME cleaned as text and read as UTF-8 (QDir::homePath). Where the two would part
// (a `..` after a link, a name that is not UTF-8), a run as the superuser would judge one place and
// the toolkit use another. So before anything is decided or made, HOME is set to the one name both
// read alike: cleaned as text where that is what the system does (a `.`, a doubled or a last
// slash), else the place the system resolves it to, with no link or `..` left on it.
namespace HomeVariable {

// Makes HOME one (above). Why it cannot be, in the words the user is told; empty where it is one
// now, or there is no HOME.
QString makeOne();

} // namespace HomeVariable
