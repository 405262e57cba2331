#pragma once

// The environment of a run that refuses its data folder's way, made the run's own user's before
// anything reads a file it names. The first log line already has the toolkit read its logging
// rules from HOME's .config (or XDG_CONFIG_HOME), and the box's toolkit reads the display's key, the
// fonts' setup and caches, its own configuration: files that, in a refused run, lie on the way that
// others may change, where a pipe would hold the run, a huge file fill its memory, and rules of
// theirs silence its words. So HOME, USER and LOGNAME come from the user database, the runtime
// folder is the one the system keeps for the user (/run/user/ and the user's id), and of the rest
// only what chooses and names no file stays: the display, PATH, the locale, the platform.
namespace OwnEnvironment {

// Makes the environment the run's own user's (above), for good.
void use();

} // namespace OwnEnvironment
