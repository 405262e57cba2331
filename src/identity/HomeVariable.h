#pragma once

#include "identity/Accounts.h"
#include "identity/WayWalk.h"

#include <QByteArray>
#include <QString>

// HOME as the system takes it and as the program names its data folder by it are one. The toolkit
// and the libraries below it (the fonts' setup, the display's key) hand HOME's bytes to the system,
// which walks them name by name, a `..` leading above wherever a link led; the program names its
// data folder by HOME cleaned as text and read as UTF-8 (QDir::homePath). Where the two would part
// (a `..` after a link, a name that is not UTF-8), a run as the superuser would judge one place and
// the toolkit use another. So before anything is made, HOME is set to the one name both read
// alike: cleaned as text where that is what the system does (a `.`, a doubled or a last slash),
// else the place the system resolves it to, with no link or `..` left on it. That place is where
// the walk of the way to the data folder led, as HOME's given bytes lead to it: the walk a run as
// the superuser judges, every link on it counted, so that what was judged and what HOME names are
// one, and nothing is resolved twice.
namespace HomeVariable {

// Takes HOME as the run is given it; where it is empty or not set (a service's run, `env -i`), takes
// the home that the user database gives the run's user, as a login does, and sets HOME to it before
// anything reads it. Why it cannot, in the words the user is told: the database gives no home (no
// entry, or an empty home field), or HOME's name is not UTF-8. Empty where it can.
QString take(const Accounts& accounts = Accounts::system());

// The way to the data folder as HOME's given bytes lead to it: HOME, then the data folder's name.
QByteArray dataFolderWay();

// Makes HOME one (above), on the walk of dataFolderWay() given. Why it cannot be, in the words the
// user is told; empty where it is one now.
QString makeOne(const WayWalk& walked);

// The same for a run that judged no walk: HOME's way is walked, where it must be, judging nothing.
QString makeOne();

} // namespace HomeVariable
