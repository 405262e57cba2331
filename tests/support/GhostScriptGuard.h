#pragma once

#include "catalogue/GhostScript.h"

// While it lives, the program believes GhostScript is (or is not) found as the given program; what
// the lookup had found comes back when it goes.
class GhostScriptGuard
{
public:
    GhostScriptGuard(bool exists, const QString& program)
        : m_exists(modComicHandler::GhostScriptExists), m_program(modComicHandler::GhostScriptCMDExe)
    {
        modComicHandler::GhostScriptExists = exists;
        modComicHandler::GhostScriptCMDExe = program;
    }
    ~GhostScriptGuard()
    {
        modComicHandler::GhostScriptExists = m_exists;
        modComicHandler::GhostScriptCMDExe = m_program;
    }
    GhostScriptGuard(const GhostScriptGuard&) = delete;
    GhostScriptGuard& operator=(const GhostScriptGuard&) = delete;

private:
    const bool m_exists;
    const QString m_program;
};
