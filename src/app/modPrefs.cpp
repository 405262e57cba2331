#include "app/modPrefs.h"

#include "app/EasyPrefs.h"

namespace modPrefs {

bool prefFirstRun = true;

void ReadAllPrefs()
{
    prefFirstRun = true;
}

void WriteAllPrefs()
{
    EasyPrefs::SavePrefFile();
}

} // namespace modPrefs
