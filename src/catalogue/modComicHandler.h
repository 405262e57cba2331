#pragma once

#include <QString>

// Book files: finding the tools that open them.
namespace modComicHandler {

// Whether GhostScript was found, and the program to run for it.
extern bool GhostScriptExists;
extern QString GhostScriptCMDExe;

// Looks for GhostScript at its fixed Windows install path. It runs on every platform; where that
// path names no file, GhostScriptExists stays false and nothing is reported.
void FindGhostScriptFileWindows();

} // namespace modComicHandler
