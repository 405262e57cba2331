/*
 * Defines the collections-list style preference; the custom dark style is on by default.
 */
#include "controls/LibraryPrefs.h"

namespace modPrefs {

bool prefUseCustomCollection = true;

} // namespace modPrefs
