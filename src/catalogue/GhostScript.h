#pragma once

#include "Platform.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// GhostScript, which renders the pages of PDF books: whether the Windows section found it, the
// program each platform section runs, its arguments and the page count in its answer.
namespace modComicHandler {

// Whether GhostScript was found, and the program to run for it.
extern bool GhostScriptExists;
extern QString GhostScriptCMDExe;

// Looks for GhostScript at its fixed Windows install path. It runs on every platform; where that
// path names no file, GhostScriptExists stays false and nothing is reported.
void FindGhostScriptFileWindows();

// Tells the user that reading PDF books needs GhostScript (a question through Prompt), offering
// its download page.
void NoGhostScriptMessage();

// The program that renders a PDF page in the platform section: "gs" on Linux, the one found on
// Windows (empty when none was); empty on Mac OS X.
QString ghostScriptProgram(Platform platform);

// GhostScript's arguments for rendering one page of the book file into a 150 dpi JPEG file. The
// output name is passed as GhostScript reads it: "%d" there stands for the page number and "%%" for
// a plain "%".
QStringList ghostScriptArguments(int page, const QString& output, const QString& bookFile);
// A file's name as GhostScript reads an output name: each "%" doubled, so none is taken for a
// page-number placeholder.
QString ghostScriptOutputName(const QString& file);
// The page count in GhostScript's answer to a request for a page past the end; 0 when none.
int ghostScriptPageCount(const QByteArray& output);

} // namespace modComicHandler
