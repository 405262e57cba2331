#pragma once

#include <QApplication>

#include <memory>

// The one door to whom a run is, for the program's main. A run as the superuser in another user's
// data folder is that user from before its toolkit is made, as the toolkit reads files of HOME and
// reaches the display: so the identity is taken first (DataFolderUser), and the toolkit made after
// it, on a platform that identity may reach.
namespace RunIdentity {

// Makes HOME one, decides who the run is on the way to its data folder, and becomes that user or
// refuses (the log and a box say why); then makes the toolkit. A run that became another user and,
// as that user, reaches no display ends in its own words, not the toolkit's. None where the run must
// end, the log having said why; else the toolkit, made with the arguments given (which it keeps:
// they must outlive it).
std::unique_ptr<QApplication> take(int& argc, char** argv);

} // namespace RunIdentity
